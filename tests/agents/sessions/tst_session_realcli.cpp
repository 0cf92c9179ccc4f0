// A routine run end to end with the real `claude` against the fake model
// server: the run starts without any UI, its first turn carries the composed
// context, and the stored thread survives a restart.
#include "SessionFixture.h"
#include "agents/providers/FakeModelServer.h"

using namespace velmo;

class TestSessionRealCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (test::realTool("claude").isEmpty())
            QFAIL("the real claude is not installed: run scripts/setup (npm ci in tests/tools)");
        QVERIFY(m_server.start());
    }

    void aDueRoutineRunsWithTheRealClaude()
    {
        SessionFixture f;
        QDir().mkpath(f.tools.filePath("real"));
        QVERIFY(QFile::link(test::realTool("claude"), f.tools.filePath("real/claude")));
        QProcessEnvironment env;
        env.insert("PATH", f.tools.filePath("real") + ":" + qEnvironmentVariable("PATH"));
        env.insert("HOME", QDir::homePath());
        env.insert("ANTHROPIC_BASE_URL", m_server.baseUrl());
        env.insert("ANTHROPIC_API_KEY", "sk-fake-key");
        env.insert("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
        env.insert("DISABLE_AUTOUPDATER", "1");
        f.environment.setProcessEnvironment(env);
        f.load();

        const std::optional<Routine> brief = f.routine("Brief");
        QVERIFY(brief);
        f.manager->dispatchRoutine(*brief);
        RoutineExecution* run = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->activeExecutions().isEmpty(), 10000);
        run = f.manager->activeExecutions().first();
        QTRY_COMPARE_WITH_TIMEOUT(run->status(), ExecutionStatus::completed, 120000);
        const QString persistedId = run->persistedId();

        QString answer;
        for (const auto& message : run->messages())
            if (message.role == MessageRole::assistant && message.textContent().startsWith("Echo: "))
                answer = message.textContent();
        QVERIFY2(answer.startsWith("Echo: # Identity\nYou are Rex (id sales/rex)"), qPrintable(answer.left(200)));
        QVERIFY(answer.contains("# Routine: Brief"));
        QVERIFY(answer.contains("## Organization Handbook\nBe kind."));

        // A restart: the stored, archived run and its messages are still there.
        f.manager.reset();
        f.storage.reopen();
        ThreadStore store(f.storage.context.get());
        const auto record = store.session(persistedId);
        QVERIFY(record);
        QVERIFY(record->isArchived());
        QCOMPARE(record->agentId().value_or(""), QString("sales/rex"));
        bool found = false;
        for (const auto& message : store.latestMessages(persistedId))
            found = found || message.textContent().startsWith("Echo: # Identity");
        QVERIFY(found);
    }

private:
    test::FakeModelServer m_server;
};

VELMO_TEST_MAIN(TestSessionRealCli)
#include "tst_session_realcli.moc"
