import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Onboarding

// The gallery: a header with an optional Back button and a scrolling grid of
// template cards, two to a row, each row as tall as its taller card.
ColumnLayout {
    id: gallery

    required property TemplateChooserModel chooser

    spacing: 16
    function keyTarget() { return cards.count > 0 ? cards.itemAt(0) : null }

    RowLayout {
        Layout.fillWidth: true
        PlainButton {
            objectName: "galleryBackButton"
            visible: gallery.chooser.galleryHasBack
            iconName: "chevron.left"
            text: qsTr("Back")
            textColor: Qt.rgba(1, 1, 1, 0.7)
            onClicked: gallery.chooser.closeGallery()
        }
        Item { Layout.fillWidth: true }
        PlainLabel {
            text: qsTr("Choose a Template")
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.95)
        }
        Item { Layout.fillWidth: true }
        Item {
            visible: gallery.chooser.galleryHasBack
            implicitWidth: 50
            implicitHeight: 1
        }
    }

    ScrollView {
        id: scroller
        objectName: "galleryScroll"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        // The bar lies over the content's right edge; keep the cards clear of it.
        rightPadding: ScrollBar.vertical.width + 4
        contentWidth: availableWidth
        contentHeight: grid.implicitHeight + 16

        Grid {
            id: grid
            objectName: "galleryGrid"
            // Inset by the focus ring's width, which the scrolling area would clip.
            x: 4
            y: 4
            width: scroller.availableWidth - 8
            columns: 2
            columnSpacing: 16
            rowSpacing: 16

            // The arrows go from card to card, across and down the rows;
            // Return or Space opens the card reached.
            Keys.onPressed: (event) => {
                const action = RowKeys.action(event.key, event.modifiers)
                let current = -1
                for (let i = 0; i < cards.count; ++i)
                    if (cards.itemAt(i).activeFocus)
                        current = i
                const to = action === RowKeys.Activate || action === RowKeys.OpenMenu ? current
                         : RowKeys.step(action, current, cards.count, grid.columns)
                event.accepted = to !== current && to >= 0
                if (!event.accepted)
                    return
                const card = cards.itemAt(to)
                card.forceActiveFocus(Qt.TabFocusReason)
                const flick = scroller.contentItem
                const top = card.mapToItem(grid, 0, 0).y + grid.y - 4
                if (top < flick.contentY)
                    flick.contentY = top
                else if (top + card.height > flick.contentY + flick.height)
                    flick.contentY = top + card.height + 8 - flick.height
            }

            Repeater {
                id: cards
                model: gallery.chooser.cards
                delegate: TemplateCardView {
                    // Equal columns, so a lone card in the last row keeps half the width.
                    width: (grid.width - 16) / 2
                    onClicked: gallery.chooser.tapCard(templateId)
                }
            }
        }
    }
}
