#pragma once
// One object of a stored model class. It holds the record's values (its
// backing data) in field order; a write marks the field changed and notifies
// observers, and the next save of its context writes the changed fields.
// Within one context there is exactly one object per stored record, so two
// references are equal exactly when they stand for the same record.
#include "persistence/FieldSet.h"
#include "persistence/FieldValues.h"
#include "persistence/ModelSchema.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <memory>
#include <optional>

namespace velmo {

class ModelContext;

// Create objects with std::make_shared (contexts hold them by shared_ptr).
class StoredObject : public QObject, public std::enable_shared_from_this<StoredObject> {
    Q_OBJECT
public:
    explicit StoredObject(const ModelSchema& schema);

    const ModelSchema& schema() const { return *m_schema; }
    QString className() const { return m_schema->className; }
    // The record's identity in the store; 0 until the object is saved.
    qint64 persistentId() const { return m_persistentId; }
    ModelContext* context() const { return m_context; }
    bool isDeleted() const { return m_deleted; }
    bool hasChanges() const { return !m_changed.isEmpty(); }

    // Generic access by field name; an invalid QVariant is an absent value.
    Q_INVOKABLE QVariant value(const QString& fieldName) const;
    void setValue(const QString& fieldName, const QVariant& value);

signals:
    // Any stored property changed (the NOTIFY signal of every property).
    void changed();
    void fieldChanged(const QString& fieldName);

protected:
    QString text(const QString& field) const;
    std::optional<QString> optionalText(const QString& field) const;
    qint64 integer(const QString& field) const;
    std::optional<qint64> optionalInteger(const QString& field) const;
    double real(const QString& field) const;
    std::optional<double> optionalReal(const QString& field) const;
    bool boolean(const QString& field) const;
    std::optional<bool> optionalBoolean(const QString& field) const;
    QDateTime date(const QString& field) const;
    std::optional<QDateTime> optionalDate(const QString& field) const;
    QByteArray bytes(const QString& field) const;
    std::optional<QByteArray> optionalBytes(const QString& field) const;

    template <typename T>
    void setOptional(const QString& field, const std::optional<T>& value)
    {
        setValue(field, value ? QVariant::fromValue(*value) : QVariant());
    }

private:
    friend class ModelContext;
    int requireIndex(const QString& fieldName) const;
    // Replaces unchanged fields with freshly read values, notifying on differences.
    void refreshFromStore(const FieldValues& values);

    const ModelSchema* m_schema;
    FieldValues m_values;
    FieldSet m_changed;
    qint64 m_persistentId = 0;
    ModelContext* m_context = nullptr;
    bool m_deleted = false;
};

template <typename T>
using Stored = std::shared_ptr<T>;

} // namespace velmo
