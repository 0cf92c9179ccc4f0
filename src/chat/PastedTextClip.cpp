#include "chat/PastedTextClip.h"

namespace velmo {

PastedTextClip PastedTextClip::make(const QString& text)
{
    return {QUuid::createUuid(), text, int(text.count('\n')) + 1, text.toUtf8().size()};
}

QString PastedTextClip::label() const
{
    const QString prefix = QString::fromUtf8("Pasted text \u00B7 ");
    if (lineCount >= 2)
        return prefix + QString::number(lineCount) + QStringLiteral(" lines");
    return prefix + QString::number(charCount) + QStringLiteral(" chars");
}

QJsonObject PastedTextClip::toJson() const
{
    return {{"id", id.toString(QUuid::WithoutBraces)}, {"text", text}, {"lineCount", lineCount},
            {"charCount", double(charCount)}};
}

std::optional<PastedTextClip> PastedTextClip::fromJson(const QJsonObject& json)
{
    const QUuid id = QUuid::fromString(json.value("id").toString());
    if (id.isNull() || !json.value("text").isString())
        return std::nullopt;
    PastedTextClip clip = make(json.value("text").toString());
    clip.id = id;
    return clip;
}

} // namespace velmo
