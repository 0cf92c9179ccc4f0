// The content library on a temporary store: search, similar formulas,
// collections, and a failed save that must not be written later.
#include "content/ContentLibraryService.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestContentLibrary : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ObjectStore> m_store;
    std::unique_ptr<ContentLibraryService> m_library;

    std::shared_ptr<SavedHookFormula> formula(const QString& id, const QString& type, double score, const QString& text,
                                              int minutesAgo = 0)
    {
        auto f = SavedHookFormula::create(id, QStringLiteral("https://x/p/") + id, score, text,
            QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
        f->setHookType(type);
        return f;
    }
    QStringList ids(const QList<std::shared_ptr<SavedHookFormula>>& list)
    {
        QStringList out;
        for (const auto& f : list)
            out << f->id();
        return out;
    }

private slots:
    void init()
    {
        m_library.reset();
        m_store.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("default.store")));
        m_store = std::move(ObjectStore::open(m_dir.filePath(QStringLiteral("default.store"))).value());
        m_library = std::make_unique<ContentLibraryService>(m_store->makeContext());
    }

    void searchAndOrder()
    {
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("a"), QStringLiteral("q"), 5, QStringLiteral("big secret"), 3)));
        auto b = formula(QStringLiteral("b"), QStringLiteral("q"), 6, QStringLiteral("none"), 2);
        b->setNotes(QStringLiteral("BIG plans"));
        QVERIFY(!m_library->saveFormula(b));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("c"), QStringLiteral("q"), 7, QStringLiteral("nothing"), 1)));
        QCOMPARE(ids(m_library->fetchFormulas().value()), (QStringList{"c", "b", "a"}));
        QCOMPARE(ids(m_library->fetchFormulas(QStringLiteral("BIG")).value()), (QStringList{"b", "a"}));
        QCOMPARE(ids(m_library->fetchFormulas(QStringLiteral("")).value()).size(), 3);
        QCOMPARE(ids(m_library->fetchFormulas({}, {}, QStringList{}).value()).size(), 3);
    }

    // A search is narrowed in the store; what it finds must be what a search
    // over every row in memory finds, for wildcards and letters outside ASCII too.
    void searchFindsWhatTheUserTyped_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QStringList>("formulas");
        QTest::addColumn<QStringList>("posts");
        QTest::newRow("a word in any field, any case") << "ROCKET" << QStringList{"n", "t"} << QStringList{"p2", "p1"};
        QTest::newRow("a percent sign is literal") << "50%" << QStringList{"pct"} << QStringList{};
        QTest::newRow("an underscore is literal") << "snake_case" << QStringList{"us"} << QStringList{};
        QTest::newRow("letters outside ASCII, any case") << "ÉTÉ" << QStringList{"ete"} << QStringList{"p3"};
        QTest::newRow("the post's address") << "instagram.com/p/zz" << QStringList{} << QStringList{"p2"};
        QTest::newRow("nothing matches") << "absent" << QStringList{} << QStringList{};
    }
    void searchFindsWhatTheUserTyped()
    {
        QFETCH(QString, needle);
        QFETCH(QStringList, formulas);
        QFETCH(QStringList, posts);
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("t"), QStringLiteral("q"), 1, QStringLiteral("A rocket start"), 6)));
        auto n = formula(QStringLiteral("n"), QStringLiteral("q"), 1, QStringLiteral("plain"), 5);
        n->setNotes(QStringLiteral("rocket notes"));
        QVERIFY(!m_library->saveFormula(n));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("pct"), QStringLiteral("q"), 1, QStringLiteral("save 50% now"), 4)));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("pc"), QStringLiteral("q"), 1, QStringLiteral("save 50 now"), 4)));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("us"), QStringLiteral("q"), 1, QStringLiteral("a snake_case name"), 3)));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("ux"), QStringLiteral("q"), 1, QStringLiteral("a snakeXcase name"), 3)));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("ete"), QStringLiteral("q"), 1, QStringLiteral("un été chaud"), 2)));
        const auto post = [](const QString& id, const QString& url, const QString& caption, int minutesAgo) {
            auto p = SavedPost::create(id, url, QStringLiteral("instagram"), QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
            p->setCaption(caption);
            return p;
        };
        QVERIFY(!m_library->savePost(post(QStringLiteral("p1"), QStringLiteral("https://www.instagram.com/p/aa/"), QStringLiteral("Rocket"), 3)));
        QVERIFY(!m_library->savePost(post(QStringLiteral("p2"), QStringLiteral("https://www.instagram.com/p/zz/"), QStringLiteral("a rocket"), 2)));
        QVERIFY(!m_library->savePost(post(QStringLiteral("p3"), QStringLiteral("https://www.instagram.com/p/ee/"), QStringLiteral("Été"), 1)));
        QCOMPARE(ids(m_library->fetchFormulas(needle).value()), formulas);
        const auto fetchedPosts = m_library->fetchPosts(needle).value();
        QStringList found;
        for (const auto& p : fetchedPosts)
            found << p->id();
        QCOMPARE(found, posts);
    }

    void similarFormulasAreTheBestOfOneType()
    {
        for (int i = 0; i < 7; ++i)
            QVERIFY(!m_library->saveFormula(formula(QString::number(i), QStringLiteral("question"), i, {})));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("s"), QStringLiteral("story"), 9, {})));
        QCOMPARE(ids(m_library->fetchSimilarFormulas(QStringLiteral("question"), 5).value()),
            (QStringList{"6", "5", "4", "3", "2"}));
        QVERIFY(m_library->fetchSimilarFormulas(QStringLiteral("none"), 5).value().isEmpty());
        QVERIFY(m_library->fetchSimilarFormulas(QStringLiteral("question"), 0).value().isEmpty());
    }

    void addToCollectionFilesTheFormula()
    {
        auto f = formula(QStringLiteral("f"), QStringLiteral("q"), 5, {});
        QVERIFY(!m_library->saveFormula(f));
        auto collection = m_library->createCollection(QStringLiteral("Best")).value();
        const QDateTime before = collection->updatedAt();
        QTest::qWait(5);
        QVERIFY(!m_library->addToCollection(f, collection));
        QCOMPARE(ids(m_library->fetchFormulas({}, collection->id()).value()), QStringList{"f"});
        QVERIFY(collection->updatedAt() > before);
        QCOMPARE(collection->formulas().size(), 1);
        // A second service on the same store sees the filing.
        ContentLibraryService other(m_store->makeContext());
        QCOMPARE(ids(other.fetchFormulas({}, collection->id()).value()), QStringList{"f"});
        QVERIFY(!m_library->deleteCollection(collection));
        QCOMPARE(m_library->fetchFormulas().value().size(), 1);
    }

    // A delete that the store refuses is dropped, so the formula survives the next save.
    void failedDeleteIsRolledBack()
    {
        auto f = formula(QStringLiteral("keep"), QStringLiteral("q"), 5, {});
        QVERIFY(!m_library->saveFormula(f));
        QSqlQuery trigger(m_store->database());
        QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON \"SavedHookFormula\" "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY(m_library->deleteFormula(f));
        QVERIFY(!m_library->modelContext().hasChanges());
        QVERIFY(trigger.exec(QStringLiteral("DROP TRIGGER refuse")));
        QTest::qWait(5); // newest first: the next formula is saved a moment later
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("next"), QStringLiteral("q"), 1, {})));
        QCOMPARE(ids(m_library->fetchFormulas().value()), (QStringList{"next", "keep"}));
    }

    void postsSearchByAddress()
    {
        auto post = SavedPost::create(QStringLiteral("p1"), QStringLiteral("https://www.instagram.com/p/ABC/"),
            QStringLiteral("instagram"), QDateTime::currentDateTimeUtc());
        QVERIFY(!m_library->savePost(post));
        QCOMPARE(m_library->fetchPosts(QStringLiteral("abc")).value().size(), 1);
        QCOMPARE(m_library->fetchPosts(QStringLiteral("zzz")).value().size(), 0);
        QVERIFY(!m_library->deletePost(post));
        QCOMPARE(m_library->fetchPosts().value().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestContentLibrary)
#include "tst_content_library.moc"
