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
    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: "FontAwesome"
}
