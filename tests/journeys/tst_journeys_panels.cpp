// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input.
// The panels and windows: first start, every layout, the global keys, zen
// mode, popovers over the docked sidebar.
#include "JourneySteps.h"
#include "UserInput.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "app/AppComposition.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/AppEnvironment.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "organization/WorkspaceManager.h"
#include "browser/InAppBrowserController.h"
#include "relay/MobileRelayService.h"
#include "settings/SettingsViewModel.h"
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "persistence/ObjectStore.h"
#include "bridge/BrowserBridgeServer.h"
#include "platform/X11HotkeyBackend.h"
#include "shell/PanelWindowService.h"
#include "ui/theme/PanelChrome.h"
#include "ui/theme/StyleAccent.h"
#include "ui/theme/StylePalette.h"
#include "chat/ChatViewModel.h"
#include "files/viewer/FileViewerWindowController.h"
#include "rendering/mermaid/MermaidRenderer.h"
#include "support/QuickItemSearch.h"
#include "relay/RelayTestClient.h"
#include "support/AppWindows.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QHostAddress>
#include <QDir>
#include <QScreen>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QQmlProperty>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace velmo;
using namespace velmo::journey;

namespace {

// The app's global key for `action` is grabbed on the display: a press of it now reaches the app.
bool keysGrabbed(JourneyApp& app, HotkeyAction action)
{
    return ::velmo::test::waitForStep(QStringLiteral("the global key %1 grabbed").arg(rawValue(action)), [&] {
        const GlobalHotkeyManager* keys = app.app().delegate().hotkeyManager();
        return keys && keys->isListening() && keys->hasAction(action);
    }, 30000);
}

// A stand-in for the video site on loopback: its watch page sends the viewer
// to the sign-in page, as the site does when it asks a viewer to sign in, and
// its home page is plain. Every path asked for is kept.
class SignInVideoSite : public QTcpServer {
public:
    SignInVideoSite()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QStringList paths;

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray path = socket->readAll().split(' ').value(1);
        paths << QString::fromLatin1(path);
        const QByteArray body = path.startsWith("/watch")
            ? "<!doctype html><title>watch</title><script>location.href = 'http://localhost:' + location.port"
              " + '/ServiceLogin?continue=watch';</script>"
            : "<!doctype html><title>Video site home</title><p>Sign in</p>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};

// Whether the window is above each of the others, as the window manager stacks them.
bool stackedAbove(const QString& window, const QStringList& others)
{
    const QStringList order = test::stackingOrder();
    return order.contains(window) && std::all_of(others.cbegin(), others.cend(),
        [&](const QString& other) { return order.indexOf(window) > order.indexOf(other); });
}

QByteArray stackingText(const QString& window, const QStringList& others)
{
    return QStringLiteral("stacking %1; the window %2 should be above %3")
        .arg(test::stackingOrder().join(u' '), window, others.join(u' ')).toUtf8();
}

// The diagram's own window, while it is shown.
QQuickWindow* shownDiagramWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->title() == QLatin1String("Diagram") && window->isVisible())
            return qobject_cast<QQuickWindow*>(window);
    return nullptr;
}

bool webViewShowsItsPage(QQuickItem* view)
{
    return view && !view->property("loading").toBool() && view->property("loadProgress").toInt() == 100;
}

// The window shown for the relay's open pairing prompt, if any.
QQuickWindow* pairingPromptWindow(MobileRelayService& relay)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && relay.openPrompt() && quick->property("prompt").value<QObject*>() == relay.openPrompt())
            return quick;
    }
    return nullptr;
}

QByteArray geometryText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toUtf8();
}

} // namespace

class PanelJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void firstStart();
    void chatRoomInEveryLayout();
    void shownPanelsComeBackAfterAHide();
    void zenSignInOpensTheVideoSite();
    void popoverKeepsTheDockedSidebar();
    void departmentListEndsOnARow();
    void panelKeysOpenSettingsAndQuit();
    void settingsComeBackAboveThePanels();
    void fileViewerComesBackAboveTheChat();
    void aClosedViewerAndDiagramLeaveNothingAndReopen();
    void aDiagramOpensAboveTheFileViewer();
    void aPairingPromptComesBackWhereItShowed();
    void aDesktopWithoutATraySaysWhatCouldNotStart();
    void everyPanelInsideTheScreenAtTwiceTheScale();
    void aClickOnAPanelsEdgeResizesNothing();
};

// An empty home with a signed-in `claude` on PATH: setup finds it, reaches the
// layout step, Continue leads to the hand-off, and its button brings up the
// panels, which the global key hides and shows.
void PanelJourneys::firstStart()
{
    test::LogCapture logged(test::LogCapture::Output::passedOn);
    JourneyApp app(QJsonObject{{"autoReclaimPorts", false}});
    QVERIFY2(app.start(), qPrintable(app.failure()));
    // Setup shows first: only the root window is compiled ahead.
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("logged.indexOf(QStringLiteral(\"panels: views compiled ahead: 1\")) >= 0"), [&] { return logged.indexOf(QStringLiteral("panels: views compiled ahead: 1")) >= 0; }, 30000));
    QQuickItem* continueButton = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the Continue button shown"), [&] {
        continueButton = app.findItem(QStringLiteral("continueButton"));
        return continueButton && continueButton->opacity() == 1.0;
    }, 180000));
    QVERIFY(app.findItem(QStringLiteral("layoutCard_Compact")) || app.findItem(QStringLiteral("layoutShortcutList")));
    QCOMPARE(app.shownWindows().size(), 1);
    // Phones reach the app only once its panels are up.
    QVERIFY(!app.app().mobileRelay());
    QQuickItem* handoff = nullptr;
    QVERIFY(app.clickAndWait(continueButton, [&] { return (handoff = app.findItem(QStringLiteral("handoffButton"))) != nullptr; }));

    // The setup window gives way to the chat and project panels.
    const auto chatPanelShown = [&] {
        return app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); }) != nullptr;
    };
    const auto panelsShown = [&] {
        return !app.shownWindows().contains(app.app().rootWindow()) && app.projectPanelModel() && chatPanelShown();
    };
    const auto panelsHidden = [&] { return !app.projectPanelModel() && !chatPanelShown(); };
    QVERIFY(app.clickAndWait(handoff, panelsShown));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.app().mobileRelay() != nullptr"), [&] { return app.app().mobileRelay() != nullptr; }, 30000));

    // The global key: one press hides both, the next shows both.
    QVERIFY(keysGrabbed(app, HotkeyAction::toggleApp));
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("panels hidden"), panelsHidden, 30000));
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("panels shown"), panelsShown, 30000));
}

// In every panel layout, chosen as the settings window chooses it, the panels
// move to its frames (the docked and spotlight panels are shorter than the
// full-height one) and the chat shows its whole input with the Send button and
// several lines of messages under the sidebar, the thread bar and the agent header.
void PanelJourneys::chatRoomInEveryLayout()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    SettingsViewModel settings(SettingsStore::shared(), &app.app().environment(), nullptr);
    QCOMPARE(settings.panelLayout(), PanelLayout::fullHeight);
    QVERIFY(app.waitUntilSteady(app.inputField()));
    const int fullHeight = app.inputField()->window()->height();

    const QList<std::pair<PanelLayout, QString>> layouts{{PanelLayout::docked, QStringLiteral("docked")},
        {PanelLayout::spotlight, QStringLiteral("spotlight")}, {PanelLayout::compact, QStringLiteral("compact")},
        {PanelLayout::zen, QStringLiteral("zen")}, {PanelLayout::fullHeight, QStringLiteral("fullHeight")}};
    for (const auto& [layout, name] : layouts) {
        settings.setPanelLayout(layout);
        const bool small = layout == PanelLayout::docked || layout == PanelLayout::spotlight;
        QQuickItem* field = nullptr;
        QQuickItem* send = nullptr;
        QQuickItem* messages = nullptr;
        // The panel moves into its new frame; the chat lays itself out in it.
        const auto inside = [&](QQuickItem* item) {
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return box.top() >= 0 && box.bottom() <= item->window()->height() + 0.5;
        };
        const auto laidOut = [&] {
            field = app.inputField();
            messages = app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
            QQuickItem* bar = field ? app.findItemWhere([](QQuickItem* item) { return item->property("sendButton").value<QQuickItem*>(); }) : nullptr;
            send = bar ? bar->property("sendButton").value<QQuickItem*>() : nullptr;
            const bool framed = messages && (!small || messages->window()->height() < fullHeight);
            return framed && field && send && inside(field) && inside(send) && messages->height() >= 120;
        };
        const bool fits = ::velmo::test::waitForStep(QStringLiteral("laid out"), laidOut, 15000) && app.waitUntilSteady(field) && laidOut();
        QVERIFY2(fits, qPrintable(QStringLiteral("%1: a panel %2 high (full height %3) shows %4 px of messages; input inside: %5, Send inside: %6")
                                      .arg(name)
                                      .arg(messages ? messages->window()->height() : -1)
                                      .arg(fullHeight)
                                      .arg(messages ? messages->height() : -1)
                                      .arg(field && inside(field))
                                      .arg(send && inside(send))));
    }
}

// The calendar and the browser panel open beside the chat, then
// Ctrl+Alt+Space twice: every panel that was shown is on screen again.
void PanelJourneys::shownPanelsComeBackAfterAHide()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    QVERIFY(NotificationHub::shared().post(QStringLiteral("toggleCalendarPanel")));
    panels->showBrowserPanel();
    const auto onScreen = [&](PanelType kind) {
        const PanelWindow* panel = panels->panel(kind);
        return panel && panel->window() && panel->window()->isExposed();
    };
    const QList<PanelType> shown{PanelType::chat, PanelType::project, PanelType::browser, PanelType::calendar};
    const auto allOnScreen = [&] { return std::all_of(shown.cbegin(), shown.cend(), onScreen); };
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("all on screen"), allOnScreen, 60000));

    QVERIFY(togglePanels(app, false));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("std::none_of(shown.cbegin(), shown.cend(), onScreen)"), [&] { return std::none_of(shown.cbegin(), shown.cend(), onScreen); }, 30000));
    QVERIFY(togglePanels(app, true));
    const bool back = ::velmo::test::waitForStep(QStringLiteral("all on screen"), allOnScreen, 30000);
    QVERIFY2(back, qPrintable(QStringLiteral("calendar %1, browser %2").arg(onScreen(PanelType::calendar)).arg(onScreen(PanelType::browser))));
    QVERIFY(panels->isCalendarPanelVisible() && panels->isBrowserPanelVisible());
}

// Zen mode plays the site's watch page; the site asks the viewer to sign in
// by sending the page to its sign-in page, which the zen window (taking no
// input) refuses. The browser panel shows instead, its active tab on the
// site's home page, where the user signs in.
void PanelJourneys::zenSignInOpensTheVideoSite()
{
    SignInVideoSite site;
    QVERIFY(site.isListening());
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    app.setZenSite(ZenSite{QUrl(site.origin() + QStringLiteral("/watch")), {QStringLiteral("127.0.0.1")},
        {QStringLiteral("localhost")}});
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.projectPanelModel() != nullptr"), [&] { return app.projectPanelModel() != nullptr; }, 60000));
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    QVERIFY(!panels->isBrowserPanelVisible());

    QVERIFY(keysGrabbed(app, HotkeyAction::toggleZenMode));
    press(QStringLiteral("ctrl+alt+z"));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.app().delegate().zenMode()->isActive()"), [&] { return app.app().delegate().zenMode()->isActive(); }, 30000));
    const auto activeTab = [&]() -> BrowserTab* {
        auto* controller = dynamic_cast<InAppBrowserController*>(panels->browserController());
        return controller ? controller->tabManager()->activeTab() : nullptr;
    };
    const QString home = site.origin() + QStringLiteral("/");
    const bool opened = ::velmo::test::waitForStep(QStringLiteral("the browser panel open on the page"), [&] {
        BrowserTab* tab = activeTab();
        return panels->isBrowserPanelVisible() && tab && tab->property("currentUrl").toString() == home && !tab->isLoading();
    }, 60000);
    QVERIFY2(opened, qPrintable(QStringLiteral("browser shown: %1, active tab at: %2, site asked for: %3")
                                    .arg(panels->isBrowserPanelVisible())
                                    .arg(activeTab() ? activeTab()->property("currentUrl").toString() : QStringLiteral("none"))
                                    .arg(site.paths.join(u' '))));
    QCOMPARE(activeTab()->pageTitle(), QStringLiteral("Video site home"));
    // The zen window never left the site; zen mode goes on behind the panels.
    QVERIFY(!site.paths.contains(QStringLiteral("/ServiceLogin?continue=watch")));
    QVERIFY(app.app().delegate().zenMode()->isActive());
}

// In the Docked layout the sidebar keeps its place while the slash popover or
// the resume picker shows over the input: the popover takes its room from the
// messages, and the input stays whole inside the panel.
void PanelJourneys::popoverKeepsTheDockedSidebar()
{
    QJsonObject settings = setUpFor(QStringLiteral("claude"));
    settings[QStringLiteral("panelLayout")] = QStringLiteral("docked");
    JourneyApp app(settings);
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));

    QQuickItem* sidebar = nullptr;
    const auto inside = [](QQuickItem* item) {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return item->isVisible() && box.top() >= 0 && box.bottom() <= item->window()->height() + 0.5;
    };
    QQuickItem* view = nullptr;
    const bool docked = ::velmo::test::waitForStep(QStringLiteral("the chat panel docked with its sidebar"), [&] {
        view = app.findItemWhere([](QQuickItem* item) { return item->property("sidebarArea").value<QQuickItem*>(); });
        sidebar = view ? view->property("sidebarArea").value<QQuickItem*>() : nullptr;
        return sidebar && sidebar->isVisible() && app.inputField() && inside(app.inputField())
            && sidebar->window()->height() < 600;
    }, 30000);
    QVERIFY2(docked, qPrintable(QStringLiteral("a sidebar shown: %1 in a window %2 px high; the chat asks for %3 px")
                                    .arg(sidebar && sidebar->isVisible()).arg(sidebar ? sidebar->window()->height() : -1)
                                    .arg(view ? view->property("chatMinimumHeight").toDouble() : -1)));
    QVERIFY(app.waitUntilSteady(app.inputField()));
    QVERIFY(app.waitUntilSteady(sidebar)); // its height eases into place
    const qreal sidebarHeight = sidebar->height();
    QVERIFY(sidebarHeight >= 60);
    QQuickItem* bar = app.findItemWhere([](QQuickItem* item) { return item->property("slashPopover").value<QQuickItem*>(); });
    QVERIFY(bar);

    const auto checkWhileShown = [&](const char* name) {
        auto* popover = bar->property(name).value<QQuickItem*>();
        const bool shownAbove = ::velmo::test::waitForStep(QStringLiteral("popover->isVisible() && popover->height() > 40"), [&] { return popover->isVisible() && popover->height() > 40; }, 15000);
        QVERIFY2(shownAbove, qPrintable(QStringLiteral("%1: visible %2, %3 px high, room %4; input \"%5\"")
                                            .arg(QLatin1String(name)).arg(popover->isVisible()).arg(popover->height())
                                            .arg(bar->property("popoverRoom").toDouble())
                                            .arg(app.inputField()->property("text").toString())));
        // The popover and what gave it room come to rest: a sidebar that gave its room has moved by then.
        QVERIFY2(app.waitUntilSteady(popover) && app.waitUntilSteady(sidebar),
                 qPrintable(QStringLiteral("%1 shown: the popover or the sidebar never came to rest").arg(QLatin1String(name))));
        QVERIFY2(sidebar->isVisible() && qAbs(sidebar->height() - sidebarHeight) < 1,
                 qPrintable(QStringLiteral("%1 shown: the sidebar is %2 px high, before %3 (visible: %4)")
                                .arg(QLatin1String(name)).arg(sidebar->height()).arg(sidebarHeight).arg(sidebar->isVisible())));
        QVERIFY2(inside(popover) && inside(app.inputField()),
                 qPrintable(QStringLiteral("%1 shown: the input or the popover leaves the panel").arg(QLatin1String(name))));
    };
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/"));
    checkWhileShown("slashPopover");
    if (QTest::currentTestFailed())
        return;
    press(QStringLiteral("BackSpace"));
    type(QStringLiteral("/resume"));
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QStringLiteral("/resume"), 15000);
    press(QStringLiteral("Return"));
    checkWhileShown("resumePicker");
}

// In the Docked and Spotlight layouts, with more departments than the chat's
// agent browser has room for, the browser's lower edge (its seam with the
// messages) passes below a whole row, never through one. The screen is large
// enough that the docked panel shows the browser too.
void PanelJourneys::departmentListEndsOnARow()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    test::writeFile(organization + QStringLiteral("/_template.json"),
        R"({"id":"many","version":"1","name":"Many","description":"Ten teams.","icon":"cart","defaultAgentId":"team1/ann"})");
    for (int team = 1; team <= 10; ++team)
        test::writeFile(organization + QStringLiteral("/team%1/_agents.md").arg(team), "# Agents\n## Ann\nWorks\n");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(model = app.projectPanelModel()) != nullptr"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    VELMO_TRY_COMPARE_STEP(app.sidebarDepartments().size(), 10, 30000);
    QQuickItem* browser = nullptr;
    const auto findBrowser = [&] {
        QQuickItem* chat = app.findItemWhere([](QQuickItem* item) {
            return item->property("agentBrowser").value<QQuickItem*>() && item->property("lowerSection").value<QQuickItem*>();
        });
        browser = chat ? chat->property("agentBrowser").value<QQuickItem*>() : nullptr;
        return browser && browser->isVisible();
    };
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("find browser"), findBrowser, 30000) && app.waitUntilSteady(browser));
    const int fullHeight = browser->window()->height();
    SettingsViewModel settings(SettingsStore::shared(), &app.app().environment(), nullptr);

    for (const auto& [layout, name] : {std::pair{PanelLayout::docked, "docked"}, std::pair{PanelLayout::spotlight, "spotlight"}}) {
        settings.setPanelLayout(layout);
        const auto browserShown = [&] { return findBrowser() && browser->window()->height() < fullHeight; };
        QVERIFY2(::velmo::test::waitForStep(QStringLiteral("browser shown"), browserShown, 15000) && app.waitUntilSteady(browser) && browserShown(),
                 qPrintable(QStringLiteral("%1: no agent browser shown").arg(QLatin1String(name))));
        const qreal edge = browser->height();
        QVERIFY2(browser->implicitHeight() > edge,
                 qPrintable(QStringLiteral("%1: the browser shows all its rows").arg(QLatin1String(name))));
        auto* rows = browser->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* row : rows->childItems()) {
            const QRectF box = row->mapRectToItem(browser, QRectF(0, 0, row->width(), row->height()));
            QVERIFY2(!row->isVisible() || box.top() >= edge || box.bottom() <= edge,
                     qPrintable(QStringLiteral("%1: the browser, %2 px high, cuts the row from %3 to %4")
                                    .arg(QLatin1String(name)).arg(edge).arg(box.top()).arg(box.bottom())));
        }
    }
}

// Ctrl+, and Ctrl+Q pressed on the keyboard in a focused panel: the first
// opens the settings window, the second quits the app.
void PanelJourneys::panelKeysOpenSettingsAndQuit()
{
    test::LogCapture logged(test::LogCapture::Output::passedOn);
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    const auto settingsWindow = [&]() -> QQuickWindow* {
        for (QQuickWindow* window : app.shownWindows())
            if (window->title() == QLatin1String("Settings"))
                return window;
        return nullptr;
    };
    QVERIFY(!settingsWindow());

    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+comma"));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("settingsWindow() != nullptr"), [&] { return settingsWindow() != nullptr; }, 15000));
    settingsWindow()->close();
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("settingsWindow() == nullptr"), [&] { return settingsWindow() == nullptr; }, 15000));

    const QString quitting = QStringLiteral("delegate: quit requested from a panel");
    QVERIFY(!logged.contains(quitting));
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+q"));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("logged.contains(quitting)"), [&] { return logged.contains(quitting); }, 15000));
}

// Settings open over the panels, then Ctrl+Alt+Space twice: the hide takes
// Settings with the panels, and the show brings it back above them, where
// the next click reaches it.
void PanelJourneys::settingsComeBackAboveThePanels()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QStringList panels;
    for (QQuickWindow* window : app.shownWindows())
        panels << test::windowIdOf(window);
    QVERIFY(triggerTrayEntry(app.app().delegate(), QStringLiteral("Settings...")));
    QPointer<QQuickWindow> settings;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(settings = settingsWindow(app)) && settings->isExposed()"), [&] { return (settings = settingsWindow(app)) && settings->isExposed(); }, 30000));
    const QString settingsId = test::windowIdOf(settings);
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("stackedAbove(settingsId, panels)"), [&] { return stackedAbove(settingsId, panels); }, test::kWindowManagerWaitMs),
             stackingText(settingsId, panels).constData());

    QVERIFY(togglePanels(app, false));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("!settings || !settings->isVisible()"), [&] { return !settings || !settings->isVisible(); }, 30000), "the hide left Settings on screen");
    QVERIFY(togglePanels(app, true));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("settings && settings->isExposed()"), [&] { return settings && settings->isExposed(); }, 30000), "the show left Settings hidden");
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("stackedAbove(settingsId, panels)"), [&] { return stackedAbove(settingsId, panels); }, test::kWindowManagerWaitMs),
             stackingText(settingsId, panels).constData());
    QQuickItem* tab = app.findItem(QStringLiteral("tab_hotkey"));
    QVERIFY(tab);
    QVERIFY2(app.clickAndWait(tab, [&] { return settings->property("currentKey").toString() == QLatin1String("hotkey"); }),
             "a click on Settings' Hotkey tab did not reach it");
}

// The file viewer opened from the project's files, then Ctrl+Alt+Space: the
// hide takes the viewer too; the show brings it back above the chat, with
// the keys: Escape closes it.
void PanelJourneys::fileViewerComesBackAboveTheChat()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    test::writeFile(app.projectFolder() + QStringLiteral("/notes.md"), "# Notes\n\nRead me.\n");
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    const QString chatId = test::windowIdOf(app.inputField()->window());
    FileViewerWindowController& viewer = FileViewerWindowController::shared();
    QQuickItem* row = app.waitForItem(QStringLiteral("treeRow:notes.md"));
    QVERIFY(row);
    QVERIFY(app.clickAndWait(row, [&] { return viewer.window() && viewer.window()->isExposed(); }));
    const QPointer<QQuickWindow> window = viewer.window();
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("QGuiApplication::focusWindow() == window"), [&] { return QGuiApplication::focusWindow() == window; }, test::kWindowManagerWaitMs));

    QVERIFY(togglePanels(app, false));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("window && !window->isVisible()"), [&] { return window && !window->isVisible(); }, 30000), "the hide left the viewer on screen");
    QVERIFY(togglePanels(app, true));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("window && window->isExposed()"), [&] { return window && window->isExposed(); }, 30000), "the show left the viewer hidden");
    const QString viewerId = test::windowIdOf(window);
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("stackedAbove(viewerId, {chatId})"), [&] { return stackedAbove(viewerId, {chatId}); }, test::kWindowManagerWaitMs),
             stackingText(viewerId, {chatId}).constData());
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("QGuiApplication::focusWindow() == window"), [&] { return QGuiApplication::focusWindow() == window; }, test::kWindowManagerWaitMs),
             "the show gave the keys to another window than the viewer");
    press(QStringLiteral("Escape"));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("!viewer.window()"), [&] { return !viewer.window(); }, 15000), "Escape did not reach the viewer");
}

// A Markdown file with a diagram opened from the project's files, the
// diagram expanded into its own window, that window and then the viewer
// closed by their close buttons, twice: each close destroys the window it
// took away, the renderer's page (a process near 100 MB) goes with the last
// diagram, and the second opening shows the diagram and its window again,
// drawn from the cache without rendering it anew.
void PanelJourneys::aClosedViewerAndDiagramLeaveNothingAndReopen()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    test::writeFile(app.projectFolder() + QStringLiteral("/plan.md"),
                    "# Plan\n\n```mermaid\ngraph TD\n  A[Start] --> B[Ship]\n```\n");
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    FileViewerWindowController& viewer = FileViewerWindowController::shared();
    MermaidRenderer& renderer = MermaidRenderer::shared();
    for (int round = 1; round <= 2; ++round) {
        QQuickItem* row = app.waitForItem(QStringLiteral("treeRow:plan.md"));
        QVERIFY(row);
        QVERIFY(app.clickAndWait(row, [&] { return viewer.window() && viewer.window()->isExposed(); }));
        const QPointer<QQuickWindow> window = viewer.window();
        QQuickItem* expand = app.waitForItem(QStringLiteral("expandButton"));
        QVERIFY2(expand, qPrintable(QStringLiteral("round %1: the diagram was not drawn").arg(round)));
        QVERIFY(::velmo::test::waitForStep(QStringLiteral("the card's web view shows the diagram"),
            [&] { return window && webViewShowsItsPage(test::findQuickItem(window->contentItem(), QStringLiteral("displayView"))); }, 60000));

        QPointer<QQuickWindow> detail;
        QVERIFY(app.clickAndWait(expand, [&] { return (detail = shownDiagramWindow()) && detail->isExposed(); }));
        QVERIFY(::velmo::test::waitForStep(QStringLiteral("the diagram's window shows it"),
            [&] { return detail && webViewShowsItsPage(test::findQuickItem(detail->contentItem(), QStringLiteral("zoomView"))); }, 60000));
        QQuickItem* closeDiagram = test::findQuickItem(detail->contentItem(), QStringLiteral("closeButton"));
        QVERIFY(closeDiagram);
        QVERIFY2(app.clickAndWait(closeDiagram, [&] { return !detail; }), "the closed diagram's window was not destroyed");

        QQuickItem* closeViewer = test::findQuickItem(window->contentItem(), QStringLiteral("fileViewerClose"));
        QVERIFY(closeViewer);
        QVERIFY2(app.clickAndWait(closeViewer, [&] { return !window; }), "the closed viewer's window was not destroyed");
        QVERIFY2(::velmo::test::waitForStep(QStringLiteral("the renderer's page released"), [&] { return !renderer.page(); }, 15000),
                 "the renderer's page outlived the last diagram");
    }
    QCOMPARE(renderer.renderCount(), 1);
}

// A diagram of a Markdown file in the viewer, expanded: its window opens
// above the viewer, which covers the screen, with the keys; a click on the
// viewer beside it gives the viewer the keys and leaves the diagram above,
// where the user can still reach it.
void PanelJourneys::aDiagramOpensAboveTheFileViewer()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    test::writeFile(app.projectFolder() + QStringLiteral("/flow.md"), "# Flow\n\n```mermaid\ngraph TD\n  A --> B\n```\n");
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    FileViewerWindowController& viewer = FileViewerWindowController::shared();
    QQuickItem* row = app.waitForItem(QStringLiteral("treeRow:flow.md"));
    QVERIFY(row);
    QVERIFY(app.clickAndWait(row, [&] { return viewer.window() && viewer.window()->isExposed(); }));
    const QPointer<QQuickWindow> viewerWindow = viewer.window();
    const QString viewerId = test::windowIdOf(viewerWindow);
    // The button shows once the diagram is drawn.
    QQuickItem* expand = app.waitForItem(QStringLiteral("expandButton"), 60000);
    QVERIFY(expand);
    QPointer<QQuickWindow> diagram;
    QVERIFY(app.clickAndWait(expand, [&] {
        for (QQuickWindow* window : app.shownWindows())
            if (window != viewerWindow && window->title() == QLatin1String("Diagram"))
                diagram = window;
        return diagram && diagram->isExposed();
    }));
    const QString diagramId = test::windowIdOf(diagram);
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("stackedAbove(diagramId, {viewerId})"), [&] { return stackedAbove(diagramId, {viewerId}); }, test::kWindowManagerWaitMs),
             stackingText(diagramId, {viewerId}).constData());
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("QGuiApplication::focusWindow() == diagram"), [&] { return QGuiApplication::focusWindow() == diagram; }, test::kWindowManagerWaitMs),
             "the diagram's window opened without the keys");
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("the diagram placed by the window manager"), [&] { return diagram && diagram->frameMargins().top() > 0; }, test::kWindowManagerWaitMs),
             "the diagram's window has no frame");

    // The strip of the viewer's card that the diagram's window leaves, above or below it.
    QQuickItem* card = app.findItemWhere([&](QQuickItem* item) {
        return item->objectName() == QLatin1String("fileViewerCard") && item->window() == viewerWindow;
    });
    QVERIFY(card);
    const QRectF cardArea(card->mapToGlobal(QPointF(0, 0)), card->size());
    const QRect frame = diagram->frameGeometry();
    const qreal over = frame.top() - cardArea.top();
    const qreal under = cardArea.bottom() - (frame.y() + frame.height());
    QVERIFY2(std::max(over, under) >= 4, "the diagram's window covers the viewer's card");
    QVERIFY(clickAt(card, QPointF(card->width() / 2, over >= under ? over / 2 : card->height() - under / 2)));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("QGuiApplication::focusWindow() == viewerWindow"), [&] { return QGuiApplication::focusWindow() == viewerWindow; }, test::kWindowManagerWaitMs),
             "the click beside the diagram did not reach the viewer");
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("the diagram still above the viewer"), [&] { return stackedAbove(diagramId, {viewerId}); }, 5000),
             stackingText(diagramId, {viewerId}).constData());

    // The viewer closed first: its diagram's window goes with it.
    press(QStringLiteral("Escape"));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the viewer and its diagram destroyed"), [&] { return !viewerWindow && !diagram; }, 15000));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the renderer's page released"), [&] { return !MermaidRenderer::shared().page(); }, 15000));
}

// A phone asks to pair while the panels are up, then Ctrl+Alt+Space twice:
// the hide takes the pairing prompt, and the show brings it back where it
// first showed.
void PanelJourneys::aPairingPromptComesBackWhereItShowed()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.app().mobileRelay() != nullptr"), [&] { return app.app().mobileRelay() != nullptr; }, 60000));
    MobileRelayService& relay = *app.app().mobileRelay();
    // The Mobile tab's switch turns the local relay on; it listens on a port of the test's own.
    relay.server().setListenAddress(QHostAddress::LocalHost);
    relay.server().setListenPort(0);
    app.app().environment().setLocalRelayEnabled(true);
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("relay.localRelayRunning()"), [&] { return relay.localRelayRunning(); }, 15000));
    const test::PhoneKey key;
    test::RelayTestClient phone;
    QVERIFY(phone.open(relay.port()));
    const QJsonObject hello = phone.call("auth.handshake", {{"token", relay.connectionToken()}, {"deviceId", "PHONE-1"},
        {"deviceName", "Walk Phone"}, {"publicKey", key.publicKeyBase64()}});
    const QString challenge = hello.value("result").toObject().value("challenge").toString();
    QVERIFY(!challenge.isEmpty());
    phone.send("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", key.sign(challenge)}}, "v");
    QPointer<QQuickWindow> prompt;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the pairing prompt placed by the window manager"), [&] {
        prompt = pairingPromptWindow(relay);
        return prompt && prompt->isExposed() && prompt->frameMargins().top() > 0;
    }, test::kWindowManagerWaitMs));
    // Where it shows once its first frames are drawn: the same on two looks a moment apart.
    QRect shown;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the prompt at rest"), [&] {
        const QRect before = prompt ? prompt->geometry() : QRect();
        QTest::qWait(300);
        shown = prompt ? prompt->geometry() : QRect();
        return prompt && shown == before;
    }, test::kWindowManagerWaitMs));

    QVERIFY(togglePanels(app, false));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("!prompt || !prompt->isVisible()"), [&] { return !prompt || !prompt->isVisible(); }, 30000), "the hide left the prompt on screen");
    QVERIFY(togglePanels(app, true));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("prompt && prompt->isExposed()"), [&] { return prompt && prompt->isExposed(); }, 30000), "the show left the prompt hidden");
    const bool back = ::velmo::test::waitForStep(QStringLiteral("the prompt where it showed"), [&] { return prompt && prompt->geometry() == shown; }, test::kWindowManagerWaitMs);
    QVERIFY2(back, "shown at " + geometryText(shown) + ", back at " + geometryText(prompt ? prompt->geometry() : QRect()));
    if (DeviceApprovalPrompt* open = relay.openPrompt())
        open->reject();
}

// On a desktop without a tray, another program holds the bridge's port and
// the global shortcuts, and a folder stands where the tool record goes: the
// chat panel says each in words, so the user learns it where no tray message
// could reach them.
void PanelJourneys::aDesktopWithoutATraySaysWhatCouldNotStart()
{
    QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "the journey's desktop has a tray");
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    // The other program: a listener on the bridge's port and the keys. Journeys
    // that run beside this one take the port for their own apps' bridges a while.
    QTcpServer portHolder;
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("the other program takes the bridge's port"),
        [&] { return portHolder.listen(QHostAddress::LocalHostIPv6, BrowserBridgeServer::kDefaultPort); }, 300000),
        ::velmo::test::stepFailure().constData());
    QTemporaryDir otherProgram;
    SettingsStore otherSettings(otherProgram.filePath(QStringLiteral("settings.json")));
    GlobalHotkeyManager keysHolder([] {}, otherSettings, std::make_unique<X11HotkeyBackend>());
    keysHolder.start();
    QVERIFY2(keysHolder.failedRegistrations().isEmpty(), "the other program got the shortcuts");
    const QString record = QFileInfo(ObjectStore::defaultPath()).dir().filePath(QStringLiteral("tool-groups"));
    QVERIFY(QDir().mkpath(record));

    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    const auto notice = [&] {
        QQuickItem* text = app.findItem(QStringLiteral("noticeText"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    };
    const QString toggle = HotkeyBinding::defaultFor(HotkeyAction::toggleApp).displayText();
    const QStringList expected{
        QStringLiteral("The agents' bridge could not start: port %1 is held by another process.").arg(BrowserBridgeServer::kDefaultPort),
        QStringLiteral("Another program already uses Velmo's global shortcut %1").arg(toggle),
        QStringLiteral("Velmo cannot record the agents' tool processes in %1").arg(record),
    };
    const auto saysAll = [&] {
        const QString shown = notice();
        return std::all_of(expected.begin(), expected.end(), [&](const QString& words) { return shown.contains(words); });
    };
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("the chat panel says the port, the shortcuts and the record"), saysAll, 60000),
        qPrintable(::velmo::test::stepFailure() + QStringLiteral("; the chat panel says \"%1\"").arg(notice())));

    // Dismissed, the words go until there is something new to say.
    QQuickItem* dismiss = app.findItem(QStringLiteral("noticeDismiss"));
    QVERIFY(dismiss);
    QVERIFY(app.clickAndWait(dismiss, [&] { return notice().isEmpty(); }));
}

// At QT_SCALE_FACTOR=2 (its ctest sets it) the screen holds half the points:
// in every layout the chat, project, browser and calendar panels come up
// whole inside the screen, their titles and buttons in view.
void PanelJourneys::everyPanelInsideTheScreenAtTwiceTheScale()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_VERIFY_STEP("project panel shown", app.projectPanelModel() != nullptr, 60000);
    VELMO_VERIFY_STEP("chat input shown", app.inputField() != nullptr, 60000);
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    QVERIFY(NotificationHub::shared().post(QStringLiteral("toggleCalendarPanel")));
    panels->showBrowserPanel();
    SettingsViewModel settings(SettingsStore::shared(), &app.app().environment(), nullptr);
    const QList<std::pair<PanelType, QString>> shown{{PanelType::chat, QStringLiteral("chat")},
        {PanelType::project, QStringLiteral("project")}, {PanelType::browser, QStringLiteral("browser")},
        {PanelType::calendar, QStringLiteral("calendar")}};
    const QList<std::pair<PanelLayout, QString>> layouts{{PanelLayout::fullHeight, QStringLiteral("fullHeight")},
        {PanelLayout::compact, QStringLiteral("compact")}, {PanelLayout::docked, QStringLiteral("docked")},
        {PanelLayout::zen, QStringLiteral("zen")}};
    for (const auto& [layout, layoutName] : layouts) {
        settings.setPanelLayout(layout);
        // Each panel's window, as the window manager placed it, against the screen.
        const auto offScreen = [&] {
            QStringList off;
            for (const auto& [kind, name] : shown) {
                const PanelWindow* panel = panels->panel(kind);
                const QWindow* window = panel ? panel->window() : nullptr;
                if (!window || !window->isExposed()) {
                    off << name + QStringLiteral(" not shown");
                    continue;
                }
                const QRect frame = window->geometry();
                if (!screen->geometry().contains(frame))
                    off << QStringLiteral("%1 at x %2 width %3 (device pixels) on a screen %4 wide")
                               .arg(name).arg(frame.x() * 2).arg(frame.width() * 2).arg(screen->geometry().width() * 2);
            }
            return off;
        };
        const bool inside = ::velmo::test::waitForStep(QStringLiteral("every panel inside the screen"),
            [&] { return offScreen().isEmpty() && app.waitUntilSteady(app.inputField()); }, 30000);
        QVERIFY2(inside, qPrintable(layoutName + QStringLiteral(": ") + offScreen().join(QStringLiteral("; "))));
    }
}

// One click on each edge of the chat and project panels, then the pointer
// moves on over and past it: no panel changes size. The window manager then
// moves the panel as asked, after it has taken the pointer's moves, so a
// resize that followed the pointer would have shown by then.
void PanelJourneys::aClickOnAPanelsEdgeResizesNothing()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    const QList<std::pair<PanelType, QString>> kinds{{PanelType::chat, QStringLiteral("chat")},
        {PanelType::project, QStringLiteral("project")}};
    const QList<std::pair<QString, QPoint>> edges{{QStringLiteral("resizeLeft"), QPoint(-1, 0)},
        {QStringLiteral("resizeRight"), QPoint(1, 0)}, {QStringLiteral("resizeTop"), QPoint(0, -1)},
        {QStringLiteral("resizeBottom"), QPoint(0, 1)}};
    for (const auto& [kind, panelName] : kinds) {
        for (const auto& [edgeName, outward] : edges) {
            PanelWindow* panel = panels->panel(kind);
            QWindow* window = panel ? panel->window() : nullptr;
            QVERIFY(window && window->isExposed());
            auto* edge = window->findChild<QQuickItem*>(edgeName);
            QVERIFY(edge);
            const QRect before = window->geometry();
            QPoint at = edge->mapToGlobal(QPointF(edge->width() / 2, edge->height() / 2)).toPoint();
            if (outward.x() != 0)
                at.setX(outward.x() < 0 ? before.left() + 1 : before.right() - 1);
            if (outward.y() != 0)
                at.setY(outward.y() < 0 ? before.top() + 1 : before.bottom() - 1);
            const QRect screen = window->screen()->geometry();
            const auto moveTo = [&](QPoint to) {
                to.setX(std::clamp(to.x(), screen.left(), screen.right()));
                to.setY(std::clamp(to.y(), screen.top(), screen.bottom()));
                return xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
            };
            QVERIFY(moveTo(at));
            QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            for (int step = 1; step <= 3; ++step)
                QVERIFY(moveTo(at - outward * 20 * step));
            QVERIFY(moveTo(at + outward * 30));
            const QPoint movedTo = before.topLeft() + QPoint(outward.x() > 0 ? -10 : 10, outward.y() > 0 ? -10 : 10);
            QVERIFY(xdotool({QStringLiteral("windowmove"), QString::number(window->winId()),
                QString::number(movedTo.x()), QString::number(movedTo.y())}));
            const bool moved = ::velmo::test::waitForStep(QStringLiteral("the panel moved where asked"),
                [&] { return window->geometry().topLeft() == movedTo; }, 10000);
            const QRect now = window->geometry();
            const QString where = QStringLiteral("a click on the %1 panel's %2 left it at %3,%4 %5x%6 as the pointer moved on (it was %7x%8)")
                                      .arg(panelName, edgeName).arg(now.x()).arg(now.y()).arg(now.width()).arg(now.height())
                                      .arg(before.width()).arg(before.height());
            QVERIFY2(moved, qPrintable(where + QStringLiteral(", not moved where asked")));
            QVERIFY2(now.size() == before.size(), qPrintable(where));
            QVERIFY(xdotool({QStringLiteral("windowmove"), QString::number(window->winId()),
                QString::number(before.x()), QString::number(before.y())}));
            QVERIFY(::velmo::test::waitForStep(QStringLiteral("the panel back in its place"),
                [&] { return window->geometry().topLeft() == before.topLeft(); }, 10000));
        }
    }
}

VELMO_JOURNEY_MAIN(PanelJourneys)
#include "tst_journeys_panels.moc"
