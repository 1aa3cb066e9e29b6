import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Auth

// A masked text field with an eye button at its end that shows or hides what was typed: a crossed-out
// eye while the text is masked, an open eye while it is shown.
InputField {
    id: field
    property bool hidden: true

    rightPadding: 44
    echoMode: hidden ? TextInput.Password : TextInput.Normal

    AbstractButton {
        objectName: field.objectName + "Eye"
        Accessible.name: field.hidden ? "Mostrar senha" : "Ocultar senha"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 }
        width: 32
        height: 32
        focusPolicy: Qt.NoFocus
        onClicked: field.hidden = !field.hidden
        contentItem: Text {
            textFormat: Text.PlainText
            text: field.hidden ? "\uf070" : "\uf06e"
            font.family: Theme.iconFamily
            font.pixelSize: 16
            color: Theme.secondaryText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
