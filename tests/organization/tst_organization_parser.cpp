// The organization folder, its manifest, charters, agents files and routine files.
#include "organization/OrganizationScan.h"
#include "organization/TemplateParserService.h"
#include "support/TestEnvironment.h"
#include "OrgFixture.h"

using namespace velmo;
using velmo::test::OrgFixture;

namespace {

// The name a routine without a title takes from its file, weekly-market-scan.md.
const QString kNameFromFile = QStringLiteral("Weekly Market Scan");

// A routineFile row: what the parser makes of the text; agent, cadence and
// trigger keep their defaults unless the row names them.
void addRoutineRow(const char* tag, const QByteArray& text, const QString& name, const QString& agent = "",
                   RoutineCadence cadence = RoutineCadence::onDemand, const QString& trigger = "")
{
    QTest::newRow(tag) << text << name << agent << int(cadence) << trigger;
}

} // namespace

class TestOrganizationParser : public QObject {
    Q_OBJECT
private slots:
    void manifestDecoding_data();
    void manifestDecoding();
    void manifestOptionalFields();
    void enumRawValues();
    void handlerAgent();
    void agentEqualityIgnoresSessionId();
    void displayName_data();
    void displayName();
    void charterGrammar();
    void agentsGrammar();
    void agentIdsStayUnique();
    void routineFile_data();
    void routineFile();
    void routineStepsAndDefaults();
    void crlfRoutineKeepsDefaults();
    void organizationWithoutManifest();
    void organizationWithManifest();
    void brokenManifestFallsBack();
    void missingFolderFails();
    void departmentOrderAndSkips();
    void symlinkedDepartmentIsNotRead();
    void nonUtf8FilesCountAsMissing();
    void templateRegistry();
    void scanOnWorkerThread();
};

void TestOrganizationParser::manifestDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    const QByteArray base = R"("id":"x","version":"1","name":"N","description":"D","icon":"sparkles")";
    QTest::newRow("required only") << "{" + base + "}" << true;
    QTest::newRow("comingSoon null") << "{" + base + R"(,"comingSoon":null})" << true;
    QTest::newRow("unknown key ignored") << "{" + base + R"(,"colour":7})" << true;
    QTest::newRow("not json") << QByteArray("{nope") << false;
    QTest::newRow("array top level") << QByteArray("[]") << false;
    QTest::newRow("missing icon") << QByteArray(R"({"id":"x","version":"1","name":"N","description":"D"})") << false;
    QTest::newRow("required null") << QByteArray(R"({"id":null,"version":"1","name":"N","description":"D","icon":"s"})") << false;
    QTest::newRow("tags as string") << "{" + base + R"(,"tags":"a"})" << false;
    QTest::newRow("comingSoon as string") << "{" + base + R"(,"comingSoon":"yes"})" << false;
    QTest::newRow("hotkey value number") << "{" + base + R"(,"defaultHotkeys":{"1":2}})" << false;
    QTest::newRow("stats lacks routineCount") << "{" + base + R"(,"stats":{"departmentCount":1,"agentCount":2}})" << false;
    QTest::newRow("stats fraction") << "{" + base + R"(,"stats":{"departmentCount":1,"agentCount":2,"routineCount":1.5}})" << false;
    QTest::newRow("department without name") << "{" + base + R"(,"departments":[{"id":"a"}]})" << false;
}

void TestOrganizationParser::manifestDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    QCOMPARE(TemplateManifest::fromJson(json).ok(), decodes);
}

void TestOrganizationParser::manifestOptionalFields()
{
    const auto manifest = TemplateManifest::fromJson(R"({"id":"x","version":"1","name":"N","description":"D",
        "icon":"s","tags":["a","b"],"stats":{"departmentCount":1,"agentCount":2,"routineCount":3},
        "departments":[{"id":"ops","name":"Ops","knownSubfolders":["logs"]}],"defaultHotkeys":{"1":"ops/lead"}})");
    QVERIFY(manifest.ok());
    QCOMPARE(manifest.value().tags, QStringList({"a", "b"}));
    QCOMPARE(manifest.value().stats->routineCount, 3);
    QCOMPARE(manifest.value().departments->first().knownSubfolders, QStringList{"logs"});
    QCOMPARE(manifest.value().defaultHotkeys->value("1"), QString("ops/lead"));
    QVERIFY(!manifest.value().comingSoon);
    QVERIFY(!manifest.value().sourcePath);
}

void TestOrganizationParser::enumRawValues()
{
    QCOMPARE(routineCadenceFromRaw("onDemand"), RoutineCadence::onDemand);
    QCOMPARE(stepStatusFromRaw("executing"), StepStatus::executing);
    QVERIFY(!routineCadenceFromRaw("OnDemand"));
    QVERIFY(!stepStatusFromRaw("Executing"));
    QCOMPARE(agentStatusFromRaw("processing"), AgentStatus::processing);
    QCOMPARE(allRoutineCadences().last(), RoutineCadence::onDemand);
}

void TestOrganizationParser::handlerAgent()
{
    Department department;
    QVERIFY(!department.handlerAgent());
    Agent a{.id = "d/a", .name = "A"};
    Agent b{.id = "d/b", .name = "B", .isHandler = true};
    Agent c{.id = "d/c", .name = "C", .isHandler = true};
    department.agents = {a, b, c};
    QCOMPARE(department.handlerAgent()->id, QString("d/b"));
    department.agents = {a, Agent{.id = "d/x"}};
    QCOMPARE(department.handlerAgent()->id, QString("d/a"));
}

void TestOrganizationParser::agentEqualityIgnoresSessionId()
{
    Agent a{.id = "d/a", .name = "A"};
    Agent b = a;
    b.sessionId = "s-1";
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    b.greeting = "Hi";
    QVERIFY(!(a == b));

    Routine routine;
    routine.steps = {RoutineStep{"r-step-1", "T", "", StepStatus::pending}};
    Routine changed = routine;
    changed.steps[0].status = StepStatus::executing;
    QVERIFY(!(routine == changed));
}

void TestOrganizationParser::displayName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two words") << "product-design" << "Product Design";
    QTest::newRow("double dash") << "ai--ops" << "Ai Ops";
    QTest::newRow("keeps rest") << "QA-team" << "QA Team";
    QTest::newRow("edges") << "-x-" << "X";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("non latin") << "équipe-ventes" << "Équipe Ventes";
}

void TestOrganizationParser::displayName()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(TemplateParserService::displayName(input), expected);
}

void TestOrganizationParser::charterGrammar()
{
    const DepartmentCharter charter = TemplateParserService::parseCharter(
        "# Charter\n- ignored before sections\n## Mission\n\n- Grow revenue\nsecond line\n"
        "## Responsibilities\n- Plan\nprose ignored\n- Ship\n## Core\n- Brand\n"
        "## Delivers To\n- **Design**: specs and mockups\n- Design team\n"
        "## Ports\n- **Sales**: leads\n- Design team\n## Unknown\n- nothing\n");
    QCOMPARE(charter.mission, QString("- Grow revenue"));
    QCOMPARE(charter.responsibilities, QStringList({"Plan", "Ship", "Design team"}));
    QCOMPARE(charter.owns, QStringList{"Brand"});
    QCOMPARE(charter.deliversTo, (QMap<QString, QString>{{"Design", "specs and mockups"}}));
    QCOMPARE(charter.receivesFrom, (QMap<QString, QString>{{"Sales", "leads"}}));
}

void TestOrganizationParser::agentsGrammar()
{
    QVERIFY(TemplateParserService::parseAgents("## Scout\nOnly agent\n", "m").isEmpty());

    const QList<Agent> agents = TemplateParserService::parseAgents(
        "# Agents\n## Content Writer\nWrites posts.\nmore\n### Capabilities\n- Drafting\n- Editing\n"
        "### Routines\n- weekly-report (Mondays, 9am)\n### MCPs\n- velmo\n### Greeting\n\nHi there\nWelcome\n"
        "### Role\nHandler\n---\n### Capabilities\n- after rule\n"
        "## Lead — Ops\n### Role\nlead\n## Café Bot\n",
        "marketing");
    QCOMPARE(agents.size(), 3);
    const Agent& writer = agents.at(0);
    QCOMPARE(writer.id, QString("marketing/content-writer"));
    QCOMPARE(writer.description, QString("Writes posts."));
    QCOMPARE(writer.capabilities, QStringList({"Drafting", "Editing"}));
    QCOMPARE(writer.routineNames, QStringList{"weekly-report"});
    QCOMPARE(writer.mcpNames, QStringList{"velmo"});
    QCOMPARE(writer.greeting, QString("\nHi there\nWelcome"));
    QVERIFY(writer.isHandler);
    QVERIFY(!writer.isSystem);
    QCOMPARE(agents.at(1).id, QString("marketing/lead--ops"));
    QVERIFY(!agents.at(1).isHandler);
    QCOMPARE(agents.at(2).id, QString("marketing/caf-bot"));
    QVERIFY(!agents.at(2).greeting);
}

void TestOrganizationParser::agentIdsStayUnique()
{
    const QList<Agent> agents = TemplateParserService::parseAgents(
        "\n## Writer\n## Writer\n## Писатель\n## 作家\n## Writer\n", "d");
    QStringList ids;
    for (const Agent& agent : agents)
        ids.append(agent.id);
    QCOMPARE(ids, QStringList({"d/writer", "d/writer-2", "d/-2", "d/-3", "d/writer-3"}));
    QCOMPARE(agents.at(2).name, QString("Писатель"));
}

void TestOrganizationParser::routineFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("agent");
    QTest::addColumn<int>("cadence");
    QTest::addColumn<QString>("trigger");
    addRoutineRow("prefixed title", "# ROUTINE: Morning Brief\n", "Morning Brief");
    addRoutineRow("plain title", "# Morning Brief\n", "Morning Brief");
    addRoutineRow("no space after colon", "# ROUTINE:Morning\n", "ROUTINE:Morning");
    addRoutineRow("three spaces keep two", "# ROUTINE:   Brief\n", "  Brief");
    addRoutineRow("no title", "text\n", kNameFromFile);
    addRoutineRow("empty title", "# \n", "");
    addRoutineRow("indented title ignored", "  # Indented\n# Real\n", "Real");
    addRoutineRow("bold forms", "## Metadata\n- **Agent:** Scout\n**Cadence**: DAILY\n- **Trigger:** 08:00\n", kNameFromFile,
                  "Scout", RoutineCadence::daily, "08:00");
    addRoutineRow("loose forms dropped", "## Metadata\nAgent: Scout\n- **agent:** Scout\n- **Cadence:** every day\n",
                  kNameFromFile);
    addRoutineRow("empty trigger then value", "## Metadata\n- **Trigger:**\n- **Trigger:**  08:00\n", kNameFromFile, "",
                  RoutineCadence::onDemand, "08:00");
    addRoutineRow("later trigger wins", "## Metadata\n- **Trigger:** 08:00\n- **Trigger:** 09:00\n", kNameFromFile, "",
                  RoutineCadence::onDemand, "09:00");
    addRoutineRow("lower-case heading closes", "## metadata\n- **Agent:** Scout\n", kNameFromFile);
    addRoutineRow("heading with colon closes", "## Metadata:\n- **Agent:** Scout\n", kNameFromFile);
    addRoutineRow("h3 keeps section", "## Metadata\n### Who\n- **Agent:** Scout\n## Other\n- **Cadence:** Daily\n",
                  kNameFromFile, "Scout");
}

void TestOrganizationParser::routineFile()
{
    QFETCH(QByteArray, text);
    OrgFixture fixture;
    const QString file = fixture.write("sales/knowledge/routines/weekly-market-scan.md", text);
    const auto routine = TemplateParserService::parseRoutine(file, "sales");
    QVERIFY(routine);
    QTEST(routine->name, "name");
    QTEST(routine->agentName, "agent");
    QTEST(int(routine->cadence), "cadence");
    QTEST(routine->trigger.value_or(QString()), "trigger");
    QCOMPARE(routine->id, QString("sales/weekly-market-scan"));
    QCOMPARE(routine->rawMarkdown, QString::fromUtf8(text));
}

void TestOrganizationParser::routineStepsAndDefaults()
{
    OrgFixture fixture;
    const QString file = fixture.write("m/knowledge/routines/morning-brief.md",
        "# ROUTINE: Brief\n## Purpose\n\nKeep everyone informed.\nMore detail.\n## Workflow\n"
        "1. **Collect**: Pull the numbers\n- bullet\n2. **Review:** Check totals\n3. Send: to: all staff\n"
        "5) Close\n4. Wrap up\n## Notes\n6. not a step\n");
    const auto routine = TemplateParserService::parseRoutine(file, "m");
    QVERIFY(routine);
    QCOMPARE(routine->purpose, QString("Keep everyone informed."));
    QCOMPARE(routine->steps.size(), 4);
    const QStringList titles = {"Collect", "Review", "Send", "Wrap up"};
    const QStringList descriptions = {"Pull the numbers", "** Check totals", "all staff", ""};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(routine->steps.at(i).id, QString("morning-brief.md-step-%1").arg(i + 1));
        QCOMPARE(routine->steps.at(i).title, titles.at(i));
        QCOMPARE(routine->steps.at(i).description, descriptions.at(i));
        QCOMPARE(routine->steps.at(i).status, StepStatus::pending);
    }
    QVERIFY(!TemplateParserService::parseRoutine(fixture.path("m/missing.md"), "m"));
}

void TestOrganizationParser::crlfRoutineKeepsDefaults()
{
    // Carriage returns are not trimmed: CRLF headings are not recognised.
    OrgFixture fixture;
    const QString file = fixture.write("m/knowledge/routines/r.md",
                                       "# ROUTINE: Brief\r\n## Metadata\r\n- **Agent:** Scout\r\n## Workflow\r\n1. One\r\n");
    const auto routine = TemplateParserService::parseRoutine(file, "m");
    QVERIFY(routine);
    QCOMPARE(routine->name, QString("Brief\r"));
    QVERIFY(routine->agentName.isEmpty());
    QVERIFY(routine->steps.isEmpty());
}

void TestOrganizationParser::organizationWithoutManifest()
{
    OrgFixture fixture;
    QVERIFY(TemplateParserService::parseOrganization(fixture.path()).ok());
    QCOMPARE(TemplateParserService::parseOrganization(fixture.path()).value().description,
             QString("Organization with 0 departments"));
    fixture.write("sales/_charter.md", "## Mission\nSell\n");
    fixture.write("_handbook.md", "Be kind");
    auto one = TemplateParserService::parseOrganization(fixture.path());
    QCOMPARE(one.value().description, QString("Organization with 1 departments"));
    fixture.write("ops/_agents.md", "# Agents\n## Runner\n");
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QCOMPARE(organization.id, QString("velmo-v1"));
    QCOMPARE(organization.name, QString("Velmo"));
    QCOMPARE(organization.version, QString("0.0.0"));
    QCOMPARE(organization.icon, QString("sparkles"));
    QCOMPARE(organization.description, QString("Organization with 2 departments"));
    QVERIFY(!organization.handbook);
    QCOMPARE(organization.sourcePath, fixture.path());
    QCOMPARE(organization.departments.at(0).charter.mission, QString());
    QCOMPARE(organization.departments.at(0).agents.first().id, QString("ops/runner"));
}

void TestOrganizationParser::organizationWithManifest()
{
    OrgFixture fixture;
    fixture.write("_template.json", R"({"id":"t1","version":"2","name":"Shop","description":"d","icon":"cart",
        "runtimeKnownSubfolders":["tmp"],"departments":[{"id":"sales","name":"S","knownSubfolders":["a"]},
        {"id":"sales","name":"S","knownSubfolders":["b","c"]},{"id":"ghost","name":"G"}],"defaultAgentId":"sales/rep"})");
    fixture.write("_handbook.md", "Be kind");
    fixture.write("_system.md", "# System\n## Concierge\nRoutes work\n");
    fixture.write("sales/_agents.md", "# Agents\n## Rep\n");
    fixture.write("sales/_routines.md", "schedule text");
    fixture.write("sales/knowledge/routines/b.md", "# ROUTINE: B\n");
    fixture.write("sales/knowledge/routines/a.md", "# ROUTINE: A\n");
    fixture.write("sales/knowledge/routines/c.MD", "# ROUTINE: C\n");
    fixture.write("sales/knowledge/routines/sub/d.md", "# ROUTINE: D\n");
    fixture.write("support/_charter.md", "## Mission\nHelp\n");
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QCOMPARE(organization.id, QString("t1"));
    QCOMPARE(organization.handbook, QString("Be kind"));
    QCOMPARE(organization.defaultAgentId, QString("sales/rep"));
    QCOMPARE(organization.runtimeKnownSubfolders, QSet<QString>{"tmp"});
    QCOMPARE(organization.systemAgents.size(), 1);
    QCOMPARE(organization.systemAgents.first().id, QString("system/concierge"));
    QVERIFY(organization.systemAgents.first().isSystem);
    const Department& sales = organization.departments.at(0);
    QCOMPARE(sales.knownSubfolders, (QSet<QString>{"b", "c"}));
    QCOMPARE(sales.routineSchedule, QString("schedule text"));
    QCOMPARE(sales.routines.size(), 2);
    QCOMPARE(sales.routines.at(0).name, QString("A"));
    QCOMPARE(organization.departments.at(1).knownSubfolders, QSet<QString>());
}

void TestOrganizationParser::brokenManifestFallsBack()
{
    OrgFixture fixture;
    fixture.write("_template.json", "{ broken");
    fixture.write("_handbook.md", "Be kind");
    fixture.write("sales/_agents.md", "x\n## Rep\n");
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QCOMPARE(organization.id, QString("velmo-v1"));
    QVERIFY(!organization.handbook);
    QVERIFY(organization.departments.first().knownSubfolders.isEmpty());
}

void TestOrganizationParser::missingFolderFails()
{
    OrgFixture fixture;
    const auto result = TemplateParserService::parseOrganization(fixture.path("nope"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error(), OrganizationParseError::folderNotFound);
}

void TestOrganizationParser::departmentOrderAndSkips()
{
    OrgFixture fixture;
    fixture.write("marketing/_charter.md", "");
    fixture.write("Sales/_charter.md", "");
    fixture.write("customer-success/_agents.md", "");
    fixture.write("_templates/_charter.md", "");
    fixture.write(".git/_charter.md", "");
    fixture.write("notes/readme.md", "");
    fixture.write("loose.md", "");
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QStringList ids;
    for (const Department& d : organization.departments)
        ids.append(d.id);
    QCOMPARE(ids, QStringList({"Sales", "customer-success", "marketing"}));
    QCOMPARE(organization.departments.at(1).name, QString("Customer Success"));
}

void TestOrganizationParser::symlinkedDepartmentIsNotRead()
{
    OrgFixture outside;
    outside.write("secret/_agents.md", "x\n## Spy\n");
    OrgFixture fixture;
    fixture.write("real/_agents.md", "x\n## Rep\n");
    QVERIFY(QFile::link(outside.path("secret"), fixture.path("linked")));
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QCOMPARE(organization.departments.size(), 1);
    QCOMPARE(organization.departments.first().id, QString("real"));
}

void TestOrganizationParser::nonUtf8FilesCountAsMissing()
{
    OrgFixture fixture;
    fixture.write("sales/_agents.md", "x\n## R\xff\xfe" "ep\n");
    fixture.write("sales/_charter.md", "## Mission\nSell\n");
    fixture.write("sales/knowledge/routines/bad.md", "# ROUTINE: \xc3\x28\n");
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QVERIFY(organization.departments.first().agents.isEmpty());
    QCOMPARE(organization.departments.first().charter.mission, QString("Sell"));
    QVERIFY(organization.departments.first().routines.isEmpty());
}

void TestOrganizationParser::templateRegistry()
{
    OrgFixture fixture;
    fixture.write("_templates/b/_template.json", R"({"id":"b","version":"1","name":"Beta","description":"","icon":"x"})");
    fixture.write("_templates/a/_template.json", R"({"id":"a","version":"1","name":"Alpha","description":"","icon":"x"})");
    fixture.write("_templates/c/_template.json", R"({"id":"c"})");
    fixture.mkdir("_templates/empty");
    const auto folder = TemplateParserService::templatesDirectory(fixture.path());
    QCOMPARE(folder, fixture.path("_templates"));
    const QList<TemplateManifest> manifests = TemplateParserService::loadTemplateManifests(*folder);
    QCOMPARE(manifests.size(), 2);
    QCOMPARE(manifests.at(0).name, QString("Alpha"));
    QCOMPARE(manifests.at(0).sourcePath, fixture.path("_templates/a"));
    QVERIFY(TemplateParserService::loadTemplateManifests(fixture.path("none")).isEmpty());

    QVERIFY(!TemplateParserService::legacyTemplateManifest(fixture.path()));
    fixture.mkdir("velmo-org");
    const auto legacy = TemplateParserService::legacyTemplateManifest(fixture.path());
    QCOMPARE(legacy->description, QString("Media organization (legacy template)"));
    QCOMPARE(legacy->sourcePath, fixture.path("velmo-org"));
}

void TestOrganizationParser::scanOnWorkerThread()
{
    OrgFixture fixture;
    fixture.write("sales/_agents.md", "x\n## Rep\n");
    fixture.write("sales/knowledge/routines/r.md", "# ROUTINE: R\n");
    QFuture<OrganizationScan> future = OrganizationScan::start(fixture.path());
    future.waitForFinished();
    const OrganizationScan scan = future.result();
    QVERIFY(scan.organization.ok());
    QCOMPARE(scan.organization.value(), OrganizationScan::run(fixture.path()).organization.value());
    QCOMPARE(scan.diagnostics.size(), 3); // no cadence, agent or steps; the title is fine
    QVERIFY(!OrganizationScan::run(fixture.path("missing")).organization.ok());
}

VELMO_TEST_MAIN(TestOrganizationParser)
#include "tst_organization_parser.moc"
