// Org workspaces and the workspace manager: folders, bookmarks, session
// managers, teardown, MCP conflicts, the stored list and its limits.
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "organization/FolderBookmark.h"
#include "organization/OrgWorkspace.h"
#include "organization/WorkspaceManager.h"
#include "support/TestEnvironment.h"
#include "FakeEnvironment.h"
#include "OrgFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace velmo;
using namespace velmo::test;

namespace {

QByteArray bookmarkOf(const QString& folder)
{
    return FolderBookmark::create(folder).value();
}

// A workspace manager over its own settings file, in a fake app environment.
struct ManagerSetup {
    explicit ManagerSetup(const QString& settingsFile) : settings(settingsFile), manager(settings), env(manager) {}

    // Opens the project folder as the first workspace and activates it.
    OrgWorkspace* openProject(const OrgFixture& project)
    {
        OrgWorkspace* workspace = manager.createInitialWorkspace(project.path(), bookmarkOf(project.path()));
        workspace->activate(nullptr);
        return workspace;
    }

    SettingsStore settings;
    WorkspaceManager manager;
    FakeEnvironment env;
};

} // namespace

class TestWorkspaces : public QObject {
    Q_OBJECT
private slots:
    void bookmarks();
    void organizationFolder();
    void displayNames();
    void projectWithOrganization();
    void projectWithoutAgentsFallsBackToDefault();
    void teardownStopsEverything();
    void teardownDropsPendingDefaultOrganization();
    void environmentWithoutSessions();
    void initializeProjectScaffolds();
    void mcpConflicts();
    void addSwitchRemove();
    void nineAtMost();
    void listIsStoredAndRestored();
    void restoreRejectsBadLists();
    void restoredListIsCapped();
    void aListNamingAFolderTwiceOpensItOnce_data();
    void aListNamingAFolderTwiceOpensItOnce();
    void unreadMarks();
    void collapse();

private:
    OrgFixture m_root;
};

void TestWorkspaces::bookmarks()
{
    const QString folder = m_root.mkdir("bm/project");
    const QByteArray bookmark = bookmarkOf(folder);
    auto resolved = FolderBookmark::resolve(bookmark);
    QCOMPARE(resolved.value().folder, QFileInfo(folder).canonicalFilePath());
    QVERIFY(!resolved.value().isStale);

    // Another folder moved to the same path: still resolves, now stale.
    const QString replacement = m_root.mkdir("bm/replacement");
    QVERIFY(QDir().rmdir(folder));
    QVERIFY(QDir().rename(replacement, folder));
    QVERIFY(FolderBookmark::resolve(bookmark).value().isStale);
    QVERIFY(OrgWorkspace::resolveBookmark(bookmark));

    QVERIFY(QDir().rmdir(folder));
    QCOMPARE(FolderBookmark::resolve(bookmark).error(), BookmarkError::folderMissing);
    QVERIFY(!OrgWorkspace::resolveBookmark(bookmark));
    QCOMPARE(FolderBookmark::resolve("junk").error(), BookmarkError::undecodable);
    QCOMPARE(FolderBookmark::create(m_root.write("bm/file", "x")).error(), BookmarkError::notAFolder);
}

void TestWorkspaces::organizationFolder()
{
    OrgFixture project;
    QCOMPARE(OrgWorkspace::organizationFolderURL(project.path()), project.path());
    project.mkdir("velmo-org");
    QCOMPARE(OrgWorkspace::organizationFolderURL(project.path()), project.path("velmo-org"));
    project.write(".velmo/organization", "a file is taken all the same");
    QCOMPARE(OrgWorkspace::organizationFolderURL(project.path()), project.path(".velmo/organization"));
}

void TestWorkspaces::displayNames()
{
    OrgWorkspace unnamed(QUuid::createUuid(), 3, std::nullopt, std::nullopt, std::nullopt, nullptr);
    QCOMPARE(unnamed.displayName(), QString("Workspace 3"));
    OrgWorkspace byFolder(QUuid::createUuid(), 1, QString("/home/ann/shop"), std::nullopt, std::nullopt, nullptr);
    QCOMPARE(byFolder.displayName(), QString("shop"));
    const QString folder = m_root.mkdir("names/actual");
    auto restored = OrgWorkspace::restored(QUuid::createUuid(), 2, bookmarkOf(folder), "Stored", nullptr);
    QCOMPARE(restored->displayName(), QString("Stored"));
    QCOMPARE(restored->projectDirectoryURL(), QFileInfo(folder).canonicalFilePath());
}

void TestWorkspaces::projectWithOrganization()
{
    ManagerSetup setup(m_root.path("s1.json"));
    auto& [settings, manager, env] = setup;
    env.onLoad = loadFromDisk;
    OrgFixture project;
    project.write(".velmo/organization/sales/_agents.md", "x\n## Rep\n");
    OrgWorkspace* workspace = setup.openProject(project);
    QVERIFY(workspace->isAccessingSecurityScope());
    QVERIFY(workspace->startAccessingSecurityScope());
    QVERIFY(workspace->hasAgentSessionManager());
    auto* sessions = static_cast<FakeSessionManager*>(workspace->agentSessionManager());
    QCOMPARE(sessions->loadedFolders, QStringList{project.path(".velmo/organization")});
    QCOMPARE(sessions->projectDirectoryURL(), project.path());
    QCOMPARE(env.mirroredManager, workspace->agentSessionManager()); // reported to the manager
    QCOMPARE(env.mirroredFolder, project.path());

    // Re-initialising keeps the manager and reloads.
    workspace->initializeAgentSessions(nullptr);
    QCOMPARE(workspace->agentSessionManager(), sessions);
    QCOMPARE(sessions->loadedFolders.size(), 2);
}

void TestWorkspaces::projectWithoutAgentsFallsBackToDefault()
{
    ManagerSetup setup(m_root.path("s2.json"));
    auto& [settings, manager, env] = setup;
    env.onLoad = loadFromDisk;
    OrgFixture project;
    OrgWorkspace* workspace = setup.openProject(project);
    QVERIFY(!workspace->hasAgentSessionManager()); // until the default organization is built
    QTRY_VERIFY(workspace->hasAgentSessionManager());
    auto* sessions = static_cast<FakeSessionManager*>(workspace->agentSessionManager());
    QCOMPARE(sessions->defaultAgentCalls, 1);
    QVERIFY(!sessions->projectDirectoryURL());
    QCOMPARE(env.made.size(), 2);
    QTRY_VERIFY(!env.made.first()); // the discarded first manager is gone...
    QCOMPARE(env.mirroredManager, workspace->agentSessionManager());
}

void TestWorkspaces::teardownStopsEverything()
{
    ManagerSetup setup(m_root.path("s3.json"));
    auto& [settings, manager, env] = setup;
    env.onLoad = loadFromDisk;
    OrgFixture project;
    project.write(".velmo/organization/sales/_agents.md", "x\n## Rep\n");
    OrgWorkspace* workspace = setup.openProject(project);
    auto* sessions = static_cast<FakeSessionManager*>(workspace->agentSessionManager());
    QPointer<FakeSessionManager> watched(sessions);
    const std::shared_ptr<int> tearDownCalls = sessions->tearDownCalls;

    workspace->teardown();
    QVERIFY(!workspace->hasAgentSessionManager());
    QVERIFY(!workspace->isAccessingSecurityScope());
    QTRY_VERIFY(!watched); // released
    QCOMPARE(*tearDownCalls, 1);
    QSignalSpy managerChanges(workspace, &OrgWorkspace::agentSessionManagerChanged);
    workspace->teardown(); // a second teardown only logs
    QCOMPARE(*tearDownCalls, 1);
    QCOMPARE(managerChanges.count(), 0);
    QVERIFY(!workspace->hasAgentSessionManager());
}

void TestWorkspaces::teardownDropsPendingDefaultOrganization()
{
    ManagerSetup setup(m_root.path("s4.json"));
    auto& [settings, manager, env] = setup;
    OrgWorkspace* workspace = manager.createInitialWorkspace(std::nullopt, std::nullopt);
    workspace->initializeAgentSessions(nullptr);
    QCOMPARE(env.made.size(), 1);
    workspace->teardown();
    // The queued build still runs; the manager it built is dropped, not adopted.
    QTRY_VERIFY(!env.made.first());
    QVERIFY(!workspace->hasAgentSessionManager());
}

void TestWorkspaces::environmentWithoutSessions()
{
    ManagerSetup setup(m_root.path("s14.json"));
    auto& [settings, manager, env] = setup;
    env.withSessions = false;
    OrgFixture project;
    setup.openProject(project);
    manager.createInitialWorkspace(std::nullopt, std::nullopt)->activate(nullptr);
    // Without sessions nothing is built, not even later.
    QVERIFY(env.made.isEmpty());
    QVERIFY(!manager.activeWorkspace()->hasAgentSessionManager());
}

void TestWorkspaces::initializeProjectScaffolds()
{
    ManagerSetup setup(m_root.path("s5.json"));
    auto& [settings, manager, env] = setup;
    env.onLoad = loadFromDisk;
    OrgFixture defaultProject;
    defaultProject.write("velmo-org/_agents.md", "unused");
    defaultProject.write("velmo-org/sales/_agents.md", "x\n## Rep\n");
    env.projectPath = defaultProject.path();
    OrgFixture project;
    OrgWorkspace* workspace = manager.createInitialWorkspace(project.path(), bookmarkOf(project.path()));
    QSignalSpy initialized(&NotificationHub::shared(), &NotificationHub::projectDidInitialize);

    TemplateManifest withoutSource;
    withoutSource.id = "other";
    QCOMPARE(workspace->initializeProject(withoutSource, nullptr), std::nullopt);
    QCOMPARE(initialized.size(), 1);
    QVERIFY(QFileInfo::exists(project.path(".velmo/organization/sales/_agents.md")));
    QVERIFY(project.read(".velmo/config.json").contains("\"templateId\":\"velmo-v1\""));
    QVERIFY(workspace->hasAgentSessionManager());

    // Without a template source nothing happens: neither the default project
    // nor the app's own resources offer one.
    env.projectPath = m_root.mkdir("empty-default");
    const QByteArray resources = qgetenv("VELMO_RESOURCE_DIR");
    qputenv("VELMO_RESOURCE_DIR", m_root.mkdir("no-resources").toLocal8Bit());
    const auto restoreResources = qScopeGuard([&] { qputenv("VELMO_RESOURCE_DIR", resources); });
    OrgFixture second;
    OrgWorkspace other(QUuid::createUuid(), 2, second.path(), std::nullopt, std::nullopt, &env);
    QCOMPARE(other.initializeProject(std::nullopt, nullptr), ProjectInitError::templateNotFound);
    QCOMPARE(initialized.size(), 1);
    QVERIFY(!QFileInfo::exists(second.path(".velmo")));
}

void TestWorkspaces::mcpConflicts()
{
    ManagerSetup setup(m_root.path("s6.json"));
    auto& [settings, manager, env] = setup;
    OrgFixture project;
    env.resolver.conflictFolders = {project.path()};
    OrgWorkspace workspace(QUuid::createUuid(), 1, std::nullopt, std::nullopt, std::nullopt, &env);
    workspace.resolveMCPConflict(true); // nothing pending
    QVERIFY(env.resolver.resolved.isEmpty());

    workspace.setProjectDirectory(project.path());
    QVERIFY(workspace.showMCPConflictAlert());
    QVERIFY(workspace.bookmarkData());
    workspace.resolveMCPConflict(false);
    QVERIFY(!workspace.showMCPConflictAlert());
    QVERIFY(!workspace.mcpConflict().isValid());
    QCOMPARE(env.resolver.resolved, QStringList{project.path() + "/.mcp.json:merge"});

    workspace.checkMCPConflict(); // remembered: applied again, no alert
    QVERIFY(!workspace.showMCPConflictAlert());
    QCOMPARE(env.resolver.resolved.size(), 2);
}

void TestWorkspaces::addSwitchRemove()
{
    ManagerSetup setup(m_root.path("s7.json"));
    auto& [settings, manager, env] = setup;
    manager.createInitialWorkspace(std::nullopt, std::nullopt);
    OrgFixture a, b;
    OrgWorkspace* first = manager.addWorkspace(a.path(), bookmarkOf(a.path()), nullptr);
    OrgWorkspace* second = manager.addWorkspace(b.path(), bookmarkOf(b.path()), nullptr);
    QCOMPARE(first->index(), 2);
    QCOMPARE(second->index(), 3);
    QCOMPARE(manager.activeWorkspace(), second);
    QVector<OrgWorkspace*> announced;
    connect(&manager, &WorkspaceManager::activeWorkspaceChanged, this,
            [&announced, &manager] { announced.append(manager.activeWorkspace()); });
    manager.switchToWorkspace(second); // already active: nothing
    QVERIFY(announced.isEmpty());
    manager.switchToWorkspace(first);
    QCOMPARE(announced, QVector<OrgWorkspace*>{first});
    QCOMPARE(settings.stringValue("activeWorkspaceId"), first->id().toString(QUuid::WithoutBraces).toUpper());

    manager.removeWorkspace(first);
    QCOMPARE(manager.count(), 2);
    QCOMPARE(manager.workspaces().at(1)->index(), 2);
    QCOMPARE(manager.activeWorkspace(), manager.workspaces().first());
    OrgFixture c;
    QCOMPARE(manager.addWorkspace(c.path(), bookmarkOf(c.path()), nullptr)->index(), 3);
    while (manager.count() > 1)
        manager.removeWorkspace(manager.workspaces().last());
    manager.removeWorkspace(manager.workspaces().first());
    QCOMPARE(manager.count(), 1);
}

void TestWorkspaces::nineAtMost()
{
    ManagerSetup setup(m_root.path("s8.json"));
    auto& [settings, manager, env] = setup;
    manager.createInitialWorkspace(std::nullopt, std::nullopt);
    for (int i = 0; i < 8; ++i) {
        const QString folder = m_root.mkdir(QString("nine/%1").arg(i));
        QVERIFY(manager.addWorkspace(folder, bookmarkOf(folder), nullptr));
    }
    const QString tenth = m_root.mkdir("nine/tenth");
    QVERIFY(!manager.addWorkspace(tenth, bookmarkOf(tenth), nullptr));
    QCOMPARE(manager.count(), 9);
    manager.teardownAll();
    QCOMPARE(manager.count(), 9);
}

void TestWorkspaces::listIsStoredAndRestored()
{
    const QString settingsFile = m_root.path("s9.json");
    const QString a = m_root.mkdir("stored/a");
    const QString b = m_root.mkdir("stored/b");
    QUuid active;
    {
        ManagerSetup setup(settingsFile);
        auto& [settings, manager, env] = setup;
        manager.createInitialWorkspace(std::nullopt, std::nullopt); // no folder: not stored
        manager.addWorkspace(a, bookmarkOf(a), nullptr);
        active = manager.addWorkspace(b, bookmarkOf(b), nullptr)->id();
    }
    ManagerSetup setup(settingsFile);
    auto& [settings, manager, env] = setup;
    QVERIFY(manager.restoreWorkspaces());
    QCOMPARE(manager.count(), 2);
    QCOMPARE(manager.workspaces().at(0)->index(), 2);
    QCOMPARE(manager.workspaces().at(0)->displayName(), QString("a"));
    QCOMPARE(manager.activeWorkspace()->id(), active);
    QVERIFY(!manager.activeWorkspace()->hasAgentSessionManager()); // not activated by a restore
    QCOMPARE(env.mirroredFolder, QFileInfo(b).canonicalFilePath());
    OrgFixture c;
    QCOMPARE(manager.addWorkspace(c.path(), bookmarkOf(c.path()), nullptr)->index(), 4);
}

void TestWorkspaces::restoreRejectsBadLists()
{
    ManagerSetup setup(m_root.path("s10.json"));
    auto& [settings, manager, env] = setup;
    const QString folder = m_root.mkdir("bad/a");
    const QUuid id = QUuid::createUuid();
    const QVariantMap good{{"id", id.toString(QUuid::WithoutBraces).toUpper()}, {"index", 5},
                           {"displayName", "A"}, {"bookmark", bookmarkOf(folder)}};
    QVERIFY(!manager.restoreWorkspaces());
    settings.setValue("workspaceList", QVariantList{good, QString("not a dictionary")});
    QVERIFY(!manager.restoreWorkspaces());
    QVariantMap noBookmark = good;
    noBookmark.remove("bookmark");
    QVariantMap badId = good;
    badId["id"] = "nope";
    settings.setValue("workspaceList", QVariantList{noBookmark, badId});
    QVERIFY(!manager.restoreWorkspaces());
    settings.setValue("workspaceList", QVariantList{noBookmark, good});
    settings.setValue("activeWorkspaceId", id.toString(QUuid::WithoutBraces).toLower());
    QVERIFY(manager.restoreWorkspaces());
    QCOMPARE(manager.count(), 1);
    QCOMPARE(manager.activeWorkspace()->index(), 5);
}

void TestWorkspaces::restoredListIsCapped()
{
    ManagerSetup setup(m_root.path("s11.json"));
    auto& [settings, manager, env] = setup;
    QVariantList list;
    for (int i = 1; i <= 12; ++i) {
        const QString folder = m_root.mkdir(QString("capped/%1").arg(i));
        list.append(QVariantMap{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}, {"index", i},
                                {"displayName", QString::number(i)}, {"bookmark", bookmarkOf(folder)}});
    }
    settings.setValue("workspaceList", list);
    QVERIFY(manager.restoreWorkspaces());
    QCOMPARE(manager.count(), 9);
    QCOMPARE(manager.workspaces().last()->displayName(), QString("9"));
    const QString tenth = m_root.mkdir("capped/tenth");
    QVERIFY(!manager.addWorkspace(tenth, bookmarkOf(tenth), nullptr));
    // A folder open already is switched to, also when nine are open.
    QCOMPARE(manager.addWorkspace(m_root.path("capped/1"), bookmarkOf(m_root.path("capped/1")), nullptr),
             manager.workspaces().first());
}

// An older list, written before a folder was open in one workspace, names it
// twice, once through a link or once by its organization folder (where the
// workspace files its threads): the folder opens once, as the first entry.
void TestWorkspaces::aListNamingAFolderTwiceOpensItOnce_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("a link to the folder") << "twice/link";
    QTest::newRow("the folder's organization folder") << "twice/real/.velmo/organization";
}

void TestWorkspaces::aListNamingAFolderTwiceOpensItOnce()
{
    QFETCH(QString, second);
    ManagerSetup setup(m_root.path(QString("s13-%1.json").arg(QTest::currentDataTag())));
    auto& [settings, manager, env] = setup;
    const QString folder = m_root.mkdir("twice/real");
    m_root.mkdir("twice/real/.velmo/organization");
    QFile::link(folder, m_root.path("twice/link"));
    QVariantList list;
    for (const QString& chosen : {folder, m_root.path(second)}) {
        const QJsonObject bookmark{{"path", chosen}, {"device", QJsonDocument::fromJson(bookmarkOf(chosen))["device"]},
                                   {"inode", QJsonDocument::fromJson(bookmarkOf(chosen))["inode"]}};
        list.append(QVariantMap{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                                {"index", list.size() + 1}, {"displayName", QFileInfo(chosen).fileName()},
                                {"bookmark", QJsonDocument(bookmark).toJson(QJsonDocument::Compact)}});
    }
    settings.setValue("workspaceList", list);
    QVERIFY(manager.restoreWorkspaces());
    QCOMPARE(manager.count(), 1);
    QCOMPARE(manager.workspaces().first()->displayName(), QString("real"));
}

void TestWorkspaces::unreadMarks()
{
    ManagerSetup setup(m_root.path("s12.json"));
    auto& [settings, manager, env] = setup;
    manager.createInitialWorkspace(std::nullopt, std::nullopt);
    OrgFixture a, b;
    OrgWorkspace* first = manager.addWorkspace(a.path(), bookmarkOf(a.path()), nullptr);
    OrgWorkspace* second = manager.addWorkspace(b.path(), bookmarkOf(b.path()), nullptr);
    manager.markUnreadActivity(a.path());
    QVERIFY(first->hasUnreadActivity());
    manager.markUnreadActivity(b.path()); // the active one
    QVERIFY(!second->hasUnreadActivity());
    manager.markUnreadActivity("/nowhere");
    int unread = 0;
    for (OrgWorkspace* workspace : manager.workspaces())
        unread += workspace->hasUnreadActivity() ? 1 : 0;
    QCOMPARE(unread, 1);
    manager.switchToWorkspace(first);
    QVERIFY(!first->hasUnreadActivity());
}

void TestWorkspaces::collapse()
{
    ManagerSetup setup(m_root.path("s13.json"));
    auto& [settings, manager, env] = setup;
    manager.createInitialWorkspace(std::nullopt, std::nullopt);
    OrgFixture a, b;
    manager.addWorkspace(a.path(), bookmarkOf(a.path()), nullptr);
    OrgWorkspace* kept = manager.addWorkspace(b.path(), bookmarkOf(b.path()), nullptr);
    QVERIFY(settings.contains("workspaceList"));
    manager.setMultiOrgEnabled(false);
    QCOMPARE(manager.count(), 3); // one turn later
    QTRY_COMPARE(manager.count(), 1);
    QCOMPARE(manager.activeWorkspace(), kept);
    QCOMPARE(kept->index(), 1);
    QVERIFY(!settings.contains("workspaceList"));
    QVERIFY(!settings.contains("activeWorkspaceId"));
    QCOMPARE(settings.boolValue("multiOrgEnabled", true), false);
    WorkspaceManager reread(settings);
    QVERIFY(!reread.isMultiOrgEnabled());
}

VELMO_TEST_MAIN(TestWorkspaces)
#include "tst_workspaces.moc"
