#include "ui/theme/IconImageProvider.h"

#include "core/Log.h"
#include "ui/theme/IconTable.h"

#include <QFile>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <QUrl>

namespace velmo {

namespace {

const QString kProviderId = QStringLiteral("icon");

QSize effectiveSize(QSize requested)
{
    const int width = requested.width() > 0 ? requested.width() : requested.height();
    const int height = requested.height() > 0 ? requested.height() : requested.width();
    if (width <= 0 || height <= 0)
        return {IconImageProvider::kDefaultSize, IconImageProvider::kDefaultSize};
    return {width, height};
}

QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Lucide draws every stroke and fill in "currentColor"; the shape's coverage is
// drawn first and then painted over in the colour, so antialiased edges and a
// translucent colour both come out right whatever the SVG's own colours are.
void tint(QImage& coverage, const QColor& color)
{
    QPainter painter(&coverage);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(coverage.rect(), color);
}

QImage renderSvg(const QByteArray& svg, QSize size, const QColor& color)
{
    QImage image = transparentImage(size);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    tint(image, color);
    return image;
}

// A frame with a diagonal stroke: visibly "no such icon", unlike any lucide icon.
QImage renderPlaceholder(QSize size, const QColor& color)
{
    QImage image = transparentImage(size);
    const qreal side = qMin(size.width(), size.height());
    const qreal pen = qMax<qreal>(1.0, side / 12.0);
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(pen, pen, -pen, -pen);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRoundedRect(frame, side / 6.0, side / 6.0);
    painter.drawLine(frame.topLeft(), frame.bottomRight());
    return image;
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

IconRequest parseIconRequest(const QString& id)
{
    const qsizetype question = id.indexOf(QLatin1Char('?'));
    IconRequest request;
    request.name = QUrl::fromPercentEncoding(id.left(question).toUtf8());
    request.color = IconImageProvider::defaultColor();
    if (question < 0)
        return request;
    // Everything after "?" is read raw: a "#" in the colour is part of the
    // value, not the start of a fragment.
    const QString query = id.mid(question + 1);
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        if (!pair.startsWith(QLatin1String("color=")))
            continue;
        QString value = QUrl::fromPercentEncoding(pair.mid(6).toUtf8());
        if (!value.startsWith(QLatin1Char('#')))
            value.prepend(QLatin1Char('#'));
        const bool hexDigitsOnly = value.size() == 7 || value.size() == 9;
        const QColor color = QColor::fromString(value);
        if (hexDigitsOnly && color.isValid())
            request.color = color;
    }
    return request;
}

QString iconSource(const QString& symbolName, const QColor& color)
{
    if (symbolName.isEmpty())
        return {};
    const QString hex = color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    return QStringLiteral("image://icon/%1?color=%2").arg(symbolName, hex);
}

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

const QColor& IconImageProvider::defaultColor()
{
    static const QColor white(Qt::white);
    return white;
}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const IconRequest request = parseIconRequest(id);
    QImage image = render(request.name, request.color, requestedSize);
    if (size)
        *size = image.size();
    return image;
}

QImage IconImageProvider::render(const QString& symbolName, const QColor& color, QSize size)
{
    const QSize drawn = effectiveSize(size);
    const QString lucide = lucideIconName(symbolName);
    if (!lucide.isEmpty()) {
        QImage image = renderSvg(readResource(lucideResourcePath(lucide)), drawn, color);
        if (!image.isNull())
            return image;
    }
    warnUnknownOnce(symbolName);
    return renderPlaceholder(drawn, color);
}

void IconImageProvider::warnUnknownOnce(const QString& symbolName)
{
    QMutexLocker lock(&m_warnedMutex);
    if (m_warned.contains(symbolName))
        return;
    m_warned.insert(symbolName);
    lock.unlock();
    logWarning(general) << QStringLiteral("No icon for symbol \"%1\"; drawing the placeholder").arg(symbolName);
}

void installIconProvider(QQmlEngine* engine)
{
    if (!engine || engine->imageProvider(kProviderId))
        return;
    engine->addImageProvider(kProviderId, new IconImageProvider);
}

} // namespace velmo
