// Scaffolding a project from a template, the template lookup, project-supplied
// files (links, sizes, destinations outside the project) and the app's templates.
#include "organization/ProjectMarker.h"
#include "organization/ProjectScaffolder.h"
#include "organization/RoutineDiagnostic.h"
#include "organization/TemplateParserService.h"
#include "support/TestEnvironment.h"
#include "OrgFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <ctime>

using namespace velmo;
using velmo::test::OrgFixture;

class TestProjectScaffolder : public QObject {
    Q_OBJECT
private slots:
    void freshProject();
    void mergeKeepsExistingFiles();
    void hiddenEntries();
    void missingTemplateFailsBeforeMarker();
    void templateLookup_data();
    void templateLookup();
    void linksInTemplateAreNotFollowed();
    void destinationLinkedOutsideIsRefused();
    void oversizedFileIsRefused();
    void markerRoundTrip();
    void appTemplatesPassTheLinter_data();
    void appTemplatesPassTheLinter();
    void appTemplatesAreListed();

private:
    OrgFixture makeTemplate() const;
};

OrgFixture TestProjectScaffolder::makeTemplate() const
{
    OrgFixture t;
    t.write("_template.json", R"({"id":"t","version":"1","name":"T","description":"d","icon":"x"})");
    t.write("sales/_agents.md", "# Agents\n## Rep\n");
    t.write("sales/knowledge/routines/r.md", "# ROUTINE: R\n");
    return t;
}

void TestProjectScaffolder::freshProject()
{
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    const OrgFixture t = makeTemplate();
    OrgFixture project;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(!ProjectScaffolder::scaffoldProject(t.path(), project.path(), "velmo-v1"));
    QCOMPARE(project.read(".velmo/.gitignore"), QString("*\n"));
    QCOMPARE(project.read(".velmo/organization/sales/_agents.md"), QString("# Agents\n## Rep\n"));
    QVERIFY(QFileInfo::exists(project.path(".velmo/organization/_template.json")));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/organization/" + QFileInfo(t.path()).fileName())));

    const QJsonObject marker = QJsonDocument::fromJson(project.read(".velmo/config.json").toUtf8()).object();
    QCOMPARE(marker.keys(), QStringList({"scaffoldedAt", "templateId"}));
    QCOMPARE(marker.value("templateId").toString(), QString("velmo-v1"));
    const QString at = marker.value("scaffoldedAt").toString();
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(at).hasMatch(), qPrintable(at));
    const QDateTime stamped = QDateTime::fromString(at, Qt::ISODate);
    QVERIFY(stamped >= before && stamped <= QDateTime::currentDateTimeUtc().addSecs(1));
    QVERIFY(!project.read(".velmo/config.json").contains('\n'));
}

void TestProjectScaffolder::mergeKeepsExistingFiles()
{
    const OrgFixture t = makeTemplate();
    t.write("sales/knowledge/routines/new.md", "# ROUTINE: New\n");
    t.write("ops/_charter.md", "## Mission\nRun\n");
    OrgFixture project;
    project.write(".velmo/organization/sales/_agents.md", "changed");
    project.write(".velmo/.gitignore", "custom\n");
    project.write(".velmo/config.json", R"({"templateId":"other","scaffoldedAt":"2020-01-01T00:00:00Z"})");
    QVERIFY(!ProjectScaffolder::scaffoldProject(t.path(), project.path(), "velmo-v1"));
    QCOMPARE(project.read(".velmo/organization/sales/_agents.md"), QString("changed"));
    QVERIFY(QFileInfo::exists(project.path(".velmo/organization/sales/knowledge/routines/new.md")));
    QVERIFY(QFileInfo::exists(project.path(".velmo/organization/ops/_charter.md")));
    QCOMPARE(project.read(".velmo/.gitignore"), QString("custom\n"));
    QCOMPARE(ProjectMarker::fromJson(project.read(".velmo/config.json").toUtf8())->templateId, QString("other"));
}

void TestProjectScaffolder::hiddenEntries()
{
    const OrgFixture t = makeTemplate();
    t.write(".secret", "top");
    t.write("fresh/.keep", "kept");
    t.write("sales/.hidden", "skipped when merged");
    OrgFixture project;
    project.mkdir(".velmo/organization/sales");
    QVERIFY(!ProjectScaffolder::scaffoldProject(t.path(), project.path(), "t"));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/organization/.secret")));
    QCOMPARE(project.read(".velmo/organization/fresh/.keep"), QString("kept"));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/organization/sales/.hidden")));
}

void TestProjectScaffolder::missingTemplateFailsBeforeMarker()
{
    OrgFixture project;
    const auto error = ProjectScaffolder::scaffoldProject(project.path("no-template"), project.path(), "t");
    QCOMPARE(error, ScaffoldError::cannotListTemplate);
    QVERIFY(QFileInfo(project.path(".velmo/organization")).isDir());
    QVERIFY(QFileInfo::exists(project.path(".velmo/.gitignore")));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/config.json")));
}

void TestProjectScaffolder::templateLookup_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("inProject");
    QTest::addColumn<QStringList>("inResources");
    QTest::addColumn<QString>("expected");
    QTest::newRow("project wins") << "velmo-v1" << QStringList{"velmo-org"} << QStringList{"velmo-org"} << "project/velmo-org";
    QTest::newRow("resources") << "velmo-v1" << QStringList{} << QStringList{"velmo-org"} << "resources/velmo-org";
    QTest::newRow("neither") << "velmo-v1" << QStringList{} << QStringList{} << "";
    QTest::newRow("minimal") << "minimal" << QStringList{"velmo-org"} << QStringList{"velmo-org-minimal"} << "resources/velmo-org-minimal";
    QTest::newRow("capitalised id") << "Minimal" << QStringList{} << QStringList{"velmo-org", "velmo-org-minimal"} << "resources/velmo-org";
}

void TestProjectScaffolder::templateLookup()
{
    QFETCH(QString, id);
    QFETCH(QStringList, inProject);
    QFETCH(QStringList, inResources);
    QFETCH(QString, expected);
    OrgFixture root;
    root.mkdir("project");
    root.mkdir("resources/templates");
    for (const QString& name : inProject)
        root.mkdir("project/" + name);
    for (const QString& name : inResources)
        root.mkdir("resources/templates/" + name);
    qputenv("VELMO_RESOURCE_DIR", root.path("resources").toUtf8());
    const auto found = ProjectScaffolder::templateSourceURL(root.path("project"), id);
    qunsetenv("VELMO_RESOURCE_DIR");
    if (expected.isEmpty()) {
        QVERIFY(!found);
    } else {
        QCOMPARE(found, root.path(expected).replace("resources/", "resources/templates/"));
    }
}

void TestProjectScaffolder::linksInTemplateAreNotFollowed()
{
    OrgFixture outside;
    outside.write("secret.txt", "private");
    outside.write("folder/inner.md", "private");
    const OrgFixture t = makeTemplate();
    QVERIFY(QFile::link(outside.path("secret.txt"), t.path("secret-link.txt")));
    QVERIFY(QFile::link(outside.path("folder"), t.path("sales/linked-folder")));
    t.write("ops/_charter.md", "x");
    QVERIFY(QFile::link(outside.path("secret.txt"), t.path("ops/link.md")));
    OrgFixture project;
    QVERIFY(!ProjectScaffolder::scaffoldProject(t.path(), project.path(), "t"));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/organization/secret-link.txt")));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/organization/sales/linked-folder")));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/organization/ops/link.md")));
    QVERIFY(QFileInfo::exists(project.path(".velmo/organization/ops/_charter.md")));
}

void TestProjectScaffolder::destinationLinkedOutsideIsRefused()
{
    const OrgFixture t = makeTemplate();
    OrgFixture outside;
    OrgFixture project;
    QVERIFY(QFile::link(outside.path(), project.path(".velmo")));
    QCOMPARE(ProjectScaffolder::scaffoldProject(t.path(), project.path(), "t"), ScaffoldError::outsideProject);
    QVERIFY(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // A department folder linked outside is neither merged into nor replaced.
    OrgFixture second;
    second.mkdir(".velmo/organization");
    QVERIFY(QFile::link(outside.path(), second.path(".velmo/organization/sales")));
    QVERIFY(!ProjectScaffolder::scaffoldProject(t.path(), second.path(), "t"));
    QVERIFY(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TestProjectScaffolder::oversizedFileIsRefused()
{
    const OrgFixture t = makeTemplate();
    QFile big(t.path("sales/huge.bin"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(ProjectScaffolder::kMaxTemplateFileBytes + 1));
    big.close();
    OrgFixture project;
    QCOMPARE(ProjectScaffolder::scaffoldProject(t.path(), project.path(), "t"), ScaffoldError::fileTooLarge);
    QVERIFY(!QFileInfo::exists(project.path(".velmo/organization/sales/huge.bin")));
    QVERIFY(!QFileInfo::exists(project.path(".velmo/config.json")));
}

void TestProjectScaffolder::markerRoundTrip()
{
    const ProjectMarker marker{"velmo-v1", QString("1.2"), "2026-01-31T08:00:00Z"};
    QCOMPARE(ProjectMarker::fromJson(marker.toJson()), marker);
    QVERIFY(!ProjectMarker::fromJson(R"({"templateId":"x"})"));
    QVERIFY(!ProjectMarker::fromJson(R"({"templateId":"x","scaffoldedAt":"t","templateVersion":2})"));
    QCOMPARE(ProjectMarker::make("x", QDateTime(QDate(2026, 1, 31), QTime(9, 0, 5, 700), Qt::UTC)).scaffoldedAt,
             QString("2026-01-31T09:00:05Z"));
}

void TestProjectScaffolder::appTemplatesPassTheLinter_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("departments");
    QTest::newRow("velmo-v1") << "velmo-v1" << 3;
    QTest::newRow("minimal") << "minimal" << 1;
}

void TestProjectScaffolder::appTemplatesPassTheLinter()
{
    QFETCH(QString, id);
    qputenv("VELMO_RESOURCE_DIR", (velmo::test::sourceDir() + "/resources").toUtf8());
    OrgFixture project;
    const auto source = ProjectScaffolder::templateSourceURL(project.path(), id);
    QVERIFY(source);
    QVERIFY(!ProjectScaffolder::scaffoldProject(*source, project.path(), id));
    const QString folder = project.path(".velmo/organization");
    const Template organization = TemplateParserService::parseOrganization(folder).value();
    QCOMPARE(organization.id, id);
    QTEST(int(organization.departments.size()), "departments");
    const QList<RoutineDiagnostic> findings = RoutineDiagnostic::lint(organization, folder);
    for (const RoutineDiagnostic& d : findings)
        qWarning() << d.fileURL << d.message;
    QVERIFY(findings.isEmpty());

    QSet<QString> agentIds;
    int routines = 0, departmentAgents = 0;
    for (const Department& d : organization.departments) {
        for (const Agent& a : d.agents)
            agentIds.insert(a.id);
        departmentAgents += d.agents.size();
        routines += d.routines.size();
        QVERIFY(d.handlerAgent());
    }
    for (const Agent& a : organization.systemAgents)
        agentIds.insert(a.id);
    QVERIFY(organization.handbook);
    QVERIFY(agentIds.contains(*organization.defaultAgentId));
    for (const QString& agentId : *organization.defaultHotkeys)
        QVERIFY2(agentIds.contains(agentId), qPrintable(agentId));
    const auto manifest = TemplateManifest::fromJson(project.read(".velmo/organization/_template.json").toUtf8());
    // The detail page's counts are the overview's: the departments' agents,
    // not the system agents, so a user never reads two counts for one team.
    QCOMPARE(manifest.value().stats->departmentCount, organization.departments.size());
    QCOMPARE(manifest.value().stats->agentCount, departmentAgents);
    QCOMPARE(manifest.value().stats->routineCount, routines);
    for (const DepartmentPreview& preview : manifest.value().departments.value_or(QList<DepartmentPreview>())) {
        const auto department = std::find_if(organization.departments.begin(), organization.departments.end(),
                                             [&](const Department& d) { return d.id == preview.id; });
        QVERIFY2(department != organization.departments.end(), qPrintable(preview.id));
        QCOMPARE(preview.agentCount.value_or(0), qint64(department->agents.size()));
    }
    qunsetenv("VELMO_RESOURCE_DIR");
}

void TestProjectScaffolder::appTemplatesAreListed()
{
    const QList<TemplateManifest> manifests =
        TemplateParserService::loadTemplateManifests(velmo::test::sourceDir() + "/resources/templates");
    QCOMPARE(manifests.size(), 2);
    QCOMPARE(manifests.at(0).id, QString("minimal"));
    QCOMPARE(manifests.at(1).id, QString("velmo-v1"));
}

VELMO_TEST_MAIN(TestProjectScaffolder)
#include "tst_project_scaffolder.moc"
