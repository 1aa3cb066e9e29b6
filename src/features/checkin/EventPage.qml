pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.Ui
import Orvo.Participants
import Orvo.Printing
import Orvo.Checkin

// One event's page: the header with the way back, then, once the event is loaded, the summary
// column and the participants panel. It owns the event's data controller for as long as it lives and
// listens to the keyboard for codes typed by a barcode reader.
FocusScope {
    id: page
    objectName: "eventPage"

    property string eventId
    // The event's access token from the events answer: a credential.
    property string accessToken
    // Whether the page is the one in view; the keyboard capture only listens then.
    property bool inView: true
    // Where the focus may be for the capture to take keys (the screen that hosts the page).
    property Item keyScope: page
    // What the participants' rows act with: this page's check-in operations, with the label reprint.
    property RowActions rowActions: operations
    // Where the scanner's codes go: submitScannedCode(code).
    property var checkinOperations: operations
    // The details panel's reprint(participationId, fromLists, labelOverrides).
    property var labelPrinting: LabelPrinting

    readonly property alias eventData: controller
    readonly property alias panel: panel
    readonly property alias summaryColumnSlot: summarySlot

    // The participant's name was clicked: the details panel opens for it.
    signal detailsRequested(string participationId, bool fromLists)
    // "Editar informações da etiqueta" was chosen in a row's menu.
    signal labelEditRequested(string participationId, string participantName, var labelOverrides)

    EventDataController {
        id: controller
        objectName: "eventDataController"
        onMessage: (message) => Dialogs.show(message)
    }

    CheckinOperations {
        id: operations
        objectName: "checkinOperations"
        eventData: controller
        screen: page
        // A notice reads its spoken text (whose check-in it was) to a screen reader.
        onMessage: (message) => Dialogs.show(message)
    }

    // A check-in's label that did not come out for want of a printer is told once per page, in a
    // notice that leaves the keyboard to the scanner; later check-ins go on printing nothing.
    property bool noPrinterNoticeShown: false
    Connections {
        target: LabelPrinting
        function onAutomaticLabelNotPrinted() {
            if (page.noPrinterNoticeShown)
                return
            page.noPrinterNoticeShown = true
            Dialogs.showWarningNotice(LabelPrinting.noPrinterNotice)
        }
        // How a reprint asked for from this page ended.
        function onMessage(message: operatorMessage) {
            Dialogs.show(message)
        }
    }

    // What had the keyboard before a dialog or panel of the page opened: it gets it back when that
    // closes, so the operator walking the list by keyboard goes on from the same row.
    property Item focusBeforeModal: null
    function holds(item) {
        for (let up = item; up; up = up.parent) {
            if (up === page)
                return true
        }
        return false
    }
    function keepFocusBeforeModal() {
        const focused = Window.activeFocusItem
        focusBeforeModal = focused && holds(focused) ? focused : null
    }
    function restoreFocusAfterModal() {
        const back = focusBeforeModal
        focusBeforeModal = null
        if (!inView)
            return
        if (back && back.visible && back.enabled && holds(back))
            back.forceActiveFocus(Qt.PopupFocusReason)
        else
            focusHandle.forceActiveFocus()
    }

    // The row menu's label editing: the overrides stay with this page's panel.
    LabelEditorDialog {
        id: labelEditor
        onSaved: (participationId, overrides) => panel.setLabelOverrides(participationId, overrides)
        onClosed: page.restoreFocusAfterModal()
    }
    onLabelEditRequested: (participationId, participantName, labelOverrides) => {
        // The row menu has closed and handed the keyboard back to the row it was opened on.
        keepFocusBeforeModal()
        labelEditor.openFor(participationId, labelOverrides)
    }

    // The details panel of one participant, made when a name is clicked and gone once it closes.
    property var detailsPanel: null
    Component {
        id: detailsPanelComponent
        ParticipantDetailsPanel {
            eventData: page.eventData
            labelPrinting: page.labelPrinting
            onClosed: {
                if (page.detailsPanel === this)
                    page.detailsPanel = null
                page.restoreFocusAfterModal()
                destroy()
            }
        }
    }
    function openDetails(participationId, fromLists) {
        keepFocusBeforeModal()
        const opened = detailsPanelComponent.createObject(page, {
            participationId: participationId,
            fromLists: fromLists
        })
        detailsPanel = opened
        detailsPanel.open()
    }
    onDetailsRequested: (participationId, fromLists) => openDetails(participationId, fromLists)

    Component.onCompleted: {
        controller.open(eventId)
        CheckinFeedback.prepare()
        if (inView)
            focusHandle.forceActiveFocus()
    }
    Component.onDestruction: controller.dispose()
    onInViewChanged: if (inView) focusHandle.forceActiveFocus()

    // Holds the focus while nothing else on the page asks for it.
    Item {
        id: focusHandle
        objectName: "eventPageFocus"
        focus: true
    }

    // The way back by keyboard, as with the back arrow: Escape with nothing open over the page (in
    // the search field it first clears what was typed), and Alt+Left.
    function leave() {
        if (inView)
            Navigator.replaceWith(Navigator.HomePage)
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
            const search = panel.searchField
            if (search.activeFocus && search.text.length > 0)
                search.clear()
            else
                leave()
            event.accepted = true
        } else if (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier) {
            leave()
            event.accepted = true
        }
    }

    KeyboardCapture {
        id: capture
        objectName: "keyboardCapture"
        active: page.inView
        scope: page.keyScope
        searchField: panel.searchField
        onCodeEntered: code => {
            if (page.checkinOperations)
                page.checkinOperations.submitScannedCode(code)
        }
        onReloadRequested: controller.reloadAll()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
        // A click beside the panel takes the focus out of the search field, back to the page.
        TapHandler { onTapped: focusHandle.forceActiveFocus() }
    }

    Rectangle {
        id: header
        objectName: "eventPageHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 62
        color: "white"

        AbstractButton {
            id: back
            objectName: "backButton"
            Accessible.name: "Voltar"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            // Reached by Tab; a click leaves the keyboard where it was (with the scanner's capture).
            focusPolicy: Qt.TabFocus
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: Navigator.replaceWith(Navigator.HomePage)
            Keys.onReturnPressed: back.clicked()
            Keys.onEnterPressed: back.clicked()
            FocusRing { radius: 24 }
            background: Rectangle {
                radius: 20
                color: back.hovered ? Theme.paleBlue : "transparent"
            }
            contentItem: Item {
                Image {
                    anchors.centerIn: parent
                    source: Assets.url("images/arrow-left-long.svg")
                    sourceSize.width: 24; sourceSize.height: 24
                }
            }
        }

        Text {
            objectName: "eventPageTitle"
            anchors { left: back.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: "Check-in dos participantes"
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.darkGrey
        }

        OfflineHeaderStatus {
            anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            onRefusedRequested: refusedDialog.openList(false)
            onWaitingRequested: refusedDialog.openList(true)
        }

        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.hairline }
    }

    RefusedCheckinsDialog {
        id: refusedDialog
        onAboutToShow: page.keepFocusBeforeModal()
        onClosed: page.restoreFocusAfterModal()
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }

        Row {
            objectName: "eventError"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 48)
            spacing: 12
            visible: controller.eventState === EventDataController.EventDataError
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: Assets.url("images/erro_icon.svg")
                sourceSize.width: 32; sourceSize.height: 32
            }
            Text {
                objectName: "eventErrorMessage"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, body.width - 48 - 44)
                textFormat: Text.PlainText
                text: controller.eventErrorMessage
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: Theme.errorRed
            }
        }

        // Hidden, not destroyed, while the event reloads: the panel keeps its tab, search, filter
        // and busy marks for the page's whole life.
        Item {
            objectName: "eventContent"
            anchors { fill: parent; margins: 24 }
            visible: controller.eventState === EventDataController.EventDataLoaded

            Item {
                id: summarySlot
                objectName: "summaryColumnSlot"
                // 314 from 1366 up; narrower windows shrink it as the panel's columns shrink.
                width: Math.round(314 * panel.narrowScale)
                height: parent.height
                EventSummaryColumn {
                    anchors.fill: parent
                    controller: page.eventData
                }
            }

            ParticipantsPanel {
                id: panel
                x: summarySlot.width + 24
                width: Math.min(900, parent.width - x)
                height: parent.height
                eventData: page.eventData
                eventId: page.eventId
                rowActions: page.rowActions
                onDetailsRequested: (participationId, fromLists) => page.detailsRequested(participationId, fromLists)
                onLabelEditRequested: (participationId, participantName, labelOverrides) =>
                                      page.labelEditRequested(participationId, participantName, labelOverrides)
            }

            // A brief green or red wash over the participants panel after every check-in (scan,
            // row, details panel, guests view), seen from a step away; it takes no clicks. It fades
            // in a few steps, not frame by frame: where the processor draws the window, every change
            // of the wash repaints the whole list under it.
            Rectangle {
                id: wash
                objectName: "checkinWash"
                anchors.fill: panel
                radius: 8
                color: Theme.successGreen
                readonly property int steps: 3
                property int level: 0
                opacity: 0.25 * level / steps
                visible: level > 0

                Timer {
                    id: fading
                    // The first step after the wash has been seen at its full strength.
                    interval: wash.level === wash.steps ? 400 : 150
                    repeat: true
                    onTriggered: {
                        wash.level = wash.level - 1
                        if (wash.level <= 0)
                            stop()
                    }
                }

                Connections {
                    target: CheckinFeedback
                    function onReported(outcome) {
                        wash.color = outcome === CheckinFeedback.CheckedIn ? Theme.successGreen : Theme.errorRed
                        wash.level = wash.steps
                        fading.restart()
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "eventLoadingLayer"
        anchors.fill: parent
        visible: controller.eventState === EventDataController.EventDataLoading
        color: Qt.rgba(0, 0, 0, 0.4)
        // Nothing under the layer can be clicked while it is up, except the way back: a backend
        // that does not answer must not keep the operator on this page.
        MouseArea {
            anchors { fill: parent; topMargin: header.height }
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
        }
        Spinner {
            anchors.centerIn: parent
            width: 56
            height: 56
            visible: parent.visible
        }
    }
}
