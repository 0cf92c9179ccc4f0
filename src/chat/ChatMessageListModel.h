#pragma once
// The rows of the chat's message list: one per message, with runs of two or
// more tool-only messages folded into one group row. A sync rebuilds only the
// rows from the first message that changed (or whose turn's files did) and
// applies them as one remove, one insert and dataChanged: a streamed change
// costs its own rows, whatever the thread's length, and delegates and the
// scroll position survive. Another thread shown is diffed whole by row id.
#include "chat/ChatViewModel.h"
#include "chat/MessageListItem.h"
#include "chat/TouchedFile.h"

#include "core/KeyedRows.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmo {

// A row: the message (or group) and the files of the turn it closes.
struct MessageListRow {
    MessageListItem item;
    QList<TouchedFile> turnFiles;
    QString rowId() const { return item.id; }
    friend bool operator==(const MessageListRow&, const MessageListRow&) = default;
};

class ChatMessageListModel : public KeyedRows<MessageListRow, &MessageListRow::rowId> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* chat READ chatObject WRITE setChatObject NOTIFY chatChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,           // "single" or "compactedTools"
        RoleRole,           // the message's role; "assistant" for a group
        TextRole,           // the message's text
        BubbleRole,         // the bubble's view map (single rows)
        ToolGroupRole,      // the group's view map (group rows)
        TurnFilesRole,      // the files of the turn this message closes
        ChangedFilesTextRole,
        ShowsAnalysisButtonRole,
    };

    explicit ChatMessageListModel(QObject* parent = nullptr);
    explicit ChatMessageListModel(ChatViewModel* chat, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    QObject* chatObject() const;
    void setChatObject(QObject* chat);
    int count() const { return int(m_rows.size()); }

    // Brings the rows up to the chat's messages and turn files.
    void sync();

signals:
    void chatChanged();
    void countChanged();
    // A sync kept none of the earlier rows: another thread (or the first rows
    // of one) is shown, and the list opens it at its newest row.
    void rowsReplaced();

private:
    // The rows of the chat's messages from `first` on.
    QList<MessageListRow> buildRows(qsizetype first = 0) const;
    // Whether none of the earlier rows was kept.
    bool rebuildAll();
    // The first message whose row may differ from what the rows show, or -1 when none.
    qsizetype firstChangedMessage() const;
    void noteRowStarts(int firstRow, qsizetype firstMessage);

    QPointer<ChatViewModel> m_chat;
    // How many messages the rows show and the chat's count of message
    // changes they follow (none: rows of another chat, or none yet), and
    // where each row's first message stands. The rows keep no list of the
    // chat's: a share would make the chat's next change copy it whole.
    qsizetype m_syncedCount = 0;
    std::optional<quint64> m_messagesGeneration;
    QList<qsizetype> m_rowStarts;
    quint64 m_turnFilesGeneration = 0;

};

} // namespace velmo
