#include "rendering/CodeBlockState.h"

#include "rendering/RunFormats.h"
#include "rendering/highlight/SharedCodeHighlighter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace velmo {

CodeBlockState::CodeBlockState(QObject* parent) : QObject(parent) {}

void CodeBlockState::setCode(const QString& code)
{
    if (m_code == code)
        return;
    m_code = code;
    emit codeChanged();
    render();
}

void CodeBlockState::setLanguage(const QString& language)
{
    if (m_language == language)
        return;
    m_language = language;
    emit languageChanged();
    render();
}

void CodeBlockState::setDocument(QQuickTextDocument* document)
{
    if (m_document == document)
        return;
    m_document = document;
    emit documentChanged();
    render();
}

void CodeBlockState::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    const bool showed = showsCopyButton();
    m_hovering = hovering;
    emit hoveringChanged();
    if (showed != showsCopyButton())
        emit copyButtonChanged();
}

void CodeBlockState::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    const bool showed = showsCopyButton();
    m_copied = copied;
    emit copiedChanged();
    if (showed != showsCopyButton())
        emit copyButtonChanged();
}

void CodeBlockState::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    emit highlightedChanged();
}

QString CodeBlockState::headerLabel(const QString& language)
{
    return language.isEmpty() ? QStringLiteral("code") : language;
}

int CodeBlockState::lineCount(const QString& code)
{
    return int(code.count(u'\n')) + 1;
}

QString CodeBlockState::lineNumbers(const QString& code)
{
    const int count = lineCount(code);
    QString numbers;
    for (int line = 1; line <= count; ++line) {
        if (line > 1)
            numbers += u'\n';
        numbers += QString::number(line);
    }
    return numbers;
}

void CodeBlockState::setHighlighter(CodeHighlighter* highlighter)
{
    m_highlighter = highlighter;
    m_hasOwnHighlighter = true;
    render();
}

void CodeBlockState::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_code);
    setCopied(true);
    // Each press ends its own feedback; a later press does not extend the first one's.
    QTimer::singleShot(kCopiedFeedbackMs, this, [this] { setCopied(false); });
}

void CodeBlockState::render()
{
    const quint64 request = ++m_request;
    setHighlighted(false);
    if (!m_document)
        return;
    writePlainCode(m_document->textDocument(), m_code);
    CodeHighlighter* highlighter = m_hasOwnHighlighter ? m_highlighter : sharedCodeHighlighter();
    if (!highlighter)
        return;
    if (const auto known = highlighter->cached(m_code, m_language)) {
        applyHighlight(*known);
        return;
    }
    QCoro::connect(highlighter->highlight(m_code, m_language), this, [this, request](const HighlightedCode& result) {
        if (request == m_request)
            applyHighlight(result);
    });
}

void CodeBlockState::applyHighlight(const HighlightedCode& result)
{
    if (!m_document || result.code != m_code || !result.isHighlighted)
        return;
    applySpans(m_document->textDocument(), result.spans);
    setHighlighted(true);
}

} // namespace velmo
