import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Onboarding

// The layout and theme choice and the list of the keys that matter. Choices
// go to the controller; "Continue" in the footer stores them.
ColumnLayout {
    id: step
    required property SetupViewModel model
    readonly property color accent: PanelLayoutMockupGeometry.accent(model.selectedLayoutStyle)

    spacing: 24

    component Heading: PlainLabel {
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.5
    }
    component Hairline: Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.1) }

    // The keys on a choice among `choices` laid out `columns` to a row: the
    // arrows, Home and End go to another choice, Return and Space choose the
    // one reached.
    function choiceKey(event, choices, index, columns, choose) {
        const action = RowKeys.action(event.key, event.modifiers)
        if (action === RowKeys.Activate) {
            choose()
            event.accepted = true
            return
        }
        const to = action === RowKeys.OpenMenu || action === RowKeys.None ? index
                 : RowKeys.step(action, index, choices.count, columns)
        event.accepted = to !== index && to >= 0
        if (event.accepted)
            choices.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
    }

    ColumnLayout {
        Layout.topMargin: 16
        spacing: 12
        Heading { text: qsTr("Layout") }
        RowLayout {
            spacing: 8
            Repeater {
                id: layoutCards
                model: PanelLayoutMockupGeometry.layoutOptions
                delegate: Rectangle {
                    id: layoutCard
                    required property var modelData
                    required property int index
                    readonly property bool selected: modelData.layout === step.model.selectedPanelLayout
                    objectName: "layoutCard_" + modelData.label
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => step.choiceKey(event, layoutCards, index, layoutCards.count,
                                                              () => step.model.selectedPanelLayout = modelData.layout)
                    FocusRing { controlRadius: 8 }
                    implicitWidth: cardColumn.implicitWidth + 24
                    implicitHeight: cardColumn.implicitHeight + 16
                    radius: 8
                    color: selected ? Qt.rgba(0.118, 0.133, 0.188, 1) : "transparent"
                    border.width: 1
                    border.color: selected ? step.accent : Qt.rgba(1, 1, 1, 0.1)
                    Behavior on border.color { ColorAnimation { duration: 400 } }
                    ColumnLayout {
                        id: cardColumn
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle {
                            id: drawing
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 48
                            implicitHeight: 36
                            radius: 3
                            color: Qt.rgba(1, 1, 1, 0.03)
                            readonly property rect chat: PanelLayoutMockupGeometry.cardChat(modelData.layout, width, height)
                            readonly property rect project: PanelLayoutMockupGeometry.cardProject(modelData.layout, width, height)
                            Rectangle {
                                x: drawing.chat.x; y: drawing.chat.y; width: drawing.chat.width; height: drawing.chat.height
                                radius: 2
                                color: Qt.rgba(step.accent.r, step.accent.g, step.accent.b, 0.6)
                            }
                            Rectangle {
                                visible: drawing.project.width > 0
                                x: drawing.project.x; y: drawing.project.y; width: drawing.project.width; height: drawing.project.height
                                radius: 2
                                color: Qt.rgba(step.accent.r, step.accent.g, step.accent.b, 0.24)
                            }
                        }
                        PlainLabel {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.label
                            font.pixelSize: 11
                            color: selected ? Qt.rgba(1, 1, 1, 0.95) : Qt.rgba(1, 1, 1, 0.45)
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: step.model.selectedPanelLayout = modelData.layout
                    }
                }
            }
        }
    }

    Hairline {}

    ColumnLayout {
        spacing: 12
        Layout.fillWidth: true
        Heading { text: qsTr("Shortcuts") }
        Repeater {
            objectName: "layoutShortcutList"
            model: step.model.layoutShortcuts
            delegate: RowLayout {
                required property var modelData
                objectName: "shortcut_" + modelData.label
                spacing: 12
                Row {
                    Layout.preferredWidth: 150
                    spacing: 4
                    Repeater {
                        model: modelData.keys
                        KeyChip { required property string modelData; key: modelData }
                    }
                }
                PlainLabel { text: modelData.label; font.pixelSize: 13; color: Qt.rgba(1, 1, 1, 0.95) }
                Item { Layout.fillWidth: true }
            }
        }
    }

    Hairline {}

    ColumnLayout {
        spacing: 6
        Layout.fillWidth: true
        Heading { text: qsTr("Visual Theme") }
        Repeater {
            id: themeRows
            model: PanelLayoutMockupGeometry.themeOptions
            delegate: Rectangle {
                required property var modelData
                required property int index
                readonly property bool selected: modelData.style === step.model.selectedLayoutStyle
                readonly property color rowAccent: PanelLayoutMockupGeometry.accent(modelData.style)
                objectName: "themeRow_" + modelData.name
                activeFocusOnTab: true
                Keys.onPressed: (event) => step.choiceKey(event, themeRows, index, 1,
                                                          () => step.model.selectedLayoutStyle = modelData.style)
                FocusRing { controlRadius: 6 }
                Layout.fillWidth: true
                implicitHeight: themeRow.implicitHeight + 16
                radius: 6
                color: selected ? Qt.rgba(rowAccent.r, rowAccent.g, rowAccent.b, 0.12) : "transparent"
                border.width: 1
                border.color: selected ? Qt.rgba(rowAccent.r, rowAccent.g, rowAccent.b, 0.3) : "transparent"
                Behavior on color { ColorAnimation { duration: 300 } }
                RowLayout {
                    id: themeRow
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 10
                    Rectangle { implicitWidth: 10; implicitHeight: 10; radius: 5; color: rowAccent }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        PlainLabel {
                            text: modelData.name
                            font.pixelSize: 13
                            font.weight: selected ? Font.DemiBold : Font.Normal
                            color: selected ? Qt.rgba(1, 1, 1, 0.95) : Qt.rgba(1, 1, 1, 0.7)
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: modelData.description
                            font.pixelSize: 11
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Qt.rgba(1, 1, 1, 0.45)
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: step.model.selectedLayoutStyle = modelData.style
                }
            }
        }
    }
}
