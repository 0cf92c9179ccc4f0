import QtQuick
import QtQuick.Layouts
import Velmo.Controls
import Velmo.Theme

// The row that tells what the agent is doing: a symbol over a pulsing circle,
// the step's label with running dots, and for a tool a one-line description.
Rectangle {
    id: root

    property string label
    property string symbol: "circle"
    property string description
    property bool idle: true
    // Tells one step from the next (a text or a counter); each change restarts the pulse.
    property var stepKey

    readonly property alias isAnimating: status.isAnimating
    readonly property alias pulseRestarts: status.pulseRestarts
    readonly property alias showsIndicators: status.showsIndicators
    readonly property alias showsDescription: status.showsDescription
    readonly property alias pulseCircle: circle
    readonly property alias dots: dotsLoader.item
    readonly property alias labelItem: labelText
    readonly property alias descriptionItem: descriptionText

    implicitWidth: row.implicitWidth + 2 * Theme.spacingM
    implicitHeight: row.implicitHeight + 2 * Theme.spacingS
    color: Theme.surfaceBackground
    radius: Theme.radiusMedium
    border.width: 1
    border.color: Qt.rgba(Theme.subtleBorder.r, Theme.subtleBorder.g, Theme.subtleBorder.b, Theme.subtleBorder.a * 0.5)
    antialiasing: true

    ProcessingStatus {
        id: status
        idle: root.idle
        stepKey: root.stepKey
        description: root.description
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingM
        anchors.rightMargin: Theme.spacingM
        anchors.topMargin: Theme.spacingS
        anchors.bottomMargin: Theme.spacingS
        spacing: Theme.spacingS

        Item {
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            Layout.alignment: Qt.AlignVCenter

            Rectangle {
                id: circle
                property real phase: 0
                anchors.centerIn: parent
                width: 28
                height: 28
                radius: 14
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
                visible: status.showsIndicators
                scale: 1.0 + 0.2 * phase
                opacity: 0.8 - 0.3 * phase
            }

            Icon {
                anchors.centerIn: parent
                name: root.symbol
                color: Theme.accent
                size: 14
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            RowLayout {
                spacing: 6
                Layout.fillWidth: true

                Text {
                    id: labelText
                    text: root.label
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: implicitWidth
                }

                // Made anew each time the step leaves idle, so the dots start at the first.
                Loader {
                    id: dotsLoader
                    active: status.showsIndicators
                    Layout.alignment: Qt.AlignVCenter
                    sourceComponent: AnimatedDots {}
                }

                Item { Layout.fillWidth: true }
            }

            Text {
                id: descriptionText
                visible: status.showsDescription
                text: root.description
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 11
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
    }

    // One beat: the circle grows to 1.2 and fades to half, then returns.
    SequentialAnimation {
        running: status.isAnimating
        loops: Animation.Infinite
        onRunningChanged: if (!running) circle.phase = 0
        NumberAnimation { target: circle; property: "phase"; from: 0; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { target: circle; property: "phase"; from: 1; to: 0; duration: 1000; easing.type: Easing.InOutQuad }
    }
}
