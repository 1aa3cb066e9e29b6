import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Printing
import Orvo.Checkin

// Everything known about one participant, against the right edge of the window, with the actions on
// them: check-in, undo after a confirmation, the label texts, a reprint and the guests one by one.
// Made for one participant and destroyed when it closes, so its view and label texts go with it.
Popup {
    id: panel
    objectName: "participantDetailsPanel"

    property alias participationId: controller.participationId
    property alias fromLists: controller.fromLists
    property alias eventData: controller.eventData
    // reprint(participationId, fromLists, labelOverrides).
    property var labelPrinting: LabelPrinting
    // "details", "formInfo" or "guestsCheckin".
    property string view: "details"
    readonly property alias controller: controller
    // The loaded participant as the controller describes it (ParticipantDetailsView).
    readonly property var details: controller.details
    readonly property var titles: ({
        details: "Detalhes dos participantes",
        formInfo: "Informações do formulário",
        guestsCheckin: "Check-in de convidados"
    })

    parent: Overlay.overlay
    modal: true
    // The keyboard comes with the panel: keys typed here are the panel's, not the page's (a
    // reader's burst still reaches the page), and Escape closes it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: parent ? parent.width - width : 0
    y: 0
    width: 450
    height: parent ? parent.height : 0
    padding: 0
    background: Rectangle { color: "white" }

    Component.onCompleted: controller.load()
    // Notices keep to the left of the panel while it is open.
    onVisibleChanged: Dialogs.takeRightEdge(panel, visible ? width : 0)
    // Opened or turned by keyboard, the keyboard lands on the panel's way out, and, on the other
    // views, on the way back to the details; opened with the mouse it stays on the panel itself,
    // where an Enter presses nothing. Tab then walks the panel only.
    function focusHeader() {
        if (FocusVisibility.byKeyboard)
            (view === "details" ? closeButton : backButton).forceActiveFocus(Qt.TabFocusReason)
    }
    onOpened: focusHeader()
    onViewChanged: if (opened) focusHeader()
    // The details are drawn again after a check-in or an undo made here: the keyboard goes back to
    // the button it was on.
    property bool refocusCheckin: false

    ParticipantDetailsController {
        id: controller
        objectName: "participantDetailsController"
        onMessage: (message) => Dialogs.show(message)
    }

    // The undo asks first, naming the person; it closes by itself after 30 s and keeps the check-in.
    function askUndo() {
        Dialogs.showTwoButtonDialog({
            title: "Desfazer check-in?",
            message: "Você tem certeza que deseja desfazer o check-in de ",
            highlight: panel.details.name + "?",
            autoCloseSeconds: 30
        }, {
            label: "Sim, desfazer check-in", background: Theme.primary, labelColor: "white",
            action: () => controller.confirmedUndo()
        }, {
            label: "Não, manter check-in", background: "white", labelColor: Theme.darkGrey,
            action: () => {}
        })
    }

    LabelEditorDialog {
        id: labelEditor
        onSaved: (participationId, overrides) => controller.setLabelOverrides(participationId, overrides)
    }

    // The panel's cards take the column's whole width.
    component DetailsCard: Card { width: parent ? parent.width : 0 }

    contentItem: Item {
        Rectangle {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 64
            color: "white"

            AbstractButton {
                id: backButton
                objectName: "detailsBackButton"
                Accessible.name: "Voltar aos detalhes"
                visible: panel.view !== "details"
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                width: 40
                height: 40
                onClicked: panel.view = "details"
                Keys.onReturnPressed: backButton.clicked()
                Keys.onEnterPressed: backButton.clicked()
                FocusRing { radius: 24 }
                contentItem: Item {
                    Image {
                        anchors.centerIn: parent
                        source: Assets.url("images/arrow-left-long.svg")
                        sourceSize.width: 24; sourceSize.height: 24
                    }
                }
            }

            Text {
                objectName: "detailsTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                anchors {
                    left: backButton.visible ? backButton.right : parent.left
                    leftMargin: backButton.visible ? 8 : 24
                    verticalCenter: parent.verticalCenter
                }
                textFormat: Text.PlainText
                text: panel.titles[panel.view]
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.darkGrey
            }

            AbstractButton {
                id: closeButton
                objectName: "detailsCloseButton"
                Accessible.name: "Fechar"
                visible: panel.view === "details"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: 40
                height: 40
                onClicked: panel.close()
                Keys.onReturnPressed: closeButton.clicked()
                Keys.onEnterPressed: closeButton.clicked()
                FocusRing { radius: 24 }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "×"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 28
                    color: Theme.darkGrey
                }
            }

            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.hairline }
        }

        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }

            Spinner {
                objectName: "detailsLoading"
                anchors.centerIn: parent
                width: 40
                height: 40
                color: Theme.primary
                visible: controller.state === ParticipantDetailsController.Loading
            }

            Text {
                objectName: "detailsError"
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
                visible: controller.state === ParticipantDetailsController.Error
                textFormat: Text.PlainText
                text: controller.errorText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: Theme.errorRed
            }

            Loader {
                anchors.fill: parent
                active: controller.state === ParticipantDetailsController.Loaded
                sourceComponent: panel.view === "formInfo" ? formInfoView
                               : panel.view === "guestsCheckin" ? guestsView : detailsView
            }
        }
    }

    Component {
        id: detailsView
        Flickable {
            id: flick
            objectName: "detailsView"
            readonly property var details: controller.details
            contentHeight: blocks.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThinScrollBar {}
            WheelScroll { flickable: flick }

            Column {
                id: blocks
                x: 24
                y: 24
                width: flick.width - 48
                spacing: 16

                // Identity and check-in.
                DetailsCard {
                    objectName: "identityCard"
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            width: 56
                            height: 56
                            radius: 28
                            color: Theme.avatarCircle
                            Text {
                                objectName: "detailsInitials"
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: flick.details.initials
                                font.family: Theme.fontFamily
                                font.pixelSize: 20
                                font.weight: Font.DemiBold
                                color: Theme.primary
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "detailsName"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: flick.details.name
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                                color: Theme.darkGrey
                            }
                            Text {
                                objectName: "detailsEmail"
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: flick.details.emailText
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                color: Theme.secondaryText
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
                    Text {
                        objectName: "checkinStatus"
                        textFormat: Text.PlainText
                        text: flick.details.checked ? "✓ Check-in realizado" : "Check-in pendente"
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: flick.details.checked ? Theme.statusDoneText : Theme.statusPendingText
                    }
                    ActionButton {
                        objectName: "detailsCheckinButton"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: Math.min(370, blocks.width - 32)
                        Layout.preferredHeight: 48
                        filled: !flick.details.checked
                        text: flick.details.checked ? "Desfazer Check-in" : "Fazer check-in"
                        onClicked: {
                            panel.refocusCheckin = activeFocus
                            flick.details.checked ? panel.askUndo() : controller.checkIn()
                        }
                        Component.onCompleted: {
                            if (panel.refocusCheckin) {
                                panel.refocusCheckin = false
                                forceActiveFocus(Qt.PopupFocusReason)
                            }
                        }
                    }
                }

                Row {
                    objectName: "ticketNumbers"
                    visible: flick.details.showTicketNumbers
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: [
                            { label: "N° do ingresso", value: flick.details.ticketNumber },
                            { label: "N° do pedido", value: flick.details.orderNumber }
                        ]
                        Rectangle {
                            id: numberBlock
                            required property var modelData
                            width: (blocks.width - 12) / 2
                            height: 64
                            radius: 12
                            border.color: Theme.hairline
                            LabelledValue {
                                anchors { fill: parent; margins: 12 }
                                label: numberBlock.modelData.label
                                value: numberBlock.modelData.value
                            }
                        }
                    }
                }

                DetailsCard {
                    objectName: "checkinDetailsCard"
                    visible: flick.details.checked
                    CardHeading { icon: "images/user-check.svg"; text: "Detalhes do check-in" }
                    LabelledValue { label: "Check-in feito"; value: flick.details.arrivedText }
                    LabelledValue { label: "Feito por"; value: flick.details.checkedByName }
                    Text {
                        visible: flick.details.checkedByEmail !== null && flick.details.checkedByEmail !== undefined
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: visible ? flick.details.checkedByEmail : ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.secondaryText
                    }
                }

                DetailsCard {
                    objectName: "participantCard"
                    CardHeading { icon: "images/user.svg"; text: "Participante" }
                    LabelledLines {
                        pairs: [["Nome", flick.details.participantName], ["E-mail", flick.details.participantEmail]]
                    }
                    LinkText {
                        objectName: "formInfoLink"
                        text: "Informações do formulário"
                        onActivated: panel.view = "formInfo"
                    }
                }

                DetailsCard {
                    objectName: "guestsCard"
                    visible: flick.details.showGuests
                    CardHeading { icon: "images/user.svg"; text: "Convidados"; trailing: String(flick.details.guestCount) }
                    LabelledValue { label: "Presentes"; value: String(flick.details.guestPresentCount) }
                    LinkText {
                        objectName: "guestsLink"
                        text: "Check-in de convidados"
                        onActivated: panel.view = "guestsCheckin"
                    }
                }

                DetailsCard {
                    objectName: "buyerCard"
                    visible: flick.details.showBuyer
                    CardHeading { icon: "images/dollar.svg"; text: "Comprador" }
                    LabelledLines {
                        pairs: [["Nome", flick.details.buyerName], ["E-mail", flick.details.buyerEmail]]
                    }
                }

                ColumnLayout {
                    objectName: "labelButtons"
                    // Read again each time the view is drawn.
                    visible: { controller.state; return controller.labelPrintingOn() }
                    width: parent.width
                    spacing: 8
                    ActionButton {
                        objectName: "editLabelButton"
                        implicitHeight: 48
                        Layout.fillWidth: true
                        filled: false
                        text: "Editar Etiqueta"
                        onClicked: labelEditor.openFor(panel.participationId, controller.labelOverrides(panel.participationId))
                    }
                    ActionButton {
                        objectName: "detailsReprintButton"
                        implicitHeight: 48
                        Layout.fillWidth: true
                        enabled: flick.details.checked
                        text: "Reimprimir etiqueta"
                        onClicked: panel.labelPrinting.reprint(panel.participationId, panel.fromLists,
                                                               controller.labelOverrides(panel.participationId))
                    }
                }
            }
        }
    }

    Component {
        id: formInfoView
        ParticipantFormView {
            objectName: "formInfoView"
            details: panel.details
        }
    }

    Component {
        id: guestsView
        GuestsCheckinView {
            objectName: "guestsCheckinView"
            guestsIds: panel.details.guestsIds
            eventId: controller.eventData ? controller.eventData.eventId : ""
            onCountChanged: (delta, guestId) => controller.countGuest(guestId, delta > 0)
        }
    }
}
