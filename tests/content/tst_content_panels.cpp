// The library panel's view model and the analysis panel's model on a
// temporary store: lists per tab, the delayed search, collections and their
// filter, and the analysis tabs' content with its save failure.
#include "content/AnalysisPanelModel.h"
#include "content/ContentLibraryViewModel.h"
#include "content/SearchDebouncer.h"
#include "core/NotificationHub.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
class ManualTimer : public DebounceTimer {
public:
    explicit ManualTimer(std::function<void()>* pending) : m_pending(pending) {}
    void start(int, std::function<void()> fire) override { *m_pending = std::move(fire); }
    void cancel() override { *m_pending = nullptr; }

private:
    std::function<void()>* m_pending;
};

const QDateTime kNow(QDate(2025, 3, 12), QTime(12, 0), Qt::UTC);

std::shared_ptr<SavedHookFormula> formula(const QString& id, const QString& text, int hoursAgo)
{
    auto f = SavedHookFormula::create(id, QStringLiteral("https://x/p/") + id, 3.95, text, kNow.addSecs(-3600 * hoursAgo));
    f->setHookType(QStringLiteral("bold claim"));
    f->setTags({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    return f;
}

int loadsIn(const QSignalSpy& spy)
{
    return int(spy.count()) / 2; // each load turns isLoading on and off
}
} // namespace

class TestContentPanels : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ObjectStore> m_store;
    std::unique_ptr<ContentLibraryService> m_library;
    std::function<void()> m_pending;

    std::unique_ptr<ContentLibraryViewModel> makeViewModel(ContentLibraryService* service)
    {
        return std::make_unique<ContentLibraryViewModel>(service, std::make_unique<ManualTimer>(&m_pending),
            [] { return kNow; });
    }
    void elapse()
    {
        if (auto fire = std::exchange(m_pending, nullptr))
            fire();
    }

private slots:
    void init()
    {
        m_library.reset();
        m_store.reset();
        m_pending = nullptr;
        QFile::remove(m_dir.filePath(QStringLiteral("default.store")));
        m_store = std::move(ObjectStore::open(m_dir.filePath(QStringLiteral("default.store"))).value());
        m_library = std::make_unique<ContentLibraryService>(m_store->makeContext());
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("f1"), QStringLiteral("Stop scrolling"), 3)));
        QVERIFY(!m_library->saveFormula(formula(QStringLiteral("f2"), QStringLiteral("Why nobody"), 1)));
        auto post = SavedPost::create(QStringLiteral("p1"), QStringLiteral("https://x/p/1/"),
            QStringLiteral("instagram"), kNow);
        post->setCaption(QStringLiteral("sunset"));
        QVERIFY(!m_library->savePost(post));
    }

    void startsOnFormulasAndLoadsTheSelectedTabOnly()
    {
        auto vm = makeViewModel(m_library.get());
        QAbstractItemModelTester tester(vm->formulas());
        QCOMPARE(vm->selectedTab(), LibraryTab::formulas);
        QVERIFY(vm->searchText().isEmpty() && !vm->selectedCollectionId() && vm->selectedTags().isEmpty());
        QVERIFY(!vm->isLoading());
        QCOMPARE(vm->formulas()->count(), 0);
        vm->load();
        QCOMPARE(vm->formulas()->keys(), (QStringList{"f2", "f1"}));
        QCOMPARE(vm->posts()->count(), 0);
        // The card's rules: capitalised type, score on red below 4, three tags, the saved time.
        QCOMPARE(vm->formulas()->value(0, QStringLiteral("hookTypeChip")).toString(), QStringLiteral("Bold Claim"));
        QCOMPARE(vm->formulas()->value(0, QStringLiteral("scoreText")).toString(), QStringLiteral("4.0"));
        QCOMPARE(vm->formulas()->value(0, QStringLiteral("scoreColor")).value<QColor>(), toneColor(ScoreTone::error));
        QCOMPARE(vm->formulas()->value(0, QStringLiteral("tags")).toStringList(), (QStringList{"a", "b", "c"}));
        QCOMPARE(vm->formulas()->value(0, QStringLiteral("savedText")).toString(),
            savedRelativeText(kNow.addSecs(-3600), kNow));
        QVERIFY(!vm->formulas()->value(0, QStringLiteral("hasAuthor")).toBool());
    }

    void postsTabSearchReplacesPostsOnly()
    {
        auto vm = makeViewModel(m_library.get());
        vm->load();
        vm->setSelectedTab(LibraryTab::posts);
        vm->setSearchText(QStringLiteral("SUN"));
        vm->load();
        QCOMPARE(vm->posts()->keys(), QStringList{"p1"});
        QCOMPARE(vm->posts()->value(0, QStringLiteral("platformChip")).toString(), QStringLiteral("Instagram"));
        QCOMPARE(vm->formulas()->count(), 2);
        vm->setSearchText(QStringLiteral(" "));
        vm->load();
        QCOMPARE(vm->posts()->count(), 0); // one space is searched as typed
    }

    void typingBurstLoadsOnceAfterTheDelay()
    {
        auto vm = makeViewModel(m_library.get());
        QSignalSpy loading(vm.get(), &ContentLibraryViewModel::isLoadingChanged);
        for (const char* text : {"S", "St", "Sto", "Stop", "Stop "})
            vm->setSearchText(QString::fromLatin1(text));
        QCOMPARE(loadsIn(loading), 0);
        elapse();
        QCOMPARE(loadsIn(loading), 1);
        QCOMPARE(vm->formulas()->keys(), QStringList{"f1"});
        // Return searches at once and leaves the pending wait alone.
        vm->setSearchText(QStringLiteral("Why"));
        vm->submitSearch();
        QCOMPARE(loadsIn(loading), 2);
        elapse();
        QCOMPARE(loadsIn(loading), 3);
        // Clearing searches at once and once more after the delay.
        vm->clearSearch();
        QCOMPARE(loadsIn(loading), 4);
        QVERIFY(vm->searchText().isEmpty());
        elapse();
        QCOMPARE(loadsIn(loading), 5);
        QCOMPARE(vm->formulas()->count(), 2);
    }

    void collectionsFileFormulasAndTheFormulasTabClearsTheFilter()
    {
        auto vm = makeViewModel(m_library.get());
        QAbstractItemModelTester tester(vm->collections());
        vm->pickTab(int(LibraryTab::collections));
        QCOMPARE(vm->collections()->count(), 0);
        QVERIFY(!vm->createCollection(QString()));
        QVERIFY(vm->createCollection(QStringLiteral("   ")));
        QCOMPARE(vm->collections()->count(), 1);
        QCOMPARE(vm->collections()->value(0, QStringLiteral("name")).toString(), QStringLiteral("   "));
        QCOMPARE(vm->collections()->value(0, QStringLiteral("countText")).toString(), QStringLiteral("0 formulas"));
        const QString collectionId = vm->collections()->keys().first();

        vm->selectCollection(collectionId);
        QCOMPARE(vm->selectedTab(), LibraryTab::formulas);
        QCOMPARE(vm->formulas()->count(), 0);
        // "Add to Collection" from the card's menu (on the unfiltered list).
        vm->pickTab(int(LibraryTab::formulas));
        QVERIFY(!vm->selectedCollectionId());
        QCOMPARE(vm->formulas()->count(), 2);
        const QVariantList choices = vm->collectionChoices();
        QCOMPARE(choices.size(), 1);
        QCOMPARE(choices.first().toMap().value(QStringLiteral("id")).toString(), collectionId);
        vm->addToCollection(QStringLiteral("f1"), collectionId);
        vm->selectCollection(collectionId);
        QCOMPARE(vm->formulas()->keys(), QStringList{"f1"});
        vm->pickTab(int(LibraryTab::collections));
        QCOMPARE(vm->collections()->value(0, QStringLiteral("countText")).toString(), QStringLiteral("1 formulas"));
        // Deleting the collection keeps its formulas.
        vm->deleteCollection(collectionId);
        QCOMPARE(vm->collections()->count(), 0);
        vm->pickTab(int(LibraryTab::formulas));
        QCOMPARE(vm->formulas()->count(), 2);
    }

    void deletesAndCopies()
    {
        auto vm = makeViewModel(m_library.get());
        QAbstractItemModelTester tester(vm->formulas());
        vm->load();
        vm->copyTemplate(QStringLiteral("f1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Stop scrolling"));
        vm->deleteFormula(QStringLiteral("f1"));
        QCOMPARE(vm->formulas()->keys(), QStringList{"f2"});
        vm->pickTab(int(LibraryTab::posts));
        vm->copyUrl(QStringLiteral("p1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://x/p/1/"));
        vm->deletePost(QStringLiteral("p1"));
        QCOMPARE(vm->posts()->count(), 0);
    }

    void noServiceShowsEmptyLists()
    {
        auto vm = makeViewModel(nullptr);
        for (int tab = 0; tab < 3; ++tab) {
            vm->pickTab(tab);
            QVERIFY(!vm->isLoading());
        }
        QCOMPARE(vm->formulas()->count() + vm->posts()->count() + vm->collections()->count(), 0);
    }

    void tabsFromRawValues()
    {
        QCOMPARE(ContentLibraryViewModel::tabTitles(), (QStringList{"Formulas", "Saved Posts", "Collections"}));
        QCOMPARE(capitalizedWords(QStringLiteral("bold CLAIM")), QStringLiteral("Bold Claim"));
    }

    void analysisPanelShowsTheActiveTab()
    {
        AnalysisTabStore store(m_store.get());
        store.setProjectPath(QStringLiteral("/p/shop"));
        AnalysisPanelModel panel(&store);
        QAbstractItemModelTester tester(panel.tabs());
        HookAnalysisResult first;
        first.score.overall = 8.4;
        first.formula.hookType = QStringLiteral("question");
        first.formula.emotionType = QString();
        store.add(first, {});
        panel.rebuild();
        QVERIFY(!panel.showsTabStrip());
        QCOMPARE(panel.formula().value(QStringLiteral("chips")).toList().size(), 2);

        HookAnalysisResult second;
        second.post.authorUsername = QStringLiteral("abc");
        second.post.platform = QStringLiteral("Instagram");
        second.post.mediaType = QStringLiteral("reel");
        second.post.likesCount = QStringLiteral("1,024");
        second.authorProfile = AuthorProfile{QStringLiteral("abc")};
        second.authorProfile->isVerified = true;
        second.authorProfile->followersCount = QStringLiteral("12.5K");
        second.similarFormulas = m_library->fetchFormulas().value();
        store.add(second, {QStringLiteral("shop"), {}, QStringLiteral("Scout"), {}});
        const int revision = panel.contentRevision();
        panel.rebuild();
        QVERIFY(panel.contentRevision() > revision);
        QVERIFY(panel.showsTabStrip());
        QCOMPARE(panel.tabs()->value(1, QStringLiteral("active")).toBool(), true);
        QCOMPARE(panel.tabs()->value(1, QStringLiteral("title")).toString(), QStringLiteral("@abc \u00B7 0.0"));
        QCOMPARE(panel.tabs()->value(1, QStringLiteral("subtitle")).toString(), QStringLiteral("shop \u00B7 Scout"));
        const QVariantMap header = panel.header();
        QCOMPARE(header.value(QStringLiteral("nameText")).toString(), QStringLiteral("@abc"));
        QCOMPARE(header.value(QStringLiteral("followersText")).toString(), QStringLiteral("12.5K followers"));
        QCOMPARE(header.value(QStringLiteral("mediaBadge")).toString(), QStringLiteral("Reel"));
        QCOMPARE(header.value(QStringLiteral("mediaIcon")).toString(), QStringLiteral("film"));
        QCOMPARE(header.value(QStringLiteral("likes")).toString(), QStringLiteral("1,024"));
        QVERIFY(header.value(QStringLiteral("isVerified")).toBool());
        QCOMPARE(panel.similar()->count(), 2);

        // Selecting the first, then closing it, leaves the last active.
        const QString firstId = store.tabs().first().id.toString(QUuid::WithoutBraces);
        panel.selectTab(firstId);
        QCOMPARE(panel.activeTabId(), firstId);
        panel.selectTab(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(panel.activeTabId(), firstId);
        QSignalSpy closing(&panel, &AnalysisPanelModel::closeRequested);
        panel.closeTab(firstId);
        QCOMPARE(panel.tabs()->count(), 1);
        QVERIFY(panel.tabs()->value(0, QStringLiteral("active")).toBool());
        QCOMPARE(closing.count(), 0);
        panel.closeTab(panel.activeTabId());
        QCOMPARE(closing.count(), 1);
        QVERIFY(!panel.hasActiveTab());
    }

    void aFailedSaveIsMarkedUntilTheNextBuild()
    {
        AnalysisTabStore store(nullptr);
        AnalysisPanelModel panel(&store);
        int saves = 0;
        bool fail = true;
        panel.setSaver([&](const HookAnalysisResult&) -> ContentLibraryService::Done {
            ++saves;
            if (fail)
                return StoreFailure{StoreError::saveFailed, {}};
            return std::nullopt;
        });
        panel.saveFormula();
        QCOMPARE(saves, 0); // no tab
        store.add(HookAnalysisResult{}, {});
        panel.rebuild();
        panel.saveFormula();
        QCOMPARE(saves, 1);
        QVERIFY(panel.saveFailed());
        panel.rebuild();
        QVERIFY(!panel.saveFailed());
        fail = false;
        panel.saveFormula();
        panel.saveFormula();
        QCOMPARE(saves, 3);
        QVERIFY(!panel.saveFailed());
        QSignalSpy library(&NotificationHub::shared(), &NotificationHub::openContentLibrary);
        panel.viewInLibrary();
        QCOMPARE(library.count(), 1);
    }
};

QTEST_MAIN(TestContentPanels)
#include "tst_content_panels.moc"
