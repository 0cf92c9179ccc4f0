// The organization overview model: badge levels, path rules, department files
// read off the GUI thread, the cached today count, the run guard and the rows.
#include "organization/TemplateParserService.h"
#include "organization/ui/DepartmentFiles.h"
#include "organization/ui/OrganizationOverviewViewModel.h"
#include "organization/ui/TodayEventCounter.h"
#include "organization/ui/FakeOverviewEnvironment.h"
#include "support/CalendarDayFile.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestOrganizationOverview : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QDateTime m_now;
    QString org() const { return m_dir.filePath("org"); }

    Template makeOrganization() const
    {
        Department sales;
        sales.id = "sales";
        sales.name = "Sales";
        sales.folderURL = org() + "/sales";
        sales.knownSubfolders = {"inbox", "knowledge", "missing"};
        sales.agents = {Agent{.id = "sales/rep", .name = "Rep", .departmentId = "sales"}};
        Routine routine;
        routine.id = "sales/daily-report";
        routine.name = "Daily Report";
        routine.departmentId = "sales";
        routine.cadence = RoutineCadence::daily;
        routine.trigger = "08:00";
        routine.fileURL = org() + "/sales/knowledge/routines/daily-report.md";
        sales.routines = {routine};
        Department linked;
        linked.id = "linked";
        linked.name = "Linked";
        linked.folderURL = org() + "/linked";
        Template t;
        t.name = "Org";
        t.sourcePath = org();
        t.departments = {sales, linked};
        return t;
    }

    std::unique_ptr<OrganizationOverviewViewModel> makeModel(FakeOverviewEnvironment& env)
    {
        auto model = std::make_unique<OrganizationOverviewViewModel>();
        model->setClock([this] { return m_now; });
        model->setFileOpener([](const QString&) {});
        env.setOrganization(makeOrganization());
        model->setEnvironment(&env);
        return model;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_now = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
        const QString k = org() + "/sales/knowledge/";
        for (const char* name : {"a.json", "routines/r.json", "x/b.json", ".h.json", "c.txt", "Z.json", "d.JSON"})
            writeFile(k + name);
        writeFile(org() + "/sales/data/2.csv");
        writeFile(org() + "/sales/data/1.csv");
        writeFile(org() + "/sales/reports/q1.md");
        writeFile(org() + "/sales/inbox/.keep");
        writeFile(org() + "/sales/_charter.md");
        QDir().mkpath(org() + "/sales/.hidden");
        writeFile(m_dir.filePath("outside/secret.json"));
        QVERIFY(QFile::link(m_dir.filePath("outside"), org() + "/linked"));
        QVERIFY(QFile::link(m_dir.filePath("outside"), org() + "/sales/data/link"));
        writeFile(m_dir.filePath("org2/x.md"));
    }

    void badgeLevels_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("level"); // -1 = none
        QTest::newRow("59") << 59 << int(OrgFileRecency::underOneMinute);
        QTest::newRow("60") << 60 << int(OrgFileRecency::underFiveMinutes);
        QTest::newRow("299") << 299 << int(OrgFileRecency::underFiveMinutes);
        QTest::newRow("300") << 300 << int(OrgFileRecency::underFifteenMinutes);
        QTest::newRow("899") << 899 << int(OrgFileRecency::underFifteenMinutes);
        QTest::newRow("900") << 900 << int(OrgFileRecency::underOneHour);
        QTest::newRow("3599") << 3599 << int(OrgFileRecency::underOneHour);
        QTest::newRow("3600") << 3600 << -1;
        QTest::newRow("future") << -30 << int(OrgFileRecency::underOneMinute);
    }

    void badgeLevels()
    {
        QFETCH(int, seconds);
        QFETCH(int, level);
        FakeOverviewEnvironment env;
        auto model = makeModel(env);
        const QDateTime start = m_now;
        const QString file = org() + "/sales/data/1.csv";
        model->markAgentTouched(file);
        m_now = start.addSecs(seconds);
        const auto got = model->agentTouchRecency(file);
        QCOMPARE(got ? int(*got) : -1, level);
        if (level == -1) { // the stale entry is gone: no badge even if the clock goes back
            m_now = start;
            QVERIFY(!model->agentTouchRecency(file));
        }
        m_now = start;
    }

    void touchedPathsCompareByComponents()
    {
        FakeOverviewEnvironment env;
        auto model = makeModel(env);
        model->markAgentTouched(m_dir.filePath("org2/x.md"));
        QVERIFY(!model->agentTouchRecency(m_dir.filePath("org2/x.md")));
        model->markAgentTouched(m_dir.filePath("elsewhere.md"));
        QVERIFY(!model->agentTouchRecency(m_dir.filePath("elsewhere.md")));
        // The same file named through "..": one entry.
        model->markAgentTouched(org() + "/sales/../sales/data/2.csv");
        QVERIFY(model->agentTouchRecency(org() + "/sales/data/2.csv"));
        // A link out of the organization does not make an outside file inside.
        model->markAgentTouched(org() + "/linked/secret.json");
        QVERIFY(!model->agentTouchRecency(m_dir.filePath("outside/secret.json")));
    }

    void departmentFilesLoadOffTheGuiThread()
    {
        FakeOverviewEnvironment env;
        auto model = makeModel(env);
        QSignalSpy loaded(model.get(), &OrganizationOverviewViewModel::departmentFilesLoaded);
        model->toggleNode("org/dept/sales");
        QVERIFY(!model->departmentFiles("sales")); // not read in the click
        QVERIFY(loaded.wait());
        const auto files = model->departmentFiles("sales");
        QVERIFY(files);
        auto names = [](const QStringList& paths) {
            QStringList out;
            for (const QString& p : paths)
                out << QFileInfo(p).fileName();
            return out;
        };
        QCOMPARE(names(files->configFiles), QStringList({"Z.json", "a.json", "b.json"}));
        QCOMPARE(names(files->dataFiles), QStringList({"1.csv", "2.csv"})); // the linked folder is a leaf
        QCOMPARE(files->discoveredSubfolders, QSet<QString>({"knowledge", "data", "reports", "inbox"}));
        QCOMPARE(QStringList(files->subfolderFiles.keys()), QStringList({"inbox", "reports"}));
        QVERIFY(files->subfolderFiles.value("inbox").isEmpty());
        QVERIFY(files->charterPath);

        // Closing and reopening reads nothing again; a refresh does.
        model->toggleNode("org/dept/sales");
        model->toggleNode("org/dept/sales");
        QVERIFY(!loaded.wait(200));
        model->refresh();
        QVERIFY(loaded.wait());
    }

    void symlinkedDepartmentIsALeaf()
    {
        FakeOverviewEnvironment env;
        auto model = makeModel(env);
        QSignalSpy loaded(model.get(), &OrganizationOverviewViewModel::departmentFilesLoaded);
        model->toggleNode("org/dept/linked");
        QVERIFY(loaded.wait());
        const auto files = model->departmentFiles("linked");
        QVERIFY(files);
        QVERIFY(files->configFiles.isEmpty() && files->dataFiles.isEmpty() && files->subfolderFiles.isEmpty());
    }

    // A project's manifest naming "..", a path or a link as a department's
    // subfolder lists nothing outside the department.
    void manifestSubfoldersStayInsideTheDepartment()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath("project");
        writeFile(dir.filePath("outside/secret.txt"));
        writeFile(project + "/sales/_agents.md", "# Agents\n## Rep\n");
        writeFile(project + "/sales/logs/today.md");
        writeFile(project + "/sales/tmp/scratch.md");
        writeFile(project + "/sales/notes/a.md");
        QVERIFY(QFile::link(dir.filePath("outside"), project + "/sales/linked"));
        writeFile(project + "/_template.json", R"({"id":"t","version":"1","name":"N","description":"d","icon":"i",
            "runtimeKnownSubfolders":["..", "tmp", "../../outside"],
            "departments":[{"id":"sales","name":"Sales","knownSubfolders":
            ["..", "../..", "../../outside", "/etc", ".", "", "logs", "notes/..", "linked"]}]})");
        const auto organization = TemplateParserService::parseOrganization(project);
        QVERIFY(organization.ok());
        QCOMPARE(organization.value().runtimeKnownSubfolders, QSet<QString>({"tmp"}));
        const Department& sales = organization.value().departments.first();
        QCOMPARE(sales.knownSubfolders, QSet<QString>({"logs", "linked"}));

        const DepartmentFiles files = readDepartmentFiles(sales, organization.value().runtimeKnownSubfolders);
        QCOMPARE(QStringList(files.subfolderFiles.keys()), QStringList({"logs", "notes", "tmp"}));
        for (const QStringList& list : files.subfolderFiles) {
            for (const QString& file : list)
                QVERIFY2(QFileInfo(file).canonicalFilePath().startsWith(QFileInfo(project + "/sales").canonicalFilePath() + "/"),
                    qPrintable(file));
        }

        // Names set directly (not through a manifest) are held to the same rule.
        Department direct = sales;
        direct.knownSubfolders = {"..", "../outside", "linked"};
        const DepartmentFiles again = readDepartmentFiles(direct, {});
        QVERIFY(!again.subfolderFiles.contains(".."));
        QVERIFY(!again.subfolderFiles.contains("../outside"));
        QVERIFY(!again.subfolderFiles.contains("linked"));
    }

    void todayCountChangesOnlyOnCalendarWriteOrMidnight()
    {
        QTemporaryDir project;
        TodayEventCounter counter([this] { return m_now; });
        counter.setProjectPath(project.path());
        QCOMPARE(counter.count(), 0);
        const QString today = TodayEventCounter::dayFilePath(project.path(), m_now.date());
        writeFile(today, calendarDayFileBytes(m_now.date(), 1));
        QCOMPARE(counter.count(), 0); // cached: no read per redraw
        counter.invalidate();         // the calendar wrote
        QCOMPARE(counter.count(), 1);
        writeFile(TodayEventCounter::dayFilePath(project.path(), m_now.date().addDays(1)),
                  calendarDayFileBytes(m_now.date().addDays(1), 2));
        const QDateTime before = m_now;
        m_now = QDateTime(m_now.date().addDays(1), QTime(0, 0, 1));
        QCOMPARE(counter.count(), 1);
        QSignalSpy changed(&counter, &TodayEventCounter::countChanged);
        counter.invalidate(); // as the midnight timer does
        QCOMPARE(changed.count(), 1);
        QCOMPARE(counter.count(), 2);
        m_now = before;
        writeFile(today, "not json");
        counter.invalidate();
        QCOMPARE(counter.count(), 0);
        // A file with the keys of a day file but events the calendar cannot read counts nothing.
        writeFile(today, R"({"date":"2025-03-14","events":[{"id":"a"}]})");
        counter.invalidate();
        QCOMPARE(counter.count(), 0);
    }

    void runButtonDispatchesOnceWhileHeld()
    {
        FakeOverviewEnvironment env;
        auto model = makeModel(env);
        env.manager.holdDispatches = true;
        model->runRoutine("sales/daily-report");
        model->runRoutine("sales/daily-report");
        QCOMPARE(env.manager.dispatched.size(), 1);
        QVERIFY(model->isDispatching("sales/daily-report"));
        emit env.manager.releaseDispatches();
        QTRY_VERIFY(!model->isDispatching("sales/daily-report"));
        model->runRoutine("sales/daily-report");
        QCOMPARE(env.manager.dispatched.size(), 2);
        emit env.manager.releaseDispatches();
    }

    void rowsFollowOpenNodes()
    {
        FakeOverviewEnvironment env;
        env.projectPath = m_dir.filePath("project");
        writeFile(TodayEventCounter::dayFilePath(env.projectPath, m_now.date()), calendarDayFileBytes(m_now.date(), 1));
        auto model = makeModel(env);
        QAbstractItemModelTester tester(model->rowModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto titles = [&] {
            QStringList out;
            for (const OrgTreeRow& row : model->rowModel()->rows())
                out << row.title;
            return out;
        };
        QTRY_COMPARE(titles(), QStringList({"Calendar", "Agents", "Departments", "Routines", "Memory", "Integrations"}));
        model->toggleNode("org/calendar");
        QTRY_VERIFY(titles().contains("Today: 1 event"));
        QVERIFY(titles().contains("1 routine — none scheduled"));
        QVERIFY(titles().contains("0/10 processes"));
        QVERIFY(!titles().contains("Stop Background"));
        env.scheduler.setEnabled("sales/daily-report", true);
        QTRY_VERIFY(titles().contains("1 scheduled"));

        model->toggleNode("org/dept/sales");
        model->toggleNode("org/depts");
        model->toggleNode("org/dept/sales/config");
        QTRY_VERIFY(titles().contains("Config"));
        QVERIFY(titles().contains("Charter"));
        QVERIFY(titles().contains("Reports"));
        QVERIFY(!titles().contains("Inbox")); // empty: no node
        QVERIFY(titles().contains("b.json"));
        const int config = model->rowModel()->indexOfKey("org/dept/sales/config");
        QCOMPARE(model->rowModel()->rows().at(config).count, 3);

        env.diagnostics = {RoutineDiagnostic{.fileURL = org() + "/sales/knowledge/routines/x.md",
                                             .severity = RoutineDiagnostic::Severity::error,
                                             .message = "No H1"}};
        emit env.stateChanged();
        QTRY_VERIFY(titles().contains("1 routine error"));
        model->toggleNode("org/routines/diagnostics");
        QTRY_VERIFY(titles().contains("sales/knowledge/routines/x.md"));

        env.setOrganization(std::nullopt);
        QTRY_COMPARE(model->rowModel()->rowCount(), 0);
    }
};

QTEST_MAIN(TestOrganizationOverview)
#include "tst_organization_overview.moc"
