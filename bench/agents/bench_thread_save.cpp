// A long thread saved again as a routine run saves it, once per message shown:
// ThreadStore::saveThread of a stored 2,000-message thread with one new
// message and one changed (the answer taking its turn's cost), against the
// store writing those two rows alone (a save that knew which rows changed):
// time_vs_changed_rows.
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "agents/sessions/ThreadStore.h"
#include "persistence/ObjectStore.h"

#include <QTemporaryDir>

using namespace velmo;

namespace {

constexpr int kThreadLength = 2000;
const QDateTime kStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

RichMessage messageAt(int index)
{
    RichMessage m = RichMessage::make(QStringLiteral("Message %1 of a long conversation about the store.").arg(index),
                                      index % 2 ? MessageRole::assistant : MessageRole::user, std::nullopt);
    m.content.append(ToolCallContent{QStringLiteral("call-%1").arg(index), QStringLiteral("Bash"), QStringLiteral("ls -la"),
                                     ToolCallStatus::completed});
    m.timestamp = kStart.addSecs(index);
    return m;
}

void BM_ResaveThreadOf2000MessagesVsChangedRows(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    auto context = store->makeContext();
    ThreadStore threads(context.get());
    ThreadSnapshot thread{QStringLiteral("T"), QStringLiteral("Long"), QStringLiteral("a/agent"), QStringLiteral("/p"), {}};
    ThreadSnapshot other = thread;
    other.persistedId = QStringLiteral("other");
    for (int i = 0; i < kThreadLength; ++i) {
        thread.messages.append(messageAt(i));
        other.messages.append(messageAt(i));
    }
    if (threads.saveThread(thread) || threads.saveThread(other))
        state.SkipWithError("the threads could not be stored");
    int next = kThreadLength;
    std::shared_ptr<PersistedMessage> answer; // the baseline's changed row, held as a save that tracked it would
    for (auto _ : state) {
        // Each round adds one message to each thread and gives the one before it a cost.
        const auto prepare = [&] {
            for (ThreadSnapshot* snapshot : {&thread, &other}) {
                snapshot->messages.last().costUsd = 0.01 * next;
                snapshot->messages.append(messageAt(next));
            }
            ++next;
            answer = context->fetchFirst<PersistedMessage>(
                Predicate::equals(QStringLiteral("id"), other.messages[other.messages.size() - 2].id)).value();
        };
        const auto sides = runSideRounds(31, {
            {"path", [&] {
                 if (auto failure = threads.saveThread(thread))
                     qFatal("bench: %s", qPrintable(failure->description()));
             }},
            {"changed_rows", [&] {
                 answer->setCostUsd(other.messages[other.messages.size() - 2].costUsd);
                 auto added = PersistedMessage::fromRichMessage(other.messages.last());
                 added->setSessionId(other.persistedId);
                 context->insert(added);
                 if (auto failure = context->save())
                     qFatal("bench: %s", qPrintable(failure->description()));
             }},
        }, prepare);
        reportSideTimes(state, sides);
    }
}
BENCHMARK(BM_ResaveThreadOf2000MessagesVsChangedRows)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
