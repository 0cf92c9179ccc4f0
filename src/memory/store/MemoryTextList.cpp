#include "memory/store/MemoryTextList.h"

#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace velmo {

namespace {

// The texts of a list exactly as the plain form below writes it, `["a","b"]`;
// nothing for any other bytes, which go through Qt's reader.
std::optional<QStringList> plainListFrom(QByteArrayView json)
{
    if (json == "[]")
        return QStringList();
    if (json.size() < 4 || !json.startsWith("[\"") || !json.endsWith("\"]"))
        return std::nullopt;
    QStringList items;
    qsizetype at = 1;
    while (true) {
        // at: the opening quote of an item
        qsizetype end = at + 1;
        while (end < json.size() && isPlainJsonTextByte(json[end]))
            ++end;
        if (end >= json.size() || json[end] != '"')
            return std::nullopt;
        items.append(QString::fromLatin1(json.data() + at + 1, end - at - 1));
        if (end + 1 == json.size() - 1)
            return items; // the closing bracket follows
        if (json[end + 1] != ',' || json[end + 2] != '"')
            return std::nullopt;
        at = end + 2;
    }
}

} // namespace

QString memoryTextListJSON(const QStringList& items)
{
    // Ids and labels are plain texts: their list is written by hand, as
    // Qt's compact writer would write it.
    if (items.isEmpty())
        return QStringLiteral("[]");
    if (std::all_of(items.cbegin(), items.cend(), [](const QString& item) { return isPlainJsonText(item); })) {
        qsizetype size = 1 + 3 * items.size();
        for (const auto& item : items)
            size += item.size();
        QString text;
        text.reserve(size);
        for (const auto& item : items) {
            text += text.isEmpty() ? u'[' : u',';
            text += u'"';
            text += item;
            text += u'"';
        }
        text += u']';
        return text;
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact));
}

QStringList memoryTextListFrom(QByteArrayView json)
{
    if (auto plain = plainListFrom(json))
        return *plain;
    QStringList items;
    for (const auto& item : QJsonDocument::fromJson(json.toByteArray()).array())
        items.append(item.toString());
    return items;
}

} // namespace velmo
