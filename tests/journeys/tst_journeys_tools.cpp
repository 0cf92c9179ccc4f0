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
constexpr char kTool[] = "VELMO_JOURNEY_TOOL";
constexpr char kQuits[] = "VELMO_JOURNEY_FIRST_APP_QUITS";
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

// The tool the app finds in its own folder: the real `claude` or `codex`,
// which, for a turn, first starts a child of its own that holds on and
// ignores a request to end, as a hung shell command or a native binary under
// its wrapper does, and writes "<tool> <child>" to `toolsFile`.
void installToolWithAChild(const QString& toolsFile, const QString& tool)
{
    const QString folder = QDir::homePath() + QStringLiteral("/.velmo/bin");
    QDir().mkpath(folder);
    const QByteArray turnWord = tool == QLatin1String("claude") ? "stream-json" : "exec";
    test::writeTool(folder, tool,
        "case \" $* \" in *\" " + turnWord + " \"*) (trap '' TERM; exec sleep 300) & echo \"$$ $!\" >> '" + QFile::encodeName(toolsFile) + "';; esac\n"
        "exec '" + QFile::encodeName(test::realTool(tool)) + "' \"$@\"\n");
}

// A message the model answers a minute later, and the tool at work on it.
void setAToolToWork(JourneyApp& app, const QString& toolsFile, const QString& tool)
{
    installToolWithAChild(toolsFile, tool);
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("wait for me [[slow]]"));
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QStringLiteral("wait for me [[slow]]"), 15000);
    press(QStringLiteral("Return"));
    VELMO_TRY_COMPARE_STEP(app.chatRows().value(1), QStringLiteral("user [completed]: wait for me [[slow]]"), 30000);
    QVERIFY2(test::waitForStep(QStringLiteral("the tool and its child run"), [&] { return QFile::exists(toolsFile); }, 60000),
        test::stepFailure().constData());
}

// The first app's part: the tool at work, then the app quits as its main
// does (the event loop has ended, the composition goes, the process exits),
// or it waits for the signal that ends it.
void startAToolThatWorks(const QString& toolsFile, bool quits)
{
    const QString tool = qEnvironmentVariable(kTool, QStringLiteral("claude"));
    JourneyApp app(setUpFor(tool));
    setAToolToWork(app, toolsFile, tool);
    if (QTest::currentTestFailed())
        return;
    // The signal ends the process as it ends the app, not through the test's own handler.
    std::signal(SIGTERM, SIG_DFL);
    std::printf("%s%s\n", kWorkingLine, qPrintable(app.projectFolder()));
    std::fflush(stdout);
    if (quits) {
        app.quit();
        std::_Exit(0);
    }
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

// The first app runs in a second process of this test, so that its end is a
// whole app process's end: by SIGKILL, or by its own quit.
class FirstApp {
public:
    FirstApp(const QString& journey, const QString& toolsFile, bool quits, const QString& tool = QStringLiteral("claude"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kToolsFile), toolsFile);
        environment.insert(QString::fromLatin1(kTool), tool);
        environment.insert(QString::fromLatin1(kQuits), quits ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QString::fromLatin1(kSignalledPart), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A group of its own: the model server it started ends with it.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(QCoreApplication::applicationFilePath(), {journey});
    }
    ~FirstApp()
    {
        if (m_process.state() != QProcess::NotRunning)
            ::kill(-pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
        // Its own folders outlive it; they go with the test's.
        if (!m_folder.isEmpty())
            QDir(QFileInfo(m_folder).absolutePath()).removeRecursively();
    }
    // Once its agent works; false, with its output, when it ended before.
    bool waitUntilWorking()
    {
        const bool working = test::waitForStep(QStringLiteral("the first app's agent works"), [&] {
            m_output += m_process.readAllStandardOutput();
            return (m_output.contains(kWorkingLine) && m_output.endsWith('\n')) || m_process.state() == QProcess::NotRunning;
        }, 240000) && m_output.contains(kWorkingLine);
        const QByteArray folderLine = m_output.mid(m_output.indexOf(kWorkingLine) + qsizetype(qstrlen(kWorkingLine)));
        m_folder = working ? QString::fromUtf8(folderLine.left(folderLine.indexOf('\n'))) : QString();
        return working;
    }
    bool waitForItsEnd()
    {
        return test::waitForStep(QStringLiteral("the first app ends"), [&] { return m_process.state() == QProcess::NotRunning; }, 60000);
    }
    void kill() { ::kill(-pid_t(m_process.processId()), SIGKILL); }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_folder;
};

bool isFirstApp(bool& quits, QString& toolsFile)
{
    toolsFile = qEnvironmentVariable(kToolsFile);
    quits = qEnvironmentVariable(kQuits) == QLatin1String("1");
    return !toolsFile.isEmpty();
}

} // namespace

class ToolJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void anAgentsToolEndsWithTheApp();
    void aCodexToolEndsWithTheApp();
    void anAgentsToolEndsAtAQuit();

private:
    void killTheAppWhileItsToolWorks(const QString& tool);
};

// The app killed while its agent's tool works: the tool ends with it, and so
// does the child the tool started, without a next start.
void ToolJourneys::anAgentsToolEndsWithTheApp()
{
    killTheAppWhileItsToolWorks(QStringLiteral("claude"));
}

// The same with `codex`, whose node wrapper runs a native binary of its own.
void ToolJourneys::aCodexToolEndsWithTheApp()
{
    killTheAppWhileItsToolWorks(QStringLiteral("codex"));
}

void ToolJourneys::killTheAppWhileItsToolWorks(const QString& tool)
{
    bool quits = false;
    if (QString toolsFile; isFirstApp(quits, toolsFile)) {
        startAToolThatWorks(toolsFile, quits);
        return;
    }
    JourneyApp app(setUpFor(tool));
    QTemporaryDir records;
    const QString toolsFile = records.filePath(QStringLiteral("tools"));
    FirstApp first(QString::fromLatin1(QTest::currentTestFunction()), toolsFile, false, tool);
    const bool working = first.waitUntilWorking();
    first.kill();
    QVERIFY(first.waitForItsEnd());
    QVERIFY2(working, first.output().constData());
    const QList<qint64> started = startedProcesses(toolsFile);
    const auto ended = qScopeGuard([&] { endStragglers(started); });
    QCOMPARE(started.size(), 2);

    QVERIFY2(test::waitForStep(QStringLiteral("the tool ends with its app"), [&] { return processGone(started[0]); }, 30000),
        test::stepFailure().constData());
    QVERIFY2(test::waitForStep(QStringLiteral("the tool's child ends with its app, with no next start"),
        [&] { return processGone(started[1]); }, 30000), "the tool's child lives on after its app was killed");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    app.quit();
}

// A quit while the agent's tool works: the tool and the child it started,
// which ignores a request to end, end with the app.
void ToolJourneys::anAgentsToolEndsAtAQuit()
{
    bool quits = false;
    if (QString toolsFile; isFirstApp(quits, toolsFile)) {
        startAToolThatWorks(toolsFile, quits);
        return;
    }
    QTemporaryDir records;
    const QString toolsFile = records.filePath(QStringLiteral("tools"));
    FirstApp first(QStringLiteral("anAgentsToolEndsAtAQuit"), toolsFile, true);
    QVERIFY2(first.waitUntilWorking(), first.output().constData());
    QVERIFY(first.waitForItsEnd());
    const QList<qint64> started = startedProcesses(toolsFile);
    const auto ended = qScopeGuard([&] { endStragglers(started); });
    QCOMPARE(started.size(), 2);
    QVERIFY2(test::waitForStep(QStringLiteral("the tool and its child end at the quit"),
        [&] { return processGone(started[0]) && processGone(started[1]); }, 30000), test::stepFailure().constData());
}

VELMO_JOURNEY_MAIN(ToolJourneys)

#include "tst_journeys_tools.moc"
