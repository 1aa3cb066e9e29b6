import QtQuick
import QtQuick.Layouts
import Orvo.Ui

// Label-and-value lines from [label, value] pairs, leaving out the values that are absent (null or
// undefined), 8 px apart like a card's lines.
ColumnLayout {
    id: lines
    property var pairs: []
    Layout.fillWidth: true
    spacing: 8
    Repeater {
        model: lines.pairs.filter(pair => pair[1] !== null && pair[1] !== undefined)
        LabelledValue {
            required property var modelData
            label: modelData[0]
            value: modelData[1]
        }
    }
}
