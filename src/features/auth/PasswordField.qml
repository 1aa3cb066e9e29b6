import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Auth

// A masked text field with an eye button at its end that shows or hides what was typed: a crossed-out
// eye while the text is masked, an open eye while it is shown. A reader of the accessibility tree gets
// mask characters either way.
InputField {
    id: field
    property bool hidden: true
    // Declared by the type, so that the accessibility tree knows the field for a secret from the
    // moment it is built (SecretFieldAccessibility): a reader gets its name and mask characters only.
    readonly property bool secret: true
    // What the field is for, as a reader says it ("Senha"). Qt Quick keeps a password field's
    // Accessible.name from readers; the field's accessible interface reads it here.
    property string accessibleName: placeholderText
    Accessible.name: accessibleName
    rightPadding: 44
    echoMode: hidden ? TextInput.Password : TextInput.Normal

    AbstractButton {
        objectName: field.objectName + "Eye"
        Accessible.name: field.hidden ? "Mostrar senha" : "Ocultar senha"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 }
        width: 32
        height: 32
        // Tab reaches it after the field; a click leaves the keyboard in the field.
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing { outset: 0; radius: 6 }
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
