#pragma once
// Inline runs and highlight spans as character formats of a text document.
// Every run carries its own colour, so a colour set around the text does not
// recolour it; code, bold and italic runs keep the body size, while plain and
// link runs take the document's own font (a heading's or a header's).
#include "rendering/InlineRun.h"
#include "rendering/highlight/CodeHighlighter.h"

#include <QTextCharFormat>

class QTextDocument;

namespace velmo {

QTextCharFormat formatOf(const InlineRun& run);

// Replaces the document's text with the runs' texts, each in its format.
void writeRuns(QTextDocument* document, const InlineRuns& runs);

// The code as plain monospaced text in the code colour.
void writePlainCode(QTextDocument* document, const QString& code);
// Colours the code already in the document; spans outside it are ignored.
void applySpans(QTextDocument* document, const QVector<HighlightSpan>& spans);

QFont codeFont(int pixelSize);

} // namespace velmo
