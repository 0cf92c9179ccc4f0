#pragma once
// Serves `image://icon/<symbol name>?color=<hex>`: the symbol's lucide SVG drawn
// at the requested size (16 by 16 when none is asked) in one colour, the alpha
// of a #AARRGGBB colour kept. A name the icon table does not know draws a
// placeholder, a crossed-out frame, and is logged once.
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QSet>
#include <QSize>
#include <QString>

class QQmlEngine;

namespace velmo {

// The parts of an image id: the symbol name before "?", the colour of the
// "color" parameter ("#RRGGBB", "#AARRGGBB", with or without "#").
struct IconRequest {
    QString name;
    QColor color;
};
IconRequest parseIconRequest(const QString& id);

// The image source of `symbolName` in `color`: "#RRGGBB" when it is opaque,
// "#AARRGGBB" when not; empty for no name.
QString iconSource(const QString& symbolName, const QColor& color);

class IconImageProvider : public QQuickImageProvider {
public:
    IconImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The icon of `symbolName` in `color` at `size` (a side of 0 takes the other side).
    QImage render(const QString& symbolName, const QColor& color, QSize size);

    static constexpr int kDefaultSize = 16;
    static const QColor& defaultColor();

private:
    void warnUnknownOnce(const QString& symbolName);

    QMutex m_warnedMutex;
    QSet<QString> m_warned;
};

// Registers the provider as "icon" on `engine` (once; a second call keeps the first).
void installIconProvider(QQmlEngine* engine);

} // namespace velmo
