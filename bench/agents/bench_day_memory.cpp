// The app's resident memory over a working day in one thread, as the user
// meets it: turns sent from the chat's input through the chat's view model and
// the session manager to a stand-in `claude` (a tool call, its result and an
// answer of paragraphs, code blocks and a list), every tenth with a pasted
// text, while the chat's real message list (its QML view, in a window on a
// private display) follows the thread at its newest row. It prints the
// resident set after 20 and after 200 turns, the growth per turn, the heap
// the allocator holds in use at each point (what the process still owns, not
// what the allocator keeps in its free lists) and the text those turns added
// (what the thread itself must hold). Once the caches are full the growth per
// turn is what the thread holds of the turn, not more. Rows `view:0` are the
// view model and the list model alone, `view:1` add the list's QML view;
// `sections:1` answers in about 2,500 characters, `sections:6` in about
// 15,000 (a long explanation); `threads3:1` spreads the day over three
// agents' threads, each turn to the next, with a `/compact` of the thread
// shown every 20th turn: what the threads hold stays bounded, so the growth
// per turn is whatever else the day leaves behind. It runs on a private
// display of its own. Each turn must end in its answer, completed, with no
// error shown, or the bench stops and says which turn. On the three threads'
// day with the view it also times each switch to another thread until the
// window has drawn it (`switch_to_frame_*`) and the event loop's longest wait
// in it (`switch_longest_stall_ms`; the first 20 turns, which build each kind
// of row's view for the first time, apart).
#include "support/QtBenchmarkMain.h"
#include "support/PrivateDisplay.h"
#include "SessionFixture.h"
#include "support/PublicHostGuard.h"
#include "support/StallProbe.h"

#include "app/environment/AppChatEnvironment.h"
#include "app/environment/AppEnvironment.h"
#include "chat/ChatMessageListModel.h"
#include "chat/ChatViewModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)

using namespace velmo;

namespace {

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The bytes the allocator has handed out and not had back, over every arena.
double heapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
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

// An answer of four paragraphs, a code block and a list (`sections` times
// over: 1 is about 2,500 characters, 6 about 15,000, a long explanation).
QJsonArray workingTurn(int sections)
{
    const QString paragraph = QStringLiteral("A paragraph of the answer to turn $TURN, with `code` and **words**. ").repeated(8);
    QString answer;
    for (int i = 0; i < sections; ++i)
        answer += paragraph + "\n\n" + paragraph + "\n\n```cpp\nint turn$TURN_" + QString::number(i)
            + "() { return $TURN; }\n```\n\n" + paragraph + "\n\n- a point of turn $TURN\n- another point\n\n"
            + paragraph + "\n\n";
    return {toolUse("call-$TURN", "Bash", {{"command", "ls -la"}}),
            toolResult("call-$TURN", QStringLiteral("file-$TURN.txt\n").repeated(40)), assistantText(answer),
            resultEvent(answer)};
}

// The app's chat over the session fixture's workspace: the view model, and
// either the list model alone or the list's QML view in a shown window.
struct WorkingDay {
    SessionFixture f;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<AppChatEnvironment> chatEnvironment;
    std::unique_ptr<ChatViewModel> chat;
    std::unique_ptr<ChatMessageListModel> list;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
    RoutineExecution* thread = nullptr;
    // A day of three threads: each turn goes to the next agent's thread, and
    // every 20th turn of the day is a `/compact` of the thread shown instead.
    bool threeThreads = false;

    WorkingDay(bool withView, int sections, bool threeThreads) : threeThreads(threeThreads)
    {
        f.useRules({QJsonObject{{"contains", "go"}, {"events", workingTurn(sections)}}});
        AppEnvironmentParts parts;
        parts.settings = f.settings.get();
        parts.analytics = {};
        parts.releaseHosts = velmo::test::closedReleaseHosts();
        environment = std::make_unique<AppEnvironment>(std::move(parts));
        chatEnvironment = std::make_unique<AppChatEnvironment>(*environment, f.storage.context.get());
        chat = std::make_unique<ChatViewModel>(chatEnvironment.get(), f.storage.context.get());
        chatEnvironment->follow(chat.get());
        if (withView)
            showView();
        else
            list = std::make_unique<ChatMessageListModel>(chat.get());
        f.load();
        environment->registerSessionManager(f.manager.get());
        environment->applyActiveWorkspace(f.manager.get(), f.project.path(), {}, {}, false);
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true));
        thread = f.manager->activeExecution();
    }

    void showView()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(engine.get());
        window = std::make_unique<QQuickWindow>();
        window->resize(520, 900);
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Chat/MessageListView.qml")));
        view.reset(component.createWithInitialProperties(
            {{"chat", QVariant::fromValue<QObject*>(chat.get())}, {"width", 520}, {"height", 900}}));
        auto* item = qobject_cast<QQuickItem*>(view.get());
        if (!item)
            qFatal("bench: the message list did not load: %s", qPrintable(component.errorString()));
        item->setParentItem(window->contentItem());
        window->show();
    }

    // The list's delegates alive now (0 for the model alone).
    int delegates() const
    {
        if (!view)
            return 0;
        auto* list = view->property("listView").value<QQuickItem*>();
        auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        return content ? int(content->childItems().size()) : 0;
    }

    int rows() const
    {
        if (list)
            return list->count();
        return view->property("messageModel").value<QObject*>()->property("count").toInt();
    }

    // The user's `/compact` of the thread shown, typed and confirmed.
    void compact()
    {
        chat->setInputText(QStringLiteral("/compact"));
        QCoro::waitFor(chat->confirmSlashSelection());
        QElapsedTimer limit;
        limit.start();
        while ((f.manager->hasUnwrittenThreads() || chat->messageCount() > ChatViewModel::kCompactKeep + 1)
               && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (chat->messageCount() > ChatViewModel::kCompactKeep + 1)
            qFatal("bench: /compact left %lld messages", qlonglong(chat->messageCount()));
    }

    // Sends `count` turns from the input, each once the one before has ended, shown and saved.
    void converse(int count)
    {
        static const char* const agents[] = {"sales/hana", "sales/rex", "ops/olga"};
        for (int i = 0; i < count; ++i) {
            ++m_turns;
            if (threeThreads) {
                switchTo(*f.manager->agent(QString::fromLatin1(agents[m_turns % 3])));
                thread = f.manager->activeExecution();
                if (m_turns % 20 == 0 && chat->messageCount() > ChatViewModel::kCompactKeep) {
                    compact();
                    continue;
                }
            }
            const int messagesBefore = chat->messageCount();
            const QString lastBefore = chat->messages().isEmpty() ? QString() : chat->messages().constLast().id;
            chat->setInputText(QStringLiteral("go %1").arg(m_turns));
            if (m_turns % 10 == 9)
                chat->addPastedTextClip(QStringLiteral("a pasted line of a log, %1\n").arg(i).repeated(60));
            bool sent = false;
            [](ChatViewModel* chat, bool* sent) -> QCoro::Task<> {
                co_await chat->sendMessage();
                *sent = true;
            }(chat.get(), &sent);
            QElapsedTimer limit;
            limit.start();
            while (!(sent && !thread->isProcessing() && !thread->isBooting() && !thread->hasPendingUpdate()
                     && !chat->isProcessing() && chat->messageCount() >= messagesBefore + 3
                     && !f.manager->hasUnwrittenThreads())
                   && limit.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (limit.elapsed() >= 60000)
                qFatal("bench: turn %d did not end (%lld messages)", m_turns, qlonglong(chat->messageCount()));
            // The answer the user reads, not a failure that also ended the turn.
            const RichMessage& answer = chat->messages().constLast();
            if (answer.id == lastBefore || answer.status != MessageStatus::completed
                || !answer.textContent().startsWith(QStringLiteral("A paragraph of the answer to turn ")) || chat->hasError())
                qFatal("bench: turn %d ended without its answer: \"%s\"%s", m_turns,
                    qPrintable(answer.textContent().left(200)),
                    chat->hasError() ? qPrintable(QStringLiteral(" (the chat says \"%1\")").arg(chat->errorText())) : "");
            // A frame or two, as the window draws between turns.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 30)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
    }

    // The switches to another thread: the longest wait of the event loop and
    // the longest time until the window has drawn the thread now shown.
    double longestSwitchStallMs = 0;
    double longestSwitchToFrameMs = 0;
    QList<double> switchesToFrameMs;

private:
    int m_turns = 0;

    // The user's pick of another agent, timed until the window has drawn it.
    void switchTo(const Agent& agent)
    {
        if (!window) {
            QCoro::waitFor(chat->switchToAgent(agent));
            return;
        }
        bool drawn = false;
        const auto connection = QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { drawn = true; });
        StallProbe probe;
        QCoro::waitFor(chat->switchToAgent(agent));
        drawn = false;
        window->update();
        while (!drawn && probe.elapsedMs() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double toFrame = probe.elapsedMs();
        QObject::disconnect(connection);
        if (!drawn)
            qFatal("bench: the window did not draw the thread of %s", qPrintable(agent.id));
        longestSwitchStallMs = std::max(longestSwitchStallMs, probe.longestMs());
        longestSwitchToFrameMs = std::max(longestSwitchToFrameMs, toFrame);
        switchesToFrameMs.append(toFrame);
    }
};

void BM_DayMemory(benchmark::State& state)
{
    for (auto _ : state) {
        WorkingDay day(state.range(0) == 1, int(state.range(1)), state.range(2) == 1);
        const double rss0 = residentMB();
        day.converse(20);
        const qsizetype after20 = day.chat->messageCount();
        const double rss20 = residentMB();
        const double heap20 = heapInUseMB();
        const int delegates20 = day.delegates();
        const double switchStall20 = day.longestSwitchStallMs;
        day.longestSwitchStallMs = day.longestSwitchToFrameMs = 0;
        day.switchesToFrameMs.clear();
        day.converse(180);
        const double rss200 = residentMB();
        const double heap200 = heapInUseMB();
        malloc_trim(0);
        state.counters["rss_before_MB"] = rss0;
        state.counters["rss_after_20_turns_MB"] = rss20;
        state.counters["rss_after_200_turns_MB"] = rss200;
        state.counters["rss_after_200_trimmed_MB"] = residentMB();
        state.counters["growth_per_turn_KB"] = (rss200 - rss20) * 1024.0 / 180.0;
        state.counters["heap_after_20_turns_MB"] = heap20;
        state.counters["heap_after_200_turns_MB"] = heap200;
        state.counters["heap_growth_per_turn_KB"] = (heap200 - heap20) * 1024.0 / 180.0;
        if (!day.threeThreads)
            state.counters["text_added_per_turn_KB"] = textMB(day.chat->messages(), after20) * 1024.0 / 180.0;
        state.counters["rows"] = day.rows();
        state.counters["delegates_after_20_turns"] = delegates20;
        state.counters["delegates_after_200_turns"] = day.delegates();
        if (day.threeThreads && day.window) {
            // The first switches build each kind of row's view for the first time.
            state.counters["switch_longest_stall_first_20_turns_ms"] = switchStall20;
            state.counters["switch_longest_stall_ms"] = day.longestSwitchStallMs;
            state.counters["switch_to_frame_longest_ms"] = day.longestSwitchToFrameMs;
            std::sort(day.switchesToFrameMs.begin(), day.switchesToFrameMs.end());
            state.counters["switch_to_frame_median_ms"] = day.switchesToFrameMs.value(day.switchesToFrameMs.size() / 2);
            state.counters["switch_to_frame_p90_ms"] = day.switchesToFrameMs.value(day.switchesToFrameMs.size() * 9 / 10);
        }
        reportMachineLoad(state);
    }
}
BENCHMARK(BM_DayMemory)
    ->ArgNames({"view", "sections", "threads3"})
    ->ArgsProduct({{0, 1}, {1, 6}, {0}})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    runOnPrivateDisplay(argv);
    velmo::test::guardPublicHosts();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    return runBenchmarksInApp(argc, argv, QStringLiteral("*.debug=false\norg.velmo.Velmo.*=false"));
}
