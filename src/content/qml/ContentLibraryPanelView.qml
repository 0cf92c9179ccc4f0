import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The content library: header, search field, tab row, divider and the
// selected tab's list. Every change goes to the view model, which loads.
Item {
    id: view

    required property ContentLibraryViewModel viewModel

    implicitWidth: 560
    implicitHeight: 640

    Component.onCompleted: viewModel.load()

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(Theme.panelBackground.r, Theme.panelBackground.g, Theme.panelBackground.b,
                       ContentStyle.backgroundOpacity(Theme.layoutStyle))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 8
            Icon { name: "books.vertical.fill"; size: 20; color: ContentStyle.libraryIcon(Theme.layoutStyle) }
            PlainLabel { text: "Content Library"; font.pixelSize: 17; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "closeButton"
                iconName: "xmark.circle.fill"
                iconSize: 20
                iconColor: Theme.textTertiary
                onClicked: view.viewModel.requestClose()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            implicitHeight: searchRow.implicitHeight + 12
            radius: 12
            color: Theme.surfaceBackground
            border.width: 1
            border.color: Theme.accentBorder
            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8
                Icon { name: "magnifyingglass"; size: 14; color: Theme.textTertiary }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    placeholderText: "Search formulas, posts, tags..."
                    placeholderTextColor: Theme.textTertiary
                    color: Theme.textPrimary
                    font.pixelSize: 15
                    text: view.viewModel.searchText
                    onTextEdited: view.viewModel.searchText = text
                    onAccepted: view.viewModel.submitSearch()
                }
                PlainButton {
                    objectName: "clearSearch"
                    visible: view.viewModel.searchText.length > 0
                    iconName: "xmark.circle.fill"
                    iconSize: 14
                    iconColor: Theme.textTertiary
                    onClicked: view.viewModel.clearSearch()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 4
            Repeater {
                model: view.viewModel.tabTitles
                delegate: PlainButton {
                    required property string modelData
                    required property int index
                    readonly property bool selected: view.viewModel.selectedTab === index
                    objectName: "tab_" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    topPadding: 4
                    bottomPadding: 4
                    leftPadding: 8
                    rightPadding: 8
                    radius: 8
                    fill: selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22) : Theme.cardBackground
                    contentItem: PlainLabel {
                        text: modelData
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: Theme.caption.pixelSize
                        font.weight: Font.Medium
                        color: selected ? Theme.textPrimary : Theme.textSecondary
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: parent.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) : Theme.cardBorder
                    }
                    onClicked: view.viewModel.pickTab(index)
                }
            }
        }

        Divider { Layout.fillWidth: true; color: Theme.subtleBorder }

        ScrollView {
            id: scroll
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            Loader {
                width: scroll.availableWidth
                sourceComponent: [formulasTab, postsTab, collectionsTab][view.viewModel.selectedTab]
            }
        }
    }

    Component {
        id: formulasTab
        FormulaGridView { viewModel: view.viewModel }
    }
    Component {
        id: postsTab
        SavedPostsListView { viewModel: view.viewModel }
    }
    Component {
        id: collectionsTab
        CollectionsListView { viewModel: view.viewModel }
    }
}
