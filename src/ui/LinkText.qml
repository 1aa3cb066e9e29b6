import QtQuick
import Orvo.Ui

// Underlined blue text that acts as a link: activated() when clicked, or on Enter or Space while it
// has the keyboard focus (Tab reaches it).
Text {
    id: link
    signal activated()
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: link.activated()
    activeFocusOnTab: true
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.underline: true
    color: Theme.primary
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            link.activated()
        }
    }
    FocusRing { outset: 3; radius: 4 }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }
}
