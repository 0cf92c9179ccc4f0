#pragma once
// One project folder open in the app: it owns the folder's agent session
// manager and the per-project state the environment mirrors while it is the
// active workspace, and turns an empty folder into an organization.
#include "organization/AgentSessionManagerInterface.h"
#include "organization/TemplateManifest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <memory>
#include <optional>

namespace velmo {

class WorkspaceEnvironment;

// Why a folder did not get its organization; the workspace log has the details.
enum class ProjectInitError { environmentGone, noProjectFolder, templateNotFound, scaffoldFailed };
QString describe(ProjectInitError error);

class OrgWorkspace : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString projectDirectory READ projectDirectoryText NOTIFY projectDirectoryChanged)
    Q_PROPERTY(bool hasUnreadActivity READ hasUnreadActivity NOTIFY hasUnreadActivityChanged)
    Q_PROPERTY(bool showMCPConflictAlert READ showMCPConflictAlert NOTIFY mcpConflictChanged)
    Q_PROPERTY(bool hasAgentSessionManager READ hasAgentSessionManager NOTIFY agentSessionManagerChanged)
    Q_PROPERTY(bool isFolderMissing READ isFolderMissing NOTIFY projectDirectoryChanged)
public:
    struct SessionManagerDeleter {
        void operator()(AgentSessionManagerInterface* manager) const;
    };
    using SessionManagerPtr = std::unique_ptr<AgentSessionManagerInterface, SessionManagerDeleter>;

    // A workspace for a folder (or none); nothing starts until activate(). A
    // folder given without its bookmark gets one, so the stored list of
    // workspaces names it whichever way it was opened.
    OrgWorkspace(const QUuid& id, int index, const std::optional<QString>& projectDirectory,
                 const std::optional<QByteArray>& bookmark, const std::optional<QString>& displayName,
                 WorkspaceEnvironment* environment, QObject* parent = nullptr);
    // A stored entry: the folder is the resolved bookmark, the stored name stays.
    static std::unique_ptr<OrgWorkspace> restored(const QUuid& id, int index, const QByteArray& bookmark,
                                                  const QString& displayName, WorkspaceEnvironment* environment);
    ~OrgWorkspace() override;

    static std::optional<QString> resolveBookmark(const QByteArray& bookmark);
    // "<project>/.velmo/organization", else the legacy "<project>/velmo-org", else the project itself.
    static QString organizationFolderURL(const QString& projectFolder);

    bool startAccessingSecurityScope();
    void stopAccessingSecurityScope();
    void setProjectDirectory(const QString& folder);
    void activate(ModelContext* context);
    void initializeAgentSessions(ModelContext* context);
    // Scaffolds the template into the project folder and starts its sessions anew.
    std::optional<ProjectInitError> initializeProject(const std::optional<TemplateManifest>& manifest,
                                                      ModelContext* context);
    void checkMCPConflict();
    void resolveMCPConflict(bool velmoOnly);
    // Stops the workspace's threads; closed while the app goes on, the
    // callers waiting for a child hear why (a quit leaves the waits for the next start).
    void teardown(bool appQuits = false);

    const QUuid& id() const { return m_id; }
    int index() const { return m_index; }
    void setIndex(int index);
    const QString& displayName() const { return m_displayName; }
    const std::optional<QString>& projectDirectoryURL() const { return m_projectDirectory; }
    const std::optional<QByteArray>& bookmarkData() const { return m_bookmark; }
    // The workspace was stored with a folder that is not there any more
    // (renamed, moved or deleted): it runs as one with no folder until a folder is chosen.
    bool isFolderMissing() const { return m_bookmark && !m_projectDirectory; }
    // The path the missing folder had; "" when the stored bookmark does not say.
    QString missingFolder() const;
    bool isAccessingSecurityScope() const { return m_isAccessing; }
    AgentSessionManagerInterface* agentSessionManager() const { return m_sessionManager.get(); }
    bool hasAgentSessionManager() const { return m_sessionManager != nullptr; }
    const QStringList& pendingAttachments() const { return m_pendingAttachments; }
    void setPendingAttachments(const QStringList& paths);
    const QVariant& mcpConflict() const { return m_mcpConflict; }
    bool showMCPConflictAlert() const { return m_showMCPConflictAlert; }
    bool hasUnreadActivity() const { return m_hasUnreadActivity; }
    void setHasUnreadActivity(bool unread);

signals:
    void indexChanged();
    void displayNameChanged();
    void projectDirectoryChanged();
    void agentSessionManagerChanged();
    void pendingAttachmentsChanged();
    void mcpConflictChanged();
    void hasUnreadActivityChanged();

private:
    WorkspaceEnvironment* environment() const;
    void startDefaultAgent(ModelContext* context, const QString& doneText);
    void adoptSessionManager(SessionManagerPtr manager);
    void reportChanged();
    QString idText() const { return m_id.toString(QUuid::WithoutBraces).toUpper(); }
    QString projectDirectoryText() const { return m_projectDirectory.value_or(QString()); }

    const QUuid m_id;
    int m_index;
    QString m_displayName;
    std::optional<QString> m_projectDirectory;
    std::optional<QByteArray> m_bookmark;
    bool m_isAccessing = false;
    SessionManagerPtr m_sessionManager;
    QStringList m_pendingAttachments;
    QVariant m_mcpConflict;
    bool m_showMCPConflictAlert = false;
    bool m_hasUnreadActivity = false;
    WorkspaceEnvironment* m_environment;
    QPointer<QObject> m_environmentObject;
    // Bumped at teardown so that a default organization still being built is dropped.
    quint64 m_generation = 0;
};

} // namespace velmo
