#pragma once
// The calendar panel in the app: its window maker on the panel service, a view
// model made new at every showing and pointed at the active organization (its
// folder and routines, followed across workspace switches and organization
// loads), and the calendar's writes (the app's own and the agents', through
// the folder watcher) reaching the cached today counts from the app's start.
#include <QObject>
#include <QPointer>
#include <memory>

class QQmlEngine;

namespace velmo {

class AppEnvironment;
class CalendarFileWatcher;
class CalendarViewModel;
class CalendarPanelHost;
class PanelWindowService;
class TodayEventCounter;

class CalendarHosting : public QObject {
    Q_OBJECT
public:
    explicit CalendarHosting(QQmlEngine& engine, QObject* parent = nullptr);
    ~CalendarHosting() override;

    // Registers the calendar maker on the service's factory and follows the
    // environment the service's panels are made for.
    void install(PanelWindowService& service);
    // The panel's current view model; null before the panel is made.
    CalendarViewModel* viewModel() const;

signals:
    // A day file changed: written by the app or by an agent.
    void calendarDidChange();

private:
    void follow(AppEnvironment* environment);
    void followSessionManager();
    void rewatch();
    void refeedRoutines();
    void feedRoutines(CalendarViewModel& model) const;
    void setupViewModel(CalendarViewModel& model) const;

    QQmlEngine& m_engine;
    QPointer<AppEnvironment> m_environment;
    std::unique_ptr<CalendarFileWatcher> m_watcher;
    std::unique_ptr<TodayEventCounter> m_today;
    std::unique_ptr<CalendarPanelHost> m_host;
};

} // namespace velmo
