import QtQuick
import Orvo.Ui

// Underlined blue text that acts as a link: activated() when clicked.
Text {
    id: link
    signal activated()
    Accessible.role: Accessible.Link
    Accessible.name: text
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.underline: true
    color: Theme.primary
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }
}
