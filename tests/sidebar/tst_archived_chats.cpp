// The archived chats over a temporary store: the project filter (a workspace
// without a folder included), the case-insensitive search, the counts
// and texts, restore and delete, and a record whose agent is gone.
#include "SidebarFixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace velmo;

namespace {

QStringList titles(const ArchivedChatsModel& model)
{
    QStringList all;
    for (int i = 0; i < model.rowCount(); ++i)
        all << model.data(model.index(i), ArchivedChatsModel::TitleRole).toString();
    return all;
}

} // namespace

class ArchivedChatsTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheProjectsRecordsNewestFirst()
    {
        SidebarFixture f;
        ArchivedChatsModel& model = *f.sidebar->archivedChats();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString project = f.manager().projectPath();
        f.archive("a", project, QStringLiteral("Older"), QStringLiteral("sales/rex"), 3);
        f.archive("b", project, QStringLiteral("Newer"), QStringLiteral("sales/rex"), 1);
        f.archive("c", QStringLiteral("/elsewhere"), QStringLiteral("Other project"), QStringLiteral("sales/rex"));
        f.archive("d", QString(), QStringLiteral("Without a folder"), QStringLiteral("general/assistant"), 2);
        f.archive("e", f.session.project.path(), QStringLiteral("Under the folder"), QStringLiteral("general/assistant"), 4);
        // The project's own and those filed without a folder; one filed under
        // the folder's own path is the project's once the workspace opens again.
        QCOMPARE(titles(model), (QStringList{"Newer", "Without a folder", "Older"}));
        QCOMPARE(model.projectCount(), 3);
        f.session.load();
        const QStringList listed{"Newer", "Without a folder", "Older", "Under the folder"};
        QCOMPARE(titles(model), listed);
        QCOMPARE(model.projectCount(), 4);

        // A workspace without a folder: the records filed without one.
        const auto unorganized = std::make_unique<AgentSessionManager>(&f.session.environment,
            f.session.storage.context.get(), f.session.settings.get());
        f.sidebar->setSessionManager(unorganized.get());
        QCOMPARE(titles(model), QStringList{"Without a folder"});
        QCOMPARE(model.projectCount(), 1);
        f.sidebar->setSessionManager(&f.manager());
        QCOMPARE(titles(model), listed);

        f.sidebar->setSessionManager(nullptr); // no manager: every project's records
        QCOMPARE(model.count(), 5);
    }

    void searchIsCaseInsensitiveAndKeepsTheCount()
    {
        SidebarFixture f;
        ArchivedChatsModel& model = *f.sidebar->archivedChats();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString project = f.manager().projectPath();
        QCOMPARE(model.emptyText(), QStringLiteral("No archived chats yet."));
        f.archive("a", project, QStringLiteral("Weekly Report"), QStringLiteral("sales/rex"), 1);
        f.archive("b", project, std::nullopt, QStringLiteral("marketing/content-writer"), 2);
        f.archive("c", project, QStringLiteral("Ignored title"), std::nullopt, 3, QStringLiteral("Launch topic"));
        QCOMPARE(titles(model), (QStringList{"Weekly Report", "Untitled Thread", "Launch topic"}));
        QCOMPARE(model.data(model.index(1), ArchivedChatsModel::AgentLabelRole).toString(),
            QStringLiteral("CONTENT-WRITER"));

        model.setSearchText(QStringLiteral("report"));
        QCOMPARE(titles(model), QStringList{"Weekly Report"});
        model.setSearchText(QStringLiteral("WRITER"));
        QCOMPARE(titles(model), QStringList{"Untitled Thread"});
        model.setSearchText(QStringLiteral("launch"));
        QCOMPARE(titles(model), QStringList{"Launch topic"});
        model.setSearchText(QStringLiteral("nothing like it"));
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.projectCount(), 3);
        QCOMPARE(model.emptyText(), QStringLiteral("No matches found."));
        model.setSearchText(QString());
        QCOMPARE(model.count(), 3);
    }

    void restoreAndDeleteLeaveTheList()
    {
        SidebarFixture f;
        ArchivedChatsModel& model = *f.sidebar->archivedChats();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString project = f.manager().projectPath();
        f.archive("a", project, QStringLiteral("Keep"), QStringLiteral("sales/rex"));
        f.archive("b", project, QStringLiteral("Drop"), QStringLiteral("sales/rex"));
        model.restore("a");
        QCOMPARE(titles(model), QStringList{"Drop"});
        QCOMPARE(model.projectCount(), 1);
        QVERIFY(f.manager().executionByPersistedId("a"));
        QCOMPARE(f.manager().selectedExecutionId(), std::optional(f.manager().executionByPersistedId("a")->id()));
        model.deletePermanently("b");
        QCOMPARE(model.count(), 0);
        auto stored = f.session.storage.context->fetch<PersistedSession>(FetchDescriptor{Predicate::equals("id", "b"), {}, {}});
        QVERIFY(stored && stored.value().isEmpty());
    }

    void theListFollowsSavesMadeElsewhere()
    {
        SidebarFixture f;
        ArchivedChatsModel& model = *f.sidebar->archivedChats();
        auto record = f.archive("a", f.manager().projectPath(), QStringLiteral("Thread"), QStringLiteral("sales/rex"));
        QCOMPARE(model.count(), 1);
        record->setIsArchived(false);
        QVERIFY(!f.session.storage.context->save());
        QCOMPARE(model.count(), 0);
    }

    // Un-archiving alone made such a record vanish from the archive without
    // coming back as a live thread.
    void aRecordWhoseAgentIsGoneRestoresToTheDefaultAgent()
    {
        SidebarFixture f;
        ArchivedChatsModel& model = *f.sidebar->archivedChats();
        f.archive("gone", f.manager().projectPath(), QStringLiteral("Orphan"), QStringLiteral("legal/lena"));
        QCOMPARE(model.count(), 1);
        QVERIFY(model.data(model.index(0), ArchivedChatsModel::IsAgentMissingRole).toBool());
        model.restore("gone");
        RoutineExecution* live = f.manager().executionByPersistedId("gone");
        QVERIFY(live);
        QCOMPARE(live->agent().id, QStringLiteral("sales/hana")); // the organization's default agent
        QCOMPARE(model.count(), 0);
    }

    // The first thread, made with the app's own Assistant before any folder
    // was chosen, is offered in the folder chosen next: not as a gone agent's,
    // and it restores to the organization's default agent.
    void aThreadFromBeforeAnyFolderIsNoGoneAgents()
    {
        SidebarFixture f;
        ArchivedChatsModel& model = *f.sidebar->archivedChats();
        f.archive("first", QString(), QStringLiteral("First"), AgentSessionManager::defaultAssistantId());
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.data(model.index(0), ArchivedChatsModel::AgentLabelRole).toString(), QStringLiteral("ASSISTANT"));
        QVERIFY2(!model.data(model.index(0), ArchivedChatsModel::IsAgentMissingRole).toBool(),
            "the first thread, made before any folder, is listed as \"ASSISTANT agent not found\"");
        model.restore("first");
        RoutineExecution* live = f.manager().executionByPersistedId("first");
        QVERIFY(live);
        QCOMPARE(live->agent().id, QStringLiteral("sales/hana")); // the organization's default agent
    }

    void aRecordWhoseAgentIsGoneCanBeDeleted()
    {
        SidebarFixture f;
        ArchivedChatsModel& model = *f.sidebar->archivedChats();
        f.archive("gone", f.manager().projectPath(), QStringLiteral("Orphan"), QStringLiteral("legal/lena"));
        model.deletePermanently("gone");
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.projectCount(), 0);
    }
};

QTEST_MAIN(ArchivedChatsTest)
#include "tst_archived_chats.moc"
