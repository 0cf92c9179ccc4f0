import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Sidebar

// The project's archived chats, closed at first; a search narrows the rows.
ColumnLayout {
    id: section

    required property OrchestratorSidebar sidebar
    readonly property ArchivedChatsModel archived: sidebar.archivedChats
    property bool isExpanded: false

    readonly property alias headerButton: headerButton
    readonly property alias rows: rows
    readonly property alias searchField: searchField

    spacing: 8

    PlainButton {
        id: headerButton
        objectName: "archivedChatsHeader"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        onClicked: section.isExpanded = !section.isExpanded

        contentItem: RowLayout {
            spacing: 6
            Icon { name: section.isExpanded ? "chevron.down" : "chevron.right"; size: 9; color: Qt.rgba(1, 1, 1, 0.45) }
            Icon {
                name: "archivebox.fill"
                size: 11
                color: section.sidebar.symbolColor(Theme.layoutStyle, Theme.textTertiary)
            }
            SectionHeader { text: "ARCHIVED CHATS"; leftPadding: 0; rightPadding: 0; topPadding: 0 }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: countLabel.implicitWidth + 12
                implicitHeight: countLabel.implicitHeight + 2
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.1)
                PlainLabel {
                    id: countLabel
                    objectName: "archivedCount"
                    anchors.centerIn: parent
                    text: section.archived.projectCount
                    font.pixelSize: 9
                    font.bold: true
                }
            }
        }
    }

    ColumnLayout {
        visible: section.isExpanded
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: searchRow.implicitHeight + 12
            radius: 6
            color: Qt.rgba(1, 1, 1, 0.05)
            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.margins: 6
                Icon { name: "magnifyingglass"; size: 10; color: Qt.rgba(1, 1, 1, 0.45) }
                TextInput {
                    id: searchField
                    objectName: "archivedSearchField"
                    Layout.fillWidth: true
                    color: Theme.textPrimary
                    font: Theme.caption
                    selectByMouse: true
                    clip: true
                    text: section.archived.searchText
                    onTextEdited: section.archived.searchText = text
                    PlainLabel {
                        visible: searchField.text.length === 0
                        text: "Search history..."
                        font: Theme.caption
                        color: Qt.rgba(1, 1, 1, 0.3)
                    }
                }
            }
        }

        ColumnLayout {
            visible: rows.count > 0
            Layout.fillWidth: true
            spacing: 1
            Repeater {
                id: rows
                model: section.archived
                ArchivedSessionRow {
                    Layout.fillWidth: true
                    onRestoreRequested: (sessionId) => section.archived.restore(sessionId)
                    onDeleteRequested: (sessionId) => section.archived.deletePermanently(sessionId)
                }
            }
        }
        PlainLabel {
            visible: rows.count === 0
            topPadding: 8
            bottomPadding: 8
            text: section.archived.emptyText
            font.pixelSize: 10
            color: Qt.rgba(1, 1, 1, 0.45)
        }
    }
}
