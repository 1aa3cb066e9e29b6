import QtQuick
import QtQuick.Controls
import Orvo.Ui

// One option of a ContextMenu.
MenuItem {
    id: item

    implicitHeight: 40
    leftPadding: 12
    rightPadding: 12
    font.family: Theme.fontFamily
    font.pixelSize: 14
    FocusRing { outset: 0; radius: 6 }

    contentItem: Text {
        textFormat: Text.PlainText
        text: item.text
        font: item.font
        color: item.enabled ? Theme.darkGrey : Theme.placeholderText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 6
        color: item.highlighted ? Theme.hoverTint : "transparent"
    }
}
