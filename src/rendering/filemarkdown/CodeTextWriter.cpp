#include "rendering/filemarkdown/CodeTextWriter.h"

#include "rendering/filemarkdown/FileMarkdownModel.h"
#include "rendering/highlight/CodeHighlighter.h"
#include "ui/theme/ThemeTokens.h"

#include <QFontDatabase>
#include <QTextCursor>
#include <QTextDocument>

namespace velmo {

namespace {
// Waits for the highlighter and hands its answer back while the writer lives.
QCoro::Task<> highlightLater(QPointer<CodeTextWriter> writer, CodeHighlighter* highlighter, QString code, QString language,
                             std::function<void(const HighlightedCode&)> deliver)
{
    const HighlightedCode result = co_await highlighter->highlight(code, language);
    if (writer)
        deliver(result);
}
} // namespace

void CodeTextWriter::rewrite()
{
    const quint64 generation = ++m_generation;
    m_highlighted = false;
    CodeHighlighter* highlighter = m_model ? m_model->highlighter() : nullptr;
    if (highlighter) {
        if (const auto cached = highlighter->cached(m_code, m_language)) {
            apply(*cached, generation);
            return;
        }
    }
    apply(HighlightedCode::plain(m_code), generation);
    if (highlighter) {
        QPointer<CodeTextWriter> self(this);
        highlightLater(self, highlighter, m_code, m_language, [self, generation](const HighlightedCode& result) {
            if (self)
                self->apply(result, generation);
        });
    }
}

void CodeTextWriter::apply(const HighlightedCode& code, quint64 generation)
{
    if (generation != m_generation)
        return; // the code changed since this was asked for
    m_highlighted = code.isHighlighted;
    if (m_document && m_document->textDocument())
        write(m_document->textDocument(), code);
    emit changed();
}

void CodeTextWriter::write(QTextDocument* document, const HighlightedCode& code)
{
    document->clear();
    QTextCharFormat base;
    base.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    base.setProperty(QTextFormat::FontPixelSize, 12);
    base.setForeground(tokens::codeText());
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // A trailing line break of the fence is not a line of its own.
    QString text = code.code;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    cursor.insertText(text, base);
    for (const HighlightSpan& span : code.spans) {
        if (span.start >= text.size())
            continue;
        QTextCursor spanCursor(document);
        spanCursor.setPosition(span.start);
        spanCursor.setPosition(std::min<int>(span.start + span.length, int(text.size())), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(span.color);
        if (span.bold)
            format.setFontWeight(QFont::Bold);
        if (span.italic)
            format.setFontItalic(true);
        spanCursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

} // namespace velmo
