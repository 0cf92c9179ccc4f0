#pragma once
// Follows the window another application is working in, on X11: the active
// top-level client (_NET_ACTIVE_WINDOW), its moves and resizes
// (ConfigureNotify), its outer frame, and moving it (_NET_MOVERESIZE_WINDOW).
// Frames are top-left screen coordinates in device pixels. Its own X
// connection is read on the main thread; without an X display it is
// unavailable and does nothing.
#include <QObject>
#include <QMargins>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
struct _XDisplay;

namespace velmo {

class X11WindowObserver : public QObject {
    Q_OBJECT

public:
    explicit X11WindowObserver(QObject* parent = nullptr);
    ~X11WindowObserver() override;

    bool isAvailable() const { return m_display != nullptr; }
    // Starts following the active window; nothing without a display.
    void start();
    // The client window followed now; 0 for none.
    unsigned long followedWindow() const { return m_followed; }

    // Windows of this process that Qt knows (the pid test catches the rest).
    void setOwnWindowTest(std::function<bool(unsigned long)> test) { m_ownWindowTest = std::move(test); }

    // _NET_WORKAREA of the current desktop clipped to the screen's frame.
    std::optional<QRect> visibleFrame(const QRect& screen) const;
    // The window's outer frame: its root position and size with _NET_FRAME_EXTENTS.
    std::optional<QRect> readFrame(unsigned long window) const;
    // Moves and resizes the window so that its outer frame is `frame`, taking it
    // out of the maximised state first.
    void writeFrame(unsigned long window, const QRect& frame);

    // The window's _NET_WM_PID is this process or it is one of our Qt windows.
    bool isOwnWindow(unsigned long window) const;
    // A normal window: _NET_WM_WINDOW_TYPE_NORMAL, or untyped without WM_TRANSIENT_FOR.
    bool isRegularWindow(unsigned long window) const;

signals:
    // The followed window changed (0: none is followed).
    void followedWindowChanged(unsigned long window);
    // The followed window was moved or resized.
    void windowConfigured(unsigned long window);

private:
    void readEvents();
    void drainEvents();
    void followActiveWindow();
    void follow(unsigned long window);
    unsigned long atom(const char* name) const;
    void readWorkArea();
    QMargins frameExtents(unsigned long window) const;

    ::_XDisplay* m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    unsigned long m_root = 0;
    unsigned long m_followed = 0;
    QMargins m_followedExtents;
    std::optional<QRect> m_workArea;
    std::function<bool(unsigned long)> m_ownWindowTest;
};

} // namespace velmo
