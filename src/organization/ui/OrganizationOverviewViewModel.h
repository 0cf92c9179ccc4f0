#pragma once
// The state behind the organization tree of the project panel: the open nodes,
// the file lists of opened departments (read off the GUI thread), the files
// agents touched recently, the trigger-time sheet, the routine runs in flight,
// and the visible rows the view draws. Every rule of the tree lives here.
#include "organization/SiteIntegration.h"
#include "organization/Template.h"
#include "organization/ui/DepartmentFiles.h"
#include "organization/ui/OrgFileRecency.h"
#include "organization/ui/OrgTreeListModel.h"
#include "organization/ui/OverviewEnvironment.h"
#include "organization/ui/TodayEventCounter.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace velmo {

class RecursiveFileWatcher;

class OrganizationOverviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(bool hasOrganization READ hasOrganization NOTIFY rowsChanged)
    Q_PROPERTY(velmo::OrgTreeListModel* rows READ rowModel CONSTANT)
    Q_PROPERTY(int todayEventCount READ todayEventCount NOTIFY rowsChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetRoutineName READ sheetRoutineName NOTIFY sheetChanged)
    Q_PROPERTY(int customTriggerHour READ customTriggerHour WRITE setCustomTriggerHour NOTIFY sheetChanged)
    Q_PROPERTY(int customTriggerMinute READ customTriggerMinute WRITE setCustomTriggerMinute NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetError READ sheetError NOTIFY sheetChanged)
    Q_PROPERTY(bool deleteConfirmationOpen READ deleteConfirmationOpen NOTIFY integrationDeleteChanged)
    Q_PROPERTY(QString deleteConfirmationTitle READ deleteConfirmationTitle NOTIFY integrationDeleteChanged)
    Q_PROPERTY(QString deleteConfirmationText READ deleteConfirmationText NOTIFY integrationDeleteChanged)
    Q_PROPERTY(QString integrationError READ integrationError NOTIFY integrationDeleteChanged)

public:
    using Clock = std::function<QDateTime()>;
    using FileOpener = std::function<void(const QString&)>;

    explicit OrganizationOverviewViewModel(QObject* parent = nullptr);
    ~OrganizationOverviewViewModel() override;

    // Tests pass their own clock and file opener; the defaults are the system
    // clock and a reveal in the file manager (until the file viewer exists).
    void setClock(Clock clock);
    void setFileOpener(FileOpener opener) { m_openFile = std::move(opener); }

    QObject* environment() const { return m_environmentObject.data(); }
    void setEnvironment(QObject* environment);

    std::optional<Template> organization() const;
    QString organizationFolder() const;
    bool hasOrganization() const { return organization().has_value(); }
    OrgTreeListModel* rowModel() const { return m_rows; }
    const QSet<QString>& expandedNodes() const { return m_expanded; }

    // ---- nodes and department files ----
    Q_INVOKABLE void toggleNode(const QString& key);
    Q_INVOKABLE bool isExpanded(const QString& key) const { return m_expanded.contains(key); }
    void loadDepartmentFiles(const QString& departmentId);
    // None until the department's read has finished.
    std::optional<DepartmentFiles> departmentFiles(const QString& departmentId) const;
    Q_INVOKABLE void refresh();

    // ---- touched files ----
    Q_INVOKABLE void markAgentTouched(const QString& path);
    std::optional<OrgFileRecency> agentTouchRecency(const QString& path);

    // ---- calendar ----
    int todayEventCount() const;
    // The calendar storage wrote a day file.
    Q_INVOKABLE void calendarDidChange();
    TodayEventCounter* todayCounter() { return &m_today; }

    // ---- routine edits ----
    Q_INVOKABLE void updateRoutineMetadata(const QString& filePath, const QString& key, const QString& value);
    Q_INVOKABLE void beginCustomTrigger(const QString& routineId);
    Q_INVOKABLE bool applyCustomTrigger();
    Q_INVOKABLE void cancelCustomTrigger();
    bool sheetOpen() const { return m_sheetRoutine.has_value(); }
    QString sheetRoutineName() const { return m_sheetRoutine ? m_sheetRoutine->name : QString(); }
    int customTriggerHour() const { return m_hour; }
    int customTriggerMinute() const { return m_minute; }
    void setCustomTriggerHour(int hour);
    void setCustomTriggerMinute(int minute);
    QString sheetError() const { return m_sheetError; }

    // ---- routine menu and run ----
    Q_INVOKABLE QVariantList routineMenu(const QString& routineId) const;
    Q_INVOKABLE void performRoutineAction(const QString& routineId, const QString& action, const QVariant& argument);
    Q_INVOKABLE void runRoutine(const QString& routineId);
    bool isDispatching(const QString& routineId) const { return m_dispatching.contains(routineId); }
    Q_INVOKABLE void openFile(const QString& path);
    // A finding's file: opened when it exists, else its folder is shown.
    Q_INVOKABLE void openDiagnosticFile(const QString& path);

    // ---- panel actions ----
    Q_INVOKABLE void performAction(const QString& action);

    // ---- site integrations ----
    // None until the Integrations node was opened and the first read finished.
    const std::optional<QList<SiteIntegration>>& integrations() const { return m_integrations; }
    void loadIntegrations();
    void reloadIntegrations();
    void startBrowserWeftWatcher();
    void stopBrowserWeftWatcher();
    bool isWatchingBrowserWeft() const;
    // What the browser-weft watch is rooted at: the folder itself, or while it
    // is missing its nearest existing ancestor inside the organization folder.
    QString browserWeftWatchRoot() const;
    Q_INVOKABLE QVariantList integrationMenu(const QString& siteMapFile) const;
    Q_INVOKABLE void performIntegrationAction(const QString& siteMapFile, const QString& action, const QVariant& argument);
    // Asks before anything is deleted: the dialog names the site and its files.
    Q_INVOKABLE void requestDeleteIntegration(const QString& siteMapFile);
    Q_INVOKABLE void confirmDeleteIntegration();
    Q_INVOKABLE void cancelDeleteIntegration();
    Q_INVOKABLE void dismissIntegrationError();
    void deleteIntegration(const SiteIntegration& integration);
    bool deleteConfirmationOpen() const { return m_pendingDelete.has_value(); }
    QString deleteConfirmationTitle() const;
    QString deleteConfirmationText() const;
    QString integrationError() const { return m_integrationError; }

    std::optional<Routine> routine(const QString& routineId) const;

signals:
    void environmentChanged();
    void rowsChanged();
    void sheetChanged();
    void departmentFilesLoaded(const QString& departmentId);
    void integrationDeleteChanged();
    // A read of the browser-weft folder finished and `integrations` holds it.
    void integrationsLoaded();

private:
    OverviewEnvironment* liveEnvironment() const;
    void environmentStateChanged();
    void scheduleRebuild();
    void rebuildRows();
    QDateTime now() const { return m_clock(); }

    QPointer<QObject> m_environmentObject;
    OverviewEnvironment* m_environment = nullptr;
    std::unique_ptr<QObject> m_observation;
    QPointer<QObject> m_schedulerObject;
    QString m_observedFolder;
    bool m_hasSeenFolder = false;

    Clock m_clock;
    FileOpener m_openFile;
    OrgTreeListModel* m_rows;
    QTimer m_rebuild;
    QTimer m_badgeTick;
    TodayEventCounter m_today;

    QSet<QString> m_expanded;
    QHash<QString, DepartmentFiles> m_departmentFiles;
    QSet<QString> m_loadingDepartments;
    quint64 m_generation = 0;
    QHash<QString, QDateTime> m_touched; // canonical path -> time

    std::optional<Routine> m_sheetRoutine;
    int m_hour = 12;
    int m_minute = 0;
    QString m_sheetError;
    QSet<QString> m_dispatching;

    std::optional<QList<SiteIntegration>> m_integrations;
    bool m_integrationsLoading = false;
    quint64 m_integrationGeneration = 0;
    std::unique_ptr<RecursiveFileWatcher> m_weftWatcher;
    QTimer m_weftReload;
    std::optional<SiteIntegration> m_pendingDelete;
    QString m_integrationError;
    void readIntegrations(bool startWatch);
    void browserWeftChanged(const QStringList& paths);
    std::optional<SiteIntegration> integrationForFile(const QString& siteMapFile) const;

    friend class OrganizationTreeBuilder;
};

} // namespace velmo
