// Streaming an answer into a 500-message thread through the real chat view
// model, the message list model and the list view: the time of each sync on
// the GUI thread (median and worst) and the delegates the list creates.
#include "support/QtBenchmarkMain.h"
#include "chat/ChatFakes.h"
#include "chat/ChatMessageListModel.h"
#include "chat/MessageFixtures.h"
#include "ui/theme/IconImageProvider.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)

using namespace velmo;
using namespace velmo::test;

namespace {

constexpr int kMessages = 500;
constexpr int kChunks = 1000;

QList<RichMessage> longThread()
{
    QList<RichMessage> messages;
    for (int i = 0; i < kMessages; ++i) {
        if (i % 5 == 3)
            messages.append(toolMessage(QStringLiteral("T%1").arg(i)));
        else
            messages.append(textMessage(QStringLiteral("M%1").arg(i),
                QStringLiteral("Message %1 with **some** Markdown and `code`, long enough to wrap once or twice "
                               "in a chat column of ordinary width.").arg(i),
                i % 2 ? MessageRole::assistant : MessageRole::user));
    }
    return messages;
}

struct Rig {
    FakeSessions sessions;
    FakeEnvironment env;
    std::unique_ptr<ChatViewModel> chat;
    RoutineExecution* thread = nullptr;

    Rig()
    {
        env.manager = &sessions;
        thread = sessions.addThread(makeAgent("eng/ada", "Ada"));
        chat = std::make_unique<ChatViewModel>(&env, nullptr);
        thread->setMessages(longThread());
        chat->syncWithActiveExecution();
    }
};

int delegatesIn(QQuickItem* list)
{
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    return content ? int(content->childItems().size()) : 0;
}

// One sync per streamed chunk; `view` is the loaded list (null for the model alone).
void streamChunks(benchmark::State& state, Rig& rig, QQuickItem* list)
{
    QList<double> times;
    int mostDelegates = list ? delegatesIn(list) : 0;
    for (auto _ : state) {
        times.clear();
        QList<RichMessage> messages = rig.thread->messages();
        messages.append(textMessage("reply", ""));
        messages.last().status = MessageStatus::streaming;
        QString text;
        for (int chunk = 0; chunk < kChunks; ++chunk) {
            text += chunk % 40 == 39 ? QStringLiteral("\n\n") : QStringLiteral("word%1 ").arg(chunk);
            messages.last().content = {TextContent{"reply-t", text, true}};
            rig.thread->setMessages(messages);
            QElapsedTimer timer;
            timer.start();
            rig.chat->syncWithActiveExecution();
            times.append(timer.nsecsElapsed() / 1e6);
            if (list) {
                QCoreApplication::processEvents();
                mostDelegates = std::max(mostDelegates, delegatesIn(list));
            }
        }
        messages.removeLast();
        rig.thread->setMessages(messages);
        rig.chat->syncWithActiveExecution();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.at(times.size() / 2);
    state.counters["p99_ms"] = times.at(times.size() * 99 / 100);
    state.counters["max_ms"] = times.last();
    if (list)
        state.counters["delegates_max"] = mostDelegates;
}

// The view model's own share: the same syncs with no list attached.
void BM_StreamViewModelOnly(benchmark::State& state)
{
    Rig rig;
    streamChunks(state, rig, nullptr);
}

void BM_StreamIntoModel(benchmark::State& state)
{
    Rig rig;
    ChatMessageListModel model(rig.chat.get());
    streamChunks(state, rig, nullptr);
}

void BM_StreamIntoListView(benchmark::State& state)
{
    Rig rig;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(&engine);
    QQuickWindow window;
    window.resize(460, 900);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Chat/MessageListView.qml")));
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{"chat", QVariant::fromValue<QObject*>(rig.chat.get())}, {"width", 460}, {"height", 900}}));
    auto* view = qobject_cast<QQuickItem*>(made.get());
    if (!view) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    view->setParentItem(window.contentItem());
    window.show();
    QCoreApplication::processEvents();
    auto* list = view->property("listView").value<QQuickItem*>();
    streamChunks(state, rig, list);
    state.counters["rows"] = list->property("count").toInt();
}

} // namespace

BENCHMARK(BM_StreamViewModelOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamIntoModel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamIntoListView)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return runGuiBenchmarks<QGuiApplication>(argc, argv, QStringLiteral("*.debug=false\norg.velmo.Velmo.*=false"));
}
