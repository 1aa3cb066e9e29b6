import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's text field: white with a grey outline that turns primary blue and thicker while it
// has the keyboard focus, Inter in dark grey, the placeholder in a lighter grey. Every text field of
// the program is one of these.
TextField {
    id: field

    implicitHeight: 44
    leftPadding: 12
    rightPadding: 12
    color: Theme.darkGrey
    placeholderTextColor: Theme.placeholderText
    selectionColor: Theme.primary
    selectedTextColor: "white"
    selectByMouse: true
    // A screen reader says what the field is for: its hint unless the screen names it.
    Accessible.name: placeholderText
    font.family: Theme.fontFamily
    font.pixelSize: 15

    background: Rectangle {
        radius: 8
        color: field.enabled ? "white" : Theme.pageBackground
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.primary : Theme.fieldBorder
    }
}
