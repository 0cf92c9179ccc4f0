#pragma once
// How long ago (or how far ahead) a moment is, as the views write it beside
// threads, files and status lines. Qt has no relative date formatter.
#include <QDateTime>
#include <QString>

namespace velmo {

enum class RelativeDateStyle {
    // Compact rows where space is short: the thread list's activity age, the
    // recent-threads list, a site's "Updated …" line, a saved item's "Saved …".
    // "just now", "5m ago", "3h ago", "2d ago"; ahead: "in 5m", "in 3h", "in 2d".
    abbreviated,
    // Lines that read as a sentence: "Last checked: …", "Last seen: …", a file's
    // "Modified …". "just now", "1 minute ago", "3 hours ago", "yesterday",
    // "3 days ago"; ahead: "in 1 minute", "in 3 hours", "tomorrow", "in 3 days".
    named,
};

// `date` relative to `now` (pass the current time; tests pass a fixed one).
// Less than 60 s either way is "just now"; then whole minutes below 60 min,
// whole hours below 24 h and whole days below 7 days, each rounded down. A
// week or more away gives the date itself in `now`'s time zone: "May 1", with
// the year ("May 1, 2023") when it differs from `now`'s. Empty when either
// moment is invalid.
QString relativeDateText(const QDateTime& date, const QDateTime& now, RelativeDateStyle style);

} // namespace velmo
