pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Participants

// The left column of the event page: which event is open (picture, name, start), the three live
// counts, the way to the event details, and the ring of present against absent with its legend.
// It reads everything from the page's EventDataController and shows nothing until the event data
// has loaded.
Rectangle {
    id: column
    objectName: "eventSummaryColumn"
    property EventDataController controller

    readonly property int maximumWidth: 314
    readonly property int padding: 16
    readonly property color presentColour: Theme.primary
    readonly property color absentColour: Theme.absentOrange

    width: Math.min(maximumWidth, parent ? parent.width : maximumWidth)
    height: parent ? parent.height : implicitHeight
    implicitWidth: maximumWidth
    implicitHeight: content.implicitHeight + 2 * padding
    color: "white"

    EventSummary {
        id: summary
        objectName: "eventSummary"
        controller: column.controller
    }

    EventDetailsDialog {
        id: detailsDialog
        controller: column.controller
    }

    Rectangle {
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: 1
        color: Theme.hairline
    }

    // A short window scrolls the column rather than squeezing the chart.
    Flickable {
        anchors.fill: parent
        anchors.rightMargin: 1
        visible: summary.loaded
        contentHeight: content.implicitHeight + 2 * column.padding
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ThinScrollBar {}

        ColumnLayout {
            id: content
            x: column.padding
            y: column.padding
            width: column.width - 2 * column.padding - 1
            spacing: 12

            Item {
                id: pictureFrame
                Layout.fillWidth: true
                Layout.preferredHeight: Math.round(width * 9 / 16)
                visible: String(summary.pictureUrl).length > 0
                clip: true

                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: Theme.imagePlaceholder
                    visible: picture.status !== Image.Ready
                    Text {
                        anchors.centerIn: parent
                        visible: picture.status === Image.Error
                        textFormat: Text.PlainText
                        text: "\uf03e"
                        font.family: Theme.iconFamily
                        font.pixelSize: 32
                        color: Theme.placeholderIcon
                    }
                }
                Image {
                    id: picture
                    objectName: "eventPicture"
                    anchors.fill: parent
                    source: summary.pictureUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                // The picture is cut square; a ring in the column's colour, whose inner edge is the
                // rounded outline, hides its corners.
                Rectangle {
                    readonly property real thickness: 6
                    anchors.fill: parent
                    anchors.margins: -thickness
                    radius: 12 + thickness
                    color: "transparent"
                    border.width: thickness
                    border.color: column.color
                }
            }

            Text {
                objectName: "eventName"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: summary.name
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.darkGrey
            }

            Text {
                objectName: "eventStart"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
                Layout.topMargin: -6
                textFormat: Text.PlainText
                text: summary.startText
                wrapMode: Text.WordWrap
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.secondaryText
            }

            // The three counts side by side, each number above its label, while a third of the column
            // holds the widest of them at 16 px or more; narrower, one count a line, its label at the
            // left and its number at the right. Either way a number shrinks to its room rather than
            // run into the next one.
            Rectangle {
                id: countsBox
                objectName: "countsBox"
                readonly property real inset: 8
                readonly property real cellWidth: (width - 2 * inset) / 3
                readonly property bool sideBySide: cellWidth >= Math.max(widestCaption.advanceWidth,
                                                                       widestNumber.advanceWidth * 16 / 22) + 4
                Layout.fillWidth: true
                Layout.preferredHeight: sideBySide ? 72 : 3 * 22 + 2 * 2 + 2 * inset
                radius: 12
                color: Qt.rgba(0, 0.306, 0.824, 0.07)

                // The total has the most digits; zeros stand for the widest of them.
                TextMetrics {
                    id: widestNumber
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    text: String(summary.total).replace(/[0-9]/g, "0")
                }
                TextMetrics {
                    id: widestCaption
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    text: "Presentes"
                }

                // A number in the counts' own look, at the largest size up to `largest` that fits
                // `room`.
                component CountNumber: Text {
                    id: number
                    property real room
                    property int largest: 22
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Math.max(9, Math.min(largest, Math.floor(largest * (room - 2) / Math.max(1, fit.advanceWidth))))
                    font.weight: Font.Bold
                    color: Theme.primary
                    TextMetrics {
                        id: fit
                        font.family: Theme.fontFamily
                        font.pixelSize: number.largest
                        font.weight: Font.Bold
                        text: number.text
                    }
                }
                component CountCaption: Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.labelText
                    elide: Text.ElideRight
                }

                component CountCell: Item {
                    id: cell
                    property alias value: number.text
                    property alias label: caption.text
                    property alias numberName: number.objectName
                    property alias captionName: caption.objectName
                    // A screen reader reads the count and its caption as one: "92 Todos".
                    Accessible.role: Accessible.StaticText
                    Accessible.name: value + " " + label
                    width: cells.width / 3
                    height: cells.height
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        CountNumber {
                            id: number
                            anchors.horizontalCenter: parent.horizontalCenter
                            room: cell.width - 4
                        }
                        CountCaption {
                            id: caption
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(implicitWidth, cell.width - 4)
                        }
                    }
                }

                component CountLine: Item {
                    id: countLine
                    property alias value: lineNumber.text
                    property alias label: lineCaption.text
                    property alias numberName: lineNumber.objectName
                    property alias captionName: lineCaption.objectName
                    width: lines.width
                    height: 22
                    CountCaption {
                        id: lineCaption
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        width: Math.min(implicitWidth, countLine.width / 2)
                    }
                    CountNumber {
                        id: lineNumber
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        largest: 18
                        room: countLine.width - lineCaption.width - 8
                    }
                }

                // One of the two forms at a time; only the one shown carries the counts' names.
                Row {
                    id: cells
                    readonly property bool shown: countsBox.sideBySide
                    visible: shown
                    anchors { fill: parent; margins: countsBox.inset }
                    CountCell { numberName: cells.shown ? "totalCount" : ""; captionName: cells.shown ? "totalCaption" : ""; value: String(summary.total); label: "Todos" }
                    CountCell { numberName: cells.shown ? "presentCount" : ""; captionName: cells.shown ? "presentCaption" : ""; value: String(summary.present); label: "Presentes" }
                    CountCell { numberName: cells.shown ? "absentCount" : ""; captionName: cells.shown ? "absentCaption" : ""; value: String(summary.absent); label: "Ausentes" }
                }
                Column {
                    id: lines
                    readonly property bool shown: !countsBox.sideBySide
                    visible: shown
                    anchors { fill: parent; margins: countsBox.inset; leftMargin: countsBox.inset + 4; rightMargin: countsBox.inset + 4 }
                    spacing: 2
                    CountLine { numberName: lines.shown ? "totalCount" : ""; captionName: lines.shown ? "totalCaption" : ""; value: String(summary.total); label: "Todos" }
                    CountLine { numberName: lines.shown ? "presentCount" : ""; captionName: lines.shown ? "presentCaption" : ""; value: String(summary.present); label: "Presentes" }
                    CountLine { numberName: lines.shown ? "absentCount" : ""; captionName: lines.shown ? "absentCaption" : ""; value: String(summary.absent); label: "Ausentes" }
                }
            }

            AbstractButton {
                id: detailsButton
                objectName: "eventDetailsButton"
                Layout.fillWidth: true
                implicitHeight: 36
                text: "Detalhes do evento"
                // Reached by Tab; a click leaves the keyboard where it was (with the scanner's capture).
                focusPolicy: Qt.TabFocus
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: detailsDialog.open()
                Keys.onReturnPressed: detailsButton.clicked()
                Keys.onEnterPressed: detailsButton.clicked()
                FocusRing { outset: 0; radius: 8 }
                background: Rectangle {
                    radius: 8
                    color: detailsButton.down ? Qt.rgba(0, 0.306, 0.824, 0.14)
                                              : detailsButton.hovered ? Qt.rgba(0, 0.306, 0.824, 0.07) : "transparent"
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: detailsButton.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }

            Rectangle {
                objectName: "attendanceCard"
                Layout.fillWidth: true
                Layout.preferredHeight: chartColumn.implicitHeight + 2 * 16
                radius: 12
                color: "white"
                border.color: Theme.hairline

                ColumnLayout {
                    id: chartColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    spacing: 12

                    AttendanceRing {
                        objectName: "attendanceRing"
                        // The picture says present against absent; a screen reader hears it.
                        Accessible.role: Accessible.Chart
                        Accessible.name: "Presença: " + summary.present + " presentes (" + summary.presentPercent + "), "
                                         + summary.absent + " ausentes (" + summary.absentPercent + ")"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 170
                        absent: summary.ringAbsent
                        present: summary.ringPresent
                        loaded: summary.loaded
                        absentColour: column.absentColour
                        presentColour: column.presentColour
                    }

                    // The dot, the label, the count and the percentage chip on one line while they
                    // fit; in a narrow column the count and the chip go to a second line under the
                    // label, so the figures never cover it.
                    component LegendRow: Item {
                        id: legendRow
                        property color dotColour
                        property string label
                        property double count
                        property string percent
                        readonly property real chipWidth: Math.max(48, chip.implicitWidth + 16)
                        readonly property real figuresWidth: widestCount.advanceWidth + 8 + chipWidth
                        readonly property bool oneLine: width >= 18 + labelText.implicitWidth + 8 + figuresWidth
                        Layout.fillWidth: true
                        implicitHeight: oneLine ? 24 : 24 + 4 + 24
                        // One line of the legend, read whole: "Presentes 3 38%".
                        Accessible.role: Accessible.StaticText
                        Accessible.name: label + " " + count + " " + percent

                        TextMetrics {
                            id: widestCount
                            font: countText.font
                            text: String(legendRow.count).replace(/[0-9]/g, "0")
                        }
                        Rectangle {
                            x: 0
                            y: 7
                            width: 10; height: 10; radius: 5
                            color: legendRow.dotColour
                        }
                        Text {
                            id: labelText
                            objectName: legendRow.objectName + "Label"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            x: 18
                            width: Math.min(implicitWidth, legendRow.width - 18 - (legendRow.oneLine ? legendRow.figuresWidth + 8 : 0))
                            height: 24
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: legendRow.label
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            color: Theme.darkGrey
                        }
                        Text {
                            id: countText
                            objectName: legendRow.objectName + "Count"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            readonly property real room: legendRow.width - legendRow.chipWidth - 8
                            anchors { right: chipBox.left; rightMargin: 8; verticalCenter: chipBox.verticalCenter }
                            width: Math.min(implicitWidth, room)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: String(legendRow.count)
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.darkGrey
                        }
                        Rectangle {
                            id: chipBox
                            objectName: legendRow.objectName + "Chip"
                            anchors.right: parent.right
                            y: legendRow.oneLine ? 0 : 28
                            width: legendRow.chipWidth
                            height: 24
                            radius: 12
                            color: Qt.rgba(legendRow.dotColour.r, legendRow.dotColour.g, legendRow.dotColour.b, 0.14)
                            Text {
                                id: chip
                                objectName: legendRow.objectName + "Percent"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: legendRow.percent
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Qt.darker(legendRow.dotColour, 1.3)
                            }
                        }
                    }

                    LegendRow {
                        objectName: "presentLegend"
                        dotColour: column.presentColour
                        label: "Presentes"
                        count: summary.present
                        percent: summary.presentPercent
                    }
                    LegendRow {
                        objectName: "absentLegend"
                        dotColour: column.absentColour
                        label: "Ausentes"
                        count: summary.absent
                        percent: summary.absentPercent
                    }
                }
            }
        }
    }
}
