import QtQuick
import QtQuick.Layouts
import Orvo.Ui

// A small grey label line and its value below it, wrapped. Values come from outside (a name typed on
// a sign-up form may run on for pages), so a value longer than a few lines ends in "…" there.
ColumnLayout {
    id: line
    property string label
    property string value
    property int maximumLineCount: 3
    // Read out as one line: "Telefone: (31) 92087-8007".
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value
    Layout.fillWidth: true
    spacing: 2
    Text {
        textFormat: Text.PlainText
        text: line.label
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: Theme.secondaryText
    }
    Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: line.value
        wrapMode: Text.Wrap
        maximumLineCount: line.maximumLineCount
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.darkGrey
    }
}
