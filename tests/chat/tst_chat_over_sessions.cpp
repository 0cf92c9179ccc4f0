// The chat over the real session manager, through the app's adapters: a turn
// boots the thread and the streamed reply reaches the chat and the store, also
// a later change of a message already shown and stored; the
// agent's questions show and an answer clears them; the chat follows the
// selected thread and the active workspace; a failed boot gives the input back;
// a turn sent as another thread becomes active stays with the thread it was
// typed in, and a workspace's chips with the thread they were attached in,
// also when a folder change ends it;
// a meeting capture stopped while its microphone starts never
// records; every path that saves a thread after a switch to another workspace
// files it under the workspace that owns it; the prune never ends a thread in use.
#include "support/PublicHostGuard.h"
#include "agents/sessions/SessionFixture.h"
#include "relay/RelayRig.h"
#include "relay/SessionManagerRelayLink.h"
#include "agents/providers/FakeTool.h"
#include "speech/SpeechFakes.h"

#include "app/environment/AppChatEnvironment.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/AppSpeech.h"
#include "chat/ChatMessageListModel.h"
#include "chat/ChatPanelController.h"
#include "chat/ChatViewModel.h"
#include "relay/SessionManagerRelayLink.h"

#include "support/AwaitInto.h"
#include "support/LogCapture.h"
#include "support/TestWatchdog.h"

#include <QLoggingCategory>
#include <QSignalSpy>

using namespace velmo;
using velmo::test::closedReleaseHosts;

namespace {

bool shows(const ChatViewModel& chat, MessageRole role, const QString& text)
{
    for (const RichMessage& message : chat.messages())
        if (message.role == role && message.textContent().contains(text))
            return true;
    return false;
}

bool hasTextMessage(const RoutineExecution& thread, MessageRole role, const QString& text)
{
    for (const RichMessage& message : thread.messages())
        if (message.role == role && message.textContent() == text)
            return true;
    return false;
}

bool observes(const ChatViewModel& chat, const RoutineExecution* thread)
{
    return thread && chat.observedExecutionId() == thread->id();
}

// "completed ok; failed refused; running hanging" for the calls of the list's
// tool groups, in the group's order: completed, failed, running, stopped.
QString toolOutcomes(const ChatMessageListModel& list)
{
    QStringList shown;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QVariantMap group = list.index(row).data(ChatMessageListModel::ToolGroupRole).toMap();
        for (const char* outcome : {"completed", "failed", "running", "stopped"})
            for (const QVariant& call : group.value(outcome).toList())
                shown << QString(outcome) + " " + call.toMap().value("id").toString();
    }
    return shown.join("; ");
}

// The session fixture's project and manager as the app's active workspace,
// with one chat following it.
struct ChatRig {
    SessionFixture f;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<AppChatEnvironment> chatEnvironment;
    std::unique_ptr<ChatViewModel> chat;

    explicit ChatRig(std::function<MeetingCaptureParts()> meetingParts = {})
    {
        AppEnvironmentParts parts;
        parts.settings = f.settings.get();
        parts.analytics = {};
        parts.releaseHosts = closedReleaseHosts();
        parts.makeMeetingCaptureParts = std::move(meetingParts);
        environment = std::make_unique<AppEnvironment>(std::move(parts));
        chatEnvironment = std::make_unique<AppChatEnvironment>(*environment, f.storage.context.get());
        chat = std::make_unique<ChatViewModel>(chatEnvironment.get(), f.storage.context.get());
        chatEnvironment->follow(chat.get());
    }

    // A restart: the app's parts go, the store is opened again and the
    // session manager loads what it kept; no chat follows it yet.
    void restartWithoutChat()
    {
        chat.reset();
        chatEnvironment.reset();
        environment.reset();
        f.manager.reset();
        f.storage.reopen();
        f.manager = f.makeManager();
        f.load();
    }

    void activate(AgentSessionManager* manager)
    {
        environment->registerSessionManager(manager);
        environment->applyActiveWorkspace(manager, f.project.path(), {}, {}, false);
    }

    // The agent's standby thread, selected in the active workspace.
    RoutineExecution* openChatWith(AgentSessionManager* manager, const QString& agentId)
    {
        manager->createStandbySession(*manager->agent(agentId), false, true);
        return manager->activeExecution();
    }

    void send(const QString& text)
    {
        chat->setInputText(text);
        chat->sendMessage();
    }

    // The agent's thread opened in the chat and the text sent there; null
    // unless the chat shows the reply and the turn has ended.
    RoutineExecution* converse(AgentSessionManager* manager, const QString& agentId, const QString& text,
                               const QString& reply)
    {
        RoutineExecution* thread = openChatWith(manager, agentId);
        if (!QTest::qWaitFor([&] { return observes(*chat, thread); }, 5000))
            return nullptr;
        send(text);
        const bool answered = QTest::qWaitFor(
            [&] { return shows(*chat, MessageRole::assistant, reply) && !chat->isProcessing(); }, 10000);
        return answered ? thread : nullptr;
    }
};

// Hana's chat opened in the rig's panel, her thread asking to listen; null
// when the chat did not come to observe it.
RoutineExecution* openChatAskingToListen(ChatRig& rig, ChatPanelController& panel)
{
    rig.f.load();
    rig.activate(rig.f.manager.get());
    RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
    if (!QTest::qWaitFor([&] { return observes(*rig.chat, thread); }, 5000))
        return nullptr;
    panel.setChat(rig.chat.get());
    thread->setMeetingListenPending(true);
    return thread;
}

// A message as the chat shows it: role, status, text, each call's outcome,
// each result, and the turn's cost and duration.
QString shownLine(const RichMessage& message)
{
    QString line = rawValue(message.role) + " [" + rawValue(message.status) + "] " + message.textContent();
    for (const MessageContent& block : message.content) {
        if (const auto* call = block.as<ToolCallContent>())
            line += " {" + call->toolName + " " + rawValue(call->status) + "}";
        if (const auto* result = block.as<ToolResultContent>())
            line += " {result " + result->output.value_or(QString()) + (result->isError ? " error}" : "}");
    }
    if (message.costUsd || message.durationMs)
        line += QString(" (%1 USD, %2 ms)").arg(message.costUsd.value_or(0)).arg(message.durationMs.value_or(0));
    return line;
}

QStringList shownLines(const QList<RichMessage>& messages)
{
    QStringList lines;
    for (const RichMessage& message : messages)
        lines << shownLine(message);
    return lines;
}

bool anyContains(const QStringList& lines, const QString& text)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.contains(text); });
}

QJsonObject failedResultEvent(const QString& text)
{
    QJsonObject event = resultEvent(text);
    event["is_error"] = true;
    return event;
}

bool idle(const AgentSessionManager& manager)
{
    const QList<RoutineExecution*> threads = manager.activeExecutions();
    return std::none_of(threads.cbegin(), threads.cend(),
                        [](const RoutineExecution* t) { return t->isProcessing() || t->isBooting(); });
}

QCoro::Task<> markWhenDone(QCoro::Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}

} // namespace

class TestChatOverSessions : public QObject {
    Q_OBJECT

private slots:
    void aTurnBootsTheThreadAndTheReplyReachesTheChatAndTheStore()
    {
        ChatRig rig;
        rig.f.useRules({rule("sales/hana", "", {assistantText("Hi, I am Hana."), resultEvent("Hi, I am Hana.")})});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));
        QCOMPARE(rig.chat->messageCount(), 1); // the greeting
        QVERIFY(!thread->isBooted());

        rig.send("hello");
        QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Hi, I am Hana.") && !rig.chat->isProcessing(),
                                 10000);
        QVERIFY(shows(*rig.chat, MessageRole::user, "hello"));
        QVERIFY(!rig.chat->hasError());
        QVERIFY(rig.chat->inputText().isEmpty());
        QCOMPARE(rig.chat->activityText(), QString());

        // One boot, whose first turn carries the user's text.
        const auto turns = rig.f.turnsOf("sales/hana");
        QCOMPARE(turns.size(), 1);
        QVERIFY(turns.first()["text"].toString().endsWith("# User's First Message\nhello"));
        QCOMPARE(turns.first()["thread"].toString(), thread->persistedId());

        // Stored under the manager's project key, with every message.
        ThreadStore store(rig.f.storage.context.get());
        QTRY_COMPARE(store.latestMessages(thread->persistedId()).size(), thread->messages().size());
        QCOMPARE(store.session(thread->persistedId())->projectPath(), rig.f.manager->projectPath());
    }

    // Each path that saves a thread, taken after the user switched to
    // another workspace (B, with its own Assistant): the record stays under
    // the path of the workspace that owns the thread (the organization's),
    // and B neither lists nor offers it.
    void aThreadIsFiledByTheWorkspaceThatOwnsIt_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {"turn", "title", "prune", "restore", "archive", "phone", "routine run"})
            QTest::newRow(path) << QString(path);
    }

    void aThreadIsFiledByTheWorkspaceThatOwnsIt()
    {
        QFETCH(QString, path);
        ChatRig rig;
        rig.f.settings->setValue("enableAutoSummarization", false);
        rig.f.load();
        AgentSessionManager* owner = rig.f.manager.get();
        rig.activate(owner);
        // Rex's older conversation, then Hana's, both answered in the organization's workspace.
        RoutineExecution* rex = rig.converse(owner, "sales/rex", "rex, count the leads", "Rex done");
        QVERIFY2(rex, "Rex's turn was not answered");
        RoutineExecution* hana = rig.converse(owner, "sales/hana", "hana, plan the launch", "Hana done");
        QVERIFY2(hana, "Hana's turn was not answered");
        const QString hanaId = hana->persistedId();
        const QString rexId = rex->persistedId();

        QTemporaryDir folderB;
        AgentSessionManager other(&rig.f.environment, rig.f.storage.context.get(), rig.f.settings.get());
        QCoro::waitFor(other.initializeDefaultAgent(folderB.path()));
        rig.activate(&other);
        QTRY_VERIFY(observes(*rig.chat, other.activeExecution()));
        QVERIFY(other.threadPaths().filed != owner->threadPaths().filed);

        QString filed = hanaId; // the thread the row's path saves
        if (path == "turn") {
            QVERIFY(!QCoro::waitFor(owner->deliverTurn(hana, "hana, one more thing")));
            QTRY_VERIFY_WITH_TIMEOUT(!hana->isProcessing() && rig.f.turnsOf("sales/hana").size() == 2, 10000);
        } else if (path == "title") {
            rig.chat->applyGeneratedTitle(hana, "Launch plan");
            QTRY_COMPARE(ThreadStore(rig.f.storage.context.get()).session(hanaId)->title(), std::optional<QString>("Launch plan"));
        } else if (path == "prune") {
            // Hana's title arrives in B's chat; the save that stores it prunes
            // the owner's threads to one: Rex's, the older, ends, archived there.
            rig.f.settings->setValue("chatCutoffLimit", 1);
            rig.chat->applyGeneratedTitle(hana, "Launch plan");
            filed = rexId;
            QTRY_VERIFY(!owner->executionByPersistedId(rexId));
            QVERIFY(ThreadStore(rig.f.storage.context.get()).session(rexId)->isArchived());
            QVERIFY(owner->executionByPersistedId(hanaId));
        } else if (path == "restore") {
            rig.f.manager.reset();
            rig.f.manager = rig.f.makeManager();
            rig.f.load();
            owner = rig.f.manager.get();
            QVERIFY(owner->executionByPersistedId(hanaId));
            owner->saveThread(owner->executionByPersistedId(hanaId));
        } else if (path == "archive") {
            owner->finalizeExecution(hana, FinalizationReason::userArchived);
            QVERIFY(ThreadStore(rig.f.storage.context.get()).session(hanaId)->isArchived());
        } else if (path == "phone") {
            // The phone's link is the active workspace's; the thread is not its own.
            hana->setCustomTitle(QString("Asked from the phone"));
            SessionManagerRelayLink(&other).saveThread(hana);
            QCOMPARE(ThreadStore(rig.f.storage.context.get()).session(hanaId)->title(), std::optional<QString>("Asked from the phone"));
        } else {
            QCOMPARE(path, QString("routine run"));
            const qsizetype before = owner->activeExecutions().size();
            QCoro::waitFor(owner->dispatchRoutine(*rig.f.routine("Brief")));
            QTRY_VERIFY(owner->activeExecutions().size() > before);
            filed = owner->activeExecutions().constLast()->persistedId();
            QTRY_VERIFY(ThreadStore(rig.f.storage.context.get()).session(filed));
        }

        const auto record = ThreadStore(rig.f.storage.context.get()).session(filed);
        QVERIFY(record);
        QCOMPARE(record->projectPath(), owner->threadPaths().filed);
        // Listed live or offered by its owner, never both, and never by B.
        const auto offeredBy = [&](const AgentSessionManager& manager) {
            const auto offered = manager.fetchArchivedSessions(std::nullopt, 50);
            return std::any_of(offered.cbegin(), offered.cend(), [&](const auto& r) { return r->id() == filed; });
        };
        QVERIFY(!other.executionByPersistedId(filed));
        QVERIFY(!offeredBy(other));
        QCOMPARE(record->isArchived(), offeredBy(*owner));
        // A routine run is kept among the archived chats as it shows; any
        // other thread is in the sidebar or in Archived Chats, not both.
        if (path != "routine run")
            QVERIFY(!(owner->executionByPersistedId(filed) && offeredBy(*owner)));
    }

    // A report held for the caller's next turn shows in the caller's open
    // chat at once, also when a stop took the caller's process down first.
    void aReportHeldWhileTheCallersChatIsOpenShowsAtOnce()
    {
        ChatRig rig;
        const QJsonObject task{{"target", "Olga"}, {"context", "Count the boxes"}};
        rig.f.useRules({rule("sales/hana", "", {toolUse("r1", "mcp__velmo__RedirectToAgent", task), resultEvent("Asked Olga.")}),
                        rule("ops/olga", "", {assistantText("never"), resultEvent("never")}, 30000)});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));
        rig.send("how many boxes?");
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.turnsOf("ops/olga").size() == 1 && !rig.chat->isProcessing(), 10000);
        QVERIFY(observes(*rig.chat, thread));

        rig.f.manager->stopAllAIProcesses();
        const QString report = "[Report from Olga] failed: the user stopped every agent process";
        QTRY_VERIFY2_WITH_TIMEOUT(hasTextMessage(*thread, MessageRole::user, report), "the report is held", 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(shows(*rig.chat, MessageRole::user, report), "the open chat shows it", 5000);
    }

    // A late title that arrives while the workspace switched to has no agents
    // yet (its default Assistant still being made) is stored by the thread's
    // own workspace all the same.
    void aLateTitleIsStoredWhileTheActiveWorkspaceHasNoAgentsYet()
    {
        ChatRig rig;
        rig.f.load();
        AgentSessionManager* owner = rig.f.manager.get();
        rig.activate(owner);
        RoutineExecution* hana = rig.converse(owner, "sales/hana", "hana, plan the launch", "Hana done");
        QVERIFY2(hana, "Hana's turn was not answered");
        QTemporaryDir folderB;
        rig.environment->applyActiveWorkspace(nullptr, folderB.path(), {}, {}, false);
        QVERIFY(!rig.chatEnvironment->sessions()); // no agents to ask yet

        rig.chat->applyGeneratedTitle(hana, "Launch plan");
        const auto record = ThreadStore(rig.f.storage.context.get()).session(hana->persistedId());
        QVERIFY(record);
        QCOMPARE(record->title(), std::optional<QString>("Launch plan"));
        QCOMPARE(record->projectPath(), owner->threadPaths().filed);
    }

    // The prune ends the threads past the user's limit, never one in use:
    // the thread just written in, and the one the workspace shows while an
    // older thread's late title is saved, stay live and keep their turns.
    void theThreadInUseOutlivesThePrune_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("save");
        QTest::newRow("a negative limit, a message sent") << -1 << "send";
        QTest::newRow("a limit of one, an older thread's late title") << 1 << "title";
    }

    void theThreadInUseOutlivesThePrune()
    {
        QFETCH(int, limit);
        QFETCH(QString, save);
        ChatRig rig;
        rig.f.settings->setValue("enableAutoSummarization", false);
        rig.f.load();
        AgentSessionManager* owner = rig.f.manager.get();
        rig.activate(owner);
        RoutineExecution* rex = rig.converse(owner, "sales/rex", "rex, count the leads", "Rex done");
        QVERIFY2(rex, "Rex's turn was not answered");
        RoutineExecution* hana = rig.openChatWith(owner, "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, hana));
        const QString hanaId = hana->persistedId();
        const QString rexId = rex->persistedId();

        if (save == "send")
            rig.f.settings->setValue("chatCutoffLimit", limit);
        rig.send("hana, plan the launch");
        if (save == "send") {
            QTRY_VERIFY_WITH_TIMEOUT(!owner->executionByPersistedId(rexId), 10000); // the older one is pruned
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Hana done") && !rig.chat->isProcessing(),
                                     10000);
            rig.f.settings->setValue("chatCutoffLimit", limit);
            const test::LogCapture log(test::LogCapture::Output::passedOn);
            rig.chat->applyGeneratedTitle(rex, "Lead count");
            QTRY_COMPARE(ThreadStore(rig.f.storage.context.get()).session(rexId)->title(), std::optional<QString>("Lead count"));
            VELMO_VERIFY_STEP("the prune the title's save asks for has run", log.contains("persistence: Pruning required"), 10000);
            QVERIFY2(owner->executionByPersistedId(rexId), "the prune ended Rex's thread, whose title was just saved: it is in use too");
        }
        QVERIFY2(owner->executionByPersistedId(hanaId) == hana, "the thread in use was ended");
        QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Hana done") && !rig.chat->isProcessing(), 10000);
        QVERIFY(observes(*rig.chat, hana));
        const auto record = ThreadStore(rig.f.storage.context.get()).session(hanaId);
        QVERIFY(!record || !record->isArchived());
    }

    // The prune takes only idle threads: a thread whose turn runs, one that
    // boots, a child queued for its process slot, a caller that awaits a
    // report and a child that owes one stay live however far over the limit,
    // and their work goes on; an idle thread beside them is pruned by the same prune.
    void theThreadAtWorkOutlivesThePrune_data()
    {
        QTest::addColumn<QString>("work");
        for (const char* work : {"running", "booting", "queued", "waiting", "owing"})
            QTest::newRow(work) << QString(work);
    }

    void theThreadAtWorkOutlivesThePrune()
    {
        QFETCH(QString, work);
        const QJsonObject countTask{{"target", "Olga"}, {"context", "Count the boxes"}};
        ChatRig rig;
        rig.f.settings->setValue("enableAutoSummarization", false);
        // The work's answers wait until the test has seen the prune leave the thread at work.
        const QJsonObject held{{"awaitFile", "work answers"}};
        rig.f.useRules({rule("sales/rex", "slow count", {held, assistantText("Rex counted."), resultEvent("Rex counted.")}),
                        rule("sales/hana", "hand over", {toolUse("r1", "mcp__velmo__RedirectToAgent", countTask),
                                                         resultEvent("Handed over.")}),
                        rule("ops/olga", "Count the boxes", {held, assistantText("42 boxes."), resultEvent("42 boxes.")})});
        rig.f.load();
        AgentSessionManager* owner = rig.f.manager.get();
        rig.activate(owner);
        const bool handsOver = work == "queued" || work == "waiting" || work == "owing";
        // The idle thread the prune takes; Rex's is the one that counts in the rows without a hand-over.
        RoutineExecution* idleThread = rig.converse(owner, handsOver ? "sales/rex" : "ops/olga", "hello",
                                                    handsOver ? "Rex done" : "Olga done");
        QVERIFY2(idleThread, "the idle thread was not answered");
        const QString idleId = idleThread->persistedId();

        ProcessConcurrencyGate* gate = owner->processGate();
        int fillers = 0;
        if (work == "queued") // a dispatched boot waits for a slot; the user's own never does
            for (; gate->activeSlots() < gate->maxConcurrent(); ++fillers)
                gate->acquire(BootPriority::routine, "filler", [](GateDecision) {});
        RoutineExecution* subject = nullptr; // the thread at work, listed
        QString subjectId;
        RoutineExecution* hana = nullptr;
        if (work == "running") {
            subject = rig.converse(owner, "sales/rex", "rex, hello", "Rex done");
            QVERIFY2(subject, "Rex's first turn was not answered");
            rig.send("rex, slow count");
            QTRY_VERIFY2_WITH_TIMEOUT(subject->isProcessing() && !subject->isBooting(), "Rex's second turn runs", 5000);
        } else if (work == "booting") {
            subject = rig.openChatWith(owner, "sales/rex");
            QTRY_VERIFY(observes(*rig.chat, subject));
            rig.send("rex, slow count");
            QTRY_VERIFY2_WITH_TIMEOUT(subject->isBooting() && subject->holdsProcessSlot(), "Rex's boot has its slot", 5000);
        } else {
            hana = rig.converse(owner, "sales/hana", "hand over the count", "Handed over.");
            QVERIFY2(hana, "Hana did not hand the count over");
            // The child of the stored wait; one queued for its slot is listed once it has one.
            const auto childId = [&] {
                const QList<ThreadWait> waits = ThreadStore(rig.f.storage.context.get()).waitsFor(hana->persistedId());
                return waits.size() == 1 ? waits.first().childId : QString();
            };
            QTRY_VERIFY2_WITH_TIMEOUT(!childId().isEmpty(), "Hana waits for Olga's report", 5000);
            subjectId = work == "waiting" ? hana->persistedId() : childId();
            if (work == "queued") {
                QTRY_VERIFY2_WITH_TIMEOUT(gate->queueLength() == 1, "Olga's boot waits for a slot", 5000);
                QVERIFY(!owner->executionByPersistedId(subjectId));
            } else if (work == "waiting") {
                QVERIFY2(!hana->isProcessing() && !hana->isBooting(), "Hana only awaits the report");
            } else {
                // The child between its turns: it owes its caller the next answer.
                RoutineExecution* child = owner->executionByPersistedId(subjectId);
                QVERIFY(child);
                rig.f.release("work answers");
                QTRY_VERIFY2_WITH_TIMEOUT(idle(*owner) && hasTextMessage(*child, MessageRole::assistant, "42 boxes."),
                                          "Olga's turn ended", 20000);
                owner->waitStarted(child, hana);
            }
        }
        if (subject)
            subjectId = subject->persistedId();
        subject = owner->executionByPersistedId(subjectId); // none for a child still queued

        // A new thread, shown, whose late title is saved: the prune runs, with
        // every other thread over the limit (the prunes the saves above asked
        // for have run, under the default limit).
        QCoreApplication::processEvents();
        rig.f.settings->setValue("chatCutoffLimit", -1);
        RoutineExecution* titled = nullptr;
        if (handsOver) {
            owner->openNewThread(*owner->agent("sales/rex"));
            titled = owner->activeExecution();
        } else {
            titled = rig.openChatWith(owner, "sales/hana");
        }
        QVERIFY(titled && titled != idleThread && titled->persistedId() != subjectId);
        QTRY_VERIFY(observes(*rig.chat, titled));
        rig.chat->applyGeneratedTitle(titled, "Launch plan");
        QTRY_VERIFY2_WITH_TIMEOUT(!owner->executionByPersistedId(idleId), "the idle thread is pruned", 10000);

        const auto live = [&] {
            const auto record = ThreadStore(rig.f.storage.context.get()).session(subjectId);
            return owner->executionByPersistedId(subjectId) == subject && record && !record->isArchived();
        };
        QVERIFY2(live(), "the thread at work was ended");
        // Its work goes on, through the prunes its saves ask for.
        rig.f.release("work answers");
        for (; fillers > 0; --fillers)
            gate->release();
        if (work == "owing")
            QVERIFY2(ThreadStore(rig.f.storage.context.get()).waitOf(subjectId), "Olga's wait is gone");
        else if (handsOver)
            QTRY_VERIFY2_WITH_TIMEOUT(hasTextMessage(*hana, MessageRole::user, "[Report from Olga]\n\n42 boxes."),
                                      "Hana has Olga's report", 20000);
        else
            QTRY_VERIFY2_WITH_TIMEOUT(hasTextMessage(*subject, MessageRole::assistant, "Rex counted."),
                                      "Rex's slow count is answered", 20000);
        if (work == "queued")
            subject = owner->executionByPersistedId(subjectId);
        QVERIFY2(subject && live(), "the thread at work was ended after its work");
    }

    // Messages sent while the thread boots and runs its first turn are in the
    // store as soon as they show, long before any answer.
    void messagesSentDuringTheFirstTurnAreStoredAtOnce()
    {
        ChatRig rig;
        rig.f.useRules({rule("sales/hana", "", {assistantText("late"), resultEvent("late")}, 30000)});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));
        const ThreadStore store(rig.f.storage.context.get());
        const auto stored = [&](const QString& text) {
            const QList<RichMessage> messages = store.latestMessages(thread->persistedId());
            return std::any_of(messages.cbegin(), messages.cend(), [&](const RichMessage& message) {
                return message.role == MessageRole::user && message.textContent() == text;
            });
        };

        rig.send("first");
        QTRY_VERIFY(shows(*rig.chat, MessageRole::user, "first"));
        QTRY_VERIFY_WITH_TIMEOUT(thread->isBooted(), 10000);
        rig.send("second");
        QTRY_VERIFY(shows(*rig.chat, MessageRole::user, "second"));
        QVERIFY(stored("first"));
        QVERIFY(stored("second"));
        QVERIFY(rig.chat->isProcessing()); // no answer yet
    }

    // A meeting's transcript line is in the store as soon as it shows in the
    // thread that asked to listen, long before the agent answers it.
    void aMeetingLineIsStoredAsItShows()
    {
        ChatRig rig([] {
            MeetingCaptureParts parts;
            parts.makeMic = [](std::optional<QString>) { return std::unique_ptr<AudioInput>(std::make_unique<test::FakeAudioInput>()); };
            parts.makeSystemAudio = [] { return std::unique_ptr<AudioInput>(std::make_unique<test::FakeAudioInput>()); };
            parts.makeRecognizer = [](QString) { return std::make_unique<test::FakeRecognizer>(); };
            return parts;
        });
        rig.f.useRules({rule("sales/hana", "", {assistantText("late"), resultEvent("late")}, 30000)});
        ChatPanelController panel;
        RoutineExecution* thread = openChatAskingToListen(rig, panel);
        QVERIFY(thread);
        panel.startListening();
        MeetingCaptureService& meeting = rig.environment->speech()->meeting();
        QTRY_VERIFY(meeting.isCapturing());

        meeting.onSegment(QStringLiteral("USER"), QStringLiteral("status is green"));
        QTRY_VERIFY(shows(*rig.chat, MessageRole::user, "[USER]: status is green"));
        const ThreadStore store(rig.f.storage.context.get());
        const QList<RichMessage> stored = store.latestMessages(thread->persistedId());
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [](const RichMessage& message) {
            return message.role == MessageRole::user && message.textContent() == QStringLiteral("[USER]: status is green");
        }));
        panel.stopListening();
        QTRY_VERIFY(!meeting.isCapturing());
    }

    // The list the chat panel shows grows by inserted rows as a turn goes on and
    // starts over only when another thread is shown.
    void theMessageListGrowsByRowsAndResetsOnlyForAnotherThread()
    {
        ChatRig rig;
        rig.f.useRules({rule("sales/hana", "", {assistantText("Hi, I am Hana."), resultEvent("Hi, I am Hana.")})});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        ChatMessageListModel list(rig.chat.get());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
        rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_COMPARE(list.rowCount(), 1); // the greeting
        const int resetsForTheThread = int(resets.size());

        rig.send("hello");
        QTRY_VERIFY_WITH_TIMEOUT(!rig.chat->isProcessing() && list.rowCount() == rig.chat->messageCount()
                && list.rowCount() >= 3, 10000);
        QCOMPARE(int(resets.size()), resetsForTheThread);
        QVERIFY(!inserts.isEmpty());
        const QModelIndex first = list.index(1);
        QCOMPARE(first.data(ChatMessageListModel::RoleRole).toString(), QStringLiteral("user"));
        QCOMPARE(first.data(ChatMessageListModel::TextRole).toString(), QStringLiteral("hello"));
        QCOMPARE(list.index(list.rowCount() - 1).data(ChatMessageListModel::TextRole).toString(),
            QStringLiteral("Hi, I am Hana."));
    }

    // An agent process that ends without a word changes no message: the chat
    // still learns that the turn is over.
    void theProcessingFlagAndStepFollowTheThreadWithoutMessages()
    {
        ChatRig rig;
        rig.f.useRules({QJsonObject{{"agent", "sales/hana"}, {"delayMs", 500}, {"events", QJsonArray{}}, {"exit", 0}}});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));

        rig.send("hello");
        QTRY_VERIFY(rig.chat->isProcessing());
        QCOMPARE(rig.chat->activityText(), QString("Thinking"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.chat->isProcessing(), 10000);
        QCOMPARE(rig.chat->activityText(), QString());
        QVERIFY(!thread->isBooted()); // the next turn boots it again
    }

    void anAgentQuestionShowsAndItsAnswerClearsIt()
    {
        ChatRig rig;
        const QJsonArray questions{QJsonObject{
            {"question", "Which color?"}, {"header", "Color"},
            {"options", QJsonArray{QJsonObject{{"label", "Red"}}, QJsonObject{{"label", "Blue"}}}}}};
        rig.f.useRules({rule("sales/hana", "Here are my answers", {assistantText("Blue it is."), resultEvent("Blue it is.")}),
                        rule("sales/hana", "",
                             {toolUse("q1", "AskUserQuestion", QJsonObject{{"questions", questions}}),
                              resultEvent("Waiting.")})});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));

        QSignalSpy questionsChanged(rig.chat.get(), &ChatViewModel::pendingQuestionsChanged);
        rig.send("pick a color");
        QTRY_VERIFY_WITH_TIMEOUT(!rig.chat->pendingQuestions().isEmpty() && !rig.chat->isProcessing(), 10000);
        const QList<PendingAIQuestion> pending = rig.chat->pendingQuestions();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().toolCallId, QString("q1"));
        QCOMPARE(pending.first().question.header, QString("Color"));
        // The question cards learn of them through the observable property.
        QTRY_COMPARE(questionsChanged.count(), 1);
        const QVariantList cards = rig.chat->property("pendingQuestions").toList();
        QCOMPARE(cards.size(), 1);
        const QVariantMap card = cards.first().toMap()["question"].toMap();
        QCOMPARE(card["header"].toString(), QString("Color"));
        QCOMPARE(card["options"].toList().last().toMap()["label"].toString(), QString("Blue"));

        rig.chat->answerQuestions({{"Color", "Blue"}});
        QVERIFY(rig.chat->pendingQuestions().isEmpty());
        QCOMPARE(questionsChanged.count(), 2);
        QVERIFY(rig.chat->property("pendingQuestions").toList().isEmpty());
        QVERIFY(thread->pendingQuestions().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Blue it is."), 10000);
        const auto turns = rig.f.turnsOf("sales/hana");
        QCOMPARE(turns.size(), 2);
        QVERIFY(turns.last()["text"].toString().contains("**Color:** Blue"));
    }

    // Every change to a message after it was first stored reaches the store in
    // the save that follows it: after a restart the thread shows what it showed.
    void aChangedMessageIsStoredAsItWasLastShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<AIProvider>("provider");
        for (const char* change : {"result cost and duration", "failed result", "tool status and result"})
            QTest::newRow(qPrintable(QString("routine run: ") + change)) << QString(change) << AIProvider::claude;
        QTest::newRow("question answered on the desktop") << QString("desktop answer") << AIProvider::claude;
        for (AIProvider provider : kAllProviders)
            QTest::newRow(qPrintable("question answered on the phone / " + rawValue(provider)))
                << QString("phone answer") << provider;
        // The desktop opened another thread after the phone was shown the card.
        QTest::newRow("question answered on the phone while another thread is open")
            << QString("phone answer, another thread open") << AIProvider::claude;
        QTest::newRow("held turn sent") << QString("held turn") << AIProvider::claude;
        QTest::newRow("compaction") << QString("compaction") << AIProvider::claude;
        // The parts of one answer share their instant: the cut falls between two of them.
        QTest::newRow("compaction through one answer") << QString("compaction through one answer") << AIProvider::claude;
    }

    void aChangedMessageIsStoredAsItWasLastShown()
    {
        QFETCH(QString, change);
        QFETCH(AIProvider, provider);
        const bool routineRun = change == "result cost and duration" || change == "failed result"
            || change == "tool status and result";
        const QJsonArray questions{QJsonObject{{"question", "Which color?"}, {"header", "Color"},
                                               {"options", QJsonArray{QJsonObject{{"label", "Red"}}, QJsonObject{{"label", "Blue"}}}}}};
        QJsonArray rules;
        if (change == "result cost and duration")
            rules = {rule("sales/rex", "", {assistantText("Brief done."), resultEvent("Brief done.")})};
        if (change == "failed result")
            rules = {rule("sales/rex", "", {assistantText("API Error: 529 overloaded"), failedResultEvent("API Error: 529 overloaded")})};
        if (change == "tool status and result")
            rules = {rule("sales/rex", "", {toolUse("ok", "Read", QJsonObject{{"file_path", "/p/numbers.md"}}),
                                            toolResult("ok", "1\tnumbers"),
                                            toolUse("refused", "Read", QJsonObject{{"file_path", "/etc/shadow"}}),
                                            toolResult("refused", "not granted", true),
                                            assistantText("Read them."), resultEvent("Read them.")})};
        const bool answered = change == "desktop answer" || change.startsWith("phone answer");
        if (answered)
            rules = {rule("sales/hana", "Here are my answers", {assistantText("Blue it is."), resultEvent("Blue it is.")}),
                     rule("sales/hana", "", {toolUse("q1", "AskUserQuestion", QJsonObject{{"questions", questions}}),
                                             resultEvent("Waiting.")})};
        ChatRig rig;
        rig.f.installFakeCodex();
        rig.f.environment.setProvider(provider);
        rig.f.useRules(rules);
        rig.f.load();
        rig.activate(rig.f.manager.get());
        AgentSessionManager& manager = *rig.f.manager;
        const auto settled = [&] { return QTest::qWaitFor([&] { return idle(manager); }, 20000); };
        RoutineExecution* thread = nullptr;
        QString shown; // what the change shows in the thread
        if (routineRun) {
            const auto brief = rig.f.routine("Brief");
            QVERIFY(brief);
            manager.dispatchRoutine(*brief);
            QTRY_VERIFY_WITH_TIMEOUT(rig.f.turnsOf("sales/rex").size() == 1, 20000);
            QVERIFY(settled());
            for (RoutineExecution* candidate : manager.activeExecutions())
                if (candidate->routine())
                    thread = candidate;
            QVERIFY(thread);
            // A run whose turn failed shows failed, a finished one completed.
            QCOMPARE(thread->status(), change == "failed result" ? ExecutionStatus::failed : ExecutionStatus::completed);
            shown = change == "result cost and duration" ? "assistant [completed] Brief done. (0.02 USD, 7 ms)"
                : change == "failed result"              ? "assistant [failed] API Error: 529 overloaded (0.02 USD, 7 ms)"
                                                         : "assistant [completed]  {Read failed}";
        } else {
            thread = rig.openChatWith(&manager, "sales/hana");
            QTRY_VERIFY(observes(*rig.chat, thread));
        }
        if (answered) {
            if (provider == AIProvider::claude) {
                rig.send("pick a color");
                QTRY_VERIFY_WITH_TIMEOUT(!thread->pendingQuestions().isEmpty() && settled(), 20000);
            } else {
                // Asked in an earlier turn with Claude; the thread now runs on Codex.
                rig.send("pick a color");
                QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Hana got color") && settled(), 20000);
                thread->setPendingQuestions({PendingAIQuestion{"p1", "q1", AIQuestion{"c1", "Which color?", "Color", {}, false}}});
            }
            if (change == "desktop answer") {
                QCoro::waitFor(rig.chat->answerQuestions({{"Color", "Blue"}}));
            } else {
                test::RelayRig relay;
                SessionManagerRelayLink link(&manager);
                relay.links.realSessions = &link;
                test::RelayTestClient phone;
                QVERIFY(phone.open(relay.server.port()));
                QVERIFY(relay.pairApproved(phone).value("result").toObject().value("verified").toBool());
                if (change == "phone answer, another thread open") {
                    RoutineExecution* olga = rig.openChatWith(&manager, "ops/olga");
                    QTRY_VERIFY(observes(*rig.chat, olga));
                }
                const QJsonObject reply = phone.call("chat.answerQuestion", {{"toolCallId", "q1"}, {"answer", "Blue"}}, 20000);
                QVERIFY2(reply.value("result").toObject().value("status").toString() == "answered",
                         QJsonDocument(reply).toJson().constData());
                // Hana's thread shown again, to see her answer.
                manager.setSelectedExecutionId(thread->id());
                QTRY_VERIFY(observes(*rig.chat, thread));
            }
            QVERIFY(thread->pendingQuestions().isEmpty());
            const QString reply = provider == AIProvider::claude ? "Blue it is." : "Hana got Blue";
            QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, reply) && settled(), 20000);
            // The agent got the answer as a turn, whichever tool runs the thread.
            QVERIFY(rig.f.turnsOf("sales/hana").last()["text"].toString().endsWith("Here are my answers:\n\n**Color:** Blue"));
            shown = "user [completed] Here are my answers:\n\n**Color:** Blue";
        }
        if (change == "held turn") {
            rig.send("first alpha");
            QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Hana done") && settled(), 20000);
            manager.holdTurn(thread, "[Report from Olga] done bravo");
            rig.send("next charlie");
            QTRY_VERIFY_WITH_TIMEOUT(rig.f.turnsOf("sales/hana").size() == 2 && settled(), 20000);
            QVERIFY(rig.f.turnsOf("sales/hana").last()["text"].toString().contains("done bravo"));
            shown = "user [completed] [Report from Olga] done bravo";
        }
        const bool compaction = change.startsWith("compaction");
        if (compaction) {
            const bool oneAnswer = change == "compaction through one answer";
            const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1000);
            QList<RichMessage> messages;
            for (int i = 0; i < 40; ++i) {
                const bool partOfTheAnswer = oneAnswer && i >= 7 && i <= 12;
                RichMessage message = RichMessage::make(QString("message %1 said").arg(i),
                                                        i % 2 || partOfTheAnswer ? MessageRole::assistant : MessageRole::user,
                                                        std::nullopt);
                message.timestamp = start.addSecs(partOfTheAnswer ? 7 : i);
                messages.append(message);
            }
            thread->setMessages(messages);
            manager.saveThread(thread);
            rig.chat->setInputText("/compact");
            QCoro::waitFor(rig.chat->confirmSlashSelection());
            QCOMPARE(thread->messageCount(), ChatViewModel::kCompactKeep + 1);
            shown = "assistant [completed] Earlier messages compacted (10 messages removed to free context)";
            QCOMPARE(shownLine(thread->messages().first()), shown);
        }
        const QStringList before = shownLines(thread->messages());
        QVERIFY2(anyContains(before, shown), qPrintable(before.join("\n")));
        const QString id = thread->persistedId();

        rig.restartWithoutChat();
        RoutineExecution* restored = rig.f.manager->executionByPersistedId(id);
        QCOMPARE(restored != nullptr, !routineRun); // a run is archived as it ends
        const QStringList after = shownLines(restored ? restored->messages()
                                                      : ThreadStore(rig.f.storage.context.get()).latestMessages(id));
        QCOMPARE(after, before);

        if (compaction) {
            // The agent is not told the removed messages again.
            std::optional<std::optional<TurnFailure>> sent;
            awaitInto(rig.f.manager->sendTurn(restored, ThreadTurn::userText("after the restart omega")), &sent);
            QTRY_VERIFY_WITH_TIMEOUT(sent && idle(*rig.f.manager), 20000);
            const QString turn = rig.f.turnsOf("sales/hana").last()["text"].toString();
            QVERIFY2(turn.contains("message 10 said") && !turn.contains("message 9 said"), qPrintable(turn.left(600)));
        }
    }

    // A message the chat already shows, and the store already holds, that
    // the turn changes later (a call's result, the turn's cost, its failure,
    // a held report gone with the next turn): the chat, its list and, after
    // a restart, the store show the change as the thread does.
    void aLaterChangeOfAShownMessageReachesTheChatItsListAndTheStore_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("before"); // the changed message as it showed first
        QTest::addColumn<QString>("after");  // and as it shows once changed
        QTest::newRow("a call's result") << "a call's result" << "assistant [completed]  {Read executing}"
                                         << "assistant [completed]  {Read completed}";
        QTest::newRow("a refused call's result") << "a refused call's result" << "assistant [completed]  {Read executing}"
                                                 << "assistant [completed]  {Read failed}";
        QTest::newRow("the turn's cost and duration") << "the turn's cost" << "assistant [completed] Counted."
                                                      << "assistant [completed] Counted. (0.02 USD, 7 ms)";
        QTest::newRow("a failed turn") << "a failed turn" << "assistant [completed] API Error: 529 overloaded"
                                       << "assistant [failed] API Error: 529 overloaded (0.02 USD, 7 ms)";
        QTest::newRow("a held report gone with the next turn") << "a held report" << "user [sending] [Report from Olga] bravo"
                                                               << "user [completed] [Report from Olga] bravo";
    }

    void aLaterChangeOfAShownMessageReachesTheChatItsListAndTheStore()
    {
        QFETCH(QString, change);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QJsonObject later{{"awaitFile", "the change comes"}};
        const QJsonObject read = toolUse("c1", "Read", QJsonObject{{"file_path", "/p/notes.md"}});
        QJsonArray events;
        if (change == "a call's result")
            events = {read, later, toolResult("c1", "1\tnotes"), assistantText("Read it."), resultEvent("Read it.")};
        if (change == "a refused call's result")
            events = {read, later, toolResult("c1", "not granted", true), assistantText("Could not."), resultEvent("Could not.")};
        if (change == "the turn's cost")
            events = {assistantText("Counted."), later, resultEvent("Counted.")};
        if (change == "a failed turn")
            events = {assistantText("API Error: 529 overloaded"), later, failedResultEvent("API Error: 529 overloaded")};
        ChatRig rig;
        rig.f.useRules({rule("sales/hana", "go", events)});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        AgentSessionManager& manager = *rig.f.manager;
        ChatMessageListModel list(rig.chat.get());
        RoutineExecution* thread = rig.openChatWith(&manager, "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));
        const QString id = thread->persistedId();
        ThreadStore store(rig.f.storage.context.get());
        const auto storedAsShown = [&] { return shownLines(store.latestMessages(id)) == shownLines(thread->messages()); };
        if (change == "a held report") {
            rig.send("first alpha");
            QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Hana done") && idle(manager), 20000);
            manager.holdTurn(thread, "[Report from Olga] bravo");
        } else {
            rig.send("go");
        }
        // Shown and stored as it stood first, before the change comes.
        VELMO_VERIFY_STEP("the chat shows the message before its change",
                          anyContains(shownLines(rig.chat->messages()), before), 20000);
        VELMO_VERIFY_STEP("the store holds the message before its change", storedAsShown(), 10000);
        if (change == "a held report")
            rig.send("next charlie");
        else
            rig.f.release("the change comes");
        VELMO_VERIFY_STEP("the turn ends with the change", anyContains(shownLines(thread->messages()), after) && idle(manager),
                          20000);
        QTRY_VERIFY2(shownLines(rig.chat->messages()) == shownLines(thread->messages()),
                     qPrintable(QStringLiteral("the chat shows\n%1\nwhere the thread shows\n%2")
                                    .arg(shownLines(rig.chat->messages()).join('\n'), shownLines(thread->messages()).join('\n'))));
        const ChatMessageListModel rebuilt(rig.chat.get());
        QVERIFY2(list.rows() == rebuilt.rows(), "the chat's list shows rows other than a list built afresh over the chat");
        const QStringList shownBeforeRestart = shownLines(thread->messages());

        rig.restartWithoutChat();
        RoutineExecution* restored = rig.f.manager->executionByPersistedId(id);
        QVERIFY(restored);
        QVERIFY2(shownLines(restored->messages()) == shownBeforeRestart,
                 qPrintable(QStringLiteral("after a restart the thread shows\n%1\nwhere it showed\n%2")
                                .arg(shownLines(restored->messages()).join('\n'), shownBeforeRestart.join('\n'))));
    }

    void theChatFollowsTheSelectedThread()
    {
        ChatRig rig;
        rig.f.useRules({rule("sales/hana", "", {assistantText("Hana here."), resultEvent("Hana here.")})});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* hana = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, hana));
        rig.send("hello");
        QTRY_VERIFY_WITH_TIMEOUT(shows(*rig.chat, MessageRole::assistant, "Hana here."), 10000);

        RoutineExecution* olga = rig.openChatWith(rig.f.manager.get(), "ops/olga");
        QTRY_VERIFY(observes(*rig.chat, olga));
        QCOMPARE(rig.chat->messageCount(), 1);
        QVERIFY(shows(*rig.chat, MessageRole::assistant, "I am **Olga**"));

        rig.f.manager->setSelectedExecutionId(hana->id());
        QTRY_VERIFY(observes(*rig.chat, hana));
        QVERIFY(shows(*rig.chat, MessageRole::assistant, "Hana here."));
        QCOMPARE(rig.chat->messageCount(), int(hana->visibleMessages().size()));
    }

    void theChatFollowsTheActiveWorkspace()
    {
        ChatRig rig;
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* hana = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, hana));

        auto other = rig.f.makeManager();
        other->loadOrganization(rig.f.orgFolder());
        RoutineExecution* olga = rig.openChatWith(other.get(), "ops/olga");
        rig.activate(other.get());
        QTRY_VERIFY(observes(*rig.chat, olga));
        QVERIFY(shows(*rig.chat, MessageRole::assistant, "I am **Olga**"));

        rig.activate(rig.f.manager.get());
        QTRY_VERIFY(observes(*rig.chat, hana));

        // A workspace whose session manager goes away leaves the chat empty,
        // and a turn typed meanwhile stays in the input.
        rig.activate(other.get());
        QTRY_VERIFY(observes(*rig.chat, olga));
        other.reset();
        QTRY_COMPARE(rig.chat->messageCount(), 0);
        QVERIFY(!rig.chatEnvironment->sessions());
        rig.send("anyone?");
        QCOMPARE(rig.chat->inputText(), QString("anyone?"));
    }

    // The chips a workspace holds (its own copy of the pending attachments)
    // stay with the thread they were attached in when that workspace shows
    // another thread while the user is in another workspace.
    void aWorkspacesChipsStayWithTheirThreadWhenItShowsAnother()
    {
        ChatRig rig;
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* hana = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, hana));
        rig.environment->addPendingAttachment("/tmp/a.png");
        const QStringList heldByTheFirstWorkspace = rig.environment->pendingAttachments();

        auto other = rig.f.makeManager();
        other->loadOrganization(rig.f.orgFolder());
        RoutineExecution* olga = rig.openChatWith(other.get(), "ops/olga");
        rig.activate(other.get());
        QTRY_VERIFY(observes(*rig.chat, olga));
        // Meanwhile the first workspace shows another thread (the phone chose it).
        RoutineExecution* hers = rig.openChatWith(rig.f.manager.get(), "ops/olga");
        rig.environment->registerSessionManager(rig.f.manager.get());
        rig.environment->applyActiveWorkspace(rig.f.manager.get(), rig.f.project.path(), heldByTheFirstWorkspace, {}, false);
        QTRY_VERIFY(observes(*rig.chat, hers));
        QCOMPARE(rig.environment->pendingAttachments(), QStringList());

        rig.f.manager->setSelectedExecutionId(hana->id());
        QTRY_VERIFY(observes(*rig.chat, hana));
        QCOMPARE(rig.environment->pendingAttachments(), QStringList({"/tmp/a.png"}));
    }

    // A workspace whose folder changes tears its threads down and keeps its
    // copy of the chips: the ones of the thread that ended go with it, as its
    // text does, and never reach the thread the next folder shows.
    void theChipsOfAThreadEndedByAFolderChangeGoWithIt()
    {
        ChatRig rig;
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* hana = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, hana));
        rig.chat->setInputText("half a thought");
        rig.environment->addPendingAttachment("/tmp/a.png");

        // The workspace's copy of the chips is the environment's own here.
        auto next = rig.f.makeManager();
        rig.f.manager->tearDownThreads();
        rig.f.manager.reset();
        rig.environment->applyActiveWorkspace(nullptr, rig.f.project.path(), rig.environment->pendingAttachments(), {}, false);
        QTRY_COMPARE(rig.chat->inputText(), QString());

        next->loadOrganization(rig.f.orgFolder());
        RoutineExecution* olga = rig.openChatWith(next.get(), "ops/olga");
        rig.environment->registerSessionManager(next.get());
        rig.environment->applyActiveWorkspace(next.get(), rig.f.project.path(), rig.environment->pendingAttachments(), {}, false);
        QTRY_VERIFY(observes(*rig.chat, olga));
        QCOMPARE(rig.chat->inputText(), QString());
        QCOMPARE(rig.environment->pendingAttachments(), QStringList());
        rig.f.manager = std::move(next);
    }

    // The message list's empty state hears of an organization loaded into the
    // active workspace, and of a switch to a workspace without one.
    void theEmptyStateFollowsTheOrganizationAndTheWorkspace()
    {
        ChatRig rig;
        rig.activate(rig.f.manager.get());
        QTRY_VERIFY(rig.chatEnvironment->sessions());
        QVERIFY(!rig.chat->hasOrganization());
        QSignalSpy announced(rig.chat.get(), &ChatViewModel::organizationChanged);
        rig.f.load();
        QTRY_COMPARE(announced.size(), 1);
        QVERIFY(rig.chat->hasOrganization());

        auto bare = rig.f.makeManager();
        rig.activate(bare.get());
        QTRY_COMPARE(announced.size(), 2);
        QVERIFY(!rig.chat->hasOrganization());
    }

    // A call shows done only with a successful result: a Read refused for
    // permission shows failed, an unanswered one runs while its turn does and
    // shows stopped once the turn is stopped.
    void toolRowsShowWhetherEachCallSucceededFailedOrStopped()
    {
        ChatRig rig;
        rig.f.useRules({rule("sales/hana", "", {
            toolUse("ok", "Read", QJsonObject{{"file_path", "/p/notes.md"}}),
            toolResult("ok", "1\tnotes"),
            toolUse("refused", "Read", QJsonObject{{"file_path", "/etc/shadow"}}),
            toolResult("refused", "Claude requested permissions to read from /etc/shadow, but you haven't granted it yet.", true),
            toolUse("hanging", "Read", QJsonObject{{"file_path", "/p/big.md"}})})});
        rig.f.load();
        rig.activate(rig.f.manager.get());
        ChatMessageListModel list(rig.chat.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));

        rig.send("read them");
        QTRY_COMPARE_WITH_TIMEOUT(toolOutcomes(list), QString("completed ok; failed refused; running hanging"), 10000);
        QTRY_VERIFY(thread->isProcessing() && rig.chat->isProcessing());
        rig.chat->stopAgent();
        QTRY_COMPARE(toolOutcomes(list), QString("completed ok; failed refused; stopped hanging"));
    }

    // The user's Stop in the chat of a thread its caller waits on, then at
    // once a kill: the store already holds what the thread showed with the
    // notice of the stop, and the caller hears that the user stopped it.
    void aStopInTheChatIsKeptAtOnceAndToldToTheCaller()
    {
        ChatRig rig;
        const QJsonObject task{{"target", "Olga"}, {"context", "Count the boxes"}};
        rig.f.useRules({rule("sales/hana", "how many", {toolUse("r1", "mcp__velmo__RedirectToAgent", task), resultEvent("Asked Olga.")}),
                        rule("ops/olga", "Count the boxes",
                             {assistantText("Counting: aisle 1 has 20,"), QJsonObject{{"awaitFile", "never"}}})});
        rig.f.load();
        AgentSessionManager* manager = rig.f.manager.get();
        rig.activate(manager);
        RoutineExecution* hana = rig.openChatWith(manager, "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, hana));
        rig.send("how many boxes?");
        RoutineExecution* olga = nullptr;
        const auto olgaCounts = [&] {
            for (RoutineExecution* thread : manager->activeExecutions())
                if (thread->agent().id == "ops/olga")
                    olga = thread;
            return olga && hasTextMessage(*olga, MessageRole::assistant, "Counting: aisle 1 has 20,") && !hana->isProcessing();
        };
        VELMO_VERIFY_STEP("Olga's answer to Hana's task has begun", olgaCounts(), 15000);
        manager->setActiveAgent(olga->agent());
        manager->setSelectedExecutionId(olga->id());
        VELMO_VERIFY_STEP("the chat shows Olga's thread at work", observes(*rig.chat, olga) && rig.chat->isProcessing(), 5000);

        rig.chat->stopAgent();
        // A kill now: nothing after the Stop runs, what the store holds is what a restart shows.
        const auto lines = [](const QList<RichMessage>& messages) {
            QStringList shown;
            for (const RichMessage& message : messages)
                shown << rawValue(message.role) + ": " + message.textContent();
            return shown;
        };
        const QStringList onScreen = lines(olga->messages());
        auto opened = ObjectStore::open(rig.f.storage.store->filePath(),
                                        {&PersistedSession::modelSchema(), &PersistedMessage::modelSchema(),
                                         &PersistedAgentSession::modelSchema(), &PersistedWait::modelSchema()});
        QVERIFY2(opened, "the store does not open");
        ModelContext reader(*opened.value());
        const QStringList storedAtStop = lines(ThreadStore(&reader).latestMessages(olga->persistedId()));

        const QString told = "[Report from Olga] failed: the user stopped the thread";
        const auto reports = [&] {
            QStringList found;
            for (const RichMessage& message : hana->messages())
                if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
                    found << message.textContent();
            return found;
        };
        const bool heard = test::waitForStep("Hana hears of the end of Olga's answer", [&] { return !reports().isEmpty(); }, 15000);
        QStringList lost;
        if (storedAtStop != onScreen)
            lost << "a kill right after the Stop loses what Olga's thread showed; it showed:\n  " + onScreen.join("\n  ")
                        + "\nand the store held:\n  " + storedAtStop.join("\n  ");
        if (!heard)
            lost << "Hana never heard why Olga's answer did not come: she waits for it for ever";
        else if (reports() != QStringList{told})
            lost << "Hana heard \"" + reports().join("\", \"") + "\", not \"" + told + "\"";
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join("\n")));
    }

    // A Stop while a running thread's turn is under way shows one notice,
    // whichever tool runs it, and the stopped text does not come back into
    // the input: the stopped turn is not also reported as a failed send.
    void aStopShowsOneNoticeWhicheverToolRunsTheTurn_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::newRow("Claude") << AIProvider::claude;
        QTest::newRow("Codex") << AIProvider::codex;
    }
    void aStopShowsOneNoticeWhicheverToolRunsTheTurn()
    {
        QFETCH(AIProvider, provider);
        ChatRig rig;
        QTemporaryDir out;
        if (provider == AIProvider::codex) {
            test::installFakeTool(QStringLiteral("codex"));
            rig.f.environment.setProvider(AIProvider::codex);
            rig.f.environment.setProcessEnvironment(test::fakeToolEnvironment(QStringLiteral("secondHangs"), out.path()));
        } else {
            rig.f.useRules({rule("sales/hana", "work on", {assistantText("Done."), resultEvent("Done.")}, 300000)});
        }
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));
        rig.send("hello");
        QTRY_VERIFY_WITH_TIMEOUT(thread->isBooted() && !thread->isProcessing() && !rig.chat->isProcessing()
                                     && thread->messages().last().role == MessageRole::assistant,
                                 15000);

        rig.chat->setInputText(QStringLiteral("work on it"));
        bool sent = false;
        markWhenDone(rig.chat->sendMessage(), &sent);
        if (provider == AIProvider::codex)
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out.filePath("child")), 15000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(rig.f.turnsOf("sales/hana").size() == 2, 15000);
        QTRY_VERIFY(thread->isProcessing() && rig.chat->isProcessing());
        rig.chat->stopAgent();
        QTRY_VERIFY_WITH_TIMEOUT(sent, 15000);
        // Anything the ended send posted comes before what is posted now.
        bool flushed = false;
        QMetaObject::invokeMethod(rig.chat.get(), [&flushed] { flushed = true; }, Qt::QueuedConnection);
        VELMO_VERIFY_STEP("what the ended send posted has come", flushed, 5000);

        QStringList after;
        bool past = false;
        for (const RichMessage& message : thread->messages()) {
            if (past)
                after << message.textContent() + (message.status == MessageStatus::failed ? " (failed)" : "");
            past = past || (message.role == MessageRole::user && message.textContent() == QLatin1String("work on it"));
        }
        QCOMPARE(after, QStringList{QStringLiteral("Stopped by user. Send a message to continue.")});
        QVERIFY2(!rig.chat->hasError(), qPrintable(rig.chat->errorText()));
        QCOMPARE(rig.chat->inputText(), QString());
        QVERIFY(!rig.chat->isProcessing());
    }

    // Return pressed before the chat has heard that another thread became
    // active (an agent's number key and Return in one burst of keys, the
    // phone choosing a thread, a workspace switch) sends the shown thread's
    // input to no other thread: the input stays with its own thread.
    void aTurnSentAsTheActiveThreadChangesStaysWithItsThread_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another agent") << "agent";
        QTest::newRow("another thread chosen") << "thread";
        QTest::newRow("another workspace") << "workspace";
    }
    void aTurnSentAsTheActiveThreadChangesStaysWithItsThread()
    {
        QFETCH(QString, change);
        ChatRig rig;
        rig.f.load();
        rig.activate(rig.f.manager.get());
        auto other = rig.f.makeManager();
        other->loadOrganization(rig.f.orgFolder());
        RoutineExecution* elsewhere = rig.openChatWith(other.get(), "ops/olga");
        RoutineExecution* olga = rig.openChatWith(rig.f.manager.get(), "ops/olga");
        RoutineExecution* hana = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, hana));
        rig.chat->setInputText(QStringLiteral("for hana"));

        if (change == QLatin1String("agent"))
            rig.f.manager->createStandbySession(*rig.f.manager->agent("ops/olga"), false, true);
        else if (change == QLatin1String("thread"))
            rig.f.manager->setSelectedExecutionId(olga->id());
        else
            rig.activate(other.get());
        RoutineExecution* shown = change == QLatin1String("workspace") ? elsewhere : olga;
        rig.chat->sendMessage();

        QVERIFY(!hasTextMessage(*shown, MessageRole::user, QStringLiteral("for hana")));
        QVERIFY(!hasTextMessage(*hana, MessageRole::user, QStringLiteral("for hana")));
        QTRY_VERIFY(observes(*rig.chat, shown));
        QCOMPARE(rig.chat->inputText(), QString());
        if (change == QLatin1String("workspace"))
            rig.activate(rig.f.manager.get());
        rig.f.manager->setSelectedExecutionId(hana->id());
        QTRY_VERIFY(observes(*rig.chat, hana));
        QCOMPARE(rig.chat->inputText(), QStringLiteral("for hana"));
    }

    void aFailedBootGivesTheInputBackWithTheFailure()
    {
        ChatRig rig;
        QTemporaryDir emptyBin;
        QProcessEnvironment noTools;
        noTools.insert("PATH", emptyBin.path());
        noTools.insert("HOME", QDir::homePath());
        rig.f.environment.setProcessEnvironment(noTools);
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));

        rig.send("hello");
        QTRY_VERIFY_WITH_TIMEOUT(rig.chat->hasError(), 10000);
        QCOMPARE(rig.chat->errorText(), "Failed to send message: Could not boot agent: "
                                            + describe(AIServiceError::notInstalled(AIProvider::claude)));
        QCOMPARE(rig.chat->inputText(), QString("hello"));
        QTRY_VERIFY(!rig.chat->isProcessing());
        QVERIFY(!thread->isBooted());
        QCOMPARE(rig.f.manager->processGate()->activeSlots(), 0);
        QVERIFY(rig.f.turns().isEmpty());
    }

    // Switching the agent tool while the chat shows starts no agent and keeps
    // the chat's state; the panel only logs the switch.
    void aProviderSwitchIsOnlyLogged()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.chat.debug=true"));
        ChatRig rig;
        rig.f.load();
        rig.activate(rig.f.manager.get());
        RoutineExecution* thread = rig.openChatWith(rig.f.manager.get(), "sales/hana");
        QTRY_VERIFY(observes(*rig.chat, thread));
        test::LogCapture log;
        ChatPanelController panel;
        panel.setChat(rig.chat.get());
        panel.setChat(nullptr); // shown again: still one line per switch
        panel.setChat(rig.chat.get());
        const QString switched = QStringLiteral("[Chat] panel: Provider changed from Claude Code to OpenAI Codex");
        const QString ignored = QStringLiteral("[Chat] connect() ignored - waiting for user interaction");

        rig.environment->setSelectedProvider(AIProvider::codex);
        QTRY_COMPARE(log.count(ignored), 1);
        QCOMPARE(log.count(switched), 1);
        QVERIFY(log.indexOf(switched) < log.indexOf(ignored));
        rig.environment->setSelectedProvider(AIProvider::claude);
        QTRY_COMPARE(log.count(ignored), 2);
        QCOMPARE(log.count(QStringLiteral("[Chat] panel: Provider changed from OpenAI Codex to Claude Code")), 1);
        QVERIFY(!rig.chat->hasError());
        QVERIFY(!thread->isBooted());
        QVERIFY(rig.f.turns().isEmpty());
        QLoggingCategory::setFilterRules(QString());
    }

    // The user accepts the agent's request to listen, then presses Stop while
    // the microphone is still opening: nothing records and the bars show no
    // capture.
    void stoppingWhileTheMicrophoneStartsRecordsNothing()
    {
        QPointer<test::FakeAudioInput> mic;
        test::FakeAudioInput* room = nullptr;
        ChatRig rig([&mic, &room] {
            MeetingCaptureParts parts;
            parts.makeMic = [&mic](std::optional<QString>) {
                auto made = std::make_unique<test::FakeAudioInput>();
                made->holdStart = true;
                mic = made.get();
                return std::unique_ptr<AudioInput>(std::move(made));
            };
            parts.makeSystemAudio = [&room] {
                auto systemAudio = std::make_unique<test::FakeAudioInput>();
                room = systemAudio.get();
                return std::unique_ptr<AudioInput>(std::move(systemAudio));
            };
            parts.makeRecognizer = [](QString) { return std::make_unique<test::FakeRecognizer>(); };
            return parts;
        });
        ChatPanelController panel;
        RoutineExecution* thread = openChatAskingToListen(rig, panel);
        QVERIFY(thread);
        QVERIFY(panel.meetingListenPending());

        panel.startListening();
        QTRY_VERIFY(mic && mic->starts == 1);
        QVERIFY(panel.isMeetingMode()); // the meeting bar and its Stop show while the microphone opens
        panel.stopListening();
        QTRY_VERIFY(!panel.isMeetingMode());
        mic->releaseStart();

        const MeetingCaptureService& meeting = rig.environment->speech()->meeting();
        // Once the start has its answer it lets the microphone go, stream closed.
        QTRY_VERIFY(!mic);
        QVERIFY(!meeting.isCapturing());
        QVERIFY(!meeting.isStarting());
        QCOMPARE(meeting.recognitionPhase(), RecognitionPhase::idle);
        QVERIFY(!room); // no system audio was opened
        QVERIFY(!thread->isMeetingMode());
        QVERIFY(!panel.meetingListenPending());
        QVERIFY(!panel.isRecordingRoomAudio());
    }
};

VELMO_TEST_MAIN(TestChatOverSessions)
#include "tst_chat_over_sessions.moc"
