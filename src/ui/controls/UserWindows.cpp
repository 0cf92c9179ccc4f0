#include "ui/controls/UserWindows.h"

#include "ui/controls/FileDialogs.h"

#include <QQuickItem>
#include <QScreen>
#include <QWindow>

namespace velmo {

namespace {

// The window of the view the window was made in (by a Loader, say): Qt Quick
// makes it the transient parent only after the window's completion.
QWindow* openerOf(const QWindow& window)
{
    if (window.transientParent())
        return window.transientParent();
    for (QObject* owner = window.QObject::parent(); owner; owner = owner->parent()) {
        if (auto* item = qobject_cast<QQuickItem*>(owner))
            return item->window();
        if (auto* other = qobject_cast<QWindow*>(owner))
            return other;
    }
    return nullptr;
}

} // namespace

void placeUserWindow(QWindow& window)
{
    window.setFlag(Qt::WindowStaysOnTopHint, true);
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame counts where the window manager has told it already.
    const QMargins frame = window.frameMargins();
    const QSize outer = FileDialogs::fallbackWindowSize(window.size().grownBy(frame), available.size());
    window.resize(outer.shrunkBy(frame));
    window.setFramePosition(FileDialogs::fallbackWindowPosition(outer, QRect(), available));
}

void presentUserWindow(QWindow& window)
{
    window.show();
    window.raise();
    window.requestActivate();
}

void UserWindows::open(QWindow* window) const
{
    if (!window)
        return;
    // The window the user opened it from is its transient parent, which the
    // window manager keeps it above, also when the user clicks that one. X11
    // hears of a transient parent only for a dialog; its title bar keeps its buttons.
    if (QWindow* opener = openerOf(*window); opener && opener != window) {
        window->setFlags((window->flags() & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        window->setTransientParent(opener);
    }
    placeUserWindow(*window);
    presentUserWindow(*window);
}

} // namespace velmo
