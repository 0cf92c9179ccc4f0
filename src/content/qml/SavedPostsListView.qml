import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The saved posts as rows, or how to get some.
Item {
    id: list

    property ContentLibraryViewModel viewModel

    implicitHeight: list.viewModel.posts.count > 0 ? rows.implicitHeight + 32 : empty.implicitHeight

    EmptyLibraryState {
        id: empty
        width: parent.width
        visible: list.viewModel.posts.count === 0
        iconName: "photo.on.rectangle"
        title: "No saved posts"
        hint: "Save posts from the browser overlay to see them here."
    }

    Column {
        id: rows
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        visible: list.viewModel.posts.count > 0
        Repeater {
            model: list.viewModel.posts
            delegate: Rectangle {
                id: row
                required property string key
                required property bool hasAuthor
                required property string authorText
                required property string platformChip
                required property string caption
                required property string postUrl
                objectName: "post_" + key
                width: rows.width
                implicitHeight: inner.implicitHeight + 16
                radius: 12
                color: Theme.elevatedBackground
                border.width: 1
                border.color: Theme.cardBorder
                TapHandler { acceptedButtons: Qt.RightButton; onTapped: postMenu.popup() }
                ColumnLayout {
                    id: inner
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        PlainLabel { visible: row.hasAuthor; text: row.authorText; font.pixelSize: Theme.subheadline.pixelSize; font.weight: Font.Medium }
                        Item { Layout.fillWidth: true }
                        Rectangle {
                            implicitWidth: platformText.implicitWidth + 12
                            implicitHeight: platformText.implicitHeight + 4
                            radius: height / 2
                            color: Theme.cardBackground
                            PlainLabel { id: platformText; anchors.centerIn: parent; text: row.platformChip; font: Theme.caption2; color: Theme.textTertiary }
                        }
                    }
                    PlainLabel {
                        visible: row.caption.length > 0
                        Layout.fillWidth: true
                        text: row.caption
                        font: Theme.caption
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    PlainLabel { Layout.fillWidth: true; text: row.postUrl; font: Theme.caption2; color: Theme.textTertiary; elide: Text.ElideMiddle }
                }
                Menu {
                    id: postMenu
                    MenuItem { text: "Copy URL"; onTriggered: list.viewModel.copyUrl(row.key) }
                    MenuSeparator {}
                    MenuItem { text: "Delete"; onTriggered: list.viewModel.deletePost(row.key) }
                }
            }
        }
    }
}
