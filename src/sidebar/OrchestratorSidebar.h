#pragma once
// The chat panel's sidebar as one view model: the active workspace's session
// manager seen as the system strip (its agents with threads), the recent threads, the departments with
// their agents and the archived chats; the thread bar's title and controls;
// collapse and height; the keyboard navigation; and the one bootstrap on first
// appearance. Main thread only.
#include "core/PanelLayout.h"
#include "sidebar/AgentListModel.h"
#include "sidebar/ArchivedChatsModel.h"
#include "sidebar/SidebarBootstrap.h"
#include "sidebar/SidebarServices.h"
#include "sidebar/ThreadListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>

namespace velmo {

class OrchestratorSidebar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the sidebar is made by the app")
    Q_PROPERTY(QObject* sessionManager READ sessionManagerObject NOTIFY sessionManagerChanged)
    Q_PROPERTY(QObject* chat READ chatObject NOTIFY chatChanged)
    Q_PROPERTY(QObject* workspaceManager READ workspaceManager NOTIFY workspaceManagerChanged)
    Q_PROPERTY(bool showsWorkspaceStrip READ showsWorkspaceStrip NOTIFY workspaceManagerChanged)
    // The demo recorder (isRecording, durationText, requestStop()): the thread
    // bar shows its badge while it records.
    Q_PROPERTY(QObject* recorder READ recorder WRITE setRecorder NOTIFY recorderChanged)
    Q_PROPERTY(bool hasOrganization READ hasOrganization NOTIFY stateChanged)
    Q_PROPERTY(QString threadBarTitle READ threadBarTitle NOTIFY stateChanged)
    Q_PROPERTY(bool hasSelectedThread READ hasSelectedThread NOTIFY stateChanged)
    Q_PROPERTY(bool isSelectedThreadLive READ isSelectedThreadLive NOTIFY stateChanged)
    Q_PROPERTY(bool isChatExpanded READ isChatExpanded NOTIFY isChatExpandedChanged)
    Q_PROPERTY(QString expandIcon READ expandIcon NOTIFY isChatExpandedChanged)
    Q_PROPERTY(double heightShare READ heightShare NOTIFY heightShareChanged)
    Q_PROPERTY(velmo::PanelLayout panelLayout READ panelLayout WRITE setPanelLayout NOTIFY panelLayoutChanged)
    // One row per system agent that has threads, its threads listed under it.
    Q_PROPERTY(velmo::AgentListModel* systemAgents READ systemAgents CONSTANT)
    Q_PROPERTY(velmo::ThreadListModel* recentThreads READ recentThreads CONSTANT)
    Q_PROPERTY(velmo::DepartmentListModel* departments READ departments CONSTANT)
    Q_PROPERTY(velmo::ArchivedChatsModel* archivedChats READ archivedChats CONSTANT)
    Q_PROPERTY(int bootstrapCount READ bootstrapCount NOTIFY bootstrapCountChanged)
public:
    explicit OrchestratorSidebar(QObject* parent = nullptr);
    ~OrchestratorSidebar() override;

    // ---- what the host gives ----
    void setSessionManager(AgentSessionManager* manager);
    AgentSessionManager* sessionManager() const { return m_services.manager; }
    void setChat(ChatViewModel* chat);
    void setSettings(SettingsStore* settings) { m_services.settings = settings; }
    void setClock(std::function<QDateTime()> clock);
    void setContext(ModelContext* context) { m_archived.setContext(context); }
    void setWorkspaceManager(QObject* manager);
    QObject* workspaceManager() const { return m_workspaceManager; }
    void setRecorder(QObject* recorder);
    QObject* recorder() const { return m_recorder; }
    SidebarBootstrap& bootstrap() { return m_bootstrap; }

    // ---- state ----
    bool showsWorkspaceStrip() const;
    bool hasOrganization() const;
    QString threadBarTitle() const;
    RoutineExecution* selectedThread() const;
    bool hasSelectedThread() const { return selectedThread() != nullptr; }
    bool isSelectedThreadLive() const;
    bool isChatExpanded() const { return m_isChatExpanded; }
    QString expandIcon() const;
    double heightShare() const;
    PanelLayout panelLayout() const { return m_panelLayout; }
    void setPanelLayout(PanelLayout layout);
    int bootstrapCount() const { return m_bootstrapCount; }

    AgentListModel* systemAgents() { return &m_systemAgents; }
    ThreadListModel* recentThreads() { return &m_recentThreads; }
    DepartmentListModel* departments() { return &m_departments; }
    ArchivedChatsModel* archivedChats() { return &m_archived; }

    // ---- what the view calls ----
    // Each time the view is shown: spotlight collapses the sidebar, and the
    // environment is bootstrapped once while there is no session manager.
    Q_INVOKABLE void viewAppeared();
    Q_INVOKABLE void toggleChatExpanded();
    Q_INVOKABLE void selectThread(const QString& threadId);
    Q_INVOKABLE void archiveThread(const QString& threadId);
    Q_INVOKABLE void deleteThread(const QString& threadId);
    Q_INVOKABLE void closeSelectedThread();
    // The selected thread as Markdown on the clipboard.
    Q_INVOKABLE void copySelectedThread();
    // Ctrl with a brace or a digit; true when the key press is taken.
    Q_INVOKABLE bool handleKey(int key, int modifiers, quint32 scanCode);
    Q_INVOKABLE void toggleBrowserPanel();
    Q_INVOKABLE void toggleProjectPanel();
    Q_INVOKABLE QColor symbolColor(int style, const QColor& systemColor) const;
    Q_INVOKABLE double backgroundOpacity(int style) const;
    // Takes the session manager's state again (the models redraw).
    Q_INVOKABLE void refresh();

signals:
    void sessionManagerChanged();
    void chatChanged();
    void workspaceManagerChanged();
    void recorderChanged();
    void stateChanged();
    void isChatExpandedChanged();
    void heightShareChanged();
    void panelLayoutChanged();
    void bootstrapCountChanged();

private:
    QObject* sessionManagerObject() const;
    QObject* chatObject() const;
    RoutineExecution* threadOf(const QString& threadId) const;
    void setChatExpanded(bool expanded);
    void watchThreads();

    SidebarServices m_services;
    QObject* m_workspaceManager = nullptr;
    QPointer<QObject> m_recorder;
    SidebarBootstrap m_bootstrap;
    int m_bootstrapCount = 0;
    bool m_isChatExpanded = false;
    PanelLayout m_panelLayout = PanelLayout::fullHeight;
    AgentListModel m_systemAgents;
    ThreadListModel m_recentThreads;
    DepartmentListModel m_departments;
    ArchivedChatsModel m_archived;
    QSet<QObject*> m_watchedThreads;
    QTimer m_ageTimer;
};

} // namespace velmo
