pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Participants

// The participants panel's top: the two tabs, the search field and the presence filter, all bound
// to the panel's list model.
Item {
    id: toolbar

    required property ParticipantListModel model
    property real rowPadding: 16
    // One segment of the presence filter.
    property real segmentWidth: 104
    readonly property alias searchField: search

    implicitHeight: searchBar.y + searchBar.height

    // 1. Tabs.
    Row {
        id: tabs
        objectName: "participantTabs"
        x: toolbar.rowPadding
        height: 48

        component TabChoice: AbstractButton {
            id: choice
            property int value
            readonly property bool selected: toolbar.model.tab === value
            // Read out as a page tab, with the chosen one marked.
            Accessible.role: Accessible.PageTab
            Accessible.name: text
            Accessible.selected: selected
            height: 48
            width: Math.max(120, label.implicitWidth + 32)
            // Reached by Tab; a click leaves the keyboard where it was (with the scanner's capture).
            focusPolicy: Qt.TabFocus
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: toolbar.model.tab = value
            Keys.onReturnPressed: choice.clicked()
            Keys.onEnterPressed: choice.clicked()
            FocusRing { outset: 0; radius: 4 }
            background: Item {
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 3
                    radius: 1.5
                    color: Theme.primary
                    visible: choice.selected
                }
            }
            contentItem: Text {
                id: label
                textFormat: Text.PlainText
                text: choice.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: choice.selected ? Theme.primary : Theme.secondaryText
            }
        }

        TabChoice { objectName: "ticketsTab"; text: "INGRESSOS"; value: ParticipantListModel.Tickets }
        TabChoice { objectName: "listsTab"; text: "LISTAS"; value: ParticipantListModel.Lists }
    }
    Rectangle { anchors { left: parent.left; right: parent.right; top: tabs.bottom } height: 1; color: Theme.hairline }

    // 2. Search and presence filter.
    Item {
        id: searchBar
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; topMargin: 17 }
        anchors.leftMargin: toolbar.rowPadding
        anchors.rightMargin: toolbar.rowPadding
        height: 40

        InputField {
            id: search
            objectName: "participantSearch"
            anchors { left: parent.left; right: presence.left; rightMargin: 16 }
            height: 40
            placeholderText: "Pesquise por CPF, nome, tipo ou número de ingresso"
            leftPadding: 36
            font.pixelSize: 14
            Text {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: "\uf002"
                font.family: Theme.iconFamily
                font.pixelSize: 14
                color: Theme.outlineGrey
            }
        }

        Row {
            id: presence
            objectName: "presenceFilter"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }

            component Segment: AbstractButton {
                id: segment
                property int value
                property int edge: 0 // -1 left end, 1 right end, 0 middle
                readonly property bool selected: toolbar.model.presenceFilter === value
                // Read out as one of three choices, the chosen one checked.
                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: selected
                width: toolbar.segmentWidth
                height: 40
                focusPolicy: Qt.TabFocus
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: toolbar.model.presenceFilter = value
                Keys.onReturnPressed: segment.clicked()
                Keys.onEnterPressed: segment.clicked()
                // Above its neighbours while it has the focus, so its ring is whole.
                z: activeFocus ? 1 : 0
                FocusRing { radius: 12 }
                // The outline and the seams are drawn once over the whole control (below), so
                // every line is one pixel, at the ends and between the segments alike.
                background: Rectangle {
                    color: segment.selected ? Theme.primary : "white"
                    radius: segment.edge === 0 ? 0 : 8
                    // Square off the inner sides so the three read as one control.
                    Rectangle {
                        visible: segment.edge !== 0
                        width: 8
                        anchors { top: parent.top; bottom: parent.bottom; margins: 1 }
                        x: segment.edge < 0 ? parent.width - 8 - 1 : 1
                        color: parent.color
                    }
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: segment.selected ? "white" : Theme.primary
                }
            }

            Segment { objectName: "allFilter"; text: "Todos"; value: 0; edge: -1 }
            Segment { objectName: "presentFilter"; text: "Presentes"; value: 1 }
            Segment { objectName: "absentFilter"; text: "Ausentes"; value: 2; edge: 1 }
        }
        Rectangle {
            anchors.fill: presence
            color: "transparent"
            border.color: Theme.primary
            radius: 8
            Repeater {
                model: [1, 2]
                Rectangle {
                    required property int modelData
                    x: modelData * toolbar.segmentWidth
                    width: 1
                    height: parent.height
                    color: Theme.primary
                }
            }
        }
    }
}
