#include "app/CalendarHosting.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include "app/environment/AppEnvironment.h"
#include "calendar/CalendarFileWatcher.h"
#include "calendar/CalendarStorageService.h"
#include "calendar/ui/CalendarPanelHost.h"
#include "organization/ui/TodayEventCounter.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"

namespace velmo {

namespace {
const QUrl kCalendarContent(QStringLiteral("qrc:/qt/qml/Velmo/Calendar/CalendarPanelView.qml"));

QString projectPathOf(const AppEnvironment* environment)
{
    const AgentSessionManager* manager = environment ? environment->activeFullSessionManager() : nullptr;
    return manager ? manager->projectPath() : QString();
}
} // namespace

CalendarHosting::CalendarHosting(QQmlEngine& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_watcher(std::make_unique<CalendarFileWatcher>())
    , m_today(std::make_unique<TodayEventCounter>())
{
    connect(&CalendarChangeNotifier::instance(), &CalendarChangeNotifier::calendarDidChange, this,
        &CalendarHosting::calendarDidChange);
    connect(m_watcher.get(), &CalendarFileWatcher::calendarDidChange, this, &CalendarHosting::calendarDidChange);
    connect(this, &CalendarHosting::calendarDidChange, m_today.get(), &TodayEventCounter::invalidate);
}

CalendarHosting::~CalendarHosting()
{
    m_watcher->stop();
}

void CalendarHosting::install(PanelWindowService& service)
{
    // The today counts and the watcher follow the environment from the app's start.
    connect(&service, &PanelWindowService::environmentChanged, this,
        [this, panels = &service] { follow(qobject_cast<AppEnvironment*>(panels->environmentObject())); });
    follow(qobject_cast<AppEnvironment*>(service.environmentObject()));
    service.windowFactory().setMaker(PanelType::calendar, [this](const PanelWindowRequest& request) {
        follow(qobject_cast<AppEnvironment*>(request.environment));
        m_host = std::make_unique<CalendarPanelHost>([this](CalendarViewModel& model) { setupViewModel(model); });
        PanelWindowService* service = request.service;
        // Close goes through the service's hide, so its flag stays right.
        connect(m_host.get(), &CalendarPanelHost::closeRequested, service, [service] {
            if (service)
                service->hideCalendarPanel();
        });
        // Every showing starts from a fresh view model.
        auto wasVisible = std::make_shared<bool>(false);
        connect(service, &PanelWindowService::visibilityChanged, m_host.get(), [this, service, wasVisible] {
            const bool visible = service->isCalendarPanelVisible();
            if (visible && !*wasVisible)
                m_host->renew();
            *wasVisible = visible;
        });
        m_host->renew();
        *wasVisible = true;
        const QVariantMap properties{{QStringLiteral("host"), QVariant::fromValue<QObject*>(m_host.get())}};
        return std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kCalendarContent, properties,
            request.frame);
    });
}

CalendarViewModel* CalendarHosting::viewModel() const
{
    return m_host ? m_host->viewModel() : nullptr;
}

// The watcher, today's count and the panel follow the active workspace's
// folder and organization.
void CalendarHosting::follow(AppEnvironment* environment)
{
    if (!environment || environment == m_environment)
        return;
    m_environment = environment;
    connect(this, &CalendarHosting::calendarDidChange, environment, &AppEnvironment::calendarDidChange);
    connect(environment, &AppEnvironment::agentSessionManagerChanged, this, &CalendarHosting::followSessionManager);
    // Switching a routine's schedule in the overview marks or unmarks its occurrences.
    if (RoutineSchedulerService* scheduler = environment->routineScheduler())
        connect(scheduler, &RoutineSchedulerService::enabledIdsChanged, this, &CalendarHosting::refeedRoutines);
    followSessionManager();
}

void CalendarHosting::followSessionManager()
{
    if (AgentSessionManager* manager = m_environment ? m_environment->activeFullSessionManager() : nullptr) {
        connect(manager, &AgentSessionManager::projectPathChanged, this, &CalendarHosting::rewatch, Qt::UniqueConnection);
        // A late organization load brings its routines.
        connect(manager, &AgentSessionManager::organizationChanged, this, &CalendarHosting::refeedRoutines,
            Qt::UniqueConnection);
    }
    rewatch();
}

void CalendarHosting::rewatch()
{
    const QString path = projectPathOf(m_environment);
    m_today->setProjectPath(path);
    m_watcher->stop();
    if (!path.isEmpty())
        m_watcher->start(path);
    if (CalendarViewModel* model = viewModel()) {
        model->setOrg(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        feedRoutines(*model);
    }
}

void CalendarHosting::refeedRoutines()
{
    if (CalendarViewModel* model = viewModel())
        feedRoutines(*model);
}

// Every routine of the active organization, none without one, and which of
// them the scheduler runs by itself.
void CalendarHosting::feedRoutines(CalendarViewModel& model) const
{
    const AgentSessionManager* manager = m_environment ? m_environment->activeFullSessionManager() : nullptr;
    const std::optional<Template> organization = manager ? manager->organization() : std::nullopt;
    const RoutineSchedulerService* scheduler = m_environment ? m_environment->routineScheduler() : nullptr;
    model.setScheduledRoutineIds(scheduler ? scheduler->enabledIds() : QSet<QString>());
    model.setRoutines(organization ? RoutineSchedulerService::allRoutines(organization->departments) : QList<Routine>());
}

void CalendarHosting::setupViewModel(CalendarViewModel& model) const
{
    model.setTodayCountSource([today = m_today.get()] { return today->count(); });
    connect(m_today.get(), &TodayEventCounter::countChanged, &model, &CalendarViewModel::refreshTodayCount);
    const QString path = projectPathOf(m_environment);
    model.setOrg(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    feedRoutines(model);
}

} // namespace velmo
