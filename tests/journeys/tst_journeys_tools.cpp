// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` talking to the fake model server,
// driven by X input.
// An agent's tool as the app runs it: it and what it started end with the app.
#include "JourneySteps.h"
#include "UserInput.h"

#include "agents/providers/FakeModelServer.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/TestWatchdog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

using namespace velmo;
using namespace velmo::journey;

namespace {

constexpr char kToolsFile[] = "VELMO_JOURNEY_TOOLS_FILE";
constexpr char kWorkingLine[] = "journey: the agent works in ";

// Gone, or a zombie no one has reaped yet.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// The tool the app finds in its own folder: the real `claude`, which first
// starts a child of its own that holds on, as a tool's shell command does,
// and writes "<tool> <child>" to `toolsFile`.
void installToolWithAChild(const QString& toolsFile)
{
    const QString folder = QDir::homePath() + QStringLiteral("/.velmo/bin");
    QDir().mkpath(folder);
    test::writeTool(folder, QStringLiteral("claude"),
        "case \" $* \" in *\" stream-json \"*) sleep 300 & echo \"$$ $!\" >> '" + QFile::encodeName(toolsFile) + "';; esac\n"
        "exec '" + QFile::encodeName(test::realTool(QStringLiteral("claude"))) + "' \"$@\"\n");
}

// A message the model answers a minute later, and the tool at work on it.
void setAToolToWork(JourneyApp& app, const QString& toolsFile)
{
    installToolWithAChild(toolsFile);
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("wait for me [[slow]]"));
    QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("wait for me [[slow]]"));
    press(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows().value(1), QStringLiteral("user [completed]: wait for me [[slow]]"), 30000);
    QVERIFY2(test::waitForStep(QStringLiteral("the tool and its child run"), [&] { return QFile::exists(toolsFile); }, 60000),
        test::stepFailure().constData());
}

// The part the signal ends: the tool at work, the process waiting for its end.
void startAToolThatWorks(const QString& toolsFile)
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    setAToolToWork(app, toolsFile);
    if (QTest::currentTestFailed())
        return;
    // The signal ends the process as it ends the app, not through the test's own handler.
    std::signal(SIGTERM, SIG_DFL);
    std::printf("%s%s\n", kWorkingLine, qPrintable(app.projectFolder()));
    std::fflush(stdout);
    QTest::qWait(300000); // ended by the signal
}

// The tool and its child as the tool wrote them: "<tool> <child>".
QList<qint64> startedProcesses(const QString& toolsFile)
{
    QFile tools(toolsFile);
    tools.open(QIODevice::ReadOnly);
    QList<qint64> pids;
    for (const QByteArray& word : tools.readAll().trimmed().split(' '))
        pids.append(word.toLongLong());
    return pids;
}

// What a failed check leaves: each holds on for minutes.
void endStragglers(const QList<qint64>& pids)
{
    for (const qint64 pid : pids)
        if (pid > 0 && !processGone(pid))
            ::kill(pid_t(pid), SIGKILL);
}

} // namespace

class ToolJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void anAgentsToolEndsWithTheApp();
    void anAgentsToolEndsAtAQuit();
};

// The app killed while its agent's tool works: the tool ends with it, and the
// child the tool started, which nothing else would end, ends at the next
// start. The app runs in a second process of this test, so that the signal
// ends a whole app process.
void ToolJourneys::anAgentsToolEndsWithTheApp()
{
    if (const QString toolsFile = qEnvironmentVariable(kToolsFile); !toolsFile.isEmpty()) {
        startAToolThatWorks(toolsFile);
        return;
    }
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QTemporaryDir records;
    const QString toolsFile = records.filePath(QStringLiteral("tools"));
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kToolsFile), toolsFile);
    environment.insert(QString::fromLatin1(kSignalledPart), QStringLiteral("1"));
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A group of its own: the model server it started ends with it.
    first.setChildProcessModifier([] { ::setpgid(0, 0); });
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("anAgentsToolEndsWithTheApp")});
    QVERIFY(first.waitForStarted(30000));
    const pid_t group = pid_t(first.processId());
    QByteArray output;
    const bool working = test::waitForStep(QStringLiteral("the first app's agent works"), [&] {
        output += first.readAllStandardOutput();
        return (output.contains(kWorkingLine) && output.endsWith('\n')) || first.state() == QProcess::NotRunning;
    }, 240000) && output.contains(kWorkingLine);
    ::kill(-group, SIGKILL);
    QVERIFY(test::waitForStep(QStringLiteral("the first app ends"), [&] { return first.state() == QProcess::NotRunning; }, 30000));
    QVERIFY2(working, output.constData());
    const QByteArray folderLine = output.mid(output.indexOf(kWorkingLine) + qsizetype(qstrlen(kWorkingLine)));
    const QString folder = QString::fromUtf8(folderLine.left(folderLine.indexOf('\n')));
    const auto removeFolders = qScopeGuard([&] {
        app.quit();
        QDir(QFileInfo(folder).absolutePath()).removeRecursively();
    });
    const QList<qint64> started = startedProcesses(toolsFile);
    const auto ended = qScopeGuard([&] { endStragglers(started); });
    QCOMPARE(started.size(), 2);
    const qint64 tool = started[0];
    const qint64 child = started[1];

    QVERIFY2(test::waitForStep(QStringLiteral("the tool ends with its app"), [&] { return processGone(tool); }, 30000),
        test::stepFailure().constData());
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY2(test::waitForStep(QStringLiteral("the tool's child ends at the next start"), [&] { return processGone(child); }, 30000),
        test::stepFailure().constData());
}

// A quit while the agent's tool works: the tool and the child it started,
// which holds on to the tool's output, end with the app.
void ToolJourneys::anAgentsToolEndsAtAQuit()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QTemporaryDir records;
    const QString toolsFile = records.filePath(QStringLiteral("tools"));
    setAToolToWork(app, toolsFile);
    if (QTest::currentTestFailed())
        return;
    const QList<qint64> started = startedProcesses(toolsFile);
    const auto ended = qScopeGuard([&] { endStragglers(started); });
    QCOMPARE(started.size(), 2);

    app.quit();
    QVERIFY2(test::waitForStep(QStringLiteral("the tool and its child end at the quit"),
        [&] { return processGone(started[0]) && processGone(started[1]); }, 30000), test::stepFailure().constData());
}

VELMO_JOURNEY_MAIN(ToolJourneys)

#include "tst_journeys_tools.moc"
