import QtQuick
import Orvo.Ui

// The face of the program's menus and choosers' lists: white, rounded, a hairline edge and a soft
// shadow under it, so it reads as a sheet above the page and not as a tooltip.
Rectangle {
    radius: 8
    color: "white"
    border.color: Theme.hairline

    Rectangle {
        z: -1
        anchors { fill: parent; leftMargin: -1; rightMargin: -1; topMargin: 2; bottomMargin: -4 }
        radius: 10
        color: Theme.popupShadow
    }
}
