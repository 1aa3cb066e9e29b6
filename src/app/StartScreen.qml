import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo

// Shown at every start and after every sign-out: the logo rises into place while the controller
// waits its 3 seconds and then decides where the operator goes.
Rectangle {
    id: screen
    objectName: "startScreen"
    readonly property int navigatorScreen: Navigator.StartScreen
    color: Theme.primary

    StartScreenController {
        id: controller
    }

    Column {
        anchors.centerIn: parent
        spacing: screen.height * 0.02

        Image {
            id: logo
            objectName: "startLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            source: Assets.url("images/orvo-logo-white.svg")
            sourceSize.width: 220
            fillMode: Image.PreserveAspectFit
            opacity: 0
            transform: Translate { id: slide; y: logo.height * 0.3 }
        }

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            color: "white"
        }
    }

    ParallelAnimation {
        running: true
        NumberAnimation { target: slide; property: "y"; to: 0; duration: 1000; easing.type: Easing.OutCubic }
        NumberAnimation { target: logo; property: "opacity"; from: 0; to: 1; duration: 1000; easing.type: Easing.InCubic }
    }

    Component.onCompleted: controller.start()
}
