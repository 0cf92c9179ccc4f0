#include "MemoryGraphNodeCard.h"

#include "ui/theme/StylePalette.h"
#include "ui/theme/ThemeTokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace velmo {

QString MemoryGraphNodeCard::subtitle(const QString& typeName, int degree)
{
    if (degree < 1)
        return typeName;
    return typeName + QStringLiteral(" · %1 link").arg(degree) + (degree == 1 ? QString() : QStringLiteral("s"));
}

QImage MemoryGraphNodeCard::paint(double pixelRatio) const
{
    const QSizeF full(width + 2 * shadowMargin, height + 2 * shadowMargin);
    QImage image((full * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(shadowMargin, shadowMargin, width, height);
    const StyleColors colors = stylePalette(theme);

    // A soft shadow one unit down: a few widening, fading rings.
    const double blur = isSelected ? 4.0 : 2.0;
    const double shadowOpacity = isSelected ? 0.2 : 0.12;
    for (int ring = 3; ring >= 1; --ring) {
        const double grow = blur * ring / 3.0;
        QPainterPath path;
        path.addRoundedRect(card.translated(0, 1).adjusted(-grow, -grow, grow, grow), 8 + grow, 8 + grow);
        p.fillPath(path, QColor(0, 0, 0, int(255 * shadowOpacity / 3)));
    }

    QPainterPath body;
    body.addRoundedRect(card, 8, 8);
    p.fillPath(body, colors.elevatedBackground);
    p.setPen(isSelected ? QPen(typeColor, 1.5) : QPen(colors.cardBorder, 0.5));
    p.drawPath(body);

    const QRectF content = card.adjusted(10, 6, -10, -6);
    p.setPen(Qt::NoPen);
    p.setBrush(typeColor);
    p.drawEllipse(QRectF(content.left(), content.center().y() - 4, 8, 8));

    const double textLeft = content.left() + 16;
    const double textWidth = content.right() - textLeft;
    QFont title;
    title.setPixelSize(11);
    title.setWeight(QFont::DemiBold);
    QFont caption;
    caption.setPixelSize(9);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF captionMetrics(caption);
    const double top = content.center().y() - (titleMetrics.height() + 1 + captionMetrics.height()) / 2;
    p.setFont(title);
    p.setPen(tokens::textPrimary());
    p.drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(label, Qt::ElideRight, textWidth));
    p.setFont(caption);
    p.setPen(tokens::textTertiary());
    p.drawText(QRectF(textLeft, top + titleMetrics.height() + 1, textWidth, captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(subtitle(typeName, degree), Qt::ElideRight, textWidth));
    return image;
}

} // namespace velmo
