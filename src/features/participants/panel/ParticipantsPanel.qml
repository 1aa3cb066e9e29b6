pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Participants

// The participants of one event: the two tabs, the search and the presence filter, the column
// headings and the rows, where people are checked in, their check-in undone and labels reprinted.
Rectangle {
    id: panel
    objectName: "participantsPanel"

    property EventDataController eventData
    property string eventId
    // What the rows' check-in, undo and reprint buttons act with.
    property RowActions rowActions
    // The label texts edited for a participant, by participation id: a list of three entries (a
    // text, or null to keep the field's setting). Passed to every check-in and reprint from here.
    property var labelOverrides: ({})

    readonly property alias rows: rowModel
    readonly property alias searchField: toolbar.searchField
    // Whether the rows shown are the lists tab's (they follow a tab change once worked out).
    readonly property bool fromLists: rowModel.shownTab === ParticipantListModel.Lists
    readonly property bool printEnabled: rowModel.printEnabled

    // Column geometry, shared by the headings and every row. Below 1366 px the ticket number column
    // and the presence filter give way in proportion and the name takes two thirds of what is left,
    // so a name keeps at least 24 characters at 1024 px; the check-in button keeps its size.
    readonly property real narrowScale: Math.min(1, Window.width / 1366)
    readonly property real rowPadding: 16
    // The chip column gives way too, but never below a whole ticket number (eight characters) on
    // the tickets tab, or "99 convidados" on the lists tab: the chip is what the operator reads
    // against a ticket in hand.
    readonly property real chipColumn: Math.max(Math.round(124 * narrowScale),
                                                Math.ceil((fromLists ? widestGuestsChip : widestTicketChip).advanceWidth) + 16 + 8 + 2)
    readonly property real actionColumn: 191
    readonly property real segmentWidth: Math.max(84, Math.round(104 * narrowScale))
    readonly property real flexibleWidth: Math.max(0, list.width - 2 * rowPadding - chipColumn - actionColumn)
    readonly property real nameColumn: (Window.width >= 1920 ? 2 / 4 : Window.width >= 1366 ? 4 / 7 : 2 / 3) * flexibleWidth
    readonly property real labelColumn: flexibleWidth - nameColumn
    // Where each column starts: the headings and the rows place their cells here.
    readonly property real labelX: rowPadding + nameColumn
    readonly property real chipX: labelX + labelColumn
    readonly property real actionX: chipX + chipColumn

    signal detailsRequested(string participationId, bool fromLists)
    signal labelEditRequested(string participationId, string participantName, var labelOverrides)

    color: "white"
    radius: 8
    border.color: Theme.hairline

    // The chip's own font (ParticipantRow): the widest ticket number and a two-digit guests count.
    TextMetrics {
        id: widestTicketChip
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        text: "DDDDDDDD"
    }
    TextMetrics {
        id: widestGuestsChip
        font: widestTicketChip.font
        text: "99 convidados"
    }

    ParticipantListModel {
        id: rowModel
        objectName: "participantRows"
        eventId: panel.eventId
        searchText: toolbar.searchField.text
        actions: panel.rowActions
    }

    function overridesFor(participationId) {
        return labelOverrides[participationId] || [null, null, null]
    }

    function setLabelOverrides(participationId, texts) {
        const all = Object.assign({}, labelOverrides)
        all[participationId] = texts
        labelOverrides = all
    }

    // At the pointer, or, asked for by keyboard, under the control that has the focus.
    function openRowMenu(participationId, participantName, at) {
        rowMenu.participationId = participationId
        rowMenu.participantName = participantName
        if (at) {
            rowMenu.popup(at, 0, at.height)
            // By keyboard the entry is ready for Enter.
            rowMenu.currentIndex = 0
        } else {
            rowMenu.popup()
        }
    }

    ContextMenu {
        id: rowMenu
        objectName: "rowMenu"
        property string participationId
        property string participantName
        // The entry's dialog opens once the menu has gone: a menu that closes gives the keyboard
        // back to the page, and would take it from a dialog opened while it was closing.
        property bool editChosen: false
        ContextMenuItem {
            objectName: "editLabelEntry"
            text: "Editar informações da etiqueta"
            onTriggered: rowMenu.editChosen = true
        }
        onOpened: editChosen = false
        onClosed: {
            if (!editChosen)
                return
            editChosen = false
            panel.labelEditRequested(rowMenu.participationId, rowMenu.participantName,
                                     panel.overridesFor(rowMenu.participationId))
        }
    }

    Spinner {
        objectName: "participantsLoading"
        anchors.centerIn: parent
        width: 40
        height: 40
        color: Theme.primary
        visible: panel.eventData
                 && (panel.eventData.participantsState === EventDataController.ParticipantsLoading
                     || (panel.eventData.participantsState !== EventDataController.ParticipantsError && !rowModel.ready))
    }

    Text {
        objectName: "participantsError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: panel.eventData && panel.eventData.participantsState === EventDataController.ParticipantsError
        textFormat: Text.PlainText
        text: panel.eventData ? panel.eventData.participantsErrorMessage : ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 16
        color: Theme.errorRed
    }

    Item {
        id: listView
        objectName: "participantsListView"
        anchors { fill: parent; margins: 1 }
        visible: rowModel.ready && panel.eventData
                 && panel.eventData.participantsState !== EventDataController.ParticipantsLoading
                 && panel.eventData.participantsState !== EventDataController.ParticipantsError

        // 1. Tabs, 2. search and presence filter.
        ParticipantsToolbar {
            id: toolbar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            model: rowModel
            rowPadding: panel.rowPadding
            segmentWidth: panel.segmentWidth
        }

        // 3. Column headings.
        Rectangle {
            id: headings
            objectName: "columnHeadings"
            anchors { left: parent.left; right: parent.right; top: toolbar.bottom; topMargin: 16 }
            height: 40
            color: Theme.headingsBackground

            // Two lines where a narrow window leaves a heading too little room for one.
            component Heading: Text {
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: text
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                lineHeight: 0.9
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.secondaryText
            }
            Heading {
                objectName: "nameHeading"
                x: panel.rowPadding
                width: panel.nameColumn - 8
                text: "Nome do participante"
            }
            Heading {
                id: labelHeadingText
                objectName: "labelHeading"
                x: panel.labelX
                width: panel.labelColumn - 8
                text: panel.fromLists ? "Nome da lista" : "Nome do ingresso"
            }
            Heading {
                id: chipHeadingText
                objectName: "chipHeading"
                x: panel.chipX
                width: panel.chipColumn - 8
                text: panel.fromLists ? "Convidados" : "Nº do ingresso"
            }
            Heading {
                objectName: "actionHeading"
                x: panel.actionX
                width: panel.actionColumn
                text: "Check-in do participante"
            }
        }

        // 4. The rows, or the empty state.
        // One stop of the Tab order: Up and Down, Home and End, Page Up and Page Down move through
        // the rows, Left and Right through the controls of the current one.
        ListView {
            id: list
            objectName: "participantList"
            Accessible.role: Accessible.Table
            Accessible.name: "Participantes"
            anchors { left: parent.left; right: parent.right; top: headings.bottom; bottom: parent.bottom }
            model: rowModel
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            ScrollBar.vertical: ThinScrollBar { objectName: "participantScrollBar" }

            // The row's control the keyboard is on, the same in every row.
            property int focusColumn: 0
            readonly property int lastColumn: panel.printEnabled ? 2 : 1
            readonly property int pageRows: Math.max(1, Math.floor(height / 56) - 1)

            function moveTo(index) {
                if (count === 0)
                    return
                currentIndex = Math.max(0, Math.min(count - 1, index))
                positionViewAtIndex(currentIndex, ListView.Contain)
            }
            onCurrentIndexChanged: if (activeFocus) positionViewAtIndex(currentIndex, ListView.Contain)
            // Reached by Tab, the list puts the keyboard on a row at once: the current one, or the
            // first one shown.
            onActiveFocusChanged: {
                if (activeFocus && count > 0 && (currentIndex < 0 || !currentItem))
                    moveTo(Math.max(0, indexAt(0, contentY + 1)))
            }
            Keys.onPressed: event => {
                if (event.modifiers & (Qt.AltModifier | Qt.ControlModifier))
                    return
                switch (event.key) {
                case Qt.Key_Home: moveTo(0); break
                case Qt.Key_End: moveTo(count - 1); break
                case Qt.Key_PageUp: moveTo(currentIndex - pageRows); break
                case Qt.Key_PageDown: moveTo(currentIndex + pageRows); break
                case Qt.Key_Left: focusColumn = Math.max(0, focusColumn - 1); break
                case Qt.Key_Right: focusColumn = Math.min(lastColumn, focusColumn + 1); break
                default: return
                }
                event.accepted = true
            }

            delegate: ParticipantRow {
                width: list.width
                rowPadding: panel.rowPadding
                nameColumn: panel.nameColumn
                labelColumn: panel.labelColumn
                chipColumn: panel.chipColumn
                labelX: panel.labelX
                chipX: panel.chipX
                actionX: panel.actionX
                printEnabled: panel.printEnabled
                focus: ListView.isCurrentItem
                focusColumn: list.focusColumn
                labelHeading: labelHeadingText.text
                chipHeading: chipHeadingText.text
                onCheckinPressed: (participationId, present) =>
                                  rowModel.toggleCheckIn(participationId, present, panel.overridesFor(participationId))
                onReprintPressed: participationId => rowModel.reprint(participationId, panel.overridesFor(participationId))
                onNamePressed: participationId => panel.detailsRequested(participationId, panel.fromLists)
                onMenuRequested: (participationId, participantName) => panel.openRowMenu(participationId, participantName)
                onMenuKeyPressed: (participationId, participantName, at) => panel.openRowMenu(participationId, participantName, at)
            }
        }

        Column {
            objectName: "emptyState"
            anchors { horizontalCenter: list.horizontalCenter; top: headings.bottom; topMargin: 64 }
            width: Math.min(list.width - 48, 520)
            spacing: 12
            visible: rowModel.count === 0

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                source: Assets.url("images/alert-circle-outline.svg")
                sourceSize.width: 48; sourceSize.height: 48
            }
            Text {
                objectName: "emptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: rowModel.emptyTitle
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.darkGrey
            }
            Text {
                objectName: "emptyLine"
                width: parent.width
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: rowModel.emptyLine
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.secondaryText
            }
        }
    }
}
