#pragma once
// How the onboarding window follows the size its card reports: grow at once,
// shrink with a short animation, ignore changes under half a point; and where
// it collapses to at the hand-off.
#include <QRect>
#include <QSizeF>
#include <QVariantMap>
#include <optional>

class QWindow;

namespace velmo {

struct SetupWindowFit {
    enum class Move { ignore, grow, shrink };

    static constexpr double kTolerance = 0.5;
    static constexpr int kShrinkMs = 280;
    static constexpr int kCollapseMs = 500;
    static constexpr int kCollapseSide = 28;
    static constexpr int kLaunchWidth = 620;
    static constexpr int kLaunchHeight = 494;

    Move move = Move::ignore;
    QSizeF size;   // the size to remember as the last one applied
    QRect target;  // the new frame, centred on the current frame's centre

    // `userInfo` carries "size" (a QSizeF); `last` is the size applied before.
    static SetupWindowFit plan(const QVariantMap& userInfo, const QSizeF& last, const QRect& current);
    // The 28-point square the window shrinks into: centred on the tray icon
    // when its place is known, else the top-right corner of the screen's
    // available area, else the window's own frame.
    static QRect collapseTarget(const QRect& trayIcon, const std::optional<QRect>& screenArea, const QRect& current);

    // Moves the window to `frame` and holds it at exactly that size: a window
    // manager then draws no resize handle along its bottom edge, and no drag
    // can uncover the window's background beside the card.
    static void place(QWindow* window, const QRect& frame);
    // Lets the window be resized again once it is no longer the set-up card.
    static void release(QWindow* window);
};

} // namespace velmo
