import QtQuick
import QtQuick.Controls
import Orvo

// Sign-in screen. For now it only holds the place the start screen leads to.
WindowFrame {
    objectName: "loginScreen"
    readonly property string screenName: "LoginScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.primary
        Text {
            anchors.centerIn: parent
            text: "Entrar"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
    }
}
