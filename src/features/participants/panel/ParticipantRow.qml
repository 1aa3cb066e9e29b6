import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Participants

// One person in the participants panel. Kept light (no layouts, the busy indicator only while busy):
// a list of 100 000 people scrolls through these at full frame rate.
Item {
    id: row
    objectName: "participantRow"

    required property int index
    required property string participationId
    required property string name
    required property string initials
    required property string rowLabel
    required property string chip
    required property bool present
    required property bool busy
    // Column geometry and the panel's settings, the same for every row.
    property real rowPadding: 16
    property real nameColumn
    property real labelColumn
    property real chipColumn: 124
    property bool printEnabled: false

    signal checkinPressed(string participationId, bool present)
    signal reprintPressed(string participationId)
    signal namePressed(string participationId)
    signal menuRequested(string participationId, string participantName)

    height: 56

    MouseArea {
        id: nameCell
        objectName: "participantName"
        // Read out as a button that opens the person's details.
        Accessible.role: Accessible.Button
        Accessible.name: row.name
        Accessible.onPressAction: row.namePressed(row.participationId)
        x: row.rowPadding
        width: row.nameColumn - 8
        height: parent.height
        cursorShape: Qt.PointingHandCursor
        onClicked: row.namePressed(row.participationId)

        Rectangle {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 16
            color: Theme.initialsBadge
            Text {
                objectName: "participantInitials"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: row.initials
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        Text {
            objectName: "participantNameText"
            anchors { left: badge.right; leftMargin: 10; right: parent.right; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: row.name
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Theme.darkGrey
        }
    }

    Text {
        objectName: "participantRowLabel"
        x: row.rowPadding + row.nameColumn
        width: row.labelColumn - 8
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: row.rowLabel
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.labelText
    }

    Rectangle {
        objectName: "participantChip"
        x: row.rowPadding + row.nameColumn + row.labelColumn
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(chipText.implicitWidth + 16, row.chipColumn - 8)
        height: 24
        radius: 12
        color: Theme.chipBackground
        Text {
            id: chipText
            objectName: "participantChipText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 16)
            textFormat: Text.PlainText
            text: row.chip
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.darkGrey
        }
    }

    AbstractButton {
        id: checkin
        objectName: "checkinButton"
        Accessible.name: text
        x: row.rowPadding + row.nameColumn + row.labelColumn + row.chipColumn
        anchors.verticalCenter: parent.verticalCenter
        width: 159
        height: 24
        enabled: !row.busy
        focusPolicy: Qt.NoFocus
        text: row.present ? "Desfazer check-in" : "Fazer check-in"
        onClicked: row.checkinPressed(row.participationId, row.present)
        HoverHandler { cursorShape: row.busy ? Qt.ArrowCursor : Qt.PointingHandCursor }
        background: Rectangle {
            radius: 6
            color: row.present ? "white" : Theme.primary
            border.width: row.present ? 1 : 0
            border.color: Theme.outlineGrey
        }
        contentItem: Text {
            visible: !row.busy
            textFormat: Text.PlainText
            text: checkin.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: row.present ? Theme.secondaryText : "white"
        }
        Loader {
            objectName: "checkinBusy"
            anchors.centerIn: parent
            active: row.busy
            // White on the filled button, the primary colour on the outlined one: seen on either.
            sourceComponent: Spinner { width: 18; height: 18; color: row.present ? Theme.primary : "white" }
        }
    }

    AbstractButton {
        id: reprint
        objectName: "reprintButton"
        Accessible.name: "Reimprimir etiqueta"
        visible: row.printEnabled
        x: checkin.x + checkin.width + 4
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        enabled: row.present && !row.busy
        opacity: enabled ? 1 : 0.4
        focusPolicy: Qt.NoFocus
        onClicked: row.reprintPressed(row.participationId)
        // Made only while pointed at: a list of thousands of rows keeps no idle tooltips.
        Loader {
            active: reprint.hovered
            sourceComponent: HintToolTip { parent: reprint; visible: true; text: "Reimprimir etiqueta" }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        background: Item {}
        contentItem: Image {
            source: Assets.url(row.present ? "images/print.svg" : "images/print2.svg")
            sourceSize.width: 24; sourceSize.height: 24
            fillMode: Image.Pad
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.hairline
    }

    // A right click anywhere on the row opens its menu at the pointer, and does nothing else. It lies
    // above the row's buttons because a Qt Quick button that holds a HoverHandler answers every mouse
    // button: under it, a right click on "Fazer check-in" would check the person in. The left button
    // passes through to what is below.
    MouseArea {
        objectName: "rowMenuArea"
        anchors.fill: parent
        acceptedButtons: Qt.RightButton | Qt.MiddleButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.menuRequested(row.participationId, row.name)
        }
    }
}
