import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The reusable formula: chips, template, the three lists, and the buttons
// that save it to the library or open the library.
Rectangle {
    id: card

    property var formula: ({})
    property bool saveFailed: false

    signal saveClicked()
    signal viewInLibraryClicked()

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.elevatedBackground

    component ListBlock: ColumnLayout {
        property string title
        property string iconName
        property color tint
        property var items: []
        visible: items.length > 0
        spacing: 4
        PlainLabel { text: parent.title; font.pixelSize: Theme.caption.pixelSize; font.weight: Font.Medium; color: Theme.textTertiary }
        Repeater {
            model: parent.items
            delegate: RowLayout {
                required property string modelData
                Layout.fillWidth: true
                spacing: 6
                Icon { Layout.alignment: Qt.AlignTop; Layout.topMargin: 2; name: iconName; size: 10; color: tint }
                PlainLabel { Layout.fillWidth: true; text: modelData; font: Theme.caption; color: Theme.textSecondary; wrapMode: Text.Wrap }
            }
        }
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 16

        CardHeader { iconName: "flask.fill"; title: "Formula" }

        FlowLayout {
            objectName: "chips"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            spacing: 6
            Repeater {
                model: card.formula.chips ?? []
                delegate: FormulaChip {
                    required property var modelData
                    label: modelData.label
                    value: modelData.value
                }
            }
        }

        ColumnLayout {
            visible: (card.formula.template ?? "").length > 0
            Layout.fillWidth: true
            spacing: 4
            PlainLabel { text: "Template"; font.pixelSize: Theme.caption.pixelSize; font.weight: Font.Medium; color: Theme.textTertiary }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: templateText.implicitHeight + 16
                radius: 8
                color: Theme.cardBackground
                border.width: 1
                border.color: Theme.cardBorder
                PlainLabel {
                    id: templateText
                    x: 8
                    y: 8
                    width: parent.width - 16
                    text: card.formula.template ?? ""
                    font: Theme.body
                    wrapMode: Text.Wrap
                }
            }
        }

        ListBlock { Layout.fillWidth: true; title: "Strengths"; iconName: "checkmark.circle.fill"; tint: Theme.success; items: card.formula.strengths ?? [] }
        ListBlock { Layout.fillWidth: true; title: "Weaknesses"; iconName: "exclamationmark.circle.fill"; tint: Theme.warning; items: card.formula.weaknesses ?? [] }
        ListBlock { Layout.fillWidth: true; title: "Suggestions"; iconName: "lightbulb.fill"; tint: Theme.info; items: card.formula.suggestions ?? [] }

        RowLayout {
            spacing: 16
            PlainButton {
                objectName: "saveButton"
                leftPadding: 16
                rightPadding: 16
                topPadding: 8
                bottomPadding: 8
                fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8)
                radius: 8
                iconName: "square.and.arrow.down"
                iconSize: 14
                text: "Save to Library"
                font: Theme.subheadline
                onClicked: card.saveClicked()
            }
            PlainButton {
                objectName: "viewInLibraryButton"
                text: "View in Library"
                textColor: Theme.accent
                font: Theme.caption
                onClicked: card.viewInLibraryClicked()
            }
            Icon { name: "arrow.right"; size: 11; color: Theme.accent }
        }

        PlainLabel {
            objectName: "saveError"
            visible: card.saveFailed
            text: "Couldn't save to library"
            font: Theme.caption
            color: Theme.error
        }
    }
}
