pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Auth
import Orvo.Checkin

// The home screen's top bar: our mark on the left, and the signed-in operator's chip (avatar or
// initials, name) on the right, which opens the account menu. Beside the chip, while the events are
// shown, the word on check-ins that wait for the server (the event page has its own in its header).
Rectangle {
    id: topBar
    implicitHeight: 64
    color: "white"

    property bool showsOfflineStatus: true

    OfflineHeaderStatus {
        objectName: "homeOfflineStatus"
        visible: topBar.showsOfflineStatus
        anchors { right: accountChip.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        onRefusedRequested: offlineCheckins.openList(false)
        onWaitingRequested: offlineCheckins.openList(true)
    }

    RefusedCheckinsDialog { id: offlineCheckins }

    StoredUser {
        id: userInfo
        Component.onCompleted: read()
    }

    Image {
        anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
        objectName: "homeLogo"
        source: Assets.url("images/orvo-logo.svg")
        sourceSize.width: 100; sourceSize.height: 32
        width: 100
        height: 32
        fillMode: Image.PreserveAspectFit
    }

    Rectangle {
        visible: !userInfo.loaded
        anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
        width: 40; height: 40; radius: 20
        color: Theme.disabledFill
    }

    AbstractButton {
        id: accountChip
        objectName: "accountChip"
        Accessible.name: "Conta e configurações"
        visible: userInfo.loaded
        anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
        implicitWidth: chipRow.implicitWidth
        implicitHeight: 40
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onDownPressed: clicked()
        onClicked: Navigator.openAccountMenu(mapToItem(null, 0, 0).y)
        FocusRing { radius: 24 }

        contentItem: Row {
            id: chipRow
            spacing: 10
            Rectangle {
                width: 40; height: 40; radius: 20
                color: Theme.primary
                clip: true
                Image {
                    id: avatar
                    anchors.fill: parent
                    visible: userInfo.avatarUrl.length > 0 && status === Image.Ready
                    source: userInfo.avatarUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Text {
                    objectName: "accountInitials"
                    anchors.centerIn: parent
                    visible: !avatar.visible
                    textFormat: Text.PlainText
                    text: userInfo.initials
                    color: "white"
                    font.family: Theme.fontFamily
                    font.weight: Font.DemiBold
                    font.pixelSize: 15
                }
            }
            Text {
                objectName: "accountName"
                anchors.verticalCenter: parent.verticalCenter
                // The name comes from the account's record: a long one is cut, not the bar's logo.
                width: Math.min(implicitWidth, Math.max(80, topBar.width / 3))
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: userInfo.displayName
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Theme.darkGrey
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: "\uf107"
                font.family: Theme.iconFamily
                font.pixelSize: 16
                color: Theme.darkGrey
            }
        }
    }

    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.hairline }
}
