import QtQuick
import Orvo.Ui
import Orvo.Participants

// The ring around the control that has the keyboard focus, while the keyboard is what moves it: two
// pixels in the primary colour, drawn just outside the control so nothing around it moves. Placed as
// a child of the control it rings, above what the control draws; a control that fills its whole
// place (a row's name) takes a negative gap, so the ring is drawn inside it.
Rectangle {
    id: ring
    objectName: "focusRing"
    readonly property Item target: parent
    // Round controls get a round ring; the gap keeps the ring off a filled button's own edge.
    property real gap: 2
    property real targetRadius: 6
    // Shown also while this holds: the row keeps the place of a control that cannot take the focus
    // for a moment (a check-in button while it is busy).
    property bool held: false

    x: -gap - border.width
    y: -gap - border.width
    z: 100
    width: target ? target.width + 2 * (gap + border.width) : 0
    height: target ? target.height + 2 * (gap + border.width) : 0
    radius: targetRadius > 0 ? targetRadius + gap + border.width : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    // The singleton is read first: it starts watching the keys the first time a ring is made.
    visible: FocusVisibility.fromKeyboard && target !== null && (target.activeFocus || held)
}
