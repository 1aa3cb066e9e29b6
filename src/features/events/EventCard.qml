import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Events

// One event of the grid: picture (or its placeholder), date block, name and weekday line.
AbstractButton {
    id: card
    objectName: "eventCard"
    Accessible.name: card.name
    property real pictureHeight: height - 100
    signal chosen(string eventId, string accessToken)

    required property string eventId
    required property string accessToken
    required property string name
    required property string pictureSource
    required property string month
    required property string day
    required property string weekdayLine

    onClicked: chosen(eventId, accessToken)
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    // Reached through the grid (one Tab stop, the arrows between cards), not each card by Tab.
    focusPolicy: Qt.ClickFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 12
        color: "white"
        border.color: Theme.hairline
    }

    // The picture is cut square. A ring in the page's colour, whose inner edge is the card's rounded
    // outline, covers the picture's corners outside that outline; the outline is drawn over it.
    Rectangle {
        readonly property real ring: 6
        anchors.fill: parent
        anchors.margins: -ring
        radius: 12 + ring
        color: "transparent"
        border.width: ring
        border.color: Theme.pageBackground
        z: 1
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.color: Theme.hairline
        z: 1
    }
    // Inside the card's edge: the grid clips at its own, where the first row and column lie.
    FocusRing { outset: 0; radius: 12 }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: card.pictureHeight
            clip: true

            Image {
                id: picture
                objectName: "eventPicture"
                anchors.fill: parent
                source: card.pictureSource
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }

            Column {
                objectName: "pictureUnavailable"
                anchors.centerIn: parent
                spacing: 6
                visible: card.pictureSource.length === 0 || picture.status === Image.Error
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: "\uf03e"
                    font.family: Theme.iconFamily
                    font.pixelSize: 36
                    color: Theme.placeholderIcon
                }
                Text {
                    textFormat: Text.PlainText
                    text: "Imagem indisponível"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.outlineGrey
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            Layout.margins: 12
            spacing: 8

            Column {
                Layout.preferredWidth: 56
                Layout.alignment: Qt.AlignTop
                Text {
                    width: 56
                    textFormat: Text.PlainText
                    text: card.month.toUpperCase()
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Text {
                    width: 56
                    textFormat: Text.PlainText
                    text: card.day
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    color: Theme.darkGrey
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 6
                Text {
                    objectName: "eventName"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.name
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    wrapMode: Text.WordWrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.darkGrey
                }
                Row {
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        text: "\uf017"
                        font.family: Theme.iconFamily
                        font.pixelSize: 13
                        color: Theme.secondaryText
                    }
                    Text {
                        objectName: "eventWeekdayLine"
                        textFormat: Text.PlainText
                        text: card.weekdayLine
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
}
