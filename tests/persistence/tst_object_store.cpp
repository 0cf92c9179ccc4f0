// The object store against real SQLite files: identity, dirty tracking,
// upsert, cascades, rollback of failed saves and the change signal.
#include "persistence/ModelRegistry.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace velmo;

namespace {

QString sqlite(const QString& path, const QString& statement)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, statement});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

std::shared_ptr<PersistedSession> session(const QString& id, const QDateTime& at, const QString& project = QStringLiteral("/p"))
{
    return PersistedSession::create(id, at, std::nullopt, 0, std::nullopt, std::nullopt, {}, project);
}

std::shared_ptr<PersistedMessage> message(const QString& id, const QString& sessionId, const QDateTime& at)
{
    RichMessage m = RichMessage::userMessage(QStringLiteral("hi ") + id, sessionId);
    m.id = id;
    m.timestamp = at;
    return PersistedMessage::fromRichMessage(m);
}

const QDateTime kT0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

// A save made to fail by a message of `threadId` without its required role,
// then rolled back; false when the save did not fail.
bool failedSaveRolledBack(ModelContext& context, const QString& threadId)
{
    auto broken = message(QStringLiteral("broken"), threadId, kT0);
    broken->setValue(QStringLiteral("role"), QVariant());
    context.insert(broken);
    if (!context.save())
        return false;
    context.rollback();
    return true;
}

// Steps through one context; returns the messages they still hold.
using HeldMessages = QList<std::shared_ptr<PersistedMessage>>;
using ContextSteps = std::function<HeldMessages(ModelContext&)>;

std::shared_ptr<PersistedMessage> fetched(ModelContext& context, const QString& id)
{
    return context.fetchFirst<PersistedMessage>(Predicate::equals(QStringLiteral("id"), id)).value();
}

// Messages stored and dropped at once: entries of the identity map nobody holds.
void storeAndDrop(ModelContext& context, int count, const QString& sessionId)
{
    for (int i = 0; i < count; ++i)
        context.insert(message(QStringLiteral("dropped-%1-%2").arg(sessionId).arg(i), sessionId, kT0.addSecs(i)));
    context.save();
}

} // namespace

Q_DECLARE_METATYPE(ContextSteps)

class TestObjectStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("default.store")); }
    std::unique_ptr<ObjectStore> openStore()
    {
        auto result = ObjectStore::open(path());
        if (!result)
            qWarning() << result.error().description();
        return result ? std::move(result.value()) : nullptr;
    }

private slots:
    void init()
    {
        ObjectStore::removeStoreFiles(path());
    }

    void createsStoreWithWalAndEveryRegisteredTable()
    {
        auto store = openStore();
        QVERIFY(store);
        QVERIFY(QFile::exists(path()));
        QCOMPARE(sqlite(path(), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        QCOMPARE(sqlite(path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        const QString tables = sqlite(path(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        for (const ModelSchema* schema : ModelRegistry::shared().classes())
            QVERIFY2(tables.split(QLatin1Char('\n')).contains(schema->className), qPrintable(schema->className));
        QCOMPARE(ModelRegistry::shared().classes().first()->className, QStringLiteral("PersistedDraft"));
    }

    void defaultPathIsInAppData()
    {
        QVERIFY(ObjectStore::defaultPath().endsWith(QStringLiteral("/default.store")));
        QVERIFY(ObjectStore::defaultPath().startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    void openDefaultCreatesTheAppStore()
    {
        {
            auto store = ObjectStore::openDefault();
            QVERIFY(store);
            QCOMPARE(store.value()->filePath(), ObjectStore::defaultPath());
        }
        QVERIFY(QFile::exists(ObjectStore::defaultPath()));
        QVERIFY(ObjectStore::removeStoreFiles(ObjectStore::defaultPath()));
        QVERIFY(!QFile::exists(ObjectStore::defaultPath() + QStringLiteral("-wal")));
    }

    void olderTablesGainOptionalColumnsButNotRequiredOnes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("opens");
        QTest::newRow("missing optional column") << "CREATE TABLE PersistedDraft (pk INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, "
                                                    "title TEXT NOT NULL, contentText TEXT NOT NULL, status TEXT NOT NULL, "
                                                    "locallyModified INTEGER NOT NULL)" << true;
        QTest::newRow("missing required column") << "CREATE TABLE PersistedDraft (pk INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE)" << false;
    }

    void olderTablesGainOptionalColumnsButNotRequiredOnes()
    {
        QFETCH(QString, table);
        QFETCH(bool, opens);
        sqlite(path(), table);
        auto result = ObjectStore::open(path());
        QCOMPARE(bool(result), opens);
        const QString columns = sqlite(path(), QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('PersistedDraft')"));
        QCOMPARE(columns.contains(QStringLiteral("lastSyncedAt")), opens);
        if (!opens) {
            QCOMPARE(result.error().error, StoreError::schemaFailed);
            QVERIFY(!sqlite(path(), QStringLiteral("SELECT name FROM sqlite_master")).contains(QStringLiteral("PersistedSession")));
        }
    }

    void refusesFileThatIsNotAStore()
    {
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not a database, it holds someone's notes\n");
        }
        auto result = ObjectStore::open(path());
        QVERIFY(!result);
        QCOMPARE(result.error().error, StoreError::openFailed);
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("this is not a database"));
    }

    void recordsSurviveReopen()
    {
        {
            auto store = openStore();
            auto s = session(QStringLiteral("T1"), kT0);
            s->setTitle(QStringLiteral("Plans"));
            store->mainContext().insert(s);
            store->mainContext().insert(message(QStringLiteral("M1"), QStringLiteral("T1"), kT0));
            QVERIFY(!store->mainContext().save());
        }
        auto store = openStore();
        auto sessions = store->mainContext().fetch<PersistedSession>();
        QVERIFY(sessions);
        QCOMPARE(sessions.value().size(), 1);
        QCOMPARE(sessions.value().first()->title(), std::optional<QString>(QStringLiteral("Plans")));
        QCOMPARE(sessions.value().first()->createdAt(), kT0);
        QCOMPARE(sessions.value().first()->messages().size(), 1);
    }

    void oneObjectPerRecord()
    {
        auto store = openStore();
        auto& context = store->mainContext();
        context.insert(session(QStringLiteral("A"), kT0));
        QVERIFY(!context.save());
        auto first = context.fetchFirst<PersistedSession>(Predicate::equals(QStringLiteral("id"), QStringLiteral("A")));
        auto second = context.fetch<PersistedSession>();
        QVERIFY(first.value());
        QCOMPARE(first.value().get(), second.value().first().get());
        // Another context has its own object for the same record.
        auto other = store->makeContext();
        auto third = other->fetch<PersistedSession>();
        QVERIFY(third.value().first().get() != first.value().get());
        QCOMPARE(third.value().first()->persistentId(), first.value()->persistentId());
    }

    // A fetch hands back the objects the context holds, with what was saved
    // elsewhere meanwhile: a field changed only there takes the stored value
    // and notifies, a field with an unsaved change here keeps it. Observers
    // may fetch from the notification while the fetch goes on.
    void fetchRefreshesTheObjectsItHolds()
    {
        auto store = openStore();
        auto& context = store->mainContext();
        context.insert(session(QStringLiteral("T"), kT0));
        for (int i = 0; i < 3; ++i)
            context.insert(message(QStringLiteral("m%1").arg(i), QStringLiteral("T"), kT0.addSecs(i)));
        QVERIFY(!context.save());
        const FetchDescriptor thread{Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("T")),
                                     {{QStringLiteral("timestamp"), true}}, 10};
        const auto held = context.fetch<PersistedMessage>(thread).value();
        auto other = store->makeContext();
        const auto theirs = other->fetch<PersistedMessage>(thread).value();
        theirs[0]->setStatus(QStringLiteral("failed"));
        theirs[1]->setStatus(QStringLiteral("failed"));
        theirs[1]->setRole(QStringLiteral("assistant"));
        QVERIFY(!other->save());

        held[1]->setStatus(QStringLiteral("streaming"));
        qsizetype sessionsSeen = -1;
        connect(held[0].get(), &StoredObject::changed, this,
                [&] { sessionsSeen = context.fetch<PersistedSession>().value().size(); });
        QSignalSpy changedFields(held[1].get(), &StoredObject::fieldChanged);
        const auto again = context.fetch<PersistedMessage>(thread).value();
        QCOMPARE(again.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(again[i].get(), held[i].get());
        QCOMPARE(held[0]->status(), QStringLiteral("failed"));
        QCOMPARE(held[1]->status(), QStringLiteral("streaming"));
        QCOMPARE(held[1]->role(), QStringLiteral("assistant"));
        QStringList notified;
        for (const QList<QVariant>& emission : changedFields)
            notified.append(emission.first().toString());
        QCOMPARE(notified, QStringList{QStringLiteral("role")});
        QCOMPARE(sessionsSeen, 1);
    }

    void fetchFiltersSortsAndLimits()
    {
        auto store = openStore();
        auto& context = store->mainContext();
        for (int i = 0; i < 6; ++i) {
            auto s = session(QStringLiteral("S%1").arg(i), kT0.addSecs(i), i % 2 ? QStringLiteral("/a") : QStringLiteral("/b"));
            s->setIsArchived(i == 5);
            context.insert(s);
        }
        QVERIFY(!context.save());
        const FetchDescriptor live{Predicate::equals(QStringLiteral("projectPath"), QStringLiteral("/a"))
                                       && Predicate::equals(QStringLiteral("isArchived"), false),
                                   {{QStringLiteral("lastActivityAt"), false}}, 1};
        auto result = context.fetch<PersistedSession>(live);
        QVERIFY(result);
        QCOMPARE(result.value().size(), 1);
        QCOMPARE(result.value().first()->id(), QStringLiteral("S3"));
        QCOMPARE(context.fetchCount(QStringLiteral("PersistedSession"),
                                    Predicate::greaterOrEqual(QStringLiteral("lastActivityAt"), kT0.addSecs(2))).value(), 4);
        QCOMPARE(context.fetchCount(QStringLiteral("PersistedSession"), Predicate::contains(QStringLiteral("id"), QStringLiteral("s%"))).value(), 0);

        auto unknown = context.fetch(QStringLiteral("PersistedSession"), {Predicate::equals(QStringLiteral("nope"), 1), {}, {}});
        QVERIFY(!unknown);
        QCOMPARE(unknown.error().error, StoreError::unknownField);
    }

    void fetchSeesUnsavedChanges()
    {
        auto store = openStore();
        auto& context = store->mainContext();
        context.insert(session(QStringLiteral("old"), kT0));
        context.insert(session(QStringLiteral("gone"), kT0.addSecs(1)));
        QVERIFY(!context.save());
        auto gone = context.fetchFirst<PersistedSession>(Predicate::equals(QStringLiteral("id"), QStringLiteral("gone"))).value();
        context.remove(gone);
        auto old = context.fetchFirst<PersistedSession>(Predicate::equals(QStringLiteral("id"), QStringLiteral("old"))).value();
        old->setIsArchived(true);
        context.insert(session(QStringLiteral("new"), kT0.addSecs(5)));

        const FetchDescriptor live{Predicate::equals(QStringLiteral("isArchived"), false), {{QStringLiteral("lastActivityAt"), false}}, 5};
        auto result = context.fetch<PersistedSession>(live).value();
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first()->id(), QStringLiteral("new"));
    }

    void savesOnlyChangedFields()
    {
        auto store = openStore();
        store->mainContext().insert(session(QStringLiteral("T"), kT0));
        QVERIFY(!store->mainContext().save());
        auto mine = store->mainContext().fetch<PersistedSession>().value().first();
        auto other = store->makeContext();
        auto theirs = other->fetch<PersistedSession>().value().first();
        theirs->setSummary(QStringLiteral("from elsewhere"));
        QVERIFY(!other->save());

        QVERIFY(!mine->hasChanges());
        mine->setTitle(QStringLiteral("mine"));
        QVERIFY(mine->hasChanges());
        QVERIFY(store->mainContext().hasChanges());
        QVERIFY(!store->mainContext().save());
        QVERIFY(!mine->hasChanges());
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT title || '|' || summary FROM PersistedSession")), QStringLiteral("mine|from elsewhere"));
    }

    void insertWithStoredUniqueValueUpdatesThatRecord()
    {
        auto store = openStore();
        auto& context = store->mainContext();
        context.insert(session(QStringLiteral("U"), kT0));
        QVERIFY(!context.save());
        auto replacement = session(QStringLiteral("U"), kT0.addDays(1));
        replacement->setTitle(QStringLiteral("second"));
        context.insert(replacement);
        // Two inserts with one id in one save also leave one record.
        auto third = session(QStringLiteral("V"), kT0);
        auto fourth = session(QStringLiteral("V"), kT0);
        context.insert(third);
        context.insert(fourth);
        QVERIFY(!context.save());
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT count(*) FROM PersistedSession")), QStringLiteral("2"));
        auto stored = context.fetchFirst<PersistedSession>(Predicate::equals(QStringLiteral("id"), QStringLiteral("U"))).value();
        QCOMPARE(stored.get(), replacement.get());
        QCOMPARE(stored->title(), std::optional<QString>(QStringLiteral("second")));
    }

    void idsWithQuotesAndSemicolons_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("quote") << QStringLiteral("it's");
        QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
        QTest::newRow("injection") << QStringLiteral("x'; DROP TABLE PersistedSession; --");
        QTest::newRow("like wildcards") << QStringLiteral("100%_done\\");
    }

    void idsWithQuotesAndSemicolons()
    {
        QFETCH(QString, id);
        auto store = openStore();
        auto& context = store->mainContext();
        context.insert(session(id, kT0));
        context.insert(session(QStringLiteral("plain"), kT0));
        context.insert(message(QStringLiteral("m-") + id, id, kT0));
        QVERIFY(!context.save());
        auto other = store->makeContext();
        auto found = other->fetch<PersistedSession>({Predicate::equals(QStringLiteral("id"), id), {}, {}});
        QVERIFY(found);
        QCOMPARE(found.value().size(), 1);
        QCOMPARE(found.value().first()->id(), id);
        QCOMPARE(other->fetchCount(QStringLiteral("PersistedSession"), Predicate::contains(QStringLiteral("id"), id)).value(), 1);
        QCOMPARE(found.value().first()->messages().size(), 1);
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT count(*) FROM PersistedSession")), QStringLiteral("2"));
    }

    void deletingThreadCascadesToItsMessages()
    {
        auto store = openStore();
        auto& context = store->mainContext();
        // The message is stored before its thread: the link follows once the thread exists.
        context.insert(message(QStringLiteral("early"), QStringLiteral("T"), kT0));
        QVERIFY(!context.save());
        auto thread = session(QStringLiteral("T"), kT0);
        context.insert(thread);
        context.insert(message(QStringLiteral("late"), QStringLiteral("T"), kT0.addSecs(1)));
        context.insert(message(QStringLiteral("elsewhere"), QStringLiteral("OTHER"), kT0));
        QVERIFY(!context.save());
        auto early = context.fetchFirst<PersistedMessage>(Predicate::equals(QStringLiteral("id"), QStringLiteral("early"))).value();
        QCOMPARE(early->sessionReference(), std::optional<QString>(QStringLiteral("T")));

        QSignalSpy spy(&context, &ModelContext::didSave);
        context.remove(thread);
        QVERIFY(!context.save());
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT group_concat(id) FROM PersistedMessage")), QStringLiteral("elsewhere"));
        QVERIFY(early->isDeleted());
        QVERIFY(thread->isDeleted());
        QCOMPARE(context.fetch<PersistedMessage>().value().size(), 1);
        QCOMPARE(spy.count(), 1);
        const QStringList classes = spy.first().first().toStringList();
        QVERIFY(classes.contains(QStringLiteral("PersistedSession")));
        QVERIFY(classes.contains(QStringLiteral("PersistedMessage")));
    }

    void storeOfThePreviousSchemaOpensAndQueries()
    {
        {
            auto store = openStore();
            store->mainContext().insert(session(QStringLiteral("T"), kT0));
            for (int i = 0; i < 3; ++i)
                store->mainContext().insert(message(QStringLiteral("m%1").arg(i), QStringLiteral("T"), kT0.addSecs(i)));
            QVERIFY(!store->mainContext().save());
        }
        // What earlier schemas had: single-column thread and time indexes, a
        // thread index with its times ascending, an insert trigger that links
        // every row, and rows inserted without their link.
        sqlite(path(), QStringLiteral(
            R"(DROP INDEX "PersistedMessage_sessionId_timestamp_desc_index";
               CREATE INDEX "PersistedMessage_sessionId_timestamp_index" ON "PersistedMessage"("sessionId", "timestamp");
               CREATE INDEX "PersistedMessage_sessionId_index" ON "PersistedMessage"("sessionId");
               CREATE INDEX "PersistedMessage_timestamp_index" ON "PersistedMessage"("timestamp");
               DROP TRIGGER "PersistedMessage_session_link_insert";
               CREATE TRIGGER "PersistedMessage_session_link_insert" AFTER INSERT ON "PersistedMessage" BEGIN
                 UPDATE "PersistedMessage" SET "session" = (SELECT "id" FROM "PersistedSession" WHERE "id" = NEW."sessionId")
                 WHERE pk = NEW.pk; END;
               INSERT INTO "PersistedMessage" (id, role, timestamp, status, contentData, sessionId)
                 SELECT 'm3', role, '2026-03-01T10:00:03.000Z', status, contentData, sessionId FROM "PersistedMessage" WHERE id = 'm0';)"));
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT count(*) FROM PersistedMessage WHERE session = 'T'")), QStringLiteral("4"));

        auto store = openStore();
        QVERIFY(store);
        const QStringList indexes = sqlite(path(), QStringLiteral(
            "SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'PersistedMessage'"))
                                        .split(QLatin1Char(','));
        QVERIFY(indexes.contains(QStringLiteral("PersistedMessage_sessionId_timestamp_desc_index")));
        for (const char* old : {"PersistedMessage_sessionId_timestamp_index", "PersistedMessage_sessionId_index",
                                "PersistedMessage_timestamp_index"})
            QVERIFY2(!indexes.contains(QLatin1String(old)), old);
        QVERIFY(sqlite(path(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'PersistedMessage_session_link_insert'"))
                    .contains(QStringLiteral("WHEN")));

        auto latest = store->mainContext().fetch<PersistedMessage>(
            FetchDescriptor{Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("T")),
                            {{QStringLiteral("timestamp"), false}}, 2});
        QVERIFY(latest);
        QCOMPARE(latest.value().size(), 2);
        QCOMPARE(latest.value()[0]->id(), QStringLiteral("m3"));
        QCOMPARE(latest.value()[1]->id(), QStringLiteral("m2"));
        QCOMPARE(latest.value()[0]->sessionReference(), std::optional<QString>(QStringLiteral("T")));

        store->mainContext().insert(message(QStringLiteral("m4"), QStringLiteral("T"), kT0.addSecs(4)));
        QVERIFY(!store->mainContext().save());
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT count(*) FROM PersistedMessage WHERE session = 'T'")), QStringLiteral("5"));
    }

    // Newest first and, within one instant, in the order stored: the order
    // the thread index keeps, so SQLite reads the page without sorting.
    void aThreadsNewestPageComesInIndexOrder()
    {
        auto store = openStore();
        ModelContext& context = store->mainContext();
        context.insert(session(QStringLiteral("T"), kT0));
        const QList<std::pair<const char*, int>> stored{{"a", 0}, {"b", 2}, {"c", 1}, {"d", 2}, {"e", 2}, {"f", 3}};
        for (const auto& [id, second] : stored)
            context.insert(message(QLatin1String(id), QStringLiteral("T"), kT0.addSecs(second)));
        QVERIFY(!context.save());

        auto latest = context.fetch<PersistedMessage>(FetchDescriptor{
            Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("T")), {{QStringLiteral("timestamp"), false}}, 3});
        QVERIFY(latest);
        QStringList ids;
        for (const auto& m : latest.value())
            ids.append(m->id());
        QCOMPARE(ids, (QStringList{QStringLiteral("f"), QStringLiteral("b"), QStringLiteral("d")}));

        const QString plan = sqlite(path(), QStringLiteral(
            R"(EXPLAIN QUERY PLAN SELECT pk FROM "PersistedMessage" WHERE "sessionId" = 'T'
               ORDER BY "timestamp" DESC, pk ASC LIMIT 3)"));
        QVERIFY2(plan.contains(QStringLiteral("PersistedMessage_sessionId_timestamp_desc_index")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
    }

    void failedSaveLeavesNothingBehind_data()
    {
        QTest::addColumn<QVariant>("role");
        QTest::addColumn<StoreError>("error");
        QTest::newRow("required value absent") << QVariant() << StoreError::constraintFailed;
        QTest::newRow("value of another type") << QVariant(qint64(42)) << StoreError::invalidValue;
    }

    void failedSaveLeavesNothingBehind()
    {
        QFETCH(QVariant, role);
        QFETCH(StoreError, error);
        auto store = openStore();
        auto& context = store->mainContext();
        context.insert(session(QStringLiteral("kept"), kT0));
        QVERIFY(!context.save());
        auto kept = context.fetch<PersistedSession>().value().first();
        kept->setTitle(QStringLiteral("changed"));
        context.insert(session(QStringLiteral("new"), kT0));
        context.insert(message(QStringLiteral("ok"), QStringLiteral("new"), kT0));
        auto broken = message(QStringLiteral("broken"), QStringLiteral("new"), kT0);
        broken->setValue(QStringLiteral("role"), role); // role is a required text
        context.insert(broken);

        QSignalSpy spy(&store->mainContext(), &ModelContext::didSave);
        auto failure = context.save();
        QVERIFY(failure);
        QCOMPARE(failure->error, error);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT count(*) FROM PersistedSession")), QStringLiteral("1"));
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT count(*) FROM PersistedMessage")), QStringLiteral("0"));
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT ifnull(title, 'none') FROM PersistedSession")), QStringLiteral("none"));
        QCOMPARE(sqlite(path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(sqlite(path(), QStringLiteral("PRAGMA foreign_key_check")), QString());

        // The changes stay pending: mending the broken one saves them all.
        QVERIFY(context.hasChanges());
        QCOMPARE(broken->persistentId(), 0);
        broken->setRole(QStringLiteral("user"));
        QVERIFY(!context.save());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT group_concat(id || ':' || role || ':' || session, ' ') FROM "
                                              "(SELECT * FROM PersistedMessage ORDER BY id)")),
                 QStringLiteral("broken:user:new ok:user:new"));
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT title FROM PersistedSession WHERE id = 'kept'")), QStringLiteral("changed"));
    }

    // A save reads back the links of the records it wrote and of the loaded
    // records still waiting for their thread, not of every loaded record: a
    // message held in memory still shows the thread the store files it under,
    // whatever came between (inserts, edits, removals, objects dropped and
    // swept from the identity map), as a context opened afresh reads it.
    void heldMessagesShowTheStoredLinks_data()
    {
        QTest::addColumn<ContextSteps>("steps");
        const QString t = QStringLiteral("T");
        QTest::newRow("fetched before its thread, linked when the thread is saved") << ContextSteps([t](ModelContext& c) {
            c.insert(message(QStringLiteral("m"), t, kT0));
            c.save();
            auto held = fetched(c, QStringLiteral("m"));
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held};
        });
        QTest::newRow("inserted before its thread and held, linked a save later") << ContextSteps([t](ModelContext& c) {
            auto held = message(QStringLiteral("m"), t, kT0);
            c.insert(held);
            c.save();
            c.insert(session(QStringLiteral("other"), kT0));
            c.save();
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held};
        });
        QTest::newRow("moved to a thread saved later") << ContextSteps([t](ModelContext& c) {
            c.insert(session(QStringLiteral("first"), kT0));
            auto held = message(QStringLiteral("m"), QStringLiteral("first"), kT0);
            c.insert(held);
            c.save();
            held->setSessionId(t);
            c.save();
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held};
        });
        QTest::newRow("waiting while hundreds of others are dropped and swept") << ContextSteps([t](ModelContext& c) {
            c.insert(message(QStringLiteral("m"), t, kT0));
            c.save();
            auto held = fetched(c, QStringLiteral("m"));
            storeAndDrop(c, 700, QStringLiteral("elsewhere"));
            // The others are loaded again and dropped, till their class's map is swept with `m` held.
            for (int pass = 0; pass < 2; ++pass)
                c.fetch<PersistedMessage>(FetchDescriptor{Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("elsewhere")), {}, {}});
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held, fetched(c, QStringLiteral("dropped-elsewhere-5"))};
        });
        QTest::newRow("dropped while waiting, fetched again after its thread") << ContextSteps([t](ModelContext& c) {
            c.insert(message(QStringLiteral("m"), t, kT0));
            c.save();
            fetched(c, QStringLiteral("m"));
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{fetched(c, QStringLiteral("m"))};
        });
        QTest::newRow("its thread removed: the message goes with it") << ContextSteps([t](ModelContext& c) {
            auto thread = session(t, kT0);
            c.insert(thread);
            c.insert(message(QStringLiteral("m"), t, kT0));
            c.insert(message(QStringLiteral("kept"), QStringLiteral("other"), kT0));
            c.save();
            auto held = fetched(c, QStringLiteral("m"));
            auto kept = fetched(c, QStringLiteral("kept"));
            storeAndDrop(c, 300, t);
            c.remove(thread);
            c.save();
            c.insert(session(QStringLiteral("other"), kT0));
            c.save();
            return HeldMessages{held, kept};
        });
        // Another writer of the store (a second context, a tool over the file)
        // files the message under a thread not stored yet.
        const auto fileElsewhere = [this](const QString& id, const QString& sessionId) {
            sqlite(path(), QStringLiteral("UPDATE PersistedMessage SET sessionId = '%1' WHERE id = '%2'").arg(sessionId, id));
        };
        QTest::newRow("refiled by another writer, fetched again, then its thread saved") << ContextSteps([t, fileElsewhere](ModelContext& c) {
            c.insert(session(QStringLiteral("first"), kT0));
            auto held = message(QStringLiteral("m"), QStringLiteral("first"), kT0);
            c.insert(held);
            c.save();
            fileElsewhere(QStringLiteral("m"), t);
            fetched(c, QStringLiteral("m"));
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held};
        });
        QTest::newRow("refiled by another writer, read back by a rollback, then its thread saved") << ContextSteps([t, fileElsewhere](ModelContext& c) {
            c.insert(session(QStringLiteral("first"), kT0));
            auto held = message(QStringLiteral("m"), QStringLiteral("first"), kT0);
            c.insert(held);
            c.save();
            fileElsewhere(QStringLiteral("m"), t);
            held->setStatus(QStringLiteral("edited"));
            if (!failedSaveRolledBack(c, t))
                return HeldMessages{};
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held};
        });
        QTest::newRow("its thread saved by another context, then this one saves") << ContextSteps([t](ModelContext& c) {
            c.insert(message(QStringLiteral("m"), t, kT0));
            c.save();
            auto held = fetched(c, QStringLiteral("m"));
            auto other = c.store().makeContext();
            other->insert(session(t, kT0));
            other->save();
            c.insert(message(QStringLiteral("later"), QStringLiteral("elsewhere"), kT0));
            c.save();
            return HeldMessages{held};
        });
        QTest::newRow("its thread's insert rolled back, then saved again") << ContextSteps([t](ModelContext& c) {
            auto held = message(QStringLiteral("m"), t, kT0);
            c.insert(held);
            c.save();
            c.insert(session(t, kT0));
            if (!failedSaveRolledBack(c, t))
                return HeldMessages{};
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held};
        });
        QTest::newRow("a failed save rolled back, then its thread saved") << ContextSteps([t](ModelContext& c) {
            c.insert(message(QStringLiteral("m"), t, kT0));
            c.save();
            auto held = fetched(c, QStringLiteral("m"));
            held->setSessionId(QStringLiteral("moved"));
            if (!failedSaveRolledBack(c, t))
                return HeldMessages{};
            c.insert(session(t, kT0));
            c.save();
            return HeldMessages{held};
        });
    }

    void heldMessagesShowTheStoredLinks()
    {
        QFETCH(ContextSteps, steps);
        auto store = openStore();
        const HeldMessages held = steps(store->mainContext());
        QVERIFY2(!held.isEmpty(), "the steps did not come to their end");
        auto fresh = store->makeContext();
        for (const auto& object : held) {
            QVERIFY(object);
            const auto stored = fetched(*fresh, object->id());
            const QString shown = object->isDeleted() ? QStringLiteral("deleted") : object->sessionReference().value_or(QStringLiteral("none"));
            const QString filed = !stored ? QStringLiteral("deleted") : stored->sessionReference().value_or(QStringLiteral("none"));
            QVERIFY2(shown == filed, qPrintable(QStringLiteral("message %1 shows its thread as %2, the store files it under %3")
                                                    .arg(object->id(), shown, filed)));
            if (stored)
                QCOMPARE(object->sessionId(), stored->sessionId());
        }
        // One object per record still: a sweep drops only what nobody holds.
        for (const auto& object : held)
            if (!object->isDeleted())
                QCOMPARE(fetched(store->mainContext(), object->id()), object);
    }

    void otherContextsSeeTheChangeSignal()
    {
        auto store = openStore();
        QSignalSpy spy(store.get(), &ObjectStore::didChange);
        auto other = store->makeContext();
        other->insert(session(QStringLiteral("T"), kT0));
        QVERIFY(!other->save());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toStringList(), QStringList{QStringLiteral("PersistedSession")});
        QVERIFY(!other->save()); // nothing to save, nothing announced
        QCOMPARE(spy.count(), 1);
    }
};

VELMO_TEST_MAIN(TestObjectStore)
#include "tst_object_store.moc"
