pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Printing

// Replaces the three label texts of one participant for the next prints made from the same place.
// Nothing is stored: "Salvar edição" hands the new overrides to `saved` and the owner keeps them.
Popup {
    id: dialog
    objectName: "labelEditorDialog"

    property string participationId
    // The owner's current overrides for this participant: three entries, each a text or null.
    property var overrides: [null, null, null]
    signal saved(string participationId, var overrides)

    parent: Overlay.overlay
    modal: true
    // Opened with the keyboard in "Campo 1" (below): what the operator types goes into the label, not
    // into the page's scanner capture.
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: 470
    height: 340
    padding: 0
    background: Rectangle { radius: 16; color: "white" }
    // Named by its title for a screen reader.
    PopupName { popup: dialog; role: Accessible.Dialog; name: "Editar etiqueta" }

    // The row menu that opened it closes as it opens and would hand the keyboard to the page.
    FocusReturn { popup: dialog }

    function openFor(id, current) {
        participationId = id
        overrides = current || [null, null, null]
        const texts = LabelEditor.textsFor(overrides)
        for (let field = 0; field < 3; ++field)
            rows.itemAt(field).field.text = texts[field]
        open()
    }

    function save() {
        const texts = []
        for (let field = 0; field < 3; ++field)
            texts.push(rows.itemAt(field).field.text)
        saved(participationId, LabelEditor.overridesFrom(texts))
        close()
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Text {
                anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: "EDITAR ETIQUETA"
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
                color: Theme.darkGrey
            }
            AbstractButton {
                id: closeButton
                objectName: "labelEditorClose"
                Accessible.name: "Fechar"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: 36
                height: 36
                HoverHandler { id: closeHover; cursorShape: Qt.PointingHandCursor }
                HintToolTip { visible: closeHover.hovered; text: "Fechar" }
                onClicked: dialog.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                FocusRing { radius: 8 }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "\uf00d"
                    font.family: Theme.iconFamily
                    font.pixelSize: 18
                    color: Theme.darkGrey
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            spacing: 8

            Repeater {
                id: rows
                model: 3
                delegate: RowLayout {
                    id: fieldRow
                    required property int index
                    property alias field: input
                    Layout.fillWidth: true
                    spacing: 12
                    Text {
                        Layout.preferredWidth: 64
                        textFormat: Text.PlainText
                        text: "Campo " + (fieldRow.index + 1)
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.darkGrey
                    }
                    InputField {
                        id: input
                        objectName: "labelEditorField" + (fieldRow.index + 1)
                        Accessible.name: "Campo " + (fieldRow.index + 1)
                        Layout.fillWidth: true
                        implicitHeight: 40
                        font.pixelSize: 14
                    }
                    // Each opening starts in "Campo 1", whichever field had the keyboard last time.
                    Connections {
                        target: dialog
                        enabled: fieldRow.index === 0
                        function onOpened() { input.forceActiveFocus() }
                    }
                }
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                ActionButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1 // with its neighbour's, the pair shares the row equally
                    filled: false
                    implicitHeight: 40
                    objectName: "labelEditorCancel"
                    text: "Cancelar"
                    onClicked: dialog.close()
                }
                ActionButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1 // with its neighbour's, the pair shares the row equally
                    implicitHeight: 40
                    objectName: "labelEditorSave"
                    text: "Salvar edição"
                    filled: true
                    onClicked: dialog.save()
                }
            }
        }
    }
}
