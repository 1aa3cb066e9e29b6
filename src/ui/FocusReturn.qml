import QtQuick
import QtQuick.Controls

// The keyboard of a modal popup: it stays inside the popup while the popup is open, and goes back to
// where it was when the popup opened once the popup has closed. Qt Quick alone hands it to the window
// on closing (a person on the keyboard would start again from the top of the screen), and a menu
// closing under a popup it opened hands it to the window too, where the keys would reach the screen
// behind. Declared inside the popup:
//
//     Popup { id: dialog; modal: true; focus: true; FocusReturn { popup: dialog } }
QtObject {
    id: keeper
    property Popup popup
    // The item that had the focus before the popup took it; forgotten if it goes away meanwhile.
    property Item previous: null
    // The last item inside the popup that had the focus, where it goes back to when it strays.
    property Item inside: null

    // The popup's own item: every popup's sits directly on the window's overlay.
    function popupItem() {
        return popup && popup.contentItem ? popup.contentItem.parent : null
    }

    function windowOf() {
        const own = popupItem()
        return own ? own.Window.window : null
    }

    // Which popup's item `item` lies in: null for one outside every popup.
    function popupItemOf(item) {
        const own = popupItem()
        const overlay = own ? own.parent : null
        for (let up = item; up && overlay; up = up.parent) {
            if (up.parent === overlay)
                return up
        }
        return null
    }

    function pullBack() {
        if (!popup || !popup.opened)
            return
        const window = windowOf()
        const focused = window ? window.activeFocusItem : null
        if (focused && popupItemOf(focused) !== null)
            return
        const target = inside && inside.visible ? inside : popup.contentItem
        if (target)
            target.forceActiveFocus()
    }

    readonly property Connections opening: Connections {
        target: keeper.popup
        function onAboutToShow() {
            const window = keeper.windowOf()
            keeper.previous = window ? window.activeFocusItem : null
            keeper.inside = null
        }
        function onClosed() {
            const item = keeper.previous
            keeper.previous = null
            keeper.inside = null
            const window = keeper.windowOf()
            // A popup opened from this one keeps the keyboard.
            if (window && keeper.popupItemOf(window.activeFocusItem) !== null)
                return
            if (item && item.visible && item.enabled)
                item.forceActiveFocus()
        }
    }

    readonly property Connections keeping: Connections {
        target: keeper.popup && keeper.popup.modal && keeper.popup.opened ? keeper.windowOf() : null
        function onActiveFocusItemChanged() {
            const window = keeper.windowOf()
            const focused = window ? window.activeFocusItem : null
            if (focused && keeper.popupItemOf(focused) === keeper.popupItem())
                keeper.inside = focused
            else if (!focused || keeper.popupItemOf(focused) === null)
                // Later: the item that took it may still be handing it on.
                Qt.callLater(keeper.pullBack)
        }
    }
}
