#include "agents/dispatch/PromptContext.h"
#include "agents/dispatch/PromptContextLoader.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "AgentFixtures.h"

#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

namespace {

Template makeOrganization()
{
    Template org;
    org.id = "acme";
    org.name = "Acme";
    org.description = "We build things.";
    Department marketing;
    marketing.id = "marketing";
    marketing.name = "Marketing";
    marketing.charter.mission = "Tell the world.";
    auto lead = makeAgent("marketing/lead", "Mia", true);
    lead.description = "Leads marketing.";
    lead.capabilities = {"copywriting", "campaigns"};
    marketing.agents = {lead, makeAgent("marketing/writer", "Walt")};
    org.departments = {marketing};
    org.systemAgents = {makeSystemAgent("system/ops", "Ops")};
    org.handbook = "Be kind.";
    return org;
}

QByteArray dayFile(const QString& eventsJson)
{
    return QStringLiteral(R"({"date": "2026-03-14", "events": [%1]})").arg(eventsJson).toUtf8();
}

QString eventJson(const QString& title, const QString& status = "confirmed", const QString& start = "2026-03-14T09:00:00.000Z")
{
    return QStringLiteral(R"({"id": "e-%1", "title": "%1", "start": "%3", "end": "2026-03-14T09:30:00Z",
        "duration_minutes": 30, "participants": ["Ann", "Bo"], "tags": [], "source": "user",
        "status": "%2", "created_at": "2026-03-01T00:00:00.000Z", "updated_at": "2026-03-01T00:00:00.000Z"})")
        .arg(title, status, start);
}

} // namespace

class TestPromptContext : public QObject {
    Q_OBJECT

private slots:
    void contextCarriesIdentityOrganizationAndHandbook()
    {
        const auto org = makeOrganization();
        PromptContextInput input;
        input.agent = org.departments[0].agents[0];
        input.organization = org;
        input.projectFolder = "/p";
        input.organizationFolder = "/p/.velmo/organization";
        input.today = QDate(2026, 3, 14);
        input.toolGroups = {{"browser", {"browser_navigate", "browser_close"}}, {"dispatch", {"RedirectToAgent"}}};
        const QString text = composeContextPrompt(input);

        QVERIFY(text.startsWith("# Identity\nYou are Mia (id marketing/lead), the handler of the Marketing "
                                "department of the organization \"Acme\".\nLeads marketing.\n"));
        QVERIFY(text.contains("## Capabilities\n- copywriting\n- campaigns"));
        QVERIFY(text.contains("### Marketing (marketing)\nTell the world.\n- Mia (marketing/lead), handler: Leads marketing.\n"
                              "- Walt (marketing/writer)"));
        QVERIFY(text.contains("## System agents\n- Ops (system/ops)"));
        QVERIFY(text.contains("Project folder: /p. Organization folder: /p/.velmo/organization."));
        QVERIFY(text.contains("- browser: browser_navigate, browser_close\n- dispatch: RedirectToAgent"));
        QVERIFY(text.contains("# Today's calendar (2026-03-14)\nNo events today."));
        QVERIFY(text.endsWith("## Organization Handbook\nBe kind."));
        QVERIFY(!text.contains("# Browser Weft"));
    }

    void firstTurnJoint_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with message") << std::optional<QString>("hello") << "CTX\n\n# User's First Message\nhello";
        QTest::newRow("without message") << std::optional<QString>() << "CTX";
        QTest::newRow("empty message") << std::optional<QString>("") << "CTX";
    }

    void firstTurnJoint()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, expected);
        QCOMPARE(composeFirstTurn("CTX", message), expected);
    }

    void routineTurnListsStepsAndTheMarker()
    {
        Routine routine;
        routine.name = "Weekly report";
        routine.purpose = "Summarise the week.";
        routine.steps = {{"r-step-1", "Collect", "gather numbers", StepStatus::pending},
                         {"r-step-2", "Write", "", StepStatus::pending}};
        const QString text = composeRoutineTurn("CTX", routine);
        QVERIFY(text.startsWith("CTX\n\n# Routine: Weekly report\nSummarise the week.\n1. Collect: gather numbers\n2. Write\n"));
        QVERIFY(text.contains("STEP n COMPLETE"));
        QCOMPARE(routineStepMarker(2), QString("STEP 2 COMPLETE"));
        QCOMPARE(composeTaskTurn("CTX", "Mia", "do it"), QString("CTX\n\n# Task from Mia\ndo it"));
    }

    void toolNamesComeFromTheScriptsList()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("tool-names.json");
        writeFile(file, R"({"weft": ["weft_list_sites"], "browser": ["browser_navigate", 3], "calendar": []})");
        const auto groups = PromptContextLoader::loadToolGroups(file);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].first, QString("weft")); // the file's order, not sorted
        QCOMPARE(groups[1].second, QStringList{"browser_navigate"});
        QVERIFY(PromptContextLoader::loadToolGroups(dir.filePath("missing.json")).isEmpty());

        // The shipped list names the dispatch tools the manager acts on.
        const QString shippedFile = test::sourceDir() + "/resources/mcp-server/tool-names.json";
        const auto shipped = PromptContextLoader::loadToolGroups(shippedFile);
        QStringList all;
        for (const auto& group : shipped)
            all += group.second;
        QVERIFY2(all.contains("RedirectToAgent") && all.contains("velmo_meetings_listen"),
                 qPrintable(shippedFile));
        QVERIFY(PromptContextLoader::defaultToolNamesFile().endsWith("/mcp-server/tool-names.json"));
    }

    void calendarDayFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("two events in file order")
            << dayFile(eventJson("Standup") + "," + eventJson("Review", "proposed")) << QStringList{"Standup", "Review"};
        QTest::newRow("empty") << dayFile("") << QStringList{};
        QTest::newRow("one bad status spoils the day")
            << dayFile(eventJson("Standup") + "," + eventJson("Bad", "maybe")) << QStringList{};
        QTest::newRow("date without zone spoils the day")
            << dayFile(eventJson("Standup", "confirmed", "2026-03-14T09:00:00")) << QStringList{};
        QTest::newRow("not json") << QByteArray("{oops") << QStringList{};
    }

    void calendarDayFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, titles);
        QTemporaryDir org;
        writeFile(org.filePath("coordination/knowledge/calendar/events/2026-03-14.json"), content);
        const auto events = PromptContextLoader::loadDayEvents(org.path(), QDate(2026, 3, 14));
        QStringList got;
        for (const auto& event : events)
            got << event.title;
        QCOMPARE(got, titles);
        QVERIFY(PromptContextLoader::loadDayEvents(org.path(), QDate(2026, 3, 15)).isEmpty());
    }

    void calendarSectionShowsEvents()
    {
        PromptContextInput input;
        input.agent = makeAgent("a/b", "B");
        input.today = QDate(2026, 3, 14);
        const QDateTime start(QDate(2026, 3, 14), QTime(9, 0));
        input.todayEvents = {{"Standup", start, start.addSecs(1800), "confirmed", {"Ann", "Bo"}}};
        QVERIFY(composeContextPrompt(input).contains("# Today's calendar (2026-03-14)\n- 09:00–09:30 Standup [confirmed] (Ann, Bo)"));
    }

    void weftFolder()
    {
        QTemporaryDir org;
        const QString weft = org.filePath("coordination/knowledge/browser-weft/");
        writeFile(weft + "playbook.md", "Log in first.\n");
        writeFile(weft + "sites/shop.json", "{}");
        writeFile(weft + "flows/checkout.json", "{}");
        PromptContextInput input;
        input.agent = makeAgent("a/b", "B");
        input.weft = PromptContextLoader::loadWeft(org.path());
        QVERIFY(composeContextPrompt(input).contains("# Browser Weft\nLog in first.\nSites: shop.json\nFlows: checkout.json"));
    }
};

VELMO_TEST_MAIN(TestPromptContext)
#include "tst_prompt_context.moc"
