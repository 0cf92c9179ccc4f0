#include "chat/ChatMessageListModel.h"

#include "chat/ChatViewModel.h"
#include "chat/MessagePresentation.h"
#include "chat/ToolCallGroup.h"

#include <algorithm>


namespace velmo {

ChatMessageListModel::ChatMessageListModel(QObject* parent) : KeyedRows(parent) {}

ChatMessageListModel::ChatMessageListModel(ChatViewModel* chat, QObject* parent) : KeyedRows(parent)
{
    setChat(chat);
}

QVariant ChatMessageListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MessageListRow& row = m_rows.at(index.row());
    const MessageListItem& item = row.item;
    const bool single = item.kind == MessageListItem::Kind::single;
    switch (role) {
    case IdRole: return item.id;
    case KindRole: return single ? QStringLiteral("single") : QStringLiteral("compactedTools");
    case RoleRole: return single ? rawValue(item.message().role) : QStringLiteral("assistant");
    case TextRole: return single ? item.message().textContent() : QString();
    case BubbleRole: return single ? bubbleForView(item.message()) : QVariantMap();
    case ToolGroupRole:
        return single ? QVariantMap() : toolGroupForView(toolCallsOf(item.messages), toolResultsOf(item.messages));
    case TurnFilesRole: return touchedFilesForView(row.turnFiles);
    case ChangedFilesTextRole: return changedFilesText(int(row.turnFiles.size()));
    case ShowsAnalysisButtonRole: return showsAnalysisButton(toolCallsOf(item.messages));
    default: return {};
    }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const
{
    return {{IdRole, "messageId"}, {KindRole, "kind"}, {RoleRole, "role"}, {TextRole, "text"},
        {BubbleRole, "bubble"}, {ToolGroupRole, "toolGroup"}, {TurnFilesRole, "turnFiles"},
        {ChangedFilesTextRole, "changedFilesText"}, {ShowsAnalysisButtonRole, "showsAnalysisButton"}};
}

void ChatMessageListModel::setChat(ChatViewModel* chat)
{
    if (m_chat == chat)
        return;
    if (m_chat)
        disconnect(m_chat, nullptr, this, nullptr);
    m_chat = chat;
    m_messagesGeneration.reset();
    if (chat) {
        connect(chat, &ChatViewModel::messagesChanged, this, &ChatMessageListModel::sync);
        connect(chat, &ChatViewModel::turnFilesCacheChanged, this, &ChatMessageListModel::sync);
    }
    sync();
    emit chatChanged();
}

QObject* ChatMessageListModel::chatObject() const
{
    return m_chat;
}

void ChatMessageListModel::setChatObject(QObject* chat)
{
    setChat(qobject_cast<ChatViewModel*>(chat));
}

QList<MessageListRow> ChatMessageListModel::buildRows(qsizetype first) const
{
    QList<MessageListRow> rows;
    if (!m_chat)
        return rows;
    const QList<RichMessage>& messages = m_chat->messages();
    const QList<MessageListItem> items =
        buildMessageListItems(first == 0 ? messages : messages.sliced(std::min(first, messages.size())));
    const TurnFilesCache& cache = m_chat->turnFilesCache();
    rows.reserve(items.size());
    for (const MessageListItem& item : items) {
        // Only a single message closes a turn; a group never shows the summary.
        const bool single = item.kind == MessageListItem::Kind::single;
        rows.append({item, single ? cache.value(item.id) : QList<TouchedFile>()});
    }
    return rows;
}

void ChatMessageListModel::noteRowStarts(int firstRow, qsizetype firstMessage)
{
    m_rowStarts.resize(firstRow);
    qsizetype start = firstMessage;
    for (int i = firstRow; i < m_rows.size(); ++i) {
        m_rowStarts.append(start);
        start += m_rows[i].item.messages.size();
    }
}

qsizetype ChatMessageListModel::firstChangedMessage() const
{
    const qsizetype count = m_chat->messages().size();
    qsizetype from = -1;
    if (!m_messagesGeneration) {
        from = 0;
    } else if (*m_messagesGeneration != m_chat->messagesGeneration()) {
        // The change just before says where; after several unseen, all may differ.
        from = *m_messagesGeneration + 1 == m_chat->messagesGeneration()
            ? std::min({m_chat->messagesChangedFrom(), m_syncedCount, count}) : 0;
        if (from == count && from == m_syncedCount)
            from = -1;
    }
    if (m_turnFilesGeneration != m_chat->turnFilesGeneration()) {
        // One update of the turn files since these rows: it says where; more: all may differ.
        const qsizetype files = m_turnFilesGeneration + 1 == m_chat->turnFilesGeneration() ? m_chat->turnFilesChangedFrom() : 0;
        from = from < 0 ? files : std::min(from, files);
    }
    return from;
}

bool ChatMessageListModel::rebuildAll()
{
    const Applied applied = applyRows(buildRows());
    noteRowStarts(0, 0);
    return applied == Applied::replaced;
}

void ChatMessageListModel::sync()
{
    const int before = count();
    bool replaced = false;
    if (!m_chat) {
        applyRows({});
        m_syncedCount = 0;
        m_messagesGeneration.reset();
        m_rowStarts.clear();
    } else {
        const qsizetype from = firstChangedMessage();
        m_turnFilesGeneration = m_chat->turnFilesGeneration();
        if (from == 0 || m_rows.isEmpty()) {
            // Another thread, or the first rows of one: matched whole by row id.
            replaced = rebuildAll();
        } else if (from > 0) {
            // The row of the message before the first change may take it in (a
            // run of tool messages grows) or show other turn files.
            const qsizetype anchor = std::min(from, m_syncedCount) - 1;
            const int row = int(std::upper_bound(m_rowStarts.cbegin(), m_rowStarts.cend(), anchor) - m_rowStarts.cbegin()) - 1;
            const qsizetype start = m_rowStarts[row];
            applyTail(row, buildRows(start));
            noteRowStarts(row, start);
        }
        m_syncedCount = m_chat->messages().size();
        m_messagesGeneration = m_chat->messagesGeneration();
    }
    if (count() != before)
        emit countChanged();
    if (replaced)
        emit rowsReplaced();
}

} // namespace velmo
