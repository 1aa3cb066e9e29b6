import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Printing
import Orvo.Auth

// The signed-in operator's small panel: who is signed in, the maker's pages, closing the account,
// the password, the print settings and "Sair". It floats over whatever screen is shown (it stays
// open over the change-password screen) and a tap anywhere outside it closes it.
Popup {
    id: menu
    objectName: "accountMenu"

    parent: Overlay.overlay
    modal: true
    dim: false
    // The keyboard comes with the menu: keys typed here are the menu's, not the event page's.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: 260
    padding: 0
    x: parent ? parent.width - 16 - width : 0

    function openBelow(anchorTop) {
        close()
        user.read()
        y = anchorTop + 61
        open()
    }

    StoredUser { id: user }

    // Check-ins taken without the server still wait to be sent: leaving would lose them.
    UnsentCheckinsQuestion { id: unsentQuestion }

    // Outlives the menu: it stays open after the menu has closed.
    PrintSettingsDialog { id: printSettings }

    AccountMenuController {
        id: controller
        objectName: "accountMenuController"
        screen: menu
        onCloseRequested: menu.close()
    }

    background: Rectangle {
        radius: 12
        color: "white"
        border.color: Theme.hairline
        // A soft shadow under the panel.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.leftMargin: -1
            anchors.rightMargin: -1
            anchors.bottomMargin: -4
            radius: 14
            color: Qt.rgba(0, 0, 0, 0.08)
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        height: 1
        color: Theme.hairline
    }

    component Entry: ItemDelegate {
        id: entry
        property string glyph
        Layout.fillWidth: true
        implicitHeight: 40
        leftPadding: 16
        rightPadding: 16
        background: Rectangle { color: entry.hovered ? Theme.menuHover : "transparent" }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        contentItem: Row {
            spacing: 12
            Text {
                width: 16
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: entry.glyph
                font.family: Theme.iconFamily
                font.pixelSize: 15
                color: Theme.labelText
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: entry.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.darkGrey
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Text {
            objectName: "accountMenuName"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            textFormat: Text.PlainText
            text: user.fullName
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.darkGrey
        }
        Text {
            objectName: "accountMenuEmail"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 2
            textFormat: Text.PlainText
            text: user.email
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.secondaryText
        }
        Divider {}
        Entry {
            objectName: "privacyEntry"
            glyph: "\uf132"
            text: "Políticas de privacidade"
            onClicked: UrlOpener.openUrl(controller.privacyPage)
        }
        Entry {
            objectName: "termsEntry"
            glyph: "\uf0f6"
            text: "Termos de uso"
            onClicked: UrlOpener.openUrl(controller.termsPage)
        }
        Divider {}
        Entry {
            objectName: "closeAccountEntry"
            glyph: "\uf235"
            text: "Encerrar minha conta"
            onClicked: menu.askToCloseAccount()
        }
        Entry {
            objectName: "changePasswordEntry"
            glyph: "\uf084"
            text: "Alterar senha"
            onClicked: Navigator.replaceWith(Navigator.ChangePasswordScreen)
        }
        Entry {
            objectName: "settingsEntry"
            glyph: "\uf013"
            text: "Configurações"
            onClicked: {
                printSettings.openSettings()
                menu.close()
            }
        }
        Divider {}
        ItemDelegate {
            id: signOutEntry
            objectName: "signOutEntry"
            Accessible.name: "Sair"
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            implicitHeight: 40
            leftPadding: 16
            rightPadding: 16
            background: Rectangle { color: signOutEntry.hovered ? Theme.menuHover : "transparent" }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: {
                unsentQuestion.ask(controller.unsentCheckins, () => controller.signOut())
            }
            contentItem: RowLayout {
                spacing: 12
                Text {
                    Layout.preferredWidth: 16
                    textFormat: Text.PlainText
                    text: "\uf08b"
                    font.family: Theme.iconFamily
                    font.pixelSize: 15
                    color: Theme.errorRed
                    horizontalAlignment: Text.AlignHCenter
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Sair"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Theme.errorRed
                }
                Text {
                    objectName: "accountMenuVersion"
                    textFormat: Text.PlainText
                    text: Qt.application.version
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    color: Theme.outlineGrey
                }
            }
        }
    }

    // Closing the account happens on the maker's site; the program only asks twice and leads there
    // (or to a conversation with support).
    function askToCloseAccount() {
        Dialogs.showTwoButtonDialog({
            icon: Assets.url("images/exclamation.svg"),
            title: "Encerrar conta!",
            subtitle: "Tem certeza de que deseja encerrar sua conta?",
            message: "Ao encerrar sua conta todos os dados serão permanentemente excluídos! Deseja continuar mesmo assim?",
            width: 426,
            height: 300
        }, {
            label: "Continuar", background: Theme.errorRed, labelColor: "white",
            action: function() { menu.askWhyClosing() }
        }, {
            label: "Cancelar", background: "white", labelColor: Theme.darkGrey
        })
    }

    function askWhyClosing() {
        Dialogs.showTwoButtonDialog({
            icon: Assets.url("images/circle-question.svg"),
            title: "Podemos entender o motivo?",
            subtitle: "Antes de encerrar sua conta, gostaríamos muito de ouvir você.",
            message: "Nosso time de atendimento está disponível para conversar com você.\n Se preferir, você também pode seguir com o encerramento da conta.",
            width: 426,
            height: 350
        }, {
            label: "Encerrar", background: Theme.errorRed, labelColor: "white",
            action: function() { UrlOpener.openUrl(controller.closeAccountPage) }
        }, {
            label: "Falar com a Orvo", background: Theme.primary, labelColor: "white",
            action: function() { UrlOpener.openUrl(controller.supportChat) }
        })
    }
}
