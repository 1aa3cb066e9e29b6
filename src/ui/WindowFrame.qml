pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.Ui

// Replaces the hidden system title bar: a 20-pixel bar in the primary colour that moves the window
// when dragged, with minimise, maximise and close at its right. The page goes into `content`.
Item {
    id: frame
    default property alias content: body.data

    Rectangle {
        id: bar
        objectName: "windowFrameBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 20
        color: Theme.primary

        DragHandler {
            target: null
            onActiveChanged: if (active) frame.Window.window.startSystemMove()
        }

        TapHandler {
            onDoubleTapped: maximiseButton.clicked()
        }

        Image {
            objectName: "windowFrameMark"
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
            source: Assets.url("images/orvo-mark-white.svg")
            sourceSize.width: 14; sourceSize.height: 14
        }

        Row {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }

            component FrameButton: AbstractButton {
                id: button
                property string glyph
                property color hoverColour: Qt.rgba(1, 1, 1, 0.2)
                width: 36
                height: bar.height
                focusPolicy: Qt.NoFocus
                background: Rectangle { color: button.hovered ? button.hoverColour : "transparent" }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: button.glyph
                    color: "white"
                    font.family: Theme.iconFamily
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }

            FrameButton {
                objectName: "minimiseButton"
                Accessible.name: "Minimizar"
                glyph: "\uf2d1"
                onClicked: frame.Window.window.showMinimized()
            }
            FrameButton {
                id: maximiseButton
                objectName: "maximiseButton"
                Accessible.name: frame.Window.window && frame.Window.window.visibility === Window.Maximized ? "Restaurar" : "Maximizar"
                glyph: frame.Window.window && frame.Window.window.visibility === Window.Maximized ? "\uf2d2" : "\uf2d0"
                onClicked: {
                    const window = frame.Window.window
                    if (window.visibility === Window.Maximized)
                        window.showNormal()
                    else
                        window.showMaximized()
                }
            }
            FrameButton {
                objectName: "closeButton"
                Accessible.name: "Fechar"
                glyph: "\uf00d"
                hoverColour: Theme.windowCloseHover
                onClicked: Qt.quit()
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
    }
}
