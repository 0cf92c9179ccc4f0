// The project panel's view model: which form the content takes, the sections,
// the hide and folder actions, template discovery and applying a template into
// a real project folder.
#include "core/NotificationHub.h"
#include "shell/ProjectPanelModel.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "tst_project_panel_environment.h"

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

} // namespace

class TestProjectPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void contentForms_data();
    void contentForms();
    void sectionsStartOpenAndKeepTheirState();
    void organizationRefreshFollowsChangesOnly();
    void hidePostsTheToggleEachTime();
    void folderChooser_data();
    void folderChooser();
    void discovery_data();
    void discovery();
    void selectorOpensWhateverDiscoveryFound();
    void applyScaffoldsIntoTheProject();
    void applyFailuresAreReported_data();
    void applyFailuresAreReported();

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

void TestProjectPanel::organizationRefreshFollowsChangesOnly()
{
    QTemporaryDir base;
    QTemporaryDir project;
    writeFile(QDir(project.path()).filePath(".velmo/organization/general/_agents.md"), "# General\n");
    FakePanelEnvironment env(QDir(m_root.path()).filePath("refresh.json"));
    env.basePath = base.path();
    env.setProjectDirectory(project.path());

    ProjectPanelModel model;
    QSignalSpy refresh(&model, &ProjectPanelModel::organizationRefreshRequested);
    model.setEnvironment(&env);
    QVERIFY(model.hasOrganization());
    QCOMPARE(refresh.size(), 0); // the first value the panel shows

    emit env.stateChanged(); // nothing changed
    QCOMPARE(refresh.size(), 0);

    QTemporaryDir other;
    env.setProjectDirectory(other.path()); // a folder without its own organization
    QVERIFY(!model.hasOrganization());
    QCOMPARE(refresh.size(), 1);
    env.setProjectDirectory(project.path());
    QCOMPARE(refresh.size(), 2);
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

VELMO_TEST_MAIN(TestProjectPanel)

#include "tst_project_panel.moc"
