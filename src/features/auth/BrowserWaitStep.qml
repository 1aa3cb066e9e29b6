import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui

// The sign-in card while the Google consent runs in the browser: what to do there, and the way back.
ColumnLayout {
    id: step
    // The program's version, shown at the bottom left when known.
    property string version
    // "Voltar": back to the sign-in form.
    signal back()
    spacing: 16

    // The card's one control takes the keyboard when the card shows.
    function takeFocus() {
        backButton.forceActiveFocus()
    }

    Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: "Continue seu login no navegador"
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: Font.Bold
        color: Theme.darkGrey
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: "Finalize o login com sua conta Google no navegador. Assim que concluir, esta página será atualizada automaticamente"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.labelText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    Item { Layout.fillHeight: true }
    RowLayout {
        Layout.fillWidth: true
        Text {
            textFormat: Text.PlainText
            text: step.version.length > 0 ? "Versão " + step.version : ""
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Theme.outlineGrey
        }
        Item { Layout.fillWidth: true }
        Button {
            id: backButton
            objectName: "backButton"
            text: "Voltar"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            FocusRing { radius: 6 }
            onClicked: step.back()
        }
    }
}
