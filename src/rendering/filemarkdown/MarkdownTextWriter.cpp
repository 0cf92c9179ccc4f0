#include "rendering/filemarkdown/MarkdownTextWriter.h"

#include "ui/theme/ThemeTokens.h"

#include <QFontDatabase>
#include <QTextCursor>
#include <QTextDocument>

namespace velmo {

namespace {
QTextCharFormat formatOf(const MarkdownRun& run, const QTextCharFormat& base, const QColor& accent, const QColor& codeBackground)
{
    QTextCharFormat format = base;
    if (run.strong)
        format.setFontWeight(QFont::Bold);
    if (run.emphasis)
        format.setFontItalic(true);
    if (run.strikethrough)
        format.setFontStrikeOut(true);
    switch (run.kind) {
    case MarkdownRun::Kind::Code:
        format.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        format.setProperty(QTextFormat::FontPixelSize, 13);
        format.setForeground(accent);
        format.setBackground(codeBackground);
        break;
    case MarkdownRun::Kind::Link:
        if (!run.url.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.url);
            format.setForeground(accent);
        }
        break;
    case MarkdownRun::Kind::Image:
        format.setFontItalic(true);
        format.setForeground(tokens::textTertiary());
        break;
    case MarkdownRun::Kind::Text:
    case MarkdownRun::Kind::LineBreak: break;
    }
    return format;
}
} // namespace

void MarkdownTextWriter::setDocument(QQuickTextDocument* document)
{
    m_document = document;
    rewrite();
}

void MarkdownTextWriter::setRuns(const QVariant& runs)
{
    m_runs = runs.value<MarkdownRuns>();
    rewrite();
}

void MarkdownTextWriter::rewrite()
{
    if (m_document && m_document->textDocument())
        write(m_document->textDocument(), m_runs, m_color, m_accent, m_codeBackground, m_fontSize, m_fontWeight, m_italic);
    emit changed();
}

void MarkdownTextWriter::write(QTextDocument* document, const MarkdownRuns& runs, const QColor& color, const QColor& accent,
                               const QColor& codeBackground, int fontSize, int fontWeight, bool italic)
{
    document->clear();
    QTextCharFormat base;
    base.setForeground(color);
    base.setProperty(QTextFormat::FontPixelSize, fontSize);
    base.setFontWeight(fontWeight);
    base.setFontItalic(italic);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const MarkdownRun& run : runs) {
        const QString text = run.kind == MarkdownRun::Kind::Image ? QStringLiteral("[%1]").arg(run.text) : run.text;
        cursor.insertText(run.kind == MarkdownRun::Kind::LineBreak ? QString(QChar::LineSeparator) : text,
                          formatOf(run, base, accent, codeBackground));
    }
    cursor.endEditBlock();
}

} // namespace velmo
