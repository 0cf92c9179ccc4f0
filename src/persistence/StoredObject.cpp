#include "persistence/StoredObject.h"

#include "persistence/ModelContext.h"

namespace velmo {

StoredObject::StoredObject(const ModelSchema& schema)
    : m_schema(&schema)
{
    // Most fields have no default: their values start absent, in one step.
    m_values.resize(schema.fields.size());
    QVariant* values = m_values.data();
    for (qsizetype i = 0; i < schema.fields.size(); ++i)
        if (schema.fields[i].defaultValue.isValid())
            values[i] = schema.fields[i].defaultValue;
}

int StoredObject::requireIndex(const QString& fieldName) const
{
    const int index = m_schema->indexOf(fieldName);
    Q_ASSERT_X(index >= 0, "StoredObject", qPrintable(m_schema->className + QLatin1Char('.') + fieldName));
    return index;
}

QVariant StoredObject::value(const QString& fieldName) const
{
    const int index = m_schema->indexOf(fieldName);
    return index < 0 ? QVariant() : m_values[index];
}

void StoredObject::setValue(const QString& fieldName, const QVariant& value)
{
    const int index = requireIndex(fieldName);
    if (index < 0)
        return;
    // Only an invalid QVariant is absent: a null QString is an empty text.
    const QVariant& normalized = value;
    if (m_values[index].isValid() == normalized.isValid() && m_values[index] == normalized)
        return;
    m_values[index] = normalized;
    if (!m_schema->fields[index].isStoreMaintained())
        m_changed.insert(index);
    if (m_context)
        m_context->objectDidChange(this);
    emit fieldChanged(fieldName);
    emit changed();
}

void StoredObject::refreshFromStore(const FieldValues& values)
{
    bool differs = false;
    for (int i = 0; i < values.size() && i < m_values.size(); ++i) {
        if (m_changed.contains(i) || m_values[i] == values[i])
            continue;
        m_values[i] = values[i];
        differs = true;
        emit fieldChanged(m_schema->fields[i].name);
    }
    if (differs)
        emit changed();
}

QString StoredObject::text(const QString& field) const { return value(field).toString(); }

std::optional<QString> StoredObject::optionalText(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

qint64 StoredObject::integer(const QString& field) const { return value(field).toLongLong(); }

std::optional<qint64> StoredObject::optionalInteger(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

double StoredObject::real(const QString& field) const { return value(field).toDouble(); }

std::optional<double> StoredObject::optionalReal(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

bool StoredObject::boolean(const QString& field) const { return value(field).toBool(); }

std::optional<bool> StoredObject::optionalBoolean(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

QDateTime StoredObject::date(const QString& field) const { return value(field).toDateTime(); }

std::optional<QDateTime> StoredObject::optionalDate(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
}

QByteArray StoredObject::bytes(const QString& field) const { return value(field).toByteArray(); }

std::optional<QByteArray> StoredObject::optionalBytes(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? std::optional<QByteArray>(v.toByteArray()) : std::nullopt;
}

} // namespace velmo
