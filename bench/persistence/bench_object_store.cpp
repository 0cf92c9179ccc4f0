// Saving a long chat thread and fetching its latest messages from a real store file.
#include "support/QtBenchmarkMain.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

constexpr int kThreadLength = 2000;
const QDateTime kStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

std::shared_ptr<PersistedMessage> messageAt(const QString& threadId, int index)
{
    RichMessage m = RichMessage::make(QStringLiteral("Message %1 of a long conversation about the store.").arg(index),
                                      index % 2 ? MessageRole::assistant : MessageRole::user, threadId);
    m.content.append(ToolCallContent{QStringLiteral("call-%1").arg(index), QStringLiteral("Bash"), QStringLiteral("ls -la"),
                                     ToolCallStatus::completed});
    m.timestamp = kStart.addSecs(index);
    return PersistedMessage::fromRichMessage(m);
}

void insertThread(ModelContext& context, const QString& threadId)
{
    context.insert(PersistedSession::create(threadId, kStart, std::nullopt, 0, std::nullopt, std::nullopt, {}, QStringLiteral("/p")));
    for (int i = 0; i < kThreadLength; ++i)
        context.insert(messageAt(threadId, i));
}

void BM_SaveThreadOf2000Messages(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto context = store->makeContext();
        insertThread(*context, QStringLiteral("thread-%1").arg(round++));
        state.ResumeTiming();
        if (auto failure = context->save())
            state.SkipWithError(qPrintable(failure->description()));
    }
    state.SetItemsProcessed(state.iterations() * kThreadLength);
}
BENCHMARK(BM_SaveThreadOf2000Messages)->Unit(benchmark::kMillisecond);

void BM_FetchLatest200Messages(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    {
        auto context = store->makeContext();
        insertThread(*context, QStringLiteral("T"));
        insertThread(*context, QStringLiteral("other"));
        context->save();
    }
    const FetchDescriptor latest{Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("T")),
                                 {{QStringLiteral("timestamp"), false}}, 200};
    for (auto _ : state) {
        auto context = store->makeContext(); // a fresh context reads every record from the file
        auto messages = context->fetch<PersistedMessage>(latest);
        if (!messages || messages.value().size() != 200)
            state.SkipWithError("fetch failed");
        for (const auto& m : messages.value())
            benchmark::DoNotOptimize(m->toRichMessage());
    }
}
BENCHMARK(BM_FetchLatest200Messages)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
