// The GUI thread's longest stall while a turn's tool floods its output, over
// the real session manager with a stand-in tool on PATH, as the user meets
// it: the chat's view model follows the thread and the chat's message list
// follows the view model, and the clock runs until the turn has ended and
// its last save (the batches of the result's save and the shown save after
// it) has run. The floods: 5,000 error lines, one 20 MB error line and 20,000
// one-line answers from `claude`, and 5,000 error events from `codex`. Its
// baseline is a bare QProcess reading the same bytes on the same event loop
// and dropping them: what reading them costs. A second table sends a
// one-line turn to a live thread of 20,000 messages, against the same turn in
// a thread of 20: a turn costs what it adds, not the thread's length.
// The goal is no stall over 100 ms (`longest_stall_ms`). A third sends 200
// turns (a tool call, its result and an answer of a few paragraphs) to one
// thread and prints the resident memory after 20 and after 200 turns beside
// the bytes of text those turns added: once caches are full it grows with
// what the thread holds, not without end.
#include "support/QtBenchmarkMain.h"
#include "SessionFixture.h"
#include "support/AwaitInto.h"
#include "support/PublicHostGuard.h"
#include "support/StallProbe.h"

#include "app/environment/AppChatEnvironment.h"
#include "app/environment/AppEnvironment.h"
#include "chat/ChatMessageListModel.h"
#include "chat/ChatViewModel.h"

#include <QGuiApplication>

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace velmo;

namespace {

QByteArray lines(int count, const std::function<QByteArray(int)>& line)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += line(i);
    return bytes;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray floodOf(int which)
{
    const QByteArray claudeEnd = json(resultEvent("after"));
    const QByteArray codexEnd = R"({"type":"turn.completed","usage":{"input_tokens":1,"output_tokens":1}})" "\n";
    switch (which) {
    case 0: return lines(5000, [](int i) { return "Error: step " + QByteArray::number(i) + " failed\n"; }) + claudeEnd;
    case 1: return "Error: " + QByteArray(20 * 1024 * 1024, 'e') + "\n" + claudeEnd;
    case 2: return lines(20000, [](int i) { return json(assistantText(QString("line %1").arg(i))); }) + claudeEnd;
    default:
        return lines(5000, [](int i) { return json({{"type", "error"}, {"message", QString("boom %1").arg(i)}}); })
            + codexEnd;
    }
}

// Runs `work` until `done`, ticking the event loop's clock: the longest gap
// between two turns of the loop, in milliseconds.
double longestStall(const std::function<void()>& work, const std::function<bool()>& done)
{
    StallProbe probe;
    work();
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return probe.longestMs();
}

// The session fixture's manager as the app's active workspace, with the
// chat's view model and message list following its active thread.
struct ChatFlood {
    SessionFixture f;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<AppChatEnvironment> chatEnvironment;
    std::unique_ptr<ChatViewModel> chat;
    std::unique_ptr<ChatMessageListModel> list;
    RoutineExecution* thread = nullptr;

    // The tool answers a turn with these bytes as they are.
    ChatFlood(const QByteArray& output, bool codex) : ChatFlood(codex, [&](const QString& rawPath) {
        QFile raw(rawPath);
        raw.open(QIODevice::WriteOnly);
        raw.write(output);
        raw.close();
        QJsonObject rule{{"contains", "go"}};
        if (codex)
            rule["rawFile"] = rawPath;
        else
            rule["events"] = QJsonArray{QJsonObject{{"rawFile", rawPath}}};
        return rule;
    }) {}
    // `claude` answers each turn with these events ($TURN: the turn's number).
    explicit ChatFlood(const QJsonArray& events)
        : ChatFlood(false, [&](const QString&) { return QJsonObject{{"contains", "go"}, {"events", events}}; }) {}

    ChatFlood(bool codex, const std::function<QJsonObject(const QString& rawPath)>& ruleFor)
    {
        const QJsonObject rule = ruleFor(f.tools.filePath("output.raw"));
        f.installFakeCodex();
        f.environment.setProvider(codex ? AIProvider::codex : AIProvider::claude);
        f.useRules({rule});
        AppEnvironmentParts parts;
        parts.settings = f.settings.get();
        parts.analytics = {};
        parts.releaseHosts = velmo::test::closedReleaseHosts();
        environment = std::make_unique<AppEnvironment>(std::move(parts));
        chatEnvironment = std::make_unique<AppChatEnvironment>(*environment, f.storage.context.get());
        chat = std::make_unique<ChatViewModel>(chatEnvironment.get(), f.storage.context.get());
        chatEnvironment->follow(chat.get());
        list = std::make_unique<ChatMessageListModel>(chat.get());
        f.load();
        environment->registerSessionManager(f.manager.get());
        environment->applyActiveWorkspace(f.manager.get(), f.project.path(), {}, {}, false);
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true));
        thread = f.manager->activeExecution();
    }

    // A live thread of `count` messages, shown and stored, before the turn.
    void holdMessages(int count)
    {
        QList<RichMessage> messages;
        for (int i = 0; i < count; ++i)
            messages.append(RichMessage::make(QString("message %1 of a long day").arg(i),
                                              i % 2 ? MessageRole::assistant : MessageRole::user, std::nullopt));
        thread->setMessages(messages);
        f.manager->saveThread(thread);
        QElapsedTimer limit;
        limit.start();
        while ((chat->messageCount() != count || list->count() == 0) && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    // The longest stall from the send until the turn has ended in the list and its saves have run.
    double sendStall()
    {
        std::optional<std::optional<TurnFailure>> sent;
        const int rowsBefore = list->count();
        return longestStall([&] { awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("go")), &sent); },
                            [&] {
                                return sent.has_value() && !thread->isProcessing() && !thread->isBooting()
                                    && !thread->hasPendingUpdate() && !chat->isProcessing()
                                    && list->count() > rowsBefore && !f.manager->hasUnwrittenThreads();
                            });
    }

    // Sends `count` turns, each once the one before has ended and been saved.
    void converse(int count)
    {
        for (int i = 0; i < count; ++i) {
            std::optional<std::optional<TurnFailure>> sent;
            const int messagesBefore = chat->messageCount();
            awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText(QString("go %1").arg(i))), &sent);
            QElapsedTimer limit;
            limit.start();
            while (!(sent.has_value() && !thread->isProcessing() && !thread->isBooting() && !thread->hasPendingUpdate()
                     && chat->messageCount() > messagesBefore && !f.manager->hasUnwrittenThreads())
                   && limit.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (limit.elapsed() >= 60000)
                qFatal("bench: turn %d did not end", i);
        }
    }
};

double residentMB()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double textMB(const QList<RichMessage>& messages, qsizetype from)
{
    qint64 bytes = 0;
    for (qsizetype i = from; i < messages.size(); ++i)
        for (const MessageContent& block : messages[i].content) {
            if (const auto* text = block.as<TextContent>())
                bytes += text->text.size() * 2;
            else if (const auto* result = block.as<ToolResultContent>())
                bytes += result->output.value_or(QString()).size() * 2;
        }
    return double(bytes) / (1024.0 * 1024.0);
}

QJsonArray workingTurn()
{
    const QString answer = QString("A paragraph of the answer to turn $TURN, with `code` and **words**. ").repeated(30);
    return {toolUse("call-$TURN", "Bash", {{"command", "ls -la"}}),
            toolResult("call-$TURN", QString("file-$TURN.txt\n").repeated(40)), assistantText(answer),
            resultEvent(answer)};
}

double sessionStall(int which)
{
    ChatFlood flood(floodOf(which), which == 3);
    return flood.sendStall();
}

QByteArray oneLineAnswer()
{
    return json(assistantText("one line")) + json(resultEvent("one line"));
}

double readingStall(int which)
{
    QTemporaryDir dir;
    QFile raw(dir.filePath("output.raw"));
    raw.open(QIODevice::WriteOnly);
    raw.write(floodOf(which));
    raw.close();
    QProcess cat;
    QObject::connect(&cat, &QProcess::readyReadStandardOutput, [&] { benchmark::DoNotOptimize(cat.readAllStandardOutput()); });
    bool finished = false;
    QObject::connect(&cat, &QProcess::finished, [&] { finished = true; });
    return longestStall([&] { cat.start("cat", {raw.fileName()}); }, [&] { return finished; });
}

void BM_FloodStall(benchmark::State& state)
{
    const int which = int(state.range(0));
    for (auto _ : state) {
        state.counters["longest_stall_ms"] = sessionStall(which);
        state.counters["baseline_longest_stall_ms"] = readingStall(which);
    }
}

BENCHMARK(BM_FloodStall)->ArgName("flood")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// A one-line turn in a live thread of 20,000 messages, against the same turn in one of 20.
void BM_OneLineTurnInLongThread(benchmark::State& state)
{
    for (auto _ : state) {
        ChatFlood longThread(oneLineAnswer(), false);
        longThread.holdMessages(20000);
        state.counters["longest_stall_ms"] = longThread.sendStall();
        ChatFlood shortThread(oneLineAnswer(), false);
        shortThread.holdMessages(20);
        state.counters["baseline_longest_stall_ms"] = shortThread.sendStall();
    }
}
BENCHMARK(BM_OneLineTurnInLongThread)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResidentMemoryOverTurns(benchmark::State& state)
{
    for (auto _ : state) {
        ChatFlood day(workingTurn());
        const double rss0 = residentMB();
        day.converse(20);
        const qsizetype after20 = day.chat->messageCount();
        const double rss20 = residentMB();
        day.converse(180);
        const double rss200 = residentMB();
        state.counters["rss_before_MB"] = rss0;
        state.counters["rss_after_20_turns_MB"] = rss20;
        state.counters["rss_after_200_turns_MB"] = rss200;
        state.counters["growth_MB"] = rss200 - rss20;
        state.counters["text_added_MB"] = textMB(day.chat->messages(), after20);
        state.counters["list_rows"] = day.list->count();
    }
}
BENCHMARK(BM_ResidentMemoryOverTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // 0: 5,000 claude error lines; 1: a 20 MB error line; 2: 20,000 answers; 3: 5,000 codex error events.
    // The chat's environment asks loopback hosts only.
    velmo::test::guardPublicHosts();
    return runGuiBenchmarks<QGuiApplication>(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
