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
    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: "FontAwesome"
}
