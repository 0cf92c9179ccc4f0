// The trigger grammar, the due rules on a fake clock (daylight-saving days
// included), scheduling passes with per-project state, and trigger rewrites.
#include "core/SettingsStore.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include "support/TestEnvironment.h"
#include "organization/FakeSessionManager.h"
#include "organization/OrgFixture.h"

#include <ctime>

using namespace velmo;
using velmo::test::FakeSessionManager;
using velmo::test::OrgFixture;

namespace {

QDateTime local(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    date.setTimeSpec(Qt::LocalTime);
    return date;
}

Routine routine(const QString& id, RoutineCadence cadence, const std::optional<QString>& trigger)
{
    Routine r;
    r.id = id;
    r.name = id;
    r.cadence = cadence;
    r.trigger = trigger;
    return r;
}

Template organizationWith(const QList<Routine>& routines)
{
    Department department;
    department.id = "ops";
    department.routines = routines;
    Template organization;
    organization.departments = {department};
    return organization;
}

} // namespace

class TestRoutineScheduler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void triggerGrammar_data();
    void triggerGrammar();
    void dueRules_data();
    void dueRules();
    void passFiresOncePerPeriod();
    void capsAndBusyThreads();
    void undispatchedRunIsNotFiredAgain();
    void stateIsKeptPerProject();
    void illTypedStateReadsEmpty();
    void intervalTriggerText_data();
    void intervalTriggerText();
    void writeTriggerRewritesInPlace();
    void writeTriggerRefusesLineBreaks();

private:
    QDateTime m_now;
};

void TestRoutineScheduler::initTestCase()
{
    // A zone with daylight-saving days, whatever the machine's.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestRoutineScheduler::triggerGrammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cadence");
    QTest::addColumn<QString>("expected"); // "h:m", "i<seconds>[@start-end]" or "none"
    const int daily = int(RoutineCadence::daily), cont = int(RoutineCadence::continuous);
    QTest::newRow("08:00") << "08:00" << daily << "8:0";
    QTest::newRow("8:30") << "8:30" << daily << "8:30";
    QTest::newRow("trailing text") << "08:30 more" << daily << "8:30";
    QTest::newRow("pm") << "9:30 PM" << daily << "21:30";
    QTest::newRow("am") << "9:30 am" << daily << "9:30";
    QTest::newRow("12 am") << "12:05 AM" << daily << "0:5";
    QTest::newRow("12 pm") << "12:05 p.m." << daily << "12:5";
    QTest::newRow("13 pm") << "13:00 PM" << daily << "none";
    QTest::newRow("pm after two blanks") << "9:30  PM" << daily << "21:30";
    QTest::newRow("pm after a tab and a blank") << "9:30\t PM" << daily << "21:30";
    QTest::newRow("pm after a no-break space") << QStringLiteral("9:30\u00a0PM") << daily << "21:30";
    QTest::newRow("am after a narrow no-break space") << QStringLiteral("11:15\u202fam") << daily << "11:15";
    QTest::newRow("window with no-break spaces")
        << QStringLiteral("15m @ 8:00\u202fam-6:00\u00a0pm") << cont << "i900@480-1080";
    QTest::newRow("0 am") << "0:10 am" << daily << "none";
    QTest::newRow("pm window") << "15m @ 8:00 am-6:00 pm" << cont << "i900@480-1080";
    QTest::newRow("blank around") << " \t08:30\t" << daily << "8:30";
    QTest::newRow("24:00") << "24:00" << daily << "none";
    QTest::newRow("08:60") << "08:60" << daily << "none";
    QTest::newRow("8:5") << "8:5" << daily << "none";
    QTest::newRow("0830") << "0830" << daily << "none";
    QTest::newRow("blank") << "  " << daily << "none";
    QTest::newRow("interval for daily") << "10m" << daily << "none";
    QTest::newRow("onDemand") << "08:00" << int(RoutineCadence::onDemand) << "none";
    QTest::newRow("every 15m") << "every 15m" << cont << "i900";
    QTest::newRow("15 min") << "15 min" << cont << "i900";
    QTest::newRow("15mins") << "15mins" << cont << "i900";
    QTest::newRow("1.5h") << "1.5h" << cont << "i5400";
    QTest::newRow("2 hours") << "2 hours" << cont << "i7200";
    QTest::newRow("Every 10M") << "Every 10M" << cont << "i600";
    QTest::newRow("ms is minutes") << "5ms" << cont << "i300";
    QTest::newRow("no unit") << "10" << cont << "none";
    QTest::newRow("15 minutes") << "15 minutes" << cont << "none";
    QTest::newRow("time for continuous") << "08:00" << cont << "none";
    QTest::newRow("window") << "15m @ 08:00-18:00" << cont << "i900@480-1080";
    QTest::newRow("open window") << "30m @ 09:00" << cont << "i1800@540-";
    QTest::newRow("dash without end") << "30m @ 09:00-" << cont << "i1800@540-";
    QTest::newRow("bad window") << "30m @ morning" << cont << "none";
    QTest::newRow("nothing after @") << "15m @" << cont << "i900";
    QTest::newRow("line feed after unit") << "15m\n" << cont << "none";
}

void TestRoutineScheduler::triggerGrammar()
{
    QFETCH(QString, text);
    QFETCH(int, cadence);
    QFETCH(QString, expected);
    const auto parsed = RoutineSchedulerService::parseTrigger(text, RoutineCadence(cadence));
    QString actual = QStringLiteral("none");
    if (parsed && parsed->kind == ParsedTrigger::Kind::timeOfDay) {
        actual = QStringLiteral("%1:%2").arg(parsed->hour).arg(parsed->minute);
    } else if (parsed) {
        actual = QStringLiteral("i%1").arg(parsed->intervalSeconds);
        if (parsed->window)
            actual += QStringLiteral("@%1-%2").arg(parsed->window->start)
                          .arg(parsed->window->end ? QString::number(*parsed->window->end) : QString());
    }
    QCOMPARE(actual, expected);
}

void TestRoutineScheduler::dueRules_data()
{
    QTest::addColumn<int>("cadence");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("lastRun"); // local time, empty for none
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("due");
    const int daily = int(RoutineCadence::daily), weekly = int(RoutineCadence::weekly),
              monthly = int(RoutineCadence::monthly), cont = int(RoutineCadence::continuous);
    QTest::newRow("daily at minute") << daily << "08:00" << "" << "2026-06-01T08:00:30" << true;
    QTest::newRow("daily minute after") << daily << "08:00" << "" << "2026-06-01T08:01:59" << true;
    QTest::newRow("daily before") << daily << "08:00" << "" << "2026-06-01T07:59:59" << false;
    QTest::newRow("daily two after") << daily << "08:00" << "" << "2026-06-01T08:02:00" << false;
    QTest::newRow("daily ran today") << daily << "08:00" << "2026-06-01T08:00:00" << "2026-06-01T08:01:00" << false;
    QTest::newRow("daily next day") << daily << "08:00" << "2026-06-01T08:00:00" << "2026-06-02T08:00:00" << true;
    QTest::newRow("23:59 never wraps") << daily << "23:59" << "" << "2026-06-02T00:00:00" << false;
    QTest::newRow("weekly sixth day not yet") << weekly << "09:00" << "2026-06-01T09:00:00" << "2026-06-06T09:00:00" << false;
    QTest::newRow("weekly after six days") << weekly << "09:00" << "2026-06-01T09:00:00" << "2026-06-07T09:00:30" << true;
    QTest::newRow("monthly same month") << monthly << "09:00" << "2026-06-15T09:00:00" << "2026-06-16T09:00:00" << false;
    QTest::newRow("monthly next month") << monthly << "09:00" << "2026-06-15T09:00:00" << "2026-07-01T09:00:00" << true;
    QTest::newRow("interval first run") << cont << "1h" << "" << "2026-06-01T03:00:00" << true;
    QTest::newRow("interval not elapsed") << cont << "1h" << "2026-06-01T03:00:00" << "2026-06-01T03:59:59" << false;
    QTest::newRow("interval elapsed") << cont << "1h" << "2026-06-01T03:00:00" << "2026-06-01T04:00:00" << true;
    QTest::newRow("zero interval") << cont << "0m" << "2026-06-01T03:00:00" << "2026-06-01T03:00:00" << true;
    QTest::newRow("window before") << cont << "15m @ 08:00-18:00" << "" << "2026-06-01T07:59:00" << false;
    QTest::newRow("window start") << cont << "15m @ 08:00-18:00" << "" << "2026-06-01T08:00:00" << true;
    QTest::newRow("window last minute") << cont << "15m @ 08:00-18:00" << "" << "2026-06-01T17:59:00" << true;
    QTest::newRow("window end") << cont << "15m @ 08:00-18:00" << "" << "2026-06-01T18:00:00" << false;
    QTest::newRow("overnight late") << cont << "30m @ 22:00-06:00" << "" << "2026-06-01T23:00:00" << true;
    QTest::newRow("overnight early") << cont << "30m @ 22:00-06:00" << "" << "2026-06-01T05:59:00" << true;
    QTest::newRow("overnight end") << cont << "30m @ 22:00-06:00" << "" << "2026-06-01T06:00:00" << false;
    QTest::newRow("overnight before") << cont << "30m @ 22:00-06:00" << "" << "2026-06-01T21:59:00" << false;
    QTest::newRow("empty window") << cont << "30m @ 09:00-09:00" << "" << "2026-06-01T09:00:00" << false;
    QTest::newRow("onDemand") << int(RoutineCadence::onDemand) << "08:00" << "" << "2026-06-01T08:00:00" << false;
    // Berlin springs forward 2026-03-29 02:00 -> 03:00: 02:30 never happens that day.
    QTest::newRow("spring gap 01:59") << daily << "02:30" << "" << "2026-03-29T01:59:00" << false;
    QTest::newRow("spring gap 03:00") << daily << "02:30" << "" << "2026-03-29T03:00:00" << false;
    QTest::newRow("spring 03:00 trigger") << daily << "03:00" << "" << "2026-03-29T03:00:00" << true;
    // One hour of wall time is 3600 s even across the change.
    QTest::newRow("interval over the gap") << cont << "1h" << "2026-03-29T01:30:00" << "2026-03-29T03:29:00" << false;
    QTest::newRow("interval after the gap") << cont << "1h" << "2026-03-29T01:30:00" << "2026-03-29T03:30:00" << true;
    // The weekly six-day rule counts seconds: a week with a short day still passes.
    QTest::newRow("weekly across spring") << weekly << "09:00" << "2026-03-23T09:00:00" << "2026-03-29T09:00:00" << false;
    QTest::newRow("weekly across autumn") << weekly << "09:00" << "2026-10-19T09:00:00" << "2026-10-25T09:00:00" << true;
}

void TestRoutineScheduler::dueRules()
{
    QFETCH(int, cadence);
    QFETCH(QString, trigger);
    QFETCH(QString, lastRun);
    QFETCH(QString, now);
    QFETCH(bool, due);
    const std::optional<QDateTime> last = lastRun.isEmpty() ? std::nullopt : std::optional(local(lastRun));
    QCOMPARE(RoutineSchedulerService::shouldFire(routine("ops/r", RoutineCadence(cadence), trigger), local(now), last), due);
}

void TestRoutineScheduler::passFiresOncePerPeriod()
{
    OrgFixture fixture;
    SettingsStore settings(fixture.path("settings.json"));
    m_now = local("2026-06-01T08:00:00");
    RoutineSchedulerService scheduler(settings, [this] { return m_now; });
    FakeSessionManager manager;
    manager.setProjectDirectoryURL(QString("/home/ann/shop"));
    manager.setOrganization(organizationWith({routine("ops/brief", RoutineCadence::daily, "08:00"),
                                              routine("ops/idle", RoutineCadence::daily, "08:00")}));
    scheduler.start(&manager);
    QVERIFY(manager.dispatched.isEmpty()); // nothing enabled yet
    scheduler.setEnabled("ops/brief", true);
    QCOMPARE(scheduler.tick(), QStringList{"ops/brief"});
    QTRY_COMPARE(manager.dispatched.size(), 1);
    QCOMPARE(manager.dispatched.first().id, QString("ops/brief"));
    QCOMPARE(scheduler.runCounts().value("ops/brief"), 1);

    m_now = local("2026-06-01T08:01:00");
    QCOMPARE(scheduler.tick(), QStringList());
    QCOMPARE(manager.dispatched.size(), 1);

    // Disabling and enabling resets the count but not the last run.
    scheduler.setEnabled("ops/brief", false);
    scheduler.setEnabled("ops/brief", true);
    QCOMPARE(scheduler.runCounts().value("ops/brief"), 0);
    QCOMPARE(scheduler.tick(), QStringList());
    QCOMPARE(manager.dispatched.size(), 1);

    m_now = local("2026-06-02T08:00:10");
    scheduler.tick();
    QTRY_COMPARE(manager.dispatched.size(), 2);
    const QVariantMap lastRuns = settings.mapValue("routineLastRunDates./home/ann/shop");
    QCOMPARE(lastRuns.value("ops/brief").toString(), QString("2026-06-02T06:00:10Z"));
    // The calendar reads the same last runs back as instants.
    const QHash<QString, QDateTime> read = scheduler.lastRuns();
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.value("ops/brief"), local("2026-06-02T08:00:10"));
    scheduler.stop();
    QVERIFY(!scheduler.isRunning());
}

void TestRoutineScheduler::capsAndBusyThreads()
{
    OrgFixture fixture;
    SettingsStore settings(fixture.path("settings.json"));
    m_now = local("2026-06-01T10:00:00");
    RoutineSchedulerService scheduler(settings, [this] { return m_now; });
    FakeSessionManager manager;
    manager.setProjectDirectoryURL(QString("/p"));
    const Routine loop = routine("ops/loop", RoutineCadence::continuous, "0m");
    manager.setOrganization(organizationWith({loop}));
    scheduler.start(&manager);
    scheduler.setEnabled("ops/loop", true);
    scheduler.setMaxRuns("ops/loop", 2);
    scheduler.tick();
    QTRY_COMPARE(manager.dispatched.size(), 1);
    scheduler.tick();
    QTRY_COMPARE(manager.dispatched.size(), 2);
    QCOMPARE(scheduler.tick(), QStringList());
    QCOMPARE(manager.dispatched.size(), 2); // capped, still enabled
    QVERIFY(scheduler.enabledIds().contains("ops/loop"));
    QCOMPARE(scheduler.enabledRoutineCount(), 1);

    scheduler.setMaxRuns("ops/loop", 0);
    RoutineExecution running(loop, Agent{.id = "ops/a"});
    manager.addExecution(&running);
    QCOMPARE(scheduler.tick(), QStringList());
    QCOMPARE(manager.dispatched.size(), 2); // its own thread is running

    running.setStatus(ExecutionStatus::paused);
    QCOMPARE(scheduler.tick(), QStringList());
    QCOMPARE(manager.dispatched.size(), 2);

    running.setStatus(ExecutionStatus::completed);
    scheduler.tick();
    QTRY_COMPARE(manager.dispatched.size(), 3);
}

void TestRoutineScheduler::undispatchedRunIsNotFiredAgain()
{
    OrgFixture fixture;
    SettingsStore settings(fixture.path("settings.json"));
    m_now = local("2026-06-01T10:00:00");
    RoutineSchedulerService scheduler(settings, [this] { return m_now; });
    FakeSessionManager manager;
    manager.holdDispatches = true; // the run waits for a process slot
    manager.setOrganization(organizationWith({routine("ops/loop", RoutineCadence::continuous, "1m")}));
    scheduler.start(&manager);
    scheduler.setEnabled("ops/loop", true);
    scheduler.tick();
    QTRY_COMPARE(manager.dispatched.size(), 1);
    m_now = m_now.addSecs(600);
    QCOMPARE(scheduler.tick(), QStringList());
    QCOMPARE(manager.dispatched.size(), 1);

    emit manager.releaseDispatches();
    // Once the held run's dispatch returned, the next pass fires it again.
    QStringList fired;
    QVERIFY(QTest::qWaitFor([&] {
        fired = scheduler.tick();
        return !fired.isEmpty();
    }));
    QCOMPARE(fired, QStringList{"ops/loop"});
    QTRY_COMPARE(manager.dispatched.size(), 2);
}

void TestRoutineScheduler::stateIsKeptPerProject()
{
    OrgFixture fixture;
    SettingsStore settings(fixture.path("settings.json"));
    m_now = local("2026-06-01T08:00:00");
    RoutineSchedulerService scheduler(settings, [this] { return m_now; });
    const Template organization = organizationWith({routine("ops/brief", RoutineCadence::daily, "08:00")});
    FakeSessionManager shop;
    shop.setProjectDirectoryURL(QString("/home/ann/shop"));
    shop.setOrganization(organization);
    FakeSessionManager blog;
    blog.setProjectDirectoryURL(QString("/home/ann/blog"));
    blog.setOrganization(organization);

    scheduler.start(&shop);
    scheduler.setEnabled("ops/brief", true);
    QCOMPARE(settings.stringListValue("enabledRoutineIds./home/ann/shop"), QStringList{"ops/brief"});
    QVERIFY(!settings.contains("enabledRoutineIds"));
    QTRY_COMPARE(shop.dispatched.size(), 0);
    scheduler.tick();
    QTRY_COMPARE(shop.dispatched.size(), 1);

    scheduler.start(&blog); // project switch
    QVERIFY(scheduler.enabledIds().isEmpty());
    QCOMPARE(scheduler.tick(), QStringList());
    QCOMPARE(blog.dispatched.size(), 0);
    scheduler.setEnabled("ops/brief", true);
    scheduler.tick();
    QTRY_COMPARE(blog.dispatched.size(), 1);

    scheduler.start(&shop);
    QCOMPARE(scheduler.runCounts().value("ops/brief"), 1);

    // The same manager pointed at another folder brings that folder's state.
    shop.setProjectDirectoryURL(QString("/home/ann/blog"));
    m_now = local("2026-06-02T08:00:00");
    scheduler.tick();
    QTRY_COMPARE(shop.dispatched.size(), 2);
    QCOMPARE(settings.mapValue("routineRunCounts./home/ann/blog").value("ops/brief").toInt(), 2);
}

void TestRoutineScheduler::illTypedStateReadsEmpty()
{
    OrgFixture fixture;
    SettingsStore settings(fixture.path("settings.json"));
    settings.setValue("enabledRoutineIds./p", QString("ops/a"));
    settings.setValue("routineMaxRuns./p", QVariantMap{{"ops/a", 3}, {"ops/b", "x"}});
    settings.setValue("routineRunCounts./p", QVariantMap{{"ops/a", 2}});
    RoutineSchedulerService scheduler(settings);
    FakeSessionManager manager;
    manager.setProjectDirectoryURL(QString("/p"));
    scheduler.start(&manager);
    QVERIFY(scheduler.enabledIds().isEmpty());
    QVERIFY(scheduler.maxRuns().isEmpty());
    QCOMPARE(scheduler.runCounts().value("ops/a"), 2);
}

void TestRoutineScheduler::intervalTriggerText_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("window");
    QTest::newRow("every with window") << "Every 15m @ 08:00-18:00" << "15m" << "08:00-18:00";
    QTest::newRow("blank") << "   " << "" << "<none>";
    QTest::newRow("plain") << "2H" << "2H" << "<none>";
    QTest::newRow("empty window") << "15m @" << "15m" << "<none>";
}

void TestRoutineScheduler::intervalTriggerText()
{
    QFETCH(QString, trigger);
    const auto parts = RoutineSchedulerService::splitIntervalTrigger(trigger);
    QTEST(parts.interval, "interval");
    QTEST(parts.window.value_or("<none>"), "window");
    QCOMPARE(RoutineSchedulerService::composeIntervalTrigger(" 15m ", QString("  ")), QString("15m"));
    QCOMPARE(RoutineSchedulerService::composeIntervalTrigger("15m", QString("08:00-18:00")), QString("15m @ 08:00-18:00"));
}

void TestRoutineScheduler::writeTriggerRewritesInPlace()
{
    OrgFixture fixture;
    Routine r;
    r.fileURL = fixture.write("r.md", "# ROUTINE: R\r\n## Metadata\r\n- **Trigger:**\r\n- **Duration:** 5m\r\n"
                                      "  - **Trigger:** indented\n- **Trigger:** 09:00\n");
    QVERIFY(RoutineSchedulerService::writeTrigger(r, "$1 \\n 10:00"));
    QCOMPARE(fixture.read("r.md"), QString("# ROUTINE: R\r\n## Metadata\r\n- **Trigger:** $1 \\n 10:00\r\n"
                                           "- **Duration:** 5m\r\n  - **Trigger:** indented\n- **Trigger:** $1 \\n 10:00\n"));
    r.fileURL = fixture.path("missing.md");
    QVERIFY(!RoutineSchedulerService::writeTrigger(r, "08:00"));
}

void TestRoutineScheduler::writeTriggerRefusesLineBreaks()
{
    OrgFixture fixture;
    Routine r;
    const QByteArray original = "## Metadata\n- **Trigger:** 08:00\n- **Agent:** Scout\n";
    r.fileURL = fixture.write("r.md", original);
    QVERIFY(!RoutineSchedulerService::writeTrigger(r, "08:00\n- **Agent:** Mallory"));
    QVERIFY(!RoutineSchedulerService::writeTrigger(r, "08:00\r"));
    QCOMPARE(fixture.read("r.md"), QString::fromUtf8(original));
}

VELMO_TEST_MAIN(TestRoutineScheduler)
#include "tst_routine_scheduler.moc"
