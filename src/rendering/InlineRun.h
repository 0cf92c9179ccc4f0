#pragma once
// One stretch of formatted chat text. Runs are data: the views turn them into
// character formats of a text document, never into markup.
#include <QList>
#include <QString>
#include <QUrl>

namespace velmo {

enum class InlineRunKind { plain, code, bold, italic, link };

struct InlineRun {
    QString text;
    InlineRunKind kind = InlineRunKind::plain;
    QUrl url; // a link's destination; empty when it does not form a URL

    bool operator==(const InlineRun&) const = default;
};

using InlineRuns = QList<InlineRun>;

} // namespace velmo
