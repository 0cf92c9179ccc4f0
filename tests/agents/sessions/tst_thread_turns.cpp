// Every road a message takes to a thread's agent, with either tool: each turn
// reaches a tool session that holds its own thread's conversation, or is
// given exactly that thread's earlier messages, each once, in order, and
// nothing sent after it. The stand-in tools record every turn they are sent.
#include "SessionFixture.h"

#include "../../relay/FakeRelayLinks.h"
#include "../../relay/PhoneKey.h"
#include "app/ContentHosting.h"
#include "app/environment/AppEnvironment.h"
#include "relay/DeviceAllowlist.h"
#include "relay/MobileRelayHandler.h"
#include "relay/SessionManagerRelayLink.h"
#include "support/AwaitInto.h"
#include "support/PublicHostGuard.h"

#include <QQmlEngine>
#include <QRegularExpression>

using namespace velmo;

namespace {

struct RecordedTurn {
    QString tool; // "codex", or "" for the stand-in `claude`
    QString thread;
    QString session;
    QString text;
    int turnOfProcess = 1;
    bool resumed = false; // the process was started on a stored session
};

QList<RecordedTurn> recordedTurns(const SessionFixture& f)
{
    QList<RecordedTurn> turns;
    for (const QJsonObject& turn : f.turns())
        turns.append({turn["tool"].toString(), turn["thread"].toString(), turn["session"].toString(), turn["text"].toString(),
                      turn["turn"].toInt(), turn["args"].toVariant().toStringList().contains("--resume")});
    return turns;
}

// What someone sent the thread's agent: its user and system messages.
QList<RichMessage> sentMessages(const RoutineExecution& thread)
{
    QList<RichMessage> sent;
    for (const RichMessage& message : thread.messages())
        if (message.role == MessageRole::user || message.role == MessageRole::system)
            sent.append(message);
    return sent;
}

// Each sent message ends in a word of its own; the stand-in Codex names it in its answer.
QString wordOf(const QString& text)
{
    return text.trimmed().split(QRegularExpression("\\s+")).last();
}

QStringList sentWords(const RoutineExecution& thread)
{
    QStringList words;
    for (const RichMessage& message : sentMessages(thread))
        words << wordOf(message.textContent());
    return words;
}

// The history a turn for `sent` is to carry: the messages before it, and the
// answers after it to messages before it (a turn that waited for an earlier one).
QString expectedHistory(const RoutineExecution& thread, const RichMessage& sent)
{
    const QList<RichMessage>& messages = thread.messages();
    qsizetype at = 0;
    while (at < messages.size() && messages[at].id != sent.id)
        ++at;
    QStringList earlierWords;
    QString lines;
    auto add = [&](const RichMessage& message) {
        // An error row was shown to the user; the agent never said it.
        if (message.textContent().isEmpty() || (message.role == MessageRole::assistant && message.status == MessageStatus::failed))
            return;
        lines += (message.role == MessageRole::user ? "User: " : "Assistant: ") + message.textContent() + "\n";
    };
    for (qsizetype i = 0; i < at; ++i) {
        add(messages[i]);
        if (messages[i].role == MessageRole::user || messages[i].role == MessageRole::system)
            earlierWords << wordOf(messages[i].textContent());
    }
    for (qsizetype i = at + 1; i < messages.size(); ++i)
        if (messages[i].role == MessageRole::assistant && earlierWords.contains(wordOf(messages[i].textContent())))
            add(messages[i]);
    return "Previous conversation:\n" + lines + "\nCurrent request:\nUser: ";
}

// Why the thread's turns break the rule; empty when they keep it.
QString brokenTurns(const SessionFixture& f, const RoutineExecution& thread)
{
    const QList<RecordedTurn> all = recordedTurns(f);
    QList<RecordedTurn> turns;
    for (const RecordedTurn& turn : all)
        if (turn.thread == thread.persistedId())
            turns.append(turn);
    const QList<RichMessage> sent = sentMessages(thread);
    if (turns.size() != sent.size()) {
        QStringList turnWords;
        for (const RecordedTurn& turn : turns)
            turnWords << wordOf(turn.text);
        return QString("%1 messages sent (%2), %3 turns reached the tool (%4)")
            .arg(sent.size()).arg(sentWords(thread).join(' ')).arg(turns.size()).arg(turnWords.join(' '));
    }
    for (qsizetype k = 0; k < turns.size(); ++k) {
        const RecordedTurn& turn = turns[k];
        const QString word = wordOf(sent[k].textContent());
        if (turn.text.count(word) != 1)
            return QString("turn %1 holds \"%2\" %3 times: %4").arg(k + 1).arg(word).arg(turn.text.count(word)).arg(turn.text);
        if (turn.text.startsWith("Previous conversation:\n")) {
            const QString expected = expectedHistory(thread, sent[k]);
            if (!turn.text.startsWith(expected))
                return QString("turn %1 carries\n%2\ninstead of\n%3").arg(k + 1).arg(turn.text, expected);
            continue;
        }
        if (k == 0)
            continue; // nothing was said before it
        if (turn.turnOfProcess == 1 && !turn.resumed)
            return QString("turn %1 began a fresh session without the conversation: %2").arg(k + 1).arg(turn.text);
        // Without a history the turn goes on in a session this thread began
        // (or gave its conversation), with the same tool, and only this thread's.
        qsizetype first = k;
        while (first > 0 && turns[first - 1].session == turn.session && turns[first - 1].tool == turn.tool)
            --first;
        if (first == k)
            return QString("turn %1 went to session %2 without the conversation: %3").arg(k + 1).arg(turn.session, turn.text);
        if (first > 0 && !turns[first].text.startsWith("Previous conversation:\n"))
            return QString("turn %1 went to session %2, begun without the conversation").arg(k + 1).arg(turn.session);
        for (const RecordedTurn& other : all)
            if (other.session == turn.session && other.thread != thread.persistedId())
                return QString("turn %1 went to session %2, which also holds thread %3").arg(k + 1).arg(turn.session, other.thread);
    }
    return {};
}

bool settled(const QList<RoutineExecution*>& threads)
{
    return std::none_of(threads.cbegin(), threads.cend(),
                        [](const RoutineExecution* t) { return t->isProcessing() || t->isBooting(); });
}

ThreadTurn meetingLine(const QString& text)
{
    ThreadTurn turn;
    turn.message = RichMessage::make("[USER]: " + text, MessageRole::user, std::nullopt);
    turn.message.isAudioMessage = true;
    turn.text = turn.message.textContent();
    return turn;
}

ThreadTurn stopSummary(const QString& ending)
{
    ThreadTurn turn;
    turn.text = "[SYSTEM]: Meeting capture stopped. 3 user segments, 0 room segments " + ending;
    turn.message = RichMessage::make(turn.text, MessageRole::system, std::nullopt);
    return turn;
}

ThreadTurn withFile(const QString& text, const QString& file)
{
    ThreadTurn turn = ThreadTurn::userText(text);
    turn.files = {file};
    turn.listedText = text + "\n\n[Attached files:\n" + file + "]";
    return turn;
}

struct Rig {
    SessionFixture f;
    explicit Rig(AIProvider provider, const QJsonArray& rules = {})
    {
        f.installFakeCodex();
        f.environment.setProvider(provider);
        f.useRules(rules);
        f.load();
    }
    RoutineExecution* standby(const QString& agentId)
    {
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent(agentId), true, true));
        return f.manager->activeExecution();
    }
    // Sends the turn and waits until every thread has settled.
    bool send(RoutineExecution* thread, ThreadTurn turn)
    {
        std::optional<std::optional<TurnFailure>> done;
        awaitInto(f.manager->sendTurn(thread, std::move(turn)), &done);
        return QTest::qWaitFor([&] { return done.has_value() && settled(f.manager->activeExecutions()); }, 20000);
    }
    bool settle()
    {
        return QTest::qWaitFor([&] { return settled(f.manager->activeExecutions()); }, 20000);
    }
    void restart()
    {
        f.manager.reset();
        f.storage.reopen();
        f.manager = f.makeManager();
        f.manager->setModelContext(f.storage.context.get());
        f.load();
    }
    RoutineExecution* thread(const QString& persistedId) const { return f.manager->executionByPersistedId(persistedId); }
};

// A phone paired with the relay's handler over the real session manager: its
// messages take the road a phone's take, to the thread the app has open.
struct Phone {
    explicit Phone(AgentSessionManager* manager)
        : settings(dir.filePath("settings.json"))
        , allowlist(settings)
        , link(manager)
        , handler(&links, &allowlist)
    {
        allowlist.load();
        handler.setConnectionToken(QStringLiteral("token"));
        handler.setApprover([](const DeviceApprovalRequest&, std::function<void(bool)> answer) { answer(true); });
        links.realSessions = &link;
    }
    QJsonObject call(const QString& method, const QJsonObject& params)
    {
        MobileRPCRequest request{QStringLiteral("2.0"), method, params, QString::number(++calls), {}, {}, {}};
        std::optional<MobileRPCResponse> response;
        awaitInto(handler.handleRequest(request, QStringLiteral("phone")), &response);
        return QTest::qWaitFor([&] { return response.has_value(); }, 20000) ? response->toJson() : QJsonObject{};
    }
    // Paired, then the message sent as the phone's chat sends it.
    bool send(const QString& text)
    {
        const QJsonObject hello = call("auth.handshake", {{"token", "token"}, {"deviceId", "PHONE-1"}, {"publicKey", key.publicKeyBase64()}});
        const QString challenge = hello.value("result").toObject().value("challenge").toString();
        call("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", key.sign(challenge)}});
        return call("chat.sendMessage", {{"message", text}}).value("result").toObject().value("status").toString() == "sent";
    }

    QTemporaryDir dir;
    SettingsStore settings;
    DeviceAllowlist allowlist;
    SessionManagerRelayLink link;
    test::FakeRelayLinks links;
    MobileRelayHandler handler;
    test::PhoneKey key;
    int calls = 0;
};

// The app's content hosting over an environment whose active workspace is the
// rig's, another workspace having been active before it: a prompt takes the
// road the browser overlay's takes (the hosting's port to the user's agent),
// to the thread the app has open.
struct ContentHandOff {
    explicit ContentHandOff(SessionFixture& f) : environment(parts(f)), earlier(f.makeManager()), hosting(engine)
    {
        earlier->setProjectDirectoryURL(earlierProject.path());
        environment.registerSessionManager(earlier.get());
        environment.applyActiveWorkspace(earlier.get(), earlierProject.path(), {}, {}, false);
        hosting.setEnvironment(&environment);
        environment.registerSessionManager(f.manager.get());
        environment.applyActiveWorkspace(f.manager.get(), f.project.path(), {}, {}, false);
    }
    static AppEnvironmentParts parts(SessionFixture& f)
    {
        AppEnvironmentParts parts;
        parts.settings = f.settings.get();
        parts.analytics = {};
        parts.releaseHosts = test::closedReleaseHosts();
        return parts;
    }
    // Handed to the agent, as the overlay's Analyze hands its prompt: why it
    // was not sent, else empty.
    QString send(const QString& prompt)
    {
        std::optional<AgentHandOffResult> result;
        awaitInto(hosting.overlayPorts().sendToActiveAgent(prompt), &result);
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
            return "the hand-off did not end within 20 s";
        if (result->outcome != AgentHandOff::sent)
            return QString("the hand-off ended with outcome %1 (%2)").arg(int(result->outcome)).arg(result->description);
        return {};
    }

    AppEnvironment environment;
    QTemporaryDir earlierProject;
    std::unique_ptr<AgentSessionManager> earlier;
    QQmlEngine engine;
    ContentHosting hosting;
};

QJsonObject routingCall(const QString& tool, const QJsonObject& input)
{
    return QJsonObject{{"type", "item.started"},
                       {"item", QJsonObject{{"id", "item_call"}, {"type", "mcp_tool_call"}, {"server", "velmo"},
                                            {"tool", tool}, {"arguments", input}, {"status", "in_progress"}}}};
}

// Hana's turn that says `word` calls the routing tool, with either tool.
QJsonArray routingRules(const QString& word, const QString& tool, const QJsonObject& input)
{
    const QJsonObject claudeRule = rule("sales/hana", word, {toolUse("r1", "mcp__velmo__" + tool, input), resultEvent("Sent on.")});
    QJsonObject codexRule{{"agent", "sales/hana"}, {"contains", word}, {"codexEvents", QJsonArray{routingCall(tool, input)}}};
    return {claudeRule, codexRule};
}

} // namespace

class TestThreadTurns : public QObject {
    Q_OBJECT

private slots:
    void everyTurnCarriesItsOwnConversationOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<AIProvider>("provider");
        const QStringList paths{"chat",          "chat with a file", "phone",         "content hand-off",
                                "content hand-off while booting", "meeting lines", "meeting line while booting", "meeting summary", "redirect",
                                "chain step",    "routine run", "restored to another agent", "provider switch",
                                "failed start"};
        for (const QString& path : paths)
            for (AIProvider provider : kAllProviders)
                QTest::newRow(qPrintable(path + " / " + rawValue(provider))) << path << provider;
    }

    void everyTurnCarriesItsOwnConversationOnce()
    {
        QFETCH(QString, path);
        QFETCH(AIProvider, provider);
        QJsonArray rules;
        // Rules that match a first turn only: later turns carry it in their history.
        const QString firstTurn = "First Message\nfirst alpha";
        if (path == "redirect")
            rules = routingRules(firstTurn, "RedirectToAgent", {{"target", "Olga"}, {"context", "count the boxes bravo"}});
        if (path == "chain step")
            rules = routingRules(firstTurn,"ChainAgents",
                                 {{"steps", QJsonArray{QJsonObject{{"target", "Olga"}, {"context", "tally bravo"}}}}});
        if (path == "meeting lines") // the first line is answered slowly: the next two wait for it
            rules = {QJsonObject{{"agent", "sales/hana"}, {"contains", "bravo"}, {"delayMs", 800}, {"codexEvents", QJsonArray{}}},
                     rule("sales/hana", "bravo", {assistantText("heard bravo"), resultEvent("heard bravo")}, 800)};
        if (path == "failed start") // the tool ends with an error before it answers the first message
            rules = {QJsonObject{{"agent", "sales/hana"}, {"contains", firstTurn}, {"exit", 1}, {"events", QJsonArray{}}}};
        Rig rig(provider, rules);
        // The roads that choose the thread themselves have the open thread among others, neither first nor last.
        const bool choosesThread = path == "phone" || path.startsWith("content hand-off");
        if (choosesThread)
            rig.standby("sales/rex");
        RoutineExecution* hana = rig.standby("sales/hana");
        const QString hanaId = hana->persistedId();
        QStringList broken;
        auto check = [&](const RoutineExecution* thread) {
            if (!thread)
                broken << "a thread went missing";
            else if (const QString why = brokenTurns(rig.f, *thread); !why.isEmpty())
                broken << thread->agent().name + ": " + why;
        };

        if (path == "restored to another agent") {
            // Rex's conversation, archived; Hana talks in a thread of her own;
            // Rex leaves, and his conversation comes back under Hana.
            RoutineExecution* rex = rig.standby("sales/rex");
            QVERIFY(rig.send(rex, ThreadTurn::userText("remember alpha")));
            QVERIFY(rig.send(hana, ThreadTurn::userText("hana's own golf")));
            const QString rexId = rex->persistedId();
            rig.f.manager->finalizeExecution(rex, FinalizationReason::userArchived);
            rig.f.write(".velmo/organization/sales/_agents.md", "# Agents\n## Hana\nLeads sales\n");
            rig.restart();
            const auto archived = rig.f.manager->fetchArchivedSessions(std::nullopt, 20);
            QCOMPARE(archived.size(), 1);
            rig.f.manager->restoreArchivedSession(archived.first());
            RoutineExecution* restored = rig.thread(rexId);
            QVERIFY(restored);
            QCOMPARE(restored->agent().id, QString("sales/hana"));
            QVERIFY(rig.send(restored, ThreadTurn::userText("recall bravo")));
            // Rex's session speaks as Rex: Hana starts one of her own, given the conversation.
            const QList<RecordedTurn> turns = recordedTurns(rig.f);
            QVERIFY(turns.last().thread == rexId);
            QVERIFY2(turns.last().text.startsWith("Previous conversation:\n")
                         && turns.last().text.contains("Current request:\nUser: # Identity\nYou are Hana"),
                     qPrintable(turns.last().text.left(300)));
            check(restored);
            check(rig.thread(hanaId));
        } else if (path == "provider switch") {
            // Begun with one tool, the thread goes on with the other.
            QVERIFY(rig.send(hana, ThreadTurn::userText("begin alpha")));
            rig.f.environment.setProvider(provider == AIProvider::claude ? AIProvider::codex : AIProvider::claude);
            rig.restart();
            QVERIFY(rig.send(rig.thread(hanaId), ThreadTurn::userText("continue bravo")));
            QVERIFY(rig.send(rig.thread(hanaId), ThreadTurn::userText("and charlie")));
            check(rig.thread(hanaId));
        } else if (path == "failed start") {
            rig.send(hana, ThreadTurn::userText("first alpha"));
            QVERIFY(rig.settle());
            QVERIFY(rig.send(hana, ThreadTurn::userText("then bravo")));
            QVERIFY(rig.send(hana, ThreadTurn::userText("and charlie")));
            check(hana);
        } else if (path == "routine run") {
            const auto brief = rig.f.routine("Brief");
            QVERIFY(brief);
            rig.f.manager->dispatchRoutine(*brief);
            QTRY_VERIFY_WITH_TIMEOUT(rig.f.turnsOf("sales/rex").size() == 1, 20000);
            QVERIFY(rig.settle());
            QList<RoutineExecution*> runs;
            for (RoutineExecution* thread : rig.f.manager->activeExecutions())
                if (thread->routine())
                    runs.append(thread);
            QCOMPARE(runs.size(), 1);
            // The run shows what it was asked, and that is what its tool was sent.
            QCOMPARE(sentMessages(*runs.first()).size(), 1);
            QVERIFY(sentMessages(*runs.first()).first().textContent().startsWith("# Routine: Brief"));
            check(runs.first());
        } else {
            // A message while the thread's first turn still boots goes to that boot's process.
            const bool whileBooting = path.endsWith("while booting");
            std::optional<std::optional<TurnFailure>> first;
            if (whileBooting) {
                awaitInto(rig.f.manager->sendTurn(hana, ThreadTurn::userText("first alpha")), &first);
                QVERIFY(hana->isBooting());
            } else {
                QVERIFY(rig.send(hana, ThreadTurn::userText("first alpha")));
            }
            if (choosesThread) {
                rig.standby("ops/olga");
                rig.f.manager->setSelectedExecutionId(hana->id());
            }
            if (path == "meeting line while booting") {
                QVERIFY(rig.send(hana, meetingLine("line bravo")));
            } else if (path == "chat") {
                QVERIFY(rig.send(hana, ThreadTurn::userText("second bravo")));
            } else if (path == "chat with a file") {
                rig.f.write("notes.txt", "n");
                QVERIFY(rig.send(hana, withFile("look at bravo", rig.f.project.filePath("notes.txt"))));
            } else if (path == "phone") {
                Phone phone(rig.f.manager.get());
                QVERIFY(rig.f.manager->activeExecution() == hana);
                QVERIFY(phone.send(path + " bravo"));
                QVERIFY(rig.settle());
            } else if (path.startsWith("content hand-off")) {
                ContentHandOff content(rig.f);
                QVERIFY(rig.f.manager->activeExecution() == hana);
                QVERIFY(!whileBooting || hana->isBooting());
                const QString notSent = content.send(path + " bravo");
                QVERIFY2(notSent.isEmpty(), qPrintable(notSent));
                QVERIFY(rig.settle());
            } else if (path == "meeting lines") {
                std::optional<std::optional<TurnFailure>> first, second;
                awaitInto(rig.f.manager->sendTurn(hana, meetingLine("line bravo")), &first);
                QTest::qWait(100);
                awaitInto(rig.f.manager->sendTurn(hana, meetingLine("line charlie")), &second);
                QVERIFY(rig.send(hana, meetingLine("line delta")));
                QTRY_VERIFY_WITH_TIMEOUT(first && second && rig.settle(), 20000);
            } else if (path == "meeting summary") {
                QVERIFY(rig.send(hana, meetingLine("line bravo")));
                QVERIFY(rig.send(hana, stopSummary("captured.")));
            } else if (path == "redirect" || path == "chain step") {
                // The child's task and the report back to Hana are turns like any other.
                QTRY_VERIFY_WITH_TIMEOUT(rig.f.turnsOf("sales/hana").size() == 2, 20000);
                QVERIFY(rig.settle());
                RoutineExecution* olga = nullptr;
                for (RoutineExecution* thread : rig.f.manager->activeExecutions())
                    if (thread->agent().id == "ops/olga")
                        olga = thread;
                QVERIFY(olga);
                if (path == "redirect")
                    QVERIFY(rig.send(olga, ThreadTurn::userText("then charlie")));
                check(olga);
            }
            if (whileBooting)
                QTRY_VERIFY_WITH_TIMEOUT(first && rig.settle(), 20000);
            // These roads choose the thread themselves: the one the app has open, given the message once, and no other.
            if (choosesThread)
                for (const RoutineExecution* thread : rig.f.manager->activeExecutions()) {
                    const QString shown = sentWords(*thread).join(' ');
                    if (thread == hana && shown != "alpha bravo")
                        broken << "Hana's thread was sent " + shown + " instead of alpha bravo";
                    else if (thread != hana && !shown.isEmpty())
                        broken << thread->agent().name + "'s thread was sent " + shown;
                }
            // The same after a restart.
            rig.restart();
            QVERIFY(rig.send(rig.thread(hanaId), ThreadTurn::userText("after restart zulu")));
            check(rig.thread(hanaId));
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join("\n")));
    }

    // A long thread tells a new tool session the same before and after a
    // restart, which loads only its newest messages: the newest whole
    // messages that fit, and how many earlier ones were left out.
    void aLongHistoryIsBoundedAliveAndRestored_data()
    {
        QTest::addColumn<AIProvider>("provider");
        for (AIProvider provider : kAllProviders)
            QTest::newRow(qPrintable(rawValue(provider))) << provider;
    }

    void aLongHistoryIsBoundedAliveAndRestored()
    {
        QFETCH(AIProvider, provider);
        QStringList prompts;
        for (const bool restarted : {false, true}) {
            Rig rig(provider);
            RoutineExecution* hana = rig.standby("sales/hana");
            QList<RichMessage> messages;
            for (int i = 0; i < 300; ++i) {
                RichMessage message = RichMessage::make(QString("message %1 ").arg(i) + QString(900, 'x'),
                                                        i % 2 ? MessageRole::assistant : MessageRole::user, std::nullopt);
                message.id = QString("long-%1").arg(i);
                message.timestamp = QDateTime::currentDateTimeUtc().addSecs(i - 1000);
                messages.append(message);
            }
            hana->setMessages(messages);
            rig.f.manager->saveThread(hana);
            const QString id = hana->persistedId();
            if (restarted)
                rig.restart();
            ThreadTurn turn = ThreadTurn::userText("now omega");
            turn.message.id = "the-turn";
            QVERIFY(rig.send(rig.thread(id), turn));
            const auto turns = rig.f.turnsOf("sales/hana");
            QCOMPARE(turns.size(), 1);
            // The briefing names each rig's own folders: the history before the request is compared.
            const QString text = turns.first()["text"].toString();
            prompts << text.left(text.indexOf("\nCurrent request:"));
        }
        QCOMPARE(prompts[1], prompts[0]);
        const QString& prompt = prompts[0];
        QVERIFY2(prompt.size() < kHistoryCharacterBudget + 20000, qPrintable(QString::number(prompt.size())));
        // The newest whole messages, the oldest of them named by the line that counts the rest.
        const QRegularExpressionMatch leftOut = QRegularExpression("\\((\\d+) earlier messages left out\\)\n(User|Assistant): message (\\d+) ").match(prompt);
        QVERIFY2(leftOut.hasMatch(), qPrintable(prompt.left(300)));
        QCOMPARE(leftOut.captured(1).toInt(), leftOut.captured(3).toInt());
        QVERIFY(prompt.contains("Assistant: message 299 "));
        QVERIFY(!prompt.contains("now omega"));
    }
};

VELMO_TEST_MAIN(TestThreadTurns)
#include "tst_thread_turns.moc"
