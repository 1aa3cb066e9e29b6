import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's scroll bar: a slim rounded grey handle that widens and darkens under the pointer or
// while dragged, with no track; shown while the view moves or the pointer is on it, and only when
// there is something to scroll.
ScrollBar {
    id: bar

    policy: ScrollBar.AsNeeded
    padding: 2
    minimumSize: 0.05

    contentItem: Rectangle {
        implicitWidth: bar.hovered || bar.pressed ? 8 : 6
        implicitHeight: bar.hovered || bar.pressed ? 8 : 6
        radius: width / 2
        color: bar.pressed ? Theme.placeholderText : bar.hovered ? Qt.darker(Theme.fieldBorder, 1.15) : Theme.fieldBorder
        opacity: (bar.active || bar.hovered) && bar.size < 1 ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    background: Item {}
}
