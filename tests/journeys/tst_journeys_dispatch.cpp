// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input.
// Work handed between agents: the Chief of Staff's redirects reach their
// child, and a child's end reaches its caller.
#include "JourneySteps.h"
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
#include "chat/MessagePresentation.h"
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

class DispatchJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void chiefOfStaffRedirectReachesItsChild();
    void closedChildIsReportedToItsCaller();
    void reportForAClosedCallerShowsWhenItIsRestored();
    void routineAnswerKeepsItsCostAfterARestart();
};

// The Chief of Staff hands a task to the Lead Engineer through the app's own
// redirect tool, in the default mode with no permission file: the tool row
// completes with the tool's answer, and the Lead Engineer's thread receives
// the task and answers it.
void DispatchJourneys::chiefOfStaffRedirectReachesItsChild()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QString chief = QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.");
    VELMO_TRY_COMPARE_STEP(app.chatRows(), QStringList{chief}, 30000);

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
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("!childAnswer().isEmpty()"), [&] { return !childAnswer().isEmpty(); }, 120000));
    QVERIFY2(childAnswer().contains(QStringLiteral("Fix the flaky build")), qPrintable(childAnswer()));
}

// The Chief of Staff hands a task to the Tester in a new thread; the user
// opens that thread and closes it with Ctrl+W before its answer: the Chief is
// told the user closed it, and the task's thread is among the archived chats.
void DispatchJourneys::closedChildIsReportedToItsCaller()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    // No permission file: the launch itself allows the app's own tools, so `claude` asks for none.
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QString greeting = QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.");
    VELMO_TRY_COMPARE_STEP(app.chatRows(), QStringList{greeting}, 30000);
    QVERIFY(app.focusByClick(app.inputField()));
    const QString ask = QStringLiteral(R"(test it [[mcp:RedirectToAgent {"target":"Tester","context":"check the login [[slow]]"}]])");
    type(ask);
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), ask, 15000);
    press(QStringLiteral("Return"));
    // The Chief's thread and the Tester's new one, stored once it shows its task.
    VELMO_TRY_COMPARE_STEP(app.storedThreadCount(), 2, 60000);

    // The sidebar's card of the task's thread (the Chief's own is the selected one) opens it.
    const QString task = QStringLiteral("[Task from Chief of Staff] check the login [[slow]]");
    const QStringList taskRows{QStringLiteral("user [completed]: ") + task};
    QQuickItem* card = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("the task thread's card in the sidebar"), [&] {
        card = app.findItemWhere([](QQuickItem* item) {
            return item->property("threadId").isValid() && !item->property("isSelected").toBool();
        });
        return card != nullptr;
    }, 30000));
    QVERIFY2(app.clickAndWait(card, [&] { return app.chatRows() == taskRows; }), shown(app.chatRows()));
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+w"));
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{task});

    // The template binds 1 to the Chief of Staff.
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+1"));
    const QString report = QStringLiteral("user [completed]: [Report from Tester] failed: the user closed the thread");
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("app.chatRows().contains(report)"), [&] { return app.chatRows().contains(report); }, 30000), shown(app.chatRows()));
}

// The Chief of Staff hands the Tester a task with a slow answer; the user
// closes the Chief's thread with Ctrl+W while the Tester works. The answer
// comes, and Archived Chats -> Restore to Active shows it in the Chief's
// conversation.
void DispatchJourneys::reportForAClosedCallerShowsWhenItIsRestored()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QString greeting = QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.");
    VELMO_TRY_COMPARE_STEP(app.chatRows(), QStringList{greeting}, 30000);
    const QString ask = QStringLiteral(R"(test it [[mcp:RedirectToAgent {"target":"Tester","context":"check the login [[slow]]"}]])");
    QVERIFY2(app.sendAndWait(ask), shown(app.chatRows()));
    VELMO_TRY_COMPARE_STEP(app.storedThreadCount(), 2, 60000);

    // Ctrl+W on the Chief's own thread, while the Tester works.
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+w"));
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    VELMO_TRY_COMPARE_STEP(app.chatRows(), QStringList{greeting}, 30000);

    // The Tester's answer, held by the model until the Chief's thread has
    // closed, comes now and is kept in the closed thread.
    VELMO_VERIFY_STEP("the Tester's answer held by the model", app.server().heldAnswers() > 0, 60000);
    QVERIFY(app.server().releaseHeldAnswers() > 0);
    const QString report = QStringLiteral("[Report from Tester]");
    const auto kept = [&] {
        const QStringList archived = app.archivedUserMessages();
        return std::any_of(archived.cbegin(), archived.cend(), [&](const QString& line) { return line.contains(report); });
    };
    QVERIFY2(test::waitForStep(QStringLiteral("the Tester's report kept in the closed thread"), kept, 90000),
             qPrintable(app.archivedUserMessages().join(QLatin1Char('\n'))));

    // Archived Chats -> the Chief's row's menu -> Restore to Active.
    const ArchivedChatsOpened archived = openArchivedChats(app);
    QQuickItem* row = archived.row;
    QVERIFY(row);
    VELMO_TRY_VERIFY2_STEP(drawnInside(row, archived.area), "the Chief's archived row is drawn in the sidebar", 10000);
    QVERIFY(app.waitUntilSteady(row));
    const std::optional<QPoint> at = screenPoint(row, QPointF(row->width() / 2, row->height() / 2));
    QVERIFY(at);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at->x()), QString::number(at->y()), QStringLiteral("click"),
                     QStringLiteral("3")}));
    QQuickItem* restore = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("Restore to Active in the menu"), [&] {
        restore = app.findItemWhere([](QQuickItem* item) {
            return item->property("text").toString() == QLatin1String("Restore to Active") && item->isEnabled();
        });
        return restore != nullptr;
    }, 30000));
    const auto restored = [&] {
        const QStringList rows = app.chatRows();
        return std::any_of(rows.cbegin(), rows.cend(), [&](const QString& line) {
            return line.startsWith(QStringLiteral("user")) && line.contains(report);
        });
    };
    QVERIFY2(app.clickAndWait(restore, restored), shown(app.chatRows()));
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 0, 30000);
}

// The answer of the routine run, in the chat's thread when it shows it: its
// text and the turn's cost as the row shows it ("" while none).
QStringList answerWithCost(const QList<RichMessage>& messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (it->role == MessageRole::assistant && !it->textContent().isEmpty())
            return {it->textContent(), costText(it->costUsd)};
    return {};
}

// The minimal organization's routine, run from the project panel's overview:
// its answer shows the turn's cost, and after a restart the run, resumed from
// the archived chats, shows the same answer with the same cost.
void DispatchJourneys::routineAnswerKeepsItsCostAfterARestart()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QQuickItem* routines = app.findItemWhere([](QQuickItem* item) {
        QObject* row = item->property("row").value<QObject*>();
        const QVariant title = row ? row->property("title") : item->property("row").toMap().value("title");
        return item->property("overview").isValid() && title.toString() == QLatin1String("Routines");
    });
    QVERIFY2(routines, shown(app.overviewRows()));
    QQuickItem* run = nullptr;
    QVERIFY(app.clickAndWait(routines, [&] { return (run = app.findItem(QStringLiteral("runRoutineButton"))) != nullptr; }));
    AgentSessionManager* manager = app.app().environment().activeFullSessionManager();
    const auto runThread = [&]() -> RoutineExecution* {
        for (RoutineExecution* thread : manager->activeExecutions())
            if (thread->routine())
                return thread;
        return nullptr;
    };
    QVERIFY(app.clickAndWait(run, [&] { return runThread() != nullptr; }));
    QPointer<RoutineExecution> thread = runThread();
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("thread && thread->status() == ExecutionStatus::completed"), [&] { return thread && thread->status() == ExecutionStatus::completed; }, 120000));
    const QStringList answered = answerWithCost(thread->messages());
    QVERIFY2(answered.size() == 2 && !answered.last().isEmpty(), shown(answered));

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    resumeTheNewestArchivedChat(app);
    if (QTest::currentTestFailed())
        return;
    const auto resumed = [&] { return answerWithCost(app.app().chat()->messages()) == answered; };
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("resumed"), resumed, 30000),
             shown(answerWithCost(app.app().chat()->messages())) + "\nexpected:" + shown(answered));
    QVERIFY2(app.chatRows().last().endsWith(answered.first()), shown(app.chatRows()));
}

VELMO_JOURNEY_MAIN(DispatchJourneys)

#include "tst_journeys_dispatch.moc"
