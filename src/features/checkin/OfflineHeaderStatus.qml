import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Checkin

// The event page header's word on check-ins without the backend: "Offline" while the backend cannot
// be reached, how many check-ins wait to be sent, and the way to those the backend refused when they
// were sent.
Row {
    id: status
    objectName: "offlineHeaderStatus"
    spacing: 12

    // Read out as the page's status line: offline or not, and what waits.
    Accessible.role: Accessible.StatusBar
    Accessible.name: (OfflineStatus.offline ? "Offline" : "Online")
                     + (OfflineStatus.waitingCount > 0 ? ", " + OfflineStatus.waitingText : "")

    // The refused check-ins' panel is to be opened.
    signal refusedRequested()
    // The waiting check-ins' panel is to be opened.
    signal waitingRequested()

    Rectangle {
        objectName: "offlineBadge"
        visible: OfflineStatus.offline
        anchors.verticalCenter: parent.verticalCenter
        width: offlineText.implicitWidth + 24
        height: 28
        radius: 14
        color: Theme.warningNoticeBackground
        border.color: Theme.warningAmber
        Accessible.role: Accessible.StaticText
        Accessible.name: offlineText.text
        Text {
            id: offlineText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: "Offline"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.warningNoticeText
        }
    }

    // Opens the list of the waiting check-ins, each with the moment the door took it.
    AbstractButton {
        id: waitingButton
        objectName: "offlineWaiting"
        visible: OfflineStatus.waitingCount > 0
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: waitingText.implicitWidth + 16
        implicitHeight: 32
        // Reached by Tab; a click leaves the keyboard where it was (with the scanner's capture).
        focusPolicy: Qt.TabFocus
        text: waitingText.text
        Accessible.name: waitingText.text
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        onClicked: status.waitingRequested()
        Keys.onReturnPressed: waitingButton.clicked()
        Keys.onEnterPressed: waitingButton.clicked()
        FocusRing { radius: 20 }
        background: Rectangle {
            radius: 16
            color: waitingButton.hovered ? Theme.warningNoticeBackground : "transparent"
        }
        contentItem: Text {
            id: waitingText
            textFormat: Text.PlainText
            text: OfflineStatus.waitingText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Theme.warningNoticeText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    AbstractButton {
        id: refusedButton
        objectName: "offlineRefusedButton"
        visible: OfflineStatus.refused.length > 0
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: refusedText.implicitWidth + 24
        implicitHeight: 32
        focusPolicy: Qt.TabFocus
        text: refusedText.text
        Accessible.name: refusedText.text
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        onClicked: status.refusedRequested()
        Keys.onReturnPressed: refusedButton.clicked()
        Keys.onEnterPressed: refusedButton.clicked()
        FocusRing { radius: 20 }
        background: Rectangle {
            radius: 16
            color: refusedButton.hovered ? Qt.darker(Theme.closeHover, 1.03) : "transparent"
            border.color: Theme.errorRed
        }
        contentItem: Text {
            id: refusedText
            textFormat: Text.PlainText
            text: OfflineStatus.refused.length === 1 ? "1 check-in recusado pelo servidor"
                                                     : OfflineStatus.refused.length + " check-ins recusados pelo servidor"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.errorRed
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
