import QtQuick
import Orvo.Ui

// The keyboard focus made visible: a 2 px ring in the primary colour around its target while the
// target has the active focus and the person is using the keyboard (FocusVisibility). It is drawn
// over the target and takes no room, so showing it never moves anything. Declared inside the control:
//
//     AbstractButton { id: button; FocusRing { radius: 8 } }
//
// `outset` is how far its outer edge lies outside the target: the default 4 leaves a 2 px gap, so it
// shows around a button filled in the primary colour too; 0 draws it just inside the target's edge,
// for a target in a view that clips at its edges (the event cards, a list's rows).
Rectangle {
    id: ring
    property Item target: parent
    property real outset: 4
    readonly property bool shown: !!target && target.activeFocus && target.visible && FocusVisibility.byKeyboard

    objectName: "focusRing"
    anchors.fill: target
    anchors.margins: -outset
    // The target's own radius grows with the gap, so the ring follows its corners.
    radius: 4
    visible: shown
    z: 100
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
}
