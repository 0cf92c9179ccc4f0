// Analysis tabs per project folder: kept apart by full path, capped at ten,
// restored after a restart, undecodable records skipped.
#include "content/AnalysisTabStore.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedAnalysisTab.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
HookAnalysisResult resultScored(double overall)
{
    HookAnalysisResult r;
    r.score.overall = overall;
    r.formula.hookType = QStringLiteral("question");
    return r;
}
} // namespace

class TestAnalysisTabStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ObjectStore> m_store;

    QString path() const { return m_dir.filePath(QStringLiteral("default.store")); }
    void reopen()
    {
        m_store.reset();
        m_store = std::move(ObjectStore::open(path()).value());
    }

private slots:
    void init()
    {
        m_store.reset();
        QFile::remove(path());
        reopen();
    }

    void projectsWithTheSameFolderNameStayApart()
    {
        AnalysisTabStore a(m_store.get()), b(m_store.get());
        a.setProjectPath(QStringLiteral("/p/a/shop"));
        b.setProjectPath(QStringLiteral("/p/b/shop"));
        for (int i = 0; i < 12; ++i)
            a.add(resultScored(i), {});
        b.add(resultScored(1), {});
        QCOMPARE(a.tabs().size(), 10);
        QVERIFY(b.restore());
        QCOMPARE(b.tabs().size(), 1);
        QCOMPARE(*b.tabs().first().provenance.projectName, QStringLiteral("shop"));
        QVERIFY(a.restore());
        QCOMPARE(a.tabs().size(), 10);
        QCOMPARE(a.tabs().first().result.score.overall, 2.0);
        QCOMPARE(a.activeTab()->id, a.tabs().last().id);
    }

    void thirteenRecordsRestoreAsTenAndBadOnesAreSkipped()
    {
        auto context = m_store->makeContext();
        const QDateTime start = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 13; ++i) {
            const QByteArray json = i == 12 ? QByteArray("{\"broken\":1}")
                                            : QByteArray(R"({"post":{},"score":{"overall":)") + QByteArray::number(i)
                    + R"(,"dimensions":{"curiosity":1,"emotion":1,"specificity":1,"relatability":1,"platformFit":1},"strengths":[],"weaknesses":[],"suggestions":[]},"formula":{"hookType":"q","template":""}})";
            auto record = PersistedAnalysisTab::create(QUuid::createUuid(), json, QStringLiteral("shop"), {}, {}, {},
                start.addSecs(i));
            // The oldest rows predate the path column: adopted by name.
            if (i >= 3)
                record->setProjectPath(QStringLiteral("/p/a/shop"));
            context->insert(record);
        }
        QVERIFY(!context->save());
        AnalysisTabStore store(m_store.get());
        store.setProjectPath(QStringLiteral("/p/a/shop"));
        QVERIFY(store.restore());
        QCOMPARE(store.tabs().size(), 9); // ten kept, the broken one skipped
        QCOMPARE(store.tabs().first().result.score.overall, 3.0);
        QCOMPARE(context->fetchCount(QStringLiteral("PersistedAnalysisTab")).value(), 10);
    }

    void tabsSurviveANewStoreOnTheFile()
    {
        {
            AnalysisTabStore store(m_store.get());
            store.setProjectPath(QStringLiteral("/p/a/shop"));
            store.add(resultScored(7), AnalysisProvenance{{}, {}, QStringLiteral("Ada"), {}});
            store.add(resultScored(8), {});
            store.close(store.tabs().last().id);
        }
        reopen();
        AnalysisTabStore store(m_store.get());
        store.setProjectPath(QStringLiteral("/p/a/shop"));
        QVERIFY(store.restore());
        QCOMPARE(store.tabs().size(), 1);
        QCOMPARE(*store.tabs().first().provenance.agentName, QStringLiteral("Ada"));
        QVERIFY(!store.select(QUuid::createUuid()));
        QVERIFY(store.select(store.tabs().first().id));
    }
};

QTEST_GUILESS_MAIN(TestAnalysisTabStore)
#include "tst_analysis_tab_store.moc"
