import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Auth

// Changes the signed-in operator's password: current password, new password and its confirmation.
// A successful change signs the operator out; the back arrow returns to a fresh home screen.
WindowFrame {
    id: screen
    objectName: "changePasswordScreen"
    readonly property int navigatorScreen: Navigator.ChangePasswordScreen

    ChangePasswordController {
        id: controller
        objectName: "changePasswordController"
        screen: screen
        currentPassword: currentField.text
        newPassword: newField.text
        confirmation: confirmationField.text
        onMessage: (message) => Dialogs.show(message)
        onClearFields: {
            currentField.clear()
            newField.clear()
            confirmationField.clear()
        }
    }

    UnsentCheckinsQuestion { id: unsentQuestion }

    StackView.onActivated: currentField.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground

        Rectangle {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 64
            color: "white"

            AbstractButton {
                objectName: "backButton"
                Accessible.name: "Voltar"
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                width: 40
                height: 40
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: Navigator.replaceWith(Navigator.HomePage)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                FocusRing { radius: 24 }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "\uf060"
                    font.family: Theme.iconFamily
                    font.pixelSize: 18
                    color: Theme.darkGrey
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Text {
                anchors { left: parent.left; leftMargin: 64; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: "Alterar Senha"
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.darkGrey
            }
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.hairline }
        }

        Flickable {
            anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
            contentHeight: body.implicitHeight + 64
            clip: true

            ColumnLayout {
                id: body
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 32 }
                width: Math.min(400, screen.width - 48)
                spacing: 24

                Rectangle {
                    objectName: "passwordCard"
                    Layout.fillWidth: true
                    implicitHeight: fields.implicitHeight + 56
                    radius: 16
                    color: "white"

                    ColumnLayout {
                        id: fields
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 28 }
                        spacing: 10

                        FieldLabel { Layout.topMargin: 6; text: "Senha atual" }
                        PasswordField { id: currentField; objectName: "currentPasswordField"; accessibleName: "Senha atual"; Layout.fillWidth: true }
                        FieldLabel { Layout.topMargin: 6; text: "Nova senha" }
                        PasswordField { id: newField; objectName: "newPasswordField"; accessibleName: "Nova senha"; Layout.fillWidth: true }
                        FieldLabel { Layout.topMargin: 6; text: "Confirmar nova senha" }
                        PasswordField { id: confirmationField; objectName: "confirmationField"; accessibleName: "Confirmar nova senha"; Layout.fillWidth: true }
                        Text {
                            objectName: "mismatchLine"
                            visible: controller.mismatch
                            // Said as it appears, while the person types.
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                            textFormat: Text.PlainText
                            text: "As senhas não coincidem"
                            color: Theme.errorRed
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                        }
                    }
                }

                Row {
                    objectName: "passwordErrorLine"
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.errorMessage.length > 0
                    spacing: 8
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: Assets.url("images/erro_icon.svg")
                        sourceSize.width: 25; sourceSize.height: 25
                    }
                    Text {
                        objectName: "passwordErrorText"
                        // Read out as soon as it shows: the change did not happen.
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, body.width - 40)
                        textFormat: Text.PlainText
                        text: controller.errorMessage
                        color: Theme.errorRed
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        wrapMode: Text.WordWrap
                    }
                }

                Button {
                    id: saveButton
                    objectName: "saveButton"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 200
                    implicitHeight: 50
                    text: "Salvar"
                    // A changed password signs the operator out: check-ins that still wait would be lost.
                    onClicked: unsentQuestion.ask(controller.unsentCheckins, () => controller.save())
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    FocusRing { radius: 12 }
                    background: Rectangle {
                        radius: 8
                        color: saveButton.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: saveButton.text
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }

        // While the change is on its way, nothing is typed or pressed twice.
        Rectangle {
            objectName: "passwordBusyCover"
            anchors.fill: parent
            visible: controller.busy
            color: Qt.rgba(0, 0, 0, 0.3)
            MouseArea { anchors.fill: parent }
            Spinner { anchors.centerIn: parent; width: 48; height: 48; visible: parent.visible }
        }
    }
}
