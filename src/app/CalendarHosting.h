#pragma once
// The calendar panel in the app: its window maker on the panel service, a view
// model made new at every showing and pointed at the active organization, and
// the calendar's writes (the app's own and the agents', through the folder
// watcher) reaching the cached today counts.
#include <QObject>
#include <QPointer>
#include <memory>

class QQmlEngine;

namespace velmo {

class AppEnvironment;
class CalendarFileWatcher;
class CalendarPanelHost;
class PanelWindowService;
class TodayEventCounter;

class CalendarHosting : public QObject {
    Q_OBJECT
public:
    explicit CalendarHosting(QQmlEngine& engine, QObject* parent = nullptr);
    ~CalendarHosting() override;

    // Registers the calendar maker on the service's factory.
    void install(PanelWindowService& service);

signals:
    // A day file changed: written by the app or by an agent.
    void calendarDidChange();

private:
    void follow(AppEnvironment* environment);
    void setupViewModel(class CalendarViewModel& model) const;

    QQmlEngine& m_engine;
    QPointer<AppEnvironment> m_environment;
    std::unique_ptr<CalendarFileWatcher> m_watcher;
    std::unique_ptr<TodayEventCounter> m_today;
    std::unique_ptr<CalendarPanelHost> m_host;
};

} // namespace velmo
