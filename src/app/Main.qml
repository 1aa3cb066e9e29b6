import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Auth
import Orvo.Events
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

    // The features' screens, each from its own module.
    Component { id: loginScreen; LoginScreen {} }
    Component { id: homePage; HomePage {} }
    Component { id: changePasswordScreen; ChangePasswordScreen {} }

    function screenComponent(screen) {
        switch (screen) {
        case Navigator.StartScreen: return startScreen
        case Navigator.LoginScreen: return loginScreen
        case Navigator.HomePage: return homePage
        case Navigator.ChangePasswordScreen: return changePasswordScreen
        }
        console.error("Tela desconhecida: " + screen)
        return null
    }

    function screenOf(item) {
        return item && item.navigatorScreen !== undefined ? item.navigatorScreen : Navigator.NoScreen
    }

    function replaceScreen(screen, slide) {
        const component = screenComponent(screen)
        if (!component)
            return false
        stack.slideNext = slide
        return stack.replace(null, component) !== null
    }

    StackView {
        id: stack
        objectName: "navigationStack"
        anchors.fill: parent
        anchors.margins: 1
        initialItem: startScreen

        // How the next replace enters: the ordinary fade, or sliding in from the right edge while
        // fading in. Set just before each replace. Plain NumberAnimations on purpose: render-thread
        // animators hand their end values back unreliably inside StackView transitions, which left
        // the entering screen at opacity 0 (a white window).
        property bool slideNext: false

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation {
                    property: "x"
                    from: stack.slideNext ? stack.width : 0
                    to: 0
                    duration: stack.slideNext ? 400 : 0
                    easing.type: Easing.OutCubic
                }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.slideNext ? 400 : 250 }
            }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250 }
        }
    }

    Binding {
        target: Navigator
        property: "currentScreen"
        // Every screen states which one it is in its navigatorScreen property.
        value: root.screenOf(stack.currentItem)
    }

    Connections {
        target: Navigator
        function onReplaceRequested(screen, transition) {
            if (root.replaceScreen(screen, transition === Navigator.SlideFromRight))
                return
            // A screen that cannot be built must not strand the operator on the one before it.
            if (screen !== Navigator.LoginScreen) {
                console.error("Tela não pôde ser criada: " + screen + "; abrindo LoginScreen")
                root.replaceScreen(Navigator.LoginScreen, true)
            }
        }
        function onPushRequested(screen, properties) {
            const component = root.screenComponent(screen)
            if (component)
                stack.push(component, properties)
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
        function onResetRequested() {
            accountMenu.close()
            stack.clear()
            stack.push(startScreen)
        }
        function onAccountMenuRequested(anchorTop) {
            accountMenu.openBelow(anchorTop)
        }
    }

    Connections {
        target: Dialogs
        function onResultAlertRequested(kind, body, title, subtitle) {
            const alert = resultAlertComponent.createObject(root.contentItem, { kind: kind, body: body, title: title, subtitle: subtitle })
            // An alert that could not be made must not block every later one.
            if (!alert)
                Dialogs.resultAlertClosed()
        }
        function onSuccessNoticeRequested(text, spoken) {
            successNoticeComponent.createObject(noticeLayer, { text: text, spokenText: spoken })
        }
        function onWarningNoticeRequested(text, spoken) {
            successNoticeComponent.createObject(noticeLayer, { text: text, spokenText: spoken, warning: true })
        }
        function onTwoButtonDialogRequested(dialogId, spec) {
            twoButtonComponent.createObject(root.contentItem, { dialogId: dialogId, spec: spec })
        }
    }

    Component { id: startScreen; StartScreen {} }

    AccountMenu { id: accountMenu }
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

    // With the system title bar hidden the window has no frame to grab, so thin strips along the
    // edges and corners start the window manager's own resize (never below the minimum size).
    component ResizeEdge: MouseArea {
        property int edges
        z: 2000
        enabled: Window.window !== null && Window.window.visibility !== Window.Maximized
                 && Window.window.visibility !== Window.FullScreen
        acceptedButtons: Qt.LeftButton
        cursorShape: {
            if (edges === (Qt.LeftEdge | Qt.TopEdge) || edges === (Qt.RightEdge | Qt.BottomEdge))
                return Qt.SizeFDiagCursor
            if (edges === (Qt.RightEdge | Qt.TopEdge) || edges === (Qt.LeftEdge | Qt.BottomEdge))
                return Qt.SizeBDiagCursor
            return edges === Qt.LeftEdge || edges === Qt.RightEdge ? Qt.SizeHorCursor : Qt.SizeVerCursor
        }
        onPressed: Window.window.startSystemResize(edges)
    }
    readonly property int resizeGrip: 5
    ResizeEdge { objectName: "resizeLeft"; edges: Qt.LeftEdge; x: 0; y: root.resizeGrip; width: root.resizeGrip; height: root.height - 2 * root.resizeGrip }
    ResizeEdge { objectName: "resizeRight"; edges: Qt.RightEdge; x: root.width - root.resizeGrip; y: root.resizeGrip; width: root.resizeGrip; height: root.height - 2 * root.resizeGrip }
    ResizeEdge { objectName: "resizeTop"; edges: Qt.TopEdge; x: root.resizeGrip; y: 0; width: root.width - 2 * root.resizeGrip; height: 3 }
    ResizeEdge { objectName: "resizeBottom"; edges: Qt.BottomEdge; x: root.resizeGrip; y: root.height - root.resizeGrip; width: root.width - 2 * root.resizeGrip; height: root.resizeGrip }
    ResizeEdge { edges: Qt.LeftEdge | Qt.TopEdge; x: 0; y: 0; width: root.resizeGrip; height: root.resizeGrip }
    ResizeEdge { edges: Qt.RightEdge | Qt.TopEdge; x: root.width - root.resizeGrip; y: 0; width: root.resizeGrip; height: root.resizeGrip }
    ResizeEdge { edges: Qt.LeftEdge | Qt.BottomEdge; x: 0; y: root.height - root.resizeGrip; width: root.resizeGrip; height: root.resizeGrip }
    ResizeEdge { edges: Qt.RightEdge | Qt.BottomEdge; x: root.width - root.resizeGrip; y: root.height - root.resizeGrip; width: root.resizeGrip; height: root.resizeGrip }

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
