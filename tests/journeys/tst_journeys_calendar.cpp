// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input.
// The calendar and routines as the agents and the user reach them: the app's
// own calendar tools answered in a thread.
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

class CalendarJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void claudeMcpToolAnswerShown();
};

// The real `claude` in the default mode calls one of the app's own MCP tools
// (the calendar's list, answered as a list of blocks) with no permission
// written anywhere: its row shows the tool's answer, the store keeps it, and
// both are the same after a restart.
void CalendarJourneys::claudeMcpToolAnswerShown()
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

VELMO_JOURNEY_MAIN(CalendarJourneys)

#include "tst_journeys_calendar.moc"
