pragma Singleton
import QtQuick

// Colours and typefaces shared by every screen.
QtObject {
    readonly property color primary: "#004ED2"
    readonly property color hairline: Qt.rgba(0, 0, 0, 0.12)
    readonly property color darkGrey: "#424242"
    readonly property color pageBackground: "#F5F6FA"
    readonly property color successGreen: "#24AE5B"
    readonly property color warningAmber: "#E0AC08"
    readonly property color errorRed: "#C53548"
    // The participant's status as text on the white cards: darker than the amber and green of the
    // icons and borders, so it reads at 4.5:1 or better.
    readonly property color statusDoneText: "#1B7A3E"
    readonly property color statusPendingText: "#946200"
    // The shared controls (InputField, OptionCheckBox, ChoiceBox, ContextMenu, HintToolTip): the
    // outline of a field at rest, its placeholder, the tint under a pointed or chosen option, the
    // tooltip's face and the soft shadow under menus and choosers.
    readonly property color fieldBorder: "#C4C9D4"
    readonly property color placeholderText: "#80868F"
    readonly property color hoverTint: "#EAF0FC"
    readonly property color tooltipBackground: "#2F3440"
    readonly property color popupShadow: Qt.rgba(0, 0, 0, 0.10)
    // The greys, tints and notice colours of the screens.
    // secondary texts: captions, the outlined button's label, dates
    readonly property color secondaryText: "#757575"
    // grey outlines and icons ("Desfazer check-in", the search glass)
    readonly property color outlineGrey: "#9E9E9E"
    // the rows' ticket or list name
    readonly property color labelText: "#616161"
    // a menu line under the pointer
    readonly property color menuHover: "#F2F5FB"
    // the login background and the back arrow under the pointer
    readonly property color paleBlue: "#EEF2FB"
    // a disabled button, the avatar before it loads
    readonly property color disabledFill: "#E0E0E0"
    // the icon of a missing picture
    readonly property color placeholderIcon: "#BDBDBD"
    // the warning notice
    readonly property color warningNoticeBackground: "#FFF6DD"
    // the success notice
    readonly property color successNoticeBackground: "#E8F7EE"
    // the warning notice's text
    readonly property color warningNoticeText: "#6B4E00"
    // the success notice's text
    readonly property color successNoticeText: "#1B7F43"
    // the column headings' band
    readonly property color headingsBackground: "#F8F9FC"
    // the Google button under the pointer
    readonly property color buttonHover: "#F4F6FB"
    // a close button under the pointer
    readonly property color closeHover: "#F0F0F0"
    // the absent share of the summary ring
    readonly property color absentOrange: "#F0A23B"
    // the ticket number chip
    readonly property color chipBackground: "#EEF0F4"
    // a picture still loading
    readonly property color imagePlaceholder: "#EEEEEE"
    // a progress bar's track
    readonly property color progressTrack: "#E8ECF4"
    // the window's close button under the pointer
    readonly property color windowCloseHover: "#E81123"
    // the details panel's initials circle
    readonly property color avatarCircle: "#E3ECFB"
    // the rows' initials badge
    readonly property color initialsBadge: "#E3EBFA"
    // the Google button's outline
    readonly property color googleButtonBorder: "#DADCE0"
    // the primary button while disabled
    readonly property color primaryDisabled: "#A9BCE8"
    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: "FontAwesome"
}
