#pragma once
// What the ontology loader needs of the object store: the stored layer
// records (one per layer id) and a way to write one. The memory store
// implements it on its MemoryOntologyRecord table.
#include "core/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct OntologyLayerRecord {
    QString id;                       // "builtin", "template:<key>", "org"
    QString version;                  // copied from the document
    std::optional<QString> extendsId; // the document's extends when the record was created
    QByteArray contentJSON;           // the whole layer document
    QDateTime loadedAt;               // creation; never changed
    QDateTime lastModifiedAt;         // creation or last rewrite

    bool operator==(const OntologyLayerRecord&) const = default;
};

class OntologyLayerStore {
public:
    virtual ~OntologyLayerStore() = default;

    // The record with exactly this id, or none. The error is the store's text.
    virtual Result<std::optional<OntologyLayerRecord>, QString> layerRecord(const QString& id) = 0;
    // Every stored record, in the store's order.
    virtual Result<QList<OntologyLayerRecord>, QString> layerRecords() = 0;
    // Inserts the record, or rewrites the one with its id, and saves at once.
    // The error is the store's text; a failed save leaves nothing changed.
    virtual std::optional<QString> saveLayerRecord(const OntologyLayerRecord& record) = 0;
};

} // namespace velmo
