#include "rendering/highlight/HighlightHtml.h"

#include "rendering/highlight/AtomOneDarkTheme.h"

#include <QHash>

namespace velmo {

namespace {

const QLatin1String kSpanOpen("<span class=\"");
const QLatin1String kSpanClose("</span>");

// The character an entity stands for; highlight.js escapes only & < > " '.
std::optional<QChar> decodeEntity(QStringView entity)
{
    if (entity == u"amp")
        return QChar(u'&');
    if (entity == u"lt")
        return QChar(u'<');
    if (entity == u"gt")
        return QChar(u'>');
    if (entity == u"quot")
        return QChar(u'"');
    if (entity == u"apos")
        return QChar(u'\'');
    if (entity.startsWith(u"#x") || entity.startsWith(u"#X")) {
        bool ok = false;
        const uint value = entity.mid(2).toUInt(&ok, 16);
        if (ok && value <= 0xFFFF)
            return QChar(char16_t(value));
    } else if (entity.startsWith(u'#')) {
        bool ok = false;
        const uint value = entity.mid(1).toUInt(&ok, 10);
        if (ok && value <= 0xFFFF)
            return QChar(char16_t(value));
    }
    return std::nullopt;
}

// Walks the HTML once, keeping the class stack and the style of each depth;
// styles of a class path are remembered, since the same paths repeat a lot.
class HtmlWalker {
public:
    explicit HtmlWalker(const QString& code) : m_code(code)
    {
        m_styles.append(AtomOneDarkTheme::baseStyle());
        m_paths.append(QString());
        m_text.reserve(code.size());
    }

    bool walk(const QString& html)
    {
        const qsizetype length = html.size();
        qsizetype i = 0;
        while (i < length) {
            const QChar c = html[i];
            if (c == u'<') {
                if (!tag(html, i))
                    return false;
            } else if (c == u'&') {
                const qsizetype end = html.indexOf(u';', i);
                if (end < 0)
                    return false;
                const std::optional<QChar> decoded = decodeEntity(QStringView(html).mid(i + 1, end - i - 1));
                if (!decoded)
                    return false;
                append(*decoded);
                i = end + 1;
            } else {
                append(c);
                ++i;
            }
        }
        return m_stack.isEmpty() && m_text == m_code;
    }

    QVector<HighlightSpan> spans() const { return m_spans; }

private:
    bool tag(const QString& html, qsizetype& i)
    {
        if (QStringView(html).mid(i).startsWith(kSpanClose)) {
            if (m_stack.isEmpty())
                return false;
            m_stack.removeLast();
            m_styles.removeLast();
            m_paths.removeLast();
            i += kSpanClose.size();
            return true;
        }
        if (!QStringView(html).mid(i).startsWith(kSpanOpen))
            return false;
        const qsizetype classStart = i + kSpanOpen.size();
        const qsizetype classEnd = html.indexOf(u'"', classStart);
        if (classEnd < 0 || classEnd + 1 >= html.size() || html[classEnd + 1] != u'>')
            return false;
        const QString classes = html.mid(classStart, classEnd - classStart);
        m_stack.append(classes.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        const QString path = m_paths.last() + QLatin1Char('/') + classes;
        auto known = m_styleOfPath.constFind(path);
        if (known == m_styleOfPath.constEnd())
            known = m_styleOfPath.insert(path, AtomOneDarkTheme::styleFor(m_stack));
        m_styles.append(*known);
        m_paths.append(path);
        i = classEnd + 2;
        return true;
    }

    void append(QChar c)
    {
        const CodeStyle& style = m_styles.last();
        const int position = int(m_text.size());
        m_text.append(c);
        if (!m_spans.isEmpty()) {
            HighlightSpan& last = m_spans.last();
            if (last.start + last.length == position && last.color == style.color && last.bold == style.bold
                && last.italic == style.italic) {
                ++last.length;
                return;
            }
        }
        m_spans.append(HighlightSpan{position, 1, style.color, style.bold, style.italic});
    }

    const QString& m_code;
    QString m_text;
    QVector<QStringList> m_stack;
    QVector<CodeStyle> m_styles;
    QVector<QString> m_paths;
    QHash<QString, CodeStyle> m_styleOfPath;
    QVector<HighlightSpan> m_spans;
};

} // namespace

std::optional<HighlightedCode> highlightedFromHtml(const QString& code, const QString& html)
{
    HtmlWalker walker(code);
    if (!walker.walk(html))
        return std::nullopt;
    return HighlightedCode{code, walker.spans(), true};
}

} // namespace velmo
