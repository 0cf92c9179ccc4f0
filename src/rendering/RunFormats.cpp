#include "rendering/RunFormats.h"

#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeTokens.h"

#include <QFontDatabase>
#include <QTextCursor>
#include <QTextDocument>

namespace velmo {

namespace {

constexpr int kCodeFontSize = 12;

QTextCharFormat bodySized(QFont::Weight weight, bool italic)
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontPixelSize, textStyles::body.pixelSize);
    format.setFontWeight(weight);
    format.setFontItalic(italic);
    return format;
}

} // namespace

QFont codeFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    return font;
}

QTextCharFormat formatOf(const InlineRun& run)
{
    QTextCharFormat format;
    switch (run.kind) {
    case InlineRunKind::plain:
        break;
    case InlineRunKind::code:
        format.setFontFamilies(codeFont(textStyles::body.pixelSize).families());
        format.setFontFixedPitch(true);
        format.setProperty(QTextFormat::FontPixelSize, textStyles::body.pixelSize);
        format.setBackground(tokens::white(0.1));
        break;
    case InlineRunKind::bold:
        format = bodySized(QFont::Bold, false);
        break;
    case InlineRunKind::italic:
        format = bodySized(QFont::Normal, true);
        break;
    case InlineRunKind::link:
        format.setFontUnderline(true);
        if (!run.url.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.url.toString());
        }
        break;
    }
    format.setForeground(run.kind == InlineRunKind::link ? tokens::accent() : tokens::textPrimary());
    return format;
}

void writeRuns(QTextDocument* document, const InlineRuns& runs)
{
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const InlineRun& run : runs)
        cursor.insertText(run.text, formatOf(run));
    cursor.endEditBlock();
}

void writePlainCode(QTextDocument* document, const QString& code)
{
    document->clear();
    QTextCharFormat format;
    format.setFont(codeFont(kCodeFontSize));
    format.setForeground(tokens::codeText());
    QTextCursor cursor(document);
    cursor.insertText(code, format);
}

void applySpans(QTextDocument* document, const QVector<HighlightSpan>& spans)
{
    const int end = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const HighlightSpan& span : spans) {
        if (span.start < 0 || span.length <= 0 || span.start + span.length > end)
            continue;
        QTextCharFormat format;
        format.setForeground(span.color);
        format.setFontWeight(span.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(span.italic);
        cursor.setPosition(span.start);
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

} // namespace velmo
