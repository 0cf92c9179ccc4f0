// Every linter rule once with its exact message and fix, the order of findings
// and the folder checks.
#include "organization/RoutineDiagnostic.h"
#include "organization/TemplateParserService.h"
#include "support/TestEnvironment.h"
#include "OrgFixture.h"

using namespace velmo;
using velmo::test::OrgFixture;
using Rule = RoutineDiagnostic::Rule;

namespace {

const QByteArray kGood = "# ROUTINE: Brief\n## Metadata\n- **Agent:** Scout\n- **Cadence:** Daily\n"
                         "- **Trigger:** 08:00\n## Workflow\n1. **Go**: do it\n";

QList<RoutineDiagnostic> lintText(const QByteArray& text)
{
    OrgFixture fixture;
    fixture.write("sales/_agents.md", "# Agents\n## Scout\n## Closer\n");
    fixture.write("ops/_agents.md", "# Agents\n## Writer\n");
    fixture.write("_system.md", "# System\n## Writer\n");
    fixture.write("sales/knowledge/routines/brief.md", text);
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QList<RoutineDiagnostic> found;
    for (const Department& department : organization.departments) {
        for (const Routine& routine : department.routines)
            found.append(RoutineDiagnostic::lintRoutine(routine, department));
    }
    return found;
}

QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    return text.replace(from, to);
}

} // namespace

class TestRoutineLinter : public QObject {
    Q_OBJECT
private slots:
    void routineRules_data();
    void routineRules();
    void cleanRoutineHasNoFindings();
    void emptyRoutine();
    void loosenessOnlyCountsInMetadata();
    void departmentFolders();
    void agentsFilesThatGiveNoAgent_data();
    void agentsFilesThatGiveNoAgent();
    void organizationRoot();
    void lookAlikeTest();
    void identityAndRawValues();
};

void TestRoutineLinter::routineRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("severity");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fix");
    QTest::newRow("missingH1") << replaced(kGood, "# ROUTINE: Brief\n", "  # ROUTINE: Brief\n") << "missingH1" << "error"
        << "Routine has no H1 title — the sidebar will use the filename." << "Add `# ROUTINE: <Name>` as the first line.";
    QTest::newRow("titleNotRoutinePrefixed") << replaced(kGood, "# ROUTINE: Brief", "# Routine: Weekly review")
        << "titleNotRoutinePrefixed" << "warning" << "H1 doesn't start with `ROUTINE: ` — convention across the org."
        << "Rewrite as `# ROUTINE: Routine: Weekly review`.";
    QTest::newRow("malformedMetadata") << replaced(kGood, "- **Agent:** Scout", "- Agent: Scout") << "malformedMetadata"
        << "error" << "`Agent:` is present but not in the bold form the parser requires — the value was silently dropped."
        << "Rewrite as `- **Agent:** <value>` (note the double asterisks).";
    QTest::newRow("malformed duration") << replaced(kGood, "## Workflow", "Duration: 5m\n## Workflow") << "malformedMetadata"
        << "error" << "`Duration:` is present but not in the bold form the parser requires — the value was silently dropped."
        << "Rewrite as `- **Duration:** <value>` (note the double asterisks).";
    QTest::newRow("missingCadence") << replaced(kGood, "- **Cadence:** Daily\n", "") << "missingCadence" << "error"
        << "No `Cadence:` field — defaults to `onDemand`, so the scheduler will never auto-fire it."
        << "Add `- **Cadence:** <Daily|Weekly|Monthly|Continuous|OnDemand>` under `## Metadata`.";
    QTest::newRow("unknownCadence") << replaced(kGood, "Daily", "Hourly") << "unknownCadence" << "error"
        << "Cadence `Hourly` isn't recognized — silently parsed as `onDemand`, so the scheduler will never auto-fire it."
        << "Set `- **Cadence:** Daily|Weekly|Monthly|Continuous|OnDemand`.";
    QTest::newRow("missingAgent") << replaced(kGood, "- **Agent:** Scout\n", "") << "missingAgent" << "error"
        << "No `Agent:` field — routine won't appear as a slash command and can't be auto-fired."
        << "Add `- **Agent:** <Name matching _agents.md>` under `## Metadata`.";
    QTest::newRow("unknownAgent") << replaced(kGood, "Scout", "Writer") << "unknownAgent" << "error"
        << "Agent `Writer` doesn't exist in `sales/_agents.md`. Known: Scout, Closer."
        << "Either add `Writer` to `sales/_agents.md` or change `Agent:` to a known name.";
    QTest::newRow("missingTrigger") << replaced(kGood, "- **Trigger:** 08:00\n", "") << "missingTrigger" << "error"
        << "Cadence is `daily` but no `Trigger:` is set — routine will never auto-fire."
        << "Use time-of-day like `- **Trigger:** 08:00` (24h local time).";
    QTest::newRow("invalidTrigger daily") << replaced(kGood, "08:00", "10m") << "invalidTrigger" << "error"
        << "Trigger `10m` can't be parsed for cadence `daily` — routine will never auto-fire."
        << "Use time-of-day like `- **Trigger:** 08:00` (24h local time).";
    QTest::newRow("invalidTrigger hour 13 with pm") << replaced(kGood, "08:00", "13:00 PM") << "invalidTrigger" << "error"
        << "Trigger `13:00 PM` has an hour outside 1 to 12 with AM or PM — routine will never auto-fire."
        << "Use time-of-day like `- **Trigger:** 08:00` (24h local time).";
    QTest::newRow("invalidTrigger hour 0 with am in a window") << replaced(replaced(kGood, "Daily", "Continuous"), "08:00", "15m @ 0:30 am")
        << "invalidTrigger" << "error"
        << "Trigger `15m @ 0:30 am` has an hour outside 1 to 12 with AM or PM — routine will never auto-fire."
        << "Use interval form like `- **Trigger:** 10m` or `15m @ 08:00-18:00`.";
    QTest::newRow("invalidTrigger continuous") << replaced(kGood, "Daily", "Continuous") << "invalidTrigger" << "error"
        << "Trigger `08:00` can't be parsed for cadence `continuous` — routine will never auto-fire."
        << "Use interval form like `- **Trigger:** 10m` or `15m @ 08:00-18:00`.";
    QTest::newRow("missingWorkflow") << replaced(kGood, "1. **Go**: do it\n", "- Go\n") << "missingWorkflow" << "warning"
        << "No numbered steps under `## Workflow` — the routine has no actionable procedure."
        << "Add a `## Workflow` section with `1. **Title**: description` lines.";
}

void TestRoutineLinter::routineRules()
{
    QFETCH(QByteArray, text);
    const QList<RoutineDiagnostic> found = lintText(text);
    QCOMPARE(found.size(), 1);
    const RoutineDiagnostic& d = found.first();
    QTEST(rawValue(d.rule), "rule");
    QTEST(rawValue(d.severity), "severity");
    QTEST(d.message, "message");
    QTEST(d.fix, "fix");
    QCOMPARE(d.departmentId, QString("sales"));
    QCOMPARE(d.routineId, QString("sales/brief"));
    QVERIFY(d.fileURL.endsWith("sales/knowledge/routines/brief.md"));
}

void TestRoutineLinter::cleanRoutineHasNoFindings()
{
    QVERIFY(lintText(kGood).isEmpty());
    QVERIFY(lintText(replaced(kGood, "08:00", "9:30 PM")).isEmpty());
    QVERIFY(lintText(replaced(replaced(kGood, "Daily", "On Demand"), "- **Trigger:** 08:00\n", "")).isEmpty());
}

void TestRoutineLinter::emptyRoutine()
{
    QStringList rules;
    for (const RoutineDiagnostic& d : lintText(""))
        rules.append(rawValue(d.rule));
    QCOMPARE(rules, QStringList({"missingH1", "missingCadence", "missingAgent", "missingWorkflow"}));
}

void TestRoutineLinter::loosenessOnlyCountsInMetadata()
{
    // A loose cadence passes the cadence check, is reported as malformed, and the
    // routine stays onDemand, so no trigger check follows; a lower-case key is its own key.
    QStringList rules;
    const QByteArray text = replaced(replaced(kGood, "- **Cadence:** Daily", "Cadence: Daily"), "- **Agent:** Scout",
                                     "- **agent:** Scout");
    for (const RoutineDiagnostic& d : lintText(text))
        rules.append(rawValue(d.rule));
    QCOMPARE(rules, QStringList({"malformedMetadata", "missingAgent"}));

    // The unknown-agent message lists only the routine's own department, or "(none)".
    Department lonely;
    lonely.id = "solo";
    Routine routine = TemplateParserService::parseRoutine(OrgFixture().write("x.md", kGood), "solo").value_or(Routine{});
    const QList<RoutineDiagnostic> found = RoutineDiagnostic::lintRoutine(routine, lonely);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().message, QString("Agent `Scout` doesn't exist in `solo/_agents.md`. Known: (none)."));
}

void TestRoutineLinter::departmentFolders()
{
    OrgFixture fixture;
    fixture.write("sales/_agents.md", "# Agents\n## Scout\n");
    fixture.write("sales/knowledge/routines/brief.md", kGood);
    fixture.write("sales/knowledge/routines/old/archived.md", "# ROUTINE: Old\n");
    fixture.write("sales/knowledge/notes/plan.md", "## Metadata\n## Workflow\n");
    fixture.write("sales/knowledge/notes/plain.md", "# Notes\n");
    fixture.write("sales/routines/a.md", "anything");
    fixture.write("sales/stray.md", "# ROUTINE:Stray\n");
    fixture.write("sales/_scratch.md", "# ROUTINE: Not flagged\n");
    fixture.write("sales/readme.md", "# Readme\n");
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    const QList<RoutineDiagnostic> found = RoutineDiagnostic::lint(organization, fixture.path());

    QHash<QString, RoutineDiagnostic> byFile;
    for (const RoutineDiagnostic& d : found)
        byFile.insert(QFileInfo(d.fileURL).fileName(), d);
    QCOMPARE(found.size(), 5);
    QCOMPARE(found.at(0).rule, Rule::wrongRoutinesFolder);
    QCOMPARE(found.at(0).message, QString("`sales/routines/` exists — routines must live under `sales/knowledge/routines/`."));
    QCOMPARE(found.at(0).fix, QString("Move files into `sales/knowledge/routines/` and delete the empty folder."));
    QCOMPARE(found.at(1).message, QString("`a.md` is in the wrong folder — it won't be loaded."));
    QCOMPARE(found.at(1).fix, QString("Move it into `sales/knowledge/routines/`."));
    QCOMPARE(found.at(2).message, QString("`stray.md` sits at the department root but looks like a routine."));
    QCOMPARE(byFile.value("archived.md").message, QString("`archived.md` is under `knowledge/` but not in `routines/` — it won't load."));
    QVERIFY(byFile.contains("plan.md"));
    QVERIFY(!byFile.contains("plain.md"));
    QVERIFY(!byFile.contains("_scratch.md"));
    for (const RoutineDiagnostic& d : found) {
        QCOMPARE(d.departmentId, QString("sales"));
        QVERIFY(!d.routineId);
        QCOMPARE(d.severity, RoutineDiagnostic::Severity::error);
    }
}

void TestRoutineLinter::agentsFilesThatGiveNoAgent_data()
{
    QTest::addColumn<QByteArray>("agents");
    QTest::addColumn<QString>("message"); // empty: no finding
    QTest::newRow("broken Markdown") << QByteArray("# Agents\n**Scout** - finds leads\n#Closer\n")
                                     << "`sales/_agents.md` names no agent: no line begins an agent with `## <Name>`.";
    QTest::newRow("empty") << QByteArray() << "`sales/_agents.md` names no agent: no line begins an agent with `## <Name>`.";
    QTest::newRow("not UTF-8") << QByteArray("# Agents\n## Sc\xffout\n")
                               << "`sales/_agents.md` cannot be read: it is not UTF-8 text.";
    QTest::newRow("one agent") << QByteArray("# Agents\n## Scout\n") << QString();
}

// A department's agents file from which no agent could be read is named, with
// why, among the organization's findings: its department shows no agent.
void TestRoutineLinter::agentsFilesThatGiveNoAgent()
{
    QFETCH(QByteArray, agents);
    QFETCH(QString, message);
    OrgFixture fixture;
    const QString path = fixture.write("sales/_agents.md", agents);
    fixture.write("ops/_agents.md", "# Agents\n## Writer\n");
    const Template organization = TemplateParserService::parseOrganization(fixture.path()).value();
    QList<RoutineDiagnostic> found;
    for (const RoutineDiagnostic& d : RoutineDiagnostic::lint(organization, fixture.path()))
        if (d.rule == Rule::unreadableAgents)
            found.append(d);
    if (message.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].message, message);
    QCOMPARE(found[0].fileURL, path);
    QCOMPARE(found[0].departmentId, QString("sales"));
    QCOMPARE(found[0].fix, QString("Begin each agent of `sales/_agents.md` with a line `## <Name>`, followed by its `### ` sections."));
    QCOMPARE(diagnosticRuleFromRaw("unreadableAgents"), Rule::unreadableAgents);
}

void TestRoutineLinter::organizationRoot()
{
    OrgFixture fixture;
    fixture.write("routines/a.md", "x");
    fixture.write("routines/b.md", "x");
    fixture.write("knowledge/routines/c.txt", "x");
    const QList<RoutineDiagnostic> found = RoutineDiagnostic::lint(Template{}, fixture.path());
    QCOMPARE(found.size(), 4);
    QCOMPARE(found.at(0).message, QString("Top-level `routines/` exists — routines belong inside a department (`<dept>/knowledge/routines/`)."));
    QCOMPARE(found.at(0).fix, QString("Move each file into the appropriate `<department>/knowledge/routines/` folder."));
    QCOMPARE(found.at(1).fix, QString("Move it into `<department>/knowledge/routines/`."));
    QCOMPARE(found.at(3).message, QString("Top-level `knowledge/routines/` exists — routines belong inside a department (`<dept>/knowledge/routines/`)."));
    QVERIFY(!found.at(3).departmentId);
}

void TestRoutineLinter::lookAlikeTest()
{
    OrgFixture fixture;
    QVERIFY(RoutineDiagnostic::looksLikeRoutineFile(fixture.write("a.md", "intro\n# ROUTINE:x\n")));
    QVERIFY(!RoutineDiagnostic::looksLikeRoutineFile(fixture.write("b.md", "# Notes\n# ROUTINE: late\n")));
    QVERIFY(RoutineDiagnostic::looksLikeRoutineFile(fixture.write("c.md", "# Notes\n## Metadata\n## Workflow\n")));
    QVERIFY(!RoutineDiagnostic::looksLikeRoutineFile(fixture.write("d.md", "# ROUTINE: \xff\n")));
    QVERIFY(!RoutineDiagnostic::looksLikeRoutineFile(fixture.path("missing.md")));
}

void TestRoutineLinter::identityAndRawValues()
{
    RoutineDiagnostic d{"/o/a.md", "s", "s/a", Rule::malformedMetadata, RoutineDiagnostic::Severity::error, "m", "f"};
    QCOMPARE(d.id(), QString("/o/a.md::malformedMetadata"));
    QCOMPARE(diagnosticRuleFromRaw("wrongRoutinesFolder"), Rule::wrongRoutinesFolder);
    QVERIFY(!diagnosticRuleFromRaw("WrongRoutinesFolder"));
    QCOMPARE(diagnosticSeverityFromRaw("warning"), RoutineDiagnostic::Severity::warning);
    QVERIFY(!diagnosticSeverityFromRaw("info"));
}

VELMO_TEST_MAIN(TestRoutineLinter)
#include "tst_routine_linter.moc"
