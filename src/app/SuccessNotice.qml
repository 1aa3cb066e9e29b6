import QtQuick
import Orvo.Ui
import Orvo

// A short confirmation that slides in at the top right and goes away by itself after 3 seconds; as
// a warning (something the operator should know but need not answer) it stays 10 seconds. It takes
// no input, so the screen below keeps the keyboard and the scanner.
Rectangle {
    id: notice
    objectName: warning ? "warningNotice" : "successNotice"
    property alias text: label.text
    property bool warning: false

    // A warning stays longer than the confirmations that come and go: it sits below their place, so
    // neither hides the other.
    anchors { top: parent ? parent.top : undefined; right: parent ? parent.right : undefined; topMargin: warning ? 96 : 32; rightMargin: 24 }
    width: row.implicitWidth + 32
    height: row.implicitHeight + 24
    radius: 8
    color: warning ? Theme.warningNoticeBackground : Theme.successNoticeBackground
    border.color: warning ? Theme.warningAmber : Theme.successGreen
    border.width: 1
    enabled: false

    transform: Translate { id: slide; x: notice.width * 1.5 }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: Assets.url(notice.warning ? "images/alert-circle-outline.svg" : "images/simple_success.svg")
            sourceSize.width: 24; sourceSize.height: 24
        }
        Text {
            id: label
            objectName: notice.warning ? "warningNoticeText" : "successNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            // Never wider than half the window: a long warning wraps instead of leaving the screen.
            width: Math.min(implicitWidth, (notice.parent ? notice.parent.width / 2 : 600))
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: notice.warning ? Theme.warningNoticeText : Theme.successNoticeText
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
        interval: notice.warning ? 10000 : 3000
        running: true
        onTriggered: notice.destroy()
    }
}
