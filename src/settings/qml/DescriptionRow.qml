import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// A symbol and one or two caption lines describing the current choice.
RowLayout {
    id: row

    property string symbol
    property color symbolColor: Theme.info
    property string text
    property string detail
    property color detailColor: symbolColor

    Layout.fillWidth: true
    Layout.topMargin: 4
    spacing: 8

    Icon { Layout.alignment: Qt.AlignTop; name: row.symbol; color: row.symbolColor; size: 16 }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        PlainLabel {
            objectName: "descriptionText"
            Layout.fillWidth: true
            text: row.text
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textSecondary
        }
        PlainLabel {
            objectName: "descriptionDetail"
            visible: row.detail.length > 0
            Layout.fillWidth: true
            text: row.detail
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeCaption
            color: row.detailColor
        }
    }
}
