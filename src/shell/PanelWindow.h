#pragma once
// One floating panel window as the panel window service drives it. The real
// window is a QML window; tests use a fake. Frames are top-left screen
// coordinates.
#include "shell/PanelType.h"

#include <QRect>

class QWindow;

namespace velmo {

class BrowserPanelContent;

class PanelWindow {
public:
    virtual ~PanelWindow() = default;
    virtual PanelType kind() const = 0;
    // Maps the window or raises it, without taking keyboard focus.
    virtual void showWithoutActivating() = 0;
    // Raises the window and gives it keyboard focus.
    virtual void activate() = 0;
    // As activate, for a key that moves between the panels: where no control
    // of the window has the focus, its first one takes it, drawn as reached by a key.
    virtual void activateByKeyboard() { activate(); }
    virtual void hide() = 0;
    // At the end of the window's life; the service drops it right after.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    // `animate` asks the window to glide there; how is the window's business.
    virtual void setFrame(const QRect& frame, bool animate) = 0;
    virtual QRect frame() const = 0;
    // Shows the window at `frame`, raised and focused, entering from below
    // while it fades in; how it moves is the window's business.
    virtual void slideIn(const QRect& frame)
    {
        setFrame(frame, false);
        showWithoutActivating();
        activate();
    }
    // While set, the window may be as low as a one-row bar (window managers
    // enforce the minimum size, so it must drop first).
    virtual void setCompactBar(bool) {}
    // The in-app browser behind the browser panel; none for other panels.
    virtual BrowserPanelContent* browserContent() { return nullptr; }
    // The platform window, once made; none for windows that have none.
    virtual QWindow* window() const { return nullptr; }
};

} // namespace velmo
