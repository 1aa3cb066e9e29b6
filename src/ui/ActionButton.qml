import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's rounded action button: filled in the primary colour, or outlined; grey when disabled.
Button {
    id: button
    property bool filled: true
    implicitHeight: 44
    background: Rectangle {
        radius: 8
        color: !button.enabled ? Theme.disabledFill
             : button.filled ? (button.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary) : "white"
        border.color: button.filled || !button.enabled ? "transparent" : Theme.primary
        border.width: 1
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        color: !button.enabled ? Theme.outlineGrey : button.filled ? "white" : Theme.primary
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
