import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Onboarding

// One template in full: Back, header with author, the whole description, the
// counts, every tag, the departments (scrolling past 200 points) and the
// button that chooses it.
ColumnLayout {
    id: detail

    required property TemplateChooserModel chooser

    spacing: 16
    function keyTarget() { return useButton }

    RowLayout {
        Layout.fillWidth: true
        PlainButton {
            objectName: "detailBackButton"
            iconName: "chevron.left"
            text: qsTr("Back")
            textColor: Qt.rgba(1, 1, 1, 0.7)
            onClicked: detail.chooser.closeDetail()
        }
        Item { Layout.fillWidth: true }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TemplateIconBadge {
            implicitWidth: 48
            implicitHeight: 48
            symbol: detail.chooser.detailIcon
            symbolSize: 24
        }
        ColumnLayout {
            spacing: 4
            PlainLabel {
                objectName: "detailName"
                text: detail.chooser.detailName
                font: Theme.title3
                color: Qt.rgba(1, 1, 1, 0.95)
            }
            PlainLabel {
                objectName: "detailAuthor"
                visible: text.length > 0
                text: detail.chooser.detailAuthorLine
                font: Theme.caption
                color: Qt.rgba(1, 1, 1, 0.45)
            }
        }
        Item { Layout.fillWidth: true }
    }

    PlainLabel {
        Layout.fillWidth: true
        text: detail.chooser.detailDescription
        wrapMode: Text.Wrap
        font: Theme.subheadline
        color: Qt.rgba(1, 1, 1, 0.7)
    }

    Row {
        objectName: "detailCounts"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        visible: detail.chooser.detailCountCells.length > 0
        spacing: 24
        Repeater {
            model: detail.chooser.detailCountCells
            delegate: Rectangle {
                required property var modelData
                implicitWidth: cell.implicitWidth + 16
                implicitHeight: cell.implicitHeight + 8
                radius: 8
                color: Theme.cardBackground
                Column {
                    id: cell
                    anchors.centerIn: parent
                    spacing: 2
                    PlainLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: String(modelData.count)
                        font: Theme.title3
                        color: Qt.rgba(1, 1, 1, 0.95)
                    }
                    PlainLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        font: Theme.caption2
                        color: Qt.rgba(1, 1, 1, 0.45)
                    }
                }
            }
        }
    }

    Row {
        objectName: "detailTags"
        Layout.fillWidth: true
        visible: detail.chooser.detailTags.length > 0
        spacing: 4
        clip: true
        Repeater {
            model: detail.chooser.detailTags
            delegate: TemplateTagChip {
                required property string modelData
                text: modelData
                horizontalPadding: 8
                verticalPadding: 3
            }
        }
    }

    ColumnLayout {
        objectName: "detailDepartments"
        Layout.fillWidth: true
        visible: detail.chooser.departments.count > 0
        spacing: 8
        PlainLabel {
            text: qsTr("Departments")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.capitalization: Font.AllUppercase
            color: Qt.rgba(1, 1, 1, 0.95)
        }
        ListView {
            objectName: "departmentList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 200)
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            model: detail.chooser.departments
            delegate: Rectangle {
                required property string name
                required property string agentCountText
                width: ListView.view.width
                implicitHeight: row.implicitHeight + 8
                radius: 8
                color: Qt.rgba(Theme.surfaceBackground.r, Theme.surfaceBackground.g, Theme.surfaceBackground.b, 0.3)
                RowLayout {
                    id: row
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    PlainLabel {
                        Layout.fillWidth: true
                        text: name
                        elide: Text.ElideRight
                        font: Theme.subheadline
                        color: Qt.rgba(1, 1, 1, 0.95)
                    }
                    PlainLabel {
                        visible: agentCountText.length > 0
                        text: agentCountText
                        font: Theme.caption
                        color: Qt.rgba(1, 1, 1, 0.45)
                    }
                }
            }
        }
    }

    Item { Layout.fillWidth: true; Layout.fillHeight: true }

    ProminentButton {
        id: useButton
        objectName: "useTemplateButton"
        Layout.fillWidth: true
        large: true
        text: qsTr("Use This Template")
        contentItem: PlainLabel {
            text: qsTr("Use This Template")
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "white"
        }
        onClicked: detail.chooser.chooseDetailTemplate()
    }
}
