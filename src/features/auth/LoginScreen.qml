pragma ComponentBehavior: Bound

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

    // The card that shows has the keyboard: "Voltar" while the browser waits, then the form again
    // where the Google attempt started.
    onWaitingForBrowserChanged: {
        if (waitingForBrowser)
            browserCard.takeFocus()
        else
            googleButton.forceActiveFocus()
    }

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
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            FocusRing { radius: 12 }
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
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            FocusRing { radius: 12 }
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
                                // Read out as soon as it shows: the failure is what the operator acts on.
                                Accessible.role: Accessible.AlertMessage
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
                            id: termsText
                            objectName: "termsText"
                            Layout.fillWidth: true
                            textFormat: Text.StyledText
                            // A reader gets the two links below (each says the whole line as its
                            // description), not the text's own, which the keyboard cannot reach.
                            Accessible.ignored: true
                            readonly property string spoken: "Ao continuar você concorda com nossos Termos de uso e Políticas de Privacidade"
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

                            // Where each link is drawn: one box per line it takes. Text tells which
                            // link lies under a point, so each line is swept.
                            function linkBoxes(link) {
                                const boxes = []
                                if (lineCount < 1 || width <= 0)
                                    return boxes
                                const lineHeight = contentHeight / lineCount
                                for (let line = 0; line < lineCount; ++line) {
                                    const y = (line + 0.5) * lineHeight
                                    let left = -1, right = -1
                                    for (let x = 0; x < width; x += 2) {
                                        if (linkAt(x, y) !== link)
                                            continue
                                        if (left < 0)
                                            left = x
                                        right = x + 2
                                    }
                                    if (left >= 0)
                                        boxes.push({ x: left, y: line * lineHeight, width: right - left, height: lineHeight })
                                }
                                return boxes
                            }

                            // The two links as Tab stops: Enter or Space opens the page, as a click does.
                            // The stop covers the link's lines; its ring follows each line's part.
                            Repeater {
                                model: [
                                    { link: "terms", label: "Termos de uso" },
                                    { link: "privacy", label: "Políticas de Privacidade" }
                                ]
                                Item {
                                    id: stop
                                    required property var modelData
                                    readonly property var boxes: termsText.width > 0 && termsText.contentHeight > 0
                                                                 ? termsText.linkBoxes(modelData.link) : []
                                    readonly property rect bounds: {
                                        if (boxes.length === 0)
                                            return Qt.rect(0, 0, 0, 0)
                                        let left = boxes[0].x, top = boxes[0].y, right = 0, bottom = 0
                                        for (const box of boxes) {
                                            left = Math.min(left, box.x)
                                            right = Math.max(right, box.x + box.width)
                                            bottom = Math.max(bottom, box.y + box.height)
                                        }
                                        return Qt.rect(left, top, right - left, bottom - top)
                                    }
                                    objectName: modelData.link + "Link"
                                    readonly property bool ringShown: FocusVisibility.byKeyboard && activeFocus
                                    x: bounds.x; y: bounds.y; width: bounds.width; height: bounds.height
                                    activeFocusOnTab: true
                                    Accessible.role: Accessible.Link
                                    Accessible.name: modelData.label
                                    Accessible.description: termsText.spoken
                                    Accessible.focusable: true
                                    Accessible.focused: activeFocus
                                    Accessible.onPressAction: termsText.linkActivated(stop.modelData.link)
                                    Keys.onPressed: event => {
                                        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                                            event.accepted = true
                                            termsText.linkActivated(stop.modelData.link)
                                        }
                                    }
                                    Repeater {
                                        model: stop.boxes
                                        Rectangle {
                                            required property var modelData
                                            objectName: "focusRing"
                                            visible: stop.ringShown
                                            x: modelData.x - stop.x - 2
                                            y: modelData.y - stop.y - 1
                                            width: modelData.width + 4
                                            height: modelData.height + 2
                                            radius: 3
                                            color: "transparent"
                                            border.width: 2
                                            border.color: Theme.primary
                                        }
                                    }
                                }
                            }
                        }
                    }

                    BrowserWaitStep {
                        id: browserCard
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
