import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo

// A modal question with two buttons side by side; a click outside closes it too. Pressing a button
// closes the dialog first and then runs the button's action.
Popup {
    id: dialog
    objectName: "twoButtonDialog"
    property int dialogId
    property var spec: ({})
    property int pressedButton: -1

    parent: Overlay.overlay
    modal: true
    // With the focus, Escape closes this question and not the panel it was asked over.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: parent
    // The size asked for holds whatever the message says: a long name is cut inside the dialog, so
    // the buttons never leave the window.
    width: Math.min(spec.width || 426, parent ? parent.width - 16 : 426)
    height: Math.min(spec.height || 170, parent ? parent.height - 16 : 170)
    padding: 0
    background: Rectangle { radius: 16; color: "white" }
    // A screen reader names the question by its title and reads what it asks.
    PopupName {
        popup: dialog
        role: Accessible.Dialog
        name: dialog.spec.title || ""
        description: dialog.plainMessage()
    }

    FocusReturn { popup: dialog }
    // The keys are the question's at once; the second button is the one that changes least.
    onOpened: secondButton.forceActiveFocus()

    // The question as a reader says it: subtitle, message and its bold part, without markup.
    function plainMessage() {
        const parts = []
        if (spec.subtitle)
            parts.push(String(spec.subtitle))
        const message = String(spec.message || "") + String(spec.highlight || "")
        if (message.length > 0)
            parts.push(message)
        return parts.join(" ")
    }

    Timer {
        interval: (dialog.spec.autoCloseSeconds || 0) * 1000
        running: dialog.opened && interval > 0
        onTriggered: dialog.close()
    }

    // The message and its bold part carry names from the backend (the participant's, asked about
    // before an undo); escaped, a name such as "<img src=...>" shows as typed instead of as markup.
    function escapeHtml(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;").replace(/'/g, "&#39;")
    }

    function press(index) {
        pressedButton = index
        close()
    }

    contentItem: ColumnLayout {
        id: column
        spacing: 8

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            visible: !!dialog.spec.icon && dialog.spec.icon.toString().length > 0
            source: dialog.spec.icon || ""
            sourceSize.width: 50; sourceSize.height: 50
        }
        Text {
            objectName: "twoButtonTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            textFormat: Text.PlainText
            text: dialog.spec.title || ""
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.family: Theme.fontFamily
            font.weight: Font.DemiBold
            font.pixelSize: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: !!dialog.spec.subtitle
            textFormat: Text.PlainText
            text: dialog.spec.subtitle || ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            objectName: "twoButtonMessage"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 8
            // Takes the room between the title and the buttons, and no more: what does not fit ends
            // in "…" on its last whole line.
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            verticalAlignment: Text.AlignTop
            elide: Text.ElideRight
            clip: true
            textFormat: Text.StyledText
            // Styled text takes no line breaks from "\n": they become <br> once the rest is escaped.
            text: dialog.escapeHtml(dialog.spec.message || "").replace(/\n/g, "<br>")
                  + (dialog.spec.highlight ? "<b>" + dialog.escapeHtml(dialog.spec.highlight) + "</b>" : "")
            // What it says, not its markup.
            Accessible.role: Accessible.StaticText
            Accessible.name: String(dialog.spec.message || "") + String(dialog.spec.highlight || "")
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
        // The buttons keep their own height: the message above takes any room the dialog has to
        // spare, so they always sit on the dialog's lower edge.
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 48
            spacing: 0
            // The two buttons sit side by side: the arrows go from one to the other.
            Keys.onLeftPressed: firstButton.forceActiveFocus()
            Keys.onRightPressed: secondButton.forceActiveFocus()

            component DialogButton: AbstractButton {
                id: button
                property var buttonSpec: ({})
                property bool leftSide: true
                Accessible.name: button.buttonSpec.label || ""
                Accessible.role: Accessible.Button
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                // Above its neighbour while it has the focus, so its ring is whole; outside the button,
                // whose fill may be the ring's own colour.
                z: activeFocus ? 1 : 0
                FocusRing { radius: 8 }
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 48
                // Rounded only at the dialog's own lower corner (left for the first button, right for
                // the second); the other three corners are squared off by a second rectangle.
                background: Rectangle {
                    color: button.buttonSpec.background || "white"
                    radius: 16
                    Rectangle {
                        color: parent.color
                        anchors { top: parent.top; left: parent.left; right: parent.right }
                        height: parent.radius
                    }
                    Rectangle {
                        color: parent.color
                        anchors { top: parent.top; bottom: parent.bottom }
                        x: button.leftSide ? parent.width - width : 0
                        width: parent.radius
                    }
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: button.buttonSpec.label || ""
                    color: button.buttonSpec.labelColor || "black"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }

            DialogButton {
                id: firstButton
                objectName: "twoButtonFirst"
                buttonSpec: dialog.spec.first || ({})
                onClicked: dialog.press(0)
            }
            Rectangle { Layout.preferredWidth: 1; Layout.preferredHeight: 48; color: Theme.hairline }
            DialogButton {
                id: secondButton
                objectName: "twoButtonSecond"
                buttonSpec: dialog.spec.second || ({})
                leftSide: false
                onClicked: dialog.press(1)
            }
        }
    }

    Component.onCompleted: open()
    onClosed: {
        if (pressedButton >= 0)
            Dialogs.twoButtonPressed(dialogId, pressedButton)
        else
            Dialogs.twoButtonDismissed(dialogId)
        dialog.destroy()
    }
}
