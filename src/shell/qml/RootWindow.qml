import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velmo.Theme
import Velmo.Controls
import Velmo.Shell

// The app's one ordinary window: the setup gate. Until setup is complete it
// explains what Velmo needs; once it is, it shows nothing and lets the gate
// hand the app over to its floating panels.
Window {
    id: root

    required property SetupGate gate

    title: "Velmo"
    width: 640
    height: 420
    color: Theme.panelBackground

    onVisibleChanged: if (visible) gate.appeared()

    Loader {
        anchors.fill: parent
        sourceComponent: root.gate.setupComplete ? readyContent : setupContent
    }

    Component {
        id: readyContent
        Item {
            Component.onCompleted: root.gate.readyContentShown()

            PlainLabel {
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spacingXL
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                text: root.gate.notice
            }
        }
    }

    Component {
        id: setupContent
        ColumnLayout {
            spacing: Theme.spacingM

            Item { Layout.fillHeight: true }

            PixelWaveText {
                Layout.alignment: Qt.AlignHCenter
                baseColor: Qt.rgba(1, 1, 1, 0.85)
                dimColor: Qt.rgba(1, 1, 1, 0.12)
                dotSize: 2.5
                dotSpacing: 3.5
                animating: root.visible
            }

            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: root.width - 2 * Theme.spacingXL
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                text: qsTr("Velmo runs your agents with the claude or codex command-line tool. Once one of them is installed and signed in, finish setup to open your panels.")
            }

            PlainButton {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Finish Setup")
                fill: Theme.styleAccent
                padding: Theme.spacingS
                leftPadding: Theme.spacingM
                rightPadding: Theme.spacingM
                onClicked: root.gate.setupFlowCompleted()
            }

            Item { Layout.fillHeight: true }
        }
    }
}
