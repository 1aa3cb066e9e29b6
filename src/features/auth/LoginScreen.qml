import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Auth

// Where an operator who is not signed in lands: e-mail, then password, or a Google account in the
// browser. The session logic lives in LoginController; this screen only draws it.
WindowFrame {
    id: screen
    objectName: "loginScreen"
    readonly property int navigatorScreen: Navigator.LoginScreen
    property bool waitingForBrowser: false
    readonly property string version: Qt.application.version

    LoginController {
        id: controller
        objectName: "loginController"
        screen: screen
        emailField: emailInput.text
        passwordField: passwordInput.text
    }

    function runCheckEmail() {
        controller.checkEmail()
    }

    function runSignIn() {
        controller.signIn(emailInput.text, passwordInput.text)
    }

    // The operator types the e-mail straight away, without reaching for the mouse.
    StackView.onActivated: emailInput.forceActiveFocus()

    Connections {
        target: controller
        // The Google attempt empties both fields.
        function onEmailFieldChanged() {
            if (emailInput.text !== controller.emailField)
                emailInput.text = controller.emailField
        }
        function onPasswordFieldChanged() {
            if (passwordInput.text !== controller.passwordField)
                passwordInput.text = controller.passwordField
        }
        function onStateChanged() {
            if (controller.state === LoginController.EmailAccepted && controller.emailVerified)
                passwordInput.forceActiveFocus()
        }
        // No browser shows the consent page: the form comes back with the failure in its error line.
        function onBrowserNotOpened() {
            screen.waitingForBrowser = false
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paleBlue

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, column.implicitHeight + 64)
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                width: parent.width
                y: Math.max(32, (parent.height - implicitHeight) / 2)
                spacing: 24

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    source: Assets.url("images/orvo-logo.svg")
                    sourceSize.width: 119; sourceSize.height: 38
                    Layout.preferredWidth: 119
                    Layout.preferredHeight: 38
                }

                // Check-ins taken without the server wait for a sign-in of the account that took them.
                Rectangle {
                    objectName: "waitingCheckinsNotice"
                    visible: controller.waitingCheckinsText.length > 0
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 370
                    implicitHeight: waitingCheckinsLine.implicitHeight + 20
                    radius: 12
                    color: Theme.warningNoticeBackground
                    border.color: Theme.warningAmber
                    Accessible.role: Accessible.StaticText
                    Accessible.name: waitingCheckinsLine.text
                    Text {
                        id: waitingCheckinsLine
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: controller.waitingCheckinsText
                              + ". Entre com a conta que os fez para enviá-los ao servidor."
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.warningNoticeText
                    }
                }

                Rectangle {
                    id: card
                    objectName: "loginCard"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(370, 500)
                    Layout.preferredHeight: screen.waitingForBrowser ? 334 : (controller.emailVerified ? 590 : 518)
                    radius: 16
                    color: "white"
                    clip: true

                    Behavior on Layout.preferredHeight {
                        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                    }

                    ColumnLayout {
                        id: form
                        visible: !screen.waitingForBrowser
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 28 }
                        spacing: 16

                        Button {
                            id: googleButton
                            objectName: "googleButton"
                            Accessible.name: "Continuar com o Google"
                            Layout.fillWidth: true
                            implicitHeight: 48
                            onClicked: {
                                controller.googleButtonPressed()
                                screen.waitingForBrowser = true
                                controller.signInWithGoogle()
                            }
                            background: Rectangle {
                                radius: 8
                                color: googleButton.hovered ? Theme.buttonHover : "white"
                                border.color: Theme.googleButtonBorder
                            }
                            contentItem: Row {
                                spacing: 10
                                leftPadding: (googleButton.availableWidth - implicitWidth) / 2
                                Image {
                                    anchors.verticalCenter: parent.verticalCenter
                                    source: Assets.url("images/logogooglesmall.svg")
                                    sourceSize.width: 22; sourceSize.height: 22
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: "Continuar com o Google"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 15
                                    font.weight: Font.Medium
                                    color: Theme.darkGrey
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
                            Text { textFormat: Text.PlainText; text: "ou"; color: Theme.secondaryText; font.family: Theme.fontFamily; font.pixelSize: 13 }
                            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
                        }

                        FieldLabel { text: "E-mail" }
                        InputField {
                            id: emailInput
                            objectName: "emailField"
                            Accessible.name: "E-mail"
                            Layout.fillWidth: true
                            placeholderText: "seu@email.com"
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                            focus: true
                            Keys.onReturnPressed: screen.runCheckEmail()
                            Keys.onEnterPressed: screen.runCheckEmail()
                        }

                        FieldLabel { text: "Senha"; visible: controller.emailVerified }
                        PasswordField {
                            id: passwordInput
                            objectName: "passwordField"
                            accessibleName: "Senha"
                            visible: controller.emailVerified
                            Layout.fillWidth: true
                            Keys.onReturnPressed: screen.runSignIn()
                            Keys.onEnterPressed: screen.runSignIn()
                        }
                        // The field's eye decides; the controller keeps the state for whoever asks it.
                        Binding {
                            target: controller
                            property: "passwordHidden"
                            value: passwordInput.hidden
                        }

                        Button {
                            id: actionButton
                            objectName: controller.emailVerified ? "signInButton" : "continueButton"
                            Layout.fillWidth: true
                            implicitHeight: 48
                            text: controller.emailVerified ? "Entrar" : "Continuar"
                            enabled: controller.emailVerified ? passwordInput.text.length > 0 : emailInput.text.length > 0
                            onClicked: controller.emailVerified ? screen.runSignIn() : screen.runCheckEmail()
                            background: Rectangle {
                                radius: 8
                                color: actionButton.enabled ? Theme.primary : Theme.primaryDisabled
                            }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: actionButton.text
                                color: "white"
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }

                        // The icon and the message side by side, the pair centred under the form; a long
                        // message wraps, centred, beside the icon.
                        RowLayout {
                            objectName: "errorLine"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.fillWidth: false
                            Layout.preferredWidth: Math.min(implicitWidth, form.width)
                            visible: controller.state === LoginController.LoginFailed
                            spacing: 8
                            Image {
                                Layout.alignment: Qt.AlignVCenter
                                source: Assets.url("images/erro_icon.svg")
                                sourceSize.width: 25; sourceSize.height: 25
                            }
                            Text {
                                objectName: "errorText"
                                // Read out as well as shown: the failure is what the operator acts on.
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                Layout.preferredWidth: Math.min(implicitWidth, form.width - 40)
                                Layout.maximumWidth: form.width - 40
                                horizontalAlignment: Text.AlignHCenter
                                textFormat: Text.PlainText
                                text: controller.errorMessage
                                color: Theme.errorRed
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                wrapMode: Text.WordWrap
                            }
                        }

                        Text {
                            objectName: "termsText"
                            Layout.fillWidth: true
                            textFormat: Text.StyledText
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.secondaryText
                            linkColor: Theme.primary
                            text: "Ao continuar você concorda com nossos <a href=\"terms\">Termos de uso</a> e "
                                  + "<a href=\"privacy\">Políticas de Privacidade</a>"
                            onLinkActivated: link => UrlOpener.openUrl(UrlOpener.makerPage(
                                link === "terms" ? "/l/politica-de-privacidade-termos-de-uso-e-servicos/"
                                                 : "/l/politica-de-privacidade"))
                            HoverHandler {
                                cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                            }
                        }
                    }

                    BrowserWaitStep {
                        objectName: "browserCard"
                        visible: screen.waitingForBrowser
                        anchors { fill: parent; margins: 28 }
                        version: screen.version
                        onBack: screen.waitingForBrowser = false
                    }
                }

                Text {
                    objectName: "versionLine"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !screen.waitingForBrowser && screen.version.length > 0
                    textFormat: Text.PlainText
                    text: "Versão " + screen.version
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.secondaryText
                }
            }
        }
    }

    // Covers the whole window while an operation runs.
    Rectangle {
        objectName: "busyCover"
        parent: Overlay.overlay
        anchors.fill: parent
        visible: controller.state === LoginController.LoginBusy
        color: Qt.rgba(0, 0, 0, 0.35)
        z: 500
        MouseArea { anchors.fill: parent; hoverEnabled: true }
        // White on the dimmed window: the dark default would sit unseen on the blue button below.
        Spinner {
            anchors.centerIn: parent
            width: 56
            height: 56
            visible: parent.visible
        }
    }
}
