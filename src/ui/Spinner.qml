pragma ComponentBehavior: Bound

import QtQuick
import Orvo.Ui

// A small turning ring of dots in a colour of the caller's choice, for a button that is busy: white on
// a filled button, the primary colour on an outlined one, so it shows on either.
Item {
    id: spinner
    objectName: "spinner"
    property color color: "white"
    property bool running: visible
    // A screen reader hears the mark as a busy progress bar while it turns (ButtonAccessibility).
    readonly property bool busy: running

    implicitWidth: 20
    implicitHeight: 20

    Item {
        id: ring
        anchors.fill: parent
        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real angle: index * Math.PI / 4
                readonly property real size: Math.max(3, spinner.width / 5)
                x: (spinner.width - size) / 2 + Math.cos(angle) * (spinner.width - size) / 2
                y: (spinner.height - size) / 2 + Math.sin(angle) * (spinner.height - size) / 2
                width: size
                height: size
                radius: size / 2
                color: spinner.color
                opacity: 0.35 + 0.65 * index / 7
            }
        }
        // Not an animator: those can leave a screen that enters a transition at their start value.
        NumberAnimation on rotation {
            running: spinner.running
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
