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
    state.chatPanelBounds = chatPanelBounds();
    state.spotlightVisible = m_spotlightVisible;
    if (m_spotlightVisible)
        state.spotlightBounds = boundsOfWindow(QStringLiteral("Spotlight"));
    state.sidebarVisible = state.chatPanelBounds.has_value();
    return state;
}

std::optional<Bounds> UIStateTracker::chatPanelBounds() const
{
    if (!m_chatPanelFrame)
        return boundsOfWindow(QStringLiteral("Velmo"));
    const std::optional<QRectF> frame = m_chatPanelFrame();
    return frame ? std::optional(toBounds(*frame, primaryScreenHeight())) : std::nullopt;
}

double UIStateTracker::primaryScreenHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0.0;
}

std::optional<Bounds> UIStateTracker::boundsOfWindow(const QString& text) const
{
    for (const TrackedWindow& window : m_windows()) {
        if (window.visible && window.title.contains(text))
            return toBounds(window.frame, primaryScreenHeight());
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
