// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input. Each journey checks what the user sees (the
// chat list's rows, the sidebar, the panels shown) and what the store holds.
#include "GuiWatchdog.h"
#include "JourneyApp.h"
#include "JourneyLog.h"
#include "UserInput.h"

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
#include <optional>
#include <unistd.h>

using namespace velmo;
using namespace velmo::journey;

namespace {

// Set up already, on one tool; parallel journeys must not end each other's
// app as a stale holder of the bridge's port.
QJsonObject setUpFor(const QString& provider)
{
    return QJsonObject{{"isClaudeSetupComplete", true}, {"selectedAIProvider", provider}, {"autoReclaimPorts", false},
        {"panelLayout", "fullHeight"}};
}

QByteArray shown(const QStringList& rows)
{
    return ("\n  " + rows.join(QStringLiteral("\n  "))).toUtf8();
}

// The first message of a thread goes to the agent after its briefing, which
// the fake model echoes too; the row keeps its last line, the user's text.
// Codex's shell output names a random chunk and the time the command took.
QStringList withoutBriefing(QStringList rows)
{
    static const QRegularExpression chunk(QStringLiteral("Chunk ID: \\w+"));
    static const QRegularExpression wallTime(QStringLiteral("Wall time: [0-9.]+ seconds"));
    for (QString& row : rows) {
        if (row.contains(QStringLiteral("Echo: # Identity")))
            row = row.left(row.indexOf(QStringLiteral("# Identity"))) + QStringLiteral("[briefing] ")
                + row.mid(row.lastIndexOf(u'\n') + 1);
        row.replace(chunk, QStringLiteral("Chunk ID: [id]")).replace(wallTime, QStringLiteral("Wall time: [t] seconds"));
    }
    return rows;
}

// The stored thread's messages in a fixed order: messages of one answer can
// share their time stamp, and their stored order is not the point.
QStringList sortedStoredThread(const JourneyApp& app)
{
    QStringList stored = withoutBriefing(app.storedThread());
    stored.sort();
    return stored;
}

QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

// Lists compared whole, both shown on a difference.
// How many times slower this build runs than a plain one (an instrumented build's).
#ifdef VELMO_JOURNEY_SLOWDOWN
constexpr int kSlowdown = VELMO_JOURNEY_SLOWDOWN;
#else
constexpr int kSlowdown = 1;
#endif

#define COMPARE_ROWS(actual, expected)                                                                      \
    do {                                                                                                    \
        const QStringList a_ = (actual);                                                                    \
        const QStringList e_ = (expected);                                                                  \
        QVERIFY2(a_ == e_, ("shown:" + shown(a_) + "\nexpected:" + shown(e_)).constData());                 \
    } while (false)

// Quits, starts the app again and opens `agent`: its thread must show
// `expected` again (without the agent's briefing).
void restartAndOpen(JourneyApp& app, const QString& agent, const QStringList& expected)
{
    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(QTest::qWaitFor([&] { return !app.sidebarAgents().isEmpty(); }, 60000));
    QVERIFY(app.openAgent(agent));
    [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return withoutBriefing(app.chatRows()) == expected; }, 30000);
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
}

const QString kGreeting = QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?");

// A "Shop" organization in `organization` whose default agent is Rex, of its
// sales department; `agents` is that department's list.
void writeShopOrganization(const QString& organization, const char* agents = "# Agents\n## Rex\nSells\n")
{
    test::writeFile(organization + QStringLiteral("/_template.json"),
        R"({"id":"shop","version":"1","name":"Shop","description":"We sell.","icon":"cart","defaultAgentId":"sales/rex"})");
    test::writeFile(organization + QStringLiteral("/sales/_agents.md"), agents);
}

} // namespace

class TestJourneys : public QObject {
    Q_OBJECT
private slots:
    void init() { m_log.emplace(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_log->print();
        m_log.reset();
    }

    void firstStart();
    void projectBootstrap();
    void claudeThread();
    void codexThread();
    void chatInput();
    void failingTool();
    void folderChosenWhileRunning();
    void clearedThreadIsArchived();
    void bootstrapOpensTheFirstContactAgent();
    void chatRoomInEveryLayout();
    void wheelOverLongAnswers();
    void claudeMcpToolAnswerShown();
    void chiefOfStaffRedirectReachesItsChild();
    void shownPanelsComeBackAfterAHide();
    void settingsOpenWholeAboveThePanels();
    void codexTurnCarriesTheWholeConversation();
    void codexConversationOutlivesARestartAndAStop();
    void zenSignInOpensTheVideoSite();
    void settingsFollowTheRelayAsItStarts();
    void panelStyleReachesThePanels();
    void agentOpensAtFirstClickAfterRestart();
    void popoverKeepsTheDockedSidebar();
    void panelKeysOpenSettingsAndQuit();
    void closedAndClearedThreadsStayArchived();
    void conversationBeforeAFolderIsArchived();
    void answeringConversationBeforeAFolderIsArchived();
    void conversationBeforeAnOrganizationIsArchived();
    void firstMessageOutlivesAQuit();
    void messagesTypedDuringTheFirstTurnOutliveASignal();
    void closedChildIsReportedToItsCaller();
    void readingSendingAndReshowingLongAnswers();
    void aPersonsHand();
    void threadSwitchesGiveMemoryBack();
    void archivedChatOfAGoneAgentRestoresToTheDefaultAgent();
    void archivedChatsFollowTheWorkspace();
    void departmentListEndsOnARow();
    void conversationArchivedIntoAnEmptyFolderIsListed();
    void folderWithoutAnOrganizationRestoresItsConversation();
    void conversationKeptByTheMinimalTemplateOutlivesARestart();

private:
    std::optional<JourneyLog> m_log;
};

// An empty home with a signed-in `claude` on PATH: setup finds it, reaches the
// layout step, Continue leads to the hand-off, and its button brings up the
// panels, which the global key hides and shows.
void TestJourneys::firstStart()
{
    test::LogCapture logged(test::LogCapture::Output::passedOn);
    JourneyApp app(QJsonObject{{"autoReclaimPorts", false}});
    QVERIFY2(app.start(), qPrintable(app.failure()));
    // Setup shows first: only the root window is compiled ahead.
    QVERIFY(QTest::qWaitFor([&] { return logged.indexOf(QStringLiteral("panels: views compiled ahead: 1")) >= 0; }, 30000));
    QQuickItem* continueButton = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        continueButton = app.findItem(QStringLiteral("continueButton"));
        return continueButton && continueButton->opacity() == 1.0;
    }, 180000));
    QVERIFY(app.findItem(QStringLiteral("layoutCard_Compact")) || app.findItem(QStringLiteral("layoutShortcutList")));
    QCOMPARE(app.shownWindows().size(), 1);
    // Phones reach the app only once its panels are up.
    QVERIFY(!app.app().mobileRelay());
    QQuickItem* handoff = nullptr;
    QVERIFY(app.clickUntil(continueButton, [&] { return (handoff = app.findItem(QStringLiteral("handoffButton"))) != nullptr; }));

    // The setup window gives way to the chat and project panels.
    const auto chatPanelShown = [&] {
        return app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); }) != nullptr;
    };
    const auto panelsShown = [&] {
        return !app.shownWindows().contains(app.app().rootWindow()) && app.projectPanelModel() && chatPanelShown();
    };
    const auto panelsHidden = [&] { return !app.projectPanelModel() && !chatPanelShown(); };
    QVERIFY(app.clickUntil(handoff, panelsShown));
    QVERIFY(QTest::qWaitFor([&] { return app.app().mobileRelay() != nullptr; }, 30000));

    // The global key: one press hides both, the next shows both.
    QTest::qWait(1000); // the keys are grabbed as the panels come up
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(QTest::qWaitFor(panelsHidden, 30000));
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(QTest::qWaitFor(panelsShown, 30000));
}

// A project folder opened as the folder chooser opens it; the bootstrap card,
// the template's card and "Use Template" lay out its organization, whose
// department and agent appear in the sidebar and the overview.
void TestJourneys::projectBootstrap()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));

    // Each click is repeated while the panel under it still moves into place.
    QQuickItem* bootstrap = app.waitForItem(QStringLiteral("bootstrapButton"));
    QVERIFY(bootstrap);
    QVERIFY(app.clickUntil(bootstrap, [&] { return app.findItem(QStringLiteral("templateCard_minimal")); }));
    QQuickItem* card = app.waitForItem(QStringLiteral("templateCard_minimal"));
    QVERIFY(card);
    QVERIFY(app.clickUntil(card, [&] { return app.findItem(QStringLiteral("useTemplateButton")); }));
    QQuickItem* use = app.waitForItem(QStringLiteral("useTemplateButton"));
    QVERIFY(use);
    QVERIFY(app.clickUntil(use, [&] { return model->property("hasOrganization").toBool(); }));

    QVERIFY(QTest::qWaitFor([&] { return model->property("hasOrganization").toBool(); }, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 30000);
    QCOMPARE(app.sidebarDepartments(), QStringList{QStringLiteral("GENERAL")});
    COMPARE_ROWS(app.overviewRows(), (QStringList{"Calendar", "Agents 1", "Departments 1", "Routines 1", "Memory", "Integrations"}));
    QVERIFY(!model->property("showsBootstrapCard").toBool());
}

// A Claude thread: two turns and a Read call show the greeting, each message,
// each answer and one completed tool row, nothing else; the store holds the
// same, and after a restart the thread comes back as it was.
void TestJourneys::claudeThread()
{
    test::LogCapture logged(test::LogCapture::Output::passedOn);
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    // A start that is set up already checks for an update once its panels have drawn.
    const QString panelsShown = QStringLiteral("delegate: app initialized and panels shown");
    const QString updateCheck = QStringLiteral("Checking updates");
    QVERIFY(QTest::qWaitFor([&] { return logged.indexOf(updateCheck) >= 0; }, 60000));
    QVERIFY(logged.indexOf(panelsShown) >= 0 && logged.indexOf(panelsShown) < logged.indexOf(updateCheck));
    // The root window and the chat and project panels were compiled as the app started.
    QVERIFY(QTest::qWaitFor([&] { return logged.indexOf(QStringLiteral("panels: views compiled ahead: 4")) >= 0; }, 30000));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QFile file(app.projectFolder() + "/hello.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello from file\n");
    file.close();

    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QCOMPARE(app.chatRows(), QStringList{kGreeting});

    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    const QString read = QStringLiteral("please [[read:%1/hello.txt]]").arg(app.projectFolder());
    QVERIFY2(app.sendAndWait(read), shown(app.chatRows()));
    const QStringList expected{kGreeting,
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: ") + read,
        QStringLiteral("assistant [completed]: Reading the file."),
        QStringLiteral("tools {completed 1: Read}"),
        QStringLiteral("assistant [completed]: Tool said: 1\thello from file\n2\t")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    // The store keeps the tool's call and its result as messages of their own.
    const QStringList expectedStored = sorted({QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: ") + read,
        QStringLiteral("assistant [completed]: Reading the file."),
        QStringLiteral("assistant [completed]:  {call Read completed}"),
        QStringLiteral("toolResult [completed]: 1\thello from file\n2\t {result}"),
        QStringLiteral("assistant [completed]: Tool said: 1\thello from file\n2\t")});
    COMPARE_ROWS(sortedStoredThread(app), expectedStored);

    restartAndOpen(app, QStringLiteral("Assistant"), expected);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(sortedStoredThread(app), expectedStored);
}

// The same with Codex and a shell call.
void TestJourneys::codexThread()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QCOMPARE(app.chatRows(), QStringList{kGreeting});

    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("run [[shell:echo second-turn]]")), shown(app.chatRows()));
    const QStringList expected{kGreeting,
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: run [[shell:echo second-turn]]"),
        QStringLiteral("tools {completed 1: Bash}"),
        QStringLiteral("assistant [completed]: Tool said: Chunk ID: [id]\nWall time: [t] seconds\nProcess exited with code 0\n"
                       "Original token count: 3\nOutput:\nsecond-turn\n")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    const QStringList stored = withoutBriefing(app.storedThread());
    COMPARE_ROWS(stored, (QStringList{QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: run [[shell:echo second-turn]]"),
        QStringLiteral("assistant [completed]:  {call Bash completed}"),
        QStringLiteral("toolResult [completed]: second-turn\n {result}"),
        expected.last().mid(expected.last().indexOf(u'a'))}));

    restartAndOpen(app, QStringLiteral("Assistant"), expected);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);
}

// Typing, moving the caret by keys and by a click, typing again and pasting
// edit the text where the caret is; what is sent is what the field showed.
void TestJourneys::chatInput()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QQuickItem* field = app.inputField();
    QVERIFY(field);
    QVERIFY(app.focusByClick(field));
    type(QStringLiteral("hello world"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("hello world"));
    press(QStringLiteral("Home"));
    type(QStringLiteral("AB"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello world"));
    press(QStringLiteral("End Left Left Left Left Left"));
    type(QStringLiteral("big "));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello big world"));

    // A click before " big" puts the caret there.
    QRectF place;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, place), Q_ARG(int, 7));
    QVERIFY(clickAt(field, QPointF(place.left() + 1, place.center().y())));
    QTRY_COMPARE(field->property("cursorPosition").toInt(), 7);
    type(QStringLiteral(">"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello> big world"));

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted "));
    press(QStringLiteral("ctrl+v"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello>pasted  big world"));
    QCOMPARE(field->property("cursorPosition").toInt(), 15);

    press(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows().size(), 3, 120000);
    QCOMPARE(app.chatRows().at(1), QStringLiteral("user [completed]: ABhello>pasted  big world"));
    QCOMPARE(field->property("text").toString(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(withoutBriefing(app.chatRows()).at(2),
        QStringLiteral("assistant [completed]: Echo: [briefing] ABhello>pasted  big world"), 120000);
}

// A model that fails (an HTTP error, a broken stream): each failed turn shows
// and stores one failed message with the tool's error text, and the thread
// answers the next message.
void TestJourneys::failingTool()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));

    QVERIFY2(app.sendAndWait(QStringLiteral("now [[fail]]")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("then [[error]]")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("still there?")), shown(app.chatRows()));
    const QString refused = QStringLiteral("API Error: 400 Fake server refused the request");
    const QStringList expected{kGreeting,
        QStringLiteral("user [completed]: now [[fail]]"),
        QStringLiteral("assistant [failed]: ") + refused,
        QStringLiteral("user [completed]: then [[error]]"),
        QStringLiteral("assistant [failed]: ") + refused,
        QStringLiteral("user [completed]: still there?"),
        QStringLiteral("assistant [completed]: Echo: still there?")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    COMPARE_ROWS(withoutBriefing(app.storedThread()),
        QStringList{QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder())} + expected);
}

// A folder that already holds an organization, chosen while the app runs (the
// start had none): its agent's thread is stored turn by turn and comes back
// with its messages after a restart.
void TestJourneys::folderChosenWhileRunning()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    writeShopOrganization(organization);
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    // Started up without a folder: the default Assistant.
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QVERIFY(QTest::qWaitFor([&] { return model->property("hasOrganization").toBool(); }, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 30000);

    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    const QString greeting = QStringLiteral("assistant [completed]: Hello, I am **Rex**. How can I help you today?");
    const QStringList expected{greeting, QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    const QStringList stored{QStringLiteral("thread of sales/rex in %1").arg(organization), greeting,
        QStringLiteral("user [completed]: hello there"), QStringLiteral("assistant [completed]: Echo: [briefing] hello there")};
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);

    restartAndOpen(app, QStringLiteral("Rex"), expected);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);
}

// "/clear" ends the conversation for good: the chat opens a fresh thread, and
// after a restart the cleared one is under the archived chats, not back in the chat.
void TestJourneys::clearedThreadIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    QCOMPARE(app.storedThreadCount(), 1);

    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/clear"));
    QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("/clear"));
    press(QStringLiteral("Return"));
    // A fresh thread greets with the template's own greeting.
    const QStringList fresh{QStringLiteral("assistant [completed]: Hi! What shall we work on?")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), fresh, 30000);
    QCOMPARE(app.storedThreadCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QTest::qWait(1000); // a restored thread would show its rows by now
    COMPARE_ROWS(app.chatRows(), fresh);
    QCOMPARE(app.storedThreadCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
}

// A template whose first-contact agent is a system agent, laid out while the
// default Assistant's chat is open: the chat moves to that agent at once and
// after a restart, and the number keys move the chat to another agent and back.
void TestJourneys::bootstrapOpensTheFirstContactAgent()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QStringList chief{QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 30000);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 60000);
    // The template binds 1 to the Chief of Staff and 2 to the Planner.
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+2"));
    const QStringList planner{QStringLiteral("assistant [completed]: What are we trying to achieve this week?")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), planner, 30000);
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+1"));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 30000);
}

// In every panel layout, chosen as the settings window chooses it, the panels
// move to its frames (the docked and spotlight panels are shorter than the
// full-height one) and the chat shows its whole input with the Send button and
// several lines of messages under the sidebar, the thread bar and the agent header.
void TestJourneys::chatRoomInEveryLayout()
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
        const bool fits = QTest::qWaitFor(laidOut, 15000) && app.waitUntilSteady(field) && laidOut();
        QVERIFY2(fits, qPrintable(QStringLiteral("%1: a panel %2 high (full height %3) shows %4 px of messages; input inside: %5, Send inside: %6")
                                      .arg(name)
                                      .arg(messages ? messages->window()->height() : -1)
                                      .arg(fullHeight)
                                      .arg(messages ? messages->height() : -1)
                                      .arg(field && inside(field))
                                      .arg(send && inside(send))));
    }
}

// Three long Markdown answers in a chat panel cut to 620 px, flicked by the
// wheel as a person does: bursts of twelve clicks up and twelve down, then
// pairs of clicks. The app keeps answering (the global key hides its panels)
// and its memory stays bounded; a frozen GUI thread fails the run at once.
namespace {
// "" when every shown window, two seconds after the last input, draws fewer
// than 20 frames in the next 3 s; else what kept one drawing.
QString framesAtRest(const JourneyApp& app);
} // namespace

void TestJourneys::wheelOverLongAnswers()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    for (int answer = 1; answer <= 3; ++answer)
        QVERIFY2(app.sendAndWait(QStringLiteral("answer %1 [[markdown]]").arg(answer)), shown(app.chatRows()));

    const auto chatList = [&] {
        QQuickItem* view = app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
        return view ? view->property("listView").value<QQuickItem*>() : nullptr;
    };
    QQuickItem* list = chatList();
    QVERIFY(list);
    list->window()->resize(list->window()->width(), 620);
    QVERIFY(QTest::qWaitFor([&] { return list->window()->height() == 620; }, 10000));
    QVERIFY(app.waitUntilSteady(list));

    GuiWatchdog watchdog(std::chrono::seconds(30), qint64(1) << 30);
    // The wheel reaches the list: it leaves the newest answer, and each burst moves it.
    QVERIFY(wheel(list, 6, 1, 15));
    QVERIFY(QTest::qWaitFor([&] { return !list->property("atYEnd").toBool(); }, 10000));
    for (int round = 0; round < 5; ++round) {
        QVERIFY2(wheel(list, 12, 1, 15), qPrintable(QStringLiteral("round %1 up").arg(round)));
        QVERIFY2(wheel(list, 12, -1, 15), qPrintable(QStringLiteral("round %1 down").arg(round)));
    }
    for (int pair = 0; pair < 12; ++pair) {
        QVERIFY2(wheel(list, 2, pair % 2 ? -1 : 1, 15), qPrintable(QStringLiteral("pair %1").arg(pair)));
        QTest::qWait(400);
    }

    // Once the wheel rests, each window draws fewer than 20 frames in 3 s (the
    // input's caret blinks): no hidden row or status keeps it drawing.
    const QString drawing = framesAtRest(app);
    QVERIFY2(drawing.isEmpty(), qPrintable(drawing));

    const auto panelsHidden = [&] { return !app.projectPanelModel() && !chatList(); };
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(QTest::qWaitFor(panelsHidden, 30000));
    const qint64 growth = GuiWatchdog::residentBytes() - watchdog.startBytes();
    QVERIFY2(growth < (qint64(300) << 20), qPrintable(QStringLiteral("memory grew by %1 MB").arg(growth >> 20)));
}

// The real `claude` in the default mode calls one of the app's own MCP tools
// (the calendar's list, answered as a list of blocks) with no permission
// written anywhere: its row shows the tool's answer, the store keeps it, and
// both are the same after a restart.
void TestJourneys::claudeMcpToolAnswerShown()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    // No permission file: the launch itself allows the app's own tools in the default mode.
    QVERIFY(!QFile::exists(QDir::homePath() + QStringLiteral("/.claude/settings.json")));
    const QString tool = QStringLiteral("mcp__velmo__calendar_list_events");
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));

    const QString call = QStringLiteral(R"(list [[mcp:calendar_list_events {"from":"2026-01-01"}]])");
    QVERIFY2(app.sendAndWait(call), shown(app.chatRows()));
    const QString answer = QStringLiteral("{\n  \"events\": []\n}");
    const QStringList expected{kGreeting,
        QStringLiteral("user [completed]: ") + call,
        QStringLiteral("assistant [completed]: Calling the tool."),
        QStringLiteral("tools {completed 1: %1}").arg(tool),
        QStringLiteral("assistant [completed]: Tool said: ") + answer};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    COMPARE_ROWS(app.toolOutputs(), QStringList{tool + QStringLiteral(": ") + answer});
    const QStringList expectedStored = sorted({QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        kGreeting,
        QStringLiteral("user [completed]: ") + call,
        QStringLiteral("assistant [completed]: Calling the tool."),
        QStringLiteral("assistant [completed]:  {call %1 completed}").arg(tool),
        QStringLiteral("toolResult [completed]: %1 {result}").arg(answer),
        QStringLiteral("assistant [completed]: Tool said: ") + answer});
    COMPARE_ROWS(sortedStoredThread(app), expectedStored);

    restartAndOpen(app, QStringLiteral("Assistant"), expected);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(app.toolOutputs(), QStringList{tool + QStringLiteral(": ") + answer});
    COMPARE_ROWS(sortedStoredThread(app), expectedStored);
}

// The Chief of Staff hands a task to the Lead Engineer through the app's own
// redirect tool, in the default mode with no permission file: the tool row
// completes with the tool's answer, and the Lead Engineer's thread receives
// the task and answers it.
void TestJourneys::chiefOfStaffRedirectReachesItsChild()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QString chief = QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.");
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), QStringList{chief}, 30000);

    const QString call = QStringLiteral(
        R"(ask [[mcp:RedirectToAgent {"target":"engineering/lead-engineer","context":"Fix the flaky build","fireAndForget":true}]])");
    QVERIFY2(app.sendAndWait(call), shown(app.chatRows()));
    const QString tool = QStringLiteral("mcp__velmo__RedirectToAgent");
    const QString answer = QStringLiteral(
        "Redirected to engineering/lead-engineer. Fire-and-forget: Velmo starts the work and no result comes back to this thread.");
    COMPARE_ROWS(app.chatRows(), (QStringList{chief, QStringLiteral("user [completed]: ") + call,
        QStringLiteral("assistant [completed]: Calling the tool."),
        QStringLiteral("tools {completed 1: %1}").arg(tool),
        QStringLiteral("assistant [completed]: Tool said: ") + answer}));
    COMPARE_ROWS(app.toolOutputs(), QStringList{tool + QStringLiteral(": ") + answer});

    // The child: a thread of the Lead Engineer whose agent answered the task.
    const auto childAnswer = [&] {
        for (RoutineExecution* thread : app.app().environment().activeFullSessionManager()->activeExecutions())
            if (thread->agent().id == QStringLiteral("engineering/lead-engineer") && !thread->isProcessing())
                for (const RichMessage& message : thread->messages())
                    if (message.role == MessageRole::assistant && message.textContent().startsWith(QStringLiteral("Echo: ")))
                        return message.textContent();
        return QString();
    };
    QVERIFY(QTest::qWaitFor([&] { return !childAnswer().isEmpty(); }, 120000));
    QVERIFY2(childAnswer().contains(QStringLiteral("Fix the flaky build")), qPrintable(childAnswer()));
}

namespace {

// The stored thread's messages after its first line, as a Codex prompt lists
// them: "User: <text>" or "Assistant: <text>", one a line.
QString conversationOf(const QStringList& stored)
{
    QString conversation;
    for (const QString& line : stored.mid(1)) {
        const QString text = line.mid(line.indexOf(QStringLiteral("]: ")) + 3);
        conversation += (line.startsWith(QStringLiteral("user ")) ? QStringLiteral("User: ") : QStringLiteral("Assistant: "))
            + text + u'\n';
    }
    return conversation;
}

// Whether `answer` is the fake model's echo of a Codex prompt holding
// `conversation` and then the request, which ends with `request`; the
// report shows where they part.
QByteArray echoesConversation(const QString& answer, const QString& conversation, const QString& request)
{
    const QString head = QStringLiteral("assistant [completed]: Echo: Previous conversation:\n") + conversation
        + QStringLiteral("\nCurrent request:\nUser: ");
    const QString tail = answer.mid(head.size());
    if (answer.startsWith(head) && tail.endsWith(request) && !tail.contains(QStringLiteral("Previous conversation:")))
        return {};
    qsizetype at = 0;
    while (at < answer.size() && at < head.size() && answer[at] == head[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(at - 120, 0);
    return QStringLiteral("shown and expected part at %1 of %2 characters (request \"%3\"):\nshown: ...%4\nexpected: ...%5")
        .arg(at).arg(answer.size()).arg(request, answer.mid(from, 300), head.mid(from, 300)).toUtf8();
}

// Types and sends a message without waiting for its answer.
bool sendNow(JourneyApp& app, const QString& text)
{
    QQuickItem* field = app.inputField();
    if (!field || !app.focusByClick(field))
        return false;
    type(text);
    press(QStringLiteral("Return"));
    return true;
}

} // namespace

// Each Codex turn is a new exec, so it carries the conversation before it,
// read as its exec starts: messages sent while the turn before still runs
// carry that turn's answer, and the last turn carries all, each once.
void TestJourneys::codexTurnCarriesTheWholeConversation()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    ChatViewModel* chat = app.app().chat();
    QVERIFY(sendNow(app, QStringLiteral("first message")));
    QVERIFY(QTest::qWaitFor([&] { return app.chatRows().size() == 2; }, 30000));
    QVERIFY2(sendNow(app, QStringLiteral("second message")), shown(app.chatRows()));
    QVERIFY(QTest::qWaitFor([&] { return app.chatRows().size() >= 3; }, 30000));
    // The second message went while the first turn had not answered yet.
    QVERIFY2(app.chatRows().at(2) == QStringLiteral("user [completed]: second message"), shown(app.chatRows()));
    // The third goes once the first answer shows, while the second turn runs.
    QVERIFY(QTest::qWaitFor([&] { return app.chatRows().size() >= 4; }, 180000));
    QVERIFY2(sendNow(app, QStringLiteral("third message")), shown(app.chatRows()));
    QVERIFY(QTest::qWaitFor([&] { return app.chatRows().size() >= 5; }, 30000));
    QVERIFY2(app.chatRows().at(4) == QStringLiteral("user [completed]: third message"), shown(app.chatRows()));
    QVERIFY2(QTest::qWaitFor([&] { return app.chatRows().size() == 7 && !chat->isProcessing(); }, 180000),
             shown(app.chatRows()));
    QTest::qWait(500); // what a finished turn still brings in

    // The conversation as the thread holds it: the greeting, each message,
    // each answer. The third turn's holds the second answer, which came in
    // after the third message, and not the third message.
    QStringList held = app.storedThread();
    QCOMPARE(held.size(), 8);
    QVERIFY2(held.removeOne(QStringLiteral("user [completed]: third message")), shown(held));
    const QStringList rows = app.chatRows();
    QVERIFY2(held.last() == rows.last(), shown(held) + shown(rows));
    held.removeLast();
    const QByteArray parted = echoesConversation(rows.last(), conversationOf(held), QStringLiteral("third message"));
    QVERIFY2(parted.isEmpty(), parted.constData());
}

// A Codex thread keeps its conversation across a restart and a Stop: the
// first turn after either carries the whole conversation before it, each
// message once, though no exec of the tool holds any of it.
void TestJourneys::codexConversationOutlivesARestartAndAStop()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("first message")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("second message")), shown(app.chatRows()));
    const QStringList held = app.storedThread();
    QCOMPARE(held.size(), 6);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY(QTest::qWaitFor([&] { return app.chatRows().size() == 5; }, 30000));
    QVERIFY2(app.sendAndWait(QStringLiteral("third message")), shown(app.chatRows()));
    QByteArray parted = echoesConversation(app.chatRows().last(), conversationOf(held), QStringLiteral("third message"));
    QVERIFY2(parted.isEmpty(), parted.constData());

    const QStringList beforeStop = app.storedThread();
    QCOMPARE(beforeStop.size(), 8);
    app.app().chat()->stopAgent();
    const QString notice = QStringLiteral("Stopped by user. Send a message to continue.");
    QVERIFY(QTest::qWaitFor([&] { return app.chatRows().last().endsWith(notice); }, 30000));
    QVERIFY2(app.sendAndWait(QStringLiteral("fourth message")), shown(app.chatRows()));
    parted = echoesConversation(app.chatRows().last(), conversationOf(beforeStop) + QStringLiteral("Assistant: ") + notice + u'\n',
                                QStringLiteral("fourth message"));
    QVERIFY2(parted.isEmpty(), parted.constData());
}

namespace {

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

// Triggers the tray menu's entry, as built at this opening.
bool triggerTrayEntry(AppDelegate& delegate, const QString& text)
{
    delegate.menuEntries();
    for (QAction* action : delegate.trayMenu()->actions()) {
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

QQuickWindow* settingsWindow(const JourneyApp& app)
{
    for (QQuickWindow* window : app.shownWindows())
        if (window->title() == QLatin1String("Settings"))
            return window;
    return nullptr;
}

} // namespace

// Zen mode plays the site's watch page; the site asks the viewer to sign in
// by sending the page to its sign-in page, which the zen window (taking no
// input) refuses. The browser panel shows instead, its active tab on the
// site's home page, where the user signs in.
void TestJourneys::zenSignInOpensTheVideoSite()
{
    SignInVideoSite site;
    QVERIFY(site.isListening());
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    app.setZenSite(ZenSite{QUrl(site.origin() + QStringLiteral("/watch")), {QStringLiteral("127.0.0.1")},
        {QStringLiteral("localhost")}});
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(QTest::qWaitFor([&] { return app.projectPanelModel() != nullptr; }, 60000));
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    QVERIFY(!panels->isBrowserPanelVisible());

    QTest::qWait(1000); // the keys are grabbed as the panels come up
    press(QStringLiteral("ctrl+alt+z"));
    QVERIFY(QTest::qWaitFor([&] { return app.app().delegate().zenMode()->isActive(); }, 30000));
    const auto activeTab = [&]() -> BrowserTab* {
        auto* controller = dynamic_cast<InAppBrowserController*>(panels->browserController());
        return controller ? controller->tabManager()->activeTab() : nullptr;
    };
    const QString home = site.origin() + QStringLiteral("/");
    const bool opened = QTest::qWaitFor([&] {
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

// Settings opened from the tray early in a launch, before the phone relay
// runs: the Mobile tab says the relay is off, and shows the relay once it
// starts, while the window stays open.
void TestJourneys::settingsFollowTheRelayAsItStarts()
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

    QVERIFY(QTest::qWaitFor([&] { return app.app().mobileRelay() != nullptr; }, 60000));
    const QString running = app.app().mobileRelay()->cloudStatusText();
    QVERIFY(running != QLatin1String("Cloud relay disabled"));
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(), running, 10000);
    QVERIFY(app.findItem(QStringLiteral("localRelaySwitch"))->isEnabled());
}

// Settings, Layout, Panel Style: a click on a style gives the panels its
// palette at once (the panel's background, the chrome's border and glow, the
// folder's colour), and the saved style again after a restart.
void TestJourneys::panelStyleReachesThePanels()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(QTest::qWaitFor([&] { return app.projectPanelModel() != nullptr; }, 60000));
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
        QVERIFY(app.clickUntil(layoutTab, [&] { return app.findItem(QStringLiteral("stylePicker")) != nullptr; }));
        QQuickItem* option = app.waitForItem(QStringLiteral("option_") + QLatin1String(label), 10000);
        QVERIFY(option);
        // The styles sit below the fold: the wheel brings them up.
        QVERIFY(wheel(app.findItem(QStringLiteral("tabContent")), 10, -1, 15));
        QVERIFY(app.waitUntilSteady(option));
        QVERIFY(app.clickUntil(option, [&] { return app.app().environment().layoutStyle() == style; }));
        QTRY_COMPARE_WITH_TIMEOUT(shownColours(), expectedColours(style), 10000);
    }

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(QTest::qWaitFor([&] { return app.projectPanelModel() != nullptr; }, 60000));
    QCOMPARE(app.app().environment().layoutStyle(), LayoutStyle::roseGold);
    QTRY_COMPARE_WITH_TIMEOUT(shownColours(), expectedColours(LayoutStyle::roseGold), 10000);
}

// After a restart, one click on an agent row moves the chat to that agent, as
// a person's first click does: the rows are clicked as soon as they stand
// still, while the panel still comes up.
void TestJourneys::agentOpensAtFirstClickAfterRestart()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    writeShopOrganization(organization, "# Agents\n## Rex\nSells\n## Ada\nBuys\n");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), (QStringList{QStringLiteral("Rex"), QStringLiteral("Ada")}), 30000);
    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    const QStringList rex = withoutBriefing(app.chatRows());
    const QStringList ada{QStringLiteral("assistant [completed]: Hello, I am **Ada**. How can I help you today?")};

    for (int restart = 0; restart < 2; ++restart) {
        app.quit();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        // The chat comes back on Rex's thread; one click on Ada moves it, one on Rex moves it back.
        for (const auto& [name, rows] : {std::pair{QStringLiteral("Ada"), ada}, std::pair{QStringLiteral("Rex"), rex}}) {
            QQuickItem* button = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (button = app.agentButton(name)) != nullptr; }, 60000));
            // A row standing still in the window is inside the sidebar's
            // shown area, where a click reaches it, from the first look on.
            QQuickItem* view = app.findItemWhere([](QQuickItem* item) { return item->property("sidebarArea").value<QQuickItem*>(); });
            QQuickItem* area = view ? view->property("sidebarArea").value<QQuickItem*>() : nullptr;
            QVERIFY(area);
            QPointF before = button->mapToScene(QPointF(0, 0));
            for (int look = 0; look < 10; ++look) {
                QTest::qWait(50);
                const QPointF now = button->mapToScene(QPointF(0, 0));
                const QPointF centre = button->mapToItem(area, QPointF(button->width() / 2, button->height() / 2));
                QVERIFY2(now != before || area->contains(centre),
                         qPrintable(QStringLiteral("%1's row rests at %2 in a sidebar %3 px high")
                                        .arg(name).arg(centre.y()).arg(area->height())));
                before = now;
            }
            QVERIFY(app.waitUntilSteady(button));
            QVERIFY(click(button));
            const bool opened = QTest::qWaitFor([&] { return withoutBriefing(app.chatRows()) == rows; }, 15000);
            QVERIFY2(opened, qPrintable(name + QStringLiteral(" after one click:") + shown(app.chatRows())));
        }
    }
}

// In the Docked layout the sidebar keeps its place while the slash popover or
// the resume picker shows over the input: the popover takes its room from the
// messages, and the input stays whole inside the panel.
void TestJourneys::popoverKeepsTheDockedSidebar()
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
    const bool docked = QTest::qWaitFor([&] {
        view = app.findItemWhere([](QQuickItem* item) { return item->property("sidebarArea").value<QQuickItem*>(); });
        sidebar = view ? view->property("sidebarArea").value<QQuickItem*>() : nullptr;
        return sidebar && sidebar->isVisible() && app.inputField() && inside(app.inputField())
            && sidebar->window()->height() < 600;
    }, 30000);
    QVERIFY2(docked, qPrintable(QStringLiteral("a sidebar shown: %1 in a window %2 px high; the chat asks for %3 px")
                                    .arg(sidebar && sidebar->isVisible()).arg(sidebar ? sidebar->window()->height() : -1)
                                    .arg(view ? view->property("chatMinimumHeight").toDouble() : -1)));
    QVERIFY(app.waitUntilSteady(app.inputField()));
    QTest::qWait(500); // the sidebar's height eases into place
    const qreal sidebarHeight = sidebar->height();
    QVERIFY(sidebarHeight >= 60);
    QQuickItem* bar = app.findItemWhere([](QQuickItem* item) { return item->property("slashPopover").value<QQuickItem*>(); });
    QVERIFY(bar);

    const auto checkWhileShown = [&](const char* name) {
        auto* popover = bar->property(name).value<QQuickItem*>();
        const bool shownAbove = QTest::qWaitFor([&] { return popover->isVisible() && popover->height() > 40; }, 15000);
        QVERIFY2(shownAbove, qPrintable(QStringLiteral("%1: visible %2, %3 px high, room %4; input \"%5\"")
                                            .arg(QLatin1String(name)).arg(popover->isVisible()).arg(popover->height())
                                            .arg(bar->property("popoverRoom").toDouble())
                                            .arg(app.inputField()->property("text").toString())));
        QTest::qWait(800);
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
    QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("/resume"));
    press(QStringLiteral("Return"));
    checkWhileShown("resumePicker");
}

// Ctrl+, and Ctrl+Q pressed on the keyboard in a focused panel: the first
// opens the settings window, the second quits the app.
void TestJourneys::panelKeysOpenSettingsAndQuit()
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
    QVERIFY(QTest::qWaitFor([&] { return settingsWindow() != nullptr; }, 15000));
    settingsWindow()->close();
    QVERIFY(QTest::qWaitFor([&] { return settingsWindow() == nullptr; }, 15000));

    const QString quitting = QStringLiteral("delegate: quit requested from a panel");
    QVERIFY(!logged.contains(quitting));
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+q"));
    QVERIFY(QTest::qWaitFor([&] { return logged.contains(quitting); }, 15000));
}

// Close Thread (Ctrl+W) and "/clear" end a conversation for good: each is
// archived under the title it had and stays there after a restart; a fresh
// thread that is cleared or closed files nothing. Codex threads keep the
// title their first words give them.
void TestJourneys::closedAndClearedThreadsStayArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    const QStringList fresh{QStringLiteral("assistant [completed]: Hi! What shall we work on?")};
    const auto clearChat = [&] {
        QVERIFY(app.focusByClick(app.inputField()));
        type(QStringLiteral("/clear"));
        QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("/clear"));
        press(QStringLiteral("Return"));
        QTRY_COMPARE(app.inputField()->property("text").toString(), QString());
    };
    // The key reaches the panel even where the chat looks the same after it.
    const auto closeThread = [&] {
        QVERIFY(app.focusByClick(app.inputField()));
        QSignalSpy closing(&NotificationHub::shared(), &NotificationHub::closeThreadRequested);
        press(QStringLiteral("ctrl+w"));
        QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, 10000);
    };

    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    clearChat();
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), fresh, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats(), QStringList{QStringLiteral("remember the plums")}, 30000);

    QVERIFY2(app.sendAndWait(QStringLiteral("count the pears")), shown(app.chatRows()));
    closeThread();
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), fresh, 30000);
    const QStringList archived{QStringLiteral("count the pears"), QStringLiteral("remember the plums")};
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats(), archived, 30000);
    QCOMPARE(app.storedThreadCount(), 0);

    // A fresh thread, cleared twice and closed, files nothing.
    clearChat();
    clearChat();
    closeThread();
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), fresh, 30000);
    QTest::qWait(1000); // an archived greeting would be listed by now
    COMPARE_ROWS(app.archivedChats(), archived);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QTest::qWait(1000); // a restored thread would show its rows by now
    COMPARE_ROWS(app.chatRows(), fresh);
    QCOMPARE(app.storedThreadCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats(), archived, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), archived);
}

namespace {

// A folder whose organization has Rex (sales) as its default agent; the app
// starts without it, the user says `message` to the default Assistant, then
// chooses the folder (once the answer came, or while it is on its way): Rex
// replaces the Assistant, and the conversation is archived.
enum class Answer { awaited, onItsWay };
void archiveAConversationByChoosingAFolder(JourneyApp& app, const QString& organization,
    const QString& message = QStringLiteral("remember the plums"), Answer answer = Answer::awaited)
{
    writeShopOrganization(organization);
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    if (answer == Answer::awaited) {
        QVERIFY2(app.sendAndWait(message), shown(app.chatRows()));
    } else {
        QVERIFY(app.focusByClick(app.inputField()));
        type(message);
        QTRY_COMPARE(app.inputField()->property("text").toString(), message);
        press(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(app.chatRows().contains(QStringLiteral("user [completed]: ") + message), 30000);
        QTest::qWait(2000); // the agent is on its way, its answer a minute off
    }
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
}

} // namespace

// A conversation with the default Assistant, then a folder that holds an
// organization: the conversation is among the folder's archived chats, also
// after a restart, and nothing of it stays live.
void TestJourneys::conversationBeforeAFolderIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    archiveAConversationByChoosingAFolder(app, organization);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    QCOMPARE(app.storedThreadCount(), 0);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    QCOMPARE(app.storedThreadCount(), 0);
}

// The same while the Assistant still answers: the turn is stopped, and the
// conversation is archived with the message, also after a restart.
void TestJourneys::answeringConversationBeforeAFolderIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    const QString message = QStringLiteral("remember the plums [[slow]]");
    archiveAConversationByChoosingAFolder(app, organization, message, Answer::onItsWay);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{message});
    QCOMPARE(app.storedThreadCount(), 0);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{message});
}

// A conversation with the default Assistant in a folder without an
// organization, then a template whose agents replace it: the conversation is
// among the project's archived chats, also after a restart.
void TestJourneys::conversationBeforeAnOrganizationIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QVERIFY(QTest::qWaitFor([&] { return model->property("hasProjectFolder").toBool(); }, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));

    // The template's card, as the project panel lays it out.
    QMetaObject::invokeMethod(model, "openTemplateSelector");
    QTest::qWait(200);
    bool applied = false;
    QMetaObject::invokeMethod(model, "applyTemplate", Q_RETURN_ARG(bool, applied), Q_ARG(QString, QStringLiteral("velmo-v1")));
    QVERIFY(applied);
    QVERIFY(QTest::qWaitFor([&] { return model->property("hasOrganization").toBool(); }, 30000));
    const QStringList chief{QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    QCOMPARE(app.storedThreadCount(), 0);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
}

// The first message of a thread, sent to a model that answers slowly, and the
// app ended before the answer: after a restart the message is in the chat and
// the store.
void TestJourneys::firstMessageOutlivesAQuit()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("wait for me [[slow]]"));
    QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("wait for me [[slow]]"));
    press(QStringLiteral("Return"));
    const QStringList sent{kGreeting, QStringLiteral("user [completed]: wait for me [[slow]]")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), sent, 30000);
    QTest::qWait(2000); // the agent is on its way, its answer a minute off

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return app.chatRows() == sent; }, 30000);
    COMPARE_ROWS(app.chatRows(), sent);
    COMPARE_ROWS(app.storedThread(), (QStringList{
        QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: wait for me [[slow]]")}));
}

namespace {

// Set in the second process of a journey that ends an app by a signal: that
// process plays the part before the signal.
constexpr char kSignalledPart[] = "VELMO_JOURNEY_SIGNALLED_PART";
constexpr char kTypedLine[] = "journey: typed in ";

// The part before the signal: a first message the model answers a minute
// later, a second one two seconds after it; both shown, the process waits
// for its end, its project's folder printed.
void typeTwoMessagesDuringTheFirstTurn()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QStringList rows{kGreeting};
    for (const QString& text : {QStringLiteral("wait for me [[slow]]"), QStringLiteral("and this too [[slow]]")}) {
        QVERIFY(app.focusByClick(app.inputField()));
        type(text);
        QTRY_COMPARE(app.inputField()->property("text").toString(), text);
        press(QStringLiteral("Return"));
        rows << QStringLiteral("user [completed]: ") + text;
        QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), rows, 30000);
        QTest::qWait(2000);
    }
    // The signal ends the process as it ends the app, not through the test's own handler.
    std::signal(SIGTERM, SIG_DFL);
    std::printf("%s%s\n", kTypedLine, qPrintable(app.projectFolder()));
    std::fflush(stdout);
    QTest::qWait(300000); // ended by the signal
}

} // namespace

// Two messages typed while the thread is on its first turn (booting, then
// running), and the app ended by SIGTERM before any answer: after a restart
// both are in the chat and the store. The app runs in a second process of
// this test, so that the signal ends a whole app process.
void TestJourneys::messagesTypedDuringTheFirstTurnOutliveASignal()
{
    if (qEnvironmentVariableIsSet(kSignalledPart)) {
        typeTwoMessagesDuringTheFirstTurn();
        return;
    }
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSignalledPart), QStringLiteral("1"));
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A group of its own: the model server it started ends with it.
    first.setChildProcessModifier([] { ::setpgid(0, 0); });
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("messagesTypedDuringTheFirstTurnOutliveASignal")});
    QVERIFY(first.waitForStarted(30000));
    const pid_t group = pid_t(first.processId());
    QByteArray output;
    const bool typed = QTest::qWaitFor([&] {
        output += first.readAllStandardOutput();
        return output.contains(kTypedLine) && output.endsWith('\n');
    }, 240000);
    ::kill(group, SIGTERM);
    QVERIFY(QTest::qWaitFor([&] { return first.state() == QProcess::NotRunning; }, 30000));
    ::kill(-group, SIGKILL);
    QVERIFY2(typed, output.constData());
    const QByteArray folderLine = output.mid(output.indexOf(kTypedLine) + qsizetype(qstrlen(kTypedLine)));
    const QString folder = QString::fromUtf8(folderLine.left(folderLine.indexOf('\n')));
    // The second process's own folders outlive it; they go once the app has quit.
    const auto removeFolders = qScopeGuard([&] {
        app.quit();
        QDir(QFileInfo(folder).absolutePath()).removeRecursively();
    });

    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    const QStringList sent{kGreeting, QStringLiteral("user [completed]: wait for me [[slow]]"),
        QStringLiteral("user [completed]: and this too [[slow]]")};
    [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return app.chatRows() == sent; }, 30000);
    COMPARE_ROWS(app.chatRows(), sent);
    COMPARE_ROWS(app.storedThread(), (QStringList{
        QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(folder),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: wait for me [[slow]]"),
        QStringLiteral("user [completed]: and this too [[slow]]")}));
}

// The Chief of Staff hands a task to the Tester in a new thread; the user
// opens that thread and closes it with Ctrl+W before its answer: the Chief is
// told the user closed it, and the task's thread is among the archived chats.
void TestJourneys::closedChildIsReportedToItsCaller()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    // The user has allowed the tool: `claude` asks for no permission, which no one could answer here.
    test::writeFile(QDir::homePath() + QStringLiteral("/.claude/settings.json"),
        QByteArrayLiteral(R"({"permissions":{"allow":["mcp__velmo__RedirectToAgent"]}})"));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QString greeting = QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.");
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), QStringList{greeting}, 30000);
    QVERIFY(app.focusByClick(app.inputField()));
    const QString ask = QStringLiteral(R"(test it [[mcp:RedirectToAgent {"target":"Tester","context":"check the login [[slow]]"}]])");
    type(ask);
    QTRY_COMPARE(app.inputField()->property("text").toString(), ask);
    press(QStringLiteral("Return"));
    // The Chief's thread and the Tester's new one, stored once it shows its task.
    QTRY_COMPARE_WITH_TIMEOUT(app.storedThreadCount(), 2, 60000);

    // The sidebar's card of the task's thread (the Chief's own is the selected one) opens it.
    const QString task = QStringLiteral("[Task from Chief of Staff] check the login [[slow]]");
    const QStringList taskRows{QStringLiteral("user [completed]: ") + task};
    QQuickItem* card = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        card = app.findItemWhere([](QQuickItem* item) {
            return item->property("threadId").isValid() && !item->property("isSelected").toBool();
        });
        return card != nullptr;
    }, 30000));
    QVERIFY2(app.clickUntil(card, [&] { return app.chatRows() == taskRows; }), shown(app.chatRows()));
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+w"));
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{task});

    // The template binds 1 to the Chief of Staff.
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+1"));
    const QString report = QStringLiteral("user [completed]: [Report from Tester] failed: the user closed the thread");
    QVERIFY2(QTest::qWaitFor([&] { return app.chatRows().contains(report); }, 30000), shown(app.chatRows()));
}

namespace {

// The chat's message list view, or null while the panels are hidden.
QQuickItem* chatListView(const JourneyApp& app)
{
    QQuickItem* view = app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
    return view ? view->property("listView").value<QQuickItem*>() : nullptr;
}

// The global key, and a wait until the panels are gone or back.
bool togglePanels(JourneyApp& app, bool show)
{
    press(QStringLiteral("ctrl+alt+space"));
    return QTest::qWaitFor([&] { return show == (app.projectPanelModel() && chatListView(app)); }, 30000);
}

// The frames each shown window drew in three seconds, from two seconds after now.
// What keeps a window drawing: its animations that still run, each named with
// the item it animates.
// An animation, what holds it and, for a behaviour, the property it eases on
// which item: "QQuickNumberAnimation in QQuickBehavior on opacity of QQuickRow".
QString describedAnimation(const QObject* animation)
{
    const QObject* owner = animation->parent();
    QString text = QStringLiteral("%1 in %2").arg(QString::fromLatin1(animation->metaObject()->className()),
                                                 owner ? QString::fromLatin1(owner->metaObject()->className()) : QString());
    if (owner && owner->inherits("QQuickBehavior")) {
        const QQmlProperty eased = owner->property("targetProperty").value<QQmlProperty>();
        const QObject* item = eased.object() ? eased.object() : owner->parent();
        text += QStringLiteral(" on %1 of %2").arg(eased.name(),
                                                  item ? QString::fromLatin1(item->metaObject()->className()) : QString());
        if (item && item->parent())
            text += QStringLiteral(" in %1").arg(QString::fromLatin1(item->parent()->metaObject()->className()));
    }
    return text;
}

QStringList runningAnimations(QQuickWindow* window)
{
    QStringList running;
    const auto visit = [&](const auto& self, QObject* object) -> void {
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
            running << describedAnimation(object);
        for (QObject* child : object->children())
            self(self, child);
        // Items made by a component can hang from their visual parent alone.
        if (const auto* item = qobject_cast<QQuickItem*>(object))
            for (QQuickItem* child : item->childItems())
                if (child->parent() != object)
                    self(self, child);
    };
    visit(visit, window->contentItem());
    return running;
}

// The chat list's place, as "contentY/originY/contentHeight".
QString chatListPlace(const JourneyApp& app)
{
    const QQuickItem* list = chatListView(app);
    return list ? QStringLiteral("%1/%2/%3").arg(list->property("contentY").toReal()).arg(list->property("originY").toReal())
                      .arg(list->property("contentHeight").toReal())
                : QString();
}

QString framesAtRest(const JourneyApp& app)
{
    QTest::qWait(2000);
    struct Count {
        QHash<QQuickWindow*, int> frames;
        // Where the chat list was at each of the first frames: a list that still moves shows here.
        QStringList places;
    };
    // The render thread's frame signals come queued, and one posted before
    // the disconnect is still delivered after it: the count outlives this call.
    const auto count = std::make_shared<Count>();
    QList<QMetaObject::Connection> counting;
    for (QQuickWindow* window : app.shownWindows())
        counting << QObject::connect(window, &QQuickWindow::frameSwapped, window, [count, &app, window] {
            ++count->frames[window];
            if (count->places.size() < 8)
                count->places << chatListPlace(app);
        });
    QTest::qWait(3000);
    for (const QMetaObject::Connection& connection : std::as_const(counting))
        QObject::disconnect(connection);
    const QHash<QQuickWindow*, int> frames = count->frames;
    const QStringList places = count->places;
    for (auto drawn = frames.cbegin(); drawn != frames.cend(); ++drawn)
        if (drawn.value() >= 20)
            return QStringLiteral("a resting window (%1) drew %2 frames in 3 s; running animations: %3; the chat list at %4")
                .arg(drawn.key()->title(), QString::number(drawn.value()), runningAnimations(drawn.key()).join(u", "),
                    places.join(u", "));
    return {};
}

// Two agents of the "velmo-v1" template, each reached by its number key, and
// the greeting that opens its thread.
struct HotkeyAgent {
    QString keys;
    QString greeting;
};
const QList<HotkeyAgent> kTwoAgents{
    {QStringLiteral("ctrl+1"), QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.")},
    {QStringLiteral("ctrl+2"), QStringLiteral("assistant [completed]: What are we trying to achieve this week?")}};

// Presses the agent's number key in the input until the chat shows its thread.
bool switchTo(JourneyApp& app, const HotkeyAgent& agent)
{
    const auto opened = [&] { return app.chatRows().value(0) == agent.greeting; };
    for (int attempt = 0; attempt < 3 && !opened(); ++attempt) {
        QQuickItem* field = app.inputField();
        if (!field || (!field->hasActiveFocus() && !app.focusByClick(field)))
            continue;
        press(agent.keys);
        [[maybe_unused]] const bool shown = QTest::qWaitFor(opened, 10000);
    }
    return opened();
}

// Both agents' threads with long answers; the second one shown.
bool twoThreadsOfLongAnswers(JourneyApp& app, int answers)
{
    if (!app.openProjectWithTemplate(QStringLiteral("velmo-v1")))
        return false;
    for (const HotkeyAgent& agent : kTwoAgents) {
        if (!switchTo(app, agent))
            return false;
        for (int answer = 1; answer <= answers; ++answer)
            if (!app.sendAndWait(QStringLiteral("answer %1 [[markdown]]").arg(answer)))
                return false;
    }
    return true;
}

} // namespace

// The steps that froze the app: three long Markdown answers in a full-height
// panel, the older ones read by the wheel, a message sent and answered while
// scrolled up, the panels hidden and shown, then the wheel up and down past
// the newest answer. The app keeps answering all along, ends at the newest
// answer, rests, and its memory stays bounded.
void TestJourneys::readingSendingAndReshowingLongAnswers()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    for (int answer = 1; answer <= 3; ++answer)
        QVERIFY2(app.sendAndWait(QStringLiteral("answer %1 [[markdown]]").arg(answer)), shown(app.chatRows()));
    QQuickItem* list = chatListView(app);
    QVERIFY(list);
    QVERIFY(app.waitUntilSteady(list));

    GuiWatchdog watchdog(std::chrono::seconds(5), qint64(300) << 20);
    QVERIFY(wheel(list, 6, 1, 15));
    QVERIFY(QTest::qWaitFor([&] { return !list->property("atYEnd").toBool(); }, 10000));
    QVERIFY2(app.sendAndWait(QStringLiteral("a question while reading")), shown(app.chatRows()));

    QVERIFY(togglePanels(app, false));
    QVERIFY(togglePanels(app, true));
    list = chatListView(app);
    QVERIFY(list);
    // Six up, fourteen down, then the shorter way that froze it as well: a
    // few short messages, eight up, fifteen down past the newest message.
    for (int round = 0; round < 3; ++round) {
        if (round > 0)
            QVERIFY2(app.sendAndWait(QStringLiteral("short %1").arg(round)), shown(app.chatRows()));
        QVERIFY2(wheel(list, 6, 1, 15), qPrintable(QStringLiteral("round %1: six up").arg(round)));
        QVERIFY2(wheel(list, 14, -1, 15), qPrintable(QStringLiteral("round %1: fourteen down").arg(round)));
        QVERIFY2(wheel(list, 8, 1, 15), qPrintable(QStringLiteral("round %1: eight up").arg(round)));
        QVERIFY2(wheel(list, 15, -1, 15), qPrintable(QStringLiteral("round %1: fifteen down").arg(round)));
    }

    const QString drawing = framesAtRest(app);
    QVERIFY2(drawing.isEmpty(), qPrintable(drawing));
    // Past the newest answer the list is back at it.
    int rowInView = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, rowInView), Q_ARG(qreal, list->width() / 2),
                              Q_ARG(qreal, list->property("contentY").toReal() + list->height() / 2));
    QVERIFY2(list->property("atYEnd").toBool(), qPrintable(QStringLiteral("the list rests at %1 of %2 + %3 in %4, on row %5 of %6")
        .arg(list->property("contentY").toReal()).arg(list->property("originY").toReal())
        .arg(list->property("contentHeight").toReal()).arg(list->height())
        .arg(rowInView).arg(list->property("count").toInt())));
    QVERIFY(togglePanels(app, false));
    const qint64 growth = GuiWatchdog::residentBytes() - watchdog.startBytes();
    std::printf("reading, sending and reshowing: memory grew by %lld MB\n", static_cast<long long>(growth >> 20));
    QVERIFY2(growth < (qint64(300) << 20), qPrintable(QStringLiteral("memory grew by %1 MB").arg(growth >> 20)));
}

// A person's hand over long answers for a minute: seeded random wheel bursts
// up and down (often past either end), the panels hidden and shown, the panel
// made small and big again, messages sent wherever the wheel left the list,
// the thread switched, while a long answer comes in as four messages with a
// tool call between them (`claude` hands over each message whole), so the
// thread grows by rows under the hand. Each step checks it reached the app:
// the list moved (unless at that end), the panels hid and came back, the
// window took its size, the message was sent, the thread switched. The GUI
// thread never stalls for 2 s, the memory grows by less than 300 MB, and once
// every thread has answered each window draws fewer than 20 frames in 3 s.
// VELMO_JOURNEY_SEED replays a run; each run prints its seed.
void TestJourneys::aPersonsHand()
{
    const quint32 seed = qEnvironmentVariableIsSet("VELMO_JOURNEY_SEED") ? qgetenv("VELMO_JOURNEY_SEED").toUInt()
                                                                        : QRandomGenerator::global()->generate();
    std::printf("a person's hand: seed %u\n", seed);
    std::fflush(stdout);
    QRandomGenerator random(seed);

    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY2(twoThreadsOfLongAnswers(app, 2), shown(app.chatRows()));
    QQuickItem* list = chatListView(app);
    QVERIFY(list);
    QVERIFY(app.waitUntilSteady(list));
    ChatViewModel* chat = app.app().chat();

    // The longest stall is printed at the end.
    GuiWatchdog watchdog(std::chrono::seconds(2) * kSlowdown, qint64(300) << 20);
    QElapsedTimer clock;
    clock.start();
    int shownAgent = 1;
    // Each action is printed as it starts: a failure names the step it met.
    const auto act = [](const QString& action) {
        std::printf("a person's hand: %s\n", qPrintable(action));
        std::fflush(stdout);
    };
    while (clock.elapsed() < 60000) {
        list = chatListView(app);
        QVERIFY(list);
        const int action = random.bounded(100);
        if (action < 45) {
            const int clicks = 1 + random.bounded(16);
            const int direction = random.bounded(2) ? 1 : -1;
            act(QStringLiteral("wheel %1%2").arg(direction > 0 ? "+" : "-").arg(clicks));
            QVERIFY2(wheel(list, clicks, direction, 10 + random.bounded(40)), qPrintable(QStringLiteral("seed %1").arg(seed)));
        } else if (action < 55) {
            act(QStringLiteral("hide and show"));
            QVERIFY(togglePanels(app, false));
            QTest::qWait(random.bounded(500));
            QVERIFY(togglePanels(app, true));
        } else if (action < 65) {
            QQuickWindow* window = list->window();
            const int height = window->height();
            const int small = 300 + random.bounded(200);
            act(QStringLiteral("resize to %1 and back").arg(small));
            QVERIFY(resize(window, QSize(window->width(), small)));
            QTest::qWait(100 + random.bounded(400));
            QVERIFY(resize(window, QSize(window->width(), height)));
            QTest::qWait(100);
        } else if (action < 80) {
            if (chat->isProcessing())
                continue;
            QQuickItem* field = app.inputField();
            QVERIFY(field);
            QVERIFY(app.focusByClick(field));
            // Now and then a long answer streams in while the hand goes on.
            const bool streams = random.bounded(3) == 0;
            act(streams ? QStringLiteral("send, answered by a stream") : QStringLiteral("send"));
            const QString text = streams ? QStringLiteral("more please [[streaming]]") : QStringLiteral("short one");
            const auto sentRows = [&] {
                const QStringList rows = app.chatRows();
                return std::count_if(rows.cbegin(), rows.cend(), [&](const QString& row) {
                    return row.startsWith(QStringLiteral("user [")) && row.endsWith(QStringLiteral("]: ") + text);
                });
            };
            const auto sentBefore = sentRows();
            type(text);
            QVERIFY2(QTest::qWaitFor([&] { return field->property("text").toString() == text; }, 10000),
                     qPrintable(QStringLiteral("typed \"%1\", the input shows \"%2\"").arg(text, field->property("text").toString())));
            press(QStringLiteral("Return"));
            QVERIFY2(QTest::qWaitFor([&] { return sentRows() > sentBefore; }, 10000),
                     qPrintable(QStringLiteral("\"%1\" not sent; the input shows \"%2\"").arg(text, field->property("text").toString())));
        } else {
            shownAgent = 1 - shownAgent;
            act(QStringLiteral("switch to ") + kTwoAgents[shownAgent].keys);
            QVERIFY(switchTo(app, kTwoAgents[shownAgent]));
        }
        QTest::qWait(random.bounded(300));
    }
    // The app rests once every thread has answered: a stream sent to the
    // other agent goes on after a switch, and its row's spinner rightly draws.
    const auto anyThreadAnswers = [&] {
        const QList<RoutineExecution*> threads = app.app().environment().activeFullSessionManager()->activeExecutions();
        return std::any_of(threads.cbegin(), threads.cend(), [](RoutineExecution* thread) { return thread->isProcessing(); });
    };
    QVERIFY(QTest::qWaitFor([&] { return !chat->isProcessing() && !anyThreadAnswers(); }, 120000));
    const QString drawing = framesAtRest(app);
    QVERIFY2(drawing.isEmpty(), qPrintable(drawing + QStringLiteral("; seed %1").arg(seed)));
    const qint64 growth = GuiWatchdog::residentBytes() - watchdog.startBytes();
    std::printf("a person's hand: memory grew by %lld MB, the GUI thread was silent for %lld ms at most\n",
                static_cast<long long>(growth >> 20), static_cast<long long>(watchdog.longestSilenceMs()));
}

// Going back and forth between two threads of long answers gives back what
// each thread held on screen: after 200 switches, once the app rests, it holds
// less than 100 MB more than after the first few.
void TestJourneys::threadSwitchesGiveMemoryBack()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY2(twoThreadsOfLongAnswers(app, 3), shown(app.chatRows()));
    for (int warmUp = 0; warmUp < 10; ++warmUp)
        QVERIFY(switchTo(app, kTwoAgents[warmUp % 2]));
    QTest::qWait(2000);
    const qint64 before = GuiWatchdog::residentBytes();
    GuiWatchdog watchdog(std::chrono::seconds(10), qint64(1) << 30);
    for (int turn = 0; turn < 200; ++turn)
        QVERIFY2(switchTo(app, kTwoAgents[turn % 2]), qPrintable(QStringLiteral("switch %1").arg(turn)));
    QTest::qWait(3000);
    const qint64 growth = GuiWatchdog::residentBytes() - before;
    std::printf("200 thread switches: memory grew by %lld MB\n", static_cast<long long>(growth >> 20));
    QVERIFY2(growth < (qint64(100) << 20), qPrintable(QStringLiteral("200 switches kept %1 MB").arg(growth >> 20)));
}

// A conversation with the default Assistant, archived when a folder's
// organization replaced it, brought back with /resume: the chat shows it under
// the organization's default agent, and so it stays after a restart.
void TestJourneys::archivedChatOfAGoneAgentRestoresToTheDefaultAgent()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    archiveAConversationByChoosingAFolder(app, organization);
    if (QTest::currentTestFailed())
        return;

    // The picker lists the project's archived chats; Return takes the first.
    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/resume"));
    QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("/resume"));
    press(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(app.app().chat()->showResumeSessionPicker(), 15000);
    press(QStringLiteral("Return"));

    const QString said = QStringLiteral("user [completed]: remember the plums");
    const auto selectedAgent = [&] {
        for (QQuickItem* item : app.findItemsWhere([](QQuickItem* item) { return item->property("mainButton").value<QObject*>(); }))
            if (auto* row = item->property("row").value<QObject*>(); row && row->property("isSelected").toBool())
                return row->property("name").toString();
        return QString();
    };
    const auto shownUnderRex = [&] { return app.chatRows().contains(said) && selectedAgent() == QLatin1String("Rex"); };
    QVERIFY2(QTest::qWaitFor(shownUnderRex, 30000),
             qPrintable(QStringLiteral("selected: %1; shown:").arg(selectedAgent()) + shown(app.chatRows())));
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 0, 30000);
    QCOMPARE(app.storedThread().value(0), QStringLiteral("thread of sales/rex in %1").arg(organization));

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 60000);
    QVERIFY2(QTest::qWaitFor(shownUnderRex, 60000),
             qPrintable(QStringLiteral("selected: %1; shown:").arg(selectedAgent()) + shown(app.chatRows())));
    QCOMPARE(app.archivedChats().size(), 0);
}

// A project's conversation is archived, then a second folder, one without an
// organization, is opened beside it from the workspace strip: the Archived
// Chats count and list there are that workspace's own (none, not the first
// project's), and back in the first workspace both show the project's chat.
void TestJourneys::archivedChatsFollowTheWorkspace()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/clear"));
    QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("/clear"));
    press(QStringLiteral("Return"));
    // The section header's count, then the titles of the list under it.
    const auto archived = [&] {
        QQuickItem* count = app.findItem(QStringLiteral("archivedCount"));
        return (count ? count->property("text").toString() : QStringLiteral("no count")) + QStringLiteral(": ")
            + app.archivedChats().join(QStringLiteral(", "));
    };
    QTRY_COMPARE_WITH_TIMEOUT(archived(), QStringLiteral("1: remember the plums"), 30000);

    QQuickItem* strip = app.findItemWhere([](QQuickItem* item) {
        return item->property("folderDialog").value<QObject*>() && item->property("pills").value<QObject*>();
    });
    QVERIFY(strip);
    // The strip's folder chooser hands the chosen folder to the strip's model.
    QTemporaryDir second;
    bool added = false;
    QMetaObject::invokeMethod(strip->property("model").value<QObject*>(), "addFolder", Q_RETURN_ARG(bool, added),
        Q_ARG(QUrl, QUrl::fromLocalFile(second.path())));
    QVERIFY(added);
    AppEnvironment& environment = app.app().environment();
    const auto defaultAgentReady = [&] {
        const AgentSessionManager* manager = environment.activeFullSessionManager();
        return manager && manager->isDefaultOrganization() && app.sidebarAgents() == QStringList{QStringLiteral("Assistant")};
    };
    QVERIFY(QTest::qWaitFor(defaultAgentReady, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(archived(), QStringLiteral("0: "), 30000);

    QQuickItem* firstPill = nullptr;
    QMetaObject::invokeMethod(strip->property("pills").value<QQuickItem*>(), "itemAt",
        Q_RETURN_ARG(QQuickItem*, firstPill), Q_ARG(int, 0));
    QVERIFY(firstPill);
    OrgWorkspace* first = environment.workspaceManager()->workspaces().constFirst();
    QVERIFY(app.clickUntil(firstPill, [&] { return environment.activeWorkspace() == first; }));
    QTRY_COMPARE_WITH_TIMEOUT(archived(), QStringLiteral("1: remember the plums"), 30000);
}

// In the Docked and Spotlight layouts, with more departments than the chat's
// agent browser has room for, the browser's lower edge (its seam with the
// messages) passes below a whole row, never through one. The screen is large
// enough that the docked panel shows the browser too.
void TestJourneys::departmentListEndsOnARow()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    test::writeFile(organization + QStringLiteral("/_template.json"),
        R"({"id":"many","version":"1","name":"Many","description":"Ten teams.","icon":"cart","defaultAgentId":"team1/ann"})");
    for (int team = 1; team <= 10; ++team)
        test::writeFile(organization + QStringLiteral("/team%1/_agents.md").arg(team), "# Agents\n## Ann\nWorks\n");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarDepartments().size(), 10, 30000);
    QQuickItem* browser = nullptr;
    const auto findBrowser = [&] {
        QQuickItem* chat = app.findItemWhere([](QQuickItem* item) {
            return item->property("agentBrowser").value<QQuickItem*>() && item->property("lowerSection").value<QQuickItem*>();
        });
        browser = chat ? chat->property("agentBrowser").value<QQuickItem*>() : nullptr;
        return browser && browser->isVisible();
    };
    QVERIFY(QTest::qWaitFor(findBrowser, 30000) && app.waitUntilSteady(browser));
    const int fullHeight = browser->window()->height();
    SettingsViewModel settings(SettingsStore::shared(), &app.app().environment(), nullptr);

    for (const auto& [layout, name] : {std::pair{PanelLayout::docked, "docked"}, std::pair{PanelLayout::spotlight, "spotlight"}}) {
        settings.setPanelLayout(layout);
        const auto browserShown = [&] { return findBrowser() && browser->window()->height() < fullHeight; };
        QVERIFY2(QTest::qWaitFor(browserShown, 15000) && app.waitUntilSteady(browser) && browserShown(),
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

// The calendar and the browser panel open beside the chat, then
// Ctrl+Alt+Space twice: every panel that was shown is on screen again.
void TestJourneys::shownPanelsComeBackAfterAHide()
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
    QVERIFY(QTest::qWaitFor(allOnScreen, 60000));

    QVERIFY(togglePanels(app, false));
    QVERIFY(QTest::qWaitFor([&] { return std::none_of(shown.cbegin(), shown.cend(), onScreen); }, 30000));
    QVERIFY(togglePanels(app, true));
    const bool back = QTest::qWaitFor(allOnScreen, 30000);
    QVERIFY2(back, qPrintable(QStringLiteral("calendar %1, browser %2").arg(onScreen(PanelType::calendar)).arg(onScreen(PanelType::browser))));
    QVERIFY(panels->isCalendarPanelVisible() && panels->isBrowserPanelVisible());
}

// Settings opened from the tray while the browser panel is open: the window
// opens whole on the screen's free area and above every panel.
void TestJourneys::settingsOpenWholeAboveThePanels()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    panels->showBrowserPanel();
    QVERIFY(QTest::qWaitFor([&] { return panels->panel(PanelType::browser)->window()->isExposed(); }, 60000));
    QStringList panelIds;
    for (QQuickWindow* window : app.shownWindows())
        panelIds << test::windowIdOf(window);

    app.app().delegate().openSettings(); // the tray's "Settings..."
    QQuickWindow* settings = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        for (QQuickWindow* window : app.shownWindows())
            if (window->title() == QLatin1String("Settings") && window->isExposed())
                settings = window;
        return settings != nullptr;
    }, 30000));
    const QRect available = settings->screen()->availableGeometry();
    const auto whole = [&] { return settings->frameMargins().top() > 0 && available.contains(settings->frameGeometry()); };
    const bool placed = QTest::qWaitFor(whole, test::kWindowManagerWaitMs);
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
    const bool onTop = QTest::qWaitFor(above, test::kWindowManagerWaitMs);
    QVERIFY2(onTop, qPrintable(QStringLiteral("stacking %1; settings %2; panels %3")
        .arg(test::stackingOrder().join(u' '), settingsId, panelIds.join(u' '))));
}

namespace {

// The titles of a list model's rows.
QStringList titlesOf(const QAbstractItemModel* model)
{
    QStringList titles;
    const int role = model ? model->roleNames().key("title", -1) : -1;
    for (int row = 0; model && row < model->rowCount(); ++row)
        titles << model->data(model->index(row, 0), role).toString();
    return titles;
}

// The sidebar's Recent Threads, by title.
QStringList recentThreads(const JourneyApp& app)
{
    QObject* sidebar = nullptr;
    app.findItemWhere([&](QQuickItem* item) {
        QObject* candidate = item->property("sidebar").value<QObject*>();
        if (candidate && candidate->property("recentThreads").value<QObject*>())
            sidebar = candidate;
        return sidebar != nullptr;
    });
    return titlesOf(sidebar ? qobject_cast<QAbstractItemModel*>(sidebar->property("recentThreads").value<QObject*>()) : nullptr);
}

// What "/resume" offers, by title ("No past threads found" shows none); Escape closes it.
QStringList resumeOffers(JourneyApp& app)
{
    QQuickItem* field = nullptr;
    if (!QTest::qWaitFor([&] { return (field = app.inputField()) != nullptr; }, 30000) || !app.focusByClick(field))
        return {QStringLiteral("no input")};
    type(QStringLiteral("/resume"));
    if (!QTest::qWaitFor([&] { return app.inputField()->property("text").toString() == QStringLiteral("/resume"); }, 5000))
        return {QStringLiteral("not typed")};
    press(QStringLiteral("Return"));
    QQuickItem* picker = app.waitForItem(QStringLiteral("resumePicker"), 15000);
    if (!picker)
        return {QStringLiteral("no picker")};
    QTest::qWait(300); // the rows come with the picker
    const QStringList offers = titlesOf(qobject_cast<QAbstractItemModel*>(picker->property("model").value<QObject*>()));
    press(QStringLiteral("Escape"));
    QTest::qWait(300);
    return offers;
}

// Chooses the journey's empty project folder as the folder chooser does; the
// default Assistant stays its agent.
bool chooseTheEmptyFolder(JourneyApp& app, QObject* model)
{
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    return QTest::qWaitFor([&] { return model->property("hasProjectFolder").toBool(); }, 30000)
        && QTest::qWaitFor([&] { return app.sidebarAgents() == QStringList{QStringLiteral("Assistant")}; }, 60000);
}

// Starts the app, chooses the empty folder and opens its Assistant: the
// project panel's model, or null where a step did not reach the app.
QObject* assistantOfTheEmptyFolder(JourneyApp& app)
{
    QObject* model = nullptr;
    if (!app.start() || !QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000))
        return nullptr;
    if (!chooseTheEmptyFolder(app, model) || !app.openAgent(QStringLiteral("Assistant")))
        return nullptr;
    return model;
}

bool applyTemplate(QObject* model, const QString& templateId)
{
    QMetaObject::invokeMethod(model, "openTemplateSelector");
    QTest::qWait(200);
    bool applied = false;
    QMetaObject::invokeMethod(model, "applyTemplate", Q_RETURN_ARG(bool, applied), Q_ARG(QString, templateId));
    return applied && QTest::qWaitFor([&] { return model->property("hasOrganization").toBool(); }, 30000);
}

} // namespace

// A conversation held before any folder, then an empty folder chosen: the
// conversation is among that workspace's archived chats and offered by
// /resume, before a template, after the Minimal one and after a restart.
void TestJourneys::conversationArchivedIntoAnEmptyFolderIsListed()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));

    QVERIFY(chooseTheEmptyFolder(app, model));
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    const QStringList archived = app.archivedChats();
    COMPARE_ROWS(resumeOffers(app), archived);

    QVERIFY(applyTemplate(model, QStringLiteral("minimal")));
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats(), archived, 30000);
    COMPARE_ROWS(resumeOffers(app), archived);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats(), archived, 30000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    COMPARE_ROWS(resumeOffers(app), archived);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
}

// Two Codex turns with the Assistant of a folder without an organization: a
// restart lists the conversation in Recent Threads and opens it again.
void TestJourneys::folderWithoutAnOrganizationRestoresItsConversation()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QObject* model = assistantOfTheEmptyFolder(app);
    QVERIFY2(model, qPrintable(QStringLiteral("the empty folder's Assistant did not open ") + app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("count the pears")), shown(app.chatRows()));
    const QStringList conversation = withoutBriefing(app.chatRows());
    QTRY_COMPARE_WITH_TIMEOUT(recentThreads(app).size(), 1, 30000);
    const QStringList recent = recentThreads(app);

    restartAndOpen(app, QStringLiteral("Assistant"), conversation);
    COMPARE_ROWS(recentThreads(app), recent);
    QCOMPARE(app.archivedChats().size(), 0);
}

// A conversation with the Assistant of an empty folder, then the Minimal
// template, which keeps the Assistant: after a restart the conversation is in
// Recent Threads and opens again; closed, it is archived and offered by /resume.
void TestJourneys::conversationKeptByTheMinimalTemplateOutlivesARestart()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QObject* model = assistantOfTheEmptyFolder(app);
    QVERIFY2(model, qPrintable(QStringLiteral("the empty folder's Assistant did not open ") + app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    const QStringList conversation = withoutBriefing(app.chatRows());
    QVERIFY(applyTemplate(model, QStringLiteral("minimal")));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(recentThreads(app).size(), 1, 30000);
    const QStringList recent = recentThreads(app);

    restartAndOpen(app, QStringLiteral("Assistant"), conversation);
    COMPARE_ROWS(recentThreads(app), recent);
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+w"));
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    COMPARE_ROWS(resumeOffers(app), app.archivedChats());
}

int main(int argc, char** argv)
{
    // The second process of a journey shares the first one's home.
    if (!qEnvironmentVariableIsSet(kSignalledPart))
        test::isolateHome();
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));
    AppComposition::prepareProcess();
    QApplication application(argc, argv);
    AppComposition::prepareApplication(application);
    TestJourneys journeys;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&journeys, argc, argv);
}

#include "tst_journeys.moc"
