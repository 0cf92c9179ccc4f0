#pragma once
// The chat's message list as the view lays it out: the rows of a
// ChatMessageListModel, each split into its pieces (see MessagePart). The
// pieces of a changed message are worked out again, those of the others are
// kept, and the view gets row diffs by piece id.
#include "chat/MessagePart.h"
#include "core/KeyedRows.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class ChatMessageListModel;

class MessagePartListModel : public KeyedRows<MessagePart, &MessagePart::id> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmo::ChatMessageListModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PartIdRole = Qt::UserRole + 1,
        MessageIdRole,
        PartKindRole, // partKindName
        IsUserRole,
        PartRole,     // the piece's data map
    };

    using KeyedRows::KeyedRows;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ChatMessageListModel* source() const { return m_source; }
    void setSource(ChatMessageListModel* source);
    int count() const { return int(m_rows.size()); }

signals:
    void sourceChanged();
    void countChanged();

private:
    void resetFromSource();
    void rebuild(int first, int last);
    void apply();

    QPointer<ChatMessageListModel> m_source;
    // The pieces of each source row, in source order.
    QList<QList<MessagePart>> m_partsByMessage;
};

} // namespace velmo
