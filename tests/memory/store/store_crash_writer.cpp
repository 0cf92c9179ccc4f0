// Writes to a store until it is killed: one thread registers memory entities,
// another saves chat threads with a message each, each through its own
// connection, so that their transactions interleave. Both start writing once
// both have opened the store (opening migrates the schema, which is not meant
// to race other writers). Every write the store acknowledged is printed as
// soon as it returns:
//   memory <entity id> <transaction id>
//   chat <thread id> <message id>
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QUuid>
#include <cstdio>
#include <latch>
#include <thread>

using namespace velmo;

namespace {

QMutex g_mutex; // guards stdout, and opening the store with its bootstrap
std::latch g_opened(2);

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

void writeMemory(const QString& path)
{
    QMutexLocker opening(&g_mutex);
    auto store = openStore(path);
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
    opening.unlock();
    ModelContext& context = store->mainContext();
    g_opened.arrive_and_wait();
    for (int n = 0;; ++n) {
        const QString threadId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        context.insert(PersistedSession::create(threadId, now, QStringLiteral("Thread %1").arg(n), 1, std::nullopt,
                                                std::nullopt, {}, QStringLiteral("/tmp/project")));
        context.insert(PersistedMessage::create(messageId, QStringLiteral("user"), now, QStringLiteral("complete"),
                                                QByteArray(512, 'x'), threadId, std::nullopt, std::nullopt));
        if (!context.save())
            acknowledge(QStringLiteral("chat %1 %2").arg(threadId, messageId));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        qFatal("usage: store_crash_writer <store file>");
    const QString path = QString::fromLocal8Bit(argv[1]);
    registerMemoryModels();
    std::thread memory(writeMemory, path);
    std::thread chats(saveChats, path);
    memory.join();
    chats.join();
    return 0;
}
