#include "shell/AppWindowStack.h"

#include "core/Log.h"
#include "platform/X11WindowHints.h"

#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace velmo {

namespace {

// On X11 the window manager knows the stacking; a window it does not list goes on top.
QList<QWindow*> windowManagerOrder(QList<QWindow*> windows)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return windows;
    const std::vector<quintptr> order = X11WindowHints::stackingOrder();
    const auto rank = [&order](QWindow* window) {
        return std::find(order.begin(), order.end(), quintptr(window->winId())) - order.begin();
    };
    std::stable_sort(windows.begin(), windows.end(), [&rank](QWindow* a, QWindow* b) { return rank(a) < rank(b); });
    return windows;
}

} // namespace

AppWindowStack::AppWindowStack(QObject* parent) : QObject(parent), m_order(&windowManagerOrder)
{
    m_waitLimit.setSingleShot(true);
    connect(&m_waitLimit, &QTimer::timeout, this, &AppWindowStack::restack);
}

bool AppWindowStack::isTakenByAHide(const QWindow& window)
{
    if (!window.isVisible() || window.flags().testFlag(Qt::BypassWindowManagerHint))
        return false;
    switch (window.type()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool: return true;
    default: return false;
    }
}

// A second hide before a show keeps what the first took, below what it takes now.
void AppWindowStack::hide(const std::function<void()>& ownersHide)
{
    stopWaiting();
    QList<QWindow*> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (isTakenByAHide(*window))
            shown << window;
    }
    QList<QPointer<QWindow>> taken;
    for (const QPointer<QWindow>& window : std::as_const(m_taken)) {
        if (window && !window->isVisible())
            taken << window;
    }
    if (taken.isEmpty())
        m_focused = nullptr;
    for (QWindow* window : m_order(shown))
        taken << window;
    m_taken = taken;
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && shown.contains(focus))
        m_focused = focus;
    logDebug(app) << QStringLiteral("windows: a hide takes %1 windows").arg(m_taken.size());
    if (ownersHide)
        ownersHide();
    for (const QPointer<QWindow>& window : std::as_const(m_taken)) {
        if (window && window->isVisible())
            window->hide();
    }
}

void AppWindowStack::show(const std::function<void()>& ownersShow)
{
    stopWaiting();
    if (ownersShow)
        ownersShow();
    for (const QPointer<QWindow>& window : std::exchange(m_taken, {})) {
        if (!window)
            continue;
        if (!window->isVisible())
            window->show();
        m_restoring << window;
    }
    if (m_restoring.isEmpty()) {
        m_focused = nullptr;
        return;
    }
    restackWhenShown();
}

QList<QWindow*> AppWindowStack::taken() const
{
    QList<QWindow*> windows;
    for (const QPointer<QWindow>& window : m_taken) {
        if (window)
            windows << window.data();
    }
    return windows;
}

// The window manager stacks a window it maps, and raises one it activates
// (the panel service activates the chat): the stacking waits until every
// restored window is on screen, so it comes after both.
void AppWindowStack::restackWhenShown()
{
    for (const QPointer<QWindow>& window : std::as_const(m_restoring))
        window->installEventFilter(this);
    m_waitLimit.start(kRestackWaitMs);
    restackOnceAllShown();
}

void AppWindowStack::restackOnceAllShown()
{
    const bool allShown = std::all_of(m_restoring.cbegin(), m_restoring.cend(),
        [](const QPointer<QWindow>& window) { return !window || !window->isVisible() || window->isExposed(); });
    if (allShown && !m_restoring.isEmpty())
        QMetaObject::invokeMethod(this, &AppWindowStack::restack, Qt::QueuedConnection);
}

bool AppWindowStack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose)
        restackOnceAllShown();
    return QObject::eventFilter(watched, event);
}

// Raised bottom first, each ends above those before it; the window manager
// raises the focused one again as it activates it, so the windows that were
// above it are raised once more.
void AppWindowStack::restack()
{
    const QList<QPointer<QWindow>> windows = m_restoring;
    const QPointer<QWindow> focused = std::exchange(m_focused, nullptr);
    stopWaiting();
    if (windows.isEmpty())
        return;
    const auto raiseFrom = [&windows](qsizetype first) {
        for (qsizetype i = first; i < windows.size(); ++i) {
            if (windows[i] && windows[i]->isVisible())
                windows[i]->raise();
        }
    };
    raiseFrom(0);
    if (focused && focused->isVisible() && windows.contains(focused)) {
        focused->requestActivate();
        raiseFrom(windows.indexOf(focused) + 1);
    }
    logDebug(app) << QStringLiteral("windows: a show stacked %1 windows as they were").arg(windows.size());
}

void AppWindowStack::stopWaiting()
{
    m_waitLimit.stop();
    for (const QPointer<QWindow>& window : std::exchange(m_restoring, {})) {
        if (window)
            window->removeEventFilter(this);
    }
}

} // namespace velmo
