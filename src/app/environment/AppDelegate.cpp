#include "app/environment/AppDelegate.h"

#include "app/analytics/AnalyticsService.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "settings/SettingsViewModel.h"
#include "app/environment/ActiveWindowTracker.h"
#include "app/environment/AppEnvironment.h"
#include "shell/PanelServiceLink.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "organization/WorkspaceManager.h"
#include "persistence/ObjectStore.h"
#include "recording/DemoRecordingService.h"

#include "app/environment/SetupWindowFit.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QQuickWindow>
#include <qcoro/qcorotimer.h>

namespace velmo {
namespace {

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

constexpr int kTrayPulseMs = 550;

QIcon dimmedIcon(const QIcon& icon, double opacity)
{
    const QSize size(32, 32);
    QPixmap faded(size);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, icon.pixmap(size));
    painter.end();
    return QIcon(faded);
}

} // namespace

AppDelegate::AppDelegate(AppDelegateParts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_windows(std::make_unique<ActiveWindowTracker>())
{
    m_isInSetupMode = !AppEnvironmentSettings::storedSetupComplete(*m_parts.settings);
    if (m_parts.zenMode)
        m_zenMode = m_parts.zenMode();
    connect(&NotificationHub::shared(), &NotificationHub::toggleZenModeRequested, this, &AppDelegate::toggleZenMode);
    // Only a first run follows the onboarding's size; the observer then stays and ignores.
    if (m_isInSetupMode)
        connect(&NotificationHub::shared(), &NotificationHub::setupPanelDidResize, this, &AppDelegate::handleSetupPanelResize);
}

AppDelegate::~AppDelegate() { delete m_menu; }

void AppDelegate::applicationDidFinishLaunching()
{
    logInfo(app) << QStringLiteral("delegate: application did finish launching (setupMode=%1)").arg(yesNo(m_isInSetupMode));
    if (!m_isInSetupMode)
        makeTrayItem();
    if (m_parts.makePanelService)
        m_panelService = m_parts.makePanelService();
    registerHotkeys();
    if (m_zenMode)
        m_zenMode->setOnLoginRequired([self = QPointer(this)] {
            if (self)
                self->openVideoSiteForLogin();
        });
    if (m_mainWindow && m_isInSetupMode) {
        // The onboarding window opens at its launch size in the middle of the screen.
        QRect frame(0, 0, SetupWindowFit::kLaunchWidth, SetupWindowFit::kLaunchHeight);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        SetupWindowFit::place(m_mainWindow, frame);
    }
    if (m_mainWindow) {
        m_mainWindow->show();
        m_mainWindow->requestActivate();
        setAppVisible(true);
    }
}

void AppDelegate::makeTrayItem()
{
    if (m_trayItem)
        return;
    makeMenu();
    if (!m_parts.showTrayItem || !QSystemTrayIcon::isSystemTrayAvailable()) {
        logInfo(app) << QStringLiteral("delegate: no system tray available; menu-bar item not shown");
        return;
    }
    m_trayItem = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/tray.svg")), this);
    m_trayItem->setToolTip(appVersionLabel());
    m_trayItem->setContextMenu(m_menu);
    // A plain click toggles; the context click opens the menu.
    connect(m_trayItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            toggleApp();
    });
    // Shown or hidden live with the "Show in menu bar" preference.
    connect(m_parts.settings, &SettingsStore::valueChanged, m_trayItem, [this](const QString& changed) {
        if (changed == QLatin1String(SettingsViewModel::kShowInMenuBarKey))
            followTrayPreference();
    });
    followTrayPreference();
}

void AppDelegate::makeMenu()
{
    if (m_menu)
        return;
    m_menu = new QMenu;
    connect(m_menu, &QMenu::aboutToShow, this, &AppDelegate::rebuildMenu);
    rebuildMenu();
}

void AppDelegate::followTrayPreference()
{
    const bool wasShown = isTrayItemShown();
    m_trayItem->setVisible(m_parts.settings->boolValue(QLatin1String(SettingsViewModel::kShowInMenuBarKey), true));
    if (isTrayItemShown() != wasShown)
        emit trayItemShownChanged();
}

bool AppDelegate::isTrayItemShown() const
{
    return m_trayItem && m_trayItem->isVisible();
}

// The menu is built anew at every opening.
void AppDelegate::rebuildMenu()
{
    if (!m_menu)
        return;
    m_menu->clear();
    addZenEntries();
    QAction* settings = m_menu->addAction(QStringLiteral("Settings..."));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(settings, &QAction::triggered, this, &AppDelegate::openSettings);
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QStringLiteral("Quit Velmo"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, this, &AppDelegate::quitApp);
}

// While zen mode is on: its heading, sound and exit.
void AppDelegate::addZenEntries()
{
    if (!m_zenMode || !m_zenMode->isActive())
        return;
    m_menu->addAction(QStringLiteral("Zen Mode"))->setEnabled(false);
    QAction* mute = m_menu->addAction(m_zenMode->isAudioMuted() ? QStringLiteral("Unmute Audio") : QStringLiteral("Mute Audio"));
    connect(mute, &QAction::triggered, this, [this] {
        if (m_zenMode)
            m_zenMode->toggleAudioMute();
    });
    QAction* exit = m_menu->addAction(QStringLiteral("Exit Zen Mode"));
    connect(exit, &QAction::triggered, this, [this] {
        if (m_zenMode)
            m_zenMode->deactivate();
    });
    m_menu->addSeparator();
}

QStringList AppDelegate::menuEntries() const
{
    QStringList entries;
    if (!m_menu)
        return entries;
    const_cast<AppDelegate*>(this)->rebuildMenu();
    for (const QAction* action : m_menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

void AppDelegate::setEnvironment(AppEnvironment* environment) { m_environment = environment; }

void AppDelegate::setMainWindow(QWindow* window)
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (window)
        window->installEventFilter(this);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_mainWindow || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    event->ignore();
    if (m_isInSetupMode) {
        logInfo(app) << QStringLiteral("delegate: setup window closed, quitting");
        QCoreApplication::quit();
    } else {
        m_mainWindow->hide();
    }
    return true;
}

void AppDelegate::setAppVisible(bool visible)
{
    if (m_isAppVisible == visible)
        return;
    m_isAppVisible = visible;
    emit isAppVisibleChanged();
}

void AppDelegate::trackIfEnabled(const QString& event)
{
    if (!m_environment)
        return;
    AnalyticsService* analytics = m_environment->analyticsService();
    if (event != QLatin1String("app-hide"))
        analytics->trackPageView(QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
    analytics->track(event, QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
}

void AppDelegate::toggleApp()
{
    logDebug(app) << QStringLiteral("delegate: toggleApp called, current visibility: ") + yesNo(m_isAppVisible);
    if (m_isAppVisible)
        hideApp();
    else
        showApp();
}

void AppDelegate::showApp()
{
    logDebug(app) << QStringLiteral("delegate: showApp called");
    if (const auto active = m_windows->activeWindow(); active && !ActiveWindowTracker::isOwnWindow(*active)) {
        m_previousActiveWindow = active;
        logDebug(app) << QStringLiteral("delegate: captured previous app: ") + m_windows->windowName(*active);
    }
    m_windowStack.show([this] {
        if (m_environment && m_environment->isAISetupComplete()) {
            if (m_panelService) {
                if (!m_panelService->hasChatPanel() || !m_panelService->hasProjectPanel())
                    m_panelService->createPanels(m_environment, m_store);
                m_panelService->showPanels();
            }
            NotificationHub::shared().post(QStringLiteral("panelsDidShow"));
        } else if (m_mainWindow) {
            m_mainWindow->show();
            m_mainWindow->raise();
            m_mainWindow->requestActivate();
        }
        setAppVisible(true);
        if (m_zenMode)
            m_zenMode->resumeAfterShow();
    });
    trackIfEnabled(QStringLiteral("app-show"));
}

void AppDelegate::hideApp()
{
    logDebug(app) << QStringLiteral("delegate: hideApp called");
    m_windowStack.hide([this] {
        if (m_mainWindow)
            m_mainWindow->hide();
        if (m_panelService)
            m_panelService->hidePanels();
        if (m_zenMode)
            m_zenMode->pauseForHide();
    });
    if (m_previousActiveWindow) {
        // Only while this app holds the focus: focus that moved elsewhere stays there.
        if (const auto active = m_windows->activeWindow(); active && ActiveWindowTracker::isOwnWindow(*active)) {
            logDebug(app) << QStringLiteral("delegate: restoring focus to: ") + m_windows->windowName(*m_previousActiveWindow);
            m_windows->activate(*m_previousActiveWindow);
        }
        m_previousActiveWindow.reset();
    }
    setAppVisible(false);
    trackIfEnabled(QStringLiteral("app-hide"));
}

// The video site asked the zen viewer to sign in: the browser panel shows
// its home page, where the user signs in; a failed load is dropped.
void AppDelegate::openVideoSiteForLogin()
{
    if (!m_panelService || !m_zenMode)
        return;
    m_panelService->showBrowserPanel();
    QTimer::singleShot(0, this, [this] {
        if (!m_panelService || !m_zenMode)
            return;
        if (!m_panelService->hasBrowserPanel())
            m_panelService->createBrowserPanel();
        m_panelService->openInActiveBrowserTab(m_zenMode->siteHomePage());
    });
}

void AppDelegate::openSettings()
{
    logInfo(app) << QStringLiteral("delegate: opening settings requested");
    NotificationHub::shared().post(QStringLiteral("openSettingsRequested"));
}

void AppDelegate::quitApp()
{
    logInfo(app) << QStringLiteral("delegate: quit requested");
    const QuitConfirmation confirmation(m_environment ? m_environment->saveAlert() : nullptr, m_parts.askBeforeQuit);
    if (!confirmation.mayQuit()) {
        logInfo(app) << QStringLiteral("delegate: the quit is cancelled, conversations are still unsaved");
        return;
    }
    QCoreApplication::quit();
}

bool AppDelegate::hasEnvironmentAndPanels() const { return m_environment && m_panelService; }

namespace {

// Long enough for a loaded machine's first frame; a window that never draws
// (hidden at once, or no GPU at all) does not hold the rest back for longer.
constexpr std::chrono::milliseconds kFirstFrameWait{1500};
constexpr std::chrono::milliseconds kFirstFrameCheck{4};

// Frames are swapped on the render thread: the flag is set by a queued call
// that owns nothing but the flag, so a late one finds nothing gone.
QCoro::Task<> untilFirstFrame(QWindow* window)
{
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || !quick->isVisible())
        co_return;
    const auto drawn = std::make_shared<bool>(false);
    QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [drawn] { *drawn = true; },
        Qt::SingleShotConnection);
    for (auto waited = std::chrono::milliseconds(0); !*drawn && waited < kFirstFrameWait; waited += kFirstFrameCheck)
        co_await QCoro::sleepFor(kFirstFrameCheck);
}

} // namespace

QCoro::Task<> AppDelegate::initializeApp()
{
    QPointer<AppDelegate> self(this);
    m_isLaunching = true;
    co_await launchPanels();
    if (self)
        finishLaunch();
}

void AppDelegate::afterLaunch(std::function<void()> work)
{
    if (m_isLaunching)
        m_afterLaunch.push_back(std::move(work));
    else
        work();
}

void AppDelegate::finishLaunch()
{
    m_isLaunching = false;
    for (const auto& work : std::exchange(m_afterLaunch, {}))
        work();
}

QCoro::Task<> AppDelegate::launchPanels()
{
    QPointer<AppDelegate> self(this);
    for (int check = 0; !m_panelService && check < kPanelChecks; ++check) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(kPanelCheckMs));
        if (!self)
            co_return;
    }
    if (!hasEnvironmentAndPanels()) {
        logError(app) << QStringLiteral("delegate: cannot initialize: missing environment or panel service after waiting");
        co_return;
    }
    QPointer<AppEnvironment> environment = m_environment;
    co_await environment->initializeServices();
    if (!self || !environment)
        co_return;
    environment->bootstrap(m_store ? &m_store->mainContext() : nullptr);
    if (m_mainWindow)
        m_mainWindow->hide();
    m_panelService->createPanels(environment, m_store);
    m_panelService->showPanels();
    setAppVisible(true);
    // The browser panel starts Chromium, a tenth of a second of work and more:
    // it and the bridge wait for the panels' first frame, so the panels show first.
    co_await untilFirstFrame(m_panelService->chatWindow());
    if (!self || !environment)
        co_return;
    startServicesAfterPanels();
    trackIfEnabled(QStringLiteral("app-launch"));
    logInfo(app) << QStringLiteral("delegate: app initialized and panels shown");
}

void AppDelegate::setupDidComplete()
{
    logInfo(app) << QStringLiteral("delegate: setup complete, transitioning to panels");
    if (!hasEnvironmentAndPanels()) {
        logError(app) << QStringLiteral("delegate: cannot transition: missing environment or panel service");
        return;
    }
    runSetupHandoff();
}

QCoro::Task<> AppDelegate::runSetupHandoff()
{
    QPointer<AppDelegate> self(this);
    QPointer<AppEnvironment> environment = m_environment;
    co_await environment->initializeServices();
    if (!self || !environment)
        co_return;
    environment->bootstrap(m_store ? &m_store->mainContext() : nullptr);
    m_panelService->createPanels(environment, m_store);
    makeTrayItem();
    m_isInSetupMode = false;
    emit isInSetupModeChanged();
    co_await QCoro::sleepFor(std::chrono::milliseconds(kPanelWaitStepMs));
    if (!self || !environment)
        co_return;
    co_await runHandoffCollapseAnimation();
    if (!self || !environment)
        co_return;
    if (m_mainWindow) {
        m_mainWindow->hide();
        m_mainWindow->setOpacity(1.0);
        SetupWindowFit::release(m_mainWindow);
    }
    environment->completeSetup();
    m_panelService->showPanels();
    setAppVisible(true);
    pulseTrayItem();
    startServicesAfterPanels();
}

// What reaches the app from outside starts once its panels are up: the
// agents' browser bridge, then the phone relay.
void AppDelegate::startServicesAfterPanels()
{
    m_environment->startBrowserBridge(m_panelService.get());
    // Without its bridge no agent reaches the browser or the memory: the user is told why.
    if (const QString problem = m_environment->bridgeProblem(); !problem.isEmpty() && m_trayItem)
        m_trayItem->showMessage(QStringLiteral("Velmo"), problem, QSystemTrayIcon::Warning);
    if (m_parts.startMobileRelay)
        m_parts.startMobileRelay();
}

void AppDelegate::handleSetupPanelResize(const QVariantMap& userInfo)
{
    if (!m_isInSetupMode || !m_mainWindow)
        return;
    const SetupWindowFit fit = SetupWindowFit::plan(userInfo, m_lastReportedSetupPanelSize, m_mainWindow->geometry());
    if (fit.move == SetupWindowFit::Move::ignore)
        return;
    m_lastReportedSetupPanelSize = fit.size;
    if (m_setupShrink)
        m_setupShrink->stop();
    if (fit.move == SetupWindowFit::Move::grow) {
        SetupWindowFit::place(m_mainWindow, fit.target);
        return;
    }
    auto* shrink = new QVariantAnimation(this);
    shrink->setDuration(SetupWindowFit::kShrinkMs);
    shrink->setEasingCurve(QEasingCurve::InOutQuad);
    shrink->setStartValue(m_mainWindow->geometry());
    shrink->setEndValue(fit.target);
    connect(shrink, &QVariantAnimation::valueChanged, this, [window = m_mainWindow](const QVariant& value) {
        if (window)
            SetupWindowFit::place(window, value.toRect());
    });
    m_setupShrink = shrink;
    shrink->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<> AppDelegate::runHandoffCollapseAnimation()
{
    QPointer<QWindow> window = m_mainWindow;
    if (!window)
        co_return;
    if (m_setupShrink)
        m_setupShrink->stop();
    std::optional<QRect> screenArea;
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        screenArea = screen->availableGeometry();
    const QRect tray = m_trayItem ? m_trayItem->geometry() : QRect();
    const QRect start = window->geometry();
    const QRect target = SetupWindowFit::collapseTarget(tray, screenArea, start);
    auto* collapse = new QVariantAnimation(this);
    collapse->setDuration(SetupWindowFit::kCollapseMs);
    collapse->setEasingCurve(QEasingCurve::InQuad);
    collapse->setStartValue(0.0);
    collapse->setEndValue(1.0);
    connect(collapse, &QVariantAnimation::valueChanged, this, [window, start, target](const QVariant& value) {
        if (!window)
            return;
        const double t = value.toDouble();
        const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        SetupWindowFit::place(window, QRect(mix(start.x(), target.x()), mix(start.y(), target.y()),
                                          std::max(1, mix(start.width(), target.width())),
                                          std::max(1, mix(start.height(), target.height()))));
        window->setOpacity(1.0 - t);
    });
    QPointer<QVariantAnimation> running = collapse;
    collapse->start(QAbstractAnimation::DeleteWhenStopped);
    // The animation's own clock ends it; the wait only lets it run.
    co_await QCoro::sleepFor(std::chrono::milliseconds(SetupWindowFit::kCollapseMs));
    if (running)
        running->setCurrentTime(SetupWindowFit::kCollapseMs);
}

void AppDelegate::pulseTrayItem()
{
    if (!m_trayItem)
        return;
    // The icon dims to 35 % and comes back, twice.
    const QIcon icon = m_trayItem->icon();
    auto* pulse = new QVariantAnimation(m_trayItem);
    pulse->setDuration(kTrayPulseMs * 2);
    pulse->setKeyValueAt(0.0, 0.35);
    pulse->setKeyValueAt(0.5, 1.0);
    pulse->setKeyValueAt(1.0, 0.35);
    pulse->setEasingCurve(QEasingCurve::InOutQuad);
    pulse->setLoopCount(2);
    QPointer<QSystemTrayIcon> tray = m_trayItem;
    connect(pulse, &QVariantAnimation::valueChanged, this, [tray, icon](const QVariant& value) {
        if (tray)
            tray->setIcon(dimmedIcon(icon, value.toDouble()));
    });
    connect(pulse, &QVariantAnimation::finished, this, [tray, icon] {
        if (tray)
            tray->setIcon(icon);
    });
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppDelegate::applicationWillTerminate()
{
    if (m_hotkeyManager)
        m_hotkeyManager->stop();
    // A recording would otherwise be cut off when its writer is killed with the environment.
    if (m_environment)
        m_environment->demoRecordingService()->finishBeforeQuit();
    if (m_panelService)
        m_panelService->teardown();
    if (m_zenMode)
        m_zenMode->shutdown();
    // Phones stop reaching the sessions before the bridge and the workspaces go.
    if (m_parts.stopMobileRelay)
        m_parts.stopMobileRelay();
    if (m_environment) {
        m_environment->stopBrowserBridge();
        m_environment->workspaceManager()->teardownAll();
    }
}

} // namespace velmo
