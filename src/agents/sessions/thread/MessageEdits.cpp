#include "agents/sessions/thread/MessageEdits.h"

#include <algorithm>

namespace velmo {

void MessageEdits::note(qsizetype first)
{
    first = std::max<qsizetype>(0, first);
    ++m_revision;
    while (!m_spans.isEmpty()) {
        Span& top = m_spans.last();
        if (top.first >= first) {
            m_spans.removeLast();
            continue;
        }
        if (top.last() >= first) // a run reaching past `first` keeps its edits before it
            top.lastRevision = top.firstRevision + quint64(first - top.first) - 1;
        break;
    }
    if (!m_spans.isEmpty()) {
        Span& top = m_spans.last();
        if (top.run && top.lastRevision + 1 == m_revision && top.last() + 1 == first) {
            top.lastRevision = m_revision;
            return;
        }
    }
    m_spans.append({m_revision, m_revision, first, true});
    if (m_spans.size() > kKeptSpans)
        mergeDensest();
}

void MessageEdits::mergeDensest()
{
    // The neighbours that cover the fewest revisions together: old, sparse
    // edits keep their place, a burst of them becomes a few spans.
    qsizetype at = 0;
    quint64 narrowest = std::numeric_limits<quint64>::max();
    for (qsizetype i = 0; i + 1 < m_spans.size(); ++i) {
        const quint64 width = m_spans[i + 1].lastRevision - m_spans[i].firstRevision;
        if (width < narrowest) {
            narrowest = width;
            at = i;
        }
    }
    m_spans[at] = {m_spans[at].firstRevision, m_spans[at + 1].lastRevision, m_spans[at].first, false};
    m_spans.remove(at + 1);
}

qsizetype MessageEdits::firstChangeSince(quint64 since) const
{
    if (since >= m_revision)
        return kUnchanged;
    const auto span = std::upper_bound(m_spans.cbegin(), m_spans.cend(), since,
                                       [](quint64 revision, const Span& s) { return revision < s.lastRevision; });
    if (span == m_spans.cend())
        return kUnchanged;
    if (span->run && since >= span->firstRevision)
        return span->first + qsizetype(since + 1 - span->firstRevision);
    return span->first;
}

} // namespace velmo
