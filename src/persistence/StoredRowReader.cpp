#include "persistence/StoredRowReader.h"

#include "core/Iso8601.h"
#include "persistence/ModelSchema.h"
#include "persistence/SqliteStatement.h"
#include "persistence/StoredColumn.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace velmo {

namespace {

// Names, ids and enumerations are short; a longer text is taken to be one
// row's own, not worth keeping a copy of to compare with.
constexpr qsizetype kRepeatableBytes = 96;

} // namespace

StoredRowReader::StoredRowReader(const ModelSchema& schema)
{
    m_columns.resize(schema.fields.size());
    for (qsizetype i = 0; i < schema.fields.size(); ++i) {
        const ModelField& field = schema.fields[i];
        Column& column = m_columns[i];
        column.field = &field;
        column.textual = field.type == FieldType::text || field.type == FieldType::reference;
        column.repeats = column.textual && !field.unique; // a unique value never comes twice
    }
}

void StoredRowReader::read(const SqliteStatement& row, FieldValues& values)
{
    Q_ASSERT(values.size() == m_columns.size());
    QVariant* out = values.data();
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        QVariant value = readColumn(m_columns[i], row, int(i + 1));
        out[i].swap(value); // a move would destroy the value it replaces and the emptied one apart
    }
}

QVariant StoredRowReader::readColumn(Column& column, const SqliteStatement& row, int index)
{
    // The view's text is read once, and only for the storage the store writes;
    // anything else goes the general way.
    const int stored = row.storageClass(index);
    if (stored == SQLITE_NULL)
        return {};
    if (stored == SQLITE_TEXT && column.textual)
        return decodedText(column, row.utf8(index));
    if (stored == SQLITE_TEXT && column.field->type == FieldType::date)
        if (const std::optional<QDateTime> written = readStoredDateTime(row.utf8(index)))
            return *written;
    return readStoredColumn(*column.field, row, index, stored);
}

QVariant StoredRowReader::decodedText(Column& column, QByteArrayView utf8)
{
    const bool repeatable = column.repeats && utf8.size() <= kRepeatableBytes;
    if (repeatable) {
        for (int i = 0; i < column.recentCount; ++i) {
            const QByteArray& seen = column.recent[i].utf8;
            if (seen.size() == utf8.size() && std::memcmp(seen.constData(), utf8.data(), size_t(utf8.size())) == 0)
                return column.recent[i].text;
        }
    }
    // An empty text reads as empty, never null.
    QString text = utf8.isEmpty() ? QString(QLatin1StringView("")) : QString::fromUtf8(utf8);
    if (!repeatable)
        return text;
    RecentText& entry = column.recent[column.nextRecent];
    column.nextRecent = (column.nextRecent + 1) % kRecentTexts;
    column.recentCount = std::min(column.recentCount + 1, kRecentTexts);
    entry.utf8.resize(utf8.size()); // reuses the buffer kept from earlier rows
    std::memcpy(entry.utf8.data(), utf8.data(), size_t(utf8.size()));
    entry.text = text;
    return text;
}

} // namespace velmo
