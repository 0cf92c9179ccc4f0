#include "app/environment/SetupWindowFit.h"

#include <QWindow>

#include <cmath>

namespace velmo {

SetupWindowFit SetupWindowFit::plan(const QVariantMap& userInfo, const QSizeF& last, const QRect& current)
{
    SetupWindowFit fit;
    const QVariant value = userInfo.value(QStringLiteral("size"));
    if (value.metaType().id() != QMetaType::QSizeF && value.metaType().id() != QMetaType::QSize)
        return fit;
    const QSizeF size = value.toSizeF();
    if (!(size.width() > 0) || !(size.height() > 0))
        return fit;
    if (std::abs(size.width() - last.width()) < kTolerance && std::abs(size.height() - last.height()) < kTolerance)
        return fit;
    fit.size = size;
    const QSize whole(int(std::lround(size.width())), int(std::lround(size.height())));
    const QPoint centre = current.center();
    fit.target = QRect(QPoint(0, 0), whole);
    fit.target.moveCenter(centre);
    const bool grows = size.height() > current.height() + kTolerance || size.width() > current.width() + kTolerance;
    fit.move = grows ? Move::grow : Move::shrink;
    return fit;
}

QRect SetupWindowFit::collapseTarget(const QRect& trayIcon, const std::optional<QRect>& screenArea, const QRect& current)
{
    const int half = kCollapseSide / 2;
    if (trayIcon.isValid() && !trayIcon.isEmpty()) {
        const QPoint c = trayIcon.center();
        return QRect(c.x() - half, c.y() - half, kCollapseSide, kCollapseSide);
    }
    if (screenArea)
        return QRect(screenArea->right() + 1 - kCollapseSide, screenArea->top(), kCollapseSide, kCollapseSide);
    return current;
}

void SetupWindowFit::place(QWindow* window, const QRect& frame)
{
    // Widen the limits before narrowing them, so they never cross.
    if (frame.width() >= window->maximumWidth() || frame.height() >= window->maximumHeight()) {
        window->setMaximumSize(frame.size());
        window->setMinimumSize(frame.size());
    } else {
        window->setMinimumSize(frame.size());
        window->setMaximumSize(frame.size());
    }
    window->setGeometry(frame);
}

void SetupWindowFit::release(QWindow* window)
{
    window->setMinimumSize(QSize(0, 0));
    // Qt's own bound for a window's size, which a new window starts with.
    constexpr int kUnbounded = (1 << 24) - 1;
    window->setMaximumSize(QSize(kUnbounded, kUnbounded));
}

} // namespace velmo
