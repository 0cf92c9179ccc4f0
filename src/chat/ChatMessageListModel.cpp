#include "chat/ChatMessageListModel.h"

#include "chat/ChatViewModel.h"

namespace velmo {

ChatMessageListModel::ChatMessageListModel(ChatViewModel* chat, QObject* parent)
    : QAbstractListModel(parent), m_chat(chat)
{
    if (!chat)
        return;
    connect(chat, &ChatViewModel::messagesChanged, this, &ChatMessageListModel::follow);
    follow();
}

int ChatMessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant ChatMessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    switch (role) {
    case IdRole: return m_ids.at(index.row());
    case RoleRole: return m_roles.at(index.row());
    case TextRole: return m_texts.at(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const
{
    return {{IdRole, "messageId"}, {RoleRole, "role"}, {TextRole, "text"}};
}

void ChatMessageListModel::follow()
{
    QStringList ids;
    QStringList roles;
    QStringList texts;
    for (const RichMessage& message : m_chat->messages()) {
        ids << message.id;
        roles << rawValue(message.role);
        texts << message.textContent();
    }
    const qsizetype kept = std::min(ids.size(), m_ids.size());
    if (ids.mid(0, kept) != m_ids.mid(0, kept) || ids.size() < m_ids.size()) {
        beginResetModel();
        m_ids = ids;
        m_roles = roles;
        m_texts = texts;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < kept; ++row) {
        if (texts.at(row) != m_texts.at(row)) {
            m_texts[row] = texts.at(row);
            emit dataChanged(index(int(row)), index(int(row)), {TextRole});
        }
    }
    if (ids.size() > kept) {
        beginInsertRows({}, int(kept), int(ids.size() - 1));
        m_ids = ids;
        m_roles = roles;
        m_texts = texts;
        endInsertRows();
    }
}

} // namespace velmo
