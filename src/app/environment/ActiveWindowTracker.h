#pragma once
// The desktop's active window through EWMH: read before the app shows itself,
// and activated again when it hides, so that focus goes back where it was.
// Without an X11 display every call does nothing.
#include <QString>
#include <optional>

typedef struct _XDisplay Display;

namespace velmo {

class ActiveWindowTracker {
public:
    ActiveWindowTracker();
    ~ActiveWindowTracker();
    ActiveWindowTracker(const ActiveWindowTracker&) = delete;
    ActiveWindowTracker& operator=(const ActiveWindowTracker&) = delete;

    // _NET_ACTIVE_WINDOW of the root window; none without a display or an active window.
    std::optional<unsigned long> activeWindow() const;
    // Whether the window is one of this application's own top-level windows.
    static bool isOwnWindow(unsigned long window);
    // The window's _NET_WM_NAME (else WM_NAME), "unknown" without one.
    QString windowName(unsigned long window) const;
    // Asks the window manager to activate the window (source: a pager, which
    // window managers honour without focus-stealing prevention).
    void activate(unsigned long window) const;

private:
    Display* m_display = nullptr;
};

} // namespace velmo
