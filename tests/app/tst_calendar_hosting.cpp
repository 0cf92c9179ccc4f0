// The calendar as the app hosts it, over the real environment and session
// managers: agents' writes reach the overview's today count from the start,
// the panel's routine occurrences follow organization loads, workspace
// switches and the routines' schedules, and day files that cannot be read are
// named and count nothing.
#include "app/CalendarHosting.h"
#include "EnvironmentFakes.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include "calendar/CalendarCodec.h"
#include "calendar/ui/CalendarViewModel.h"
#include "organization/ui/OrganizationOverviewViewModel.h"
#include "organization/ui/TodayEventCounter.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"
#include "support/CalendarDayFile.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "ui/theme/IconImageProvider.h"
#include "support/QuickItemSearch.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_CalendarPlugin)

using namespace velmo;
using namespace velmo::test;

namespace {

// A project folder whose organization has one department and the given routines.
struct Project {
    explicit Project(const QStringList& routines)
    {
        write(".velmo/organization/_template.json",
            R"({"id":"acme","version":"1","name":"Acme","description":"We sell.","icon":"cart","defaultAgentId":"sales/rex"})");
        write(".velmo/organization/sales/_agents.md", "# Agents\n## Rex\nSells\n");
        for (const QString& line : routines) {
            const QStringList parts = line.split(QLatin1Char('|')); // name|cadence|trigger
            write(".velmo/organization/sales/knowledge/routines/" + parts[0].toLower() + ".md",
                ("# ROUTINE: " + parts[0] + "\n## Metadata\n- **Agent:** Rex\n- **Cadence:** " + parts[1]
                    + "\n- **Trigger:** " + parts[2] + "\n## Workflow\n1. **Do**: do it\n").toUtf8());
        }
    }
    void write(const QString& relative, const QByteArray& bytes) const { writeFile(dir.filePath(relative), bytes); }
    QString organization() const { return dir.filePath(QStringLiteral(".velmo/organization")); }
    QString dayFile(const QDate& day) const { return TodayEventCounter::dayFilePath(organization(), day); }

    QTemporaryDir dir;
};

// The app's pieces around the calendar: the environment, the panel service
// whose panels are made for it, and the hosting installed on that service.
struct CalendarApp {
    CalendarApp()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        env = fixture.make();
        hosting.install(service);
        service.createPanels(env.get(), nullptr);
    }
    ~CalendarApp() { service.teardown(); }

    // A session manager for the project, made the active workspace's.
    std::unique_ptr<AgentSessionManager> activate(const Project& project, bool loadOrganization)
    {
        auto manager = std::make_unique<AgentSessionManager>(env.get(), nullptr, &fixture.settings);
        manager->setProjectDirectoryURL(project.dir.path());
        if (loadOrganization)
            manager->loadOrganization(project.organization());
        env->registerSessionManager(manager.get());
        env->applyActiveWorkspace(manager.get(), project.dir.path(), {}, {}, false);
        return manager;
    }
    QStringList routineTitles() const
    {
        QStringList titles;
        if (CalendarViewModel* model = hosting.viewModel())
            for (const CalendarEvent& event : model->routineEvents())
                if (!titles.contains(event.title))
                    titles << event.title;
        titles.sort();
        return titles;
    }

    EnvironmentFixture fixture;
    std::unique_ptr<AppEnvironment> env;
    QQmlEngine engine;
    PanelWindowService service;
    CalendarHosting hosting{engine};
};

} // namespace

class TestCalendarHosting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isolateHome(); }

    // Before the calendar panel was ever opened, an agent's write to today's
    // file changes the overview's "Today" count.
    void agentsWritesReachTheTodayCountBeforeThePanelOpens()
    {
        CalendarApp app;
        Project project({});
        const auto manager = app.activate(project, true);
        OrganizationOverviewViewModel overview;
        overview.setEnvironment(app.env.get());
        QTRY_COMPARE(overview.todayEventCount(), 0);
        writeFile(project.dayFile(QDate::currentDate()), calendarDayFileBytes(QDate::currentDate(), 2));
        QTRY_COMPARE_WITH_TIMEOUT(overview.todayEventCount(), 2, 10000);
        QVERIFY(!app.service.panel(PanelType::calendar));
    }

    // The panel's routine occurrences follow a late organization load and a
    // switch to another workspace; weekly routines show Monday to Friday.
    void routineOccurrencesFollowTheOrganization()
    {
        CalendarApp app;
        Project first({QStringLiteral("Standup|Daily|09:00"), QStringLiteral("Review|Weekly|10:00")});
        Project second({QStringLiteral("Audit|Daily|11:00")});
        const auto firstManager = app.activate(first, false);
        app.service.showCalendarPanel();
        QVERIFY(app.hosting.viewModel());
        QVERIFY(app.routineTitles().isEmpty());

        firstManager->loadOrganization(first.organization());
        QCOMPARE(app.routineTitles(), (QStringList{QStringLiteral("Review"), QStringLiteral("Standup")}));
        CalendarViewModel* model = app.hosting.viewModel();
        model->setViewModeValue(int(CalendarViewMode::week));
        const auto reviews = std::count_if(model->routineEvents().begin(), model->routineEvents().end(),
            [](const CalendarEvent& e) { return e.title == QStringLiteral("Review"); });
        QCOMPARE(reviews, 5);

        // An occurrence opens read-only, with the routine's department.
        model->selectEvent(model->routineEvents().first().id);
        QVERIFY(model->editor());
        QCOMPARE(model->editor()->mode(), int(CalendarEventEditor::ReadOnly));
        QCOMPARE(model->editor()->department(), QStringLiteral("sales"));
        auto* window = dynamic_cast<QmlPanelWindow*>(app.service.panel(PanelType::calendar))->window();
        QTRY_VERIFY(velmo::test::findQuickItem(window->contentItem(), QStringLiteral("departmentValue")));
        QQuickItem* department = velmo::test::findQuickItem(window->contentItem(), QStringLiteral("departmentValue"));
        QCOMPARE(department->property("text").toString(), QStringLiteral("sales"));
        QVERIFY(department->isVisible());
        model->closeSheet();

        const auto secondManager = app.activate(second, true);
        QTRY_COMPARE(app.routineTitles(), QStringList{QStringLiteral("Audit")});
    }

    // A routine whose schedule is off still shows in the panel, its block
    // marked; switching a schedule in the scheduler marks or unmarks its
    // blocks at once. The routines run hours from now, so no pass fires them.
    void unscheduledRoutinesAreMarked()
    {
        CalendarApp app;
        const int hour = (QTime::currentTime().hour() + 6) % 24;
        const QString at = QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        Project project({QStringLiteral("Standup|Daily|") + at, QStringLiteral("Audit|Daily|") + at});
        RoutineSchedulerService* scheduler = app.env->routineScheduler();
        scheduler->setEnabled(QStringLiteral("sales/standup"), true);
        const auto manager = app.activate(project, true);
        app.service.showCalendarPanel();
        auto* window = dynamic_cast<QmlPanelWindow*>(app.service.panel(PanelType::calendar))->window();
        // "marked", "unmarked", or "no block" for the routine's block today.
        const auto mark = [&](const QString& routineId) {
            QQuickItem* block = velmo::test::findQuickItem(window->contentItem(),
                QStringLiteral("block_routine_") + routineId + QLatin1Char('_') + CalendarCodec::dayKey(QDate::currentDate()));
            if (!block)
                return QStringLiteral("no block");
            QQuickItem* mark = velmo::test::findQuickItem(block, QStringLiteral("unscheduledMark"));
            return mark && mark->isVisible() ? QStringLiteral("marked") : QStringLiteral("unmarked");
        };
        QTRY_COMPARE(mark(QStringLiteral("sales/audit")), QStringLiteral("marked"));
        QCOMPARE(mark(QStringLiteral("sales/standup")), QStringLiteral("unmarked"));

        scheduler->setEnabled(QStringLiteral("sales/audit"), true);
        scheduler->setEnabled(QStringLiteral("sales/standup"), false);
        QTRY_COMPARE(mark(QStringLiteral("sales/audit")), QStringLiteral("unmarked"));
        QCOMPARE(mark(QStringLiteral("sales/standup")), QStringLiteral("marked"));

        // The event sheet of each says whether its schedule is off.
        CalendarViewModel* model = app.hosting.viewModel();
        for (const auto& [id, shown] : {std::pair{"sales/standup", true}, std::pair{"sales/audit", false}}) {
            const auto& events = model->routineEvents();
            const auto occurrence = std::find_if(events.cbegin(), events.cend(), [id = id](const CalendarEvent& e) {
                return e.sourceRoutine == QString::fromLatin1(id);
            });
            QVERIFY(occurrence != events.cend());
            model->selectEvent(occurrence->id);
            const auto badge = [&](const char* name) {
                QQuickItem* item = velmo::test::findQuickItem(window->contentItem(), QString::fromLatin1(name));
                return item && item->isVisible();
            };
            QTRY_VERIFY(badge("routineBadge"));
            QCOMPARE(badge("unscheduledBadge"), shown);
            model->closeSheet();
            QTRY_VERIFY(!badge("routineBadge"));
        }

        // Today's cell of the month: a ring for the routine whose schedule is off.
        model->setViewModeValue(int(CalendarViewMode::month));
        const QString todayCell = QStringLiteral("cell_") + CalendarCodec::dayKey(QDate::currentDate());
        QQuickItem* cell = nullptr;
        QTRY_VERIFY((cell = velmo::test::findQuickItem(window->contentItem(), todayCell)));
        QTRY_VERIFY(velmo::test::findQuickItem(cell, QStringLiteral("unscheduledDot")));
        QVERIFY(velmo::test::findQuickItem(cell, QStringLiteral("dot")));
        scheduler->setEnabled(QStringLiteral("sales/standup"), true);
        QTRY_VERIFY(!velmo::test::findQuickItem(cell, QStringLiteral("unscheduledDot")));
    }

    // Today's file written with keys the calendar does not read: the panel
    // names it in its banner and the bottom bar counts nothing.
    void unreadableDayFilesAreNamedAndCountNothing()
    {
        CalendarApp app;
        Project project({});
        const auto manager = app.activate(project, true);
        const QDate today = QDate::currentDate();
        writeFile(project.dayFile(today), R"({"date":"today","events":[{"id":"a"},{"id":"b"}]})");
        app.service.showCalendarPanel();
        CalendarViewModel* model = app.hosting.viewModel();
        QVERIFY(model);
        const QString name = QFileInfo(project.dayFile(today)).fileName();
        QTRY_COMPARE(model->unreadableFiles(), QStringList{name});
        QCOMPARE(model->todayCount(), 0);

        auto* panel = dynamic_cast<QmlPanelWindow*>(app.service.panel(PanelType::calendar));
        QVERIFY(panel && panel->window());
        auto* window = qobject_cast<QQuickWindow*>(panel->window());
        QVERIFY(window);
        QQuickItem* banner = velmo::test::findQuickItem(window->contentItem(), QStringLiteral("unreadableBanner"));
        QVERIFY(banner);
        QTRY_VERIFY(banner->isVisible());
        QVERIFY(model->unreadableFilesText().endsWith(name));

        writeFile(project.dayFile(today), calendarDayFileBytes(today, 2));
        QTRY_VERIFY_WITH_TIMEOUT(model->unreadableFiles().isEmpty(), 10000);
        QTRY_VERIFY(!banner->isVisible());
    }
};

QTEST_MAIN(TestCalendarHosting)
#include "tst_calendar_hosting.moc"
