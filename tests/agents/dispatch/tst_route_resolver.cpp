#include "agents/dispatch/DispatchTexts.h"
#include "agents/dispatch/RouteResolver.h"
#include "support/TestEnvironment.h"
#include "AgentFixtures.h"

using namespace velmo;
using namespace velmo::test;

namespace {

Template organization()
{
    Template org;
    Department sales;
    sales.id = "sales";
    sales.name = "Sales Team";
    sales.agents = {makeAgent("sales/rep", "Rex"), makeAgent("sales/head", "Hana", true)};
    Department empty;
    empty.id = "empty";
    empty.name = "Empty";
    org.departments = {sales, empty};
    org.systemAgents = {makeSystemAgent("system/ops", "Ops")};
    return org;
}

} // namespace

class TestRouteResolver : public QObject {
    Q_OBJECT

private slots:
    void resolve_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("expectedId"); // empty: nothing resolves
        QTest::newRow("agent id") << "sales/rep" << "" << "sales/rep";
        QTest::newRow("agent name, any case") << "hANA" << "" << "sales/head";
        QTest::newRow("system agent") << "Ops" << "" << "system/ops";
        QTest::newRow("department id takes its handler") << "sales" << "" << "sales/head";
        QTest::newRow("department name") << "sales team" << "" << "sales/head";
        QTest::newRow("department without agents") << "empty" << "" << "";
        QTest::newRow("unknown") << "legal" << "" << "";
        QTest::newRow("never to itself") << "sales" << "sales/head" << "";
    }

    void resolve()
    {
        QFETCH(QString, target);
        QFETCH(QString, caller);
        QFETCH(QString, expectedId);
        const auto agent = RouteResolver::resolve(target, organization(), caller);
        QCOMPARE(agent ? agent->id : QString(), expectedId);
    }

    void routineAgent()
    {
        Routine routine;
        routine.departmentId = "sales";
        routine.agentName = "Rex";
        QCOMPARE(RouteResolver::routineAgent(routine, organization())->id, QString("sales/rep"));
        routine.agentName = "rex"; // the name must match exactly, as the linter checks
        QCOMPARE(RouteResolver::routineAgent(routine, organization())->id, QString("sales/head"));
        routine.departmentId = "nowhere";
        QVERIFY(!RouteResolver::routineAgent(routine, organization()));
    }

    void texts()
    {
        QCOMPARE(reportTurn("Rex", "Done."), QString("[Report from Rex]\n\nDone."));
        QCOMPARE(failedReportTurn("Rex", "cancelled"), QString("[Report from Rex] failed: cancelled"));
        QCOMPARE(routedTaskTurn("Hana", routedTaskBody(QString("Urgent"), "Call Bob")),
                 QString("[Task from Hana] Urgent\n\nCall Bob"));
        QCOMPARE(routedTaskBody(std::nullopt, "Call Bob"), QString("Call Bob"));
        QCOMPARE(chainStepContext("Edit it", QString("draft")), QString("Edit it\n\nOutput of the previous step:\ndraft"));
        QCOMPARE(chainStepContext("Edit it", std::nullopt), QString("Edit it"));
        QCOMPARE(parallelOutput({{"Rex", "a"}, {"Ops", "b"}}), QString("## Rex\na\n\n## Ops\nb"));
    }
};

VELMO_TEST_MAIN(TestRouteResolver)
#include "tst_route_resolver.moc"
