import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The analysis panel: toolbar, tab pills when there are two tabs or more, a
// divider and the active tab's sections, which fade and rise in one after
// another each time the content is built.
Item {
    id: view

    required property AnalysisPanelModel panel

    implicitWidth: 600
    implicitHeight: 700

    // False when the content is built, true once it is on screen.
    property bool sectionsAppeared: false
    function replayEntrance() {
        sectionsAppeared = false
        entrance.restart()
    }
    Timer { id: entrance; interval: 1; onTriggered: view.sectionsAppeared = true }
    Component.onCompleted: replayEntrance()
    Connections {
        target: view.panel
        function onContentRevisionChanged() { view.replayEntrance() }
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(Theme.panelBackground.r, Theme.panelBackground.g, Theme.panelBackground.b,
                       ContentStyle.backgroundOpacity(Theme.layoutStyle))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 8
            Icon { name: "waveform.path.ecg"; size: 20; color: ContentStyle.accent(Theme.layoutStyle) }
            PlainLabel { text: "Hook Analysis"; font: Theme.headline; color: Theme.textPrimary }
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "closeButton"
                iconName: "xmark.circle.fill"
                iconSize: 20
                iconColor: Theme.textTertiary
                onClicked: view.panel.close()
            }
        }

        Flickable {
            objectName: "tabStrip"
            visible: view.panel?.showsTabStrip ?? false
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            Layout.preferredHeight: pills.implicitHeight
            contentWidth: pills.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: pills
                spacing: 6
                Repeater {
                    model: view.panel?.tabs ?? null
                    delegate: AnalysisTabPill {
                        required property string key
                        required property string title
                        required property string subtitle
                        required property bool active
                        required property int index
                        objectName: "pill_" + index
                        tabTitle: title
                        tabSubtitle: subtitle
                        isActive: active
                        onSelectClicked: view.panel.selectTab(key)
                        onCloseClicked: view.panel.closeTab(key)
                    }
                }
            }
        }

        Divider { Layout.fillWidth: true; color: Theme.subtleBorder }

        ScrollView {
            id: scroll
            objectName: "sections"
            visible: view.panel?.hasActiveTab ?? false
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            Connections {
                target: view.panel
                // A different tab starts at the top.
                function onActiveTabIdChanged() { scroll.contentItem.contentY = 0 }
            }

            ColumnLayout {
                width: scroll.availableWidth - 48
                x: 24
                y: 24
                spacing: 24

                SectionEntrance {
                    position: 0
                    appeared: view.sectionsAppeared
                    Layout.fillWidth: true
                    AnalysisHeaderView { width: parent.width; header: view.panel?.header ?? ({}) }
                }
                SectionEntrance {
                    position: 1
                    appeared: view.sectionsAppeared
                    Layout.fillWidth: true
                    HookScoreSection { width: parent.width; score: view.panel?.score ?? ({}) }
                }
                SectionEntrance {
                    position: 2
                    appeared: view.sectionsAppeared
                    Layout.fillWidth: true
                    HookFormulaSection {
                        objectName: "formulaSection"
                        width: parent.width
                        formula: view.panel?.formula ?? ({})
                        saveFailed: view.panel?.saveFailed ?? false
                        onSaveClicked: view.panel.saveFormula()
                        onViewInLibraryClicked: view.panel.viewInLibrary()
                    }
                }
                SectionEntrance {
                    position: 3
                    appeared: view.sectionsAppeared
                    visible: (view.panel?.similar.count ?? 0) > 0
                    Layout.fillWidth: true
                    AlsoSeenInSection { width: parent.width; formulas: view.panel?.similar ?? null }
                }
                Item { Layout.preferredHeight: 24 }
            }
        }

        Item { visible: !(view.panel?.hasActiveTab ?? false); Layout.fillHeight: true }
    }
}
