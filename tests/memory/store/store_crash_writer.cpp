// Writes to a store until it is killed. Three threads write at once, each
// through its own connection, so that their transactions interleave:
// - one registers memory entities, one at a time;
// - one saves small chat threads with a message each;
// - one saves long threads (2,000 messages in one transaction, more pages
//   than SQLite's page cache holds, so the transaction spills) and deletes
//   the long threads it finds from earlier runs or made itself, then pauses,
//   so a kill can land while nothing follows the large commit; between them
//   it saves a thread of 2,000 messages in batches of 500, as the session
//   manager saves a large change, with a pause after each batch, so a kill
//   can land between batches. It first saves again, in batches, each batched
//   thread an earlier run left cut, which must then land whole and once.
// They start once all have opened the store (opening migrates the schema,
// which is not meant to race other writers). Every write the store
// acknowledged is printed as soon as it returns:
//   memory <entity id> <transaction id>
//   chat <thread id> <message id>
//   long <thread id> <message count>
//   deleting <thread id>        (printed before the delete starts)
//   deleted <thread id>
//   batch <thread id> <messages written so far>   (a batch of a batched save)
//   batched <thread id>         (every batch of it is written)
//   resumed <thread id>         (a thread an earlier run left cut, now whole)
//   checkpointed                (the background checkpointer ran after a long write)
//
// With `--seed <messages>` it only fills the store with that many messages in
// threads of 2,000, prints "seeded" and exits.
#include "agents/sessions/SeedingThreadStore.h"
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QRandomGenerator>
#include <QUuid>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>

using namespace velmo;

namespace {

constexpr int kLongThreadMessages = 2000;
constexpr int kSaveBatch = 500;
const QString kLongThreadTitle = QStringLiteral("Long thread");
const QString kBatchedThreadTitle = QStringLiteral("Batched thread");
const QString kSeedThreadTitle = QStringLiteral("Seed thread");

QMutex g_mutex; // guards stdout, and opening the store with its bootstrap
std::latch g_opened(3);
// Each writer's store, once open; they live until the process is killed.
std::array<std::atomic<const ObjectStore*>, 3> g_stores{};
enum Writer { memoryWriter, chatWriter, longWriter };

void acknowledge(const QString& line)
{
    QMutexLocker lock(&g_mutex);
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

std::unique_ptr<ObjectStore> openStore(const QString& path)
{
    auto opened = ObjectStore::open(path);
    if (!opened.ok())
        qFatal("store_crash_writer: the store does not open: %s", qPrintable(opened.error().description()));
    return std::move(opened.value());
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Message texts differ, so no page compresses or repeats.
QString messageText(int n)
{
    QString text = QStringLiteral("Message %1: ").arg(n);
    while (text.size() < 1500)
        text += newId();
    return text;
}

ThreadSnapshot longThread(const QString& title)
{
    ThreadSnapshot thread{newId(), title, QStringLiteral("agent"), QStringLiteral("/tmp/project"), {}};
    thread.messages.reserve(kLongThreadMessages);
    for (int n = 0; n < kLongThreadMessages; ++n)
        thread.messages.append(RichMessage::make(messageText(n), n % 2 ? MessageRole::assistant : MessageRole::user,
                                                 thread.persistedId));
    return thread;
}

// A thread whose messages are named "<thread id>-<n>", so that a later run
// makes the same messages again from the id alone.
ThreadSnapshot batchedThread(const QString& id)
{
    ThreadSnapshot thread{id, kBatchedThreadTitle, QStringLiteral("agent"), QStringLiteral("/tmp/project"), {}};
    thread.messages.reserve(kLongThreadMessages);
    for (int n = 0; n < kLongThreadMessages; ++n) {
        RichMessage message = RichMessage::make(messageText(n), n % 2 ? MessageRole::assistant : MessageRole::user, id);
        message.id = QStringLiteral("%1-%2").arg(id).arg(n);
        thread.messages.append(message);
    }
    return thread;
}

void pause(int minMs, int maxMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(minMs, maxMs)));
}

void writeMemory(const QString& path)
{
    QMutexLocker opening(&g_mutex);
    auto store = openStore(path);
    g_stores[memoryWriter] = store.get();
    MemoryService service(store->mainContext());
    if (const auto failure = service.bootstrap())
        qFatal("store_crash_writer: bootstrap failed: %s", qPrintable(failure->description()));
    opening.unlock();
    g_opened.arrive_and_wait();
    const MemoryWriteContext context{QStringLiteral("dept/writer"), QStringLiteral("crash-test")};
    for (int n = 0;; ++n) {
        const auto result = service.registerEntity(QStringLiteral("document"),
            {{QStringLiteral("title"), QStringLiteral("Document %1").arg(n)}}, {QStringLiteral("crash")},
            std::nullopt, context);
        if (result.kind == MemoryWriteResult::Kind::ok)
            acknowledge(QStringLiteral("memory %1 %2").arg(result.id, result.txnId));
    }
}

void saveChats(const QString& path)
{
    QMutexLocker opening(&g_mutex);
    auto store = openStore(path);
    g_stores[chatWriter] = store.get();
    opening.unlock();
    ModelContext& context = store->mainContext();
    g_opened.arrive_and_wait();
    for (int n = 0;; ++n) {
        const QString threadId = newId();
        const QString messageId = newId();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        context.insert(PersistedSession::create(threadId, now, QStringLiteral("Thread %1").arg(n), 1, std::nullopt,
                                                std::nullopt, {}, QStringLiteral("/tmp/project")));
        context.insert(PersistedMessage::create(messageId, QStringLiteral("user"), now, QStringLiteral("complete"),
                                                QByteArray(512, 'x'), threadId, std::nullopt, std::nullopt));
        if (!context.save())
            acknowledge(QStringLiteral("chat %1 %2").arg(threadId, messageId));
    }
}

int checkpointsOfAllStores()
{
    int completed = 0;
    for (const auto& store : g_stores)
        if (const ObjectStore* open = store.load())
            completed += open->completedCheckpoints();
    return completed;
}

// After a large commit, reports when a background checkpoint begun after it
// has run (it copies the committed pages into the main file), then pauses.
// That is the store's own, which the commit requested; or, as the file's
// checkpoints run one at a time and the own one finds the file busy while
// another store's runs, the second of any store's to finish after the commit.
void settleAfterLargeWrite(const ObjectStore& store, int checkpointsBefore)
{
    const int allAfterCommit = checkpointsOfAllStores();
    for (int waited = 0; waited < 5000; waited += 10) {
        if (store.completedCheckpoints() > checkpointsBefore || checkpointsOfAllStores() >= allAfterCommit + 2) {
            acknowledge(QStringLiteral("checkpointed"));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pause(100, 400);
}

void deleteLongThread(velmo::test::SeedingThreadStore& threads, const ObjectStore& store, const QString& id)
{
    acknowledge(QStringLiteral("deleting %1").arg(id));
    const int checkpoints = store.completedCheckpoints();
    if (threads.remove(id))
        qFatal("store_crash_writer: deleting a thread failed");
    acknowledge(QStringLiteral("deleted %1").arg(id));
    settleAfterLargeWrite(store, checkpoints);
}

// Saves the thread in batches until the last lands, pausing after each
// batch as the session manager returns to its event loop.
void saveInBatches(velmo::test::SeedingThreadStore& threads, const ThreadSnapshot& thread)
{
    for (;;) {
        ThreadSaveReport report;
        if (threads.saveThread(thread, false, &report, kSaveBatch))
            qFatal("store_crash_writer: a batch of a batched save failed");
        if (report.complete)
            return;
        const auto stored = threads.session(thread.persistedId);
        acknowledge(QStringLiteral("batch %1 %2").arg(thread.persistedId).arg(stored ? stored->messageCount() : -1));
        pause(20, 60);
    }
}

void saveLongThreads(const QString& path)
{
    QMutexLocker opening(&g_mutex);
    auto store = openStore(path);
    g_stores[longWriter] = store.get();
    opening.unlock();
    velmo::test::SeedingThreadStore threads(&store->mainContext());
    g_opened.arrive_and_wait();

    QStringList left;
    if (auto found = store->mainContext().fetch<PersistedSession>(
            FetchDescriptor{Predicate::equals("title", kLongThreadTitle), {}, {}}))
        for (const auto& session : found.value())
            left.append(session->id());
    for (const QString& id : left)
        deleteLongThread(threads, *store, id);
    // A batched save a kill cut is saved again from the start: what landed
    // before is taken as stored, the rest lands once.
    QStringList batched;
    if (auto found = store->mainContext().fetch<PersistedSession>(
            FetchDescriptor{Predicate::equals("title", kBatchedThreadTitle), {}, {}}))
        for (const auto& session : found.value())
            batched.append(session->id());
    for (const QString& id : batched) {
        saveInBatches(threads, batchedThread(id));
        acknowledge(QStringLiteral("resumed %1").arg(id));
        deleteLongThread(threads, *store, id);
    }

    QString previous;
    for (;;) {
        const ThreadSnapshot thread = longThread(kLongThreadTitle);
        const int checkpoints = store->completedCheckpoints();
        if (threads.saveThread(thread))
            qFatal("store_crash_writer: saving a long thread failed");
        acknowledge(QStringLiteral("long %1 %2").arg(thread.persistedId).arg(thread.messages.size()));
        settleAfterLargeWrite(*store, checkpoints);
        if (!previous.isEmpty())
            deleteLongThread(threads, *store, previous);
        previous = thread.persistedId;

        const ThreadSnapshot inBatches = batchedThread(newId());
        saveInBatches(threads, inBatches);
        acknowledge(QStringLiteral("batched %1").arg(inBatches.persistedId));
        deleteLongThread(threads, *store, inBatches.persistedId);
    }
}

int seed(const QString& path, int messages)
{
    auto store = openStore(path);
    velmo::test::SeedingThreadStore threads(&store->mainContext());
    for (int saved = 0; saved < messages; saved += kLongThreadMessages)
        if (threads.saveThread(longThread(kSeedThreadTitle)))
            qFatal("store_crash_writer: seeding failed");
    acknowledge(QStringLiteral("seeded"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--seed")))
        qFatal("usage: store_crash_writer <store file> [--seed <messages>]");
    registerMemoryModels();
    if (args.size() == 4)
        return seed(args[1], args[3].toInt());
    std::thread memory(writeMemory, args[1]);
    std::thread chats(saveChats, args[1]);
    std::thread longThreads(saveLongThreads, args[1]);
    memory.join();
    chats.join();
    longThreads.join();
    return 0;
}
