import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Participants

// The figures of the open event for each ticket type and each guest list, over the event page.
// It follows the controller's event state while it is open: a small spinner while the event data
// loads, the failure or the lack of an event with a way out, otherwise the three cards. A click
// outside closes it.
Popup {
    id: dialog
    objectName: "eventDetailsDialog"
    property EventDataController controller

    readonly property int eventState: controller ? controller.eventState : EventDataController.EventDataInitial
    readonly property bool showsDetails: eventState === EventDataController.EventDataLoaded
    readonly property bool showsSpinner: eventState === EventDataController.EventDataLoading

    EventSummary {
        id: summary
        controller: dialog.controller
    }

    parent: Overlay.overlay
    modal: true
    // The keyboard comes with the dialog: keys typed here are the dialog's, not the page's.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    // Never taller than the window, so the close button stays in reach on a small screen.
    width: showsSpinner ? 120 : Math.min(500, parent ? parent.width - 32 : 500)
    height: showsSpinner ? 120
          : showsDetails ? Math.min(718, parent ? parent.height - 32 : 718)
          : messageColumn.implicitHeight + 48
    background: Rectangle { radius: 16; color: "white" }
    // Every opening starts at the top of the cards; opened by keyboard, with the keyboard on the way
    // out (opened with the mouse, on the dialog itself, where an Enter presses nothing).
    onAboutToShow: detailsBody.contentY = 0
    onOpened: {
        if (FocusVisibility.byKeyboard)
            (showsDetails ? closeButton : dismissButton).forceActiveFocus(Qt.TabFocusReason)
    }

    component DialogText: Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.darkGrey
    }

    contentItem: Item {
        Spinner {
            objectName: "eventDetailsLoading"
            anchors.centerIn: parent
            width: 40
            height: 40
            color: Theme.primary
            visible: dialog.showsSpinner
        }

        // The error and the "no event" states: a message and a way out.
        ColumnLayout {
            id: messageColumn
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            visible: !dialog.showsSpinner && !dialog.showsDetails
            spacing: 20

            DialogText {
                objectName: "eventDetailsMessage"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 15
                text: dialog.eventState === EventDataController.EventDataError
                      ? "Erro: " + (dialog.controller ? dialog.controller.eventErrorMessage : "")
                      : "Nenhum evento carregado."
            }
            Button {
                id: dismissButton
                objectName: "eventDetailsDismiss"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 140
                text: "Fechar"
                onClicked: dialog.close()
                Keys.onReturnPressed: dismissButton.clicked()
                Keys.onEnterPressed: dismissButton.clicked()
                FocusRing { radius: 12 }
                background: Rectangle { radius: 8; color: dismissButton.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: dismissButton.text
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        ColumnLayout {
            anchors.fill: parent
            visible: dialog.showsDetails
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 12
                Layout.preferredHeight: 64
                DialogText {
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    text: "DETALHES DO EVENTO"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    font.letterSpacing: 0.5
                }
                AbstractButton {
                    id: closeButton
                    objectName: "eventDetailsClose"
                    Accessible.name: "Fechar"
                    implicitWidth: 40
                    implicitHeight: 40
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    onClicked: dialog.close()
                    Keys.onReturnPressed: closeButton.clicked()
                    Keys.onEnterPressed: closeButton.clicked()
                    FocusRing { radius: 24 }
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

            Flickable {
                id: detailsBody
                objectName: "eventDetailsBody"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentHeight: cards.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ThinScrollBar {}
                WheelScroll { flickable: detailsBody }

                component SummaryCard: Card {
                    id: card
                    property url icon
                    property string title
                    property string ratio
                    property string ratioName
                    default property alias body: cardBody.data
                    Layout.fillWidth: true
                    spacing: 16

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Image {
                            source: card.icon
                            sourceSize.width: 24; sourceSize.height: 24
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                        }
                        DialogText {
                            Layout.fillWidth: true
                            text: card.title
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                        DialogText {
                            objectName: card.ratioName
                            visible: card.ratio.length > 0
                            text: card.ratio
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: Theme.primary
                        }
                    }
                    ColumnLayout {
                        id: cardBody
                        Layout.fillWidth: true
                        spacing: 24
                    }
                }

                component Block: ColumnLayout {
                    id: block
                    required property string name
                    required property string checkedInLine
                    required property real progress
                    Layout.fillWidth: true
                    spacing: 6
                    DialogText {
                        Layout.fillWidth: true
                        text: block.name
                        // A ticket type's or list's name is typed by whoever made it: past three
                        // lines it ends in "…", and a word too long for the line is broken.
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.weight: Font.Medium
                    }
                    DialogText {
                        text: block.checkedInLine
                        font.pixelSize: 13
                        color: Theme.secondaryText
                    }
                    ProgressBar {
                        id: bar
                        objectName: "blockProgress"
                        Layout.fillWidth: true
                        from: 0
                        to: 1
                        value: block.progress
                        background: Rectangle { implicitHeight: 8; radius: 4; color: Theme.progressTrack }
                        contentItem: Item {
                            implicitHeight: 8
                            Rectangle {
                                width: bar.visualPosition * parent.width
                                height: parent.height
                                radius: 4
                                color: Theme.primary
                                visible: width > 0
                            }
                        }
                    }
                }

                ColumnLayout {
                    id: cards
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 16

                    SummaryCard {
                        icon: Assets.url("images/users.svg")
                        title: "Todos os participantes"
                        RowLayout {
                            Layout.fillWidth: true
                            DialogText { Layout.fillWidth: true; text: "Fizeram check-in" }
                            DialogText {
                                objectName: "everyoneRatio"
                                text: summary.everyoneRatio
                                font.weight: Font.DemiBold
                            }
                        }
                    }

                    SummaryCard {
                        icon: Assets.url("images/ticket_icon.svg")
                        title: "Ingressos"
                        ratio: summary.ticketsRatio
                        ratioName: "ticketsRatio"
                        Repeater {
                            model: summary.tickets
                            delegate: Block { objectName: "ticketBlock" }
                        }
                    }

                    SummaryCard {
                        icon: Assets.url("images/vector.svg")
                        title: "Listas"
                        ratio: summary.listsRatio
                        ratioName: "listsRatio"
                        Repeater {
                            model: summary.lists
                            delegate: Block { objectName: "listBlock" }
                        }
                    }
                }
            }
        }
    }
}
