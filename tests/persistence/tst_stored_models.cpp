// Every stored model class through a real store file: initializers, round
// trips after a reopen, defaults, uniqueness and the formula/collection link.
#include "persistence/ObjectStore.h"
#include "persistence/PersistedAgentSession.h"
#include "persistence/PersistedAnalysisTab.h"
#include "persistence/PersistedDraft.h"
#include "persistence/PersistedSession.h"
#include "persistence/SavedCollection.h"
#include "persistence/SavedHookFormula.h"
#include "persistence/SavedPost.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace velmo;

namespace {

const QDateTime kT0 = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);

QString sqlite(const QString& path, const QString& statement)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, statement});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestStoredModels : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("default.store")); }
    std::unique_ptr<ObjectStore> open() { return std::move(ObjectStore::open(path()).value()); }

    // Saves the object, reopens the store and fetches the one record of its class.
    template <typename T>
    std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object, std::unique_ptr<ObjectStore>* reopened)
    {
        {
            auto store = open();
            store->mainContext().insert(object);
            if (auto failure = store->mainContext().save())
                qWarning() << failure->description();
        }
        *reopened = open();
        auto all = (*reopened)->mainContext().template fetch<T>();
        return all && all.value().size() == 1 ? all.value().first() : nullptr;
    }

private slots:
    void init() { ObjectStore::removeStoreFiles(path()); }

    void newSessionDefaults()
    {
        auto s = PersistedSession::create(QStringLiteral("T"), kT0, std::nullopt, 0, std::nullopt, std::nullopt, {}, QString());
        QCOMPARE(s->lastActivityAt(), s->createdAt());
        QVERIFY(!s->isArchived());
        QCOMPARE(s->availableToolsData(), std::optional<QByteArray>("[]"));
        QVERIFY(s->messages().isEmpty());
        QCOMPARE(s->summary(), std::nullopt);
    }

    void sessionRoundTrip()
    {
        auto s = PersistedSession::create(QStringLiteral("T"), kT0, QStringLiteral("Title"), 4, QStringLiteral("opus"),
                                          QStringLiteral("/w"), {QStringLiteral("Bash")}, QStringLiteral("/p"));
        s->setAgentId(QStringLiteral("eng/ann"));
        s->setSummary(QStringLiteral("- a"));
        s->setTopic(QString()); // an empty text is stored as such, not as absent
        std::unique_ptr<ObjectStore> store;
        auto back = roundTrip(s, &store);
        QVERIFY(back);
        QCOMPARE(back->createdAt(), kT0);
        QCOMPARE(back->title(), s->title());
        QCOMPARE(back->messageCount(), 4);
        QCOMPARE(back->model(), s->model());
        QCOMPARE(back->workingDirectory(), s->workingDirectory());
        QCOMPARE(back->availableToolsData(), std::optional<QByteArray>(R"(["Bash"])"));
        QCOMPARE(back->agentId(), s->agentId());
        QCOMPARE(back->summary(), s->summary());
        QVERIFY(back->topic().has_value());
        QCOMPARE(*back->topic(), QString());
        QCOMPARE(back->workingDirectory(), std::optional<QString>(QStringLiteral("/w")));
        QCOMPARE(back->projectPath(), QStringLiteral("/p"));
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT createdAt FROM PersistedSession")), QStringLiteral("2026-02-03T04:05:06.789Z"));
    }

    void draftRoundTrip()
    {
        auto d = std::make_shared<PersistedDraft>();
        d->setId(QStringLiteral("D"));
        d->setTitle(QStringLiteral("t"));
        d->setContentText(QStringLiteral("c"));
        d->setStatus(QStringLiteral("draft"));
        d->setLocallyModified(true);
        std::unique_ptr<ObjectStore> store;
        auto back = roundTrip(d, &store);
        QVERIFY(back);
        QCOMPARE(back->contentText(), QStringLiteral("c"));
        QVERIFY(back->locallyModified());
        QCOMPARE(back->lastSyncedAt(), std::nullopt);
    }

    void agentSessionRoundTripAndDefault()
    {
        auto row = PersistedAgentSession::create(QStringLiteral("eng/ann"), QStringLiteral("s1"), QStringLiteral("claude"), kT0, 0,
                                                 QStringLiteral("/p"));
        std::unique_ptr<ObjectStore> store;
        auto back = roundTrip(row, &store);
        QVERIFY(back);
        QCOMPARE(back->sessionId(), QStringLiteral("s1"));
        QCOMPARE(back->lastActiveAt(), kT0);
        // A row written without projectPath reads the schema default "".
        sqlite(path(), QStringLiteral("INSERT INTO PersistedAgentSession (agentId, sessionId, provider, lastActiveAt, messageCount) "
                                      "VALUES ('x', 's', 'codex', '2026-01-01T00:00:00.000Z', 0)"));
        auto other = store->makeContext();
        auto legacy = other->fetchFirst<PersistedAgentSession>(Predicate::equals(QStringLiteral("agentId"), QStringLiteral("x")));
        QCOMPARE(legacy.value()->projectPath(), QString());
        // No unique field: two rows with the same triple are kept.
        other->insert(PersistedAgentSession::create(QStringLiteral("eng/ann"), QStringLiteral("s2"), QStringLiteral("claude"), kT0, 0,
                                                    QStringLiteral("/p")));
        QVERIFY(!other->save());
        QCOMPARE(other->fetchCount(QStringLiteral("PersistedAgentSession"), Predicate::equals(QStringLiteral("agentId"), QStringLiteral("eng/ann"))).value(), 2);
    }

    void analysisTabIsUniqueByUuid()
    {
        const QUuid id = QUuid::createUuid();
        auto tab = PersistedAnalysisTab::create(id, QByteArray("\xff not json"), QStringLiteral("shop"), std::nullopt,
                                                QStringLiteral("Ann"), QStringLiteral("T1"), kT0);
        std::unique_ptr<ObjectStore> store;
        auto back = roundTrip(tab, &store);
        QVERIFY(back);
        QCOMPARE(back->id(), id);
        QCOMPARE(back->resultJSON(), QByteArray("\xff not json"));
        QCOMPARE(back->agentId(), std::nullopt);
        QCOMPARE(back->agentName(), std::optional<QString>(QStringLiteral("Ann")));

        auto& context = store->mainContext();
        context.insert(PersistedAnalysisTab::create(id, QByteArray("{}"), QStringLiteral("shop"), std::nullopt, std::nullopt,
                                                    std::nullopt, kT0.addSecs(1)));
        QVERIFY(!context.save());
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT count(*) || ':' || resultJSON FROM PersistedAnalysisTab")), QStringLiteral("1:{}"));
        auto byId = context.fetch<PersistedAnalysisTab>({Predicate::equals(QStringLiteral("id"), id), {}, {}});
        QCOMPARE(byId.value().size(), 1);
    }

    void sameRecordComparesEqualDifferentRecordsDoNot()
    {
        auto store = open();
        auto& context = store->mainContext();
        for (int i = 0; i < 2; ++i)
            context.insert(PersistedAgentSession::create(QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("claude"), kT0, 0, QString()));
        QVERIFY(!context.save());
        auto first = context.fetch<PersistedAgentSession>().value();
        auto second = context.fetch<PersistedAgentSession>().value();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0], second[0]);
        QVERIFY(first[0] != first[1]);
    }

    void formulaDefaultsAndLists()
    {
        auto f = SavedHookFormula::create(QStringLiteral("F"), QString(), 7.5, QStringLiteral("[Hook] then"), kT0);
        QCOMPARE(f->curiosityScore(), 0.0);
        QCOMPARE(f->platformFitScore(), 0.0);
        QCOMPARE(f->hookType(), QString());
        QCOMPARE(f->postCaption(), std::nullopt);
        QCOMPARE(f->collectionReference(), std::nullopt);
        f->setStrengths({});
        QCOMPARE(f->strengthsData(), std::optional<QByteArray>("[]"));
        f->setWeaknesses({QStringLiteral("long"), QStringLiteral("vague \"intro\"")});
        QCOMPARE(f->weaknesses(), (QStringList{QStringLiteral("long"), QStringLiteral("vague \"intro\"")}));

        std::unique_ptr<ObjectStore> store;
        auto back = roundTrip(f, &store);
        QVERIFY(back);
        QCOMPARE(back->hookScore(), 7.5);
        QCOMPARE(back->postUrl(), QString());
        QCOMPARE(back->weaknesses(), f->weaknesses());
        QCOMPARE(back->strengthsData(), std::optional<QByteArray>("[]"));
    }

    void tagsReadEmptyForUnreadableData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("absent") << QByteArray() << false << QStringList{};
        QTest::newRow("not json") << QByteArray("tag1, tag2") << true << QStringList{};
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true << QStringList{};
        QTest::newRow("numbers") << QByteArray("[1,2]") << true << QStringList{};
        QTest::newRow("strings") << QByteArray(R"(["b","a"])") << true << QStringList{"b", "a"};
    }

    void tagsReadEmptyForUnreadableData()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, present);
        QFETCH(QStringList, tags);
        auto f = SavedHookFormula::create(QStringLiteral("F"), QString(), 1, QString(), kT0);
        f->setTagsData(present ? std::optional<QByteArray>(data) : std::nullopt);
        QCOMPARE(f->tags(), tags);
    }

    void postRoundTrip()
    {
        auto p = SavedPost::create(QStringLiteral("P"), QStringLiteral("https://x/p/1"), QStringLiteral("instagram"), kT0);
        p->setCaption(QStringLiteral("cap"));
        p->setIsVideo(false);
        std::unique_ptr<ObjectStore> store;
        auto back = roundTrip(p, &store);
        QVERIFY(back);
        QCOMPARE(back->platform(), QStringLiteral("instagram"));
        QCOMPARE(back->caption(), std::optional<QString>(QStringLiteral("cap")));
        QCOMPARE(back->isVideo(), std::optional<bool>(false));
        QCOMPARE(back->likesCount(), std::nullopt);
    }

    void collectionLinkIsNullifiedOnDelete()
    {
        auto store = open();
        auto& context = store->mainContext();
        auto collection = SavedCollection::create(QStringLiteral("C"), QStringLiteral("Hooks"), kT0);
        QCOMPARE(collection->updatedAt(), collection->createdAt());
        QVERIFY(collection->formulas().isEmpty());
        auto a = SavedHookFormula::create(QStringLiteral("A"), QString(), 1, QString(), kT0);
        auto b = SavedHookFormula::create(QStringLiteral("B"), QString(), 2, QString(), kT0);
        a->setCollectionId(QStringLiteral("C"));
        context.insert(collection);
        context.insert(a);
        context.insert(b);
        collection->addFormula(a);
        b->setCollection(collection);
        QCOMPARE(collection->formulas().size(), 2);
        QVERIFY(!context.save());
        QCOMPARE(a->collection(), collection);

        context.remove(b);
        QVERIFY(!context.save());
        QCOMPARE(collection->formulas().size(), 1);

        context.remove(collection);
        QVERIFY(!context.save());
        QCOMPARE(a->collectionReference(), std::nullopt);
        QCOMPARE(a->collectionId(), std::optional<QString>(QStringLiteral("C")));
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT id || ':' || ifnull(collection, 'none') FROM SavedHookFormula")), QStringLiteral("A:none"));
    }

    void referenceToUnsavedCollectionFailsTheWholeSave()
    {
        auto store = open();
        auto& context = store->mainContext();
        auto orphan = SavedCollection::create(QStringLiteral("never-saved"), QStringLiteral("x"), kT0);
        auto f = SavedHookFormula::create(QStringLiteral("F"), QString(), 1, QString(), kT0);
        f->setCollection(orphan);
        context.insert(f);
        context.insert(SavedPost::create(QStringLiteral("P"), QString(), QStringLiteral("instagram"), kT0));
        auto failure = context.save();
        QVERIFY(failure);
        QCOMPARE(failure->error, StoreError::constraintFailed);
        QCOMPARE(sqlite(path(), QStringLiteral("SELECT (SELECT count(*) FROM SavedPost) + (SELECT count(*) FROM SavedHookFormula)")), QStringLiteral("0"));
        QCOMPARE(sqlite(path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }
};

VELMO_TEST_MAIN(TestStoredModels)
#include "tst_stored_models.moc"
