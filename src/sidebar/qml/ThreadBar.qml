import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Sidebar
import Velmo.Recording

// The current thread's title, its controls and the collapse button.
RowLayout {
    id: bar

    required property OrchestratorSidebar sidebar

    readonly property alias titleLabel: titleLabel
    readonly property alias closeButton: closeButton
    readonly property alias copyButton: copyButton
    readonly property alias expandButton: expandButton
    readonly property alias liveMarker: liveMarker
    readonly property alias recordingBadge: recordingBadge

    spacing: 6

    Icon { name: "terminal.fill"; size: 11; color: bar.sidebar.symbolColor(Theme.layoutStyle, Theme.info) }
    PlainLabel {
        id: titleLabel
        Layout.fillWidth: true
        text: bar.sidebar.threadBarTitle
        elide: Text.ElideRight
        font.pixelSize: Theme.caption2.pixelSize > 0 ? Theme.caption2.pixelSize : 10
        font.bold: true
        color: Qt.rgba(1, 1, 1, 0.45)
    }
    ContentOnDemand {
        id: recordingBadge
        readonly property QtObject recorder: bar.sidebar.recorder
        shown: recorder !== null && recorder.isRecording
        sourceComponent: Component {
            DemoRecordingIndicatorView {
                durationText: recordingBadge.recorder ? recordingBadge.recorder.durationText : "0:00"
                onStopRequested: recordingBadge.recorder.requestStop()
            }
        }
    }
    Row {
        id: liveMarker
        visible: bar.sidebar.hasSelectedThread && bar.sidebar.isSelectedThreadLive
        spacing: 4
        rightPadding: 8
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 4; height: 4; radius: 2; color: Theme.info }
        PlainLabel { text: "LIVE"; font.pixelSize: 8; font.weight: Font.Black; color: Theme.info }
    }
    PlainButton {
        id: closeButton
        visible: bar.sidebar.hasSelectedThread
        text: "Close Thread"
        font.pixelSize: 9
        font.bold: true
        textColor: Theme.textPrimary
        leftPadding: 8
        rightPadding: 8
        topPadding: 3
        bottomPadding: 3
        fill: Qt.rgba(1, 1, 1, hovered ? 0.12 : 0.06)
        radius: 5
        onClicked: bar.sidebar.closeSelectedThread()
    }
    SidebarIconButton {
        id: copyButton
        visible: bar.sidebar.hasSelectedThread
        iconName: "doc.on.doc"
        toolTipText: "Copy Entire Conversation"
        onClicked: bar.sidebar.copySelectedThread()
    }
    SidebarIconButton {
        id: expandButton
        iconName: bar.sidebar.expandIcon
        toolTipText: bar.sidebar.isChatExpanded ? "Show Sidebar" : "Expand Chat"
        onClicked: bar.sidebar.toggleChatExpanded()
    }
}
