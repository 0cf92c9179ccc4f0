import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// One saved formula: type chip, score, template, author, tags and when it was
// saved; its menu copies the template, files it into a collection or deletes it.
Rectangle {
    id: card

    required property string key
    required property string hookType
    required property string hookTypeChip
    required property string scoreText
    required property color scoreColor
    required property string formulaTemplate
    required property bool hasAuthor
    required property string authorText
    required property var tags
    required property string savedText
    property ContentLibraryViewModel viewModel
    readonly property bool isHovering: hover.hovered

    objectName: "formula_" + key
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: isHovering ? Qt.rgba(1, 1, 1, 0.1) : Theme.elevatedBackground
    border.width: 1
    border.color: Theme.cardBorder

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                visible: card.hookType.length > 0
                implicitWidth: chipText.implicitWidth + 16
                implicitHeight: chipText.implicitHeight + 6
                radius: height / 2
                color: Theme.cardBackground
                PlainLabel { id: chipText; anchors.centerIn: parent; text: card.hookTypeChip; font.pixelSize: Theme.caption2.pixelSize; font.weight: Font.Medium }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: 32
                implicitHeight: 32
                radius: 16
                color: card.scoreColor
                PlainLabel { anchors.centerIn: parent; text: card.scoreText; font.pixelSize: Theme.caption.pixelSize; font.bold: true }
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: card.formulaTemplate
            font: Theme.footnote
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        PlainLabel { visible: card.hasAuthor; text: card.authorText; font: Theme.caption2; color: Theme.textTertiary }
        Row {
            visible: card.tags.length > 0
            spacing: 4
            Repeater {
                model: card.tags
                delegate: Rectangle {
                    required property string modelData
                    implicitWidth: tagText.implicitWidth + 12
                    implicitHeight: tagText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.cardBackground
                    PlainLabel { id: tagText; anchors.centerIn: parent; text: modelData; font: Theme.caption2; color: Theme.textTertiary }
                }
            }
        }
        PlainLabel { text: card.savedText; font: Theme.caption2; color: Theme.textTertiary }
    }

    Menu {
        id: menu
        objectName: "formulaMenu"
        MenuItem { text: "Copy Template"; onTriggered: card.viewModel.copyTemplate(card.key) }
        Menu {
            id: collectionMenu
            title: "Add to Collection"
            onAboutToShow: choices.model = card.viewModel.collectionChoices()
            Instantiator {
                id: choices
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.name
                    onTriggered: card.viewModel.addToCollection(card.key, modelData.id)
                }
                onObjectAdded: (index, object) => collectionMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => collectionMenu.removeItem(object)
            }
        }
        MenuSeparator {}
        MenuItem { text: "Delete"; onTriggered: card.viewModel.deleteFormula(card.key) }
    }
}
