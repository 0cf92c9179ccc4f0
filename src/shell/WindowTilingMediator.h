#pragma once
// Fits the window the user works in beside the floating panels: when the
// active window of another application lands on the left or right half of
// the screen, it is moved into the strip between that edge and the outermost
// panel on that side, and the panels come to the front again. Works on X11
// only; elsewhere it logs once and stays inactive. Main thread only.
#include "shell/WindowTiling.h"

#include <QObject>
#include <memory>
#include <optional>

namespace velmo {

class TilingPanels;
class X11WindowObserver;

class WindowTilingMediator : public QObject {
    Q_OBJECT

public:
    // `panels` must outlive the mediator (the panel service owns both).
    explicit WindowTilingMediator(TilingPanels* panels, QObject* parent = nullptr);
    ~WindowTilingMediator() override;

    void start();
    bool isActive() const { return m_isActive; }
    unsigned long followedWindow() const;
    std::optional<QRectF> lastWrittenFrame() const { return m_lastWrittenFrame; }
    // How many frames the mediator has written since it started.
    int writeCount() const { return m_writeCount; }

    void handleWindowEvent(unsigned long window);
    std::optional<QRectF> targetFrame(SnapSide side, const QRectF& visible) const;

private:
    TilingPanels* m_panels;
    std::unique_ptr<X11WindowObserver> m_observer;
    std::optional<QRectF> m_lastWrittenFrame;
    bool m_isActive = false;
    int m_writeCount = 0;
};

} // namespace velmo
