// A long thread's saves against the rows each one changes (time_vs_<rows>):
// - a stored 2,000-message thread saved again as a routine run saves it, once
//   per message shown, with one new message and one changed (the answer
//   taking its turn's cost), against the store writing those two rows alone;
// - a new 20,000-message thread saved for the first time, against SQLite's C
//   API writing its record and its rows in one transaction;
// - a stored thread of 2,000, 20,000 and 100,000 messages saved with one new
//   message after a restart (a new store on the file, which reads the
//   thread's latest messages as a restart restores it), against SQLite's C
//   API writing that row and the record's new activity: a save costs what
//   changed, so the ratio stays flat as the thread grows.
// Every save goes through the thread store's writes as the tests seed a store.
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "support/RawSqlite.h"
#include "agents/sessions/SeedingThreadStore.h"
#include "persistence/ObjectStore.h"
#include "persistence/SqlText.h"

#include <QTemporaryDir>

using namespace velmo;
using velmo::test::SeedingThreadStore;

namespace {

constexpr int kThreadLength = 2000;
constexpr int kLongThreadLength = 20000;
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

ThreadSnapshot threadOf(const QString& id, int length)
{
    ThreadSnapshot thread{id, QStringLiteral("Long"), QStringLiteral("a/agent"), QStringLiteral("/p"), {}};
    for (int i = 0; i < length; ++i)
        thread.messages.append(messageAt(i));
    return thread;
}

std::unique_ptr<ObjectStore> openStore(const QString& path)
{
    auto store = ObjectStore::open(path);
    if (!store)
        qFatal("bench: the store could not be opened");
    return std::move(store.value());
}

void save(SeedingThreadStore& threads, const ThreadSnapshot& thread)
{
    if (auto failure = threads.saveThread(thread))
        qFatal("bench: %s", qPrintable(failure->description()));
}

// A file with the store's schema whose rows are written as the store binds
// them, through SQLite's C API: the honest best a save could do.
class RawThreadRows {
public:
    RawThreadRows(const QString& path, const QString& schemaOf) : m_db(path)
    {
        m_db.copySchemaOf(schemaOf);
        m_begin = m_db.prepare("BEGIN");
        m_commit = m_db.prepare("COMMIT");
        m_insertMessage = m_db.prepare(sql::insertStatement(PersistedMessage::modelSchema()).toUtf8());
        m_insertThread = m_db.prepare(sql::insertStatement(PersistedSession::modelSchema()).toUtf8());
        m_touchThread = m_db.prepare(R"(UPDATE "PersistedSession" SET "lastActivityAt" = ?1, "messageCount" = ?2 WHERE "id" = ?3)");
    }

    // The thread's record and every message, in one transaction.
    void insertThread(const ThreadSnapshot& thread)
    {
        stepDone(m_begin);
        insertRow(m_insertThread, *PersistedSession::create(thread.persistedId, kStart, thread.title, int(thread.messages.size()),
                                                            std::nullopt, std::nullopt, {}, thread.projectPath));
        for (const RichMessage& message : thread.messages)
            insertMessage(thread.persistedId, message);
        stepDone(m_commit);
    }

    // One new message and the record's activity and count, in one transaction.
    void appendMessage(const QString& threadId, const RichMessage& message, int count)
    {
        stepDone(m_begin);
        insertMessage(threadId, message);
        const ModelField& activity = *PersistedSession::modelSchema().field(QStringLiteral("lastActivityAt"));
        QByteArray held[2];
        bindValue(m_touchThread, 1, encodeColumn(activity, QDateTime::currentDateTimeUtc()), held[0]);
        sqlite3_bind_int64(m_touchThread, 2, count);
        held[1] = threadId.toUtf8();
        bindText(m_touchThread, 3, held[1]);
        stepDone(m_touchThread);
        stepDone(m_commit);
    }

private:
    void insertMessage(const QString& threadId, const RichMessage& message)
    {
        auto row = PersistedMessage::fromRichMessage(message);
        row->setSessionId(threadId);
        insertRow(m_insertMessage, *row);
    }

    void insertRow(sqlite3_stmt* statement, const StoredObject& object)
    {
        const ModelSchema& schema = object.schema();
        const QList<int> fields = sql::writableFields(schema);
        QVarLengthArray<QByteArray, 24> held(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const ModelField& field = schema.fields[fields[i]];
            bindValue(statement, i + 1, encodeColumn(field, object.value(field.name)), held[i]);
        }
        stepDone(statement);
    }

    RawSqlite m_db;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_insertMessage = nullptr;
    sqlite3_stmt* m_insertThread = nullptr;
    sqlite3_stmt* m_touchThread = nullptr;
};

void BM_ResaveThreadOf2000MessagesVsChangedRows(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = openStore(dir.filePath(QStringLiteral("default.store")));
    auto context = store->makeContext();
    SeedingThreadStore threads(context.get());
    ThreadSnapshot thread = threadOf(QStringLiteral("T"), kThreadLength);
    ThreadSnapshot other = threadOf(QStringLiteral("other"), kThreadLength);
    save(threads, thread);
    save(threads, other);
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
            {"path", [&] { save(threads, thread); }},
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

void BM_FirstSaveOf20000MessagesVsRawRows(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("default.store"));
    auto store = openStore(storePath);
    auto context = store->makeContext();
    SeedingThreadStore threads(context.get());
    RawThreadRows raw(dir.filePath(QStringLiteral("raw.sqlite")), storePath);
    for (auto _ : state) {
        ThreadSnapshot thread, rawThread;
        int round = 0;
        // Each round saves a thread of its own, made outside the timing.
        const auto prepare = [&] {
            thread = threadOf(QStringLiteral("path-%1").arg(round), kLongThreadLength);
            rawThread = thread;
            rawThread.persistedId = QStringLiteral("raw-%1").arg(round);
            ++round;
        };
        const auto sides = runSideRounds(5, {
            {"path", [&] { save(threads, thread); }},
            {"raw_rows", [&] { raw.insertThread(rawThread); }},
        }, prepare);
        reportSideTimes(state, sides);
    }
}
BENCHMARK(BM_FirstSaveOf20000MessagesVsRawRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveAfterRestartVsRawRows(benchmark::State& state)
{
    const int length = int(state.range(0));
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("default.store"));
    const QString threadId = QStringLiteral("T");
    {
        auto store = openStore(storePath);
        auto context = store->makeContext();
        SeedingThreadStore threads(context.get());
        save(threads, threadOf(threadId, length));
    }
    RawThreadRows raw(dir.filePath(QStringLiteral("raw.sqlite")), storePath);
    raw.insertThread(threadOf(threadId, length));
    for (auto _ : state) {
        std::unique_ptr<ObjectStore> store;
        std::unique_ptr<ModelContext> context;
        std::unique_ptr<SeedingThreadStore> threads;
        ThreadSnapshot thread;
        int next = length;
        // Each round is a restart: the store opened again, the thread restored
        // from its latest messages, one message added.
        const auto prepare = [&] {
            threads.reset();
            context.reset();
            store.reset();
            store = openStore(storePath);
            context = store->makeContext();
            threads = std::make_unique<SeedingThreadStore>(context.get());
            thread = ThreadSnapshot{threadId, QStringLiteral("Long"), QStringLiteral("a/agent"), QStringLiteral("/p"),
                                    threads->latestMessages(threadId)};
            thread.messages.append(messageAt(next++));
        };
        const auto sides = runSideRounds(15, {
            {"path", [&] { save(*threads, thread); }},
            {"raw_rows", [&] { raw.appendMessage(threadId, thread.messages.last(), next); }},
        }, prepare);
        reportSideTimes(state, sides);
    }
}
BENCHMARK(BM_SaveAfterRestartVsRawRows)->ArgName("messages")->Arg(2000)->Arg(kLongThreadLength)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
