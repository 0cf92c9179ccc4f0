#include "rendering/FoldedText.h"

#include <QLocale>

namespace velmo {

FoldedText foldText(const QString& text)
{
    FoldedText result;
    result.totalCharacters = text.size();
    if (text.size() <= kFoldedTextLength) {
        result.shown = text;
        return result;
    }
    // A cut at the last line break of the preview keeps its lines whole, unless
    // that leaves less than half of it.
    qsizetype end = text.lastIndexOf(u'\n', kFoldedPreviewLength - 1);
    if (end < kFoldedPreviewLength / 2)
        end = kFoldedPreviewLength;
    // A character written as two UTF-16 units is shown whole or not at all.
    if (text[end - 1].isHighSurrogate())
        --end;
    result.shown = text.left(end);
    result.folded = true;
    result.shownLines = result.shown.count(u'\n') + 1;
    result.totalLines = text.count(u'\n') + 1;
    return result;
}

QString FoldedText::foldLabel() const
{
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions({}); // with its thousands separators
    if (totalLines >= 2 * shownLines && totalLines > 2)
        return QStringLiteral("Showing %1 of %2 lines").arg(grouped.toString(shownLines), grouped.toString(totalLines));
    return QStringLiteral("Showing %1 of %2 characters")
        .arg(grouped.toString(qsizetype(shown.size())), grouped.toString(totalCharacters));
}

} // namespace velmo
