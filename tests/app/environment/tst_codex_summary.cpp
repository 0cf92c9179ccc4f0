// Archive summaries of codex threads. The real `codex` (npm, pinned), wrapped
// to record how it was started, against the fake model server: the summary is
// the model's text, from a run without a bypass flag, with the null device as
// input, in a throw-away folder. Stand-ins: an answer after a retry counts;
// one that hangs, fails or ends early gives a failure, never a summary; none
// leaves a process behind.
#include "agents/providers/BaseAIService.h"
#include "agents/providers/FakeModelServer.h"
#include "app/environment/OneShotSummarizer.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;

namespace {

// Installs `body` as the managed `codex` (a shell script), the one the service picks.
void installCodex(const QString& body)
{
    const QString path = BaseAIService::managedBinDirectory() + "/codex";
    QDir().mkpath(BaseAIService::managedBinDirectory());
    QFile::remove(path);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(("#!/bin/sh\n" + body).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString readText(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).trimmed();
}

// A process that still runs (a zombie has ended).
bool running(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

SummaryRun summarise(const QString& prompt, const CodexSummarySettings& settings)
{
    return QCoro::waitFor(oneShotSummarizer(OneShotRunner(QProcessEnvironment()), settings)(AIProvider::codex, prompt));
}

} // namespace

class TestCodexSummary : public QObject {
    Q_OBJECT

private:
    test::FakeModelServer m_server;
    QTemporaryDir m_codexHome;
    std::unique_ptr<QTemporaryDir> m_out;

    QString out(const QString& name) const { return m_out->filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QFile config(m_codexHome.filePath("config.toml"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QString("model = \"gpt-5.1-codex\"\nmodel_provider = \"fake\"\n\n[model_providers.fake]\n"
                             "name = \"fake\"\nbase_url = \"%1/v1\"\nwire_api = \"responses\"\nenv_key = \"FAKE_API_KEY\"\n")
                         .arg(m_server.baseUrl())
                         .toUtf8());
    }

    void init() { m_out = std::make_unique<QTemporaryDir>(); }

    void realCodex_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("answered");
        QTest::newRow("answers") << "User: -x $(touch pwned) pricing?\nAgent: Blue" << true;
        QTest::newRow("model refuses") << "User: pricing? [[fail]]" << false;
    }
    void realCodex()
    {
        QFETCH(QString, conversation);
        QFETCH(bool, answered);
        const QString codex = test::realTool("codex");
        if (codex.isEmpty())
            QFAIL("the real codex is not installed: run scripts/setup (npm ci in tests/tools)");
        installCodex(QString("printf '%s\\0' \"$@\" > '%1/args'\npwd > '%1/pwd'\nreadlink /proc/$$/fd/0 > '%1/stdin'\n"
                             "exec '%2' \"$@\"\n")
                         .arg(m_out->path(), codex));
        QProcessEnvironment environment;
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        environment.insert("HOME", QDir::homePath());
        environment.insert("CODEX_HOME", m_codexHome.path());
        environment.insert("FAKE_API_KEY", "fake");

        const QString prompt = ChatPersistenceService::summaryPrompt(conversation);
        const SummaryRun run = summarise(prompt, {environment, kSummaryTimeoutMs});
        QCOMPARE(run.started, answered);
        QCOMPARE(run.answer, answered ? "Echo: " + prompt : QString());
        QCOMPARE(run.errorMessage.isEmpty(), answered);

        // Default options: no bypass, the prompt after "--", nothing on standard input.
        QStringList args = readText(out("args")).split(QChar(0));
        args.removeLast();
        QCOMPARE(args.mid(args.size() - 2), QStringList({"--", prompt}));
        for (const QString& arg : args)
            QVERIFY2(!arg.contains("dangerously") && !arg.contains("bypass") && !arg.contains("full-auto")
                         && !arg.contains("danger-full-access"),
                     qPrintable(arg));
        QCOMPARE(readText(out("stdin")), QString("/dev/null"));
        // A throw-away folder, neither the app's own nor left behind.
        const QString folder = readText(out("pwd"));
        QVERIFY(!folder.isEmpty());
        QVERIFY(folder != QDir::currentPath());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFile::exists(QDir::current().filePath("pwned")));
    }

    void standIns_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("errorMessage");
        const QString retry = "echo '{\"type\":\"error\",\"message\":\"Reconnecting... 1/5\"}'\n";
        QTest::newRow("answers after a retry")
            << retry + "echo '{\"type\":\"item.completed\",\"item\":{\"id\":\"i1\",\"type\":\"agent_message\","
                       "\"text\":\"  - Pricing  \"}}'\necho '{\"type\":\"turn.completed\"}'\n"
            << true << "- Pricing" << QString();
        QTest::newRow("hangs") << "sleep 600 &\necho $! > \"$OUT/helper\"\nwait\n" << false << QString()
                               << describe(CodexSummaryError::timedOut);
        QTest::newRow("exits with an error") << "echo 'Not logged in'\nexit 1\n" << false << QString()
                                             << describe(AIServiceError::failedToSend("Not logged in"));
        QTest::newRow("turn ends in an error") << retry + "echo '{\"type\":\"turn.completed\"}'\n" << false << QString()
                                               << describe(CodexSummaryError::turnFailed) + ":\nReconnecting... 1/5";
        QTest::newRow("ends without a turn") << "echo '{\"type\":\"thread.started\",\"thread_id\":\"t1\"}'\n" << false
                                             << QString()
                                             << describe(CodexSummaryError::turnUnfinished) + ":\n"
                                                    + BaseAIService::unfinishedTurnText(AIProvider::codex);
    }
    void standIns()
    {
        QFETCH(QString, script);
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(QString, errorMessage);
        installCodex("OUT='" + m_out->path() + "'\necho $$ > \"$OUT/pid\"\n" + script);
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", QDir::homePath());

        const SummaryRun run = summarise("summarise this", {environment, 1000});
        QCOMPARE(run.started, answered);
        QCOMPARE(run.answer, answer);
        QCOMPARE(run.errorMessage, errorMessage);
        // The stand-in and anything it started are gone.
        QVERIFY(!readText(out("pid")).isEmpty());
        for (const char* name : {"pid", "helper"}) {
            const QString pid = readText(out(name));
            if (!pid.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(!running(pid.toLongLong()), BaseAIService::kStopGraceMs + 5000);
        }
    }
};

VELMO_TEST_MAIN(TestCodexSummary)
#include "tst_codex_summary.moc"
