#pragma once
// What a hide of the app takes and its show gives back: every window of the
// app on screen (the panels, Settings, the file viewer, a diagram's window, a
// prompt), in the order the window manager stacks them. Some windows have an
// owner that hides and shows them (the panel service, zen mode, the setup
// window); the stack hides every other window it took once the owners are
// done, shows them again after the owners' show, and once all are on screen
// stacks them as they were and gives the focus back to the window that had
// it. Main thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace velmo {

class AppWindowStack : public QObject {
    Q_OBJECT

public:
    // The windows given bottom first; X11's stacking by default, the given order elsewhere.
    using StackingOrder = std::function<QList<QWindow*>(QList<QWindow*>)>;
    // How long the restacking waits at most for the restored windows to be on screen.
    static constexpr int kRestackWaitMs = 2000;

    explicit AppWindowStack(QObject* parent = nullptr);
    void setStackingOrder(StackingOrder order) { m_order = std::move(order); }

    // Takes every shown window of the app, runs the owners' hide, then hides the rest.
    void hide(const std::function<void()>& ownersHide);
    // Runs the owners' show, shows every window the last hide took, and stacks them as they were.
    void show(const std::function<void()>& ownersShow);

    // The windows the last hide took, bottom first; empty after a show.
    QList<QWindow*> taken() const;
    // A window a hide takes: shown, and one the window manager manages
    // (no popup, tooltip or window that bypasses it, as the tray icon and the
    // browser's off-screen tabs do).
    static bool isTakenByAHide(const QWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restackWhenShown();
    void restackOnceAllShown();
    void restack();
    void stopWaiting();

    StackingOrder m_order;
    QList<QPointer<QWindow>> m_taken;
    QPointer<QWindow> m_focused;
    QList<QPointer<QWindow>> m_restoring;
    QTimer m_waitLimit;
};

} // namespace velmo
