#pragma once
// The texts and rules the inspector's entity views derive from stored records:
// row titles, short ids, the search match and attribute pairs.
#include "memory/store/MemoryRecords.h"

#include <QList>
#include <QPair>
#include <QString>

namespace velmo {

// The first `length` characters of an id and "…", even when the id is shorter.
QString shortMemoryId(const QString& id, int length = 8);
// The first non-empty text among name, title, label, agent_id, handle, slug and
// id in the attributes; else the first 12 characters of the id and "…"; the
// type name when the attributes cannot be decoded.
QString entityDisplayTitle(const QString& id, const QString& typeName, const QByteArray& attributesJSON);
// The id, type and labels against `loweredSearch`, already folded to lower case.
bool matchesEntitySearch(const QString& id, const QString& typeName, const QStringList& labels,
                         const QString& loweredSearch);
// The attributes sorted by name (code points); empty when they cannot be decoded.
QList<QPair<QString, AnyCodable>> sortedAttributePairs(const QByteArray& attributesJSON);
QString otherEndId(const MemoryRelation& relation, const QString& anchorId);

} // namespace velmo
