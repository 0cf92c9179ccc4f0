#include "SessionFixture.h"

#include "core/NotificationHub.h"
#include "support/AwaitInto.h"
#include "support/TestWatchdog.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include <QSignalSpy>
#include <qcoro/qcorotask.h>

using namespace velmo;

namespace {

// An agent service on a stream the test ends turns on, whose sends after the
// first each take a set time and then go or fail, as set.
struct TimedSendsService : test::FakeService {
    struct Send {
        int ms = 0;
        bool goes = true;
    };
    std::shared_ptr<AIMessageStream> stream = std::make_shared<AIMessageStream>();
    QList<Send> sends;
    QStringList gone; // the texts of the sends that went, in the order they ended
    std::shared_ptr<AIMessageStream> messageStream() override { return stream; }
    QCoro::Task<AIServiceFailure> sendMessage(QString text) override
    {
        const Send send = sends.isEmpty() ? Send{} : sends.takeFirst();
        if (send.ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(send.ms));
        if (!send.goes)
            co_return AIServiceError::failedToSend(QStringLiteral("the pipe broke"));
        gone << text;
        co_return std::nullopt;
    }
};

struct OneServiceEnvironment : CountingSessionEnvironment {
    std::shared_ptr<AIServiceProtocol> service;
    std::shared_ptr<AIServiceProtocol> makeAIService(AIProvider) override { return service; }
};

bool hasTextMessage(const RoutineExecution& thread, MessageRole role, const QString& text)
{
    for (const auto& message : thread.messages())
        if (message.role == role && message.textContent().contains(text))
            return true;
    return false;
}

RoutineExecution* threadOf(AgentSessionManager& manager, const QString& agentId)
{
    for (auto* thread : manager.activeExecutions())
        if (thread->agent().id == agentId)
            return thread;
    return nullptr;
}

// Boots the agent's standby thread with a first message and waits until the boot returned.
RoutineExecution* bootStandby(SessionFixture& f, const QString& agentId, const QString& firstMessage)
{
    f.manager->createStandbySession(*f.manager->agent(agentId), false, true);
    RoutineExecution* thread = f.manager->activeExecution();
    std::optional<std::optional<BootFailure>> booted;
    awaitInto(f.manager->bootExecution(thread, firstMessage), &booted);
    if (!QTest::qWaitFor([&] { return booted.has_value(); }, 10000) || booted->has_value())
        return nullptr;
    return thread;
}

// The app starting again on the same store: a new manager loads the organization.
void restartOn(SessionFixture& f)
{
    f.manager.reset();
    f.storage.reopen();
    f.manager = f.makeManager();
    f.manager->setModelContext(f.storage.context.get());
    f.load();
}

// Hana's first turn hands one chain step to the target: a background thread.
QJsonObject chainTo(const QString& target)
{
    const QJsonArray steps{QJsonObject{{"target", target}, {"context", "Count"}}};
    return rule("sales/hana", "# User's First Message",
                {toolUse("c1", "mcp__velmo__ChainAgents", QJsonObject{{"steps", steps}}), resultEvent("Chained.")});
}

bool answered(const RoutineExecution& thread, const QString& text)
{
    return !thread.isProcessing() && hasTextMessage(thread, MessageRole::assistant, text);
}

// Hana's standby thread with her first turn answered and her tool session
// recorded; null when that did not happen.
RoutineExecution* answeredHana(SessionFixture& f)
{
    RoutineExecution* thread = bootStandby(f, "sales/hana", "hello");
    if (!thread || !QTest::qWaitFor([&] { return answered(*thread, "Hana done"); }, 10000))
        return nullptr;
    const ThreadStore store(f.storage.context.get());
    const auto record = store.session(thread->persistedId());
    return record && !record->toolSessionId().value_or(QString()).isEmpty() ? thread : nullptr;
}

// Hana has chained a step to Olga, whose answer never comes, and every other
// process slot is taken; the gate's queue is still empty.
struct BusyChain {
    RoutineExecution* caller = nullptr;
    RoutineExecution* child = nullptr;
};

std::optional<BusyChain> startBusyChain(SessionFixture& f)
{
    f.useRules({chainTo("Olga"), rule("ops/olga", "", {assistantText("never"), resultEvent("never")}, 10000)});
    f.load();
    BusyChain chain;
    chain.caller = bootStandby(f, "sales/hana", "go");
    if (!chain.caller)
        return std::nullopt;
    const bool childBooted = QTest::qWaitFor(
        [&] {
            chain.child = threadOf(*f.manager, "ops/olga");
            return chain.child && chain.child->isBooted() && !chain.caller->holdsProcessSlot();
        },
        10000);
    if (!childBooted)
        return std::nullopt;
    ProcessConcurrencyGate* gate = f.manager->processGate();
    for (int i = gate->activeSlots(); i < gate->maxConcurrent(); ++i)
        gate->acquire(BootPriority::routine, "filler", [](GateDecision) {});
    return chain;
}

} // namespace

class TestAgentSessionManager : public QObject {
    Q_OBJECT

private slots:
    void loadsTheOrganization()
    {
        SessionFixture f;
        f.load();
        QVERIFY(f.manager->organization());
        QCOMPARE(f.manager->projectPath(), f.orgFolder());
        QStringList ids;
        for (const auto& agent : f.manager->agents())
            ids << agent.id;
        QVERIFY2(ids.contains("sales/hana") && ids.contains("sales/rex") && ids.contains("ops/olga"), qPrintable(ids.join(",")));
        QCOMPARE(f.manager->agentStatus("sales/rex"), AgentStatus::idle);
        QVERIFY(f.manager->activeAgent());
        QCOMPARE(f.manager->activeAgent()->id, QString("sales/hana"));
        QVERIFY(!f.manager->selectedExecutionId());
        QVERIFY(f.manager->folderWatch().isWatching());
        QVERIFY(f.manager->routineDiagnostics().isEmpty());
        QVERIFY(!QFile::exists(f.project.filePath(".velmo/routine-diagnostics.md")));
    }

    void aThreadBootsStreamsSavesAndFinalizes()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "", {toolUse("w1", "Write", QJsonObject{{"file_path", "/p/notes.md"}, {"content", "x"}}),
                                            toolResult("w1", "written"), assistantText("All set."), resultEvent("All set.")})});
        f.load();
        const Agent hana = *f.manager->agent("sales/hana");
        f.manager->createStandbySession(hana, false, true);
        auto* thread = f.manager->activeExecution();
        QVERIFY(thread);
        QCOMPARE(thread->messages().first().id, "greeting-" + thread->persistedId());
        QCOMPARE(thread->messages().first().textContent(), QString("Hello, I am **Hana**. How can I help you today?"));
        QCOMPARE(f.manager->agentStatus("sales/hana"), AgentStatus::active);

        QSignalSpy created(&NotificationHub::shared(), &NotificationHub::agentDidCreateFile);
        std::optional<std::optional<BootFailure>> booted;
        awaitInto(f.manager->bootExecution(thread, QString("hello")), &booted);
        // The message that boots the thread shows in it, once.
        QCOMPARE(thread->messages().size(), 2);
        QCOMPARE(thread->messages().last().textContent(), QString("hello"));
        QTRY_VERIFY(booted.has_value());
        QVERIFY(!booted->has_value());
        QVERIFY(thread->isBooted());
        QTRY_VERIFY_WITH_TIMEOUT(!thread->isProcessing() && hasTextMessage(*thread, MessageRole::assistant, "All set."), 10000);
        QVERIFY(!thread->isBooting());
        QVERIFY(!thread->holdsProcessSlot());
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);

        // One copy of the final answer, carrying the turn's cost.
        int answers = 0;
        for (const auto& message : thread->messages())
            if (message.textContent() == "All set.") {
                ++answers;
                QCOMPARE(message.costUsd.value_or(0), 0.02);
            }
        QCOMPARE(answers, 1);
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.first().first().toString(), QString("/p/notes.md"));

        // Turn 1: identity and context, then the user's first message.
        const auto turns = f.turnsOf("sales/hana");
        QCOMPARE(turns.size(), 1);
        const QString first = turns.first()["text"].toString();
        QVERIFY(first.startsWith("# Identity\nYou are Hana (id sales/hana)"));
        QVERIFY(first.contains("## Organization Handbook\nBe kind."));
        QVERIFY(first.endsWith("\n\n# User's First Message\nhello"));
        QCOMPARE(turns.first()["thread"].toString(), thread->persistedId());

        // Saved with its messages and its own tool session, which is not its agent's.
        test::SeedingThreadStore store(f.storage.context.get());
        QVERIFY(store.session(thread->persistedId()));
        QCOMPARE(store.session(thread->persistedId())->toolSessionId(), std::optional<QString>(turns.first()["session"].toString()));
        QCOMPARE(store.session(thread->persistedId())->toolSessionProvider(), std::optional<QString>("claude"));
        QCOMPARE(store.latestMessages(thread->persistedId()).size(), thread->messages().size());
        QVERIFY(!store.agentSessionIds("claude", f.orgFolder()).contains("sales/hana"));

        const QString persistedId = thread->persistedId();
        f.manager->finalizeExecution(thread, FinalizationReason::userArchived);
        // The chat moves to a fresh standby thread of the same agent.
        QVERIFY(f.manager->executionByPersistedId(persistedId) == nullptr);
        auto* standby = f.manager->activeExecution();
        QVERIFY(standby && standby->persistedId() != persistedId);
        QCOMPARE(standby->agent().id, QString("sales/hana"));
        QVERIFY(store.session(persistedId)->isArchived());
        QCOMPARE(f.manager->fetchArchivedSessions(std::nullopt, 20).size(), 1);
    }

    void storedThreadsSurviveARestart()
    {
        SessionFixture f;
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/rex"), false, false);
        auto* thread = threadOf(*f.manager, "sales/rex");
        thread->appendMessage(RichMessage::userMessage("keep me", std::nullopt));
        f.manager->saveThread(thread);
        const QString persistedId = thread->persistedId();

        restartOn(f);
        auto* restored = f.manager->executionByPersistedId(persistedId);
        QVERIFY(restored);
        QCOMPARE(restored->agent().id, QString("sales/rex"));
        QVERIFY(hasTextMessage(*restored, MessageRole::user, "keep me"));
        QCOMPARE(restored->title(), QString("keep me"));

        // An archived record reopens once, and a second restore selects the live thread.
        f.manager->finalizeExecution(restored, FinalizationReason::userArchived);
        const auto archived = f.manager->fetchArchivedSessions(std::nullopt, 20);
        QCOMPARE(archived.size(), 1);
        f.manager->restoreArchivedSession(archived.first());
        f.manager->restoreArchivedSession(archived.first());
        QCOMPARE(f.manager->activeExecutions().size(), 1);
        QCOMPARE(f.manager->activeExecution()->persistedId(), persistedId);
        QVERIFY(f.manager->fetchArchivedSessions(std::nullopt, 20).isEmpty());
    }

    // A workspace restores live only the threads it owns, filed under its own
    // path; those an older store filed under the folder's other paths (its
    // own path, its organization folders) are moved to it as it opens. Its
    // archived chats offer its own archived threads and, in a folder, those
    // filed under "" (never restored live there); no other project's.
    void aWorkspaceOwnsTheThreadsFiledUnderItsPath_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("moved");
        QTest::newRow("no folder") << "none" << QStringList{"blank"} << QStringList{"archived:blank"} << QStringList{};
        QTest::newRow("folder without an organization")
            << "plain" << QStringList{"folder", "legacy", "organization"}
            << QStringList{"archived:blank", "archived:folder", "archived:legacy", "archived:organization", "live:blank"}
            << QStringList{"legacy", "organization"};
        QTest::newRow("folder with an organization")
            << "organization" << QStringList{"folder", "legacy", "organization"}
            << QStringList{"archived:blank", "archived:folder", "archived:legacy", "archived:organization", "live:blank"}
            << QStringList{"folder", "legacy"};
    }

    void aWorkspaceOwnsTheThreadsFiledUnderItsPath()
    {
        QFETCH(QString, workspace);
        QFETCH(QStringList, live);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, moved);
        SessionFixture f;
        QTemporaryDir plain;
        const QString folder = workspace == "plain" ? plain.path() : f.project.path();
        const QString agentId = workspace == "organization" ? "sales/rex" : "general/assistant";
        const QList<std::pair<QString, QString>> filed{{"blank", ""}, {"folder", folder},
            {"organization", QDir(folder).filePath(".velmo/organization")},
            {"legacy", QDir(folder).filePath("velmo-org")}, {"elsewhere", "/elsewhere"}};
        test::SeedingThreadStore store(f.storage.context.get());
        for (const auto& [name, path] : filed) {
            for (const QString state : {"live", "archived"}) {
                const QString id = state + ":" + name;
                QVERIFY(!store.saveThread(ThreadSnapshot{id, name, agentId, path,
                                                         {RichMessage::userMessage("said " + id, std::nullopt)}}));
                if (state == "archived")
                    QVERIFY(!store.archive(id));
            }
        }

        f.manager = std::make_unique<AgentSessionManager>(&f.environment, f.storage.context.get(), f.settings.get());
        if (workspace == "organization") {
            f.manager->setProjectDirectoryURL(folder);
            f.load();
        } else {
            QCoro::waitFor(f.manager->initializeDefaultAgent(workspace == "plain" ? std::optional(folder) : std::nullopt));
        }
        QStringList restored;
        for (const RoutineExecution* thread : f.manager->activeExecutions())
            if (thread->persistedId().startsWith("live:"))
                restored << thread->persistedId().mid(5);
        QStringList listed;
        for (const auto& record : f.manager->fetchArchivedSessions(std::nullopt, 20)) {
            listed << record->id();
            QVERIFY2(f.manager->offers(*record), qPrintable(record->id()));
        }
        restored.sort();
        listed.sort();
        QCOMPARE(restored, live);
        QCOMPARE(listed, offered);
        // Moved once: the records now stand under the workspace's own path, "" ones stay.
        for (const QString& name : moved)
            for (const QString state : {"live:", "archived:"})
                QCOMPARE(store.session(state + name)->projectPath(), f.manager->threadPaths().filed);
        QCOMPARE(store.session("live:blank")->projectPath(), QString());
        QCOMPARE(store.session("live:elsewhere")->projectPath(), QString("/elsewhere"));
    }

    // An archived chat whose agent the organization lacks (the default
    // Assistant's, once a folder's organization replaced it) comes back with
    // the default agent, shown and selected, and stays with it after a restart.
    void anArchivedChatOfAMissingAgentRestoresToTheDefaultAgent()
    {
        SessionFixture f;
        f.load();
        test::SeedingThreadStore store(f.storage.context.get());
        QVERIFY(!store.saveThread(ThreadSnapshot{"orphan", "Plums", "general/assistant", f.manager->projectPath(),
                                                 {RichMessage::userMessage("remember the plums", std::nullopt)}}));
        QVERIFY(!store.archive("orphan"));
        const auto archived = f.manager->fetchArchivedSessions(std::nullopt, 20);
        QCOMPARE(archived.size(), 1);

        f.manager->restoreArchivedSession(archived.first());
        RoutineExecution* restored = f.manager->executionByPersistedId("orphan");
        QVERIFY(restored);
        QCOMPARE(restored->agent().id, QString("sales/hana"));
        QVERIFY(hasTextMessage(*restored, MessageRole::user, "remember the plums"));
        QCOMPARE(f.manager->activeAgent()->id, QString("sales/hana"));
        QCOMPARE(f.manager->selectedExecutionId(), std::optional(restored->id()));
        QVERIFY(f.manager->fetchArchivedSessions(std::nullopt, 20).isEmpty());

        restartOn(f);
        restored = f.manager->executionByPersistedId("orphan");
        QVERIFY(restored);
        QCOMPARE(restored->agent().id, QString("sales/hana"));
        QVERIFY(hasTextMessage(*restored, MessageRole::user, "remember the plums"));
    }

    // A restored thread keeps the title it had: a generated one, and one its
    // first message gave it when that message is older than the restored ones.
    void restoredThreadsKeepTheirTitles()
    {
        SessionFixture f;
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/rex"), false, false);
        auto* named = threadOf(*f.manager, "sales/rex");
        RichMessage first = RichMessage::userMessage("first words", std::nullopt);
        first.timestamp = first.timestamp.addSecs(-3600);
        named->appendMessage(first);
        for (int i = 0; i < ThreadStore::kRestoredMessageLimit; ++i)
            named->appendMessage(RichMessage::make(QString("answer %1").arg(i), MessageRole::assistant, std::nullopt));
        f.manager->saveThread(named);
        f.manager->createStandbySession(*f.manager->agent("ops/olga"), false, false);
        auto* generated = threadOf(*f.manager, "ops/olga");
        generated->appendMessage(RichMessage::userMessage("hello", std::nullopt));
        generated->setCustomTitle(QString("Quarterly Numbers"));
        f.manager->saveThread(generated);
        const QString namedId = named->persistedId();
        const QString generatedId = generated->persistedId();

        restartOn(f);
        RoutineExecution* restoredNamed = f.manager->executionByPersistedId(namedId);
        RoutineExecution* restoredGenerated = f.manager->executionByPersistedId(generatedId);
        QVERIFY(restoredNamed && restoredGenerated);
        QVERIFY(!hasTextMessage(*restoredNamed, MessageRole::user, "first words"));
        QCOMPARE(restoredNamed->title(), QString("first words"));
        QCOMPARE(restoredGenerated->title(), QString("Quarterly Numbers"));
    }

    void aRedirectSpawnsTheTargetAndReportsBack()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "# User's First Message",
                         {toolUse("r1", "mcp__velmo__RedirectToAgent",
                                  QJsonObject{{"target", "Olga"}, {"context", "Count the boxes"}, {"reason", "Stock check"}}),
                          toolResult("r1", "Dispatched."), assistantText("Asked Olga."), resultEvent("Asked Olga.")}),
                    rule("ops/olga", "", {assistantText("42 boxes"), resultEvent("42 boxes")}, 300)});
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        auto* caller = f.manager->activeExecution();
        f.manager->bootExecution(caller, QString("how many boxes?"));
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, "[Report from Olga]\n\n42 boxes"), 15000);
        QCOMPARE(caller->pendingChildReportbacks(), 0);
        auto* child = threadOf(*f.manager, "ops/olga");
        QVERIFY(child);
        const auto olgaTurns = f.turnsOf("ops/olga");
        QCOMPARE(olgaTurns.size(), 1);
        QVERIFY(olgaTurns.first()["text"].toString().endsWith("# Task from Hana\nStock check\n\nCount the boxes"));
        QVERIFY(!olgaTurns.first()["args"].toVariant().toStringList().contains("--resume")); // a fresh session
        // The report reached Hana's running process as her next turn.
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").size(), 2, 10000);
        QVERIFY(f.turnsOf("sales/hana").last()["text"].toString().startsWith("[Report from Olga]"));
        // The redirected task's tool session stays the child's: Olga's own chat will not resume it.
        test::SeedingThreadStore store(f.storage.context.get());
        QVERIFY(store.agentSessionIds("claude", f.orgFolder()).isEmpty());
        QVERIFY(!f.manager->agent("ops/olga")->sessionId);
        QCOMPARE(store.session(child->persistedId())->toolSessionId(), olgaTurns.first()["session"].toString());
    }

    // The user's own thread of an agent takes an "existing" redirect unless it
    // still owes another caller its report: each caller hears the answer to
    // its own task, once, and nobody waits for ever.
    void aThreadOwingAReportTakesNoSecondCallersTask()
    {
        SessionFixture f;
        const auto handOver = [](const QString& caller, const QString& context) {
            const QJsonObject input{{"target", "Olga"}, {"context", context}, {"thread", "existing"}};
            return rule(caller, "hand over", {toolUse("r1", "mcp__velmo__RedirectToAgent", input), resultEvent("Handed over.")});
        };
        f.useRules({handOver("sales/hana", "Count the boxes"), handOver("sales/rex", "Price the boxes"),
                    rule("ops/olga", "Count the boxes", {assistantText("42 boxes"), resultEvent("42 boxes")}, 2500),
                    rule("ops/olga", "Price the boxes", {assistantText("price 10"), resultEvent("price 10")}),
                    rule("", "", {assistantText("ok"), resultEvent("ok")})});
        f.load();
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("ops/olga"), true, false));
        RoutineExecution* own = threadOf(*f.manager, "ops/olga");
        QVERIFY(own);
        RoutineExecution* hana = bootStandby(f, "sales/hana", "hand over the count");
        QVERIFY(hana);
        QTRY_VERIFY2_WITH_TIMEOUT(f.turnsOf("ops/olga").size() == 1, "Olga's own thread has Hana's task", 10000);
        // Rex hands Olga a task while her own thread still works on Hana's.
        RoutineExecution* rex = bootStandby(f, "sales/rex", "hand over the pricing");
        QVERIFY(rex);

        const auto reports = [](const RoutineExecution& thread) {
            QStringList found;
            for (const RichMessage& message : thread.messages())
                if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
                    found << message.textContent();
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(reports(*hana), QStringList{"[Report from Olga]\n\n42 boxes"}, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(reports(*rex), QStringList{"[Report from Olga]\n\nprice 10"}, 15000);
        QVERIFY2(!hasTextMessage(*own, MessageRole::user, "Price the boxes"), "Rex's task went to a thread of its own");
        QTRY_VERIFY_WITH_TIMEOUT(!hana->isProcessing() && !rex->isProcessing(), 10000);
        QVERIFY(ThreadStore(f.storage.context.get()).waits().isEmpty());
    }

    // A redirected task booted again (a message from the chat, a report) goes
    // on in its own tool session, also after a restart; a resume of it that
    // fails forgets only that session, never the agent's own.
    void aRedirectedTaskGoesOnInItsOwnSession()
    {
        SessionFixture f;
        QJsonObject lost = rule("ops/olga", "are you there", {});
        lost["exit"] = 1;
        f.useRules({rule("sales/hana", "# User's First Message",
                         {toolUse("r1", "mcp__velmo__RedirectToAgent",
                                  QJsonObject{{"target", "Olga"}, {"context", "Count the boxes"}, {"reason", "Stock check"}}),
                          toolResult("r1", "Dispatched."), assistantText("Asked Olga."), resultEvent("Asked Olga.")}),
                    lost, rule("ops/olga", "hello again", {assistantText("Fresh start."), resultEvent("Fresh start.")}),
                    rule("ops/olga", "", {assistantText("42 boxes"), resultEvent("42 boxes")})});
        QVERIFY(!test::SeedingThreadStore(f.storage.context.get()).recordAgentSession("ops/olga", "olga-own", "claude", f.orgFolder()));
        f.load();
        QCOMPARE(f.manager->agent("ops/olga")->sessionId, std::optional<QString>("olga-own"));
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        f.manager->bootExecution(f.manager->activeExecution(), QString("how many boxes?"));
        RoutineExecution* child = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((child = threadOf(*f.manager, "ops/olga")) && answered(*child, "42 boxes"), 15000);
        const QString taskSession = f.turnsOf("ops/olga").first()["session"].toString();
        QVERIFY(taskSession != "olga-own");
        const QString persistedId = child->persistedId();
        const auto resumedSession = [&f] {
            const QStringList args = f.turnsOf("ops/olga").last()["args"].toVariant().toStringList();
            const auto at = args.indexOf("--resume");
            return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
        };

        // The user writes in the task's thread after its process was stopped.
        stopAsTheChatDoes(*child);
        f.manager->deliverTurn(child, "and the crates?");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("ops/olga").size(), 2, 10000);
        QCOMPARE(resumedSession(), taskSession);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isProcessing(), 10000);

        // After a restart, a boot from the chat resumes the task's session too.
        restartOn(f);
        child = f.manager->executionByPersistedId(persistedId);
        QVERIFY(child);
        std::optional<std::optional<BootFailure>> booted;
        awaitInto(f.manager->bootExecution(child, QString("and the pallets?")), &booted);
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("ops/olga").size(), 3, 10000);
        QCOMPARE(resumedSession(), taskSession);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isProcessing(), 10000);

        // A resume that fails leaves Olga's own session as it was.
        stopAsTheChatDoes(*child);
        f.manager->deliverTurn(child, "are you there?");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("ops/olga").size(), 4, 10000);
        QCOMPARE(resumedSession(), taskSession);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isBooted() && !child->isProcessing(), 10000);
        QCOMPARE(f.manager->agent("ops/olga")->sessionId, std::optional<QString>("olga-own"));
        QCOMPARE(ThreadStore(f.storage.context.get()).agentSessionIds("claude", f.orgFolder()).value("ops/olga"),
                 QString("olga-own"));
        // The task's thread then starts a fresh session of its own, given
        // the conversation, and answers the message.
        f.manager->deliverTurn(child, "hello again");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("ops/olga").size(), 5, 10000);
        QCOMPARE(resumedSession(), QString());
        QVERIFY(f.turnsOf("ops/olga").last()["text"].toString().contains("User: are you there?\n"));
        VELMO_VERIFY_STEP("the fresh session's answer to \"hello again\"", answered(*child, "Fresh start."), 10000);
    }

    // Each report carries its child's whole answer, every message of it.
    void aMultiRedirectReportsOnceAllAreDone()
    {
        SessionFixture f;
        QJsonArray targets{QJsonObject{{"target", "Rex"}, {"context", "Price it"}},
                           QJsonObject{{"target", "ops"}, {"context", "Ship it"}}};
        f.useRules({rule("sales/hana", "# User's First Message",
                         {toolUse("m1", "RedirectToMultipleAgents", QJsonObject{{"targets", targets}}),
                          resultEvent("Dispatched both.")}),
                    rule("sales/rex", "", {assistantText("price 10"), resultEvent("price 10")}, 200),
                    rule("ops/olga", "", {assistantText("shipped"), assistantText("tracking 7"), resultEvent("shipped")}, 600)});
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        auto* caller = f.manager->activeExecution();
        f.manager->bootExecution(caller, QString("go"));
        QTRY_VERIFY_WITH_TIMEOUT(caller->pendingChildReportbacks() == 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, "[Report from Rex]\n\nprice 10")
                                     && hasTextMessage(*caller, MessageRole::user, "[Report from Olga]\n\nshipped\n\ntracking 7"),
                                 15000);
        QCOMPARE(caller->pendingChildReportbacks(), 0);
        // Both children ran in parallel: Olga's answer began before Rex's report arrived.
        QVERIFY(threadOf(*f.manager, "sales/rex") && threadOf(*f.manager, "ops/olga"));
        // The caller's own result plus Rex's report turn were skipped; the last may complete.
        QTRY_COMPARE_WITH_TIMEOUT(caller->skipResultsBeforeComplete(), 0, 10000);
    }

    // A chain step whose agent fails is reported under that agent's name,
    // which the reason does not repeat, whether the step runs alone or in
    // parallel, first or after another step.
    void aChainsFailedAgentReportsItsOwnFailure_data()
    {
        QTest::addColumn<QJsonArray>("steps");
        const QJsonObject olga{{"target", "Olga"}, {"context", "Count"}};
        const QJsonObject rex{{"target", "Rex"}, {"context", "Price"}};
        const QJsonObject both{{"parallel", QJsonArray{olga, rex}}};
        QTest::newRow("a step alone") << QJsonArray{olga};
        QTest::newRow("in parallel, the first step") << QJsonArray{both};
        QTest::newRow("in parallel, after a step") << QJsonArray{rex, both};
    }
    void aChainsFailedAgentReportsItsOwnFailure()
    {
        QFETCH(QJsonArray, steps);
        SessionFixture f;
        QJsonObject fails = rule("ops/olga", "", {}, 300);
        fails["exit"] = 1;
        f.useRules({rule("sales/hana", "# User's First Message",
                         {toolUse("c1", "mcp__velmo__ChainAgents", QJsonObject{{"steps", steps}}), resultEvent("Chained.")}),
                    rule("sales/rex", "", {assistantText("price 10"), resultEvent("price 10")}), fails,
                    rule("sales/hana", "", {assistantText("Noted."), resultEvent("Noted.")})});
        f.load();
        RoutineExecution* caller = bootStandby(f, "sales/hana", "price and count");
        QVERIFY(caller);
        const auto reports = [&] {
            QStringList found;
            for (const RichMessage& message : caller->messages())
                if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
                    found << message.textContent();
            return found;
        };
        VELMO_VERIFY_STEP("the chain's report", !reports().isEmpty() && !caller->isProcessing(), 15000);
        QCOMPARE(reports(), QStringList{"[Report from Olga] failed: the agent process ended"});
        QCOMPARE(caller->pendingChildReportbacks(), 0);
    }

    void aChainPassesEachStepsOutputOn()
    {
        SessionFixture f;
        QJsonArray steps{QJsonObject{{"target", "Rex"}, {"context", "Draft a pitch"}},
                         QJsonObject{{"target", "Olga"}, {"context", "Polish it"}}};
        f.useRules({rule("sales/hana", "# User's First Message",
                         {toolUse("c1", "mcp__velmo__ChainAgents", QJsonObject{{"steps", steps}}), resultEvent("Chained.")}),
                    rule("sales/rex", "", {assistantText("rough pitch"), resultEvent("rough pitch")}),
                    rule("ops/olga", "", {assistantText("shiny pitch"), resultEvent("shiny pitch")})});
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        auto* caller = f.manager->activeExecution();
        f.manager->bootExecution(caller, QString("pitch please"));
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, "[Report from Olga]\n\nshiny pitch"), 15000);
        const auto olga = f.turnsOf("ops/olga");
        QCOMPARE(olga.size(), 1);
        QVERIFY(olga.first()["text"].toString().endsWith("Polish it\n\nOutput of the previous step:\nrough pitch"));
        // Chain threads are background threads, finished once their output was taken.
        auto* rexThread = threadOf(*f.manager, "sales/rex");
        QVERIFY(rexThread && rexThread->isChainSpawned());
        QCOMPARE(rexThread->status(), ExecutionStatus::completed);
        QVERIFY(!rexThread->isBooted());
        QCOMPARE(caller->pendingChildReportbacks(), 0);
    }

    void anUnknownTargetIsToldToTheCaller()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "# User's First Message",
                         {toolUse("r1", "RedirectToAgent", QJsonObject{{"target", "Legal"}, {"context", "Sue"}}),
                          resultEvent("ok")})});
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        auto* caller = f.manager->activeExecution();
        f.manager->bootExecution(caller, QString("x"));
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, "[Routing] Unknown target 'Legal'."), 10000);
        QCOMPARE(caller->pendingChildReportbacks(), 0);
    }

    // However a thread that Hana waits for ends, she is told why in words. An
    // end that stops everything starts nothing: her agent gets the report in
    // front of her next turn; any other end sends it to her running process.
    // The thread is filed with its task where its end puts it.
    void aWaitedThreadsEndIsToldToItsCallerAndFiledWithItsTask_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("chained");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("atNextTurn");
        QTest::addColumn<QString>("filed");  // archived, live or deleted
        QTest::addColumn<QString>("listed"); // gone, listed, or "" when either may hold
        const QString failed = "[Report from Olga] failed: ";
        QTest::newRow("closed") << "close" << false << failed + "the user closed the thread" << false << "archived" << "gone";
        QTest::newRow("closed while it boots") << "close at once" << false << failed + "the user closed the thread" << false
                                               << "archived" << "gone";
        QTest::newRow("cleared") << "clear" << false << failed + "the user cleared the thread" << false << "archived" << "gone";
        QTest::newRow("stopped in the chat") << "stop" << false << failed + "the user stopped the thread" << false << "live"
                                             << "listed";
        QTest::newRow("every process stopped") << "stop all" << false << failed + "the user stopped every agent process"
                                               << true << "live" << "listed";
        QTest::newRow("every process stopped, a chain step")
            << "stop all" << true << failed + "the user stopped every agent process" << true << "archived" << "gone";
        QTest::newRow("soft reset") << "soft reset" << true << failed + "the user stopped every agent process" << true
                                    << "archived" << "gone";
        QTest::newRow("background stopped") << "stop background" << true
                                            << failed + "the user stopped the background processes" << true
                                            << "archived" << "gone";
        QTest::newRow("archived in the sidebar") << "archive" << false << failed + "the user archived the thread" << false
                                                 << "archived" << "gone";
        QTest::newRow("deleted in the sidebar") << "delete" << false << failed + "the user deleted the thread" << false
                                                << "deleted" << "gone";
        QTest::newRow("its process ends, a chain step") << "process ends" << true << failed + "the agent process ended"
                                                        << false << "archived" << "listed";
        QTest::newRow("a template without its agent") << "template" << false << failed + "its agent left the organization"
                                                      << false << "archived" << "gone";
        QTest::newRow("its agent removed on disk") << "removed on disk" << false
                                                   << failed + "its agent left the organization" << false << "archived"
                                                   << "gone";
        QTest::newRow("its boot fails") << "boot fails" << false
                                        << failed + "Failed to start AI service: no such program" << false << "archived"
                                        << "";
        QTest::newRow("the app quits and starts again") << "restart" << false << failed + "the app quit before it answered"
                                                        << true << "archived" << "gone";
    }
    void aWaitedThreadsEndIsToldToItsCallerAndFiledWithItsTask()
    {
        QFETCH(QString, end);
        QFETCH(bool, chained);
        QFETCH(QString, told);
        QFETCH(bool, atNextTurn);
        QFETCH(QString, filed);
        QFETCH(QString, listed);
        SessionFixture f;
        const QJsonObject redirect = rule(
            "sales/hana", "# User's First Message",
            {toolUse("r1", "mcp__velmo__RedirectToAgent", QJsonObject{{"target", "Olga"}, {"context", "Count the boxes"}}),
             resultEvent("Asked Olga.")});
        QJsonObject olga = rule("ops/olga", "", {assistantText("never"), resultEvent("never")}, 30000);
        if (end == "process ends") {
            olga = rule("ops/olga", "", {}, 300);
            olga["exit"] = 1;
        }
        f.useRules({chained ? chainTo("Olga") : redirect, rule("sales/hana", "next?", {assistantText("Noted."), resultEvent("Noted.")}),
                    olga});
        if (end == "boot fails")
            f.environment.unstartableService = 2; // Hana's starts, Olga's does not
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        RoutineExecution* caller = f.manager->activeExecution();
        const QString callerId = caller->persistedId();
        f.manager->bootExecution(caller, QString("how many boxes?"));
        RoutineExecution* child = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((child = threadOf(*f.manager, "ops/olga")), 10000);
        const QString childId = child->persistedId();
        const QString task = chained ? "[Task from Hana] Count" : "[Task from Hana] Count the boxes";
        QVERIFY(hasTextMessage(*child, MessageRole::user, task));
        if (end != "close at once" && end != "boot fails" && end != "process ends")
            QTRY_VERIFY_WITH_TIMEOUT(f.turnsOf("ops/olga").size() == 1 && !caller->isProcessing(), 10000);

        // Olga answers after 30 s: closed at once, her thread is still booting.
        if (end == "close at once")
            QTRY_VERIFY2_WITH_TIMEOUT(child->isBooting(), "the child was not booting when it was closed", 10000);
        f.manager->setSelectedExecutionId(child->id());
        AgentSessionManagerInterface& sessions = *f.manager;
        if (end.startsWith("close")) {
            f.manager->closeSelectedThread();
        } else if (end == "clear") {
            f.manager->clearCurrentSession();
        } else if (end == "stop") {
            stopAsTheChatDoes(*child);
            f.manager->reportStopped(child);
        } else if (end == "stop all") {
            f.manager->stopAllAIProcesses();
        } else if (end == "soft reset") {
            sessions.stopAllAIProcesses(); // as the app's soft reset does
            sessions.resetProcessGate();
        } else if (end == "stop background") {
            f.manager->stopBackgroundProcesses();
        } else if (end == "archive") {
            f.manager->finalizeExecution(child, FinalizationReason::userArchived); // as the sidebar does
        } else if (end == "delete") {
            f.manager->finalizeExecution(child, FinalizationReason::userDeleted);
        } else if (end == "template") {
            f.write(".velmo/organization/ops/_agents.md", "# Agents\n## Otto\nRuns ops\n");
            f.load();
        } else if (end == "removed on disk") {
            f.write(".velmo/organization/ops/_agents.md", "# Agents\n## Otto\nRuns ops\n");
            f.manager->reloadOrganization(); // as the folder watch does
        } else if (end == "restart") {
            restartOn(f);
            caller = f.manager->executionByPersistedId(callerId);
            QVERIFY(caller);
        }
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, told), 10000);
        QCOMPARE(caller->pendingChildReportbacks(), 0);

        if (atNextTurn) {
            // Nothing went to Hana's agent: her next turn carries the report in front.
            f.manager->deliverTurn(caller, "next?");
            QTRY_VERIFY_WITH_TIMEOUT(answered(*caller, "Noted."), 10000);
            const QList<QJsonObject> hana = f.turnsOf("sales/hana");
            QCOMPARE(hana.size(), 2);
            const QString sent = hana.last()["text"].toString();
            QVERIFY2(sent.startsWith(told + "\n\n") && sent.endsWith("next?"), qPrintable(sent));
            const QList<RichMessage> stored = ThreadStore(f.storage.context.get()).latestMessages(callerId);
            QVERIFY(std::none_of(stored.cbegin(), stored.cend(), [](const RichMessage& m) {
                return m.status == MessageStatus::sending;
            })); // a restart does not send it again
        } else {
            // Her running process took the report: none started for it.
            QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").size(), 2, 10000);
            const QJsonObject report = f.turnsOf("sales/hana").last();
            QVERIFY2(report["text"].toString().startsWith(told), qPrintable(report["text"].toString()));
            QCOMPARE(report["turn"].toInt(), 2);
        }
        QVERIFY(f.turnsOf("ops/olga").size() <= 1); // nothing started Olga again

        const ThreadStore store(f.storage.context.get());
        const auto record = store.session(childId);
        if (filed == "deleted") {
            QVERIFY(!record);
            QVERIFY(store.latestMessages(childId).isEmpty());
        } else {
            QVERIFY(record);
            QCOMPARE(record->isArchived(), filed == "archived");
            QVERIFY(!record->waitingCallerId()); // no later start reports it again
            const QList<RichMessage> stored = store.latestMessages(childId);
            QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [&](const RichMessage& m) { return m.textContent() == task; }));
        }
        if (!listed.isEmpty())
            QCOMPARE(f.manager->executionByPersistedId(childId) != nullptr, listed == "listed");
    }

    // A task whose thread never gets a process slot is reported back as
    // failed, and its thread is archived with it.
    void aTaskThatNeverBootsIsReportedBackAndArchived()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "hand over the count",
                         {toolUse("r1", "mcp__velmo__RedirectToAgent", QJsonObject{{"target", "Olga"}, {"context", "Count the boxes"}}),
                          resultEvent("Asked Olga.")}),
                    rule("sales/hana", "", {assistantText("Hana done"), resultEvent("Hana done")})});
        f.load();
        RoutineExecution* caller = bootStandby(f, "sales/hana", "hello");
        QVERIFY(caller);
        QTRY_VERIFY_WITH_TIMEOUT(answered(*caller, "Hana done"), 10000);
        ProcessConcurrencyGate* gate = f.manager->processGate();
        for (int i = gate->activeSlots(); i < gate->maxConcurrent(); ++i)
            gate->acquire(BootPriority::routine, "filler", [](GateDecision) {});

        f.manager->deliverTurn(caller, "hand over the count");
        QTRY_COMPARE_WITH_TIMEOUT(gate->queueLength(), 1, 10000);
        f.manager->stopBackgroundProcesses();
        const QString told = "[Report from Olga] failed: the user stopped the background processes";
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, told), 10000);
        // Kept for Hana's next turn, not sent: the user stopped the work.
        QCOMPARE(caller->messages().last().textContent(), told);
        QCOMPARE(caller->messages().last().status, MessageStatus::sending);
        QVERIFY(!threadOf(*f.manager, "ops/olga"));
        const ThreadStore store(f.storage.context.get());
        const auto archived = store.archivedSessions({f.manager->threadPaths().filed}, std::nullopt, 10);
        QCOMPARE(archived.size(), 1);
        QCOMPARE(archived.first()->agentId(), std::optional<QString>("ops/olga"));
        const QList<RichMessage> stored = store.latestMessages(archived.first()->id());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().textContent(), QString("[Task from Hana] Count the boxes"));
    }

    void questionsAndMeetingRequestsAreActedOn()
    {
        SessionFixture f;
        QJsonArray questions{QJsonObject{{"question", "Which color?"}, {"header", "Color"},
                                         {"options", QJsonArray{QJsonObject{{"label", "Red"}}, QJsonObject{{"label", "Blue"}}}}}};
        f.useRules({rule("sales/hana", "",
                         {toolUse("q1", "AskUserQuestion", QJsonObject{{"questions", questions}}),
                          toolUse("m1", "mcp__velmo__velmo_meetings_listen", QJsonObject{{"topic", "Budget"}}),
                          resultEvent("Waiting.")})});
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        auto* thread = f.manager->activeExecution();
        QTest::ignoreMessage(QtInfoMsg, "[Agent] Meeting listen pending for Hana, topic: Budget");
        QTest::ignoreMessage(QtInfoMsg, "[Agent] Waiting for user confirmation in ChatPanelView");
        f.manager->bootExecution(thread, QString("ask me"));
        QTRY_VERIFY_WITH_TIMEOUT(!thread->pendingQuestions().isEmpty(), 10000);
        const auto pending = thread->pendingQuestions();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().toolCallId, QString("q1"));
        QCOMPARE(pending.first().question.question, QString("Which color?"));
        QTRY_VERIFY(thread->meetingListenPending());
        QCOMPARE(thread->meetingListenTopic().value_or(""), QString("Budget"));
    }

    void aDueRoutineRunsAsAFreshThread()
    {
        SessionFixture f;
        f.useRules({rule("sales/rex", "# Routine: Brief",
                         {assistantText("Collected.\nSTEP 1 COMPLETE"), assistantText("Written.\nSTEP 2 COMPLETE"),
                          resultEvent("Brief done.")})});
        f.load();
        const std::optional<Routine> brief = f.routine("Brief");
        QVERIFY(brief);
        f.manager->dispatchRoutine(*brief);
        RoutineExecution* run = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((run = threadOf(*f.manager, "sales/rex")) != nullptr, 5000);
        QVERIFY(run->routine());
        QTRY_COMPARE_WITH_TIMEOUT(run->status(), ExecutionStatus::completed, 10000);
        QCOMPARE(run->steps().size(), 2);
        QCOMPARE(run->steps()[1].status, StepStatus::completed);
        QVERIFY(!run->isBooted());
        const auto turns = f.turnsOf("sales/rex");
        QCOMPARE(turns.size(), 1);
        const QString first = turns.first()["text"].toString();
        QVERIFY(first.startsWith("# Identity\nYou are Rex"));
        QVERIFY(first.contains("# Routine: Brief\n"));
        QVERIFY(first.contains("1. Collect: gather numbers\n2. Write: write it up\n"));
        test::SeedingThreadStore store(f.storage.context.get());
        QVERIFY(store.session(run->persistedId())->isArchived());
        QVERIFY(store.latestMessages(run->persistedId()).size() >= 2);
    }

    // Two sends of one thread on their way at once: a held report goes with
    // one of them, and is marked sent once that one has gone; one that did
    // not go leaves it held for the next turn. The agent has it once.
    void aHeldReportGoesOnceWithOverlappingSends_data()
    {
        QTest::addColumn<bool>("firstGoes");
        QTest::addColumn<bool>("secondGoes");
        QTest::newRow("the first fails, the second goes") << false << true;
        QTest::newRow("the first goes, the second fails") << true << false;
        QTest::newRow("both go") << true << true;
    }

    void aHeldReportGoesOnceWithOverlappingSends()
    {
        QFETCH(bool, firstGoes);
        QFETCH(bool, secondGoes);
        SessionFixture f;
        auto service = std::make_shared<TimedSendsService>();
        OneServiceEnvironment environment;
        environment.service = service;
        AgentSessionManager manager(&environment, f.storage.context.get(), f.settings.get());
        manager.setProjectDirectoryURL(f.project.path());
        manager.loadOrganization(f.orgFolder());
        manager.createStandbySession(*manager.agent("sales/hana"), false, true);
        RoutineExecution* thread = manager.activeExecution();
        QVERIFY(thread);
        std::optional<std::optional<BootFailure>> booted;
        awaitInto(manager.deliverTurn(thread, "hello"), &booted);
        QTRY_VERIFY2(booted && !*booted, "the first turn went");
        AIMessage answer;
        answer.type = AIMessage::MessageType::result;
        answer.content = "Hi.";
        answer.timestamp = QDateTime::currentDateTimeUtc();
        service->stream->push(answer);
        QTRY_VERIFY2(!thread->isBooting() && !thread->isProcessing(), "the first turn ended");

        const QString report = "[Report from Olga] 42 boxes.";
        manager.holdTurn(thread, report);
        service->sends = {{100, firstGoes}, {300, secondGoes}};
        std::optional<std::optional<BootFailure>> first, second, third;
        awaitInto(manager.deliverTurn(thread, "first alpha"), &first);
        awaitInto(manager.deliverTurn(thread, "second bravo"), &second);
        QTRY_VERIFY2_WITH_TIMEOUT(first && second, "both sends ended", 5000);
        QCOMPARE(!*first, firstGoes);
        QCOMPARE(!*second, secondGoes);
        awaitInto(manager.deliverTurn(thread, "third charlie"), &third);
        QTRY_VERIFY2_WITH_TIMEOUT(third && !*third, "the next turn went", 5000);

        const qsizetype times = std::count_if(service->gone.cbegin(), service->gone.cend(),
                                              [&](const QString& text) { return text.contains(report); });
        QVERIFY2(times == 1, qPrintable(service->gone.join("\n---\n")));
        const auto statusOf = [&](const QList<RichMessage>& messages) {
            for (const RichMessage& message : messages)
                if (message.textContent() == report)
                    return std::optional<MessageStatus>(message.status);
            return std::optional<MessageStatus>();
        };
        QCOMPARE(statusOf(thread->messages()), std::optional(MessageStatus::completed));
        QCOMPARE(statusOf(ThreadStore(f.storage.context.get()).latestMessages(thread->persistedId())),
                 std::optional(MessageStatus::completed));
    }

    // A run whose turn failed shows failed (its status, the step it was on,
    // its last activity line) and is stored with the failure, also after a
    // restart; a run that succeeded, beside them, completes.
    void aFailedRunShowsAndStaysFailed_data()
    {
        QJsonObject refused = resultEvent("API Error: 400 {\"type\":\"invalid_request_error\"}");
        refused["is_error"] = true;
        QTest::addColumn<QJsonObject>("turn");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("storedFailure"); // the failed message the run keeps
        QTest::newRow("the model refuses the turn")
            << rule("sales/rex", "# Routine: Brief", {assistantText("Collecting."), refused}) << true
            << "API Error: 400 {\"type\":\"invalid_request_error\"}";
        QJsonObject exits = rule("sales/rex", "# Routine: Brief", {assistantText("Collecting.")});
        exits["exit"] = 1;
        QTest::newRow("the tool exits with code 1") << exits << true << "AI process exited with error code 1";
        QTest::newRow("the turn succeeds")
            << rule("sales/rex", "# Routine: Brief", {assistantText("Collected."), resultEvent("Brief done.")}) << false
            << QString();
    }

    void aFailedRunShowsAndStaysFailed()
    {
        QFETCH(QJsonObject, turn);
        QFETCH(bool, fails);
        QFETCH(QString, storedFailure);
        SessionFixture f;
        f.useRules({turn});
        f.load();
        const std::optional<Routine> brief = f.routine("Brief");
        QVERIFY(brief);
        f.manager->dispatchRoutine(*brief);
        RoutineExecution* run = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((run = threadOf(*f.manager, "sales/rex")) != nullptr, 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(run->status() == ExecutionStatus::completed || run->status() == ExecutionStatus::failed,
                                  "the run ends", 10000);
        QCOMPARE(run->status(), fails ? ExecutionStatus::failed : ExecutionStatus::completed);
        QCOMPARE(run->steps().first().status, fails ? StepStatus::failed : StepStatus::completed);
        QCOMPARE(run->steps().last().status == StepStatus::completed, !fails);
        QVERIFY(!run->logs().isEmpty());
        QCOMPARE(run->logs().last().message.startsWith("Execution failed"), fails);

        const QString runId = run->persistedId();
        const auto storedFailures = [&f, &runId] {
            QStringList failed;
            for (const RichMessage& message : ThreadStore(f.storage.context.get()).latestMessages(runId))
                if (message.status == MessageStatus::failed)
                    failed << message.textContent();
            return failed;
        };
        const QStringList expected = fails ? QStringList{storedFailure} : QStringList{};
        QTRY_COMPARE(storedFailures(), expected);
        restartOn(f);
        QCOMPARE(storedFailures(), expected);
        QVERIFY(ThreadStore(f.storage.context.get()).session(runId)->isArchived());
    }

    // A run is stored as it shows, archived from its start: one a quit ends is
    // kept as it stood, among the archived chats, and the next start neither
    // lists nor runs it.
    void aRunEndedByAQuitIsKeptAsItStood()
    {
        SessionFixture f;
        f.useRules({rule("sales/rex", "# Routine: Brief",
                         {assistantText("Collecting."), QJsonObject{{"pauseMs", 30000}}, resultEvent("Brief done.")})});
        f.load();
        const std::optional<Routine> brief = f.routine("Brief");
        QVERIFY(brief);
        f.manager->dispatchRoutine(*brief);
        RoutineExecution* run = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((run = threadOf(*f.manager, "sales/rex")) && hasTextMessage(*run, MessageRole::assistant, "Collecting."),
                                 10000);
        const QString runId = run->persistedId();
        const auto shown = [&f, &runId] {
            const QList<RichMessage> stored = ThreadStore(f.storage.context.get()).latestMessages(runId);
            return std::any_of(stored.cbegin(), stored.cend(), [](const RichMessage& m) { return m.textContent() == "Collecting."; });
        };
        QVERIFY(shown());

        restartOn(f);
        QVERIFY(!f.manager->executionByPersistedId(runId));
        const auto record = ThreadStore(f.storage.context.get()).session(runId);
        QVERIFY(record && record->isArchived());
        QVERIFY(shown());
        const auto archived = f.manager->fetchArchivedSessions(std::nullopt, 10);
        QCOMPARE(archived.size(), 1);
        QCOMPARE(archived.first()->id(), runId);
        QCOMPARE(f.turnsOf("sales/rex").size(), 1);
    }

    void aFinishedThreadInTheChatHandsTheChatOn()
    {
        SessionFixture f;
        f.useRules({rule("sales/rex", "# Routine: Brief",
                         {assistantText("Collected.\nSTEP 1 COMPLETE\nSTEP 2 COMPLETE"), resultEvent("Brief done.")})});
        f.load();
        const std::optional<Routine> brief = f.routine("Brief");
        QVERIFY(brief);

        // The user watches a routine run: once it completes, the chat shows a live thread of its agent.
        f.manager->dispatchRoutine(*brief);
        RoutineExecution* run = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((run = threadOf(*f.manager, "sales/rex")) != nullptr, 5000);
        f.manager->setSelectedExecutionId(run->id());
        QTRY_COMPARE_WITH_TIMEOUT(run->status(), ExecutionStatus::completed, 10000);
        auto* chat = f.manager->activeExecution();
        QVERIFY(chat && chat != run);
        QCOMPARE(chat->agent().id, QString("sales/rex"));
        QVERIFY(AgentSessionManager::isManual(*chat));

        // A failed conversation hands the chat to the agent's other live conversation.
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true);
        auto* older = f.manager->activeExecution();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true);
        auto* failing = f.manager->activeExecution();
        QVERIFY(older != failing);
        f.manager->failThread(failing, "the agent process ended");
        QCOMPARE(f.manager->activeExecution(), older);
        QCOMPARE(failing->status(), ExecutionStatus::failed);

        // A thread finished in the background leaves the chat where it is.
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, false);
        auto* background = f.manager->activeExecutions().last();
        f.manager->failThread(background, "the agent process ended");
        QCOMPARE(f.manager->activeExecution(), older);
    }

    void theSchedulerStartsDueRoutinesWithoutAnyUi()
    {
        SessionFixture f;
        f.load();
        const QDateTime eight(QDate::currentDate(), QTime(8, 0));
        RoutineSchedulerService scheduler(*f.settings, [eight] { return eight; });
        scheduler.start(f.manager.get());
        scheduler.setEnabled("sales/brief", true);
        scheduler.tick();
        RoutineExecution* run = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((run = threadOf(*f.manager, "sales/rex")) != nullptr, 5000);
        QCOMPARE(run->routine()->id, QString("sales/brief"));
        QTRY_COMPARE_WITH_TIMEOUT(run->status(), ExecutionStatus::completed, 10000);
        QCOMPARE(f.turnsOf("sales/rex").size(), 1);
        scheduler.stop();
    }

    void elevenRoutineRunsShareTenSlots()
    {
        SessionFixture f;
        f.useRules({rule("sales/rex", "", {assistantText("slow"), resultEvent("slow")}, 1500)});
        f.load();
        Routine routine = f.manager->organization()->departments.first().routines.value(0);
        const auto organization = f.manager->organization(); // a copy: keep it alive for the loop
        for (const auto& department : organization->departments)
            if (!department.routines.isEmpty())
                routine = department.routines.first();
        QVERIFY(!routine.name.isEmpty());
        // Ten background boots fill the gate; the eleventh waits and is not listed yet.
        for (int i = 0; i < 11; ++i)
            f.manager->dispatchRoutine(routine);
        QTRY_COMPARE(f.manager->activeExecutions().size(), 10);
        QCOMPARE(f.manager->processGate()->activeSlots(), 10);
        QCOMPARE(f.manager->processGate()->queueLength(), 1);
        // Once a run's first result frees its slot, the eleventh starts.
        QTRY_COMPARE_WITH_TIMEOUT(f.manager->activeExecutions().size(), 11, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(f.manager->processGate()->activeSlots(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/rex").size(), 11, 20000);
    }

    // However a thread's first answer ends, its process slot goes back once:
    // a witness slot held beside it must survive, and nothing may stay taken.
    void everyEndOfAFirstAnswerGivesItsSlotBackOnce_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("the user stops the turn") << "stop";
        QTest::newRow("the agent process ends") << "stream end";
        QTest::newRow("the workspace is torn down") << "teardown";
        QTest::newRow("the thread is closed") << "close";
    }
    void everyEndOfAFirstAnswerGivesItsSlotBackOnce()
    {
        QFETCH(QString, ending);
        SessionFixture f;
        QJsonObject quit = rule("sales/hana", "# User's First Message", {}, 300);
        quit["exit"] = 0;
        f.useRules({ending == "stream end" ? quit : rule("sales/hana", "", {assistantText("late"), resultEvent("late")}, 5000)});
        f.load();
        ProcessConcurrencyGate* gate = f.manager->processGate();
        gate->acquire(BootPriority::manual, "witness", [](GateDecision) {});
        RoutineExecution* thread = bootStandby(f, "sales/hana", "hello");
        QVERIFY(thread);
        QVERIFY(thread->holdsProcessSlot());
        QCOMPARE(gate->activeSlots(), 2);

        if (ending == "stop") {
            stopAsTheChatDoes(*thread);
        } else if (ending == "stream end") {
            QTRY_VERIFY_WITH_TIMEOUT(!thread->isBooted(), 10000);
        } else if (ending == "teardown") {
            f.manager->tearDownThreads();
        } else {
            f.manager->setSelectedExecutionId(thread->id());
            f.manager->closeSelectedThread();
        }
        QVERIFY(!thread->holdsProcessSlot());
        QCOMPARE(gate->activeSlots(), 1);
    }

    // A task delivered while the thread's process is still starting goes to
    // that process once its first turn is answered: sent before, it found no
    // process running and was lost.
    void aTaskForABootingThreadGoesWhenTheBootEnds()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "are you there", {assistantText("Here."), resultEvent("Here.")}),
                    rule("sales/hana", "", {assistantText("hi"), resultEvent("hi")}, 500)});
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        RoutineExecution* thread = f.manager->activeExecution();
        f.manager->bootExecution(thread, QString("hello"));
        QVERIFY(thread->isBooting());
        std::optional<std::optional<BootFailure>> delivered;
        awaitInto(f.manager->deliverTurn(thread, "are you there?"), &delivered);
        QTRY_VERIFY_WITH_TIMEOUT(delivered.has_value(), 10000);
        QVERIFY2(!delivered->has_value(), qPrintable(describe(delivered->value_or(BootFailure{}))));
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Here."), 10000);
        const QList<QJsonObject> turns = f.turnsOf("sales/hana");
        QCOMPARE(turns.size(), 2);
        QVERIFY(turns[1]["text"].toString().contains("are you there?"));
        QCOMPARE(turns[1]["turn"].toInt(), 2); // the boot's own process
    }

    void aStoppedFirstAnswerLeavesNoSlotTakenForTheNextBoot()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "are you there", {assistantText("Back."), resultEvent("Back.")}),
                    rule("sales/hana", "", {assistantText("late"), resultEvent("late")}, 5000)});
        f.load();
        RoutineExecution* thread = bootStandby(f, "sales/hana", "hello");
        QVERIFY(thread);
        stopAsTheChatDoes(*thread);
        f.manager->deliverTurn(thread, "are you there?");
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Back."), 10000);
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);
    }

    // A stop, then a message: the new boot resumes the thread's session. When
    // the tool cannot resume it (its process ends without an answer) the
    // session is forgotten, and the message after starts a fresh one, given
    // the conversation.
    void aFailedResumeAfterAStopIsForgotten()
    {
        SessionFixture f;
        QJsonObject lost = rule("sales/hana", "are you there", {});
        lost["exit"] = 1;
        f.useRules({rule("sales/hana", "hello again", {assistantText("Fresh."), resultEvent("Fresh.")}), lost});
        f.load();
        RoutineExecution* thread = answeredHana(f);
        QVERIFY(thread);
        test::SeedingThreadStore store(f.storage.context.get());
        stopAsTheChatDoes(*thread);

        f.manager->deliverTurn(thread, "are you there?");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").size(), 2, 10000);
        QVERIFY(f.turnsOf("sales/hana").last()["args"].toVariant().toStringList().contains("--resume"));
        QTRY_VERIFY_WITH_TIMEOUT(!thread->isBooted() && !thread->isProcessing(), 10000);
        QCOMPARE(store.session(thread->persistedId())->toolSessionId(), std::optional<QString>(""));

        f.manager->deliverTurn(thread, "hello again");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").size(), 3, 10000);
        QVERIFY(!f.turnsOf("sales/hana").last()["args"].toVariant().toStringList().contains("--resume"));
        QVERIFY(f.turnsOf("sales/hana").last()["text"].toString().contains("User: are you there?\n"));
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Fresh."), 10000);
        QCOMPARE(store.session(thread->persistedId())->toolSessionId(), f.turnsOf("sales/hana").last()["session"].toString());
    }

    // After a stop the next message boots the thread again: a tool session
    // that answered before is resumed and already knows the briefing and the
    // conversation; one that never answered left no session to resume, so a
    // fresh one starts briefed and given the conversation.
    void aRebootAfterAStopBriefsOnlyAFreshSession_data()
    {
        QTest::addColumn<int>("firstAnswerDelayMs");
        QTest::addColumn<bool>("resumed");
        QTest::newRow("stopped after an answer") << 0 << true;
        QTest::newRow("stopped before the first answer") << 5000 << false;
    }
    void aRebootAfterAStopBriefsOnlyAFreshSession()
    {
        QFETCH(int, firstAnswerDelayMs);
        QFETCH(bool, resumed);
        SessionFixture f;
        f.useRules({rule("sales/hana", "are you there", {assistantText("Back."), resultEvent("Back.")}),
                    rule("sales/hana", "", {assistantText("Hi."), resultEvent("Hi.")}, firstAnswerDelayMs)});
        f.load();
        RoutineExecution* thread = bootStandby(f, "sales/hana", "hello");
        QVERIFY(thread);
        if (resumed)
            QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Hi."), 10000);
        stopAsTheChatDoes(*thread);

        f.manager->deliverTurn(thread, "are you there?");
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Back."), 10000);
        // A process stopped at once may not have read its first turn at all.
        const QList<QJsonObject> turns = f.turnsOf("sales/hana");
        QVERIFY(!turns.isEmpty());
        const QString text = turns.last()["text"].toString();
        const QStringList args = turns.last()["args"].toVariant().toStringList();
        QCOMPARE(args.contains("--resume"), resumed);
        if (resumed) {
            QCOMPARE(text, QString("are you there?"));
        } else {
            QVERIFY2(text.startsWith("Previous conversation:\nAssistant: Hello, I am **Hana**. How can I help you today?\n"
                                     "User: hello\n\nCurrent request:\nUser: # Identity\nYou are Hana (id sales/hana)"),
                     qPrintable(text.left(200)));
            QVERIFY(text.endsWith("\n\n# User's First Message\nare you there?"));
        }
    }

    // The chat sends later turns on the running service itself and marks the
    // thread processing: the agent's status follows.
    void theAgentStatusFollowsEveryTurn()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "# User's First Message", {assistantText("Hi."), resultEvent("Hi.")}),
                    rule("sales/hana", "again", {assistantText("Again."), resultEvent("Again.")}, 300)});
        f.load();
        RoutineExecution* thread = bootStandby(f, "sales/hana", "hello");
        QVERIFY(thread);
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Hi."), 10000);
        QCOMPARE(f.manager->agentStatus("sales/hana"), AgentStatus::active);
        QTRY_COMPARE(f.environment.turnsCompleted, 1); // the environment hears of each answered turn

        thread->appendMessage(RichMessage::userMessage("again", std::nullopt));
        thread->setIsProcessing(true);
        QCOMPARE(f.manager->agentStatus("sales/hana"), AgentStatus::processing);
        thread->aiService()->sendMessage("again");
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Again."), 10000);
        QCOMPARE(f.manager->agentStatus("sales/hana"), AgentStatus::active);
        QTRY_COMPARE(f.environment.turnsCompleted, 2);
    }

    // A new model or plan mode restarts an idle thread's process on its
    // session; while it works the change waits for the turn's end.
    void newOptionsRestartTheThreadsProcess()
    {
        SessionFixture f;
        f.useRules({rule("sales/hana", "# User's First Message", {assistantText("Hi."), resultEvent("Hi.")}),
                    rule("sales/hana", "slow", {assistantText("Slow."), resultEvent("Slow.")}, 500)});
        f.load();
        RoutineExecution* thread = bootStandby(f, "sales/hana", "hello");
        QVERIFY(thread);
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Hi."), 10000);
        const auto argsOfLastTurn = [&f] { return f.turnsOf("sales/hana").last()["args"].toVariant().toStringList(); };

        AISessionOptions sonnet;
        sonnet.model = AIModel::sonnet;
        std::optional<std::optional<AIServiceError>> applied;
        awaitInto(f.manager->applySessionOptions(sonnet), &applied);
        QTRY_VERIFY(applied.has_value());
        QVERIFY(!applied->has_value());
        f.manager->deliverTurn(thread, "one");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").size(), 2, 10000);
        QStringList args = argsOfLastTurn();
        QVERIFY2(args.contains("--model") && args.contains("sonnet"), qPrintable(args.join(' ')));
        QVERIFY(args.contains("--resume")); // the same session goes on
        QTRY_VERIFY_WITH_TIMEOUT(!thread->isProcessing(), 10000);

        // The same options again: no restart.
        applied.reset();
        awaitInto(f.manager->applySessionOptions(sonnet), &applied);
        QTRY_VERIFY(applied.has_value());
        QVERIFY(!f.manager->pendingSessionOptions());

        // Plan mode asked for during a turn waits for the turn's result.
        f.manager->deliverTurn(thread, "slow");
        QVERIFY(thread->isProcessing());
        AISessionOptions plan = sonnet;
        plan.permissionMode = AIPermissionMode::plan;
        applied.reset();
        awaitInto(f.manager->applySessionOptions(plan), &applied);
        QTRY_VERIFY(applied.has_value());
        QCOMPARE(f.manager->pendingSessionOptions(), std::optional(plan));
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Slow.") && !f.manager->pendingSessionOptions()
                                     && thread->aiService()->isRunning(), 10000);
        f.manager->deliverTurn(thread, "planned");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").last()["text"].toString(), QString("planned"), 10000);
        args = argsOfLastTurn();
        QVERIFY2(args.contains("--permission-mode") && args.contains("plan"), qPrintable(args.join(' ')));
    }

    // "/clear": the thread goes to the archived chats, the agent's tool session
    // is forgotten and a fresh standby thread of the agent takes the chat; the
    // next start does not bring the cleared thread back.
    void clearingTheSessionStartsAFreshThread()
    {
        SessionFixture f;
        f.load();
        RoutineExecution* thread = answeredHana(f);
        QVERIFY(thread);
        test::SeedingThreadStore store(f.storage.context.get());
        QPointer<RoutineExecution> cleared(thread);
        const QString persistedId = thread->persistedId();
        const qsizetype messageCount = thread->messages().size();
        const std::shared_ptr<AIServiceProtocol> service = thread->aiService();

        QCoro::waitFor(f.manager->clearCurrentSession());
        QVERIFY(!f.manager->executionByPersistedId(thread->persistedId()));
        QVERIFY(!store.agentSessionIds("claude", f.orgFolder()).contains("sales/hana"));
        QVERIFY(!f.manager->agent("sales/hana")->sessionId);
        RoutineExecution* fresh = f.manager->activeExecution();
        QVERIFY(fresh && fresh != thread);
        QCOMPARE(fresh->agent().id, QString("sales/hana"));
        QVERIFY(!fresh->isBooted());
        QVERIFY(!service->isRunning());
        QTRY_VERIFY(!cleared);
        QVERIFY(store.session(persistedId) && store.session(persistedId)->isArchived());
        QCOMPARE(store.latestMessages(persistedId).size(), messageCount);

        f.manager.reset();
        f.storage.reopen();
        f.manager = f.makeManager();
        f.manager->setModelContext(f.storage.context.get());
        f.load();
        QVERIFY(!f.manager->executionByPersistedId(persistedId));
        const auto archived = f.manager->fetchArchivedSessions(std::nullopt, 20);
        QCOMPARE(archived.size(), 1);
        QCOMPARE(archived.first()->id(), persistedId);
    }

    // A closed conversation is archived for good; a thread that holds nothing
    // but its greeting, closed or cleared, leaves nothing in the store.
    void aClosedThreadIsArchivedAndAnUnusedOneFilesNothing()
    {
        SessionFixture f;
        f.load();
        RoutineExecution* thread = answeredHana(f);
        QVERIFY(thread);
        const QString persistedId = thread->persistedId();
        f.manager->closeSelectedThread();
        test::SeedingThreadStore store(f.storage.context.get());
        QVERIFY(store.session(persistedId) && store.session(persistedId)->isArchived());

        RoutineExecution* fresh = f.manager->activeExecution();
        QVERIFY(fresh && fresh != thread);
        f.manager->saveThread(fresh); // as the sidebar's "+" stores a new thread
        f.manager->closeSelectedThread();
        QCoro::waitFor(f.manager->clearCurrentSession());
        QCoro::waitFor(f.manager->clearCurrentSession());
        QCOMPARE(f.manager->fetchArchivedSessions(std::nullopt, 20).size(), 1);
        QCOMPARE(store.liveSessions({f.orgFolder()}).size(), 0);

        restartOn(f);
        QVERIFY(!f.manager->executionByPersistedId(persistedId));
        const auto archived = f.manager->fetchArchivedSessions(std::nullopt, 20);
        QCOMPARE(archived.size(), 1);
        QCOMPARE(archived.first()->id(), persistedId);
    }

    // Soft reset: every process ends, manual threads stay (without a process),
    // background threads go and their callers hear of it, the gate is empty.
    void softResetStopsEverythingAndEmptiesTheGate()
    {
        SessionFixture f;
        const std::optional<BusyChain> chain = startBusyChain(f);
        QVERIFY(chain);
        RoutineExecution* caller = chain->caller;
        ProcessConcurrencyGate* gate = f.manager->processGate();
        std::optional<GateDecision> queued;
        gate->acquire(BootPriority::routine, "waiting", [&queued](GateDecision d) { queued = d; });
        QCOMPARE(gate->queueLength(), 1);

        AgentSessionManagerInterface& sessions = *f.manager;
        sessions.stopAllAIProcesses();
        sessions.resetProcessGate();
        QCOMPARE(f.manager->activeExecutions(), QList<RoutineExecution*>{caller});
        QVERIFY(!caller->isBooted());
        QCOMPARE(gate->activeSlots(), 0);
        QCOMPARE(gate->queueLength(), 0);
        QTRY_VERIFY(queued.has_value());
        QCOMPARE(queued->refusal, std::optional(GateRefusal::cancelled));
        // The chain's failure reached Hana as a report.
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, "[Report from Olga] failed:"), 10000);
    }

    // "Stop Background": dispatched threads go, the user's own keep running.
    void stopBackgroundKeepsTheUsersThreads()
    {
        SessionFixture f;
        const std::optional<BusyChain> chain = startBusyChain(f);
        QVERIFY(chain);
        RoutineExecution* caller = chain->caller;
        QPointer<RoutineExecution> background(chain->child);
        const std::shared_ptr<AIServiceProtocol> childService = chain->child->aiService();
        ProcessConcurrencyGate* gate = f.manager->processGate();
        std::optional<GateDecision> queued;
        gate->acquire(BootPriority::routine, "waiting", [&queued](GateDecision d) { queued = d; });
        const int held = gate->activeSlots() - 1; // Olga's slot goes with her

        f.manager->stopBackgroundProcesses();
        QCOMPARE(f.manager->activeExecutions(), QList<RoutineExecution*>{caller});
        QVERIFY(caller->isBooted());
        QVERIFY(!childService->isRunning());
        QTRY_VERIFY(!background);
        QTRY_VERIFY(queued.has_value());
        QCOMPARE(queued->refusal, std::optional(GateRefusal::cancelled));
        QCOMPARE(gate->activeSlots(), held);
    }

    // Tearing the threads down (a workspace closes) drops each thread's pending
    // update and stops its agent service.
    void tearingDownDropsPendingUpdatesAndStopsServices()
    {
        SessionFixture f;
        f.load();
        RoutineExecution* thread = bootStandby(f, "sales/hana", "hello");
        QVERIFY(thread);
        QTRY_VERIFY_WITH_TIMEOUT(answered(*thread, "Hana done"), 10000);
        f.manager->createStandbySession(*f.manager->agent("ops/olga"), false, false);
        RoutineExecution* idle = threadOf(*f.manager, "ops/olga");
        const std::shared_ptr<AIServiceProtocol> service = thread->aiService();
        QVERIFY(service && service->isRunning());
        int updates = 0;
        for (RoutineExecution* each : {thread, idle}) {
            each->updateDebounce().hold();
            connect(each, &RoutineExecution::updated, this, [&updates] { ++updates; });
            each->appendMessage(RichMessage::userMessage("unsent", std::nullopt));
            QVERIFY(each->hasPendingUpdate());
        }

        f.manager->tearDownThreads();
        QVERIFY(f.manager->activeExecutions().isEmpty());
        QVERIFY(!f.manager->selectedExecutionId());
        for (RoutineExecution* each : {thread, idle}) {
            QVERIFY(!each->hasPendingUpdate());
            QVERIFY(!each->updateDebounce().flush());
            QVERIFY(!each->isBooted());
        }
        QCOMPARE(updates, 0);
        QTRY_VERIFY(!service->isRunning());
    }

    void anOrganizationEditReloadsOnceAfterTheDebounce()
    {
        SessionFixture f;
        f.load();
        // The test compares the tree itself and fires the held debounce: no timing involved.
        OrganizationFolderWatch& watch = f.manager->folderWatch();
        watch.setDelays(3600 * 1000, 300);
        watch.reloadDebounce().hold();
        QSignalSpy reloaded(f.manager.get(), &AgentSessionManager::organizationChanged);
        f.manager->setAgentStatus("sales/rex", AgentStatus::processing);
        f.write(".velmo/organization/ops/_agents.md", "# Agents\n## Olga\n## Otto\n");
        QVERIFY(watch.checkNow());
        f.write(".velmo/organization/ops/_agents.md", "# Agents\n## Olga\n## Otto\nShips\n");
        QVERIFY(watch.checkNow());
        QCOMPARE(reloaded.count(), 0);
        QVERIFY(watch.reloadDebounce().flush());
        QCOMPARE(reloaded.count(), 1);
        QVERIFY(!watch.reloadDebounce().flush());
        QCOMPARE(reloaded.count(), 1);
        QVERIFY(f.manager->agent("ops/otto"));
        QCOMPARE(f.manager->agentStatus("sales/rex"), AgentStatus::processing); // known statuses survive
        QCOMPARE(f.manager->agentStatus("ops/otto"), AgentStatus::idle);

        // A broken routine file brings the diagnostics report; the fix removes it.
        const QString report = f.project.filePath(".velmo/routine-diagnostics.md");
        f.write(".velmo/organization/sales/knowledge/routines/broken.md", "# ROUTINE: Broken\n");
        f.manager->reloadOrganization();
        QVERIFY(!f.manager->routineDiagnostics().isEmpty());
        QVERIFY(QFile::exists(report));
        QFile::remove(f.project.filePath(".velmo/organization/sales/knowledge/routines/broken.md"));
        f.manager->reloadOrganization();
        QVERIFY(f.manager->routineDiagnostics().isEmpty());
        QVERIFY(!QFile::exists(report));
    }

    void numberBindingsAndKeys()
    {
        SessionFixture f;
        QCOMPARE(f.manager->agentNumberBindingsKey(), QString("agentNumberBindings"));
        QCOMPARE(f.manager->firstContactAgentIdKey(), QString("firstContactAgentId"));
        f.load();
        QCOMPARE(f.manager->agentNumberBindingsKey(), "agentNumberBindings." + f.orgFolder());
        QCOMPARE(f.manager->firstContactAgentIdKey(), "firstContactAgentId." + f.orgFolder());
        f.manager->setAgentNumberBinding("3", "sales/hana");
        f.manager->setAgentNumberBinding("3", "sales/rex");
        f.manager->setAgentNumberBinding("4", "sales/rex");
        QCOMPARE(f.manager->agentNumberBindings(), (QMap<QString, QString>{{"4", "sales/rex"}}));
        QCOMPARE(f.settings->mapValue(f.manager->agentNumberBindingsKey()), (QVariantMap{{"4", "sales/rex"}}));
        f.manager->activateAgent("4", false);
        QTRY_VERIFY(f.manager->activeExecution() && f.manager->activeExecution()->agent().id == "sales/rex");
        f.manager->removeAgentNumberBinding("sales/rex");
        QVERIFY(f.manager->agentNumberBindings().isEmpty());

        // First contact: stored by the agent row, then picked at the next start
        // (Rex's standby thread, never used, does not come back to be opened).
        f.settings->setValue(f.manager->firstContactAgentIdKey(), "ops/olga");
        restartOn(f);
        QCOMPARE(f.manager->activeAgent()->id, QString("ops/olga"));
        f.manager->clearFirstContactAgentId();
        QVERIFY(!f.settings->contains("firstContactAgentId." + f.orgFolder()));
    }

    // A template laid into the folder of a running default organization: the
    // default's Assistant thread ends, and the chat opens on the new
    // organization's first-contact agent, a system agent, which the sidebar
    // lists only by its threads; its number key reaches it, and a restart opens it again.
    void aBootstrappedOrganizationOpensOnItsFirstContactAgent()
    {
        SessionFixture f;
        f.write(".velmo/organization/_template.json",
                R"({"id":"acme","version":"1","name":"Acme","description":"We sell.","icon":"cart",)"
                R"("defaultAgentId":"system/chief-of-staff","defaultHotkeys":{"1":"system/chief-of-staff","2":"sales/rex"}})");
        f.write(".velmo/organization/_system.md", "# System Agents\n\n## Chief of Staff\nRoutes requests\n");
        auto manager = std::make_unique<AgentSessionManager>(&f.environment, f.storage.context.get(), f.settings.get());
        QCoro::waitFor(manager->initializeDefaultAgent(std::nullopt));
        RoutineExecution* assistant = manager->activeExecution();
        QVERIFY(assistant && assistant->agent().id == "general/assistant");
        QPointer<RoutineExecution> earlier(assistant);

        manager->setProjectDirectoryURL(f.project.path());
        manager->loadOrganization(f.orgFolder());
        QTRY_VERIFY(!earlier);
        RoutineExecution* chat = manager->activeExecution();
        QVERIFY(chat);
        QCOMPARE(chat->agent().id, QString("system/chief-of-staff"));
        QCOMPARE(manager->selectedExecutionId(), std::optional(chat->id()));
        QCOMPARE(manager->activeExecutions(), QList<RoutineExecution*>{chat});
        manager->activateAgent("2", false);
        QCOMPARE(manager->activeExecution()->agent().id, QString("sales/rex"));
        manager->activateAgent("1", false);
        QCOMPARE(manager->activeExecution(), chat);

        manager.reset();
        f.manager = f.makeManager();
        f.load();
        QVERIFY(f.manager->activeExecution());
        QCOMPARE(f.manager->activeExecution()->agent().id, QString("system/chief-of-staff"));
    }

    void threadNavigation()
    {
        SessionFixture f;
        f.load();
        const Agent rex = *f.manager->agent("sales/rex");
        f.manager->createStandbySession(rex, false, true);
        auto* first = f.manager->activeExecution();
        f.manager->createStandbySession(rex, false, true); // reuses the first manual thread
        QCOMPARE(f.manager->activeExecutions().size(), 1);
        f.manager->createStandbySession(rex, true, true);
        auto* second = f.manager->activeExecution();
        QVERIFY(second != first);
        // Without a selection the active agent's most recent manual thread is active.
        f.manager->setSelectedExecutionId(std::nullopt);
        QCOMPARE(f.manager->activeExecution(), second);

        first->setLastInteractionAt(QDateTime::currentDateTime().addSecs(-10));
        second->setLastInteractionAt(QDateTime::currentDateTime());
        f.manager->cycleRecentThread(false);
        QCOMPARE(f.manager->selectedExecutionId(), std::optional(second->id()));
        f.manager->cycleRecentThread(false);
        QCOMPARE(f.manager->selectedExecutionId(), std::optional(first->id()));
        f.manager->cycleRecentThread(false); // wraps around
        QCOMPARE(f.manager->selectedExecutionId(), std::optional(second->id()));
        first->setLastInteractionAt(QDateTime::currentDateTime().addSecs(-3601));
        f.manager->cycleRecentThread(true);
        QCOMPARE(f.manager->selectedExecutionId(), std::optional(second->id()));

        // Closing the only remaining thread of an agent opens a fresh standby thread.
        f.manager->finalizeExecution(first, FinalizationReason::userDeleted);
        f.manager->setSelectedExecutionId(second->id());
        f.manager->closeSelectedThread();
        QCOMPARE(f.manager->activeExecutions().size(), 1);
        QVERIFY(f.manager->activeExecution() != second);
        QCOMPARE(f.manager->activeExecution()->agent().id, QString("sales/rex"));
    }

    // A switch of the tool, as the note under the choice in Settings says:
    // the thread whose agent runs keeps its tool for its next turn, and a
    // thread that starts its tool afterwards starts the new one.
    void aSwitchOfTheToolReachesThreadsAsItsNoteSays()
    {
        SessionFixture f;
        f.useRules({rule("", "", {assistantText("hi"), resultEvent("hi")})});
        f.load();
        RoutineExecution* running = bootStandby(f, "sales/hana", "hello");
        QVERIFY(running);
        QTRY_VERIFY_WITH_TIMEOUT(answered(*running, "hi"), 10000);
        f.environment.setProvider(AIProvider::codex);
        const std::optional<TurnFailure> sent = QCoro::waitFor(f.manager->sendTurn(running, ThreadTurn::userText("again")));
        QVERIFY(!sent);
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").size(), 2, 10000);
        QCOMPARE(f.turnsOf("sales/hana").last()["turn"].toInt(), 2); // the same `claude` process
        QCOMPARE(f.environment.providersMade, QList<AIProvider>{AIProvider::claude});

        f.environment.unstartableService = 2; // the new tool stays out of the test: only which one is asked for counts
        f.manager->createStandbySession(*f.manager->agent("sales/rex"), false, true);
        QCoro::waitFor(f.manager->sendTurn(f.manager->activeExecution(), ThreadTurn::userText("hello")));
        QCOMPARE(f.environment.providersMade, (QList<AIProvider>{AIProvider::claude, AIProvider::codex}));
    }

    // The user looks at one thread while another, made before it, gets a late
    // answer: after a restart the workspace opens on the thread the user had
    // open, with its agent, whether that is another agent's thread, an older
    // one of the default agent, or the Assistant's of a folder without an
    // organization.
    void aRestartOpensTheThreadTheUserHadOpen_data()
    {
        QTest::addColumn<QString>("organization"); // "loaded" or "default"
        QTest::addColumn<QString>("lateAgent");
        QTest::addColumn<QString>("openAgent");
        QTest::newRow("another agent's thread") << "loaded" << "sales/hana" << "sales/rex";
        QTest::newRow("the default agent's other thread") << "loaded" << "sales/hana" << "sales/hana";
        QTest::newRow("the Assistant's other thread") << "default" << "general/assistant" << "general/assistant";
    }
    void aRestartOpensTheThreadTheUserHadOpen()
    {
        QFETCH(QString, organization);
        QFETCH(QString, lateAgent);
        QFETCH(QString, openAgent);
        SessionFixture f;
        const auto start = [&] {
            if (organization == "loaded")
                f.load();
            else
                QCoro::waitFor(f.manager->initializeDefaultAgent(f.project.path()));
        };
        start();
        const auto openWith = [&](const QString& agentId, const QString& text) {
            QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent(agentId), true, true));
            RoutineExecution* thread = f.manager->activeExecution();
            thread->appendMessage(RichMessage::userMessage(text, std::nullopt));
            f.manager->saveThread(thread);
            return thread;
        };
        RoutineExecution* late = openWith(lateAgent, "first question");
        RoutineExecution* open = openWith(openAgent, "second question");
        const QString openId = open->persistedId();
        const QString lateId = late->persistedId();
        QCOMPARE(f.manager->activeExecution(), open);
        // The first thread's answer comes while the user reads the second.
        RichMessage answer = RichMessage::make("a late answer", MessageRole::assistant, std::nullopt);
        answer.timestamp = answer.timestamp.addSecs(60);
        late->appendMessage(answer);
        f.manager->saveThread(late);

        f.manager.reset();
        f.storage.reopen();
        f.manager = f.makeManager();
        f.manager->setModelContext(f.storage.context.get());
        start();
        RoutineExecution* shown = f.manager->activeExecution();
        QVERIFY(shown);
        QCOMPARE(shown->persistedId(), openId);
        QCOMPARE(f.manager->activeAgent()->id, openAgent);
        QVERIFY(f.manager->executionByPersistedId(lateId)); // back too, just not opened
    }
};

VELMO_TEST_MAIN(TestAgentSessionManager)
#include "tst_agent_session_manager.moc"
