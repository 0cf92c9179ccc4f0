import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The collections, the button and inline form that make one, and the empty
// state while there are none and the form is closed.
Column {
    id: list

    property ContentLibraryViewModel viewModel
    property bool isCreating: false

    spacing: 8

    PlainButton {
        objectName: "newCollection"
        x: 16
        topPadding: 8
        iconName: "plus.circle.fill"
        iconColor: Theme.accent
        iconSize: 14
        text: "New Collection"
        textColor: Theme.accent
        font: Theme.subheadline
        onClicked: {
            list.isCreating = true
            nameField.forceActiveFocus()
        }
    }

    Rectangle {
        visible: list.isCreating
        x: 16
        width: list.width - 32
        implicitHeight: form.implicitHeight + 16
        radius: 8
        color: Theme.cardBackground
        border.width: 1
        border.color: Theme.cardBorder
        RowLayout {
            id: form
            anchors.fill: parent
            anchors.margins: 8
            TextField {
                id: nameField
                objectName: "collectionName"
                Layout.fillWidth: true
                background: null
                padding: 0
                placeholderText: "Collection name"
                placeholderTextColor: Theme.textTertiary
                color: Theme.textPrimary
                font: Theme.subheadline
                onAccepted: {
                    if (list.viewModel.createCollection(text)) {
                        text = ""
                        list.isCreating = false
                    }
                }
            }
            PlainButton {
                text: "Cancel"
                textColor: Theme.textTertiary
                font: Theme.caption
                onClicked: {
                    nameField.text = ""
                    list.isCreating = false
                }
            }
        }
    }

    Column {
        objectName: "collectionsEmpty"
        visible: list.viewModel.collections.count === 0 && !list.isCreating
        width: list.width
        topPadding: 32
        bottomPadding: 32
        spacing: 8
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "folder"; size: 32; color: Theme.textTertiary }
        PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "No collections yet"; font: Theme.subheadline; color: Theme.textSecondary }
    }

    Repeater {
        model: list.viewModel.collections
        delegate: Rectangle {
            id: row
            required property string key
            required property string name
            required property string countText
            objectName: "collection_" + key
            x: 16
            width: list.width - 32
            implicitHeight: inner.implicitHeight + 16
            radius: 12
            color: Theme.elevatedBackground
            border.width: 1
            border.color: Theme.cardBorder
            TapHandler { onTapped: list.viewModel.selectCollection(row.key) }
            TapHandler { acceptedButtons: Qt.RightButton; onTapped: rowMenu.popup() }
            RowLayout {
                id: inner
                anchors.fill: parent
                anchors.margins: 8
                Icon { name: "folder.fill"; size: 14; color: Theme.textTertiary }
                ColumnLayout {
                    spacing: 2
                    PlainLabel { text: row.name; font.pixelSize: Theme.subheadline.pixelSize; font.weight: Font.Medium }
                    PlainLabel { text: row.countText; font: Theme.caption2; color: Theme.textTertiary }
                }
                Item { Layout.fillWidth: true }
                Icon { name: "chevron.right"; size: 10; color: Theme.textTertiary }
            }
            Menu {
                id: rowMenu
                MenuItem { text: "Delete"; onTriggered: list.viewModel.deleteCollection(row.key) }
            }
        }
    }
}
