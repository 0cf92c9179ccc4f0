#include "memory/store/MemoryTextList.h"

#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace velmo {

namespace {

// Visits the texts of a list exactly as the plain form below writes it,
// `["a","b"]`, as Latin-1 bytes; false (after visiting some) for any other
// bytes, which go through Qt's reader.
template <typename Visit>
bool visitPlainList(QByteArrayView json, Visit visit)
{
    if (json == "[]")
        return true;
    if (json.size() < 4 || !json.startsWith("[\"") || !json.endsWith("\"]"))
        return false;
    qsizetype at = 1;
    while (true) {
        // at: the opening quote of an item
        qsizetype end = at + 1;
        while (end < json.size() && isPlainJsonTextByte(json[end]))
            ++end;
        if (end >= json.size() || json[end] != '"')
            return false;
        visit(json.sliced(at + 1, end - at - 1));
        if (end + 1 == json.size() - 1)
            return true; // the closing bracket follows
        if (json[end + 1] != ',' || json[end + 2] != '"')
            return false;
        at = end + 2;
    }
}

QJsonArray qtListFrom(QByteArrayView json)
{
    return QJsonDocument::fromJson(json.toByteArray()).array();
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
    QStringList items;
    if (visitPlainList(json, [&](QByteArrayView item) { items.append(QString::fromLatin1(item)); }))
        return items;
    items.clear();
    for (const auto& item : qtListFrom(json))
        items.append(item.toString());
    return items;
}

qsizetype memoryTextListSize(QByteArrayView json)
{
    qsizetype size = 0;
    if (visitPlainList(json, [&](QByteArrayView) { ++size; }))
        return size;
    return qtListFrom(json).size();
}

} // namespace velmo
