// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input.
// The settings window: where it opens, what it follows, what it changes in the
// running app.
#include "JourneySteps.h"
#include "UserInput.h"

#include "agents/providers/AIServiceProtocol.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "app/AppComposition.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/AppEnvironment.h"
#include "organization/WorkspaceManager.h"
#include "browser/InAppBrowserController.h"
#include "relay/MobileRelayService.h"
#include "settings/SettingsViewModel.h"
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "shell/PanelWindowService.h"
#include "ui/theme/PanelChrome.h"
#include "ui/theme/StyleAccent.h"
#include "ui/theme/StylePalette.h"
#include "chat/ChatViewModel.h"
#include "support/AppWindows.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QJsonDocument>
#include <QMenu>
#include <QProcess>
#include <QQmlProperty>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace velmo;
using namespace velmo::journey;

namespace {

// The shown item of that name under `root`, if any.
const QQuickItem* shownItemNamed(const QQuickItem* root, const QString& name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (const QQuickItem* child : root->childItems())
        if (const QQuickItem* found = shownItemNamed(child, name))
            return found;
    return nullptr;
}

} // namespace

class SettingsJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void settingsOpenWholeAboveThePanels();
    void settingsFollowTheRelayAsItStarts();
    void panelStyleReachesThePanels();
    void providerSwitchKeepsTheAppsOwnTools();
    void aiProviderTabNamesTheToolInUse();
};

// Settings opened from the tray while the browser panel is open: the window
// opens whole on the screen's free area and above every panel.
void SettingsJourneys::settingsOpenWholeAboveThePanels()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    panels->showBrowserPanel();
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("panels->panel(PanelType::browser)->window()->isExposed()"), [&] { return panels->panel(PanelType::browser)->window()->isExposed(); }, 60000));
    QStringList panelIds;
    for (QQuickWindow* window : app.shownWindows())
        panelIds << test::windowIdOf(window);

    app.app().delegate().openSettings(); // the tray's "Settings..."
    QQuickWindow* settings = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the Settings window shown"), [&] {
        for (QQuickWindow* window : app.shownWindows())
            if (window->title() == QLatin1String("Settings") && window->isExposed())
                settings = window;
        return settings != nullptr;
    }, 30000));
    const QRect available = settings->screen()->availableGeometry();
    const auto whole = [&] { return settings->frameMargins().top() > 0 && available.contains(settings->frameGeometry()); };
    const bool placed = ::velmo::test::waitForStep(QStringLiteral("whole"), whole, test::kWindowManagerWaitMs);
    QVERIFY2(placed, qPrintable(QStringLiteral("settings at %1,%2 %3x%4 (frame top %5) on %6,%7 %8x%9")
        .arg(settings->frameGeometry().x()).arg(settings->frameGeometry().y()).arg(settings->frameGeometry().width())
        .arg(settings->frameGeometry().height()).arg(settings->frameMargins().top()).arg(available.x()).arg(available.y())
        .arg(available.width()).arg(available.height())));
    const QString settingsId = test::windowIdOf(settings);
    const auto above = [&] {
        const QStringList order = test::stackingOrder();
        return std::all_of(panelIds.cbegin(), panelIds.cend(),
            [&](const QString& panel) { return order.indexOf(settingsId) > order.indexOf(panel); });
    };
    const bool onTop = ::velmo::test::waitForStep(QStringLiteral("above"), above, test::kWindowManagerWaitMs);
    QVERIFY2(onTop, qPrintable(QStringLiteral("stacking %1; settings %2; panels %3")
        .arg(test::stackingOrder().join(u' '), settingsId, panelIds.join(u' '))));
}

// Settings opened from the tray early in a launch, before the phone relay
// runs: the Mobile tab says the relay is off, and shows the relay once it
// starts, while the window stays open.
void SettingsJourneys::settingsFollowTheRelayAsItStarts()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(!app.app().mobileRelay());
    QVERIFY(triggerTrayEntry(app.app().delegate(), QStringLiteral("Settings...")));
    QQuickWindow* window = settingsWindow(app);
    QVERIFY(window);
    QVERIFY(window->setProperty("currentKey", QStringLiteral("mobile")));
    QQuickItem* status = app.findItem(QStringLiteral("cloudRelayStatus"));
    QVERIFY(status);
    QVERIFY(!app.app().mobileRelay());
    QCOMPARE(status->property("text").toString(), QStringLiteral("Cloud relay disabled"));

    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.app().mobileRelay() != nullptr"), [&] { return app.app().mobileRelay() != nullptr; }, 60000));
    const QString running = app.app().mobileRelay()->cloudStatusText();
    QVERIFY(running != QLatin1String("Cloud relay disabled"));
    VELMO_TRY_COMPARE_STEP(status->property("text").toString(), running, 10000);
    QVERIFY(app.findItem(QStringLiteral("localRelaySwitch"))->isEnabled());
}

// Settings, Layout, Panel Style: a click on a style gives the panels its
// palette at once (the panel's background, the chrome's border and glow, the
// folder's colour), and the saved style again after a restart.
void SettingsJourneys::panelStyleReachesThePanels()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.projectPanelModel() != nullptr"), [&] { return app.projectPanelModel() != nullptr; }, 60000));
    const auto colour = [&](const char* item, const char* property) {
        QQuickItem* found = app.findItem(QString::fromLatin1(item));
        return found ? found->property(property).value<QColor>() : QColor();
    };
    // What the project panel shows: its background, its frame's border and glow, the folder.
    const auto shownColours = [&] {
        QQuickItem* panel = app.findItem(QStringLiteral("rightProjectPanel"));
        QQuickItem* frame = nullptr;
        for (QQuickItem* item = panel; item && !frame; item = item->parentItem())
            for (QQuickItem* sibling : item->childItems())
                if (sibling->objectName() == QLatin1String("panelBorder"))
                    frame = sibling;
        return QList<QColor>{colour("projectPanelBackground", "color"),
            frame ? frame->property("border").value<QObject*>()->property("color").value<QColor>() : QColor(),
            colour("projectFolderIcon", "color")};
    };
    const auto expectedColours = [](LayoutStyle style) {
        return QList<QColor>{stylePalette(style).panelBackground, panelChrome(style).border, projectFolderColor(style)};
    };
    QCOMPARE(shownColours(), expectedColours(LayoutStyle::deepOcean));

    for (const auto& [style, label] : {std::pair{LayoutStyle::matrix, "Matrix"}, std::pair{LayoutStyle::roseGold, "Rose Gold"}}) {
        if (!settingsWindow(app))
            QVERIFY(triggerTrayEntry(app.app().delegate(), QStringLiteral("Settings...")));
        QQuickItem* layoutTab = app.waitForItem(QStringLiteral("tab_layout"), 30000);
        QVERIFY(layoutTab);
        QVERIFY(app.clickAndWait(layoutTab, [&] { return app.findItem(QStringLiteral("stylePicker")) != nullptr; }));
        QQuickItem* option = app.waitForItem(QStringLiteral("option_") + QLatin1String(label), 10000);
        QVERIFY(option);
        // The styles sit below the fold: the wheel brings them up.
        QVERIFY(wheel(app.findItem(QStringLiteral("tabContent")), 10, -1, 15));
        QVERIFY(app.waitUntilSteady(option));
        QVERIFY(app.clickAndWait(option, [&] { return app.app().environment().layoutStyle() == style; }));
        VELMO_TRY_COMPARE_STEP(shownColours(), expectedColours(style), 10000);
    }

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.projectPanelModel() != nullptr"), [&] { return app.projectPanelModel() != nullptr; }, 60000));
    QCOMPARE(app.app().environment().layoutStyle(), LayoutStyle::roseGold);
    VELMO_TRY_COMPARE_STEP(shownColours(), expectedColours(LayoutStyle::roseGold), 10000);
}

namespace {

// The app's MCP server as each tool's own configuration names it.
bool velmoServerIn(AIProvider provider)
{
    if (provider == AIProvider::codex) {
        QFile file(QDir::homePath() + QStringLiteral("/.codex/config.toml"));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("[mcp_servers.velmo]");
    }
    QFile file(QDir::homePath() + QStringLiteral("/.claude.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("mcpServers")).toObject().contains(QStringLiteral("velmo"));
}

// Takes the app's server out of ~/.claude.json, as a user who removed it would.
void dropVelmoServerFromClaude()
{
    const QString path = QDir::homePath() + QStringLiteral("/.claude.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject servers = config.value(QStringLiteral("mcpServers")).toObject();
    servers.remove(QStringLiteral("velmo"));
    config.insert(QStringLiteral("mcpServers"), servers);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(config).toJson());
}

// Takes the app's server out of ~/.codex/config.toml: a home where Codex
// was never set up for the app.
void dropVelmoServerFromCodex()
{
    const QString path = QDir::homePath() + QStringLiteral("/.codex/config.toml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray config = file.readAll();
    file.close();
    const qsizetype at = config.indexOf("[mcp_servers.velmo]");
    if (at < 0)
        return;
    const qsizetype next = config.indexOf("\n[", at + 1);
    config.remove(at, next < 0 ? config.size() - at : next + 1 - at);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(config);
}

// Settings from the tray, the AI Provider tab, a click on the tool's option.
bool chooseProviderInSettings(JourneyApp& app, AIProvider provider)
{
    if (!settingsWindow(app) && !triggerTrayEntry(app.app().delegate(), QStringLiteral("Settings...")))
        return false;
    QQuickItem* tab = app.waitForItem(QStringLiteral("tab_aiProvider"), 30000);
    const QString option = QStringLiteral("provider_%1").arg(int(provider));
    if (!tab || !app.clickAndWait(tab, [&] { return app.findItem(option) != nullptr; }))
        return false;
    // The tab lists the tools again once it has checked them: the option is
    // taken as it stands then, not as it stood before the list was made anew.
    QQuickItem* radio = nullptr;
    const bool standing = ::velmo::test::waitForStep(QStringLiteral("the option standing still"), [&] {
        radio = app.findItem(option);
        return radio && app.waitUntilSteady(radio);
    }, 30000);
    return standing && app.clickAndWait(radio, [&] { return app.app().environment().selectedProvider() == provider; });
}

} // namespace

// The agent tool switched in Settings, one way and back, with no restart:
// each switch writes the new tool's configuration of the app's MCP server
// (Codex's velmo section, Claude's registration), and the next thread's call
// of one of the app's own tools is answered.
void SettingsJourneys::providerSwitchKeepsTheAppsOwnTools()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    dropVelmoServerFromCodex();
    QVERIFY(!velmoServerIn(AIProvider::codex));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    VELMO_TRY_VERIFY_STEP(velmoServerIn(AIProvider::claude), 60000);
    QVERIFY(!velmoServerIn(AIProvider::codex));
    const QString call = QStringLiteral(R"(list [[mcp:calendar_list_events {"from":"2026-01-01"}]])");
    const QString answered = QStringLiteral("assistant [completed]: Tool said: ");

    for (const AIProvider provider : {AIProvider::codex, AIProvider::claude}) {
        if (provider == AIProvider::claude) {
            // A fresh thread, which boots on the tool chosen next.
            QVERIFY(app.focusByClick(app.inputField()));
            QSignalSpy closing(&NotificationHub::shared(), &NotificationHub::closeThreadRequested);
            press(QStringLiteral("ctrl+w"));
            VELMO_TRY_COMPARE_STEP(closing.count(), 1, 10000);
            VELMO_TRY_COMPARE_STEP(app.chatRows().size(), 1, 30000);
            dropVelmoServerFromClaude();
            QVERIFY(!velmoServerIn(AIProvider::claude));
        }
        QVERIFY(chooseProviderInSettings(app, provider));
        // The configuration is written while the user closes Settings and types.
        VELMO_TRY_VERIFY_STEP(velmoServerIn(provider), 60000);
        QVERIFY2(app.sendAndWait(call), shown(app.chatRows()));
        // The tool's answer (the calendar's empty list), in the tool's own
        // form of a result; not "unsupported call: mcp__velmo__...".
        const QString last = app.chatRows().last();
        QVERIFY2(last.startsWith(answered) && last.contains(QStringLiteral("events")) && !last.contains(QStringLiteral("unsupported")),
                 shown(app.chatRows()));
        RoutineExecution* thread = app.app().environment().activeFullSessionManager()->activeExecution();
        QVERIFY(thread && thread->aiService());
        QCOMPARE(thread->aiService()->provider(), provider);
    }
}

// `claude` installed into ~/.local/bin, which the login shell's profile puts
// first on PATH, and none in the app's own folder: from its first frame the
// AI Provider tab's "Path:" names the file the app launches, or says that it
// is still looking, and never the app's own folder.
void SettingsJourneys::aiProviderTabNamesTheToolInUse()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString installed = QDir::homePath() + QStringLiteral("/.local/bin/claude");
    QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
    QVERIFY(QFile::link(test::realTool(QStringLiteral("claude")), installed));
    // Each check takes its time, as on a loaded machine: the tab shows before its own check ends.
    test::writeFile(QFileInfo(installed).path() + QStringLiteral("/which"), "#!/bin/sh\nsleep 3\nexec /usr/bin/which \"$@\"\n", true);
    QFile profile(QDir::homePath() + QStringLiteral("/.profile"));
    QVERIFY(profile.open(QIODevice::Append));
    profile.write("PATH=\"$HOME/.local/bin:$PATH\"\n");
    profile.close();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    const auto inUse = [&] {
        const AIServiceProtocol* service = app.app().environment().aiService();
        return service ? service->binaryPath().value_or(QString()) : QString();
    };
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("the app's service found its tool"), [&] { return !inUse().isEmpty(); }, 60000),
             "the app's service found no claude");
    QCOMPARE(inUse(), installed);

    QVERIFY(triggerTrayEntry(app.app().delegate(), QStringLiteral("Settings...")));
    QPointer<QQuickWindow> settings;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the Settings window shown"), [&] { return (settings = settingsWindow(app)) && settings->isExposed(); }, 30000));
    // Every "Path:" text a frame of the window showed, in order; read on the
    // main thread, while the window lives.
    const auto frames = std::make_shared<QStringList>();
    QObject::connect(settings, &QQuickWindow::frameSwapped, settings, [window = settings.data(), frames] {
        const QQuickItem* path = shownItemNamed(window->contentItem(), QStringLiteral("pathText"));
        const QString text = path ? path->property("text").toString() : QString();
        if (!text.isEmpty() && (frames->isEmpty() || frames->last() != text))
            frames->append(text);
    });
    const QStringList& shown = *frames;
    QQuickItem* tab = app.waitForItem(QStringLiteral("tab_aiProvider"), 30000);
    QVERIFY(tab);
    QVERIFY(app.clickAndWait(tab, [&] { return app.findItem(QStringLiteral("pathText")) != nullptr; }));
    const QString named = QStringLiteral("Path: ") + installed;
    const bool found = ::velmo::test::waitForStep(QStringLiteral("the tab names the tool in use"), [&] { return !shown.isEmpty() && shown.last() == named; }, 30000);
    QVERIFY2(found, qPrintable(QStringLiteral("shown: ") + shown.join(QStringLiteral(" | "))));
    for (const QString& text : std::as_const(shown))
        QVERIFY2(text == named || text == QLatin1String("Path: checking..."), qPrintable(QStringLiteral("shown: ") + shown.join(QStringLiteral(" | "))));
}

VELMO_JOURNEY_MAIN(SettingsJourneys)

#include "tst_journeys_settings.moc"
