import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The About tab: the animated wordmark and the version label.
Item {
    id: about

    property string versionLabel

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        PixelWaveText {
            Layout.alignment: Qt.AlignHCenter
            baseColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.85)
            dimColor: Qt.rgba(1, 1, 1, 0.12)
            cycleDuration: 6
            dotSize: 2.5
            dotSpacing: 3.5
            animating: visible
        }

        PlainLabel {
            objectName: "versionLabel"
            Layout.alignment: Qt.AlignHCenter
            text: about.versionLabel
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textSecondary
        }
    }
}
