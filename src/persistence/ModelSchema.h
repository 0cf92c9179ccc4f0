#pragma once
// What a stored model class tells the store about itself: its name (also its
// table), its fields in declaration order, and how to make an object for it.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace velmo {

class StoredObject;

// In-memory value types: text QString, integer qint64, real double, boolean
// bool, date QDateTime (stored as ISO 8601 UTC text with milliseconds), bytes
// QByteArray, stringList QStringList (stored as a JSON array), uuid QUuid
// (stored as upper-case text), reference the target record's unique key text.
enum class FieldType { text, integer, real, boolean, date, bytes, stringList, uuid, reference };

enum class DeleteRule { nullify, cascade };

struct ModelField {
    QString name;
    FieldType type = FieldType::text;
    bool optional = false;
    bool unique = false;   // never repeats within the class; inserting an equal value updates that record
    bool indexed = false;  // fetched by often; gets an index
    QVariant defaultValue; // written into new objects and used for rows that lack the column

    // For references: the class pointed to (by its unique field) and what
    // deleting that record does to this one.
    QString targetClass;
    DeleteRule onDelete = DeleteRule::nullify;
    // When set, the store keeps the reference in step with this field of the
    // same object (which holds the target's unique value); objects never write it.
    QString linkedBy;

    bool isStoreMaintained() const { return type == FieldType::reference && !linkedBy.isEmpty(); }
};

struct ModelSchema {
    QString className;
    QList<ModelField> fields;
    // Makes an empty object of the class; a plain StoredObject when unset.
    std::function<std::shared_ptr<StoredObject>()> make;
    // Fields fetched together (equality on the first, order by the next),
    // each list one index; a single-field index on a list's first field is
    // then left out, as this one serves it. A field listed as "<name> DESC"
    // is kept largest first, so that a read ordered by it descending (equal
    // values in stored order, as every fetch breaks ties) needs no sort.
    QList<QStringList> compositeIndexes;
    // Record keys are never reused after a delete (AUTOINCREMENT). Classes
    // whose records are never deleted, or never held by key, can do without:
    // each insert then writes one page less.
    bool stableKeys = true;

    int indexOf(const QString& fieldName) const;
    const ModelField* field(const QString& fieldName) const;
    // The class's unique field, or -1.
    int uniqueFieldIndex() const;
    // Names are plain identifiers, so they can stand in SQL text unchanged.
    bool isWellFormed() const;
};

// One entry of a composite index: the field, and whether it is kept in
// descending order ("timestamp DESC").
struct IndexKey {
    QString field;
    bool descending = false;
};
IndexKey indexKey(const QString& entry);

// Column encoding: the value as bound to and read from SQLite. An invalid
// QVariant is SQL NULL (an absent value); callers pass an invalid QVariant
// for a NULL column. `ok` turns false for a value that
// does not fit the field's type.
QVariant encodeColumn(const ModelField& field, const QVariant& value, bool* ok = nullptr);
QVariant decodeColumn(const ModelField& field, const QVariant& stored);

// "2026-01-02T03:04:05.006Z": the stored text of a date.
QString storedDateText(const QDateTime& date);

} // namespace velmo
