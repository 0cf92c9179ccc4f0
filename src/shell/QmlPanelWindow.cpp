#include "shell/QmlPanelWindow.h"

#include "core/Log.h"
#include "platform/X11WindowHints.h"
#include "shell/PanelGeometry.h"
#include "shell/PanelFocus.h"
#include "shell/PanelKeyFilter.h"
#include "shell/PanelWindowService.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

#include <memory>

namespace velmo {

namespace {

const QUrl kFloatingPanel(QStringLiteral("qrc:/qt/qml/Velmo/Shell/FloatingPanel.qml"));
constexpr int kMoveDurationMs = 250;
constexpr int kEntranceDistance = 30;
constexpr int kEntranceDurationMs = 350;
// How long a key's move to the window waits for the window manager's activation.
constexpr int kKeyboardActivationMs = 2000;

QQuickWindow* makeWindow(QQmlEngine& engine, PanelType kind, PanelWindowService* service, const QUrl& content,
    const QVariantMap& properties)
{
    QQmlComponent component(&engine, kFloatingPanel);
    const QVariantMap initial{{QStringLiteral("kind"), QVariant::fromValue(kind)},
        {QStringLiteral("service"), QVariant::fromValue(static_cast<QObject*>(service))},
        {QStringLiteral("contentSource"), content}, {QStringLiteral("contentProperties"), properties}};
    QObject* made = component.createWithInitialProperties(initial);
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        logError(app) << QStringLiteral("panels: could not make a panel window: ") + component.errorString();
        delete made;
    }
    return window;
}

// The kind's minimum size on the screen the frame is on: never more than
// that screen's available area holds, whatever its scale.
QSize minimumSizeAt(PanelType kind, const QRect& frame)
{
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? panelMinimumSize(kind, screen->availableGeometry().size()) : panelMinimumSize(kind);
}

} // namespace

QmlPanelWindow::QmlPanelWindow(QQmlEngine& engine, PanelType kind, PanelWindowService* service, const QUrl& content,
    const QVariantMap& properties, const QRect& frame)
    : m_kind(kind), m_window(makeWindow(engine, kind, service, content, properties))
{
    if (!m_window)
        return;
    m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Qt's X11 platform then maps the window with a user time of 0, so the
    // window manager does not give it focus.
    m_window->setProperty("_q_showWithoutActivating", true);
    m_minimumSize = minimumSizeAt(kind, frame);
    m_window->setMinimumSize(m_minimumSize);
    m_window->setGeometry(frame);
    m_focus = new PanelFocus(m_window);
    m_window->installEventFilter(new PanelKeyFilter(kind, service, m_focus, m_window));
    m_window->create();
    X11WindowHints::makeSticky(m_window->winId());
}

QmlPanelWindow::~QmlPanelWindow() { close(); }

QUrl QmlPanelWindow::chromeUrl() { return kFloatingPanel; }

void QmlPanelWindow::showWithoutActivating()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    X11WindowHints::makeSticky(m_window->winId());
}

void QmlPanelWindow::activate()
{
    if (!m_window)
        return;
    showWithoutActivating();
    m_window->requestActivate();
}

void QmlPanelWindow::activateByKeyboard()
{
    activate();
    if (!m_window)
        return;
    if (m_window->isActive()) {
        m_focus->showByKeyboard();
        return;
    }
    // The window manager gives the window the focus a moment later, and the
    // window's own focus-in then marks its control as focused by the window,
    // not by a key: the ring follows that activation, if it comes soon.
    const QPointer<QQuickWindow> window = m_window;
    const QPointer<PanelFocus> focus = m_focus;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(m_window, &QWindow::activeChanged, m_window, [window, focus, connection] {
        if (!window || !window->isActive() || !focus)
            return;
        QObject::disconnect(*connection);
        focus->showByKeyboard();
    });
    QTimer::singleShot(kKeyboardActivationMs, m_window, [connection] { QObject::disconnect(*connection); });
}

void QmlPanelWindow::hide()
{
    if (m_window)
        m_window->hide();
}

void QmlPanelWindow::close()
{
    m_move.reset();
    if (m_window) {
        m_window->close();
        m_window->deleteLater();
        m_window.clear();
    }
}

bool QmlPanelWindow::isVisible() const { return m_window && m_window->isVisible(); }

void QmlPanelWindow::setFrame(const QRect& frame, bool animate)
{
    if (!m_window)
        return;
    m_move.reset();
    m_window->setOpacity(1); // an entrance cut short ends opaque
    if (!animate || !m_window->isVisible()) {
        m_window->setGeometry(frame);
        return;
    }
    m_move = std::make_unique<QVariantAnimation>();
    m_move->setStartValue(m_window->geometry());
    m_move->setEndValue(frame);
    m_move->setDuration(kMoveDurationMs);
    m_move->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(m_move.get(), &QVariantAnimation::valueChanged, m_window,
        [window = m_window](const QVariant& value) {
            if (window)
                window->setGeometry(value.toRect());
        });
    m_move->start();
}

void QmlPanelWindow::slideIn(const QRect& frame)
{
    if (!m_window)
        return;
    m_move.reset();
    const QRect below = frame.translated(0, kEntranceDistance);
    m_window->setGeometry(below);
    m_window->setOpacity(0);
    activate();
    m_move = std::make_unique<QVariantAnimation>();
    m_move->setStartValue(0.0);
    m_move->setEndValue(1.0);
    m_move->setDuration(kEntranceDurationMs);
    m_move->setEasingCurve(QEasingCurve::OutQuad);
    QObject::connect(m_move.get(), &QVariantAnimation::valueChanged, m_window,
        [window = m_window, below](const QVariant& value) {
            if (!window)
                return;
            const double progress = value.toDouble();
            window->setGeometry(below.translated(0, -qRound(progress * kEntranceDistance)));
            window->setOpacity(progress);
        });
    QObject::connect(m_move.get(), &QVariantAnimation::finished, m_window, [window = m_window, frame] {
        if (!window)
            return;
        window->setGeometry(frame);
        window->setOpacity(1);
    });
    m_move->start();
}

void QmlPanelWindow::setCompactBar(bool compact)
{
    if (!m_window)
        return;
    m_window->setMinimumSize(compact ? QSize(m_minimumSize.width(), kCompactBarHeight) : m_minimumSize);
    m_window->setProperty("compactBar", compact);
}

QRect QmlPanelWindow::frame() const { return m_window ? m_window->geometry() : QRect(); }

} // namespace velmo
