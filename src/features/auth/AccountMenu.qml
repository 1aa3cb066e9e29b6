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
    // A menu for a screen reader, named after what it is about.
    PopupName { popup: menu; role: Accessible.PopupMenu; name: "Conta e configurações" }

    FocusReturn { popup: menu }
    // Opened by the keyboard or the mouse, the keys are the menu's at once: the first entry has
    // them (the focus ring shows only after a key).
    onOpened: privacyEntry.forceActiveFocus()

    // The entries in their order; Up and Down go round them as in any menu.
    function step(by) {
        const entries = [privacyEntry, termsEntry, closeAccountEntry, changePasswordEntry, settingsEntry, signOutEntry]
        let at = -1
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].activeFocus)
                at = i
        }
        const next = at < 0 ? (by > 0 ? 0 : entries.length - 1) : (at + by + entries.length) % entries.length
        entries[next].forceActiveFocus(Qt.TabFocusReason)
    }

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

    // Menu items outside a Menu: a screen reader hears a menu of entries, and the arrows, Enter and
    // Escape are ours (below).
    component Entry: MenuItem {
        id: entry
        property string glyph
        Layout.fillWidth: true
        implicitHeight: 40
        leftPadding: 16
        rightPadding: 16
        focusPolicy: Qt.StrongFocus
        Accessible.name: entry.text
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing { outset: 0; radius: 0 }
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
        // The entries leave the arrows to the menu.
        Keys.onUpPressed: menu.step(-1)
        Keys.onDownPressed: menu.step(1)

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
            id: privacyEntry
            objectName: "privacyEntry"
            glyph: "\uf132"
            text: "Políticas de privacidade"
            onClicked: UrlOpener.openUrl(controller.privacyPage)
        }
        Entry {
            id: termsEntry
            objectName: "termsEntry"
            glyph: "\uf0f6"
            text: "Termos de uso"
            onClicked: UrlOpener.openUrl(controller.termsPage)
        }
        Divider {}
        Entry {
            id: closeAccountEntry
            objectName: "closeAccountEntry"
            glyph: "\uf235"
            text: "Encerrar minha conta"
            onClicked: menu.askToCloseAccount()
        }
        Entry {
            id: changePasswordEntry
            objectName: "changePasswordEntry"
            glyph: "\uf084"
            text: "Alterar senha"
            onClicked: Navigator.replaceWith(Navigator.ChangePasswordScreen)
        }
        Entry {
            id: settingsEntry
            objectName: "settingsEntry"
            glyph: "\uf013"
            text: "Configurações"
            // Closed first, so the menu hands the keyboard back to the chip before the settings
            // take it: closing them then returns it there.
            onClicked: {
                menu.close()
                printSettings.openSettings()
            }
        }
        Divider {}
        MenuItem {
            id: signOutEntry
            objectName: "signOutEntry"
            Accessible.name: "Sair"
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            implicitHeight: 40
            leftPadding: 16
            rightPadding: 16
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            FocusRing { outset: 0; radius: 0 }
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
