#pragma once
// The chat's message list as the view lays it out: the rows of a
// ChatMessageListModel, each split into its pieces (see MessagePart). The
// pieces of a changed message are worked out again, those of the others are
// kept, and the view gets row diffs by piece id.
//
// A row keeps what places and diffs it (its id, kind and a revision that
// changes with its data); the data a delegate shows is worked out again from
// the source row when asked for, and kept only for the messages built or
// shown last (a bounded number of pieces). A long day's thread so holds its
// messages once, not again as the maps of every piece it ever showed.
#include "chat/MessagePart.h"
#include "core/KeyedRows.h"

#include <QCache>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class ChatMessageListModel;

// A piece as the list holds it: its data is the message's, made on demand.
struct MessagePartRow {
    QString id;
    QString messageId;
    MessagePart::Kind kind = MessagePart::Kind::text;
    bool isUser = false;
    // Another value whenever the piece's data may differ from what was shown.
    quint64 revision = 0;

    friend bool operator==(const MessagePartRow&, const MessagePartRow&) = default;
};

class MessagePartListModel : public KeyedRows<MessagePartRow, &MessagePartRow::id> {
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

    // The pieces whose data stays made, over the messages built or read last:
    // a few screens of the list's delegates.
    static constexpr int kKeptPieces = 512;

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
    // A message's pieces with the revisions of their rows.
    struct KeptParts {
        QList<MessagePart> parts;
        QList<quint64> revisions;
    };

    void resetFromSource();
    void rebuild(int first, int last);
    void apply();
    // The data of the piece `row` shows, kept or made again from its message.
    QVariantMap partData(const MessagePartRow& row, int partRow) const;
    // The source row of the message a piece row belongs to, or -1.
    int sourceRowOf(const MessagePartRow& row, int partRow) const;
    const KeptParts* keep(const QString& messageId, KeptParts parts) const;

    QPointer<ChatMessageListModel> m_source;
    // The pieces of each source row, in source order.
    QList<QList<MessagePartRow>> m_partsByMessage;
    // The source row of each piece row, as of the last change.
    QList<int> m_messageOfPart;
    mutable QCache<QString, KeptParts> m_kept{kKeptPieces};
    quint64 m_lastRevision = 0;
};

} // namespace velmo
