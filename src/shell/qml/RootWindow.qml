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
    width: 620
    height: 494
    color: Theme.panelBackground

    onVisibleChanged: if (visible) gate.appeared()

    // The card takes the keyboard: Tab goes through its controls, Return presses its main button.
    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: root.gate.setupComplete ? readyContent : setupContent
    }

    Component {
        id: readyContent
        Item {
            Component.onCompleted: root.gate.readyContentShown()
        }
    }

    // The onboarding card of this showing, from its own module, over the gate's controller.
    Component {
        id: setupContent
        FocusScope {
            focus: true
            Loader {
                id: setupCard
                focus: true
                anchors.horizontalCenter: parent.horizontalCenter
                readonly property QtObject setupModel: root.gate.setupModel
                onSetupModelChanged: reload()
                Component.onCompleted: reload()
                onLoaded: item.completed.connect(root.gate.setupFlowCompleted)
                function reload() {
                    if (setupModel)
                        setSource("qrc:/qt/qml/Velmo/Onboarding/SetupView.qml", { model: setupModel })
                    else
                        source = ""
                }
            }
        }
    }
}
