// The project panel's view model: which form the content takes, the sections,
// the hide and folder actions, template discovery and applying a template into
// a real project folder.
#include "core/NotificationHub.h"
#include "files/ProjectTreeBuilder.h"
#include "shell/ProjectPanelModel.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "tst_project_panel_environment.h"
#include "organization/FakeSessionManager.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

namespace {

TemplateManifest manifestNamed(const QString& id, const QString& name)
{
    TemplateManifest manifest;
    manifest.id = id;
    manifest.name = name;
    return manifest;
}

QStringList idsOf(const QList<TemplateManifest>& manifests)
{
    QStringList ids;
    for (const TemplateManifest& manifest : manifests)
        ids.append(manifest.id);
    return ids;
}

// A panel over a fake environment whose base project path offers templates.
struct PanelSetup {
    explicit PanelSetup(const QString& root)
        : env(QDir(root).filePath(QStringLiteral("settings-%1.json").arg(++serial)))
    {
        env.basePath = base.path();
        model.setEnvironment(&env);
    }

    QString templatesFolder() const { return base.filePath(QStringLiteral("_templates")); }

    static inline int serial = 0;
    QTemporaryDir base;
    QTemporaryDir project;
    FakePanelEnvironment env;
    ProjectPanelModel model;
};

// Whether the explorer's tree holds a node with that path.
bool treeHolds(const FileTreeNode& node, const QString& path)
{
    if (node.id == path)
        return true;
    if (!node.children)
        return false;
    for (const FileTreeNode& child : *node.children) {
        if (treeHolds(child, path))
            return true;
    }
    return false;
}

bool explorerShows(const ProjectViewModel& explorer, const QString& path)
{
    return explorer.rootNode() && treeHolds(*explorer.rootNode(), path);
}

// The project's own organization with one department "ops" holding the routine file.
Template opsOrganization(const QString& project, bool withRoutine)
{
    const QString folder = QDir(project).filePath(".velmo/organization");
    Department ops{.id = "ops", .name = "Ops", .folderURL = QDir(folder).filePath("ops")};
    if (withRoutine)
        ops.routines = {Routine{.id = "ops/daily", .name = "Daily", .departmentId = "ops",
                                .fileURL = QDir(folder).filePath("ops/knowledge/routines/daily.md")}};
    Template organization;
    organization.sourcePath = folder;
    organization.departments = {ops};
    return organization;
}

} // namespace

class TestProjectPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void contentForms_data();
    void contentForms();
    void sectionsStartOpenAndKeepTheirState();
    void organizationFollowsTheFolder();
    void hidePostsTheToggleEachTime();
    void folderChooser_data();
    void folderChooser();
    void discovery_data();
    void discovery();
    void selectorOpensWhateverDiscoveryFound();
    void applyScaffoldsIntoTheProject();
    void applyFailuresAreReported_data();
    void applyFailuresAreReported();
    void routineRunButtonDispatches_data();
    void routineRunButtonDispatches();
    void departmentSubfoldersAreHidden();
    void anUnreadableFolderOffersNoBootstrap();

private:
    QTemporaryDir m_root;
};

void TestProjectPanel::initTestCase()
{
    // The app's own templates stay out of discovery: only the fixtures count.
    qputenv("VELMO_RESOURCE_DIR", QDir(m_root.path()).filePath("no-resources").toLocal8Bit());
}

void TestProjectPanel::contentForms_data()
{
    QTest::addColumn<bool>("withEnvironment");
    QTest::addColumn<bool>("openFolder");
    QTest::addColumn<bool>("ownOrganization");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<bool>("organizationSection");
    QTest::addColumn<bool>("bootstrapCard");

    QTest::newRow("no environment") << false << false << false << true << false << false;
    QTest::newRow("no folder") << true << false << false << true << false << false;
    QTest::newRow("folder with the default organization") << true << true << false << false << false << true;
    QTest::newRow("folder with its own organization") << true << true << true << false << true << false;
}

void TestProjectPanel::contentForms()
{
    QFETCH(bool, withEnvironment);
    QFETCH(bool, openFolder);
    QFETCH(bool, ownOrganization);
    PanelSetup setup(m_root.path());
    if (ownOrganization)
        writeFile(QDir(setup.project.path()).filePath(".velmo/organization/general/_agents.md"), "# General\n");
    if (openFolder)
        setup.env.setProjectDirectory(setup.project.path());
    if (!withEnvironment)
        setup.model.setEnvironment(nullptr);

    QTEST(setup.model.showsPlaceholder(), "placeholder");
    QCOMPARE(setup.model.showsSections(), !setup.model.showsPlaceholder());
    QCOMPARE(setup.model.hasProjectFolder(), openFolder && withEnvironment);
    QTEST(setup.model.showsOrganizationSection(), "organizationSection");
    QTEST(setup.model.showsBootstrapCard(), "bootstrapCard");
    if (ownOrganization)
        QCOMPARE(setup.model.organizationPath(), QDir(setup.project.path()).filePath(".velmo/organization"));
    else
        QVERIFY(setup.model.organizationPath().isEmpty());
}

void TestProjectPanel::sectionsStartOpenAndKeepTheirState()
{
    PanelSetup setup(m_root.path());
    setup.env.setProjectDirectory(setup.project.path());
    QVERIFY(setup.model.organizationExpanded());
    QVERIFY(setup.model.projectExpanded());

    QSignalSpy changed(&setup.model, &ProjectPanelModel::sectionsChanged);
    setup.model.toggleProjectSection();
    QVERIFY(!setup.model.projectExpanded());
    setup.model.toggleOrganizationSection();
    QVERIFY(!setup.model.organizationExpanded());
    QCOMPARE(changed.size(), 2);

    // The organization that appears later shows in its last open or closed state.
    writeFile(QDir(setup.project.path()).filePath(".velmo/organization/general/_agents.md"), "# General\n");
    emit setup.env.stateChanged();
    QVERIFY(setup.model.showsOrganizationSection());
    QVERIFY(!setup.model.organizationExpanded());
    setup.model.toggleProjectSection();
    QVERIFY(setup.model.projectExpanded());
}

void TestProjectPanel::organizationFollowsTheFolder()
{
    QTemporaryDir base;
    QTemporaryDir project;
    writeFile(QDir(project.path()).filePath(".velmo/organization/general/_agents.md"), "# General\n");
    FakePanelEnvironment env(QDir(m_root.path()).filePath("refresh.json"));
    env.basePath = base.path();
    env.setProjectDirectory(project.path());

    ProjectPanelModel model;
    QSignalSpy folderState(&model, &ProjectPanelModel::folderStateChanged);
    model.setEnvironment(&env);
    QVERIFY(model.hasOrganization());

    const qsizetype before = folderState.size();
    emit env.stateChanged(); // nothing changed
    QCOMPARE(folderState.size(), before);

    QTemporaryDir other;
    env.setProjectDirectory(other.path()); // a folder without its own organization
    QVERIFY(!model.hasOrganization());
    env.setProjectDirectory(project.path());
    QVERIFY(model.hasOrganization());
}

void TestProjectPanel::hidePostsTheToggleEachTime()
{
    ProjectPanelModel model;
    QSignalSpy toggles(&NotificationHub::shared(), &NotificationHub::toggleProjectPanel);
    model.hidePanel();
    model.hidePanel();
    QCOMPARE(toggles.size(), 2);
}

void TestProjectPanel::folderChooser_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("not a local folder") << QStringLiteral("https://example.com/project") << false;
    QTest::newRow("file URL without a path") << QStringLiteral("file://") << false;
    QTest::newRow("local folder") << QStringLiteral("<project>") << true;
    QTest::newRow("local folder with a trailing slash") << QStringLiteral("<project>/") << true;
}

void TestProjectPanel::folderChooser()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    PanelSetup setup(m_root.path());
    const QUrl url = address.startsWith("<project>")
        ? QUrl::fromLocalFile(setup.project.path() + address.mid(9))
        : QUrl(address);

    setup.model.chooseFolder(url);
    if (!opens) {
        QVERIFY(setup.env.setDirectoryCalls.isEmpty());
        QVERIFY(setup.model.showsPlaceholder());
        return;
    }
    QCOMPARE(setup.env.setDirectoryCalls, QStringList{setup.project.path()});
    QCOMPARE(setup.model.projectFolder(), setup.project.path());
    QVERIFY(setup.model.showsBootstrapCard());
}

void TestProjectPanel::discovery_data()
{
    QTest::addColumn<QStringList>("templates"); // "id:Name" in the base path's templates folder
    QTest::addColumn<bool>("templatesFolder");
    QTest::addColumn<bool>("legacyFolder");
    QTest::addColumn<QStringList>("expected");

    const QStringList previous{"earlier"};
    QTest::newRow("templates sorted by name") << QStringList{"b:Studio", "a:Agency", "c:Zeta"} << true << false
                                              << QStringList{"a", "b", "c"};
    QTest::newRow("no templates folder keeps the previous list") << QStringList{} << false << false << previous;
    QTest::newRow("no templates folder, a legacy organization") << QStringList{} << false << true << previous;
    QTest::newRow("empty templates folder falls back to the legacy one") << QStringList{} << true << true
                                                                         << QStringList{"velmo-v1"};
    QTest::newRow("empty templates folder, nothing else") << QStringList{} << true << false << QStringList{};
}

void TestProjectPanel::discovery()
{
    QFETCH(QStringList, templates);
    QFETCH(bool, templatesFolder);
    QFETCH(bool, legacyFolder);
    QTemporaryDir base;
    const QString folder = QDir(base.path()).filePath("_templates");
    if (templatesFolder)
        QDir().mkpath(folder);
    for (const QString& entry : templates)
        writeTemplate(folder, entry.section(':', 0, 0), entry.section(':', 1));
    if (legacyFolder)
        writeFile(QDir(base.path()).filePath("velmo-org/_agents.md"), "# Legacy\n");

    const auto found = ProjectPanelModel::discoverTemplates(base.path(), {manifestNamed("earlier", "Earlier")});
    QTEST(idsOf(found), "expected");
}

void TestProjectPanel::selectorOpensWhateverDiscoveryFound()
{
    PanelSetup setup(m_root.path());
    TemplateChooserModel* chooser = setup.model.chooser();
    QAbstractItemModelTester tester(chooser->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    setup.env.setProjectDirectory(setup.project.path());

    setup.model.openTemplateSelector(); // nothing to offer
    QVERIFY(setup.model.showingTemplateSelector());
    QCOMPARE(chooser->templateCount(), 0);
    QCOMPARE(chooser->page(), TemplateChooserModel::Page::gallery);
    QVERIFY(!chooser->galleryHasBack());

    // A click on the scrim or the close button closes it without applying anything.
    setup.model.closeTemplateSelector();
    QVERIFY(!setup.model.showingTemplateSelector());

    writeTemplate(setup.templatesFolder(), "starter", "Starter");
    writeTemplate(setup.templatesFolder(), "later", "Later", true);
    setup.model.openTemplateSelector();
    QCOMPARE(chooser->templateCount(), 2);
    QCOMPARE(chooser->cards()->rowCount(), 2);
    chooser->tapCard("starter");
    QCOMPARE(chooser->page(), TemplateChooserModel::Page::detail);
    QCOMPARE(chooser->detailId(), QStringLiteral("starter"));
    chooser->tapCard("later"); // coming soon: the waitlist, not a choice
    QVERIFY(chooser->waitlist());

    // Reopening starts on the gallery again, without the sheet.
    setup.model.closeTemplateSelector();
    setup.model.openTemplateSelector();
    QCOMPARE(chooser->page(), TemplateChooserModel::Page::gallery);
    QVERIFY(!chooser->waitlist());
    QVERIFY(setup.model.showingTemplateSelector());
    QVERIFY(QDir(setup.project.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestProjectPanel::applyScaffoldsIntoTheProject()
{
    PanelSetup setup(m_root.path());
    writeTemplate(setup.templatesFolder(), "starter", "Starter");
    setup.env.setProjectDirectory(setup.project.path());
    QVERIFY(setup.model.showsBootstrapCard());
    QSignalSpy initialized(&NotificationHub::shared(), &NotificationHub::projectDidInitialize);

    // The chooser's "Use This Template" on the detail page applies the template.
    setup.model.openTemplateSelector();
    setup.model.chooser()->showDetail("starter");
    setup.model.chooser()->chooseDetailTemplate();

    QVERIFY(!setup.model.showingTemplateSelector());
    QVERIFY(setup.model.errorText().isEmpty());
    const QDir project(setup.project.path());
    QVERIFY(QFileInfo::exists(project.filePath(".velmo/organization/general/_agents.md")));
    QVERIFY(readFile(project.filePath(".velmo/config.json")).contains("\"templateId\":\"starter\""));
    QCOMPARE(initialized.size(), 1);
    // The organization is detected: the card goes, the section comes.
    QVERIFY(setup.model.showsOrganizationSection());
    QVERIFY(!setup.model.showsBootstrapCard());
}

void TestProjectPanel::applyFailuresAreReported_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("unknown template") << "unknown" << "Could not bootstrap Velmo: the template is no longer offered.";
    QTest::newRow("coming soon") << "comingSoon" << "Could not bootstrap Velmo: the template is not available yet.";
    QTest::newRow("no workspace") << "noWorkspace" << "Could not bootstrap Velmo: no project folder is open.";
    QTest::newRow("no project folder") << "noFolder" << "Could not bootstrap Velmo: no project folder is open.";
    QTest::newRow("template files gone") << "templateGone"
                                         << "Could not bootstrap Velmo: the template could not be copied into the project folder.";
}

void TestProjectPanel::applyFailuresAreReported()
{
    QFETCH(QString, failure);
    PanelSetup setup(m_root.path());
    writeTemplate(setup.templatesFolder(), "starter", "Starter");
    writeTemplate(setup.templatesFolder(), "later", "Later", true);
    if (failure != "noFolder")
        setup.env.setProjectDirectory(setup.project.path());
    setup.model.openTemplateSelector();
    QString chosen = "starter";
    if (failure == "unknown")
        chosen = "unknown";
    else if (failure == "comingSoon")
        chosen = "later";
    else if (failure == "noWorkspace")
        setup.env.withWorkspace = false;
    else if (failure == "templateGone")
        QVERIFY(QDir(QDir(setup.templatesFolder()).filePath("starter")).removeRecursively());
    QSignalSpy initialized(&NotificationHub::shared(), &NotificationHub::projectDidInitialize);

    QVERIFY(!setup.model.applyTemplate(chosen));
    QTEST(setup.model.errorText(), "errorText");
    QVERIFY(!setup.model.showingTemplateSelector());
    QCOMPARE(initialized.size(), 0);
    QVERIFY(!QFileInfo::exists(QDir(setup.project.path()).filePath(".velmo/organization/general")));
    QVERIFY(!setup.model.showsOrganizationSection());

    // A new attempt starts without the old error.
    setup.model.openTemplateSelector();
    QVERIFY(setup.model.errorText().isEmpty());
}

void TestProjectPanel::routineRunButtonDispatches_data()
{
    QTest::addColumn<QString>("known"); // when the session manager knows the routine
    QTest::addColumn<int>("reloads");
    QTest::addColumn<bool>("dispatched");
    QTest::newRow("known at once") << "atStart" << 0 << true;
    QTest::newRow("picked up by a reload") << "afterReload" << 1 << true;
    QTest::newRow("never parsed") << "never" << 1 << false;
    QTest::newRow("no session manager") << "noManager" << 0 << false;
}

void TestProjectPanel::routineRunButtonDispatches()
{
    QFETCH(QString, known);
    PanelSetup setup(m_root.path());
    const QString project = setup.project.path();
    const QString file = QDir(project).filePath(".velmo/organization/ops/knowledge/routines/daily.md");
    writeFile(file, "# Daily\n");
    FakeSessionManager sessions;
    sessions.holdDispatches = true;
    sessions.setOrganization(opsOrganization(project, known == "atStart"));
    if (known != "noManager")
        setup.env.sessions = &sessions;
    if (known == "afterReload")
        setup.env.onReloadOrganization = [&] { sessions.setOrganization(opsOrganization(project, true)); };
    setup.env.setProjectDirectory(project);
    ProjectViewModel* explorer = setup.model.explorer();
    QVERIFY(explorer->isRoutineFile(file));

    explorer->runRoutine(file);
    QTEST(setup.env.organizationReloads, "reloads");
    QFETCH(bool, dispatched);
    QCOMPARE(sessions.dispatched.size(), dispatched ? 1 : 0);
    // The button stays disabled exactly while the dispatch is under way.
    QCOMPARE(explorer->isRoutineBusy(file), dispatched);
    if (!dispatched)
        return;
    QCOMPARE(sessions.dispatched.first().fileURL, file);
    explorer->runRoutine(file); // a second press while pending does nothing
    QCOMPARE(sessions.dispatched.size(), 1);
    emit sessions.releaseDispatches();
    QTRY_VERIFY(!explorer->isRoutineBusy(file));
    explorer->runRoutine(file);
    QCOMPARE(sessions.dispatched.size(), 2);
}

void TestProjectPanel::departmentSubfoldersAreHidden()
{
    PanelSetup setup(m_root.path());
    const QDir project(setup.project.path());
    for (const char* folder : {"ops/scratch", "ops/runs", "ops/notes", "scratch"})
        QVERIFY(project.mkpath(folder));
    writeFile(project.filePath("ops/runs.md"), "a file named like a subfolder\n");
    FakeSessionManager sessions;
    Department ops{.id = "ops", .name = "Ops", .folderURL = project.filePath("ops"), .knownSubfolders = {"scratch"}};
    Template organization;
    organization.sourcePath = project.path();
    organization.departments = {ops};
    organization.runtimeKnownSubfolders = {"runs"};
    sessions.setOrganization(organization);

    ProjectViewModel* explorer = setup.model.explorer();
    QSignalSpy loaded(explorer, &ProjectViewModel::loadFinished);
    setup.env.setProjectDirectory(project.path());
    QTRY_VERIFY(explorerShows(*explorer, project.filePath("ops/scratch")));

    // The session manager's organization arrives: the tree loads again without them.
    loaded.clear();
    setup.env.sessions = &sessions;
    emit setup.env.stateChanged();
    QTRY_VERIFY(loaded.size() >= 1);
    QTRY_VERIFY(!explorer->isLoading());
    QVERIFY(!explorerShows(*explorer, project.filePath("ops/scratch")));
    QVERIFY(!explorerShows(*explorer, project.filePath("ops/runs")));
    QVERIFY(explorerShows(*explorer, project.filePath("ops/notes")));
    QVERIFY(explorerShows(*explorer, project.filePath("ops/runs.md")));
    QVERIFY(explorerShows(*explorer, project.filePath("scratch"))); // outside a department folder

    // Nothing changed: no further load.
    loaded.clear();
    emit setup.env.stateChanged();
    QTest::qWait(50);
    QCOMPARE(loaded.size(), 0);

    // The chat's department link reveals the department's folder in the tree.
    emit NotificationHub::shared().navigateToDepartment(project.filePath("ops"));
    QCOMPARE(explorer->selectedFilePath(), project.filePath("ops"));
    QVERIFY(explorer->expandedNodes().contains(project.filePath("ops")));
}

// Over a folder the explorer cannot list ("Cannot Read Folder") the panel
// offers no "Bootstrap Velmo", which could not write there either; once the
// folder reads again it is offered.
void TestProjectPanel::anUnreadableFolderOffersNoBootstrap()
{
    PanelSetup setup(m_root.path());
    ProjectViewModel* explorer = setup.model.explorer();
    const QString root = setup.project.path();
    bool readable = false;
    explorer->setLister([&](const QString& folder) -> std::optional<QVector<DirectoryEntry>> {
        if (folder == root && !readable)
            return std::nullopt;
        return ProjectTreeBuilder::listDirectory(folder);
    });
    QSignalSpy loaded(explorer, &ProjectViewModel::loadFinished);
    setup.env.setProjectDirectory(root);
    QVERIFY(loaded.wait());
    QVERIFY(!explorer->readFailure().isEmpty());
    QVERIFY2(!setup.model.showsBootstrapCard(), "\"Bootstrap Velmo\" offered under \"Cannot Read Folder\"");
    readable = true;
    explorer->refresh();
    QVERIFY(loaded.wait());
    QVERIFY(explorer->readFailure().isEmpty());
    QVERIFY2(setup.model.showsBootstrapCard(), "no \"Bootstrap Velmo\" once the folder reads again");
}

VELMO_TEST_MAIN(TestProjectPanel)

#include "tst_project_panel.moc"
