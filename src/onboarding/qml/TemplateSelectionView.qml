import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Onboarding

// The template chooser: the recommended template, the gallery or one
// template's detail page, as the chooser says; the waitlist sheet over them
// while one is open.
Item {
    id: selection

    required property TemplateChooserModel chooser

    implicitWidth: 480
    implicitHeight: 560

    // Whether the keys, not the pointer, last moved the focus: a page the
    // keys turned gives its main control the keyboard, drawn as reached by a
    // key (the recommended card, the gallery's first card, Use This Template).
    property bool keysLead: false
    Connections {
        target: selection.Window.window
        function onActiveFocusItemChanged() {
            const focused = selection.Window.activeFocusItem
            if (focused && focused.visualFocus !== undefined)
                selection.keysLead = focused.visualFocus
        }
    }
    function focusPage(reason) {
        const target = page.item ? page.item.keyTarget() : null
        if (target)
            target.forceActiveFocus(reason)
    }

    Loader {
        id: page
        anchors.fill: parent
        focus: true
        // The page gone held the focus: the new one takes it.
        onLoaded: if (page.activeFocus && selection.keysLead) selection.focusPage(Qt.TabFocusReason)
        sourceComponent: selection.chooser.pageName === "detail" ? detailPage
                       : selection.chooser.pageName === "gallery" ? galleryPage
                       : recommendedPage
    }

    Component {
        id: detailPage
        TemplateDetailView { chooser: selection.chooser }
    }

    Component {
        id: galleryPage
        TemplateGalleryView { chooser: selection.chooser }
    }

    Component {
        id: recommendedPage
        ColumnLayout {
            objectName: "recommendedPage"
            spacing: 24
            function keyTarget() { return recommendedCard.visible ? recommendedCard : null }

            Item { Layout.fillHeight: true }

            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "building.2"
                    color: Theme.accent
                    size: 40
                }
                PlainLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Choose a Template")
                    font: Theme.title2
                    color: Qt.rgba(1, 1, 1, 0.95)
                }
                PlainLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Select an organization template to get started.")
                    font: Theme.subheadline
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
            }

            PlainButton {
                id: recommendedCard
                objectName: "recommendedCard"
                Layout.fillWidth: true
                visible: selection.chooser.hasRecommended
                padding: 16
                onClicked: selection.chooser.chooseRecommended()
                background: Rectangle {
                    radius: 16
                    color: Qt.rgba(Theme.surfaceBackground.r, Theme.surfaceBackground.g, Theme.surfaceBackground.b, 0.5)
                    border.width: 1
                    border.color: Theme.cardBorder
                }
                contentItem: ColumnLayout {
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        TemplateIconBadge {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 40
                            implicitHeight: 40
                            symbol: selection.chooser.recommendedIcon
                            accent: selection.chooser.recommendedAccent
                            symbolSize: 18
                        }
                        Item { Layout.fillWidth: true }
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: tag.implicitWidth + 16
                            implicitHeight: tag.implicitHeight + 6
                            radius: height / 2
                            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                            PlainLabel {
                                id: tag
                                anchors.centerIn: parent
                                text: qsTr("Recommended")
                                font.pixelSize: Theme.caption2.pixelSize
                                font.weight: Font.Medium
                                color: Theme.accent
                            }
                        }
                    }
                    PlainLabel {
                        objectName: "recommendedName"
                        Layout.fillWidth: true
                        text: selection.chooser.recommendedName
                        font: Theme.headline
                        color: Qt.rgba(1, 1, 1, 0.95)
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: selection.chooser.recommendedDescription
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font: Theme.caption
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    PlainLabel {
                        objectName: "recommendedCounts"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: selection.chooser.recommendedCountsLine
                        font: Theme.caption2
                        color: Qt.rgba(1, 1, 1, 0.45)
                    }
                }
            }

            PlainButton {
                objectName: "browseAllButton"
                Layout.alignment: Qt.AlignHCenter
                visible: selection.chooser.canBrowseAll
                iconName: "square.grid.2x2"
                text: qsTr("Browse All Templates")
                textColor: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
                font.weight: Font.Medium
                onClicked: selection.chooser.browseAll()
            }

            Item { Layout.fillHeight: true }
        }
    }

    // The waitlist sheet: a scrim and the sheet's card, centred.
    Item {
        objectName: "waitlistOverlay"
        anchors.fill: parent
        visible: selection.chooser.waitlist !== null

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.5)
            MouseArea { anchors.fill: parent }
        }

        Rectangle {
            anchors.centerIn: parent
            width: Math.max(380, sheetLoader.implicitWidth + 64)
            height: sheetLoader.implicitHeight + 64
            radius: 16
            color: Theme.panelBackground
            border.width: 1
            border.color: Theme.cardBorder

            Loader {
                id: sheetLoader
                anchors.centerIn: parent
                active: selection.chooser.waitlist !== null
                sourceComponent: WaitlistSheetView { sheet: selection.chooser.waitlist }
            }
        }
    }
}
