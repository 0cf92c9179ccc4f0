#pragma once
// The seam between the views that show code and the service that colours it.
// Highlighting is asynchronous: a view shows the plain monospaced text first
// and applies the spans when they arrive.
#include <QColor>
#include <QString>
#include <QVector>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmo {

// One coloured stretch of the code, in UTF-16 offsets into `HighlightedCode::code`.
struct HighlightSpan {
    int start = 0;
    int length = 0;
    QColor color;
    bool bold = false;
    bool italic = false;

    bool operator==(const HighlightSpan&) const = default;
};

// Code with its colouring; no spans means plain text in the default code colour.
struct HighlightedCode {
    QString code;
    QVector<HighlightSpan> spans;
    bool isHighlighted = false;

    static HighlightedCode plain(const QString& code);
    bool operator==(const HighlightedCode&) const = default;
};

class CodeHighlighter {
public:
    virtual ~CodeHighlighter() = default;

    // Colours `code` as `language` (as written in a code fence; may be empty).
    // Never fails: an unknown language or a failed worker gives plain text.
    virtual QCoro::Task<HighlightedCode> highlight(QString code, QString language) = 0;

    // The result of an earlier request for the same code and language, without waiting.
    virtual std::optional<HighlightedCode> cached(const QString& code, const QString& language) const = 0;
};

} // namespace velmo
