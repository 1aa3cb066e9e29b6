pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Checkin

// A host's guests with a check-in or undo button each, under the tabs "Todos", "Presentes" and
// "Ausentes". Loads its guests when made; countChanged(+1 or −1) follows each change at the backend.
Item {
    id: view

    property alias guestsIds: guests.guestsIds
    property alias eventId: guests.eventId
    readonly property alias guestsController: guests
    signal countChanged(int delta, string guestId)
    // The guest whose button has the keyboard: the list is drawn anew at each change, and the
    // keyboard goes back to that guest's button.
    property string focusedGuest

    GuestsCheckinController {
        id: guests
        objectName: "guestsCheckinController"
        onCountChanged: (delta, guestId) => view.countChanged(delta, guestId)
        onMessage: (message) => Dialogs.show(message)
    }
    Component.onCompleted: guests.load()

    Spinner {
        anchors.centerIn: parent
        width: 40
        height: 40
        color: Theme.primary
        visible: guests.loading
    }

    Text {
        objectName: "guestsMessage"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
        visible: !guests.loading && (guests.errorText !== "" || guests.rows.length === 0)
        textFormat: Text.PlainText
        text: guests.errorText !== "" ? guests.errorText : "Nenhum convidado encontrado."
        color: guests.errorText !== "" ? Theme.errorRed : Theme.darkGrey
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    ColumnLayout {
        anchors { fill: parent; margins: 24 }
        visible: !guests.loading && guests.errorText === "" && guests.rows.length > 0
        spacing: 8

        TabBar {
            id: tabs
            objectName: "guestsTabs"
            Layout.fillWidth: true
            background: Rectangle { color: "white" }
            Repeater {
                model: ["Todos", "Presentes", "Ausentes"]
                TabButton {
                    id: tab
                    required property int index
                    required property string modelData
                    objectName: "guestsTab" + index
                    text: modelData
                    Keys.onReturnPressed: tab.clicked()
                    Keys.onEnterPressed: tab.clicked()
                    onActiveFocusChanged: if (activeFocus) view.focusedGuest = ""
                    FocusRing { outset: 0; radius: 4 }
                    background: Rectangle {
                        color: "white"
                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: tab.checked ? 2 : 1
                            color: tab.checked ? Theme.primary : Theme.hairline
                        }
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: tab.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: tab.checked ? Theme.primary : Theme.secondaryText
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "guestsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: { guests.rows; return guests.rowsOf(tabs.currentIndex) }
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "guestRow_" + modelData.id
                width: ListView.view.width
                height: 64

                ColumnLayout {
                    anchors { left: parent.left; right: button.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.name
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.darkGrey
                    }
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Adicionado em: " + row.modelData.addedAt
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.secondaryText
                    }
                }

                Button {
                    id: button
                    objectName: "guestButton"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 140
                    height: 24
                    enabled: !row.modelData.busy
                    readonly property bool filled: !row.modelData.arrived
                    text: row.modelData.arrived ? "Desfazer check-in" : "Fazer check-in"
                    // Whose check-in it is, since every guest has one; busy while it runs.
                    Accessible.name: text + " de " + row.modelData.name
                    property bool busy: row.modelData.busy
                    onClicked: guests.toggle(row.modelData.id)
                    Keys.onReturnPressed: button.clicked()
                    Keys.onEnterPressed: button.clicked()
                    onActiveFocusChanged: if (activeFocus) view.focusedGuest = row.modelData.id
                    function takeBackFocus() {
                        if (enabled && view.focusedGuest === row.modelData.id && !activeFocus)
                            forceActiveFocus(Qt.TabFocusReason)
                    }
                    // Once the new row is in the list, not while it is being made.
                    Component.onCompleted: if (view.focusedGuest === row.modelData.id) Qt.callLater(takeBackFocus)
                    onEnabledChanged: takeBackFocus()
                    FocusRing { radius: 10 }
                    // The same two looks as the participants' rows: filled to check in, outlined in
                    // grey to undo.
                    background: Rectangle {
                        radius: 6
                        color: button.filled ? Theme.primary : "white"
                        opacity: button.enabled ? 1 : 0.6
                        border.color: button.filled ? Theme.primary : Theme.outlineGrey
                        border.width: 1
                    }
                    contentItem: Item {
                        Text {
                            anchors.centerIn: parent
                            visible: !row.modelData.busy
                            textFormat: Text.PlainText
                            text: button.text
                            color: button.filled ? "white" : Theme.secondaryText
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Medium
                        }
                        Spinner {
                            objectName: "guestBusy"
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            visible: row.modelData.busy
                            color: button.filled ? "white" : Theme.primary
                        }
                    }
                }

                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: Theme.hairline
                    visible: row.index < list.count - 1
                }
            }
        }
    }
}
