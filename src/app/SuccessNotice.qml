import QtQuick
import Orvo.Ui
import Orvo

// A short confirmation that slides in at the bottom right and goes away by itself after 3 seconds;
// as a warning (something the operator should know but need not answer) it stays 10 seconds. It takes
// no input, so the screen below keeps the keyboard and the scanner. The top of the window is kept
// free: the account chip, the event page's offline status and a side panel's title live there, and a
// notice must not hide them while the operator needs them. A panel open at the right edge pushes the
// notice to its left.
Rectangle {
    id: notice
    objectName: warning ? "warningNotice" : "successNotice"
    property alias text: label.text
    property bool warning: false
    // What a screen reader says of it: the text, or the text with whom it is about.
    property string spokenText: text

    readonly property real margin: 24
    readonly property real edgeTaken: Dialogs.rightEdgeTaken
    // Room for the text: never wider than half the window, nor than what a side panel leaves.
    readonly property real textRoom: parent ? Math.max(120, Math.min(parent.width / 2, parent.width - edgeTaken - 2 * margin) - 66)
                                            : 600

    // A warning stays longer than the confirmations that come and go: it sits above their place, so
    // neither hides the other.
    anchors {
        bottom: parent ? parent.bottom : undefined
        right: parent ? parent.right : undefined
        bottomMargin: warning ? 96 : margin
        rightMargin: margin + edgeTaken
    }
    width: row.implicitWidth + 32
    height: row.implicitHeight + 24
    radius: 8
    color: warning ? Theme.warningNoticeBackground : Theme.successNoticeBackground
    border.color: warning ? Theme.warningAmber : Theme.successGreen
    border.width: 1
    enabled: false
    // Heard as it appears, without taking the focus: a confirmation is told when the reader is free
    // (a notification), a warning at once (an alert).
    Accessible.role: warning ? Accessible.AlertMessage : Accessible.Notification
    Accessible.name: spokenText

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
            // A long warning wraps instead of leaving the screen, and ends in "…" past eight lines.
            width: Math.min(implicitWidth, notice.textRoom)
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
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
