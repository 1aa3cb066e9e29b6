import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's checkbox: a rounded square filled with the primary blue and a white tick when on, a
// grey outline when off; its text in Inter beside it. As tall as the plain one (40), so a settings
// column keeps its rhythm.
CheckBox {
    id: box

    implicitHeight: 40
    spacing: 10
    font.family: Theme.fontFamily
    font.pixelSize: 15
    FocusRing { outset: 0; radius: 6 }

    indicator: Rectangle {
        x: box.leftPadding
        y: box.topPadding + (box.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 4
        color: box.checked ? Theme.primary : "white"
        border.width: box.checked ? 0 : 2
        border.color: Theme.fieldBorder
        Text {
            anchors.centerIn: parent
            visible: box.checked
            textFormat: Text.PlainText
            text: "\uf00c"
            font.family: Theme.iconFamily
            font.pixelSize: 12
            color: "white"
        }
    }

    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        textFormat: Text.PlainText
        text: box.text
        font: box.font
        color: Theme.darkGrey
        verticalAlignment: Text.AlignVCenter
    }
}
