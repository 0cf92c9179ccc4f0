#include "persistence/SqlText.h"

namespace velmo::sql {

QString quoted(const QString& identifier)
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {

QString columnType(FieldType type)
{
    switch (type) {
    case FieldType::integer:
    case FieldType::boolean: return QStringLiteral("INTEGER");
    case FieldType::real: return QStringLiteral("REAL");
    case FieldType::bytes: return QStringLiteral("BLOB");
    default: return QStringLiteral("TEXT");
    }
}

QString literal(const ModelField& field)
{
    const QVariant encoded = encodeColumn(field, field.defaultValue);
    if (!encoded.isValid())
        return QStringLiteral("NULL");
    if (encoded.metaType().id() == QMetaType::LongLong)
        return QString::number(encoded.toLongLong());
    if (encoded.metaType().id() == QMetaType::Double)
        return QString::number(encoded.toDouble(), 'g', 17);
    QString text = encoded.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString columnDefinition(const ModelSchema& schema, const ModelField& field, bool forAlter)
{
    QString def = quoted(field.name) + QLatin1Char(' ') + columnType(field.type);
    if (!field.optional && !field.isStoreMaintained())
        def += QStringLiteral(" NOT NULL");
    if (field.unique && !forAlter)
        def += QStringLiteral(" UNIQUE");
    if (field.defaultValue.isValid())
        def += QStringLiteral(" DEFAULT ") + literal(field);
    if (field.type == FieldType::reference) {
        Q_UNUSED(schema);
        // The parent's unique field is "id" by convention of every referenced class.
        def += QStringLiteral(" REFERENCES %1(\"id\") ON DELETE %2 DEFERRABLE INITIALLY DEFERRED")
                   .arg(quoted(field.targetClass),
                        field.onDelete == DeleteRule::cascade ? QStringLiteral("CASCADE") : QStringLiteral("SET NULL"));
    }
    return def;
}

} // namespace

QString createTable(const ModelSchema& schema)
{
    QStringList columns{schema.stableKeys ? QStringLiteral("pk INTEGER PRIMARY KEY AUTOINCREMENT")
                                          : QStringLiteral("pk INTEGER PRIMARY KEY")};
    for (const ModelField& field : schema.fields)
        columns.append(columnDefinition(schema, field, false));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(schema.className), columns.join(QStringLiteral(", ")));
}

QString addColumn(const ModelSchema& schema, const ModelField& field)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(schema.className), columnDefinition(schema, field, true));
}

namespace {

// A descending key is named apart, so that a store made with the ascending
// index drops it and builds this one.
QString indexName(const ModelSchema& schema, const QStringList& fields)
{
    QStringList parts;
    for (const QString& entry : fields) {
        const IndexKey key = indexKey(entry);
        parts.append(key.descending ? key.field + QStringLiteral("_desc") : key.field);
    }
    return schema.className + QLatin1Char('_') + parts.join(QLatin1Char('_')) + QStringLiteral("_index");
}

bool leadsCompositeIndex(const ModelSchema& schema, const QString& field)
{
    for (const QStringList& fields : schema.compositeIndexes)
        if (!fields.isEmpty() && indexKey(fields.first()).field == field)
            return true;
    return false;
}

} // namespace

QList<QStringList> declaredIndexes(const ModelSchema& schema)
{
    QList<QStringList> indexes;
    const auto add = [&](const QString& field) {
        if (!leadsCompositeIndex(schema, field) && !indexes.contains(QStringList{field}))
            indexes.append(QStringList{field});
    };
    for (const ModelField& field : schema.fields) {
        if (field.indexed || field.type == FieldType::reference)
            add(field.name);
        if (field.isStoreMaintained())
            add(field.linkedBy);
    }
    indexes += schema.compositeIndexes;
    return indexes;
}

QStringList declaredIndexNames(const ModelSchema& schema)
{
    QStringList names;
    for (const QStringList& fields : declaredIndexes(schema))
        names.append(indexName(schema, fields));
    return names;
}

bool isStoreIndexName(const ModelSchema& schema, const QString& name)
{
    return name.startsWith(schema.className + QLatin1Char('_')) && name.endsWith(QLatin1String("_index"));
}

QStringList indexesAndTriggers(const ModelSchema& schema)
{
    QStringList statements;
    const QString table = quoted(schema.className);
    for (const QStringList& fields : declaredIndexes(schema)) {
        QStringList columns;
        for (const QString& entry : fields) {
            const IndexKey key = indexKey(entry);
            columns.append(key.descending ? quoted(key.field) + QStringLiteral(" DESC") : quoted(key.field));
        }
        statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                              .arg(quoted(indexName(schema, fields)), table, columns.join(QStringLiteral(", "))));
    }
    for (const ModelField& field : schema.fields) {
        if (!field.isStoreMaintained())
            continue;
        const QString link = QStringLiteral("UPDATE %1 SET %2 = (SELECT \"id\" FROM %3 WHERE \"id\" = NEW.%4) WHERE pk = NEW.pk;")
                                 .arg(table, quoted(field.name), quoted(field.targetClass), quoted(field.linkedBy));
        const QString prefix = schema.className + QLatin1Char('_') + field.name;
        // Inserts through the store write the link themselves; the trigger
        // serves rows inserted without it. Triggers are replaced at every
        // open so that a store keeps the current definition.
        const QString insertTrigger = quoted(prefix + QStringLiteral("_link_insert"));
        statements.append(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(insertTrigger));
        statements.append(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL AND NEW.%4 IS NOT NULL BEGIN %5 END")
                              .arg(insertTrigger, table, quoted(field.name), quoted(field.linkedBy), link));
        statements.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 END")
                              .arg(quoted(prefix + QStringLiteral("_link_update")), quoted(field.linkedBy), table, link));
        statements.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN UPDATE %3 SET %4 = NEW.\"id\" WHERE %5 = NEW.\"id\"; END")
                              .arg(quoted(prefix + QStringLiteral("_link_target")), quoted(field.targetClass), table,
                                   quoted(field.name), quoted(field.linkedBy)));
    }
    return statements;
}

QList<int> writableFields(const ModelSchema& schema)
{
    QList<int> indexes;
    for (int i = 0; i < schema.fields.size(); ++i)
        if (!schema.fields[i].isStoreMaintained())
            indexes.append(i);
    return indexes;
}

QString selectColumns(const ModelSchema& schema)
{
    QStringList columns{QStringLiteral("pk")};
    for (const ModelField& field : schema.fields)
        columns.append(quoted(field.name));
    return columns.join(QStringLiteral(", "));
}

QString insertStatement(const ModelSchema& schema)
{
    // Parameters are numbered (?1 for the first writable field), so a kept
    // reference reads its link field's parameter instead of a second binding.
    const QList<int> writable = writableFields(schema);
    QStringList names, marks;
    for (int i = 0; i < writable.size(); ++i) {
        names.append(quoted(schema.fields[writable[i]].name));
        marks.append(QStringLiteral("?%1").arg(i + 1));
    }
    // A kept reference is written in the insert from its link field's value,
    // instead of by a trigger's update of the new row.
    for (const ModelField& field : schema.fields) {
        if (!field.isStoreMaintained())
            continue;
        names.append(quoted(field.name));
        marks.append(QStringLiteral("(SELECT \"id\" FROM %1 WHERE \"id\" = ?%2)")
                         .arg(quoted(field.targetClass))
                         .arg(writable.indexOf(schema.indexOf(field.linkedBy)) + 1));
    }
    QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(schema.className), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // A record whose unique value is stored already is left for an update:
    // the insert reports no change instead of failing.
    if (const int unique = schema.uniqueFieldIndex(); unique >= 0)
        text += QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(quoted(schema.fields[unique].name));
    return text;
}

QString updateStatement(const ModelSchema& schema, const QList<int>& fields)
{
    QStringList sets;
    for (int i : fields)
        sets.append(quoted(schema.fields[i].name) + QStringLiteral(" = ?"));
    return QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?").arg(quoted(schema.className), sets.join(QStringLiteral(", ")));
}

} // namespace velmo::sql
