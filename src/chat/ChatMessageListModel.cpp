#include "chat/ChatMessageListModel.h"

#include "chat/ChatViewModel.h"
#include "chat/MessagePresentation.h"
#include "chat/ToolCallGroup.h"

#include <QSet>

namespace velmo {

ChatMessageListModel::ChatMessageListModel(QObject* parent) : QAbstractListModel(parent) {}

ChatMessageListModel::ChatMessageListModel(ChatViewModel* chat, QObject* parent) : QAbstractListModel(parent)
{
    setChat(chat);
}

int ChatMessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatMessageListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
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

void ChatMessageListModel::setNewestFirst(bool newestFirst)
{
    if (m_newestFirst == newestFirst)
        return;
    // The whole order turns over: the one change that is a reset.
    beginResetModel();
    m_newestFirst = newestFirst;
    m_rows = buildRows();
    endResetModel();
    emit newestFirstChanged();
}

QList<ChatMessageListModel::Row> ChatMessageListModel::buildRows() const
{
    QList<Row> rows;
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
    if (m_newestFirst)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

bool ChatMessageListModel::updateInPlace(const QList<Row>& rows)
{
    if (rows.size() != m_rows.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].item.id != m_rows[i].item.id)
            return false;
    for (int i = 0; i < rows.size(); ++i) {
        if (!(m_rows[i] == rows[i])) {
            m_rows[i] = rows[i];
            emit dataChanged(index(i), index(i));
        }
    }
    return true;
}

void ChatMessageListModel::sync()
{
    const QList<Row> rows = buildRows();
    // Streaming changes rows but not their order: no id sets needed.
    if (updateInPlace(rows))
        return;
    const int before = int(m_rows.size());
    removeMissing(rows);
    const bool replaced = m_rows.isEmpty() && !rows.isEmpty();
    QSet<QString> present;
    present.reserve(m_rows.size());
    for (const Row& row : std::as_const(m_rows))
        present.insert(row.item.id);
    for (int i = 0; i < rows.size();) {
        if (i < m_rows.size() && m_rows[i].item.id == rows[i].item.id) {
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
            ++i;
            continue;
        }
        if (present.contains(rows[i].item.id)) {
            int from = i + 1;
            while (m_rows[from].item.id != rows[i].item.id)
                ++from;
            moveUp(from, i);
            continue; // the moved row is compared on the next pass
        }
        int end = i + 1;
        while (end < rows.size() && !present.contains(rows[end].item.id))
            ++end;
        insertBlock(i, rows.mid(i, end - i));
        i = end;
    }
    if (m_rows.size() != before)
        emit countChanged();
    if (replaced)
        emit rowsReplaced();
}

void ChatMessageListModel::removeMissing(const QList<Row>& rows)
{
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    for (const Row& row : rows)
        wanted.insert(row.item.id);
    // Bottom up, one signal per contiguous run.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (wanted.contains(m_rows[last].item.id)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(m_rows[first - 1].item.id))
            --first;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

void ChatMessageListModel::insertBlock(int at, const QList<Row>& rows)
{
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_rows.insert(at + i, rows[i]);
    endInsertRows();
}

void ChatMessageListModel::moveUp(int from, int to)
{
    // Only ever moves a later row up to `to`.
    beginMoveRows({}, from, from, {}, to);
    m_rows.move(from, to);
    endMoveRows();
}

} // namespace velmo
