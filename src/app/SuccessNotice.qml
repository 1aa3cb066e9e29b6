import QtQuick
import Orvo

// A short confirmation that slides in at the top right and goes away by itself after 3 seconds.
// It takes no input, so the screen below keeps the keyboard.
Rectangle {
    id: notice
    objectName: "successNotice"
    property alias text: label.text

    anchors { top: parent ? parent.top : undefined; right: parent ? parent.right : undefined; topMargin: 32; rightMargin: 24 }
    width: row.implicitWidth + 32
    height: row.implicitHeight + 24
    radius: 8
    color: "#E8F7EE"
    border.color: Theme.successGreen
    border.width: 1
    enabled: false

    transform: Translate { id: slide; x: notice.width * 1.5 }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: Assets.url("images/simple_success.svg")
            sourceSize: Qt.size(24, 24)
        }
        Text {
            id: label
            objectName: "successNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            color: "#1B7F43"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
        }
    }

    NumberAnimation {
        running: true
        target: slide
        property: "x"
        to: 0
        duration: 500
        easing.type: Easing.OutCubic
    }

    Timer {
        interval: 3000
        running: true
        onTriggered: notice.destroy()
    }
}
