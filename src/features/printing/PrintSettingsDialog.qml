pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Printing

// The print settings: printing on check-in, the Argox layout, what each label line shows, and the
// sounds after a check-in. The values are read when the dialog opens and stored only by "Salvar".
Popup {
    id: dialog
    objectName: "printSettingsDialog"

    parent: Overlay.overlay
    modal: true
    // The keyboard comes with the dialog: keys typed here are the dialog's, not the page's.
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: 426
    height: 638
    padding: 0
    background: Rectangle { radius: 16; color: "white" }
    // Named by its title for a screen reader.
    PopupName { popup: dialog; role: Accessible.Dialog; name: "Configurações" }

    FocusReturn { popup: dialog }
    onOpened: printCheckinBox.forceActiveFocus()

    // The chooser's line of a label: its place among the choices, -1 for none.
    function choiceIndex(label) {
        const labels = controller.choiceLabels
        for (let i = 0; i < labels.length; ++i) {
            if (labels[i] === label)
                return i
        }
        return -1
    }

    function openSettings() {
        controller.load()
        open()
    }

    PrintSettingsController {
        id: controller
        objectName: "printSettingsController"
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Title bar.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Text {
                objectName: "printSettingsTitle"
                anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: "CONFIGURAÇÕES"
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.darkGrey
            }
            AbstractButton {
                objectName: "printSettingsClose"
                Accessible.name: "Fechar"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                width: 36
                height: 36
                HoverHandler { cursorShape: Qt.PointingHandCursor }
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
            Layout.margins: 24
            spacing: 10

            Text {
                objectName: "printSectionTitle"
                textFormat: Text.StyledText
                text: "Configurações de impressão<font color=\"" + Theme.errorRed + "\"> *</font>"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.darkGrey
            }

            RowLayout {
                spacing: 6
                OptionCheckBox {
                    id: printCheckinBox
                    objectName: "printCheckinBox"
                    text: "Imprimir check-in"
                    checked: controller.printCheckin
                    onToggled: controller.printCheckin = checked
                }
                Text {
                    id: helpMark
                    objectName: "printCheckinHelp"
                    Accessible.name: "Ajuda sobre Imprimir check-in"
                    Accessible.description: helpMark.tip
                    textFormat: Text.PlainText
                    text: "\uf059"
                    font.family: Theme.iconFamily
                    font.pixelSize: 16
                    color: Theme.darkGrey
                    HoverHandler { id: helpHover }
                    readonly property string tip: "Quando habilitado, o layout padrão será defindo para impressora Brother QL-810W, \n com dimensões de 29 mm x 90,3 mm e impressão na vertical"
                    // Tab reaches the help too, and shows it as the pointer does.
                    activeFocusOnTab: true
                    Accessible.focusable: true
                    Accessible.focused: activeFocus
                    FocusRing { outset: 3; radius: 11 }
                    HintToolTip { visible: helpHover.hovered || helpMark.activeFocus; text: helpMark.tip }
                }
            }

            OptionCheckBox {
                objectName: "argoxBox"
                text: "Impressora argox"
                checked: controller.argoxLayout
                onToggled: controller.argoxLayout = checked
            }

            Text {
                Layout.topMargin: 8
                textFormat: Text.PlainText
                text: "Campos da Etiqueta:"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.darkGrey
            }

            Repeater {
                model: 3
                delegate: ColumnLayout {
                    id: fieldColumn
                    required property int index
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        text: "Campo " + (fieldColumn.index + 1)
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.darkGrey
                    }
                    ChoiceBox {
                        id: chooser
                        objectName: "fieldChooser" + (fieldColumn.index + 1)
                        // Named by what it sets; what it holds is its value.
                        Accessible.name: "Campo " + (fieldColumn.index + 1)
                        Layout.fillWidth: true
                        model: controller.choiceLabels
                        // Shows the chosen key's label, "Vazio" for an unknown key.
                        currentIndex: Math.max(0, dialog.choiceIndex(controller.fieldLabels[fieldColumn.index]))
                        onActivated: choice => controller.choose(fieldColumn.index, choice)
                    }
                }
            }

            // Below the label fields, so the print settings above keep their places.
            OptionCheckBox {
                objectName: "checkinSoundsBox"
                Layout.topMargin: 8
                text: "Sons no check-in"
                checked: controller.checkinSounds
                onToggled: controller.checkinSounds = checked
            }

            // Check-ins that cannot reach the server are decided from the kept lists and sent later.
            OptionCheckBox {
                objectName: "checkinOfflineBox"
                text: "Check-in offline"
                checked: controller.checkinOffline
                onToggled: controller.checkinOffline = checked
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                ActionButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1 // with its neighbour's, the pair shares the row equally
                    filled: false
                    objectName: "printSettingsCancel"
                    text: "Cancelar"
                    onClicked: dialog.close()
                }
                ActionButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1 // with its neighbour's, the pair shares the row equally
                    objectName: "printSettingsSave"
                    text: "Salvar"
                    filled: true
                    onClicked: {
                        if (controller.save())
                            dialog.close()
                    }
                }
            }
        }
    }
}
