#include "agents/providers/ClaudeMessageParser.h"

#include "core/LooseJsonFields.h"
#include "agents/providers/ToolInputDecoder.h"
#include "agents/providers/ToolResultText.h"
#include "core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace velmo {

namespace {

using Type = AIMessage::MessageType;
using loosejson::text;

// The blocks of the event's "message.content" when it is a list of objects.
QList<QJsonObject> contentBlocks(const QJsonObject& event)
{
    const QJsonValue message = event.value(QLatin1String("message"));
    if (!message.isObject())
        return {};
    return loosejson::objectList(message.toObject(), "content").value_or(QList<QJsonObject>{});
}

AIToolCall decodeToolUse(const QJsonObject& block)
{
    AIToolCall call;
    call.name = text(block, "name").value_or(QString()); // nameless: no call to show
    call.id = text(block, "id").value_or(newUuidText());
    const QJsonValue input = block.value(QLatin1String("input"));
    if (input.isObject())
        call.input = decodeToolInput(call.name, input.toObject(), ToolInputSource::claude);
    return call;
}

void fillAssistant(const QJsonObject& event, AIMessage& message)
{
    for (const QJsonObject& block : contentBlocks(event)) {
        const auto type = text(block, "type");
        if (type == QLatin1String("text")) {
            if (auto value = text(block, "text"))
                message.content += *value;
        } else if (type == QLatin1String("tool_use")) {
            message.toolCalls.append(decodeToolUse(block));
        }
    }
}

// A tool result's "content": text, or (from MCP tools) a list of blocks.
QString toolResultText(const QJsonValue& content)
{
    return content.isString() ? content.toString() : toolResultBlocksText(content.toArray());
}

void fillUser(const QJsonObject& event, AIMessage& message)
{
    for (const QJsonObject& block : contentBlocks(event)) {
        if (text(block, "type") != QLatin1String("tool_result"))
            continue;
        message.toolResultId = text(block, "tool_use_id");
        message.content = toolResultText(block.value(QLatin1String("content")));
        message.isError = block.value(QLatin1String("is_error")).toBool();
    }
}

void fillResult(const QJsonObject& event, AIMessage& message)
{
    message.content = text(event, "result").value_or(QString());
    const QJsonValue cost = event.value(QLatin1String("total_cost_usd"));
    if (cost.isDouble())
        message.costUsd = cost.toDouble();
    message.durationMs = loosejson::integer(event, "duration_ms");
    message.isError = event.value(QLatin1String("is_error")).toBool();
    if (message.costUsd)
        logInfo(ai) << QString::asprintf("parser: session cost: $%.4f", *message.costUsd);
    if (message.durationMs)
        logInfo(ai) << QStringLiteral("parser: session duration: %1ms").arg(*message.durationMs);
}

void fillError(const QJsonObject& event, AIMessage& message)
{
    const QJsonValue error = event.value(QLatin1String("error"));
    const QString unknown = QStringLiteral("Unknown CLI error");
    message.content = error.isObject() ? text(error.toObject(), "message").value_or(unknown)
                                       : text(event, "message").value_or(unknown);
    logError(ai) << QStringLiteral("parser: CLI error received: %1").arg(message.content);
}

} // namespace

std::optional<QString> ClaudeMessageParser::extractSessionId(const QJsonObject& event) const
{
    return text(event, "session_id");
}

std::optional<AIMessage> ClaudeMessageParser::parse(const QString& line) const
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return parseObject(document.object());
}

QList<AIMessage> ClaudeMessageParser::parseEvent(const QJsonObject& event) const
{
    auto message = parseObject(event);
    return message ? QList<AIMessage>{*message} : QList<AIMessage>{};
}

std::optional<AIMessage> ClaudeMessageParser::parseObject(const QJsonObject& event) const
{
    const QString eventType = text(event, "type").value_or(QStringLiteral("system"));

    AIMessage message;
    message.type = messageTypeFromRaw(eventType).value_or(Type::system);
    if (eventType == QLatin1String("assistant"))
        fillAssistant(event, message);
    else if (eventType == QLatin1String("user"))
        fillUser(event, message);
    else if (eventType == QLatin1String("result"))
        fillResult(event, message);
    else if (eventType == QLatin1String("error"))
        fillError(event, message);

    if (eventType == QLatin1String("system") && message.content.isEmpty() && message.toolCalls.isEmpty())
        return std::nullopt;
    message.id = text(event, "uuid").value_or(newUuidText());
    message.timestamp = QDateTime::currentDateTimeUtc(); // local time would read the zone file every call
    message.sessionId = text(event, "session_id");
    return message;
}

} // namespace velmo
