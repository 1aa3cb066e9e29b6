import QtQuick
import Orvo.Ui

// The small label above a form's field ("E-mail", "Senha atual").
Text {
    textFormat: Text.PlainText
    color: Theme.darkGrey
    font.family: Theme.fontFamily
    font.pixelSize: 13
    font.weight: Font.Medium
}
