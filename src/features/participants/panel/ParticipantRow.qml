import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Participants

// One person in the participants panel. Kept light (no layouts, the busy indicator only while busy):
// a list of 100 000 people scrolls through these at full frame rate. The list walks its rows by
// keyboard: the current row holds the focus on one of its three controls (`focusColumn`: 0 the name,
// 1 the check-in button, 2 the reprint button), and a screen reader reads it as a table row whose
// cells are the ticket or list name and the ticket number or guests.
FocusScope {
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
    // Where the columns after the name start (the panel's geometry).
    property real labelX: rowPadding + nameColumn
    property real chipX: labelX + labelColumn
    property real actionX: chipX + chipColumn
    property bool printEnabled: false
    // Which control of the row the keyboard is on while the row is the list's current one.
    property int focusColumn: 0
    // The headings of the two cells, read with them.
    property string labelHeading
    property string chipHeading
    // The reprint button takes the focus only where it can be pressed; the check-in button keeps
    // its place in the row while it is busy.
    readonly property int shownColumn: focusColumn === 2 && !(printEnabled && reprint.enabled) ? 1 : focusColumn

    signal checkinPressed(string participationId, bool present)
    signal reprintPressed(string participationId)
    signal namePressed(string participationId)
    signal menuRequested(string participationId, string participantName)
    // The Menu key or Shift+F10 on the row: its menu, at the control that has the focus.
    signal menuKeyPressed(string participationId, string participantName, Item at)

    height: 56

    Accessible.role: Accessible.Row
    Accessible.name: row.name

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            const at = row.shownColumn === 0 ? nameCell : row.shownColumn === 1 ? checkin : reprint
            row.menuKeyPressed(row.participationId, row.name, at)
            event.accepted = true
        }
    }

    MouseArea {
        id: nameCell
        objectName: "participantName"
        // Read out as a button that opens the person's details.
        Accessible.role: Accessible.Button
        Accessible.name: row.name
        Accessible.onPressAction: row.namePressed(row.participationId)
        Accessible.description: "Abre os detalhes do participante"
        focus: row.shownColumn === 0
        Keys.onReturnPressed: row.namePressed(row.participationId)
        Keys.onEnterPressed: row.namePressed(row.participationId)
        Keys.onSpacePressed: row.namePressed(row.participationId)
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
        FocusRing { outset: -4; radius: 4 }
    }

    Text {
        objectName: "participantRowLabel"
        Accessible.role: Accessible.Cell
        Accessible.name: row.rowLabel
        Accessible.description: row.labelHeading
        x: row.labelX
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
        Accessible.role: Accessible.Cell
        Accessible.name: row.chip
        Accessible.description: row.chipHeading
        x: row.chipX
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
        // Whose check-in it is, since every row has one; busy while its check-in or undo runs.
        Accessible.name: text + " de " + row.name
        property bool busy: row.busy
        x: row.actionX
        anchors.verticalCenter: parent.verticalCenter
        width: 159
        height: 24
        enabled: !row.busy
        // The list gives the focus; a click leaves it where it was, with the scanner's capture.
        focusPolicy: Qt.NoFocus
        focus: row.shownColumn === 1
        text: row.present ? "Desfazer check-in" : "Fazer check-in"
        onClicked: row.checkinPressed(row.participationId, row.present)
        Keys.onReturnPressed: checkin.clicked()
        Keys.onEnterPressed: checkin.clicked()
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
        FocusRing {
            radius: 10
            // Kept while the button is busy and cannot hold the focus itself: the row holds it.
            visible: shown || (FocusVisibility.byKeyboard && row.activeFocus && row.shownColumn === 1 && row.busy)
        }
    }

    AbstractButton {
        id: reprint
        objectName: "reprintButton"
        Accessible.name: "Reimprimir etiqueta de " + row.name
        visible: row.printEnabled
        x: checkin.x + checkin.width + 4
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        enabled: row.present && !row.busy
        opacity: enabled ? 1 : 0.4
        focusPolicy: Qt.NoFocus
        focus: row.shownColumn === 2
        onClicked: row.reprintPressed(row.participationId)
        Keys.onReturnPressed: reprint.clicked()
        Keys.onEnterPressed: reprint.clicked()
        FocusRing { radius: 18 }
        // Made only while pointed at or reached by keyboard: a list of thousands of rows keeps no
        // idle tooltips.
        Loader {
            active: reprint.hovered || (reprint.activeFocus && FocusVisibility.byKeyboard)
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
