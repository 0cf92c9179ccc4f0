#pragma once
// Reads the rows of one fetch into field values. What each column holds is
// worked out once per fetch rather than per row, and a short text that
// repeats from row to row (a thread's id, a role, a status) is handed out as
// the text read before instead of being decoded and allocated again.
#include "persistence/FieldValues.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

namespace velmo {

struct ModelField;
struct ModelSchema;
class SqliteStatement;

class StoredRowReader {
public:
    // Columns 1 to n of the rows read hold the schema's fields in order.
    explicit StoredRowReader(const ModelSchema& schema);

    // The current row's field values into `values`, which holds one value
    // per field: equal to what readStoredColumn gives for each column.
    void read(const SqliteStatement& row, FieldValues& values);

private:
    // A text read lately, with the bytes it was read from.
    struct RecentText {
        QByteArray utf8;
        QString text;
    };
    // Enough for the values a column takes turns with (a user's and an
    // assistant's role); a column with more is only decoded as usual.
    static constexpr int kRecentTexts = 4;

    struct Column {
        const ModelField* field = nullptr;
        bool textual = false; // text and references: the text is the value
        bool repeats = false; // may hold one value in many rows
        int recentCount = 0;
        int nextRecent = 0;   // the entry a new text replaces
        RecentText recent[kRecentTexts];
    };
    QVariant readColumn(Column& column, const SqliteStatement& row, int index);
    static QVariant decodedText(Column& column, QByteArrayView utf8);

    QVarLengthArray<Column, 16> m_columns;
};

} // namespace velmo
