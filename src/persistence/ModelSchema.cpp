#include "persistence/ModelSchema.h"

#include "core/Iso8601.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

namespace velmo {

int ModelSchema::indexOf(const QString& fieldName) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == fieldName)
            return i;
    return -1;
}

const ModelField* ModelSchema::field(const QString& fieldName) const
{
    const int index = indexOf(fieldName);
    return index < 0 ? nullptr : &fields[index];
}

IndexKey indexKey(const QString& entry)
{
    static const QLatin1String descending(" DESC");
    if (entry.endsWith(descending))
        return {entry.chopped(descending.size()), true};
    return {entry, false};
}

int ModelSchema::uniqueFieldIndex() const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].unique)
            return i;
    return -1;
}

bool ModelSchema::isWellFormed() const
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!identifier.match(className).hasMatch() || fields.isEmpty())
        return false;
    for (const ModelField& f : fields) {
        if (!identifier.match(f.name).hasMatch() || f.name.compare(QLatin1String("pk"), Qt::CaseInsensitive) == 0)
            return false;
        if (f.type == FieldType::reference && !identifier.match(f.targetClass).hasMatch())
            return false;
    }
    for (const QStringList& fieldNames : compositeIndexes) {
        if (fieldNames.isEmpty())
            return false;
        for (const QString& entry : fieldNames)
            if (indexOf(indexKey(entry).field) < 0)
                return false;
    }
    return true;
}

QString storedDateText(const QDateTime& date)
{
    return isoDateTimeText(date);
}

namespace {

QVariant encodeDate(const QVariant& value, bool* ok)
{
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime date = value.toDateTime();
        if (date.isValid())
            return storedDateText(date);
    }
    *ok = false;
    return {};
}

QVariant encodeStringList(const QVariant& value, bool* ok)
{
    if (value.metaType().id() != QMetaType::QStringList) {
        *ok = false;
        return {};
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value.toStringList())).toJson(QJsonDocument::Compact));
}

QVariant encodeUuid(const QVariant& value, bool* ok)
{
    QUuid uuid;
    if (value.metaType().id() == QMetaType::QUuid)
        uuid = value.toUuid();
    else if (value.metaType().id() == QMetaType::QString)
        uuid = QUuid::fromString(value.toString());
    if (uuid.isNull()) {
        *ok = false;
        return {};
    }
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// Qt binds a null QString or QByteArray as SQL NULL; an empty value must stay empty.
QString nonNullText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }
QByteArray nonNullBytes(const QByteArray& bytes) { return bytes.isNull() ? QByteArray("", 0) : bytes; }

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant& value)
{
    return isNumber(value) && value.metaType().id() != QMetaType::Double && value.metaType().id() != QMetaType::Float;
}

} // namespace

QVariant encodeColumn(const ModelField& field, const QVariant& value, bool* ok)
{
    bool localOk = true;
    bool* status = ok ? ok : &localOk;
    *status = true;
    if (!value.isValid())
        return {};
    switch (field.type) {
    case FieldType::text:
    case FieldType::reference:
        if (value.metaType().id() == QMetaType::QString)
            return nonNullText(value.toString());
        break;
    case FieldType::integer:
        if (isInteger(value))
            return value.toLongLong();
        break;
    case FieldType::real:
        if (isNumber(value))
            return value.toDouble();
        break;
    case FieldType::boolean:
        if (value.metaType().id() == QMetaType::Bool)
            return qint64(value.toBool() ? 1 : 0);
        break;
    case FieldType::date:
        return encodeDate(value, status);
    case FieldType::bytes:
        if (value.metaType().id() == QMetaType::QByteArray)
            return nonNullBytes(value.toByteArray());
        break;
    case FieldType::stringList:
        return encodeStringList(value, status);
    case FieldType::uuid:
        return encodeUuid(value, status);
    }
    *status = false;
    return {};
}

QVariant decodeColumn(const ModelField& field, const QVariant& stored)
{
    if (!stored.isValid())
        return {};
    switch (field.type) {
    case FieldType::text:
    case FieldType::reference:
        return nonNullText(stored.toString());
    case FieldType::integer:
        return stored.toLongLong();
    case FieldType::real:
        return stored.toDouble();
    case FieldType::boolean:
        return stored.toLongLong() != 0;
    case FieldType::date: {
        const QString text = stored.toString();
        if (const std::optional<QDateTime> written = readStoredDateTime(text))
            return *written;
        // Older stores and other writers used other ISO forms.
        const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
        return date.isValid() ? QVariant(date.toUTC()) : QVariant();
    }
    case FieldType::bytes:
        return nonNullBytes(stored.toByteArray());
    case FieldType::stringList: {
        QStringList list;
        const QJsonArray array = QJsonDocument::fromJson(stored.toString().toUtf8()).array();
        for (const QJsonValue& item : array)
            list.append(item.toString());
        return list;
    }
    case FieldType::uuid:
        return QUuid::fromString(stored.toString());
    }
    return {};
}

} // namespace velmo
