import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Checkin

// The check-ins taken without the backend that it refused once they were sent: each person with the
// backend's reason, until the operator clears the list. Opened with `waiting` set, the same panel lists
// the check-ins that still wait to be sent, each with the moment the door took it.
Popup {
    id: dialog
    objectName: waiting ? "waitingCheckinsDialog" : "refusedCheckinsDialog"

    property bool waiting: false

    // Opens the panel on the waiting check-ins (waiting) or on the refused ones.
    function openList(waiting) {
        dialog.waiting = waiting
        open()
    }

    parent: Overlay.overlay
    modal: true
    // The keyboard comes with the dialog: keys typed here are the dialog's, not the page's.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(content.implicitHeight, parent ? parent.height - 32 : content.implicitHeight)
    background: Rectangle { radius: 16; color: "white" }

    component DialogText: Text {
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.darkGrey
        wrapMode: Text.Wrap
    }

    contentItem: ColumnLayout {
        id: content
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.preferredHeight: 64
            DialogText {
                Layout.fillWidth: true
                text: dialog.waiting ? "CHECK-INS AGUARDANDO ENVIO" : "CHECK-INS RECUSADOS PELO SERVIDOR"
                font.pixelSize: 16
                font.weight: Font.Bold
                font.letterSpacing: 0.5
            }
            AbstractButton {
                id: closeButton
                objectName: "refusedCheckinsClose"
                Accessible.name: "Fechar"
                implicitWidth: 40
                implicitHeight: 40
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: dialog.close()
                background: Rectangle {
                    radius: 20
                    color: closeButton.hovered ? Theme.closeHover : "transparent"
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "\uf00d"
                    font.family: Theme.iconFamily
                    font.pixelSize: 18
                    color: Theme.labelText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }

        DialogText {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 8
            color: Theme.secondaryText
            text: dialog.waiting
                  ? "Estes check-ins foram feitos sem conexão e ainda não chegaram ao servidor. Cada um é enviado "
                    + "assim que o servidor responder e a conta que o fez estiver conectada."
                  : "Estes check-ins foram feitos sem conexão e recusados pelo servidor quando foram enviados. "
                    + "A lista de participantes mostra cada pessoa como o servidor a registra."
        }

        ListView {
            id: rows
            objectName: "refusedCheckinsList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 360)
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            clip: true
            model: dialog.waiting ? OfflineStatus.waiting : OfflineStatus.refused
            spacing: 8
            ScrollBar.vertical: ThinScrollBar {}
            delegate: Card {
                id: row
                required property var modelData
                width: ListView.view.width
                spacing: 4
                Accessible.role: Accessible.StaticText
                readonly property string takenLine: row.modelData.takenAt
                                                    ? "Feito na portaria em " + row.modelData.takenAt : ""
                readonly property bool refused: row.modelData.refusedAt.length > 0
                Accessible.name: [row.modelData.name, row.modelData.reason, row.takenLine].filter(t => t).join(": ")
                DialogText {
                    Layout.fillWidth: true
                    text: row.modelData.name
                    font.weight: Font.DemiBold
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                DialogText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: row.modelData.reason
                    color: row.refused ? Theme.errorRed : Theme.warningNoticeText
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
                DialogText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: row.takenLine
                    font.pixelSize: 12
                    color: Theme.secondaryText
                }
                DialogText {
                    Layout.fillWidth: true
                    visible: row.refused
                    text: "Recusado em " + row.modelData.refusedAt
                    font.pixelSize: 12
                    color: Theme.secondaryText
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 24
            spacing: 12
            Item { Layout.fillWidth: true }
            ActionButton {
                objectName: "refusedCheckinsClear"
                visible: !dialog.waiting
                filled: false
                text: "Limpar lista"
                Layout.preferredWidth: 140
                onClicked: {
                    OfflineStatus.clearRefused()
                    dialog.close()
                }
            }
        }
    }
}
