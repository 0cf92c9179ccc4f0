import QtQuick
import QtQuick.Layouts
import Velmo.Controls
import Velmo.Onboarding

// The last step: the toggle key as large caps, where Velmo lives from now
// on, the further shortcuts and the button that ends setup.
ColumnLayout {
    id: step
    required property SetupViewModel model
    signal confirmed()
    // What Return presses in this step.
    readonly property Item mainButton: handoffButton
    readonly property color accent: PanelLayoutMockupGeometry.accent(model ? model.selectedLayoutStyle : 0)
    function tint(alpha) { return Qt.rgba(accent.r, accent.g, accent.b, alpha) }

    spacing: 24

    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        spacing: 8
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Show / hide Velmo")
            font.pixelSize: 11
            font.weight: Font.Medium
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 0.8
            color: Qt.rgba(1, 1, 1, 0.45)
        }
        Row {
            objectName: "toggleKeyCaps"
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Repeater {
                model: step.model.toggleKeys
                delegate: Rectangle {
                    required property string modelData
                    implicitWidth: Math.max(54, capText.implicitWidth + 28)
                    implicitHeight: 54
                    radius: 10
                    color: step.tint(0.15)
                    border.color: step.tint(0.4)
                    border.width: 1
                    PlainLabel {
                        id: capText
                        anchors.centerIn: parent
                        text: modelData
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.95)
                    }
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        PlainLabel {
            objectName: "handoffTitle"
            Layout.alignment: Qt.AlignHCenter
            text: step.model.handoffTitle
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.95)
        }
        PlainLabel {
            objectName: "handoffMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.15
            text: step.model.handoffMessage
            font.pixelSize: 13
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: shortcutColumn.implicitHeight + 20
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.03)
        border.color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
        ColumnLayout {
            id: shortcutColumn
            anchors.centerIn: parent
            spacing: 6
            Repeater {
                model: step.model.handoffShortcuts
                delegate: RowLayout {
                    required property var modelData
                    objectName: "handoffShortcut_" + modelData.label
                    spacing: 10
                    Row {
                        Layout.preferredWidth: 120
                        spacing: 3
                        Repeater {
                            model: modelData.keys
                            KeyChip {
                                required property string modelData
                                key: modelData
                                pixelSize: 10
                                hPad: 5
                                vPad: 2
                                radius: 3
                                textColor: Qt.rgba(1, 1, 1, 0.7)
                            }
                        }
                    }
                    PlainLabel { text: modelData.label; font.pixelSize: 12; color: Qt.rgba(1, 1, 1, 0.7) }
                    Item { Layout.fillWidth: true }
                }
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: -legend.implicitHeight / 2
            implicitWidth: legend.implicitWidth + 16
            implicitHeight: legend.implicitHeight
            color: Qt.rgba(0.145, 0.165, 0.22, 1)
            PlainLabel {
                id: legend
                anchors.centerIn: parent
                text: qsTr("More shortcuts")
                font.pixelSize: 10
                font.weight: Font.Medium
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.6
                color: Qt.rgba(1, 1, 1, 0.45)
            }
        }
    }

    PlainButton {
        id: handoffButton
        objectName: "handoffButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        leftPadding: 22
        rightPadding: 22
        topPadding: 11
        bottomPadding: 11
        radius: 8
        fill: step.tint(0.35)
        text: qsTr("Got it — show Velmo")
        font.pixelSize: 14
        font.weight: Font.DemiBold
        textColor: "white"
        onClicked: step.confirmed()
    }
}
