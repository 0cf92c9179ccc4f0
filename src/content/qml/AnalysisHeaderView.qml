import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The analysed post: its author, media-type and platform badges, caption and
// counts, all shown as the model worked them out.
Rectangle {
    id: card

    property var header: ({})

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.elevatedBackground

    component Badge: Rectangle {
        property alias text: badgeText.text
        property string iconName
        implicitWidth: badgeRow.implicitWidth + 16
        implicitHeight: badgeRow.implicitHeight + 8
        radius: height / 2
        color: Theme.cardBackground
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            Icon { visible: parent.parent.iconName.length > 0; name: parent.parent.iconName; size: 10; color: Theme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { id: badgeText; font.pixelSize: Theme.caption2.pixelSize; font.weight: Font.Medium; color: Theme.textSecondary }
        }
    }

    component Stat: Row {
        property string iconName
        property alias text: statText.text
        spacing: 4
        Icon { name: parent.iconName; size: 11; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
        PlainLabel { id: statText; font: Theme.caption; color: Theme.textTertiary }
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            RemoteAvatar {
                visible: card.header.hasAuthor === true
                url: card.header.avatarUrl ?? ""
                size: 36
                fallbackLetter: card.header.avatarLetter ?? ""
                backgroundColor: Theme.cardBackground
            }
            ColumnLayout {
                visible: card.header.hasAuthor === true
                spacing: 2
                Row {
                    spacing: 4
                    PlainLabel { objectName: "authorName"; text: card.header.nameText ?? ""; font.pixelSize: Theme.subheadline.pixelSize; font.weight: Font.DemiBold }
                    Icon {
                        visible: card.header.isVerified === true
                        name: "checkmark.seal.fill"
                        size: 11
                        color: ContentStyle.accent(Theme.layoutStyle)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                PlainLabel {
                    visible: (card.header.followersText ?? "").length > 0
                    text: card.header.followersText ?? ""
                    font: Theme.caption
                    color: Theme.textTertiary
                }
            }
            Rectangle {
                visible: card.header.hasAuthor !== true
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: Theme.cardBackground
                Icon { anchors.centerIn: parent; name: "text.quote"; size: 18; color: Theme.textSecondary }
            }
            PlainLabel {
                visible: card.header.hasAuthor !== true
                text: "Hook"
                font.pixelSize: Theme.subheadline.pixelSize
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Badge {
                objectName: "mediaBadge"
                visible: (card.header.mediaBadge ?? "").length > 0
                iconName: card.header.mediaIcon ?? ""
                text: card.header.mediaBadge ?? ""
            }
            Badge { visible: card.header.isSocial === true; text: "Instagram" }
        }

        Rectangle {
            visible: (card.header.caption ?? "").length > 0
            Layout.fillWidth: true
            implicitHeight: captionText.implicitHeight + 16
            radius: 8
            color: Theme.cardBackground
            border.width: 1
            border.color: Theme.cardBorder
            PlainLabel {
                id: captionText
                x: 8
                y: 8
                width: parent.width - 16
                text: card.header.caption ?? ""
                font: Theme.body
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }

        Row {
            visible: card.header.isSocial === true
            spacing: 16
            Stat { visible: card.header.hasLikes === true; iconName: "heart.fill"; text: card.header.likes ?? "" }
            Stat { visible: card.header.hasComments === true; iconName: "bubble.right.fill"; text: card.header.comments ?? "" }
            Stat { visible: card.header.hasDuration === true; iconName: "clock.fill"; text: card.header.duration ?? "" }
        }
    }
}
