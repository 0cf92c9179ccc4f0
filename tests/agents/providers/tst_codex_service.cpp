// CodexService with a stand-in `codex`: one child per message in the thread's
// folder, a failed exit fails the message and is reported on the stream, tool
// results are refused, a restart keeps the folder, each turn carries the
// conversation before it, and a message never overlaps the earlier child.
#include "FakeTool.h"
#include "agents/providers/CodexService.h"
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using Type = AIMessage::MessageType;

class TestCodexService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void messageRunsInTheThreadFolderWithItsIdentity();
    void failedExitFailsTheMessage();
    void aFailedStartSaysWhy();
    void toolResultsAreRefused();
    void restartKeepsTheFolder();
    void notInstalled();
    void aMessageWaitsForTheEarlierChildToEnd();
    void stopEndsAWaitingMessage();
    void aWaitingTurnCarriesTheAnswerItWaitedFor();

private:
    std::unique_ptr<CodexService> makeService(const QString& mode);
    std::unique_ptr<QTemporaryDir> m_out;
    QTemporaryDir m_project;
};

void TestCodexService::init()
{
    test::installFakeTool("codex");
    m_out = std::make_unique<QTemporaryDir>();
}

namespace {

// Waits for the turn's result on the stream, as the chat does before the user sends again.
bool answered(AIMessageStream& stream)
{
    return QTest::qWaitFor([&] {
        while (stream.hasPending())
            if (stream.takeNext()->type == Type::result)
                return true;
        return false;
    });
}

// Whether the stand-in tool's shell still runs for this test's output folder
// (it writes "runs"; what it started does not).
bool fakeToolRuns(const QString& out)
{
    const QByteArray marker = "FAKE_OUT=" + out.toUtf8();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toInt() <= 0)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("/.velmo/bin/codex"))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(marker))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<CodexService> TestCodexService::makeService(const QString& mode)
{
    auto service = std::make_unique<CodexService>();
    service->setProcessEnvironment(test::fakeToolEnvironment(mode, m_out->path()));
    service->agentId = "eng/ann";
    service->agentName = "Ann";
    service->threadId = "t-1";
    return service;
}

void TestCodexService::messageRunsInTheThreadFolderWithItsIdentity()
{
    auto service = makeService("ok");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    QVERIFY(service->isRunning());
    QCOMPARE(service->processId(), -1); // nothing runs between messages
    QCOMPARE(QCoro::waitFor(service->sendMessageWithImages("-p hi", {"/img/a.png"})), AIServiceFailure{});
    QFile args(m_out->path() + "/args");
    QVERIFY(args.open(QIODevice::ReadOnly));
    QStringList words = QString::fromUtf8(args.readAll()).split(QChar(0));
    words.removeLast();
    QCOMPARE(words.mid(words.size() - 2), QStringList({"--", "-p hi"}));
    QVERIFY(words.contains("/img/a.png"));
    QFile env(m_out->path() + "/env");
    QVERIFY(env.open(QIODevice::ReadOnly));
    QCOMPARE(env.readAll(), QByteArray("eng/ann\0Ann\0t-1\0", 16));
    QFile pwd(m_out->path() + "/pwd");
    QVERIFY(pwd.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(pwd.readAll()).trimmed(), QFileInfo(m_project.path()).canonicalFilePath());
}

void TestCodexService::failedExitFailsTheMessage()
{
    auto service = makeService("lines");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    const AIServiceFailure failure = QCoro::waitFor(service->sendMessage("go"));
    // The failure is the tool's own last plain lines.
    const QString said = "not json\nplain Error here\nERROR upper";
    QCOMPARE(failure, AIServiceFailure(AIServiceError::failedToSend(said)));
    QCOMPARE(service->plainOutputTail(), std::optional<QString>(said));
    QCOMPARE(service->currentSessionId(), std::optional<QString>("sess-1"));
    QStringList seen;
    while (stream->hasPending()) {
        const AIMessage message = *stream->takeNext();
        seen << rawValue(message.type) + ":" + message.content;
    }
    // Plain lines (even ones that say "error") are not messages; the failed exit is.
    QCOMPARE(seen, QStringList({"error:" + said}));
    QVERIFY(!stream->isFinished());
    QVERIFY(service->isRunning());
}

// A `codex` that will not run says why on its error output: the message
// fails with its last lines, bounded, which the stream shows too.
void TestCodexService::aFailedStartSaysWhy()
{
    auto service = makeService("refuses");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), true, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    QCOMPARE(QCoro::waitFor(service->sendMessage("go")), AIServiceFailure(AIServiceError::failedToSend(test::refusalLines())));
    QVERIFY(stream->hasPending());
    const AIMessage shown = *stream->takeNext();
    QCOMPARE(shown.type, Type::error);
    QCOMPARE(shown.content, test::refusalLines());
}

void TestCodexService::toolResultsAreRefused()
{
    auto service = makeService("ok");
    QCOMPARE(QCoro::waitFor(service->sendToolResult("t", "c", false)),
             AIServiceFailure(AIServiceError::unsupportedOperation("Interactive tool results not supported by Codex CLI")));
}

void TestCodexService::restartKeepsTheFolder()
{
    auto service = makeService("ok");
    QCOMPARE(QCoro::waitFor(service->start(QString("s-1"), m_project.path(), true, {})), AIServiceFailure{});
    QCOMPARE(QCoro::waitFor(service->restart({})), AIServiceFailure{});
    QCOMPARE(service->currentWorkingDirectory(), m_project.path());
    QVERIFY(service->currentAllowAllPermissions());
    QCOMPARE(QCoro::waitFor(service->sendMessage("again")), AIServiceFailure{});
    QFile args(m_out->path() + "/args");
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QByteArray words = args.readAll();
    QVERIFY(!words.contains("resume")); // every message is a new Codex session
    QVERIFY(words.contains("--dangerously-bypass-approvals-and-sandbox"));
}

void TestCodexService::notInstalled()
{
    QFile::remove(BaseAIService::managedBinDirectory() + "/codex");
    auto service = makeService("ok");
    auto environment = service->processEnvironment();
    environment.insert("PATH", m_out->path());
    service->setProcessEnvironment(environment);
    QCOMPARE(QCoro::waitFor(service->sendMessage("hi")),
             AIServiceFailure(AIServiceError::notInstalled(AIProvider::codex)));
    QVERIFY(!QFile::exists(m_out->path() + "/args"));
}

// The user sends again once an answer shows, while the tool is still ending:
// the new message runs after it, and neither is cut off.
void TestCodexService::aMessageWaitsForTheEarlierChildToEnd()
{
    auto service = makeService("lingers");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    auto first = service->sendMessage("one");
    QVERIFY(answered(*stream));
    auto second = service->sendMessage("two");
    QCOMPARE(QCoro::waitFor(std::move(first)), AIServiceFailure{});
    QCOMPARE(QCoro::waitFor(std::move(second)), AIServiceFailure{});
    QFile runs(m_out->path() + "/runs");
    QVERIFY(runs.open(QIODevice::ReadOnly));
    QCOMPARE(runs.readAll(), QByteArray("start\nend\nstart\nend\n"));
    QVERIFY(service->isRunning());
}

// Stop while a message waits for the earlier child: both end, no child follows.
void TestCodexService::stopEndsAWaitingMessage()
{
    auto service = makeService("lingers");
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    auto first = service->sendMessage("one");
    QVERIFY(answered(*stream));
    auto second = service->sendMessage("two");
    service->stop();
    const AIServiceFailure stopped = AIServiceError::stopped();
    QCOMPARE(QCoro::waitFor(std::move(first)), stopped);
    QCOMPARE(QCoro::waitFor(std::move(second)), stopped);
    // Once the first exec's shell is gone (the stop ended it) and the waiting send has ended
    // stopped, no "end" and no later child can come.
    VELMO_VERIFY_STEP("the first exec ends", !fakeToolRuns(m_out->path()), 20000);
    QFile runs(m_out->path() + "/runs");
    QVERIFY(runs.open(QIODevice::ReadOnly));
    QCOMPARE(runs.readAll(), QByteArray("start\n"));
    QCOMPARE(service->processId(), -1);
}

// A turn carries the conversation as it stands when its exec starts: the
// answer of the exec it waited for, without its own message or one sent after it.
void TestCodexService::aWaitingTurnCarriesTheAnswerItWaitedFor()
{
    auto service = makeService("lingers");
    QList<RichMessage> thread{RichMessage::userMessage("one", std::nullopt)};
    service->conversation = [&thread] { return ThreadConversation{thread}; };
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    auto first = service->sendTurn("one", {}, thread[0].id);
    thread << RichMessage::userMessage("two", std::nullopt);
    auto second = service->sendTurn("two", {}, thread[1].id);
    QVERIFY(answered(*stream));
    thread << RichMessage::make("answer", MessageRole::assistant, std::nullopt)
           << RichMessage::userMessage("three", std::nullopt);
    QCOMPARE(QCoro::waitFor(std::move(first)), AIServiceFailure{});
    QCOMPARE(QCoro::waitFor(std::move(second)), AIServiceFailure{});
    QFile args(m_out->path() + "/args");
    QVERIFY(args.open(QIODevice::ReadOnly));
    QStringList words = QString::fromUtf8(args.readAll()).split(QChar(0));
    words.removeLast();
    QCOMPARE(words.last(), QString("Previous conversation:\nUser: one\nAssistant: answer\n\nCurrent request:\nUser: two"));
}

VELMO_TEST_MAIN(TestCodexService)
#include "tst_codex_service.moc"
