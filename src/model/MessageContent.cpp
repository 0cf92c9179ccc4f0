#include "model/MessageContent.h"

namespace velmo {

QString MessageContent::id() const
{
    return std::visit([](const auto& block) { return block.id; }, m_block);
}

QJsonObject TextContent::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("text"), text}, {QStringLiteral("isStreaming"), isStreaming}};
}

std::optional<TextContent> TextContent::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue text = json.value(QLatin1String("text"));
    const QJsonValue streaming = json.value(QLatin1String("isStreaming"));
    if (!id.isString() || !text.isString() || !streaming.isBool())
        return std::nullopt;
    return TextContent{id.toString(), text.toString(), streaming.toBool()};
}

QJsonObject CodeBlockContent::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("code"), code}, {QStringLiteral("isStreaming"), isStreaming}};
    if (language)
        json.insert(QStringLiteral("language"), *language);
    return json;
}

std::optional<CodeBlockContent> CodeBlockContent::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue code = json.value(QLatin1String("code"));
    const QJsonValue streaming = json.value(QLatin1String("isStreaming"));
    const QJsonValue language = json.value(QLatin1String("language"));
    if (!id.isString() || !code.isString() || !streaming.isBool())
        return std::nullopt;
    if (!language.isUndefined() && !language.isNull() && !language.isString())
        return std::nullopt;
    CodeBlockContent block{id.toString(), std::nullopt, code.toString(), streaming.toBool()};
    if (language.isString())
        block.language = language.toString();
    return block;
}

} // namespace velmo
