import QtQuick
import QtQuick.Controls
import Orvo

// The application root: one navigation stack inside a one-pixel window border, plus the layers on
// which the shared dialogs appear. C++ shows and sizes the window.
ApplicationWindow {
    id: root
    objectName: "rootWindow"
    title: "Orvo Desktop Check-in"
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    minimumWidth: 800
    minimumHeight: 600
    width: 800
    height: 600
    color: "white"
    font.family: Theme.fontFamily

    palette.highlight: Theme.primary
    palette.button: Theme.primary
    palette.buttonText: "white"

    readonly property var screens: ({
        "StartScreen": Qt.resolvedUrl("StartScreen.qml"),
        "LoginScreen": Qt.resolvedUrl("LoginScreen.qml"),
        "HomePage": Qt.resolvedUrl("HomePage.qml")
    })

    function screenUrl(name) {
        const url = screens[name]
        if (!url)
            console.error("Tela desconhecida: " + name)
        return url
    }

    StackView {
        id: stack
        objectName: "navigationStack"
        anchors.fill: parent
        anchors.margins: 1
        initialItem: startScreen


        replaceEnter: Transition {
            PropertyAnimation { property: "opacity"; from: 0; to: 1; duration: 250 }
        }
        replaceExit: Transition {
            PropertyAnimation { property: "opacity"; from: 1; to: 0; duration: 250 }
        }
    }

    Binding {
        target: Navigator
        property: "currentScreen"
        value: stack.currentItem ? stack.currentItem.screenName || "" : ""
    }

    Transition {
        id: slideFromRightEnter
        ParallelAnimation {
            XAnimator { from: stack.width; to: 0; duration: 400; easing.type: Easing.OutCubic }
            OpacityAnimator { from: 0; to: 1; duration: 400 }
        }
    }

    Connections {
        target: Navigator
        function onReplaceRequested(screen, transition) {
            const url = root.screenUrl(screen)
            if (!url)
                return
            if (transition === Navigator.SlideFromRight) {
                const saved = stack.replaceEnter
                stack.replaceEnter = slideFromRightEnter
                stack.replace(null, url)
                stack.replaceEnter = saved
            } else {
                stack.replace(null, url)
            }
        }
        function onPushRequested(screen, properties) {
            const url = root.screenUrl(screen)
            if (url)
                stack.push(url, properties)
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
        function onResetRequested() {
            stack.clear()
            stack.push(startScreen)
        }
    }

    Connections {
        target: Dialogs
        function onResultAlertRequested(kind, body, title, subtitle) {
            resultAlertComponent.createObject(root.contentItem, { kind: kind, body: body, title: title, subtitle: subtitle })
        }
        function onSuccessNoticeRequested(text) {
            successNoticeComponent.createObject(noticeLayer, { text: text })
        }
        function onTwoButtonDialogRequested(dialogId, spec) {
            twoButtonComponent.createObject(root.contentItem, { dialogId: dialogId, spec: spec })
        }
    }

    Component { id: startScreen; StartScreen {} }
    Component { id: resultAlertComponent; ResultAlert {} }
    Component { id: twoButtonComponent; TwoButtonDialog {} }
    Component { id: successNoticeComponent; SuccessNotice {} }

    // Notices float above every screen and never take focus.
    Item {
        id: noticeLayer
        objectName: "noticeLayer"
        parent: Overlay.overlay
        anchors.fill: parent
        z: 1000
    }

    // The thin border around the whole window.
    Rectangle {
        parent: Overlay.overlay
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.hairline
        z: 1001
    }
}
