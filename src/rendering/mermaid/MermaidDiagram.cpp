#include "rendering/mermaid/MermaidDiagram.h"

#include "core/Log.h"
#include "platform/FreedHeap.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "rendering/mermaid/MermaidDocuments.h"
#include "rendering/mermaid/MermaidRenderer.h"
#include "rendering/mermaid/MermaidSvgCache.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QLocale>
#include <algorithm>
#include <functional>

namespace velmo {

namespace {
constexpr int kCopiedMarkMs = 2000;
constexpr double kZoomStep = 1.25;
constexpr double kZoomMin = 0.25;
constexpr double kZoomMax = 5.0;

// Each press ends its own mark, so overlapping presses never leave it on.
void copyWithMark(QObject* owner, const QString& text, const std::function<void(bool)>& setCopied)
{
    QGuiApplication::clipboard()->setText(text);
    setCopied(true);
    QTimer::singleShot(kCopiedMarkMs, owner, [setCopied] { setCopied(false); });
}

// The shortest text that reads back exactly, always with a fractional part.
QString heightText(double height)
{
    QString text = QString::number(height, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

MermaidDiagram::MermaidDiagram(QObject* parent)
    : QObject(parent)
{
    MermaidRenderer::shared().hold();
}

MermaidDiagram::~MermaidDiagram()
{
    if (!m_displayUrl.isEmpty())
        MermaidDocumentScheme::shared().release(m_displayUrl);
    // The renderer is the application's child and goes with it.
    if (QCoreApplication::instance())
        MermaidRenderer::shared().letGo();
}

void MermaidDiagram::setCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
}

void MermaidDiagram::setLayoutStyle(LayoutStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    emit layoutStyleChanged();
}

void MermaidDiagram::componentComplete()
{
    m_complete = true;
    start();
}

// The card asks once, with the style of the moment it comes on screen; a
// later change of style does not redraw it.
void MermaidDiagram::start()
{
    if (m_started || !m_complete)
        return;
    m_started = true;
    if (const auto cached = MermaidSvgCache::shared().lookup(m_code, m_style)) {
        applyResult(MermaidResult{true, cached->svg, cached->height, {}});
        return;
    }
    auto& renderer = MermaidRenderer::shared();
    connect(&renderer, &MermaidRenderer::finished, this, &MermaidDiagram::onFinished);
    renderer.request(m_code, m_style);
}

void MermaidDiagram::onFinished(const QString& code, LayoutStyle style, const MermaidResult& result)
{
    if (m_status != Status::Loading || code != m_code || style != m_style)
        return;
    disconnect(&MermaidRenderer::shared(), &MermaidRenderer::finished, this, &MermaidDiagram::onFinished);
    applyResult(result);
    if (result.ok)
        logDebug(chat) << QStringLiteral("mermaid: rendered height=") + heightText(result.height);
    else
        logWarning(chat) << QStringLiteral("mermaid: render error: ") + result.error;
}

void MermaidDiagram::applyResult(const MermaidResult& result)
{
    if (result.ok) {
        m_status = Status::Rendered;
        m_svg = result.svg;
        m_height = result.height;
        m_displayUrl = MermaidDocumentScheme::shared().publish(mermaidDisplayDocument(m_svg));
    } else {
        m_status = Status::Failed;
        m_error = result.error;
        m_height = kMermaidDefaultHeight;
    }
    emit statusChanged();
}

void MermaidDiagram::copy()
{
    copyWithMark(this, m_code, [this](bool copied) {
        m_copied = copied;
        emit copiedChanged();
    });
}

MermaidDetail::~MermaidDetail()
{
    if (!m_zoomUrl.isEmpty())
        MermaidDocumentScheme::shared().release(m_zoomUrl);
    // It goes with its window, whose web view and scene freed the most.
    returnFreedHeapSoon();
}

void MermaidDetail::setSvg(const QString& svg)
{
    if (svg == m_svg)
        return;
    m_svg = svg;
    if (!m_zoomUrl.isEmpty())
        MermaidDocumentScheme::shared().release(m_zoomUrl);
    m_zoomUrl = MermaidDocumentScheme::shared().publish(mermaidZoomDocument(m_svg));
    emit svgChanged();
}

void MermaidDetail::copy()
{
    copyWithMark(this, m_code, [this](bool copied) {
        m_copied = copied;
        emit copiedChanged();
    });
}

void MermaidDetail::zoomIn() { setZoom(m_zoom * kZoomStep); }
void MermaidDetail::zoomOut() { setZoom(m_zoom / kZoomStep); }
void MermaidDetail::resetZoom() { setZoom(1.0); }

void MermaidDetail::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    emit zoomFactorChanged();
}

} // namespace velmo
