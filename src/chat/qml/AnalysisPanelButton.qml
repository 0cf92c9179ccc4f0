import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat

// "View Analysis": brings the analysis panel back with its tabs.
PlainButton {
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    radius: 8
    fill: Qt.rgba(Theme.styleButtonColor.r, Theme.styleButtonColor.g, Theme.styleButtonColor.b, 0.85)
    iconName: "chart.bar.xaxis.ascending"
    iconSize: 11
    text: qsTr("View Analysis")
    textColor: Theme.textPrimary
    font: Theme.fontCaptionEmphasized
    onClicked: ChatMessageActions.reopenAnalysisPanel()
}
