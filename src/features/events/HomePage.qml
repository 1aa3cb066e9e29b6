pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.Ui
import Orvo.Checkin
import Orvo.Auth
import Orvo.Events

// The first screen after sign-in: the manageable events as a grid of cards, upcoming or past, with a
// search by name. Choosing a card turns the pager to the event page.
WindowFrame {
    id: screen
    objectName: "homePage"
    readonly property int navigatorScreen: Navigator.HomePage
    property int page: 0
    property string selectedEventId
    property string selectedAccessToken

    EventsController {
        id: controller
        objectName: "eventsController"
        screen: screen
    }

    function chooseEvent(eventId, accessToken) {
        selectedEventId = eventId
        selectedAccessToken = accessToken
        page = 1
        pager.setCurrentIndex(1)
    }

    Shortcut {
        sequence: "F5"
        context: Qt.WindowShortcut
        enabled: screen.page === 0
        onActivated: controller.reload()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground

        HomeTopBar {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            showsOfflineStatus: screen.page === 0
        }

        SwipeView {
            id: pager
            objectName: "homePager"
            anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
            interactive: false
            clip: true
            // The pager is only the frame of the two pages: it takes no Tab stop and says nothing
            // of itself to a screen reader (it has no tabs to offer).
            activeFocusOnTab: false
            Accessible.ignored: true
            // Only the program turns the pager, and it turns at once.
            Component.onCompleted: contentItem.highlightMoveDuration = 0

            Item {
                id: listPage
                objectName: "eventsListPage"
                // A page the pager does not show is not there for the keyboard nor for a screen
                // reader: Tab would otherwise walk its search, toggles and cards behind the event page.
                visible: screen.page === 0

                EventGridMetrics {
                    id: metrics
                    windowSize: Qt.size(screen.width, screen.height)
                    availableWidth: gridArea.width
                }

                ColumnLayout {
                    id: content
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    width: Math.min(metrics.maxContentWidth, listPage.width) - 48
                    height: Math.min(metrics.maxContentHeight, listPage.height)
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 72
                        spacing: 0

                        InputField {
                            id: searchField
                            objectName: "searchField"
                            Layout.preferredWidth: 300
                            Layout.preferredHeight: 40
                            placeholderText: "Pesquise por nome"
                            leftPadding: 36
                            font.pixelSize: 14
                            onTextChanged: controller.search(text)
                            Text {
                                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                                textFormat: Text.PlainText
                                text: "\uf002"
                                font.family: Theme.iconFamily
                                font.pixelSize: 14
                                color: Theme.outlineGrey
                            }
                        }

                        Rectangle {
                            objectName: "eventsOfflineBadge"
                            visible: controller.showingKept
                            Layout.leftMargin: 16
                            Layout.preferredWidth: keptText.implicitWidth + 24
                            Layout.preferredHeight: 28
                            radius: 14
                            color: Theme.warningNoticeBackground
                            border.color: Theme.warningAmber
                            Accessible.role: Accessible.StaticText
                            Accessible.name: keptText.text
                            Text {
                                id: keptText
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: "Offline: eventos da última conexão"
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Theme.warningNoticeText
                            }
                        }

                        Item { Layout.fillWidth: true }

                        component FilterToggle: AbstractButton {
                            id: toggle
                            property string filterValue
                            property bool leftSide
                            readonly property bool selected: controller.filter === filterValue
                            Accessible.name: text
                            // The filter shown, for a screen reader.
                            Accessible.selected: selected
                            implicitWidth: 96
                            implicitHeight: 40
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            FocusRing { radius: 12 }
                            onClicked: {
                                searchField.text = ""
                                controller.selectFilter(filterValue)
                            }
                            background: Rectangle {
                                color: toggle.selected ? Theme.primary : "white"
                                border.color: Theme.primary
                                radius: 8
                                // Square off the inner side so the two read as one control.
                                Rectangle {
                                    width: 8
                                    anchors { top: parent.top; bottom: parent.bottom; margins: 1 }
                                    x: toggle.leftSide ? parent.width - 8 - 1 : 1
                                    color: parent.color
                                }
                            }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: toggle.text
                                color: toggle.selected ? "white" : Theme.primary
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }

                        FilterToggle {
                            objectName: "upcomingToggle"
                            text: "Próximos"
                            filterValue: controller.upcomingFilter
                            leftSide: true
                        }
                        FilterToggle {
                            objectName: "pastToggle"
                            text: "Passados"
                            filterValue: controller.pastFilter
                            leftSide: false
                        }
                    }

                    Item {
                        id: gridArea
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        // The messages sit on a flickable of their own so that pulling down reloads
                        // from them too (a failed load is exactly when the operator wants to retry).
                        Flickable {
                            objectName: "messageFlickable"
                            anchors.fill: parent
                            visible: controller.state === EventsController.EventsError
                                     || (controller.state === EventsController.EventsLoaded && controller.events.count === 0)
                            flickableDirection: Flickable.VerticalFlick
                            boundsBehavior: Flickable.DragOverBounds
                            contentHeight: height
                            onDragEnded: if (contentY < originY - 80) controller.reload()

                            Item {
                                visible: controller.state === EventsController.EventsError
                                anchors { left: parent.left; right: parent.right; top: parent.top }
                                height: screen.height * 0.7
                                Text {
                                    objectName: "eventsMessage"
                                    anchors.centerIn: parent
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: controller.errorMessage
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.WordWrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 16
                                    color: Theme.labelText
                                }
                            }

                            Text {
                                objectName: "gridMessage"
                                visible: controller.state === EventsController.EventsLoaded && controller.events.count === 0
                                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 80 }
                                textFormat: Text.PlainText
                                text: controller.events.emptyText
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                color: Theme.labelText
                            }
                        }

                        GridView {
                            id: grid
                            objectName: "eventsGrid"
                            // Each cell carries the gap to its right, the last one too: the grid
                            // reaches one gap past the content so the last column fits.
                            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                            width: parent.width + metrics.spacing
                            visible: controller.state === EventsController.EventsLoaded && controller.events.count > 0
                            model: controller.events
                            clip: true
                            // One Tab stop for the whole grid: Tab lands on the current card and the
                            // arrows move between the cards (the view follows the one chosen).
                            activeFocusOnTab: true
                            keyNavigationEnabled: true
                            Accessible.role: Accessible.List
                            Accessible.name: "Eventos"
                            // Tab hands the keyboard on to a card (the first, until the arrows chose
                            // another).
                            onActiveFocusChanged: {
                                if (!activeFocus || count === 0)
                                    return
                                if (currentIndex < 0)
                                    currentIndex = 0
                                if (currentItem && !currentItem.activeFocus)
                                    currentItem.forceActiveFocus()
                            }
                            cellWidth: metrics.cardWidth + metrics.spacing
                            cellHeight: metrics.cardHeight + metrics.spacing
                            flickableDirection: Flickable.VerticalFlick
                            boundsBehavior: Flickable.DragOverBounds
                            // Pulling the list down past its top reloads it.
                            onDragEnded: if (contentY < originY - 80) controller.reload()

                            delegate: EventCard {
                                // The grid hands the keyboard to its current card.
                                focus: GridView.isCurrentItem
                                width: metrics.cardWidth
                                height: metrics.cardHeight
                                pictureHeight: metrics.pictureHeight
                                onChosen: (eventId, accessToken) => screen.chooseEvent(eventId, accessToken)
                            }
                        }

                    }
                }

                Rectangle {
                    objectName: "loadingLayer"
                    anchors.fill: parent
                    visible: controller.state === EventsController.EventsLoading
                    color: Qt.rgba(0, 0, 0, 0.4)
                    Spinner { anchors.centerIn: parent; width: 48; height: 48; visible: parent.visible }
                }

                Component.onCompleted: controller.open()
            }

            // The chosen event's page, built when a card is chosen. A repeater of at most one page
            // rather than a Loader: Qt 6.4's Loader makes a page of this screen's in a context of its
            // own, which a component bound to this screen refuses.
            Item {
                objectName: "eventPageSlot"
                visible: screen.page === 1
                Repeater {
                    model: screen.selectedEventId.length > 0 ? 1 : 0
                    EventPage {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        eventId: screen.selectedEventId
                        accessToken: screen.selectedAccessToken
                        inView: screen.page === 1
                        keyScope: screen
                    }
                }
            }
        }
    }
}
