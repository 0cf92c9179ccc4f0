#pragma once
// The chat's messages as a list for the views: one row per message with its
// id, role and text. Streaming updates the last row in place and new messages
// are inserted, so delegates and the scroll position survive; only a switch to
// another thread replaces the rows.
#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

namespace velmo {

class ChatViewModel;

class ChatMessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, RoleRole, TextRole };

    explicit ChatMessageListModel(ChatViewModel* chat, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void follow();

    QPointer<ChatViewModel> m_chat;
    // What the rows show now, to tell an append or an in-place change from a new thread.
    QStringList m_ids;
    QStringList m_roles;
    QStringList m_texts;
};

} // namespace velmo
