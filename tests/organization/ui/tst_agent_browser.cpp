// The chat panel's agent browser and active agent header: their rows and texts
// from an organization, and both following a real session manager.
#include "agents/sessions/SessionFixture.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "organization/ui/ActiveAgentHeaderModel.h"
#include "organization/ui/AgentBrowserModel.h"
#include "organization/ui/AgentStatusStyle.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {

Agent agent(const QString& id, const QString& name, bool isSystem = false)
{
    return Agent{.id = id, .name = name, .departmentId = id.section('/', 0, 0), .isSystem = isSystem};
}

Department department(const QString& id, const QString& name, QList<Agent> agents)
{
    Department made;
    made.id = id;
    made.name = name;
    made.agents = std::move(agents);
    return made;
}

// Sales: Hana, Rex and a system helper; Ops: nobody.
Template organization()
{
    Template org;
    org.departments = {department("sales", "Sales", {agent("sales/hana", "Hana"), agent("sales/rex", "Rex"),
                                                     agent("sales/bot", "Bot", true)}),
                       department("ops", "Ops", {})};
    return org;
}

QStringList keys(const QList<OrgTreeRow>& rows)
{
    QStringList all;
    for (const OrgTreeRow& row : rows)
        all << row.key;
    return all;
}

Routine routineWithSteps(int count)
{
    Routine routine;
    routine.id = QStringLiteral("sales/brief");
    routine.name = QStringLiteral("Brief");
    for (int i = 0; i < count; ++i)
        routine.steps << RoutineStep{.id = QStringLiteral("brief.md-step-%1").arg(i + 1), .title = QString::number(i)};
    return routine;
}

} // namespace

class TestAgentBrowser : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("all closed") << QStringList{}
                                    << QStringList{"dept/sales", "dept/ops"};
        QTest::newRow("sales open, system agent left out")
            << QStringList{"sales"} << QStringList{"dept/sales", "agent/sales/hana", "agent/sales/rex", "dept/ops"};
        QTest::newRow("empty department open") << QStringList{"ops"} << QStringList{"dept/sales", "dept/ops"};
    }
    void rows()
    {
        QFETCH(QStringList, expanded);
        QFETCH(QStringList, keys);
        const QSet<QString> open(expanded.begin(), expanded.end());
        QCOMPARE(::keys(AgentBrowserModel::browserRows(organization(), std::nullopt, {}, open)), keys);
        QVERIFY(AgentBrowserModel::browserRows(Template{}, std::nullopt, {}, {}).isEmpty());
    }

    void departmentRowsCountAgents()
    {
        const auto rows = AgentBrowserModel::browserRows(organization(), std::nullopt, {}, {"sales"});
        QCOMPARE(rows[0].title, QStringLiteral("Sales"));
        QCOMPARE(rows[0].count, 3);
        QVERIFY(rows[0].expanded);
        QCOMPARE(rows.last().count, 0);
        QVERIFY(!rows.last().expanded);
    }

    void cardsShowStatusAndTheActiveAgent()
    {
        const QHash<QString, AgentStatus> statuses{{"sales/rex", AgentStatus::processing}};
        auto rows = AgentBrowserModel::browserRows(organization(), agent("sales/rex", "Rex"), statuses, {"sales"});
        const OrgTreeRow& hana = rows[1];
        const OrgTreeRow& rex = rows[2];
        QCOMPARE(hana.iconColor, agentStatusColor(AgentStatus::idle)); // no entry counts as idle
        QVERIFY(!hana.running && !hana.active);
        QVERIFY(rex.running && rex.active);
        QVERIFY(hana.titleColor != rex.titleColor);
        rows = AgentBrowserModel::browserRows(organization(), std::nullopt, statuses, {"sales"});
        QVERIFY(!rows[1].active && !rows[2].active);
    }

    void statusPresentation_data()
    {
        QTest::addColumn<AgentStatus>("status");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("color");
        QTest::newRow("idle") << AgentStatus::idle << "Idle" << QColor(142, 142, 147);
        QTest::newRow("ready") << AgentStatus::ready << "Ready" << QColor(255, 214, 10);
        QTest::newRow("active") << AgentStatus::active << "Active" << QColor(48, 209, 88);
        QTest::newRow("processing") << AgentStatus::processing << "Processing" << QColor(10, 132, 255);
    }
    void statusPresentation()
    {
        QFETCH(AgentStatus, status);
        QFETCH(QString, word);
        QFETCH(QColor, color);
        QCOMPARE(agentStatusWord(status), word);
        QCOMPARE(QColor(agentStatusColor(status)), color);
    }

    // Over a real session manager: shown with its organization, clicks open
    // and close departments, choices are reported, statuses update rows in place.
    void followsTheSessionManager()
    {
        SessionFixture session;
        AgentBrowserModel browser;
        QAbstractItemModelTester tester(browser.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        browser.setSessionManager(session.manager.get());
        QVERIFY(!browser.isShown());
        QCOMPARE(browser.rows()->rowCount(), 0);

        QSignalSpy shown(&browser, &AgentBrowserModel::shownChanged);
        session.load();
        QVERIFY(browser.isShown());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(browser.rows()->rowCount(), 2); // ops, sales: every department closed

        const QString sales = QStringLiteral("sales");
        browser.toggleDepartment(sales);
        QCOMPARE(browser.rows()->rowCount(), 4);
        const int rex = browser.rows()->indexOfKey(QStringLiteral("agent/sales/rex"));
        QVERIFY(rex > 0);

        QSignalSpy reset(browser.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(browser.rows(), &QAbstractItemModel::dataChanged);
        session.manager->setAgentStatus(QStringLiteral("sales/rex"), AgentStatus::processing);
        QVERIFY(browser.rows()->rows().at(rex).running);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), rex);
        QCOMPARE(reset.size(), 0);

        QSignalSpy agents(&browser, &AgentBrowserModel::agentSelected);
        QSignalSpy departments(&browser, &AgentBrowserModel::departmentSelected);
        browser.selectDepartment(sales);
        QCOMPARE(departments.size(), 1);
        QCOMPARE(departments[0][0].value<Department>().id, sales);
        QCOMPARE(agents.size(), 0);
        QVERIFY(browser.expandedDepartments().contains(sales)); // the menu leaves it open

        browser.selectAgent(QStringLiteral("sales/rex"));
        QCOMPARE(agents.size(), 1);
        QCOMPARE(agents[0][0].value<Agent>().name, QStringLiteral("Rex"));
        browser.selectAgent(QStringLiteral("nobody/here"));
        QCOMPARE(agents.size(), 1);

        browser.toggleDepartment(sales);
        QCOMPARE(browser.rows()->rowCount(), 2);
        QVERIFY(browser.expandedDepartments().isEmpty());

        browser.toggleDepartment(sales);
        browser.setSessionManager(nullptr);
        QVERIFY(!browser.isShown());
        QVERIFY(browser.expandedDepartments().isEmpty()); // shown again, it starts closed
    }

    void headerState_data()
    {
        QTest::addColumn<QString>("activeAgent");
        QTest::addColumn<QString>("departmentId");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("department");
        QTest::newRow("no active agent") << QString() << QString() << false << QString();
        QTest::newRow("agent of a department") << "sales/hana" << "sales" << true << "Sales";
        QTest::newRow("department not in the organization") << "gone/ann" << "gone" << false << QString();
    }
    void headerState()
    {
        QFETCH(QString, activeAgent);
        QFETCH(QString, departmentId);
        QFETCH(bool, shown);
        QFETCH(QString, department);
        std::optional<Agent> active;
        if (!activeAgent.isEmpty())
            active = Agent{.id = activeAgent, .name = "Ann", .departmentId = departmentId};
        const auto state = ActiveAgentHeaderModel::stateFor(organization(), active, {}, {});
        QCOMPARE(state.isShown, shown);
        QCOMPARE(state.departmentName, department);
        if (shown) {
            QCOMPARE(state.agentName, QStringLiteral("Ann"));
            QCOMPARE(state.status, AgentStatus::idle);
        }
    }

    // The strip names the first running thread, of any agent; the badge shows
    // for any thread in meeting mode.
    void headerExecutions()
    {
        const Agent hana = agent("sales/hana", "Hana");
        RoutineExecution idle(std::nullopt, agent("ops/olga", "Olga"));
        RoutineExecution first(routineWithSteps(5), agent("sales/rex", "Rex"));
        RoutineExecution second(routineWithSteps(0), hana);
        first.setStatus(ExecutionStatus::running);
        first.advanceStep();
        first.advanceStep();
        second.setStatus(ExecutionStatus::running);

        auto state = ActiveAgentHeaderModel::stateFor(organization(), hana, {}, {&idle, &first, &second});
        QVERIFY(state.isRunning);
        QCOMPARE(state.runningText, QStringLiteral("Running: Brief"));
        QCOMPARE(state.stepText, QStringLiteral("3/5"));
        QVERIFY(!state.isListening);

        state = ActiveAgentHeaderModel::stateFor(organization(), hana, {}, {&second});
        QVERIFY(state.isRunning);
        QVERIFY(state.stepText.isEmpty());

        idle.setIsMeetingMode(true);
        state = ActiveAgentHeaderModel::stateFor(organization(), hana, {}, {&idle});
        QVERIFY(state.isListening);
        QVERIFY(!state.isRunning);
    }

    // The header follows the manager and each thread's own changes.
    void headerFollowsTheSessionManager()
    {
        SessionFixture session;
        session.load();
        ActiveAgentHeaderModel header;
        header.setSessionManager(session.manager.get());
        const Agent rex = *session.manager->agent(QStringLiteral("sales/rex"));
        session.manager->setActiveAgent(rex);
        QVERIFY(header.isShown());
        QCOMPARE(header.agentName(), QStringLiteral("Rex"));
        QCOMPARE(header.statusWord(), QStringLiteral("Idle"));

        session.manager->setAgentStatus(rex.id, AgentStatus::ready);
        QCOMPARE(header.statusWord(), QStringLiteral("Ready"));

        auto* thread = new RoutineExecution(session.routine(QStringLiteral("Brief")), rex);
        thread->setStatus(ExecutionStatus::paused);
        session.manager->appendExecution(thread);
        QVERIFY(!header.isRunning());
        QSignalSpy changed(&header, &ActiveAgentHeaderModel::changed);
        thread->setStatus(ExecutionStatus::running);
        QVERIFY(header.isRunning());
        QCOMPARE(header.runningText(), QStringLiteral("Running: Brief"));
        QCOMPARE(header.stepText(), QStringLiteral("1/2"));
        thread->advanceStep();
        QCOMPARE(header.stepText(), QStringLiteral("2/2"));
        thread->setIsMeetingMode(true);
        QVERIFY(header.isListening());
        QCOMPARE(changed.size(), 3);

        session.manager->setActiveAgent(std::nullopt);
        QVERIFY(!header.isShown());
    }

    // However a thread comes to be shown, the header names its agent and the
    // browser marks that agent's card, not the agent shown before it.
    void headerNamesTheShownThreadsAgent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a recent row, a card or the phone selects it") << QStringLiteral("select");
        QTest::newRow("its agent's row opens it") << QStringLiteral("open");
        QTest::newRow("the thread keys move to it") << QStringLiteral("cycle");
    }

    void headerNamesTheShownThreadsAgent()
    {
        QFETCH(QString, path);
        SessionFixture session;
        session.load();
        AgentSessionManager& manager = *session.manager;
        ActiveAgentHeaderModel header;
        header.setSessionManager(&manager);
        AgentBrowserModel browser;
        browser.setSessionManager(&manager);
        QAbstractItemModelTester tester(browser.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        browser.toggleDepartment(QStringLiteral("sales"));
        browser.toggleDepartment(QStringLiteral("ops"));
        const Agent hana = *manager.agent(QStringLiteral("sales/hana"));
        const Agent olga = *manager.agent(QStringLiteral("ops/olga"));
        manager.createStandbySession(hana, false, true);
        QPointer<RoutineExecution> hanasThread = manager.activeExecution();
        QVERIFY(hanasThread);
        manager.createStandbySession(olga, false, true);
        RoutineExecution* olgasThread = manager.activeExecution();
        QVERIFY(olgasThread && olgasThread != hanasThread);
        const QDateTime now = QDateTime::currentDateTime();
        olgasThread->setLastInteractionAt(now);
        hanasThread->setLastInteractionAt(now.addSecs(-60));
        QCOMPARE(header.agentName(), QStringLiteral("Olga"));
        const QString olgasDepartment = header.departmentName();

        if (path == QLatin1String("select"))
            manager.setSelectedExecutionId(hanasThread->id());
        else if (path == QLatin1String("open"))
            manager.createStandbySession(hana, false, true);
        else
            manager.cycleRecentThread(false);

        QCOMPARE(manager.activeExecution(), hanasThread.data());
        QCOMPARE(header.agentName(), QStringLiteral("Hana"));
        QVERIFY(header.departmentName() != olgasDepartment);
        const QList<OrgTreeRow>& rows = browser.rows()->rows();
        const auto marked = [&rows](const QString& key) {
            for (const OrgTreeRow& row : rows)
                if (row.key == key)
                    return row.active;
            return false;
        };
        QVERIFY(marked(QStringLiteral("agent/sales/hana")));
        QVERIFY(!marked(QStringLiteral("agent/ops/olga")));
    }
};

VELMO_TEST_MAIN(TestAgentBrowser)
#include "tst_agent_browser.moc"
