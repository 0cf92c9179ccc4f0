import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The Transactions tab: the write log on the left, one transaction on the right.
RowLayout {
    id: view

    required property MemoryTransactionsTab tab
    required property MemoryInspectorViewModel viewModel

    spacing: 0

    ColumnLayout {
        Layout.preferredWidth: 380
        Layout.minimumWidth: 380
        Layout.maximumWidth: 380
        Layout.fillHeight: true
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMD
            Layout.rightMargin: Theme.spacingMD
            Layout.topMargin: Theme.spacingSM
            Layout.bottomMargin: Theme.spacingXS
            spacing: Theme.spacingSM
            MemorySearchField {
                Layout.fillWidth: true
                placeholder: "Search operation, agent, or id"
                text: view.viewModel.transactionSearch
                onEdited: t => view.viewModel.transactionSearch = t
            }
            DeletedSwitch {
                objectName: "rejectedOnly"
                label: qsTr("Rejected only")
                tint: Theme.warning
                checked: view.viewModel.transactionOnlyRejected
                onToggled: on => view.viewModel.transactionOnlyRejected = on
            }
        }
        Divider { Layout.fillWidth: true; color: Theme.subtleBorder }

        ListView {
            objectName: "transactionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: view.tab.transactions
            delegate: MouseArea {
                id: row
                required property string key
                required property string operation
                required property string outcome
                required property bool accepted
                required property string timeText
                required property string agentId
                required property string entitiesText
                required property string relationsText
                width: ListView.view.width
                implicitHeight: lines.implicitHeight + 12
                cursorShape: Qt.PointingHandCursor
                onClicked: view.viewModel.selectedTransactionId = key

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    radius: 6
                    color: row.key === view.viewModel.selectedTransactionId ? Theme.selectionBackground : "transparent"
                }
                Column {
                    id: lines
                    x: Theme.spacingMD
                    y: 6
                    width: parent.width - 2 * Theme.spacingMD
                    spacing: 3
                    RowLayout {
                        width: parent.width
                        spacing: 6
                        Rectangle { width: 8; height: 8; radius: 4; color: row.accepted ? Theme.success : Theme.warning }
                        PlainLabel { text: row.operation; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.DemiBold }
                        PlainLabel { text: row.outcome; font.pixelSize: 10; color: row.accepted ? Theme.textTertiary : Theme.warning }
                        Item { Layout.fillWidth: true }
                        PlainLabel { text: row.timeText; font.pixelSize: Theme.fontSizeSmall; color: Theme.textTertiary }
                    }
                    Row {
                        spacing: 6
                        PlainLabel { text: row.agentId; font.family: "monospace"; font.pixelSize: 11; color: Theme.textSecondary }
                        PlainLabel { objectName: "entitiesText"; visible: text.length > 0; text: row.entitiesText; font.pixelSize: Theme.fontSizeSmall; color: Theme.textTertiary }
                        PlainLabel { visible: text.length > 0; text: row.relationsText; font.pixelSize: Theme.fontSizeSmall; color: Theme.textTertiary }
                    }
                }
            }
        }

        PlainLabel {
            objectName: "footer"
            visible: view.tab.footerText.length > 0
            Layout.fillWidth: true
            Layout.margins: Theme.spacingSM
            text: view.tab.footerText
            color: Theme.textTertiary
            font.pixelSize: Theme.fontSizeSmall
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Divider { orientation: Qt.Vertical; Layout.fillHeight: true; color: Theme.subtleBorder }

    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: view.tab.detail.found ? detail : hint
        Component { id: hint; EmptyDetailHint { text: qsTr("Select a transaction to inspect") } }
        Component {
            id: detail
            ScrollView {
                id: scroll
                clip: true
                contentWidth: availableWidth
                readonly property MemoryTransactionDetail txn: view.tab.detail
                Column {
                    x: 16
                    y: 16
                    width: scroll.availableWidth - 32
                    spacing: 16
                    Column {
                        width: parent.width
                        spacing: 4
                        Row {
                            spacing: 8
                            Rectangle { width: 10; height: 10; radius: 5; color: scroll.txn.accepted ? Theme.success : Theme.warning; anchors.verticalCenter: parent.verticalCenter }
                            PlainLabel { text: scroll.txn.operation; font.pixelSize: Theme.fontSizeTitle; font.bold: true }
                        }
                        SelectableText { width: parent.width; text: scroll.txn.transactionId; font.family: "monospace"; font.pixelSize: 10; color: Theme.textTertiary }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        SectionTitle { text: "Outcome" }
                        KeyValueRows { width: parent.width; spacing: 6; model: scroll.txn.outcome }
                    }
                    IdSection { width: parent.width; title: "Affected entities"; ids: scroll.txn.affectedEntityIds }
                    IdSection { width: parent.width; title: "Affected relations"; ids: scroll.txn.affectedRelationIds }
                    Column {
                        visible: scroll.txn.validationErrorsText.length > 0
                        width: parent.width
                        spacing: 6
                        SectionTitle { text: "Validation errors" }
                        SideScrollingText { objectName: "errors"; width: parent.width; text: scroll.txn.validationErrorsText; color: Theme.warning }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        SectionTitle { text: "Input payload" }
                        SideScrollingText { objectName: "payload"; width: parent.width; text: scroll.txn.payloadText }
                    }
                }
            }
        }
    }
}
