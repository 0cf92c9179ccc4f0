import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One group of a settings form: an optional header, the rows on a card and an
// optional caption footer.
ColumnLayout {
    id: section

    property string header
    property string footer
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 6

    PlainLabel {
        visible: section.header.length > 0
        text: section.header
        font.pixelSize: Theme.fontSizeCaption
        font.weight: Font.DemiBold
        color: Theme.textSecondary
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 20
        radius: Theme.radiusMedium
        color: Theme.fill

        ColumnLayout {
            id: body
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10
        }
    }

    PlainLabel {
        visible: section.footer.length > 0
        Layout.fillWidth: true
        text: section.footer
        wrapMode: Text.WordWrap
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.textSecondary
    }
}
