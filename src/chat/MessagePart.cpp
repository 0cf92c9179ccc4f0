#include "chat/MessagePart.h"

#include "chat/ChatMessageListModel.h"
#include "rendering/FoldedText.h"
#include "rendering/MarkdownBlockModel.h"
#include "rendering/RenderCaches.h"

namespace velmo {
namespace {

// The space under a piece: between the blocks of one bubble, between the pieces
// of one message, and between messages.
constexpr int kGapInBubble = 8;
constexpr int kGapInMessage = 4;
constexpr int kGapBetweenMessages = 8;

struct PartList {
    QString messageId;
    bool isUser = false;
    QList<MessagePart> parts;

    void add(const QString& piece, MessagePart::Kind kind, QVariantMap data, int gapAfter = kGapInMessage)
    {
        data.insert(QStringLiteral("gapAfter"), gapAfter);
        parts.append({messageId + u'/' + piece, messageId, kind, isUser, std::move(data)});
    }
};

// A long text's Markdown blocks, each a slice of one bubble: the first rounds
// the bubble's top, the last its bottom and carries the streaming cursor.
void addMarkdownSlices(PartList& list, const QVariantMap& block, const QString& text)
{
    const QString blockId = block.value(QStringLiteral("id")).toString();
    const QList<MarkdownBlock> markdown = cachedMarkdownBlocks(text);
    for (qsizetype i = 0; i < markdown.size(); ++i) {
        const MarkdownBlock& slice = markdown[i];
        const bool last = i == markdown.size() - 1;
        list.add(blockId + u'/' + QString::number(i), MessagePart::Kind::markdown,
            {{"blockKind", MarkdownBlockModel::kindName(slice.kind)},
                {"content", slice.content},
                {"level", slice.level},
                {"language", slice.language.value_or(QString())},
                {"marker", MarkdownBlockModel::listMarker(slice)},
                {"table", MarkdownBlockModel::tableData(slice.table)},
                {"isFirst", i == 0},
                {"isLast", last},
                {"isStreaming", last && block.value(QStringLiteral("isStreaming")).toBool()}},
            last ? kGapInMessage : kGapInBubble);
    }
}

// A text block: whole in a bubble, a Markdown block at a time, or, when long,
// its beginning and a line that says what is left out and opens it whole.
void addTextBlock(PartList& list, QVariantMap block)
{
    const QString text = block.value(QStringLiteral("text")).toString();
    const FoldedText fold = foldText(text);
    if (fold.shown.size() > kWholeTextLength) {
        addMarkdownSlices(list, block, fold.shown);
    } else {
        block.insert(QStringLiteral("text"), fold.shown);
        list.add(block.value(QStringLiteral("id")).toString(), MessagePart::Kind::text, block);
    }
    if (fold.folded)
        list.add(block.value(QStringLiteral("id")).toString() + QStringLiteral("/fold"), MessagePart::Kind::fold,
            {{"label", fold.foldLabel()}, {"text", text}});
}

void addDisplayBlock(PartList& list, const QVariantMap& block)
{
    const QString kind = block.value(QStringLiteral("kind")).toString();
    const QString blockId = block.value(QStringLiteral("id")).toString();
    if (kind == QLatin1String("code"))
        list.add(blockId, MessagePart::Kind::code, block);
    else if (kind == QLatin1String("image"))
        list.add(blockId, MessagePart::Kind::image, block);
    else
        addTextBlock(list, block);
}

void addMessage(PartList& list, const QModelIndex& row)
{
    const QVariantMap bubble = row.data(ChatMessageListModel::BubbleRole).toMap();
    if (bubble.value(QStringLiteral("hasToolCalls")).toBool())
        list.add(QStringLiteral("tools"), MessagePart::Kind::toolCalls,
            {{"toolGroup", bubble.value(QStringLiteral("toolGroup"))}});
    if (bubble.value(QStringLiteral("isAudio")).toBool())
        list.add(QStringLiteral("audio"), MessagePart::Kind::audio, {{"audio", bubble.value(QStringLiteral("audio"))}});
    for (const QVariant& block : bubble.value(QStringLiteral("blocks")).toList())
        addDisplayBlock(list, block.toMap());
    list.add(QStringLiteral("footer"), MessagePart::Kind::footer,
        {{"showsAnalysisButton", bubble.value(QStringLiteral("showsAnalysisButton"))},
            {"timeText", bubble.value(QStringLiteral("timeText"))},
            {"costText", bubble.value(QStringLiteral("costText"))},
            {"status", bubble.value(QStringLiteral("status"))},
            {"statusSymbol", bubble.value(QStringLiteral("statusSymbol"))},
            {"text", bubble.value(QStringLiteral("text"))},
            {"turnFiles", row.data(ChatMessageListModel::TurnFilesRole)},
            {"changedFilesText", row.data(ChatMessageListModel::ChangedFilesTextRole)}},
        kGapBetweenMessages);
}

} // namespace

QString partKindName(MessagePart::Kind kind)
{
    switch (kind) {
    case MessagePart::Kind::toolCalls: return QStringLiteral("toolCalls");
    case MessagePart::Kind::audio: return QStringLiteral("audio");
    case MessagePart::Kind::text: return QStringLiteral("text");
    case MessagePart::Kind::markdown: return QStringLiteral("markdown");
    case MessagePart::Kind::code: return QStringLiteral("code");
    case MessagePart::Kind::image: return QStringLiteral("image");
    case MessagePart::Kind::footer: return QStringLiteral("footer");
    case MessagePart::Kind::toolGroup: return QStringLiteral("toolGroup");
    case MessagePart::Kind::fold: return QStringLiteral("fold");
    }
    return {};
}

QList<MessagePart> messageParts(const QModelIndex& messageRow)
{
    PartList list;
    list.messageId = messageRow.data(ChatMessageListModel::IdRole).toString();
    list.isUser = messageRow.data(ChatMessageListModel::RoleRole).toString() == QLatin1String("user");
    if (messageRow.data(ChatMessageListModel::KindRole).toString() == QLatin1String("single")) {
        addMessage(list, messageRow);
    } else {
        list.add(QStringLiteral("group"), MessagePart::Kind::toolGroup,
            {{"toolGroup", messageRow.data(ChatMessageListModel::ToolGroupRole)},
                {"showsAnalysisButton", messageRow.data(ChatMessageListModel::ShowsAnalysisButtonRole)}},
            kGapBetweenMessages);
    }
    return list.parts;
}

} // namespace velmo
