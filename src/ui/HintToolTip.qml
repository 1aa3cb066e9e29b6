import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's tooltip: white Inter on a dark rounded face, after a short pause. Declared inside
// the item it explains, shown while that item is pointed at:
//
//     HintToolTip { visible: hover.hovered; text: "Fechar" }
ToolTip {
    id: tip

    delay: 400
    topPadding: 6
    bottomPadding: 6
    leftPadding: 10
    rightPadding: 10
    // Centred above the item at its wrapped size (the plain tooltip places it by its one-line size).
    width: Math.min(implicitWidth, 360)
    x: parent ? (parent.width - width) / 2 : 0
    y: -height - 4
    font.family: Theme.fontFamily
    font.pixelSize: 12

    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        font: tip.font
        color: "white"
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        radius: 6
        color: Theme.tooltipBackground
    }
}
