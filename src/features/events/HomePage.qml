import QtQuick
import QtQuick.Controls
import Orvo

// Events home screen. For now it only holds the place the start screen leads to.
WindowFrame {
    objectName: "homePage"
    readonly property string screenName: "HomePage"

    Rectangle {
        anchors.fill: parent
        color: "#F5F6FA"
        Text {
            anchors.centerIn: parent
            text: "Eventos"
            color: Theme.darkGrey
            font.family: Theme.fontFamily
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
    }
}
