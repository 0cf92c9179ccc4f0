#include "SessionFixture.h"

#include "core/NotificationHub.h"
#include "support/AwaitInto.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include <QSignalSpy>

using namespace velmo;

namespace {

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
        thread->appendMessage(RichMessage::userMessage("hello", std::nullopt));
        std::optional<std::optional<BootFailure>> booted;
        awaitInto(f.manager->bootExecution(thread, QString("hello")), &booted);
        QTRY_VERIFY(booted.has_value());
        QVERIFY(!booted->has_value());
        QVERIFY(thread->isBooted());
        QTRY_VERIFY_WITH_TIMEOUT(!thread->isProcessing() && hasTextMessage(*thread, MessageRole::assistant, "All set."), 10000);
        QVERIFY(!thread->isBooting());
        QVERIFY(!thread->holdsProcessSlot);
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

        // Saved with its messages, and the agent's tool session recorded.
        ThreadStore store(f.storage.context.get());
        QVERIFY(store.session(thread->persistedId()));
        QCOMPARE(store.latestMessages(thread->persistedId()).size(), thread->messages().size());
        QCOMPARE(store.agentSessionIds("claude", f.orgFolder()).value("sales/hana"), "sess-" + thread->persistedId());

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

        f.manager.reset();
        f.storage.reopen();
        f.manager = f.makeManager();
        f.manager->setModelContext(f.storage.context.get());
        f.load();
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
        QCOMPARE(caller->pendingChildReportbacks, 0);
        auto* child = threadOf(*f.manager, "ops/olga");
        QVERIFY(child);
        const auto olgaTurns = f.turnsOf("ops/olga");
        QCOMPARE(olgaTurns.size(), 1);
        QVERIFY(olgaTurns.first()["text"].toString().endsWith("# Task from Hana\nStock check\n\nCount the boxes"));
        QVERIFY(!olgaTurns.first()["args"].toVariant().toStringList().contains("--resume")); // a fresh session
        // The report reached Hana's running process as her next turn.
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf("sales/hana").size(), 2, 10000);
        QVERIFY(f.turnsOf("sales/hana").last()["text"].toString().startsWith("[Report from Olga]"));
    }

    void aMultiRedirectReportsOnceAllAreDone()
    {
        SessionFixture f;
        QJsonArray targets{QJsonObject{{"target", "Rex"}, {"context", "Price it"}},
                           QJsonObject{{"target", "ops"}, {"context", "Ship it"}}};
        f.useRules({rule("sales/hana", "# User's First Message",
                         {toolUse("m1", "RedirectToMultipleAgents", QJsonObject{{"targets", targets}}),
                          resultEvent("Dispatched both.")}),
                    rule("sales/rex", "", {assistantText("price 10"), resultEvent("price 10")}, 200),
                    rule("ops/olga", "", {assistantText("shipped"), resultEvent("shipped")}, 600)});
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        auto* caller = f.manager->activeExecution();
        f.manager->bootExecution(caller, QString("go"));
        QTRY_VERIFY_WITH_TIMEOUT(caller->pendingChildReportbacks == 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hasTextMessage(*caller, MessageRole::user, "[Report from Rex]\n\nprice 10")
                                     && hasTextMessage(*caller, MessageRole::user, "[Report from Olga]\n\nshipped"),
                                 15000);
        QCOMPARE(caller->pendingChildReportbacks, 0);
        // Both children ran in parallel: Olga's answer began before Rex's report arrived.
        QVERIFY(threadOf(*f.manager, "sales/rex") && threadOf(*f.manager, "ops/olga"));
        // The caller's own result plus Rex's report turn were skipped; the last may complete.
        QTRY_COMPARE_WITH_TIMEOUT(caller->skipResultsBeforeComplete, 0, 10000);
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
        QCOMPARE(caller->pendingChildReportbacks, 0);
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
        QCOMPARE(caller->pendingChildReportbacks, 0);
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
        ThreadStore store(f.storage.context.get());
        QVERIFY(store.session(run->persistedId())->isArchived());
        QVERIFY(store.latestMessages(run->persistedId()).size() >= 2);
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

    void anOrganizationEditReloadsOnceAfterTheDebounce()
    {
        SessionFixture f;
        f.load();
        f.manager->folderWatch().setDelays(50, 300);
        QSignalSpy reloaded(f.manager.get(), &AgentSessionManager::organizationChanged);
        f.manager->setAgentStatus("sales/rex", AgentStatus::processing);
        f.write(".velmo/organization/ops/_agents.md", "# Agents\n## Olga\n## Otto\n");
        QTest::qWait(100);
        f.write(".velmo/organization/ops/_agents.md", "# Agents\n## Olga\n## Otto\nShips\n");
        QTRY_COMPARE_WITH_TIMEOUT(reloaded.count(), 1, 5000);
        QTest::qWait(700);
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

        // First contact: stored by the agent row, then picked at the next load.
        f.settings->setValue(f.manager->firstContactAgentIdKey(), "ops/olga");
        f.load();
        QCOMPARE(f.manager->activeAgent()->id, QString("ops/olga"));
        f.manager->clearFirstContactAgentId();
        QVERIFY(!f.settings->contains("firstContactAgentId." + f.orgFolder()));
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
};

VELMO_TEST_MAIN(TestAgentSessionManager)
#include "tst_agent_session_manager.moc"
