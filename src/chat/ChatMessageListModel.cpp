#include "chat/ChatMessageListModel.h"

#include "chat/ChatViewModel.h"
#include "chat/MessagePresentation.h"
#include "chat/ToolCallGroup.h"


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

QList<MessageListRow> ChatMessageListModel::buildRows() const
{
    QList<MessageListRow> rows;
    if (!m_chat)
        return rows;
    const QList<MessageListItem> items = buildMessageListItems(m_chat->messages());
    const TurnFilesCache& cache = m_chat->turnFilesCache();
    rows.reserve(items.size());
    for (const MessageListItem& item : items) {
        // Only a single message closes a turn; a group never shows the summary.
        const bool single = item.kind == MessageListItem::Kind::single;
        rows.append({item, single ? cache.value(item.id) : QList<TouchedFile>()});
    }
    return rows;
}

void ChatMessageListModel::sync()
{
    const int before = count();
    const Applied applied = applyRows(buildRows());
    if (count() != before)
        emit countChanged();
    if (applied == Applied::replaced)
        emit rowsReplaced();
}

} // namespace velmo
