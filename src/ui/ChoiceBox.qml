pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.Ui

// The program's chooser: outlined like InputField, a chevron at its end, and a list below it on the
// menus' white sheet where the pointed option is tinted and the chosen one is blue. The model is a
// list of texts.
ComboBox {
    id: chooser

    implicitHeight: 40
    font.family: Theme.fontFamily
    font.pixelSize: 14
    FocusRing { radius: 12; target: chooser }
    // A reader hears the chooser's name (what it sets, given by the screen) and then what it holds.
    Accessible.description: displayText

    background: Rectangle {
        radius: 8
        color: "white"
        border.width: chooser.activeFocus || chooser.popup.visible ? 2 : 1
        border.color: chooser.activeFocus || chooser.popup.visible ? Theme.primary : Theme.fieldBorder
    }

    contentItem: Text {
        leftPadding: 12
        rightPadding: 32
        textFormat: Text.PlainText
        text: chooser.displayText
        font: chooser.font
        color: Theme.darkGrey
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Text {
        x: chooser.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: chooser.popup.visible ? "\uf106" : "\uf107"
        font.family: Theme.iconFamily
        font.pixelSize: 16
        color: Theme.darkGrey
    }

    delegate: ItemDelegate {
        id: option
        required property int index
        required property var modelData
        readonly property bool chosen: chooser.currentIndex === index

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 36
        // The option's name for a screen reader; the plain Text below draws it.
        text: option.modelData
        Accessible.role: Accessible.ListItem
        Accessible.name: String(option.modelData)
        Accessible.selected: option.chosen
        leftPadding: 10
        highlighted: chooser.highlightedIndex === index
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: chosen ? Font.DemiBold : Font.Normal

        contentItem: Text {
            textFormat: Text.PlainText
            text: option.modelData
            font: option.font
            color: option.chosen ? Theme.primary : Theme.darkGrey
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 6
            color: option.highlighted || option.hovered ? Theme.hoverTint : "transparent"
        }
    }

    popup: Popup {
        id: choicesPopup
        y: chooser.height + 4
        width: chooser.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        margins: 8
        padding: 6

        contentItem: ListView {
            id: choices
            objectName: "choiceList"
            clip: true
            implicitHeight: contentHeight
            model: chooser.popup.visible ? chooser.delegateModel : null
            currentIndex: chooser.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
            // The list opens at the current choice; the wheel must reach the ones above it, also
            // when the chooser sits in a modal dialog.
            WheelScroll { flickable: choices }
        }

        background: PopupFace {}
        // A reader hears the list under the chooser's own name.
        PopupName { popup: choicesPopup; name: chooser.Accessible.name || chooser.displayText }
    }
}
