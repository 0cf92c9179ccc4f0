#include "memory/ui/MemoryEntityText.h"

#include <algorithm>

namespace velmo {

QString shortMemoryId(const QString& id, int length)
{
    return id.left(length) + QChar(0x2026);
}

QString entityDisplayTitle(const QString& id, const QString& typeName, const QByteArray& attributesJSON)
{
    const auto attributes = decodeAttributesJSON(attributesJSON);
    if (!attributes.ok())
        return typeName;
    static const char* const keys[] = {"name", "title", "label", "agent_id", "handle", "slug", "id"};
    for (const char* key : keys) {
        const auto value = attributes.value().value(QLatin1String(key));
        if (value.kind() == AnyCodable::Kind::string && !value.toString().isEmpty())
            return value.toString();
    }
    return shortMemoryId(id, 12);
}

bool matchesEntitySearch(const QString& id, const QString& typeName, const QStringList& labels,
                         const QString& loweredSearch)
{
    if (loweredSearch.isEmpty())
        return true;
    const QString text = id + QLatin1Char(' ') + typeName + QLatin1Char(' ') + labels.join(QLatin1Char(' '));
    return text.toLower().contains(loweredSearch);
}

QList<QPair<QString, AnyCodable>> sortedAttributePairs(const QByteArray& attributesJSON)
{
    QList<QPair<QString, AnyCodable>> pairs;
    const auto decoded = decodeAttributesJSON(attributesJSON);
    if (!decoded.ok())
        return pairs;
    for (auto it = decoded.value().cbegin(); it != decoded.value().cend(); ++it)
        pairs.append({it.key(), it.value()});
    // QString compares by UTF-16 units; sorting by code points differs only
    // for surrogates, so compare through UCS-4 to keep the stated order.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first.toUcs4() < b.first.toUcs4(); });
    return pairs;
}

QString otherEndId(const MemoryRelation& relation, const QString& anchorId)
{
    return relation.sourceId == anchorId ? relation.targetId : relation.sourceId;
}

} // namespace velmo
