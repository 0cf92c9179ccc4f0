#include "chat/MessageListItem.h"

namespace velmo {

namespace {

void flush(QList<RichMessage>& run, QList<MessageListItem>& items)
{
    if (run.size() >= 2)
        items.append({MessageListItem::Kind::compactedTools, QStringLiteral("toolgroup-") + run.front().id, run});
    else if (run.size() == 1)
        items.append({MessageListItem::Kind::single, run.front().id, run});
    run.clear();
}

} // namespace

QList<MessageListItem> buildMessageListItems(const QList<RichMessage>& messages)
{
    QList<MessageListItem> items;
    items.reserve(messages.size());
    QList<RichMessage> run;
    for (const RichMessage& message : messages) {
        if (message.isToolOnly()) {
            run.append(message);
            continue;
        }
        flush(run, items);
        items.append({MessageListItem::Kind::single, message.id, {message}});
    }
    flush(run, items);
    return items;
}

} // namespace velmo
