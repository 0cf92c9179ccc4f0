// A routine run end to end with the real `claude` against the fake model
// server: the run starts without any UI, its first turn carries the composed
// context, and the stored thread survives a restart. A task whose answer the
// real tool prints longer than the app reads is reported to its caller.
#include "SessionFixture.h"
#include "agents/providers/BaseAIService.h"
#include "agents/providers/FakeModelServer.h"
#include "support/TestWatchdog.h"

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
        QVERIFY(useRealClaude(f));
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

    // Hana hands Olga a task whose answer the real tool prints as one line
    // longer than the app reads: Hana hears why, once, and no slot or wait stays.
    void aTaskWhoseAnswerIsDroppedIsReportedWithTheRealClaude()
    {
        SessionFixture f;
        QVERIFY(useRealClaude(f));
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        RoutineExecution* hana = f.manager->activeExecution();
        f.manager->bootExecution(
            hana, QString(R"(hand over [[mcp:RedirectToAgent {"target":"Olga","context":"answer at length [[long:34]]"}]])"));
        const auto reports = [&] {
            QStringList found;
            for (const RichMessage& message : hana->messages())
                if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
                    found << message.textContent();
            return found;
        };
        const auto anyWorks = [&] {
            const auto threads = f.manager->activeExecutions();
            return std::any_of(threads.cbegin(), threads.cend(),
                               [](const RoutineExecution* thread) { return thread->isProcessing() || thread->isBooting(); });
        };
        VELMO_VERIFY_STEP("Hana's answer to Olga's report", !reports().isEmpty() && !anyWorks(), 240000);
        QCOMPARE(reports(), QStringList{"[Report from Olga] failed: " + BaseAIService::droppedLineText()});
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);
        QVERIFY(ThreadStore(f.storage.context.get()).waits().isEmpty());
    }

private:
    // The real `claude` on the fixture's PATH, talking to the fake model server.
    bool useRealClaude(SessionFixture& f) const
    {
        QDir().mkpath(f.tools.filePath("real"));
        if (!QFile::link(test::realTool("claude"), f.tools.filePath("real/claude")))
            return false;
        QProcessEnvironment env;
        env.insert("PATH", f.tools.filePath("real") + ":" + qEnvironmentVariable("PATH"));
        env.insert("HOME", QDir::homePath());
        env.insert("ANTHROPIC_BASE_URL", m_server.baseUrl());
        env.insert("ANTHROPIC_API_KEY", "sk-fake-key");
        env.insert("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
        env.insert("DISABLE_AUTOUPDATER", "1");
        f.environment.setProcessEnvironment(env);
        return true;
    }

    test::FakeModelServer m_server;
};

VELMO_TEST_MAIN(TestSessionRealCli)
#include "tst_session_realcli.moc"
