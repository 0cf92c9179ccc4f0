#include "rendering/FormattedTextDocument.h"

#include "rendering/RenderCaches.h"
#include "rendering/RunFormats.h"

#include <QTextDocument>

namespace velmo {

void FormattedTextDocument::setDocument(QQuickTextDocument* document)
{
    if (m_document == document)
        return;
    m_document = document;
    emit documentChanged();
    render();
}

void FormattedTextDocument::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    render();
}

void FormattedTextDocument::render()
{
    const InlineRuns runs = cachedFormattedText(m_text);
    QString shown;
    for (const InlineRun& run : runs)
        shown += run.text;
    if (m_document)
        writeRuns(m_document->textDocument(), runs);
    if (shown != m_shownText) {
        m_shownText = shown;
        emit shownTextChanged();
    }
}

} // namespace velmo
