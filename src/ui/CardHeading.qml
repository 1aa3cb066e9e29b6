import QtQuick
import QtQuick.Layouts
import Orvo.Ui

// A card's heading: a 20 px icon, the title, and a figure in blue at the end when there is one.
RowLayout {
    id: heading
    // An image path under the assets (see Assets.url).
    property string icon
    property string text
    property string trailing
    Layout.fillWidth: true
    spacing: 8
    Image { source: Assets.url(heading.icon); sourceSize.width: 20; sourceSize.height: 20 }
    Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: heading.text
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.darkGrey
    }
    Text {
        visible: text !== ""
        textFormat: Text.PlainText
        text: heading.trailing
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.primary
    }
}
