#pragma once
// An app environment for the project panel's tests: a real workspace manager
// over a temporary settings file, without agent sessions. The organization it
// reports is read from disk, as a session manager would load it: the folder's
// own ".velmo/organization" when it exists, else the built-in default.
#include "core/SettingsStore.h"
#include "organization/OrgWorkspace.h"
#include "organization/WorkspaceEnvironment.h"
#include "organization/WorkspaceManager.h"
#include "shell/ProjectPanelEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmo::test {

class FakePanelEnvironment : public QObject, public ProjectPanelEnvironment, public WorkspaceEnvironment {
    Q_OBJECT
    Q_INTERFACES(velmo::ProjectPanelEnvironment)
public:
    explicit FakePanelEnvironment(const QString& settingsFile)
        : m_settings(settingsFile)
        , m_manager(m_settings)
    {
        m_manager.setEnvironment(this);
        m_manager.createInitialWorkspace(std::nullopt, std::nullopt);
    }

    QObject* asObject() override { return this; }
    QString projectFolder() const override { return m_folder.value_or(QString()); }
    std::optional<PanelOrganization> activeOrganization() const override
    {
        if (!m_folder)
            return std::nullopt;
        const QString own = QDir(*m_folder).filePath(QStringLiteral(".velmo/organization"));
        if (QFileInfo(own).isDir())
            return PanelOrganization{own, false};
        return PanelOrganization{*m_folder, true};
    }
    QString velmoProjectPath() const override { return basePath; }
    WorkspaceManager* workspaceManager() override { return withWorkspace ? &m_manager : nullptr; }
    void setProjectDirectory(const QString& folder) override
    {
        setDirectoryCalls.append(folder);
        OrgWorkspace* workspace = m_manager.activeWorkspace();
        if (!workspace)
            return;
        workspace->setProjectDirectory(folder);
        workspace->activate(nullptr);
        m_manager.applyActiveWorkspace(workspace);
    }
    AgentSessionManagerInterface* projectSessionManager() const override { return sessions; }
    void reloadProjectOrganization() override
    {
        ++organizationReloads;
        if (onReloadOrganization)
            onReloadOrganization();
    }
    void observeProjectPanelState(QObject* receiver, std::function<void()> changed) override
    {
        connect(this, &FakePanelEnvironment::stateChanged, receiver, std::move(changed));
    }

    std::unique_ptr<AgentSessionManagerInterface> makeAgentSessionManager(ModelContext*) override { return nullptr; }
    MCPConflictResolver* mcpConflictResolver() override { return nullptr; }
    void applyActiveWorkspace(AgentSessionManagerInterface*, const std::optional<QString>& projectDirectory,
                              const QStringList&, const QVariant&, bool) override
    {
        m_folder = projectDirectory;
        emit stateChanged();
    }

    QString basePath;
    bool withWorkspace = true;
    QStringList setDirectoryCalls;
    AgentSessionManagerInterface* sessions = nullptr;
    int organizationReloads = 0;
    std::function<void()> onReloadOrganization;

signals:
    void stateChanged();

private:
    SettingsStore m_settings;
    WorkspaceManager m_manager;
    std::optional<QString> m_folder;
};

// Writes a template folder "<templates>/<id>" with its manifest and one department.
inline void writeTemplate(const QString& templatesFolder, const QString& id, const QString& name,
                          bool comingSoon = false)
{
    const QString folder = QDir(templatesFolder).filePath(id);
    writeFile(QDir(folder).filePath(QStringLiteral("_template.json")),
              QStringLiteral(R"({"id": "%1", "version": "1.0.0", "name": "%2", "description": "The %2 organization",
                  "icon": "circle", "tags": ["starter", "small"], "comingSoon": %3,
                  "stats": {"departmentCount": 1, "agentCount": 2, "routineCount": 1}})")
                  .arg(id, name, comingSoon ? QStringLiteral("true") : QStringLiteral("false"))
                  .toUtf8());
    writeFile(QDir(folder).filePath(QStringLiteral("general/_agents.md")), "# General\n## Assistant\n");
}

} // namespace velmo::test
