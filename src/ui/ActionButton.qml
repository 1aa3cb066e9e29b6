import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's rounded action button: filled in the primary colour, or outlined; grey when disabled.
// Enter presses it as Space does; the focus ring shows while the keyboard is in use.
Button {
    id: button
    property bool filled: true
    // While the work it started runs: a spinner takes the label's place, and a screen reader hears
    // the button as busy (ButtonAccessibility reads this property). What a press does meanwhile is
    // the owner's to decide.
    property bool busy: false
    implicitHeight: 44
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    FocusRing { radius: 12 }
    background: Rectangle {
        radius: 8
        color: !button.enabled ? Theme.disabledFill
             : button.filled ? (button.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary) : "white"
        border.color: button.filled || !button.enabled ? "transparent" : Theme.primary
        border.width: 1
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.fill: parent
            visible: !button.busy
            textFormat: Text.PlainText
            text: button.text
            color: !button.enabled ? Theme.outlineGrey : button.filled ? "white" : Theme.primary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Spinner {
            anchors.centerIn: parent
            visible: button.busy
            color: !button.enabled ? Theme.outlineGrey : button.filled ? "white" : Theme.primary
        }
    }
}
