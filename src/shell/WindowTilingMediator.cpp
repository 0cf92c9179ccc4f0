#include "shell/WindowTilingMediator.h"

#include "core/Log.h"
#include "platform/X11WindowObserver.h"
#include "shell/TilingPanels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace velmo {

WindowTilingMediator::WindowTilingMediator(TilingPanels* panels, QObject* parent)
    : QObject(parent)
    , m_panels(panels)
{
}

WindowTilingMediator::~WindowTilingMediator() = default;

unsigned long WindowTilingMediator::followedWindow() const { return m_observer ? m_observer->followedWindow() : 0; }

void WindowTilingMediator::start()
{
    // Other windows can only be watched and moved through an X server; Qt on
    // Wayland, or no display at all, leaves tiling off for the mediator's life.
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    auto observer = onX11 ? std::make_unique<X11WindowObserver>() : nullptr;
    if (!observer || !observer->isAvailable()) {
        logWarning(app) << QStringLiteral("tiling: accessibility not granted, mediator disabled (no X11 display)");
        return;
    }
    logInfo(app) << QStringLiteral("tiling: starting window tiling mediator");
    m_observer = std::move(observer);
    m_observer->setOwnWindowTest([](unsigned long window) {
        const auto windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(),
            [window](QWindow* own) { return own->handle() && own->winId() == WId(window); });
    });
    connect(m_observer.get(), &X11WindowObserver::followedWindowChanged, this, [this] { m_lastWrittenFrame.reset(); });
    connect(m_observer.get(), &X11WindowObserver::windowConfigured, this, &WindowTilingMediator::handleWindowEvent);
    m_isActive = true;
    m_observer->start();
}

// Frames leave the X server in device pixels and are turned into Qt's
// logical points here, once, so the 6-point tolerance scales with the ratio.
void WindowTilingMediator::handleWindowEvent(unsigned long window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!m_observer || !screen)
        return;
    const double ratio = screen->devicePixelRatio();
    const auto toPoints = [ratio](const QRect& pixels) {
        return QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio);
    };
    const std::optional<QRect> pixels = m_observer->readFrame(window);
    if (!pixels)
        return;
    const QRectF frame = toPoints(*pixels);
    // The move our own write causes is recognised once.
    if (m_lastWrittenFrame && framesMatch(frame, *m_lastWrittenFrame)) {
        m_lastWrittenFrame.reset();
        return;
    }
    const QRect screenPixels(screen->geometry().topLeft() * ratio, screen->geometry().size() * ratio);
    const std::optional<QRect> visiblePixels = m_observer->visibleFrame(screenPixels);
    if (!visiblePixels)
        return;
    const QRectF visible = toPoints(*visiblePixels);
    const std::optional<SnapSide> side = snapSide(frame, visible);
    if (!side)
        return;
    const std::optional<QRectF> target = targetFrame(*side, visible);
    if (!target || framesMatch(*target, frame))
        return;
    logInfo(app) << QStringLiteral("tiling: re-snapping %1 from %2 to %3")
                        .arg(snapSideName(*side), describeFrame(frame), describeFrame(*target));
    m_lastWrittenFrame = target;
    const QRectF scaled(target->x() * ratio, target->y() * ratio, target->width() * ratio, target->height() * ratio);
    m_observer->writeFrame(window, scaled.toRect());
    ++m_writeCount;
    if (m_panels)
        m_panels->bringPanelsToFront();
}

std::optional<QRectF> WindowTilingMediator::targetFrame(SnapSide side, const QRectF& visible) const
{
    if (!m_panels)
        return std::nullopt;
    QList<QRectF> frames;
    for (const QRect& frame : m_panels->visiblePanelFrames())
        frames.append(QRectF(frame));
    return velmo::targetFrame(side, visible, frames);
}

} // namespace velmo
