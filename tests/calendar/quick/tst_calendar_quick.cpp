// Runs the calendar views' Qt Quick tests over a temporary organization folder
// whose day files the real storage writes, with the clock fixed on a Wednesday.
#include "calendar/CalendarStorageService.h"
#include "calendar/ui/CalendarPanelHost.h"
#include "calendar/ui/CalendarViewModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_CalendarPlugin)

using namespace velmo;

namespace {
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute));
}

CalendarEvent makeEvent(const QString& id, const QDateTime& start, int minutes, CalendarEventSource source)
{
    CalendarEvent e;
    e.id = id;
    e.title = QStringLiteral("Event ") + id;
    e.start = start;
    e.end = start.addSecs(minutes * 60);
    e.durationMinutes = minutes;
    e.source = source;
    e.status = source == CalendarEventSource::agent ? CalendarEventStatus::proposed : CalendarEventStatus::confirmed;
    e.createdAt = start;
    e.updatedAt = start;
    return e;
}
} // namespace

class Fixture : public QObject {
    Q_OBJECT
public:
    explicit Fixture(QObject* parent = nullptr) : QObject(parent)
    {
        const QString org = m_dir.path();
        for (const CalendarEvent& e : {makeEvent(QStringLiteral("a"), at(12, 10, 0), 60, CalendarEventSource::user),
                 makeEvent(QStringLiteral("b"), at(12, 10, 30), 60, CalendarEventSource::agent),
                 makeEvent(QStringLiteral("late"), at(12, 23, 0), 30, CalendarEventSource::user),
                 makeEvent(QStringLiteral("early"), at(12, 5, 0), 30, CalendarEventSource::user)}) {
            if (const auto error = CalendarStorageService::saveEvent(e, org))
                qFatal("fixture: %s", qPrintable(error->description()));
        }
    }

    // A view model on Wednesday 12 March 2025 at 09:00 in the given mode (0 day, 1 week, 2 month).
    Q_INVOKABLE QObject* makeViewModel(int mode)
    {
        auto* model = new CalendarViewModel([] { return at(12, 9, 0); }, this);
        model->setViewModeValue(mode);
        model->setOrg(m_dir.path());
        return model;
    }

    // A day view model on the fixture's Wednesday with a daily routine whose
    // name and purpose run long, its occurrence's read-only sheet open.
    Q_INVOKABLE QObject* makeRoutineSheet()
    {
        auto* model = new CalendarViewModel([] { return at(12, 9, 0); }, this);
        model->setViewModeValue(0);
        Routine routine;
        routine.id = QStringLiteral("operations/weekly-metrics-and-infrastructure-review");
        routine.name = QStringLiteral("Weekly metrics, infrastructure and incident review for every production service");
        routine.departmentId = QStringLiteral("operations-and-reliability-engineering");
        routine.agentName = QStringLiteral("Site Reliability Lead, Platform Operations");
        routine.cadence = RoutineCadence::daily;
        routine.trigger = QStringLiteral("08:00");
        routine.purpose = QStringLiteral("Collects the week's service metrics, compares them with the targets, "
                                         "lists every incident with its follow-up and drafts the summary for the "
                                         "leadership meeting: https://metrics.example.com/dashboards/production-overview-weekly");
        model->setRoutines({routine});
        model->selectEvent(QStringLiteral("routine_") + routine.id + QStringLiteral("_2025-03-12"));
        return model;
    }

    Q_INVOKABLE QObject* makeHost()
    {
        auto* host = new CalendarPanelHost([this](CalendarViewModel& model) { model.setOrg(m_dir.path()); }, this);
        host->renew();
        return host;
    }

private:
    QTemporaryDir m_dir;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), new Fixture(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(calendar, Setup)

#include "tst_calendar_quick.moc"
