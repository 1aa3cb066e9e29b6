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
                Layout.fillWidth: true
                Layout.topMargin: -6
                textFormat: Text.PlainText
                text: summary.startText
                wrapMode: Text.WordWrap
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.secondaryText
            }

            Rectangle {
                objectName: "countsBox"
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                radius: 12
                color: Qt.rgba(0, 0.306, 0.824, 0.07)

                component CountCell: Item {
                    property alias value: number.text
                    property alias label: caption.text
                    property alias numberName: number.objectName
                    // A screen reader reads the count and its caption as one: "92 Todos".
                    Accessible.role: Accessible.StaticText
                    Accessible.name: value + " " + label
                    width: cells.width / 3
                    height: cells.height
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        Text {
                            id: number
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: 22
                            font.weight: Font.Bold
                            color: Theme.primary
                        }
                        Text {
                            id: caption
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.labelText
                        }
                    }
                }

                Row {
                    id: cells
                    anchors.fill: parent
                    anchors.margins: 8
                    CountCell { numberName: "totalCount"; value: summary.total; label: "Todos" }
                    CountCell { numberName: "presentCount"; value: summary.present; label: "Presentes" }
                    CountCell { numberName: "absentCount"; value: summary.absent; label: "Ausentes" }
                }
            }

            AbstractButton {
                id: detailsButton
                objectName: "eventDetailsButton"
                Layout.fillWidth: true
                implicitHeight: 36
                text: "Detalhes do evento"
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: detailsDialog.open()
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
                        Layout.fillWidth: true
                        Layout.preferredHeight: 170
                        absent: summary.ringAbsent
                        present: summary.ringPresent
                        loaded: summary.loaded
                        absentColour: column.absentColour
                        presentColour: column.presentColour
                    }

                    component LegendRow: RowLayout {
                        id: legendRow
                        property color dotColour
                        property string label
                        property double count
                        property string percent
                        Layout.fillWidth: true
                        spacing: 8
                        Rectangle {
                            width: 10; height: 10; radius: 5
                            color: legendRow.dotColour
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: legendRow.label
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            color: Theme.darkGrey
                        }
                        Text {
                            objectName: legendRow.objectName + "Count"
                            textFormat: Text.PlainText
                            text: legendRow.count
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.darkGrey
                        }
                        Rectangle {
                            Layout.preferredWidth: Math.max(48, chip.implicitWidth + 16)
                            Layout.preferredHeight: 24
                            radius: 12
                            color: Qt.rgba(legendRow.dotColour.r, legendRow.dotColour.g, legendRow.dotColour.b, 0.14)
                            Text {
                                id: chip
                                objectName: legendRow.objectName + "Percent"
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
