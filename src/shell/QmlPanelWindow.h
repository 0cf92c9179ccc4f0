#pragma once
// A floating panel as a QML window: a frameless tool window that stays on top
// of other applications and on every desktop, shows without taking focus and
// takes it only when asked. Its content is one QML file of the panel's area,
// wrapped in the panel chrome.
#include "shell/PanelWindow.h"

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class QQmlEngine;
class QVariantAnimation;

namespace velmo {

class PanelFocus;
class PanelWindowService;

class QmlPanelWindow : public PanelWindow {
public:
    // `content` is the QML file shown inside the chrome, made with `properties`.
    QmlPanelWindow(QQmlEngine& engine, PanelType kind, PanelWindowService* service, const QUrl& content,
        const QVariantMap& properties, const QRect& frame);
    ~QmlPanelWindow() override;

    // The panel chrome's QML file, which wraps every panel's content.
    static QUrl chromeUrl();

    PanelType kind() const override { return m_kind; }
    void showWithoutActivating() override;
    void activate() override;
    void activateByKeyboard() override;
    void hide() override;
    void close() override;
    bool isVisible() const override;
    void setFrame(const QRect& frame, bool animate) override;
    QRect frame() const override;
    // From 30 points below the frame and transparent, to the frame and opaque, easing out.
    void slideIn(const QRect& frame) override;
    void setCompactBar(bool compact) override;

    QQuickWindow* window() const override { return m_window.data(); }

private:
    PanelType m_kind;
    QSize m_minimumSize;
    QPointer<QQuickWindow> m_window;
    // The item with the window's keyboard, as the panel's keys read it; the window's child.
    QPointer<PanelFocus> m_focus;
    std::unique_ptr<QVariantAnimation> m_move;
};

} // namespace velmo
