#include "rendering/MarkdownBlockParser.h"

#include <QHash>

namespace velmo {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Trims spaces and tabs only: line breaks at the ends stay.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QStringView trimNewlines(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u'\n')
        ++begin;
    while (end > begin && text[end - 1] == u'\n')
        --end;
    return text.mid(begin, end - begin);
}

QStringView trimBars(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u'|')
        ++begin;
    while (end > begin && text[end - 1] == u'|')
        --end;
    return text.mid(begin, end - begin);
}

// Characters a regular expression's "." does not cross.
bool isLineTerminator(QChar c)
{
    return c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// "<digits>.<whitespace>+<rest>": the item text, or nothing when the line is no ordered item.
std::optional<QStringView> orderedItemText(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isDigit())
        ++i;
    if (i == 0 || i >= line.size() || line[i] != u'.')
        return std::nullopt;
    ++i;
    const qsizetype spaceStart = i;
    while (i < line.size() && line[i].isSpace())
        ++i;
    if (i == spaceStart)
        return std::nullopt;
    qsizetype end = i;
    while (end < line.size() && !isLineTerminator(line[end]))
        ++end;
    return line.mid(i, end - i);
}

bool isRule(QStringView line)
{
    return line == u"---" || line == u"***" || line == u"___";
}

class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    QList<MarkdownBlock> run()
    {
        m_lines = QStringView(m_text).split(u'\n');
        for (qsizetype i = 0; i < m_lines.size();)
            i = step(i);
        if (m_inCode)
            appendCode();
        else
            flushParagraph();
        return std::move(m_blocks);
    }

private:
    // Classifies line i; returns the index of the next line to read.
    qsizetype step(qsizetype i)
    {
        const QStringView line = m_lines[i];
        if (line.startsWith(u"```")) {
            fence(line);
            return i + 1;
        }
        if (m_inCode) {
            if (!m_code.isEmpty())
                m_code += u'\n';
            m_code += line;
            return i + 1;
        }
        if (const int level = headingLevel(line); level > 0) {
            flushParagraph();
            MarkdownBlock block = make(MarkdownBlockKind::heading, line.mid(level + 1).toString());
            block.level = level;
            append(std::move(block));
            return i + 1;
        }
        if (line.startsWith(u"- ") || line.startsWith(u"* ")) {
            flushParagraph();
            append(make(MarkdownBlockKind::listItem, line.mid(2).toString()));
            m_ordinal = 0;
            return i + 1;
        }
        if (const auto item = orderedItemText(line)) {
            flushParagraph();
            MarkdownBlock block = make(MarkdownBlockKind::listItem, item->toString());
            block.ordered = true;
            block.index = ++m_ordinal;
            append(std::move(block));
            return i + 1;
        }
        if (line.startsWith(u"> ")) {
            flushParagraph();
            append(make(MarkdownBlockKind::blockquote, line.mid(2).toString()));
            return i + 1;
        }
        if (line.contains(u'|') && i + 1 < m_lines.size() && markdown::isTableSeparator(m_lines[i + 1]))
            return table(i);
        if (isRule(line)) {
            flushParagraph();
            append(make(MarkdownBlockKind::horizontalRule, {}));
            return i + 1;
        }
        paragraphLine(line);
        return i + 1;
    }

    static int headingLevel(QStringView line)
    {
        int hashes = 0;
        while (hashes < line.size() && hashes < 5 && line[hashes] == u'#')
            ++hashes;
        if (hashes == 0 || hashes > 4 || hashes >= line.size() || line[hashes] != u' ')
            return 0;
        return hashes;
    }

    void fence(QStringView line)
    {
        if (m_inCode) {
            appendCode();
        } else {
            flushParagraph();
            const QStringView language = trimBlanks(line.mid(3));
            m_language = language.isEmpty() ? std::nullopt : std::optional<QString>(language.toString());
        }
        m_inCode = !m_inCode;
    }

    void appendCode()
    {
        MarkdownBlock block = make(MarkdownBlockKind::codeBlock, trimNewlines(m_code).toString());
        block.language = m_language;
        append(std::move(block));
        m_code.clear();
        m_language.reset();
    }

    qsizetype table(qsizetype headerLine)
    {
        flushParagraph();
        MarkdownBlock block = make(MarkdownBlockKind::table, {});
        block.table.headers = markdown::splitTableCells(m_lines[headerLine]);
        const int columns = int(block.table.headers.size());
        block.table.alignments = markdown::parseTableAlignments(m_lines[headerLine + 1], columns);
        qsizetype i = headerLine + 2;
        for (; i < m_lines.size(); ++i) {
            const QStringView line = m_lines[i];
            if (trimBlanks(line).isEmpty() || !line.contains(u'|'))
                break;
            QStringList cells = markdown::splitTableCells(line);
            while (cells.size() < columns)
                cells.append(QString());
            cells.resize(columns);
            block.table.rows.append(std::move(cells));
        }
        append(std::move(block));
        return i;
    }

    void paragraphLine(QStringView line)
    {
        if (trimBlanks(line).isEmpty()) {
            flushParagraph();
            m_ordinal = 0;
            return;
        }
        if (!m_paragraph.isEmpty())
            m_paragraph += u'\n';
        m_paragraph += line;
    }

    void flushParagraph()
    {
        const QStringView trimmed = trimBlanks(m_paragraph);
        if (!trimmed.isEmpty())
            append(make(MarkdownBlockKind::paragraph, trimmed.toString()));
        m_paragraph.clear();
    }

    static MarkdownBlock make(MarkdownBlockKind kind, QString content)
    {
        MarkdownBlock block;
        block.kind = kind;
        block.content = std::move(content);
        return block;
    }

    void append(MarkdownBlock block)
    {
        const auto hash = static_cast<qint64>(qHash(block.content, QHashSeed::globalSeed()));
        block.id = QString::number(m_blocks.size()) + u'-' + QString::number(hash);
        m_blocks.append(std::move(block));
    }

    const QString& m_text;
    QList<QStringView> m_lines;
    QList<MarkdownBlock> m_blocks;
    QString m_paragraph;
    QString m_code;
    std::optional<QString> m_language;
    bool m_inCode = false;
    int m_ordinal = 0;
};

} // namespace

QList<MarkdownBlock> parseMarkdownBlocks(const QString& text)
{
    return Parser(text).run();
}

namespace markdown {

bool isTableSeparator(QStringView line)
{
    const QStringView trimmed = trimBlanks(line);
    if (!trimmed.contains(u'|') && !trimmed.contains(u'-'))
        return false;
    const QList<QStringView> pieces = trimBars(trimmed).split(u'|');
    if (pieces.isEmpty())
        return false;
    for (QStringView piece : pieces) {
        const QStringView cell = trimBlanks(piece);
        if (cell.isEmpty() || !cell.contains(u'-'))
            return false;
        for (QChar c : cell) {
            if (c != u'-' && c != u':' && c != u' ')
                return false;
        }
    }
    return true;
}

QStringList splitTableCells(QStringView line)
{
    static const QChar escapedBar(0x0001);
    QString text = line.toString();
    text.replace(QStringLiteral("\\|"), QString(escapedBar));
    const QList<QStringView> pieces = trimBars(trimBlanks(text)).split(u'|');
    QStringList cells;
    cells.reserve(pieces.size());
    for (QStringView piece : pieces) {
        QString cell = piece.toString();
        cell.replace(escapedBar, u'|');
        cells.append(trimBlanks(cell).toString());
    }
    return cells;
}

QList<MarkdownTableAlignment> parseTableAlignments(QStringView separator, int columnCount)
{
    QList<MarkdownTableAlignment> alignments;
    for (const QString& piece : splitTableCells(separator)) {
        if (piece.startsWith(u':') && piece.endsWith(u':'))
            alignments.append(MarkdownTableAlignment::center);
        else if (piece.endsWith(u':'))
            alignments.append(MarkdownTableAlignment::trailing);
        else
            alignments.append(MarkdownTableAlignment::leading);
    }
    while (alignments.size() < columnCount)
        alignments.append(MarkdownTableAlignment::leading);
    alignments.resize(columnCount);
    return alignments;
}

} // namespace markdown

} // namespace velmo
