#pragma once
// Snapshots of the panels for the activity log: the main panel window's frame
// and, while the spotlight is flagged as shown, the spotlight window's frame.
// Frames come from the app's top-level windows and are converted once to the
// log's convention (origin at the primary screen's lower-left, y upwards).
#include "recording/TimestampLog.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <functional>

namespace velmo {

struct TrackedWindow {
    QString title;
    bool visible = false;
    QRectF frame; // global, top-left origin, as Qt reports it
};

class UIStateTracker : public QObject {
    Q_OBJECT
public:
    using WindowSource = std::function<QList<TrackedWindow>()>;
    // The chat panel's frame while it is shown (global, top-left origin); none while hidden.
    using ChatPanelFrame = std::function<std::optional<QRectF>()>;
    // Without a source the app's top-level windows are listed.
    explicit UIStateTracker(WindowSource windows = {}, QObject* parent = nullptr);

    ActiveElement activeElement() const { return m_activeElement; }
    void setActiveElement(ActiveElement element) { m_activeElement = element; }
    bool spotlightVisible() const { return m_spotlightVisible; }
    void setSpotlightVisible(bool visible) { m_spotlightVisible = visible; }

    // Once set, the chat panel is found by its window, not by a window title.
    void setChatPanelFrame(ChatPanelFrame frame) { m_chatPanelFrame = std::move(frame); }

    UIState snapshot() const;
    // The first visible window whose title contains `text` (case-sensitive).
    std::optional<Bounds> boundsOfWindow(const QString& text) const;

    // Top-left-origin frame to the log's bottom-left convention.
    static Bounds toBounds(const QRectF& frame, double primaryScreenHeight);
    static QList<TrackedWindow> appWindows();

private:
    std::optional<Bounds> chatPanelBounds() const;
    static double primaryScreenHeight();

private:
    WindowSource m_windows;
    ChatPanelFrame m_chatPanelFrame;
    ActiveElement m_activeElement = ActiveElement::chatPanel;
    bool m_spotlightVisible = false;
};

} // namespace velmo
