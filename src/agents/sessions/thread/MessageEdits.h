#pragma once
// Where a thread's messages changed, by revision: each edit raises the
// revision and notes the first message it may have changed (an insert or a
// remove moves those after it too). A reader that noted the revision it last
// read asks from which message on the list may differ since, at the cost of
// the log's few entries and never of the messages, so a sync or a save costs
// what changed, not the thread's length. The log keeps a bounded number of
// spans: where edits are dense, neighbouring spans are merged, and a merged
// span answers its earliest message, a little more work for a reader that
// old but never a change missed.
#include <QList>
#include <limits>

namespace velmo {

class MessageEdits {
public:
    // Nothing changed since.
    static constexpr qsizetype kUnchanged = std::numeric_limits<qsizetype>::max();
    static constexpr qsizetype kKeptSpans = 128;

    quint64 revision() const { return m_revision; }
    // An edit that may have changed the messages from `first` on.
    void note(qsizetype first);
    // The first message that may differ from the list as it stood at `since`, or kUnchanged.
    qsizetype firstChangeSince(quint64 since) const;

private:
    // The edits `firstRevision`..`lastRevision`: a run, each one message on
    // from `first` (appends), or, merged, all counted from `first`.
    struct Span {
        quint64 firstRevision;
        quint64 lastRevision;
        qsizetype first;
        bool run;
        qsizetype last() const { return run ? first + qsizetype(lastRevision - firstRevision) : first; }
    };
    void mergeDensest();

    quint64 m_revision = 0;
    // Oldest first. A span covers only messages after those of the one
    // before: an edit hides every older one from its message on, as any
    // reader before those asks from the later edit's message anyway.
    QList<Span> m_spans;
};

} // namespace velmo
