import QtQuick
import QtQuick.Layouts
import Orvo.Ui

// A white card with rounded corners and a hairline border; its children stack in a column 16 px in
// from the edges.
Rectangle {
    default property alias content: cardColumn.data
    property alias spacing: cardColumn.spacing
    implicitHeight: cardColumn.implicitHeight + 32
    radius: 12
    color: "white"
    border.color: Theme.hairline

    ColumnLayout {
        id: cardColumn
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 8
    }
}
