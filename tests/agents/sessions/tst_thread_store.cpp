#include "StoreFixture.h"
#include "agents/sessions/SeedingThreadStore.h"
#include "support/TestEnvironment.h"

#include <QProcess>

using namespace velmo;

namespace {

RichMessage textMessage(const QString& text, const QDateTime& at, MessageRole role = MessageRole::assistant)
{
    auto message = RichMessage::make(text, role, std::nullopt);
    message.timestamp = at;
    return message;
}

ThreadSnapshot snapshot(const QString& id, QList<RichMessage> messages = {})
{
    return ThreadSnapshot{id, "Title " + id, "sales/rep", "/org", std::move(messages)};
}

} // namespace

class TestThreadStore : public QObject {
    Q_OBJECT

private slots:
    // A message is inserted once; what changes in it later (its blocks, its
    // status, its turn's cost and duration) is written over the stored row.
    void saveInsertsOnceAndUpdatesChangedMessages()
    {
        StoreFixture f;
        test::SeedingThreadStore store(f.context.get());
        const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        auto first = textMessage("hello", t0);
        QVERIFY(!store.saveThread(snapshot("T1", {first})));
        first.content = {TextContent{"b1", "hello, in full"}};
        first.status = MessageStatus::failed;
        first.costUsd = 0.25;
        first.durationMs = 900;
        auto second = textMessage("again", t0.addSecs(1));
        ThreadSaveReport report;
        QVERIFY(!store.saveThread(snapshot("T1", {first, second}), false, &report));
        QCOMPARE(report.insertedMessages, 1);

        f.reopen();
        test::SeedingThreadStore reopened(f.context.get());
        const auto messages = reopened.latestMessages("T1");
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].textContent(), QString("hello, in full"));
        QCOMPARE(messages[0].status, MessageStatus::failed);
        QCOMPARE(messages[0].costUsd, std::optional<double>(0.25));
        QCOMPARE(messages[0].durationMs, std::optional<qint64>(900));
        QCOMPARE(messages[1].textContent(), QString("again"));
        const auto record = reopened.session("T1");
        QVERIFY(record);
        QCOMPARE(record->title().value_or(""), QString("Title T1"));
        QCOMPARE(record->agentId().value_or(""), QString("sales/rep"));
        QCOMPARE(record->messageCount(), 2);
        QVERIFY(!record->isArchived());
    }

    // The first save after a restart, of the thread as the restart read it
    // (its newest 200 of 250 messages): what changed is stored, what did not
    // stays as it was, and the record counts the messages the restart did not
    // read too, counted by what the save adds and removes. Saved in batches
    // of one row, each a save of its own, the store ends the same.
    void aSaveAfterARestartStoresWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rowLimit");
        for (const char* change : {"nothing", "a changed message", "a new message", "a message shown twice",
                                   "an id another thread holds", "a compaction"}) {
            QTest::newRow(change) << QString(change) << int(ThreadStore::kWholeSave);
            QTest::addRow("%s, in batches of one row", change) << QString(change) << 1;
        }
    }

    void aSaveAfterARestartStoresWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(int, rowLimit);
        StoreFixture f;
        const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        QList<RichMessage> messages;
        for (int i = 0; i < 250; ++i)
            messages << textMessage(QString::number(i), t0.addSecs(i));
        const auto other = textMessage("other's", t0.addSecs(500));
        {
            test::SeedingThreadStore store(f.context.get());
            QVERIFY(!store.saveThread(snapshot("T1", messages)));
            QVERIFY(!store.saveThread(snapshot("T2", {other})));
        }
        f.reopen();
        test::SeedingThreadStore store(f.context.get());
        QList<RichMessage> shown = store.latestMessages("T1");
        QCOMPARE(shown.size(), 200);
        QStringList expected; // the texts stored afterwards, oldest first
        for (const RichMessage& message : messages)
            expected << message.textContent();
        if (change == "a changed message") {
            shown[10].content = {TextContent{"b1", "60, in full"}};
            shown[10].status = MessageStatus::failed;
            expected[60] = "60, in full";
        } else if (change == "a new message") {
            shown << textMessage("new", t0.addSecs(300));
            expected << "new";
        } else if (change == "a message shown twice") {
            RichMessage twice = textMessage("twice", t0.addSecs(300));
            shown << twice << twice;
            expected << "twice";
        } else if (change == "an id another thread holds") {
            RichMessage borrowed = textMessage("borrowed", t0.addSecs(300));
            borrowed.id = other.id;
            shown << borrowed;
        } else if (change == "a compaction") {
            const QList<RichMessage> kept = shown.mid(180);
            shown = {RichMessage::compactionNotice(230, kept.first().timestamp)};
            shown << kept;
            expected = expected.mid(230);
            expected.prepend(shown.first().textContent());
        }
        ThreadSaveReport report;
        int inserted = 0, saves = 0;
        do {
            QVERIFY(!store.saveThread(snapshot("T1", shown), false, &report, rowLimit));
            inserted += report.insertedMessages;
            ++saves;
        } while (!report.complete && saves < 100);
        QVERIFY2(report.complete, "the batches of a save never ran out");
        QCOMPARE(inserted, int(change == "a new message" || change == "a message shown twice" || change == "a compaction"));

        f.reopen();
        test::SeedingThreadStore reopened(f.context.get());
        QStringList stored;
        auto rows = f.context->fetch<PersistedMessage>(
            FetchDescriptor{Predicate::equals("sessionId", QString("T1")), {{"timestamp", true}}, std::nullopt});
        QVERIFY(rows);
        for (const auto& row : rows.value())
            stored << row->toRichMessage()->textContent();
        QCOMPARE(stored, expected);
        QCOMPARE(reopened.session("T1")->messageCount(), expected.size());
        if (change == "a changed message")
            QCOMPARE(reopened.latestMessages("T1")[10].status, MessageStatus::failed);
        QCOMPARE(reopened.latestMessages("T2").first().textContent(), QString("other's"));
    }

    void latestMessagesKeepsTheNewest200OldestFirst()
    {
        StoreFixture f;
        test::SeedingThreadStore store(f.context.get());
        const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        QList<RichMessage> messages;
        for (int i = 0; i < 250; ++i)
            messages << textMessage(QString::number(i), t0.addSecs(i));
        QVERIFY(!store.saveThread(snapshot("T1", messages)));
        // An undecodable stored message is skipped.
        auto broken = PersistedMessage::create("BROKEN", "nonsense", t0.addSecs(1000), "completed", "[]", QString("T1"),
                                               std::nullopt, std::nullopt);
        f.context->insert(broken);
        QVERIFY(!f.context->save());

        const auto restored = store.latestMessages("T1");
        QCOMPARE(restored.size(), 199);
        QCOMPARE(restored.first().textContent(), QString("51"));
        QCOMPARE(restored.last().textContent(), QString("249"));
    }

    void messagesOfOneInstantComeBackInTheirOrder()
    {
        StoreFixture f;
        test::SeedingThreadStore store(f.context.get());
        const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        const QStringList texts{"question", "Reading the file.", "call", "result", "Tool said: hi"};
        QList<RichMessage> messages{textMessage(texts[0], t0, MessageRole::user)};
        for (const QString& text : texts.mid(1))
            messages << textMessage(text, t0.addSecs(1));
        QVERIFY(!store.saveThread(snapshot("T1", messages)));
        f.reopen();
        QStringList restored;
        for (const RichMessage& message : test::SeedingThreadStore(f.context.get()).latestMessages("T1"))
            restored << message.textContent();
        QCOMPARE(restored, texts);
    }

    void archiveListsAndSearch()
    {
        StoreFixture f;
        test::SeedingThreadStore store(f.context.get());
        QVERIFY(!store.saveThread(snapshot("A")));
        QVERIFY(!store.saveThread(snapshot("B")));
        QVERIFY(!store.saveThread({"C", "Other", "ops/x", "/elsewhere", {}}));
        QVERIFY(!store.archive("A"));
        QCOMPARE(store.liveSessions({"/org"}).size(), 1);
        QCOMPARE(store.liveSessions({"/org"}).first()->id(), QString("B"));
        QCOMPARE(store.archivedSessions({"/org"}, std::nullopt, 20).size(), 1);
        QCOMPARE(store.archivedSessions({"/org"}, QString("title a"), 20).size(), 1);
        QCOMPARE(store.archivedSessions({"/org"}, QString("zzz"), 20).size(), 0);
        // The records of several paths together.
        QCOMPARE(store.liveSessions({"/org", "/elsewhere"}).size(), 2);
        QCOMPARE(store.archivedSessions({"/elsewhere", "/org"}, std::nullopt, 20).size(), 1);

        // Saving a reopened thread brings its record back to life.
        QVERIFY(!store.saveThread(snapshot("A"), true));
        QCOMPARE(store.liveSessions({"/org"}).size(), 2);
    }

    void removeDeletesRecordAndMessages()
    {
        StoreFixture f;
        test::SeedingThreadStore store(f.context.get());
        QVERIFY(!store.saveThread(snapshot("T1", {textMessage("x", QDateTime::currentDateTimeUtc())})));
        QVERIFY(!store.remove("T1"));
        QVERIFY(!store.session("T1"));
        QCOMPARE(f.context->fetchCount(PersistedMessage::modelSchema().className).value(), 0);
    }

    void agentSessionsUpsertAndForget()
    {
        StoreFixture f;
        test::SeedingThreadStore store(f.context.get());
        QVERIFY(!store.recordAgentSession("sales/rep", "s1", "claude", "/org"));
        QVERIFY(!store.recordAgentSession("sales/rep", "s2", "claude", "/org"));
        QVERIFY(!store.recordAgentSession("sales/rep", "x", "codex", "/org"));
        QCOMPARE(f.context->fetchCount(PersistedAgentSession::modelSchema().className).value(), 2);
        QCOMPARE(store.agentSessionIds("claude", "/org").value("sales/rep"), QString("s2"));
        QVERIFY(!store.forgetAgentSession("sales/rep", "claude", "/org"));
        QVERIFY(store.agentSessionIds("claude", "/org").isEmpty());
        QCOMPARE(store.agentSessionIds("codex", "/org").value("sales/rep"), QString("x"));
    }

    // A store file from before threads kept their own tool session opens with
    // its threads; an own session and its tool, once saved, outlive saves that
    // do not name them.
    void aThreadsOwnToolSessionIsKeptAlsoInAnOlderStore()
    {
        StoreFixture f;
        QVERIFY(!test::SeedingThreadStore(f.context.get()).saveThread(snapshot("T1")));
        f.context.reset();
        f.store.reset();
        QProcess sqlite;
        sqlite.start("sqlite3", {f.dir.filePath("default.store"), "ALTER TABLE PersistedSession DROP COLUMN toolSessionId"});
        QVERIFY(sqlite.waitForFinished(10000) && sqlite.exitCode() == 0);

        f.reopen();
        test::SeedingThreadStore store(f.context.get());
        QCOMPARE(store.liveSessions({"/org"}).size(), 1);
        QCOMPARE(store.session("T1")->toolSessionId(), std::nullopt);
        ThreadSnapshot dispatched = snapshot("T1");
        dispatched.toolSessionId = "sess-own";
        dispatched.toolSessionProvider = "codex";
        QVERIFY(!store.saveThread(dispatched));
        QVERIFY(!store.saveThread(snapshot("T1")));
        f.reopen();
        QCOMPARE(test::SeedingThreadStore(f.context.get()).session("T1")->toolSessionId(), std::optional<QString>("sess-own"));
        QCOMPARE(test::SeedingThreadStore(f.context.get()).session("T1")->toolSessionProvider(), std::optional<QString>("codex"));
    }

    void withoutContextNothingHappens()
    {
        test::SeedingThreadStore store;
        QVERIFY(!store.saveThread(snapshot("T1")));
        QVERIFY(store.liveSessions({"/org"}).isEmpty());
        QVERIFY(!store.archive("T1"));
    }
};

VELMO_TEST_MAIN(TestThreadStore)
#include "tst_thread_store.moc"
