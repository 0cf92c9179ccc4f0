#pragma once
// Colour slots for entity types: related types get slots far apart on a cycle
// of n slots, unrelated ones fall back to a hash of their name, so a type keeps
// the same colour in every memory view.
#include <QHash>
#include <QList>
#include <QString>

namespace velmo {

// djb2 over the name's UTF-8 bytes (start 5381, ×33 + byte, wrapping at 64 bits).
quint64 djb2Hash(const QString& text);

// The slot a type takes without assigned neighbours: djb2 modulo n (n >= 1).
int fallbackPaletteSlot(const QString& typeName, int slotCount);

struct PaletteEntity {
    QString id;
    QString typeName;
};

struct PaletteRelation {
    QString sourceId;
    QString targetId;
};

// Type name → slot in 0..n-1 for the given live entities and relations.
// n < 1 gives an empty map.
QHash<QString, int> assignPaletteSlots(const QList<PaletteEntity>& liveEntities,
                                       const QList<PaletteRelation>& liveRelations, int slotCount);

} // namespace velmo
