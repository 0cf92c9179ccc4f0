#include "recording/UIStateTracker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace velmo {

UIStateTracker::UIStateTracker(WindowSource windows, QObject* parent)
    : QObject(parent), m_windows(windows ? std::move(windows) : WindowSource(&UIStateTracker::appWindows))
{
}

UIState UIStateTracker::snapshot() const
{
    UIState state;
    state.activeElement = m_activeElement;
    state.chatPanelBounds = boundsOfWindow(QStringLiteral("Velmo"));
    state.spotlightVisible = m_spotlightVisible;
    if (m_spotlightVisible)
        state.spotlightBounds = boundsOfWindow(QStringLiteral("Spotlight"));
    state.sidebarVisible = state.chatPanelBounds.has_value();
    return state;
}

std::optional<Bounds> UIStateTracker::boundsOfWindow(const QString& text) const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double screenHeight = primary ? primary->geometry().height() : 0.0;
    for (const TrackedWindow& window : m_windows()) {
        if (window.visible && window.title.contains(text))
            return toBounds(window.frame, screenHeight);
    }
    return std::nullopt;
}

Bounds UIStateTracker::toBounds(const QRectF& frame, double primaryScreenHeight)
{
    return {frame.x(), primaryScreenHeight - frame.y() - frame.height(), frame.width(), frame.height()};
}

QList<TrackedWindow> UIStateTracker::appWindows()
{
    QList<TrackedWindow> list;
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        list.append({window->title(), window->isVisible(), QRectF(window->frameGeometry())});
    return list;
}

} // namespace velmo
