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
    QStringList columns{QStringLiteral("pk INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const ModelField& field : schema.fields)
        columns.append(columnDefinition(schema, field, false));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(schema.className), columns.join(QStringLiteral(", ")));
}

QString addColumn(const ModelSchema& schema, const ModelField& field)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(schema.className), columnDefinition(schema, field, true));
}

QStringList indexesAndTriggers(const ModelSchema& schema)
{
    QStringList statements;
    const QString table = quoted(schema.className);
    for (const ModelField& field : schema.fields) {
        if (field.indexed || field.type == FieldType::reference)
            statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                                  .arg(quoted(schema.className + QLatin1Char('_') + field.name + QStringLiteral("_index")), table,
                                       quoted(field.name)));
        if (!field.isStoreMaintained())
            continue;
        statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                              .arg(quoted(schema.className + QLatin1Char('_') + field.linkedBy + QStringLiteral("_index")), table,
                                   quoted(field.linkedBy)));
        const QString link = QStringLiteral("UPDATE %1 SET %2 = (SELECT \"id\" FROM %3 WHERE \"id\" = NEW.%4) WHERE pk = NEW.pk;")
                                 .arg(table, quoted(field.name), quoted(field.targetClass), quoted(field.linkedBy));
        const QString prefix = schema.className + QLatin1Char('_') + field.name;
        statements.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                              .arg(quoted(prefix + QStringLiteral("_link_insert")), table, link));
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
    QStringList names, marks;
    for (int i : writableFields(schema)) {
        names.append(quoted(schema.fields[i].name));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(schema.className), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateStatement(const ModelSchema& schema, const QList<int>& fields)
{
    QStringList sets;
    for (int i : fields)
        sets.append(quoted(schema.fields[i].name) + QStringLiteral(" = ?"));
    return QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?").arg(quoted(schema.className), sets.join(QStringLiteral(", ")));
}

} // namespace velmo::sql
