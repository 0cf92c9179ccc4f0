#include "organization/ui/AgentBrowserModel.h"
#include "organization/ui/ActiveAgentHeaderModel.h"

#include "agents/sessions/AgentSessionManager.h"
#include "organization/ui/AgentStatusStyle.h"
#include "ui/theme/ThemeTokens.h"

namespace velmo {

namespace {

QString hex(const QColor& color) { return color.name(QColor::HexArgb); }

const Department* findDepartment(const std::optional<Template>& organization, const QString& id)
{
    if (!organization)
        return nullptr;
    for (const Department& department : organization->departments) {
        if (department.id == id)
            return &department;
    }
    return nullptr;
}

OrgTreeRow departmentRow(const Department& department, bool expanded)
{
    OrgTreeRow row;
    row.key = QStringLiteral("dept/") + department.id;
    row.kind = QStringLiteral("department");
    row.icon = QStringLiteral("building.2");
    row.title = department.name;
    row.count = int(department.agents.size());
    row.expanded = expanded;
    row.nodeKey = department.id;
    return row;
}

OrgTreeRow agentCard(const Agent& agent, bool active, AgentStatus status)
{
    OrgTreeRow row;
    row.key = QStringLiteral("agent/") + agent.id;
    row.kind = QStringLiteral("agent");
    row.level = 1;
    row.title = agent.name;
    row.titleColor = hex(tokens::white(active ? 0.95 : 0.7));
    row.iconColor = agentStatusColor(status);
    row.running = status == AgentStatus::processing;
    row.active = active;
    row.nodeKey = agent.id;
    return row;
}

} // namespace

AgentBrowserModel::AgentBrowserModel(QObject* parent)
    : QObject(parent)
{
}

QList<OrgTreeRow> AgentBrowserModel::browserRows(const Template& organization, const std::optional<Agent>& activeAgent,
                                                 const QHash<QString, AgentStatus>& statuses,
                                                 const QSet<QString>& expandedDepartments)
{
    QList<OrgTreeRow> rows;
    for (const Department& department : organization.departments) {
        const bool expanded = expandedDepartments.contains(department.id);
        rows << departmentRow(department, expanded);
        if (!expanded)
            continue;
        for (const Agent& agent : department.agents) {
            if (agent.isSystem)
                continue;
            const bool active = activeAgent && activeAgent->id == agent.id;
            rows << agentCard(agent, active, statuses.value(agent.id, AgentStatus::idle));
        }
    }
    return rows;
}

void AgentBrowserModel::setSessionManager(AgentSessionManager* manager)
{
    if (m_manager == manager)
        return;
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_manager = manager;
    if (manager) {
        m_connections << connect(manager, &AgentSessionManager::organizationChanged, this, &AgentBrowserModel::reload)
                      << connect(manager, &AgentSessionManager::activeAgentChanged, this, &AgentBrowserModel::rebuild)
                      << connect(manager, &AgentSessionManager::selectedExecutionIdChanged, this, &AgentBrowserModel::rebuild)
                      << connect(manager, &AgentSessionManager::agentStatusesChanged, this, &AgentBrowserModel::rebuild)
                      << connect(manager, &QObject::destroyed, this, &AgentBrowserModel::reload);
    }
    reload();
}

void AgentBrowserModel::reload()
{
    const bool wasShown = isShown();
    m_organization = m_manager ? m_manager->organization() : std::nullopt;
    if (!m_organization)
        m_expanded.clear(); // a browser shown again starts with every department closed
    rebuild();
    if (wasShown != isShown())
        emit shownChanged();
}

void AgentBrowserModel::rebuild()
{
    if (!m_organization || !m_manager) {
        m_rows.applyRows({});
        return;
    }
    // The card marked is the agent the header names: that of the thread shown.
    const std::optional<Agent> shown = m_manager->shownAgent();
    m_rows.applyRows(browserRows(*m_organization, shown, m_manager->agentStatuses(), m_expanded));
}

void AgentBrowserModel::toggleDepartment(const QString& departmentId)
{
    if (!findDepartment(m_organization, departmentId))
        return;
    if (!m_expanded.remove(departmentId))
        m_expanded.insert(departmentId);
    rebuild();
}

void AgentBrowserModel::selectAgent(const QString& agentId)
{
    if (!m_organization)
        return;
    for (const Department& department : m_organization->departments) {
        for (const Agent& agent : department.agents) {
            if (agent.id == agentId && !agent.isSystem) {
                const Agent chosen = agent; // the receiver may reload the organization
                emit agentSelected(chosen);
                return;
            }
        }
    }
}

void AgentBrowserModel::selectDepartment(const QString& departmentId)
{
    if (const Department* department = findDepartment(m_organization, departmentId)) {
        const Department chosen = *department; // the receiver may reload the organization
        emit departmentSelected(chosen);
    }
}

} // namespace velmo
