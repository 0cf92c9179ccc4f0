#include "model/RichMessage.h"

#include "core/RecordId.h"

#include "model/AIMessage.h"

#include <QHash>
#include <QUuid>

namespace velmo {

QString newMessageId()
{
    return newRecordIdText(true);
}

namespace {

bool isUnsettled(const MessageContent& block)
{
    const auto* call = block.as<ToolCallContent>();
    return call && (call->status == ToolCallStatus::pending || call->status == ToolCallStatus::executing);
}

} // namespace

qsizetype settleToolCalls(QList<RichMessage>& messages, qsizetype from)
{
    // Read first: only the messages with a call to settle are written.
    const QList<RichMessage>& read = messages;
    QList<qsizetype> unsettled;
    for (qsizetype i = std::max<qsizetype>(0, from); i < read.size(); ++i)
        for (const MessageContent& block : read[i].content)
            if (isUnsettled(block) && (unsettled.isEmpty() || unsettled.last() != i))
                unsettled.append(i);
    if (unsettled.isEmpty())
        return -1;
    // A call's result comes after it; one that found none there is looked for
    // before it too, so the outcome never depends on where the search began.
    QHash<QString, bool> failedById; // call id -> its result is an error
    const auto readResults = [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            for (const MessageContent& block : read[i].content)
                if (const auto* result = block.as<ToolResultContent>())
                    failedById.insert(result->toolCallId, result->isError);
    };
    readResults(unsettled.first(), read.size());
    bool allFound = true;
    for (const qsizetype i : unsettled)
        for (const MessageContent& block : read[i].content)
            if (isUnsettled(block) && !failedById.contains(block.as<ToolCallContent>()->id))
                allFound = false;
    if (!allFound) {
        QHash<QString, bool> later = std::exchange(failedById, {});
        readResults(0, unsettled.first());
        failedById.insert(later); // the later result wins, as in one pass from the start
    }
    for (const qsizetype i : unsettled) {
        for (MessageContent& block : messages[i].content) {
            if (!isUnsettled(block))
                continue;
            auto* call = block.as<ToolCallContent>();
            const auto result = failedById.constFind(call->id);
            call->status = result == failedById.cend() ? ToolCallStatus::stopped
                : *result                              ? ToolCallStatus::failed
                                                       : ToolCallStatus::completed;
        }
    }
    return unsettled.first();
}

namespace {
constexpr QLatin1String kCompactionPrefix("compaction-");
} // namespace

RichMessage RichMessage::compactionNotice(qsizetype removed, const QDateTime& firstKept)
{
    RichMessage notice = make(QStringLiteral("Earlier messages compacted (%1 messages removed to free context)").arg(removed),
                              MessageRole::assistant, std::nullopt);
    notice.id = QString(kCompactionPrefix) + notice.id;
    notice.timestamp = firstKept.addMSecs(-1);
    return notice;
}

bool RichMessage::isCompactionNotice() const
{
    return id.startsWith(kCompactionPrefix);
}

qsizetype RichMessage::compactedCount() const
{
    if (!isCompactionNotice())
        return 0;
    const QString text = textContent();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    return open < 0 ? 0 : text.mid(open + 1).section(QLatin1Char(' '), 0, 0).toLongLong();
}

bool startsWithTranscriptPrefix(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1String("[USER]:")) || trimmed.startsWith(QLatin1String("[ROOM]:"));
}

RichMessage RichMessage::make(const QString& text, MessageRole role, const std::optional<QString>& sessionId)
{
    RichMessage message;
    message.id = newMessageId();
    message.role = role;
    message.timestamp = QDateTime::currentDateTimeUtc();
    message.content.append(TextContent{newMessageId(), text, false});
    message.status = MessageStatus::completed;
    message.sessionId = sessionId;
    return message;
}

RichMessage RichMessage::userMessage(const QString& text, const std::optional<QString>& sessionId)
{
    return make(text, MessageRole::user, sessionId);
}

RichMessage RichMessage::makeUserMessage(const QString& text, const std::optional<QString>& sessionId)
{
    RichMessage message = make(text, MessageRole::user, sessionId);
    message.isAudioMessage = true;
    return message;
}

RichMessage RichMessage::makeUserMessageWithImages(const QString& text, const QList<QUrl>& imageUrls,
                                                   const std::optional<QString>& sessionId)
{
    RichMessage message = make(text, MessageRole::user, sessionId);
    message.content.clear();
    for (const QUrl& url : imageUrls)
        message.content.append(ImageContent{newMessageId(), url, url.fileName()});
    if (!text.isEmpty())
        message.content.append(TextContent{newMessageId(), text, false});
    return message;
}

namespace {

MessageRole roleOf(AIMessage::MessageType type)
{
    switch (type) {
    case AIMessage::MessageType::system: return MessageRole::system;
    case AIMessage::MessageType::user: return MessageRole::user;
    default: return MessageRole::assistant;
    }
}

} // namespace

RichMessage RichMessage::fromAIMessage(const AIMessage& ai)
{
    RichMessage message;
    message.id = ai.id;
    message.timestamp = ai.timestamp;
    message.sessionId = ai.sessionId;
    message.costUsd = ai.costUsd;
    message.durationMs = ai.durationMs;
    message.role = ai.toolResultId ? MessageRole::toolResult : roleOf(ai.type);
    message.status = ai.type == AIMessage::MessageType::error ? MessageStatus::failed : MessageStatus::completed;
    message.isAudioMessage = startsWithTranscriptPrefix(ai.content);
    if (!ai.content.isEmpty())
        message.content.append(TextContent{newMessageId(), ai.content, false});
    for (const AIToolCall& call : ai.toolCalls)
        message.content.append(ToolCallContent{call.id, call.name, call.input.displaySummary(), ToolCallStatus::executing});
    if (ai.toolResultId)
        message.content.append(ToolResultContent{newMessageId(), *ai.toolResultId, ai.content, ai.isError});
    return message;
}

QString RichMessage::textContent() const
{
    QString text;
    for (const MessageContent& block : content)
        if (const auto* t = block.as<TextContent>())
            text += t->text;
    return text;
}

bool RichMessage::isToolOnly() const
{
    if (role == MessageRole::toolResult)
        return true;
    if (content.isEmpty())
        return false;
    for (const MessageContent& block : content) {
        switch (block.kind()) {
        case MessageContent::Kind::text:
            if (!block.as<TextContent>()->text.trimmed().isEmpty())
                return false;
            break;
        case MessageContent::Kind::codeBlock:
        case MessageContent::Kind::image:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace velmo
