#pragma once
// One row of the chat's message list: a single message, or a run of two or
// more consecutive tool-only messages folded into one group.
#include "model/RichMessage.h"

#include <QList>
#include <QString>

namespace velmo {

struct MessageListItem {
    enum class Kind { single, compactedTools };

    Kind kind = Kind::single;
    // The row's identity: the message id, or "toolgroup-" + the run's first message id.
    QString id;
    QList<RichMessage> messages; // one for `single`, the run in thread order otherwise

    const RichMessage& message() const { return messages.front(); }
    friend bool operator==(const MessageListItem&, const MessageListItem&) = default;
};

// The rows for a thread's messages, in one pass; a trailing run is grouped too.
// A run is folded whole, so the rows from any row's first message on are the
// same as that part of the whole list's rows.
QList<MessageListItem> buildMessageListItems(const QList<RichMessage>& messages);

} // namespace velmo
