#include "ui/controls/UserWindows.h"

#include "ui/controls/FileDialogs.h"

#include <QScreen>
#include <QWindow>

namespace velmo {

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
    placeUserWindow(*window);
    presentUserWindow(*window);
}

} // namespace velmo
