#include "rendering/InlineFormatter.h"

namespace velmo {

namespace {

// The next position of one character at or after a start (one the filter
// takes, when there is one). The scan only moves forward, so a found position
// stays the answer until the scan passes it; that keeps a text full of
// unmatched markers linear instead of quadratic.
class NextChar {
public:
    using Filter = bool (*)(QStringView text, qsizetype at);

    NextChar(QStringView text, QChar c, Filter filter = nullptr) : m_text(text), m_char(c), m_filter(filter) {}

    qsizetype from(qsizetype start)
    {
        const bool known = m_searchedFrom >= 0 && start >= m_searchedFrom && (m_found < 0 || start <= m_found);
        if (!known) {
            m_searchedFrom = start;
            m_found = m_text.indexOf(m_char, start);
            while (m_found >= 0 && m_filter && !m_filter(m_text, m_found))
                m_found = m_text.indexOf(m_char, m_found + 1);
        }
        return m_found;
    }

private:
    QStringView m_text;
    QChar m_char;
    Filter m_filter;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// CommonMark's flanking rules for a run of underscores at [from, to): it opens
// emphasis only where it begins a word and closes only where it ends one, so an
// underscore inside a word is a plain character.
bool isSpaceAround(QStringView text, qsizetype at)
{
    return at < 0 || at >= text.size() || text[at].isSpace();
}

bool isPunctuationAround(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size() && (text[at].isPunct() || text[at].isSymbol());
}

bool leftFlanking(QStringView text, qsizetype from, qsizetype to)
{
    return !isSpaceAround(text, to)
        && (!isPunctuationAround(text, to) || isSpaceAround(text, from - 1) || isPunctuationAround(text, from - 1));
}

bool rightFlanking(QStringView text, qsizetype from, qsizetype to)
{
    return !isSpaceAround(text, from - 1)
        && (!isPunctuationAround(text, from - 1) || isSpaceAround(text, to) || isPunctuationAround(text, to));
}

bool underscoresOpen(QStringView text, qsizetype from, qsizetype to)
{
    // Inside a run of underscores nothing opens: the run's first one decided.
    if (from > 0 && text[from - 1] == u'_')
        return false;
    return leftFlanking(text, from, to) && (!rightFlanking(text, from, to) || isPunctuationAround(text, from - 1));
}

bool underscoresClose(QStringView text, qsizetype from, qsizetype to)
{
    return rightFlanking(text, from, to) && (!leftFlanking(text, from, to) || isPunctuationAround(text, to));
}

bool closesSingle(QStringView text, qsizetype at)
{
    return underscoresClose(text, at, at + 1);
}

bool closesDouble(QStringView text, qsizetype at)
{
    return at + 1 < text.size() && text[at + 1] == u'_' && underscoresClose(text, at, at + 2);
}

struct Match {
    qsizetype length = 0; // 0: no match
    InlineRun run;
};

class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text), m_backtick(text, u'`'), m_star(text, u'*'),
          m_underscoreSingle(text, u'_', closesSingle), m_underscoreDouble(text, u'_', closesDouble),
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
            return underscoreEmphasis(i);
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

    // Underscores follow the flanking rules on both ends; `__` needs a `__` that closes.
    Match underscoreEmphasis(qsizetype i)
    {
        if (i + 1 < m_text.size() && m_text[i + 1] == u'_' && underscoresOpen(m_text, i, i + 2)) {
            if (Match bold = delimited(i, 2, m_underscoreDouble, InlineRunKind::bold); bold.length > 0)
                return bold;
        }
        if (!underscoresOpen(m_text, i, i + 1))
            return {};
        return delimited(i, 1, m_underscoreSingle, InlineRunKind::italic);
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
    NextChar m_underscoreSingle;
    NextChar m_underscoreDouble;
    NextChar m_closeBracket;
    NextChar m_closeParen;
};

} // namespace

InlineRuns formatInlineMarkdown(const QString& text)
{
    return Scanner(text).run();
}

} // namespace velmo
