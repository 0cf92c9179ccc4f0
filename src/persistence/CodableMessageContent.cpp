#include "persistence/CodableMessageContent.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo {

CodableMessageContent CodableMessageContent::fromMessageContent(const MessageContent& content)
{
    CodableMessageContent c;
    c.id = content.id();
    if (const auto* b = content.as<TextContent>()) {
        c.type = QStringLiteral("text");
        c.text = b->text;
        c.isStreaming = b->isStreaming;
    } else if (const auto* b = content.as<CodeBlockContent>()) {
        c.type = QStringLiteral("codeBlock");
        c.language = b->language;
        c.code = b->code;
        c.isStreaming = b->isStreaming;
    } else if (const auto* b = content.as<ToolCallContent>()) {
        c.type = QStringLiteral("toolCall");
        c.toolName = b->toolName;
        c.toolInput = b->toolInput;
        c.toolCallStatus = rawValue(b->status);
    } else if (const auto* b = content.as<ToolResultContent>()) {
        c.type = QStringLiteral("toolResult");
        c.toolCallId = b->toolCallId;
        c.output = b->output;
        c.isError = b->isError;
    } else if (const auto* b = content.as<ImageContent>()) {
        c.type = QStringLiteral("image");
        c.imageURL = QString::fromUtf8(b->url.toEncoded());
        c.filename = b->filename;
    }
    return c;
}

std::optional<MessageContent> CodableMessageContent::toMessageContent() const
{
    if (type == QLatin1String("text"))
        return MessageContent(TextContent{id, text.value_or(QString()), isStreaming.value_or(false)});
    if (type == QLatin1String("codeBlock"))
        return MessageContent(CodeBlockContent{id, language, code.value_or(QString()), isStreaming.value_or(false)});
    if (type == QLatin1String("toolCall")) {
        const auto status = toolCallStatus ? toolCallStatusFromRaw(*toolCallStatus) : std::nullopt;
        return MessageContent(ToolCallContent{id, toolName.value_or(QString()), toolInput, status.value_or(ToolCallStatus::completed)});
    }
    if (type == QLatin1String("toolResult"))
        return MessageContent(ToolResultContent{id, toolCallId.value_or(QString()), output, isError.value_or(false)});
    if (type == QLatin1String("image") && imageURL) {
        const QUrl url(*imageURL, QUrl::StrictMode);
        if (imageURL->isEmpty() || !url.isValid())
            return std::nullopt;
        return MessageContent(ImageContent{id, url, url.fileName()});
    }
    return std::nullopt;
}

namespace {

template <typename T>
void put(QJsonObject& json, const char* key, const std::optional<T>& value)
{
    if (value)
        json.insert(QLatin1String(key), *value);
}

// Missing and null read as absent; any other JSON type than the expected one fails.
bool readString(const QJsonObject& json, const char* key, std::optional<QString>* out)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    *out = v.toString();
    return true;
}

bool readBool(const QJsonObject& json, const char* key, std::optional<bool>* out)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isBool())
        return false;
    *out = v.toBool();
    return true;
}

} // namespace

QJsonObject CodableMessageContent::toJson() const
{
    QJsonObject json{{QStringLiteral("type"), type}, {QStringLiteral("id"), id}};
    put(json, "text", text);
    put(json, "isStreaming", isStreaming);
    put(json, "language", language);
    put(json, "code", code);
    put(json, "toolName", toolName);
    put(json, "toolInput", toolInput);
    put(json, "toolCallStatus", toolCallStatus);
    put(json, "toolCallId", toolCallId);
    put(json, "output", output);
    put(json, "isError", isError);
    put(json, "imageURL", imageURL);
    put(json, "filename", filename);
    return json;
}

std::optional<CodableMessageContent> CodableMessageContent::fromJson(const QJsonObject& json)
{
    const QJsonValue type = json.value(QLatin1String("type"));
    const QJsonValue id = json.value(QLatin1String("id"));
    if (!type.isString() || !id.isString())
        return std::nullopt;
    CodableMessageContent c;
    c.type = type.toString();
    c.id = id.toString();
    const bool ok = readString(json, "text", &c.text) && readBool(json, "isStreaming", &c.isStreaming)
        && readString(json, "language", &c.language) && readString(json, "code", &c.code)
        && readString(json, "toolName", &c.toolName) && readString(json, "toolInput", &c.toolInput)
        && readString(json, "toolCallStatus", &c.toolCallStatus) && readString(json, "toolCallId", &c.toolCallId)
        && readString(json, "output", &c.output) && readBool(json, "isError", &c.isError)
        && readString(json, "imageURL", &c.imageURL) && readString(json, "filename", &c.filename);
    if (!ok)
        return std::nullopt;
    return c;
}

QByteArray CodableMessageContent::encodeArray(const QList<CodableMessageContent>& blocks)
{
    QJsonArray array;
    for (const CodableMessageContent& block : blocks)
        array.append(block.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<CodableMessageContent>> CodableMessageContent::decodeArray(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<CodableMessageContent> blocks;
    for (const QJsonValue& item : document.array()) {
        if (!item.isObject())
            return std::nullopt;
        auto block = fromJson(item.toObject());
        if (!block)
            return std::nullopt;
        blocks.append(*block);
    }
    return blocks;
}

} // namespace velmo
