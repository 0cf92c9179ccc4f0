// The agent process base, driving a stand-in tool through ClaudeService:
// argument lists and identity reach the tool verbatim, output becomes the
// message stream, input lines are written whole, stop ends the process group
// (also while the process is still starting). The real-CLI tests' turn
// collector gives up at its deadline.
#include "FakeTool.h"
#include "LogLines.h"
#include "TurnCollector.h"
#include "agents/providers/ClaudeService.h"
#include "agents/providers/CodexService.h"
#include "agents/providers/ChildProcessRunner.h"
#include "agents/providers/ToolProcessGroups.h"
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <qcoro/qcorotask.h>

using namespace velmo;
using Type = AIMessage::MessageType;

namespace {

QStringList readNulList(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QStringList values = QString::fromUtf8(file.readAll()).split(QChar(0));
    values.removeLast(); // after the last NUL
    return values;
}

QString readText(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Everything a stream delivers until it has finished.
QList<AIMessage> drain(const std::shared_ptr<AIMessageStream>& stream)
{
    QList<AIMessage> messages;
    while (auto message = QCoro::waitFor(stream->next()))
        messages.append(*message);
    return messages;
}

bool processGone(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestBaseAIService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void identityAndArgumentsReachTheToolVerbatim_data();
    void identityAndArgumentsReachTheToolVerbatim();
    void outputLinesBecomeMessages();
    void inputLinesAreWrittenWhole();
    void stopEndsTheProcessGroup();
    void aToolAndItsChildEndWithTheApp();
    void sendAfterStopResumesTheSession();
    void startRefusesWhenNotInstalled();
    void aToolOnlyOnTheAppsPathIsFound();
    void cleanExitEndsTheStreamSilently();
    void aFailedStartSaysWhy();
    void stopWhileStartingEndsTheStart();
    void aQuietTurnEndsAtItsDeadline();
    void availabilityIsSignalledOncePerBatch();
    void aLineOverTheCapEndsTheTurnInWords_data();
    void aLineOverTheCapEndsTheTurnInWords();

private:
    std::unique_ptr<ClaudeService> makeService(const QString& mode);
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestBaseAIService::init()
{
    test::installFakeTool("claude");
    m_out = std::make_unique<QTemporaryDir>();
}

std::unique_ptr<ClaudeService> TestBaseAIService::makeService(const QString& mode)
{
    auto service = std::make_unique<ClaudeService>();
    service->setProcessEnvironment(test::fakeToolEnvironment(mode, m_out->path()));
    return service;
}

void TestBaseAIService::identityAndArgumentsReachTheToolVerbatim_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "eng/ann";
    QTest::newRow("dash") << "-x";
    QTest::newRow("quotes") << "a\"b'c\\";
    QTest::newRow("substitution") << "$(touch pwned)`touch pwned2`";
    QTest::newRow("newline") << "one\ntouch pwned3";
}

void TestBaseAIService::identityAndArgumentsReachTheToolVerbatim()
{
    QFETCH(QString, value);
    QTemporaryDir project;
    const QString folder = project.path() + "/" + QString(value).replace('/', '_');
    QVERIFY(QDir().mkpath(folder));

    auto service = makeService("ok");
    service->agentId = value;
    service->agentName = value + " name";
    service->threadId = value + " thread";
    AISessionOptions options;
    options.allowedTools = {value};
    QCOMPARE(QCoro::waitFor(service->start(value, folder, false, options)), AIServiceFailure{});
    auto stream = service->messageStream();
    QVERIFY(drain(stream).isEmpty());

    QStringList expected = ClaudeCommandBuilder().buildCommand(value, false, options);
    expected.removeFirst();
    QCOMPARE(readNulList(m_out->path() + "/args"), expected);
    QCOMPARE(readNulList(m_out->path() + "/env"), QStringList({value, value + " name", value + " thread"}));
    QCOMPARE(readText(m_out->path() + "/pwd").trimmed(), QFileInfo(folder).canonicalFilePath());
    QCOMPARE(service->currentSessionId(), std::optional(value));
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
        QVERIFY(!QFile::exists(folder + "/" + QString(name)));
        QVERIFY(!QFile::exists(QDir::currentPath() + "/" + QString(name)));
    }
}

void TestBaseAIService::outputLinesBecomeMessages()
{
    auto service = makeService("lines");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, QString(), false, {})), AIServiceFailure{});
    const QList<AIMessage> messages = drain(service->messageStream());

    QStringList seen;
    for (const AIMessage& m : messages)
        seen << rawValue(m.type) + ":" + m.content;
    // Only the plain line naming an error fails: JSON lines are protocol,
    // whatever their fields say.
    // The failed exit repeats the plain lines not shown already.
    QCOMPARE(seen, QStringList({"assistant:Hi", "error:plain Error here", "result:done",
                                "error:AI process exited with error code 1:\nnot json\nERROR upper"}));
    QCOMPARE(service->currentSessionId(), std::optional<QString>("sess-1"));
    QCOMPARE(messages.last().sessionId, std::optional<QString>("sess-1"));
    QVERIFY(!service->isRunning());
    QCOMPARE(service->processId(), -1);
}

void TestBaseAIService::inputLinesAreWrittenWhole()
{
    auto service = makeService("echo");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, QString(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    const QString text = "two\nlines \"quoted\" \\ $(touch pwned)";
    QCOMPARE(QCoro::waitFor(service->sendMessage(text)), AIServiceFailure{});
    auto reply = QCoro::waitFor(stream->next());
    QVERIFY(reply);
    QCOMPARE(reply->type, Type::result);
    QCOMPARE(QCoro::waitFor(service->sendToolResult("toolu_1", "output", true)), AIServiceFailure{});
    QVERIFY(QCoro::waitFor(stream->next()));

    const QStringList lines = readText(m_out->path() + "/stdin").split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].toUtf8(), *ClaudeCommandBuilder().buildMessageInput(text));
    QCOMPARE(lines[1].toUtf8(), *ClaudeCommandBuilder().buildToolResultInput("toolu_1", "output", true));
    QCOMPARE(service->currentSessionId(), std::optional<QString>("sess-2"));
    service->stop();
    QVERIFY(stream->isFinished());
}

void TestBaseAIService::stopEndsTheProcessGroup()
{
    auto service = makeService("group");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, QString(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    const qint64 leader = service->processId();
    QTRY_VERIFY(QFile::exists(m_out->path() + "/child"));
    QTRY_VERIFY(!readText(m_out->path() + "/child").trimmed().isEmpty());
    const qint64 child = readText(m_out->path() + "/child").trimmed().toLongLong();
    QVERIFY(!processGone(child));

    service->stop();
    QVERIFY(!service->isRunning());
    QVERIFY(stream->isFinished());
    QVERIFY(!stream->hasPending()); // a stopped process reports no exit error
    QTRY_VERIFY_WITH_TIMEOUT(processGone(leader) && processGone(child), 10000);
}

// The app that started a tool is killed: the tool ends with it, and so does
// the child it started, without a next start. The app is a second process of this test, so that SIGKILL
// ends a whole app.
void TestBaseAIService::aToolAndItsChildEndWithTheApp()
{
    if (const QString hosted = qEnvironmentVariable("VELMO_TOOL_HOST"); !hosted.isEmpty()) {
        ToolProcessGroups::shared().setRecordFile(hosted + "/tool-groups");
        auto service = std::make_unique<ClaudeService>();
        service->setProcessEnvironment(test::fakeToolEnvironment("group", hosted));
        QCOMPARE(QCoro::waitFor(service->start(std::nullopt, QString(), false, {})), AIServiceFailure{});
        QTRY_VERIFY(!readText(hosted + "/child").trimmed().isEmpty());
        // A one-shot run (a title, a version check) ends with the app too.
        auto oneShot = runChildProcess({QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1/oneShot'; exec sleep 120").arg(hosted)},
            QProcessEnvironment::systemEnvironment(), QString(), 120000});
        QTRY_VERIFY(!readText(hosted + "/oneShot").trimmed().isEmpty());
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        out.write(QByteArray::number(service->processId()) + " hosting\n");
        out.flush();
        QTest::qWait(120000);
        return;
    }
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELMO_TOOL_HOST", m_out->path());
    app.setProcessEnvironment(environment);
    app.start(QCoreApplication::applicationFilePath(), {QStringLiteral("aToolAndItsChildEndWithTheApp")});
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += app.readAllStandardOutput()).contains(" hosting\n"), 30000);
    const qint64 leader = said.left(said.indexOf(" hosting")).split('\n').last().toLongLong();
    const qint64 child = readText(m_out->path() + "/child").trimmed().toLongLong();
    const qint64 oneShot = readText(m_out->path() + "/oneShot").trimmed().toLongLong();
    QVERIFY(leader > 0 && child > 0 && oneShot > 0);
    // What a failed check leaves is ended here: each holds on for minutes.
    const auto endStragglers = qScopeGuard([&] {
        for (const qint64 pid : {leader, child, oneShot})
            if (!processGone(pid))
                ::kill(pid_t(pid), SIGKILL);
    });
    QVERIFY(!processGone(leader) && !processGone(child) && !processGone(oneShot));

    ::kill(pid_t(app.processId()), SIGKILL);
    QVERIFY(app.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(processGone(leader), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(oneShot), 10000);
    QVERIFY2(test::waitForStep(QStringLiteral("the tool's child ends with the app, before any next start"),
                               [&] { return processGone(child); }, 10000),
             "the tool's child lives on after its app was killed");

    // This process's own tools of the tests before are not the dead app's.
    ToolProcessGroups::shared().endAll();
    ToolProcessGroups::shared().setRecordFile(m_out->path() + "/tool-groups");
    // (The ended child may still be a zombie nobody reaped, which the next start counts.)
    ToolProcessGroups::shared().endLeftovers();
    // Forgotten once ended: a later start signals nothing.
    QCOMPARE(ToolProcessGroups::shared().endLeftovers(), 0);
    ToolProcessGroups::shared().setRecordFile({});
}

void TestBaseAIService::sendAfterStopResumesTheSession()
{
    auto service = makeService("echo");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_out->path(), false, {})), AIServiceFailure{});
    auto first = service->messageStream();
    QCOMPARE(QCoro::waitFor(service->sendMessage("one")), AIServiceFailure{});
    QVERIFY(QCoro::waitFor(first->next()));
    service->stop();
    QVERIFY(first->isFinished());

    QCOMPARE(QCoro::waitFor(service->sendMessage("two")), AIServiceFailure{});
    QVERIFY(service->isRunning());
    QTRY_COMPARE(readText(m_out->path() + "/stdin").count('\n'), 2);
    const QStringList args = readNulList(m_out->path() + "/args");
    QCOMPARE(args.mid(args.size() - 2), QStringList({"--resume", "sess-2"}));
    service->stop();
}

void TestBaseAIService::startRefusesWhenNotInstalled()
{
    QFile::remove(QDir::homePath() + "/.velmo/bin/claude");
    auto service = makeService("ok");
    auto environment = test::fakeToolEnvironment("ok", m_out->path());
    environment.insert("PATH", m_out->path()); // no `which`, no claude
    service->setProcessEnvironment(environment);
    const AIServiceFailure failure = QCoro::waitFor(service->start(std::nullopt, QString(), false, {}));
    QCOMPARE(failure, AIServiceFailure(AIServiceError::notInstalled(AIProvider::claude)));
    QVERIFY(service->status().kind != AIServiceStatus::Kind::installed);
    QVERIFY(!service->isRunning());
    QCOMPARE(QCoro::waitFor(service->sendToolResult("t", "c", false)),
             AIServiceFailure(AIServiceError::processNotRunning()));
}

// Started from a terminal that exported PATH, the app knows a folder the
// login shell does not: the tool there is found, and launched from there.
void TestBaseAIService::aToolOnlyOnTheAppsPathIsFound()
{
    const QString managed = QDir::homePath() + "/.velmo/bin/claude";
    const QString folder = m_out->path() + "/terminal-bin";
    QDir().mkpath(folder);
    QVERIFY(QFile::rename(managed, folder + "/claude"));
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", folder.toUtf8() + ":" + saved);
    auto service = makeService("ok"); // its login PATH is /usr/bin:/bin
    const bool found = QCoro::waitFor(service->checkInstallation());
    qputenv("PATH", saved);
    QVERIFY(found);
    QCOMPARE(service->binaryPath(), std::optional(folder + "/claude"));
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, QString(), false, {})), AIServiceFailure{});
    QTRY_VERIFY(QFile::exists(m_out->path() + "/args"));
    service->stop();
}

void TestBaseAIService::cleanExitEndsTheStreamSilently()
{
    auto service = makeService("ok");
    QVERIFY(QCoro::waitFor(service->checkInstallation()));
    QCOMPARE(service->binaryPath(), std::optional(QDir::homePath() + "/.velmo/bin/claude"));
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, QString(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    QVERIFY(drain(stream).isEmpty());
    QVERIFY(!service->isRunning());
    service->stop(); // harmless on an exited service
}

// A tool that refuses to start (as `claude` refuses to skip permissions for
// root) says why on its error output: the failed exit shows its last lines,
// bounded, on the stream and in the log.
void TestBaseAIService::aFailedStartSaysWhy()
{
    const test::LogLines log;
    auto service = makeService("refuses");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, QString(), true, {})), AIServiceFailure{});
    const QList<AIMessage> messages = drain(service->messageStream());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].type, Type::error);
    const QString expected = "AI process exited with error code 1:\n" + test::refusalLines();
    QCOMPARE(messages[0].content, expected);
    QVERIFY2(log.problems().contains(expected), qPrintable(log.problems().join('\n')));
}

void TestBaseAIService::stopWhileStartingEndsTheStart()
{
    auto service = makeService("ok");
    QVERIFY(QCoro::waitFor(service->checkInstallation()));
    auto start = service->start(std::nullopt, QString(), false, {});
    // start() awaits the child's start without blocking; a stop meanwhile wins.
    service->stop();
    QCOMPARE(QCoro::waitFor(std::move(start)), AIServiceFailure(AIServiceError::processNotRunning()));
    QVERIFY(!service->isRunning());
    QCOMPARE(service->processId(), -1);
}

void TestBaseAIService::aQuietTurnEndsAtItsDeadline()
{
    AIMessageStream stream;
    stream.push(AIMessage::makeError("still working", std::nullopt));
    const test::CollectedTurn quiet = test::collectTurn(stream, 200);
    QVERIFY(quiet.timedOut);
    QCOMPARE(quiet.messages.size(), 1);

    AIMessage result;
    result.type = Type::result;
    stream.push(result);
    const test::CollectedTurn answered = test::collectTurn(stream, 60000);
    QVERIFY(!answered.timedOut);
    QCOMPARE(answered.messages.size(), 1);
    QCOMPARE(answered.messages[0].type, Type::result);
}

// A reader that takes everything on each signal misses nothing and is called
// once per batch, however many messages the batch holds.
void TestBaseAIService::availabilityIsSignalledOncePerBatch()
{
    AIMessageStream stream;
    QStringList read;
    int calls = 0;
    connect(&stream, &AIMessageStream::messageAvailable, &stream, [&] {
        ++calls;
        while (auto message = stream.takeNext())
            read.append(message->content);
    }, Qt::QueuedConnection);
    for (const char* text : {"one", "two", "three"})
        stream.push(AIMessage::makeError(text, std::nullopt));
    QTRY_COMPARE(read, QStringList({"one", "two", "three"}));
    QCOMPARE(calls, 1);
    stream.push(AIMessage::makeError("four", std::nullopt));
    QTRY_COMPARE(read.size(), 4);
    QCOMPARE(calls, 2);
}

void TestBaseAIService::aLineOverTheCapEndsTheTurnInWords_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("reads");    // the output arrives in this many reads
    QTest::addColumn<int>("overlong"); // the answer line, and the turn's end repeating it
    // The answer line as each tool prints it, the next line after it.
    for (const char* provider : {"claude", "codex"})
        for (int reads : {1, 7})
            for (int overlong : {1, 2})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 reads, %3 long").arg(provider).arg(reads).arg(overlong)))
                    << provider << reads << overlong;
}

// Either tool's answer line longer than the cap is left out, and the turn it
// belonged to ends with an error the user reads, once for lines dropped one
// after another; the lines after them still come.
void TestBaseAIService::aLineOverTheCapEndsTheTurnInWords()
{
    QFETCH(QString, provider);
    QFETCH(int, reads);
    QFETCH(int, overlong);
    std::unique_ptr<BaseAIService> service;
    QByteArray before;
    QByteArray after;
    if (provider == "claude") {
        service = std::make_unique<ClaudeService>();
        before = R"({"type":"assistant","message":{"id":"m","type":"message","role":"assistant","content":[{"type":"text","text":")";
        after = R"("}]},"session_id":"s"})";
    } else {
        service = std::make_unique<CodexService>();
        before = R"({"type":"item.completed","item":{"id":"item_1","type":"agent_message","text":")";
        after = R"("}})";
    }
    const QByteArray next = provider == "claude"
        ? R"({"type":"assistant","message":{"id":"m2","type":"message","role":"assistant","content":[{"type":"text","text":"after"}]},"session_id":"s"})"
        : R"({"type":"item.completed","item":{"id":"item_2","type":"agent_message","text":"after"}})";
    const QByteArray line = before + QByteArray(OutputLineSplitter::kLineCap, 'x') + after + '\n';
    const QByteArray output = line.repeated(overlong) + next + '\n';
    auto stream = service->messageStream();
    const qsizetype step = output.size() / reads + 1;
    for (qsizetype at = 0; at < output.size(); at += step)
        service->handleOutputData(output.mid(at, step));
    stream->finish();
    QStringList seen;
    while (auto message = QCoro::waitFor(stream->next()))
        seen << rawValue(message->type) + ":" + message->content;
    QCOMPARE(seen, QStringList({"error:" + BaseAIService::droppedLineText(), "assistant:after"}));
    QCOMPARE(BaseAIService::droppedLineText(),
             "The tool sent a line longer than 32 MB, which was left out; the turn ended without it.");
}

VELMO_TEST_MAIN(TestBaseAIService)
#include "tst_base_ai_service.moc"
