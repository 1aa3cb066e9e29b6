import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo

// The modal result of an operation: icon and title on white, the texts on the kind's colour. Only
// one exists at a time (Dialogs keeps the mark); it closes itself after 5 seconds.
Popup {
    id: alert
    objectName: "resultAlert"
    property int kind: Dialogs.Error
    property string body
    property string title
    property string subtitle

    readonly property color kindColour: kind === Dialogs.Success ? Theme.successGreen
                                      : kind === Dialogs.Warning ? Theme.warningAmber : Theme.errorRed
    // Outlined check and cross (the icon font's "-o" forms), the solid exclamation mark.
    readonly property string kindGlyph: kind === Dialogs.Success ? "\uf05d"
                                      : kind === Dialogs.Warning ? "\uf06a" : "\uf05c"

    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(450, parent ? parent.width - 40 : 450)
    padding: 0
    background: Rectangle { radius: 16; color: "white" }
    // Named by its title; its content is read out as an alert.
    PopupName {
        popup: alert
        role: Accessible.Dialog
        name: alert.title.length > 0 ? alert.title : alert.spokenText()
    }

    // Escape dismisses it early. A shortcut and not the focus: the keys stay with the screen below,
    // where a scanner may be typing the next code.
    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        enabled: alert.opened
        onActivated: alert.close()
    }

    function spokenText() {
        let parts = []
        for (const text of [alert.title, alert.subtitle, alert.body]) {
            if (text.length > 0)
                parts.push(text)
        }
        return parts.join(". ")
    }

    Timer {
        interval: 5000
        running: alert.opened
        onTriggered: alert.close()
    }

    contentItem: ColumnLayout {
        spacing: 0
        // Read out whole by a screen reader: title, subtitle and body.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.spokenText()

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 10
            Text {
                objectName: "resultAlertIcon"
                Layout.alignment: Qt.AlignHCenter
                textFormat: Text.PlainText
                text: alert.kindGlyph
                font.family: Theme.iconFamily
                font.pixelSize: 70
                color: alert.kindColour
            }
            Text {
                objectName: "resultAlertTitle"
                Layout.fillWidth: true
                visible: alert.title.length > 0
                textFormat: Text.PlainText
                text: alert.title
                font.family: Theme.fontFamily
                font.weight: Font.Medium
                font.pixelSize: 20
                color: Theme.darkGrey
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: lower.implicitHeight + 40
            color: alert.kindColour
            radius: 16

            // Square off the upper corners of the coloured panel.
            Rectangle {
                id: bottomLeftRadiusWorkaround
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 16
                color: alert.kindColour
            }

            ColumnLayout {
                id: lower
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 20 }
                spacing: 6
                Text {
                    objectName: "resultAlertSubtitle"
                    Layout.fillWidth: true
                    visible: alert.subtitle.length > 0
                    textFormat: Text.PlainText
                    text: alert.subtitle
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "resultAlertBody"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: alert.body
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
            }
        }
    }

    Component.onCompleted: open()
    onClosed: {
        Dialogs.resultAlertClosed()
        alert.destroy()
    }
}
