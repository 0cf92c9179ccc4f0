#include "rendering/InlineFormatter.h"

namespace velmo {

namespace {

// The next position of one character at or after a start. The scan only moves
// forward, so a found position stays the answer until the scan passes it; that
// keeps a text full of unmatched markers linear instead of quadratic.
class NextChar {
public:
    NextChar(QStringView text, QChar c) : m_text(text), m_char(c) {}

    qsizetype from(qsizetype start)
    {
        const bool known = m_searchedFrom >= 0 && start >= m_searchedFrom && (m_found < 0 || start <= m_found);
        if (!known) {
            m_searchedFrom = start;
            m_found = m_text.indexOf(m_char, start);
        }
        return m_found;
    }

private:
    QStringView m_text;
    QChar m_char;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

struct Match {
    qsizetype length = 0; // 0: no match
    InlineRun run;
};

class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text), m_backtick(text, u'`'), m_star(text, u'*'), m_underscore(text, u'_'),
          m_closeBracket(text, u']'), m_closeParen(text, u')')
    {
    }

    InlineRuns run()
    {
        InlineRuns runs;
        qsizetype plainStart = 0;
        qsizetype i = 0;
        while (i < m_text.size()) {
            Match match = matchAt(i);
            if (match.length == 0) {
                ++i;
                continue;
            }
            if (i > plainStart)
                runs.append(InlineRun{m_text.mid(plainStart, i - plainStart).toString(), InlineRunKind::plain, {}});
            runs.append(std::move(match.run));
            i += match.length;
            plainStart = i;
        }
        if (i > plainStart)
            runs.append(InlineRun{m_text.mid(plainStart, i - plainStart).toString(), InlineRunKind::plain, {}});
        return runs;
    }

private:
    // The patterns in order: `code`, **bold**, __bold__, *italic*, _italic_, [link](url).
    Match matchAt(qsizetype i)
    {
        switch (m_text[i].unicode()) {
        case u'`':
            return delimited(i, 1, m_backtick, InlineRunKind::code);
        case u'*':
            return emphasis(i, m_star);
        case u'_':
            return emphasis(i, m_underscore);
        case u'[':
            return link(i);
        default:
            return {};
        }
    }

    Match emphasis(qsizetype i, NextChar& marker)
    {
        const QChar c = m_text[i];
        if (i + 1 < m_text.size() && m_text[i + 1] == c) {
            if (Match bold = delimited(i, 2, marker, InlineRunKind::bold); bold.length > 0)
                return bold;
        }
        return delimited(i, 1, marker, InlineRunKind::italic);
    }

    // `width` marker characters, one or more others, then `width` marker characters.
    Match delimited(qsizetype i, qsizetype width, NextChar& marker, InlineRunKind kind)
    {
        const qsizetype inner = i + width;
        const qsizetype close = marker.from(inner);
        if (close <= inner)
            return {};
        if (width == 2 && (close + 1 >= m_text.size() || m_text[close + 1] != m_text[i]))
            return {};
        return Match{close + width - i, InlineRun{m_text.mid(inner, close - inner).toString(), kind, {}}};
    }

    Match link(qsizetype i)
    {
        const qsizetype closeBracket = m_closeBracket.from(i + 1);
        if (closeBracket <= i + 1 || closeBracket + 1 >= m_text.size() || m_text[closeBracket + 1] != u'(')
            return {};
        const qsizetype destination = closeBracket + 2;
        const qsizetype closeParen = m_closeParen.from(destination);
        if (closeParen <= destination)
            return {};
        InlineRun run{m_text.mid(i + 1, closeBracket - i - 1).toString(), InlineRunKind::link, {}};
        const QUrl url(m_text.mid(destination, closeParen - destination).toString(), QUrl::StrictMode);
        if (url.isValid())
            run.url = url;
        return Match{closeParen + 1 - i, std::move(run)};
    }

    QStringView m_text;
    NextChar m_backtick;
    NextChar m_star;
    NextChar m_underscore;
    NextChar m_closeBracket;
    NextChar m_closeParen;
};

} // namespace

InlineRuns formatInlineMarkdown(const QString& text)
{
    return Scanner(text).run();
}

} // namespace velmo
