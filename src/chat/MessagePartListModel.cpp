#include "chat/MessagePartListModel.h"

#include "chat/ChatMessageListModel.h"

namespace velmo {

QVariant MessagePartListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MessagePart& part = m_rows.at(index.row());
    switch (role) {
    case PartIdRole: return part.id;
    case MessageIdRole: return part.messageId;
    case PartKindRole: return partKindName(part.kind);
    case IsUserRole: return part.isUser;
    case PartRole: return part.data;
    default: return {};
    }
}

QHash<int, QByteArray> MessagePartListModel::roleNames() const
{
    return {{PartIdRole, "partId"}, {MessageIdRole, "messageId"}, {PartKindRole, "partKind"},
        {IsUserRole, "isUser"}, {PartRole, "part"}};
}

void MessagePartListModel::setSource(ChatMessageListModel* source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            rebuild(from.row(), to.row());
            apply();
        });
        connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            m_partsByMessage.insert(first, last - first + 1, {});
            rebuild(first, last);
            apply();
        });
        connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            m_partsByMessage.remove(first, last - first + 1);
            apply();
        });
        connect(source, &QAbstractItemModel::rowsMoved, this, &MessagePartListModel::resetFromSource);
        connect(source, &QAbstractItemModel::modelReset, this, &MessagePartListModel::resetFromSource);
        connect(source, &QAbstractItemModel::layoutChanged, this, &MessagePartListModel::resetFromSource);
        connect(source, &QObject::destroyed, this, [this] { setSource(nullptr); });
    }
    resetFromSource();
    emit sourceChanged();
}

void MessagePartListModel::resetFromSource()
{
    const int messages = m_source ? m_source->rowCount() : 0;
    m_partsByMessage = QList<QList<MessagePart>>(messages);
    rebuild(0, messages - 1);
    apply();
}

void MessagePartListModel::rebuild(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_partsByMessage[row] = messageParts(m_source->index(row));
}

void MessagePartListModel::apply()
{
    QList<MessagePart> parts;
    for (const QList<MessagePart>& message : std::as_const(m_partsByMessage))
        parts.append(message);
    const int before = count();
    applyRows(parts);
    if (count() != before)
        emit countChanged();
}

} // namespace velmo
