import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's menu (a row's right-click menu): a white sheet with a shadow and options 40 high
// that tint blue under the pointer. Its entries are ContextMenuItem.
Menu {
    id: menu

    padding: 6
    font.family: Theme.fontFamily
    font.pixelSize: 14

    background: PopupFace {
        implicitWidth: 240
    }
}
