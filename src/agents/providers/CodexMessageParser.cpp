#include "agents/providers/CodexMessageParser.h"

#include "core/LooseJsonFields.h"
#include "agents/providers/ToolInputDecoder.h"
#include "agents/providers/ToolResultText.h"
#include "core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>

namespace velmo {

namespace {

using Type = AIMessage::MessageType;
// A line stands for one or two messages mostly: they stay off the heap.
using Messages = QVarLengthArray<AIMessage, 2>;
using loosejson::objectList;

// The text under `key` (a field of another type counts as absent), read in
// place: every line reads several fields, and copying each value first costs
// about as much as finding it.
std::optional<QString> textField(const QJsonObject& object, QLatin1StringView key)
{
    const auto found = object.constFind(key);
    return found != object.constEnd() && found->isString() ? std::optional(found->toString()) : std::nullopt;
}

// Field names are literals: their length is known without counting.
template <std::size_t N>
std::optional<QString> textField(const QJsonObject& object, const char (&key)[N])
{
    return textField(object, QLatin1StringView(key, qsizetype(N - 1)));
}

std::optional<QString> nonEmptyText(const QJsonObject& object, QLatin1StringView key)
{
    auto value = textField(object, key);
    return value && !value->isEmpty() ? value : std::nullopt;
}

template <std::size_t N>
std::optional<QString> nonEmptyText(const QJsonObject& object, const char (&key)[N])
{
    return nonEmptyText(object, QLatin1StringView(key, qsizetype(N - 1)));
}

// The first text among `keys`; later keys are looked up only while none is found.
template <typename... Keys>
std::optional<QString> firstText(const QJsonObject& object, const Keys&... keys)
{
    std::optional<QString> found;
    ((found = textField(object, keys)) || ...);
    return found;
}

// A line's one message, moved in rather than copied from an initializer list.
Messages only(AIMessage message)
{
    Messages messages;
    messages.append(std::move(message));
    return messages;
}

template <std::size_t N>
std::optional<double> number(const QJsonObject& object, const char (&key)[N])
{
    const auto found = object.constFind(QLatin1StringView(key, qsizetype(N - 1)));
    return found != object.constEnd() && found->isDouble() ? std::optional(found->toDouble()) : std::nullopt;
}

// A whole number within the signed 64-bit range (see wholeInt64).
template <std::size_t N>
std::optional<qint64> integerField(const QJsonObject& object, const char (&key)[N])
{
    const auto found = object.constFind(QLatin1StringView(key, qsizetype(N - 1)));
    return found != object.constEnd() ? wholeInt64(QJsonValue(*found)) : std::nullopt;
}

// The object under `key`, when the field is one.
template <std::size_t N>
std::optional<QJsonObject> objectField(const QJsonObject& object, const char (&key)[N])
{
    const auto found = object.constFind(QLatin1StringView(key, qsizetype(N - 1)));
    return found != object.constEnd() && found->isObject() ? std::optional(found->toObject()) : std::nullopt;
}

QString sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys.join(QStringLiteral(", "));
}

class EventParser {
public:
    EventParser(const QJsonObject& event, std::optional<QString> sessionId)
        : m_event(event), m_sessionId(std::move(sessionId)) {}

    Messages dispatch() const;

private:
    AIMessage message(Type type, const QString& content = {}) const { return messageWithId(newUuidText(), type, content); }
    AIMessage messageWithId(QString id, Type type, const QString& content) const
    {
        AIMessage m;
        m.id = std::move(id);
        m.type = type;
        m.content = content;
        m.timestamp = QDateTime::currentDateTimeUtc(); // local time would read the zone file every call
        m.sessionId = m_sessionId;
        return m;
    }
    AIMessage toolCallMessage(const AIToolCall& call) const
    {
        AIMessage m = message(Type::assistant);
        m.toolCalls.append(call);
        return m;
    }
    AIMessage resultMessage(const QString& resultId, const QString& content, bool failed = false) const
    {
        AIMessage m = message(Type::user, content);
        m.toolResultId = resultId;
        m.isError = failed;
        return m;
    }

    Messages itemStarted() const;
    Messages itemCompleted() const;
    Messages toolCall(const QJsonObject& item) const;
    Messages commandResult(const QJsonObject& item) const;
    Messages fileOperationResult(const QJsonObject& item, const QString& itemType) const;
    Messages fileChange(const QJsonObject& item, bool completed) const;
    Messages mcpToolResult(const QJsonObject& item) const;
    Messages functionCallOutput(const QJsonObject& item) const;
    Messages messageItem(const QJsonObject& item) const;
    Messages errorItem(const QJsonObject& item) const;
    Messages turnCompleted() const;
    Messages turnFailed() const;
    Messages doneEvent() const;
    Messages errorEvent() const;
    Messages messageEvent() const;
    Messages fallbackText(const QJsonObject& event) const;

    const QJsonObject& m_event; // the parser lives only while one event is read
    std::optional<QString> m_sessionId;
};

Type typeForRole(const QString& role)
{
    if (role == QLatin1String("user"))
        return Type::user;
    if (role == QLatin1String("system"))
        return Type::system;
    return Type::assistant;
}

// A new id is drawn only for an item without one.
QString itemId(const QJsonObject& item)
{
    if (auto id = textField(item, "id"))
        return *id;
    return newUuidText();
}

bool isFileOperation(const QString& type)
{
    return type == QLatin1String("file_read") || type == QLatin1String("file_write")
        || type == QLatin1String("file_edit");
}

QString fileToolName(const QString& type)
{
    if (type == QLatin1String("file_read"))
        return QStringLiteral("Read");
    if (type == QLatin1String("file_write"))
        return QStringLiteral("Write");
    return QStringLiteral("Edit");
}

bool isTextBlock(const std::optional<QString>& type)
{
    return type == QLatin1String("text") || type == QLatin1String("output_text");
}

// A message item's content blocks: their texts one after another, each block logged.
QString messageBlocksText(const QList<QJsonObject>& blocks)
{
    logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("content (array): %1 blocks").arg(blocks.size());
    QString joined;
    for (const QJsonObject& block : blocks) {
        logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("block: ") + QString::fromUtf8(QJsonDocument(block).toJson(QJsonDocument::Compact));
        const auto type = textField(block, "type");
        if (!type)
            continue;
        logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("block type: ") + *type;
        const auto blockText = textField(block, "text");
        if (isTextBlock(type) && blockText) {
            logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("extracted text: ") + blockText->left(200);
            joined += *blockText;
        }
    }
    return joined;
}

// An MCP tool's answer: its content blocks, or a text.
std::optional<QString> mcpResultText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().isEmpty() ? std::nullopt : std::optional(value.toString());
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (const QJsonValue blocks = object.value(QLatin1String("content")); blocks.isArray()) {
        const QString joined = toolResultBlocksText(blocks.toArray());
        return joined.isEmpty() ? std::nullopt : std::optional(joined);
    }
    return nonEmptyText(object, "text");
}

// The changed files of a file_change item: one Edit call (and result) each.
QList<QPair<QString, QString>> changedFiles(const QJsonObject& item)
{
    QList<QPair<QString, QString>> files; // path, kind
    for (const QJsonObject& change : objectList(item, "changes").value_or(QList<QJsonObject>{}))
        if (auto path = textField(change, "path"))
            files.append({*path, textField(change, "kind").value_or(QStringLiteral("update"))});
    return files;
}

// The tool reports a call that failed, or that was refused, by the item's status.
bool reportsFailure(const QJsonObject& item)
{
    const auto status = textField(item, "status");
    return status == QLatin1String("failed") || status == QLatin1String("declined");
}

QString changeCallId(const QString& id, qsizetype index, qsizetype count)
{
    return count == 1 ? id : QStringLiteral("%1:%2").arg(id).arg(index);
}

Messages EventParser::dispatch() const
{
    const QString type = textField(m_event, "type").value_or(QStringLiteral("unknown"));
    logDebug(ai) << QStringLiteral("codex.parser: message type: ") + type;
    if (type == QLatin1String("thread.started")) {
        logDebug(ai) << QStringLiteral("codex.parser: thread started");
        return {};
    }
    if (type == QLatin1String("turn.started"))
        return {};
    if (type == QLatin1String("item.started") || type == QLatin1String("item.updated"))
        return itemStarted();
    if (type == QLatin1String("item.completed"))
        return itemCompleted();
    if (type == QLatin1String("turn.completed"))
        return turnCompleted();
    if (type == QLatin1String("turn.failed"))
        return turnFailed();
    if (type == QLatin1String("error"))
        return errorEvent();
    if (type == QLatin1String("message"))
        return messageEvent();
    if (type == QLatin1String("done"))
        return doneEvent();
    logDebug(ai) << QStringLiteral("codex.parser: unknown event type: ") + type;
    return fallbackText(m_event);
}

Messages EventParser::itemStarted() const
{
    const std::optional<QJsonObject> itemObject = objectField(m_event, "item");
    if (!itemObject) {
        logDebug(ai) << QStringLiteral("codex.parser: item.started without item object");
        return {};
    }
    const QJsonObject& item = *itemObject;
    const QString type = textField(item, "type").value_or(QStringLiteral("unknown"));
    const QString id = itemId(item);
    logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("item.started: type=%1, id=%2").arg(type, id);
    if (type == QLatin1String("command_execution")) {
        AIToolCall call{id, QStringLiteral("Bash"), {}};
        const QString command = textField(item, "command").value_or(QStringLiteral("Running command..."));
        logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("command starting: ") + command.left(100);
        call.input.command = CodexMessageParser::stripShellWrapper(command);
        call.input.description = QStringLiteral("Executing command");
        return only(toolCallMessage(call));
    }
    if (isFileOperation(type)) {
        const QString name = fileToolName(type);
        AIToolCall call{id, name, {}};
        call.input.filePath = firstText(item, "path", "file_path").value_or(QStringLiteral("file"));
        logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("file operation starting: %1 on %2").arg(type, *call.input.filePath);
        call.input.description = name + QStringLiteral(" file");
        return only(toolCallMessage(call));
    }
    if (type == QLatin1String("file_change"))
        return fileChange(item, false);
    if (type == QLatin1String("mcp_tool_call") || type == QLatin1String("function_call")
        || type == QLatin1String("tool_call"))
        return toolCall(item);
    logDebug(ai) << QStringLiteral("codex.parser: unknown item.started type: ") + type;
    return {};
}

Messages EventParser::itemCompleted() const
{
    logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("item.completed keys: ") + sortedKeys(m_event);
    const std::optional<QJsonObject> itemObject = objectField(m_event, "item");
    if (!itemObject) {
        logWarning(ai) << QStringLiteral("codex.parser: item.completed without item object, trying fallback");
        return fallbackText(m_event);
    }
    const QJsonObject& item = *itemObject;
    const QString type = textField(item, "type").value_or(QStringLiteral("unknown"));
    logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("item type: %1, role: %2").arg(type, textField(item, "role").value_or(QStringLiteral("none")));
    if (type == QLatin1String("message") || type == QLatin1String("agent_message"))
        return messageItem(item);
    if (type == QLatin1String("reasoning")) {
        if (auto reasoning = nonEmptyText(item, "text")) {
            logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("reasoning: ") + reasoning->left(100);
            return only(message(Type::system, *reasoning));
        }
        return {};
    }
    if (type == QLatin1String("command_execution"))
        return commandResult(item);
    if (isFileOperation(type))
        return fileOperationResult(item, type);
    if (type == QLatin1String("file_change"))
        return fileChange(item, true);
    if (type == QLatin1String("function_call") || type == QLatin1String("tool_call"))
        return toolCall(item);
    if (type == QLatin1String("mcp_tool_call"))
        return mcpToolResult(item);
    if (type == QLatin1String("function_call_output") || type == QLatin1String("tool_result"))
        return functionCallOutput(item);
    if (type == QLatin1String("error"))
        return errorItem(item);
    logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("unknown item type: %1, trying text extraction").arg(type);
    if (auto itemText = nonEmptyText(item, "text"))
        return only(message(Type::assistant, *itemText));
    return messageItem(item);
}

Messages EventParser::toolCall(const QJsonObject& item) const
{
    const QString name = firstText(item, "name", "tool", "function").value_or(QString()); // nameless: no call to show
    auto id = firstText(item, "id", "call_id");
    logDebug(ai) << QStringLiteral("codex.parser: tool call: ") + name;
    QJsonObject arguments;
    const QJsonValue raw = item.value(QLatin1String("arguments"));
    if (raw.isString())
        arguments = QJsonDocument::fromJson(raw.toString().toUtf8()).object();
    else if (raw.isObject())
        arguments = raw.toObject();
    AIToolCall call{id ? *id : newUuidText(), name, decodeToolInput(name, arguments, ToolInputSource::codex)};
    return only(toolCallMessage(call));
}

Messages EventParser::commandResult(const QJsonObject& item) const
{
    const QString output = textField(item, "aggregated_output").value_or(QString());
    const qint64 exitCode = integerField(item, "exit_code").value_or(-1);
    logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("command completed: exit=%1, output=%2 chars").arg(exitCode).arg(output.size());
    logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("command completed: %1, exit=%2, output=%3 chars")
                  .arg(textField(item, "command").value_or(QString()).left(50))
                  .arg(exitCode)
                  .arg(output.size());
    return only(resultMessage(itemId(item), output, reportsFailure(item)));
}

Messages EventParser::fileOperationResult(const QJsonObject& item, const QString& itemType) const
{
    const QString path = firstText(item, "path", "file_path").value_or(QString());
    const QString content = firstText(item, "content", "output").value_or(QString());
    logInfo(ai) << QStringLiteral("codex.parser: %1 completed: %2, status=%3")
                  .arg(itemType, path, textField(item, "status").value_or(QStringLiteral("completed")));
    return only(resultMessage(itemId(item), content.isEmpty() ? QStringLiteral("Completed: ") + path : content,
                              reportsFailure(item)));
}

Messages EventParser::fileChange(const QJsonObject& item, bool completed) const
{
    const QString id = itemId(item);
    const auto files = changedFiles(item);
    Messages messages;
    if (!completed) {
        AIMessage calls = message(Type::assistant);
        for (qsizetype i = 0; i < files.size(); ++i) {
            AIToolCall call{changeCallId(id, i, files.size()), QStringLiteral("Edit"), {}};
            call.input.filePath = files[i].first;
            call.input.description = QStringLiteral("Edit file");
            calls.toolCalls.append(call);
        }
        if (!calls.toolCalls.isEmpty())
            messages.append(std::move(calls));
        return messages;
    }
    const QString status = textField(item, "status").value_or(QStringLiteral("completed"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString verb = status == QLatin1String("completed") ? QStringLiteral("Completed: ")
                                                                  : status + QStringLiteral(": ");
        messages.append(resultMessage(changeCallId(id, i, files.size()), verb + files[i].first, reportsFailure(item)));
    }
    return messages;
}

// An error item is the tool's warning within a turn that goes on (a model it
// has no metadata for, a setting it ignores), not the turn's failure, which
// comes as an error event or a failed turn: its text is logged as a warning.
// It makes no message: the tool repeats it in every exec, and a message would
// also go to the model with the conversation of every later turn.
Messages EventParser::errorItem(const QJsonObject& item) const
{
    if (const std::optional<QString> text = nonEmptyText(item, "message"))
        logWarning(ai) << QStringLiteral("codex.parser: warning from the tool: ") + *text;
    return {};
}

Messages EventParser::mcpToolResult(const QJsonObject& item) const
{
    std::optional<QString> content = mcpResultText(item.value(QLatin1String("result")));
    if (!content)
        content = textField(item, "error");
    // The real tool reports a failed call as {"error": {"message": ...}}.
    const QJsonValue error = item.value(QLatin1String("error"));
    if (!content && error.isObject())
        content = textField(error.toObject(), "message");
    const bool failed = reportsFailure(item) || error.isObject() || (error.isString() && !error.toString().isEmpty());
    return only(resultMessage(itemId(item), content.value_or(QString()), failed));
}

Messages EventParser::functionCallOutput(const QJsonObject& item) const
{
    AIMessage m = message(Type::user, firstText(item, "output", "content").value_or(QString()));
    m.toolResultId = firstText(item, "call_id", "tool_call_id");
    return only(std::move(m));
}

Messages EventParser::messageItem(const QJsonObject& item) const
{
    const QString role = textField(item, "role").value_or(QStringLiteral("assistant"));
    logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("item keys: ") + sortedKeys(item);
    QString content;
    if (auto value = textField(item, "text")) {
        content = *value;
        logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("text field: ") + content.left(200);
    } else if (auto string = textField(item, "content")) {
        content = *string;
        logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("content (string): ") + content.left(200);
    } else if (auto blocks = objectList(item, "content")) {
        content = messageBlocksText(*blocks);
    } else if (item.value(QLatin1String("formatted")).isObject()) {
        const QJsonObject formatted = item.value(QLatin1String("formatted")).toObject();
        logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("formatted keys: ") + sortedKeys(formatted);
        content = firstText(formatted, "transcript", "text").value_or(QString());
    } else {
        logWarning(ai) << QStringLiteral("codex.parser: item has no recognized content field");
    }
    if (content.isEmpty() && role == QLatin1String("assistant")) {
        logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("skipping empty assistant message (role=%1)").arg(role);
        return {};
    }
    logDebug(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("message content: ") + content.left(100) + QStringLiteral("...");
    return only(message(typeForRole(role), content));
}

Messages EventParser::turnCompleted() const
{
    std::optional<double> cost;
    std::optional<qint64> duration;
    if (const std::optional<QJsonObject> usageObject = objectField(m_event, "usage")) {
        const QJsonObject& usage = *usageObject;
        cost = number(usage, "total_cost");
        if (!cost)
            cost = number(usage, "cost_usd");
        duration = integerField(usage, "duration_ms");
        if (!duration)
            duration = integerField(usage, "total_duration");
        if (logCategory(LogChannel::ai).isInfoEnabled()) { // the counts serve only the log line
            const auto input = integerField(usage, "input_tokens");
            const auto output = integerField(usage, "output_tokens");
            if (input && output)
                logInfo(ai) << QStringLiteral("codex.parser: ") + QStringLiteral("tokens: input=%1, output=%2").arg(*input).arg(*output);
        }
    }
    if (!cost) {
        const QJsonObject response = m_event.value(QLatin1String("response")).toObject();
        cost = number(response.value(QLatin1String("usage")).toObject(), "total_cost");
    }
    if (cost)
        logInfo(ai) << "codex.parser: " << QString::asprintf("turn cost: $%.4f", *cost);
    logInfo(ai) << QStringLiteral("codex.parser: turn completed, emitting result message");
    AIMessage result = message(Type::result);
    result.costUsd = cost;
    result.durationMs = duration;
    return only(std::move(result));
}

// A failed turn is reported, then ends like any other.
Messages EventParser::turnFailed() const
{
    const QJsonValue error = m_event.value(QLatin1String("error"));
    QString reason = QStringLiteral("Unknown error");
    if (error.isObject())
        reason = textField(error.toObject(), "message").value_or(reason);
    else if (error.isString())
        reason = error.toString();
    logError(ai) << QStringLiteral("codex.parser: turn failed: ") + reason;
    Messages messages;
    messages.append(message(Type::error, reason));
    messages.append(message(Type::result));
    return messages;
}

Messages EventParser::doneEvent() const
{
    AIMessage result = message(Type::result, textField(m_event, "result").value_or(QString()));
    const QJsonObject usage = m_event.value(QLatin1String("usage")).toObject();
    result.costUsd = number(usage, "total_cost");
    if (!result.costUsd)
        result.costUsd = number(usage, "cost_usd");
    result.durationMs = integerField(usage, "duration_ms");
    if (!result.durationMs)
        result.durationMs = integerField(usage, "duration");
    return only(std::move(result));
}

Messages EventParser::errorEvent() const
{
    QString reason = firstText(m_event, "message", "error").value_or(QString());
    if (reason.isNull())
        reason = textField(m_event.value(QLatin1String("error")).toObject(), "message").value_or(QStringLiteral("Unknown error"));
    logError(ai) << QStringLiteral("codex.parser: error: ") + reason;
    return only(message(Type::error, reason));
}

Messages EventParser::messageEvent() const
{
    const QString content = textField(m_event, "content").value_or(QString());
    if (content.isEmpty())
        return {};
    const Type type = typeForRole(textField(m_event, "role").value_or(QStringLiteral("assistant")));
    return only(messageWithId(itemId(m_event), type, content));
}

Messages EventParser::fallbackText(const QJsonObject& event) const
{
    for (const char* key : {"content", "text", "message"}) {
        if (auto value = nonEmptyText(event, QLatin1StringView(key)))
            return only(messageWithId(itemId(event), Type::assistant, *value));
    }
    return {};
}

} // namespace

QString CodexMessageParser::stripShellWrapper(const QString& command)
{
    for (const char* prefix : {"/bin/zsh -lc ", "/bin/zsh -c ", "/bin/bash -lc ", "/bin/bash -c ", "sh -c ", "bash -c ",
                               "zsh -c "}) {
        if (command.startsWith(QLatin1String(prefix)))
            return command.mid(qsizetype(qstrlen(prefix)));
    }
    return command;
}

std::optional<QString> CodexMessageParser::extractSessionId(const QJsonObject& event) const
{
    return firstText(event, "session_id", "thread_id", "id", "conversation_id");
}

QList<AIMessage> CodexMessageParser::parseAll(const QString& line) const
{
    logDebug(ai) << QStringLiteral("codex.parser: raw: ") + line.left(500);
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    if (!document.isObject()) {
        logDebug(ai) << QStringLiteral("codex.parser: failed to parse line: ") + line.left(100);
        return {};
    }
    return parseEvent(document.object());
}

QList<AIMessage> CodexMessageParser::parseEvent(const QJsonObject& event) const
{
    return parseEvent(event, extractSessionId(event));
}

QList<AIMessage> CodexMessageParser::parseEvent(const QJsonObject& event, std::optional<QString> sessionId) const
{
    QList<AIMessage> messages;
    parseEvent(event, std::move(sessionId), [&messages](AIMessage&& message) { messages.append(std::move(message)); });
    return messages;
}

void CodexMessageParser::parseEvent(const QJsonObject& event, std::optional<QString> sessionId,
                                    const std::function<void(AIMessage&&)>& take) const
{
    for (AIMessage& message : EventParser(event, std::move(sessionId)).dispatch())
        take(std::move(message));
}

std::optional<AIMessage> CodexMessageParser::parse(const QString& line) const
{
    const QList<AIMessage> messages = parseAll(line);
    return messages.isEmpty() ? std::nullopt : std::optional(messages.first());
}

} // namespace velmo
