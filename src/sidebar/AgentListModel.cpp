#include "sidebar/AgentListModel.h"

#include <algorithm>

namespace velmo {

AgentListModel::AgentListModel(const QList<Agent>& agents, const SidebarServices* services, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(services)
{
    for (const Agent& agent : agents)
        m_rows.push_back(new AgentRowModel(agent, services, this));
}

int AgentListModel::rowOf(const QString& agentId) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[i]->agentId() == agentId)
            return i;
    return -1;
}

void AgentListModel::setAgents(const QList<Agent>& agents)
{
    const auto listed = [&agents](const QString& id) {
        return std::any_of(agents.cbegin(), agents.cend(), [&id](const Agent& agent) { return agent.id == id; });
    };
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (listed(m_rows[i]->agentId()))
            continue;
        beginRemoveRows({}, i, i);
        AgentRowModel* gone = m_rows[i];
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
        gone->deleteLater();
    }
    for (int i = 0; i < agents.size(); ++i) {
        const int from = rowOf(agents[i].id);
        if (from == i)
            continue;
        if (from > i) {
            beginMoveRows({}, from, from, {}, i);
            AgentRowModel* moved = m_rows[from];
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, moved);
            endMoveRows();
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(m_rows.begin() + i, new AgentRowModel(agents[i], m_services, this));
            endInsertRows();
        }
    }
}

AgentRowModel* AgentListModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row] : nullptr;
}

void AgentListModel::refresh()
{
    for (AgentRowModel* row : m_rows)
        row->refresh();
}

int AgentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgentListModel::data(const QModelIndex& index, int role) const
{
    AgentRowModel* row = rowAt(index.row());
    if (!row || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == RowRole)
        return QVariant::fromValue(row);
    if (role == AgentIdRole)
        return row->agentId();
    return {};
}

QHash<int, QByteArray> AgentListModel::roleNames() const
{
    return {{RowRole, "row"}, {AgentIdRole, "agentId"}};
}

DepartmentListModel::DepartmentListModel(const SidebarServices* services, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(services)
{
}

void DepartmentListModel::setDepartments(const QList<Department>& departments)
{
    QList<Department> current;
    for (const Row& row : m_rows)
        current.append(row.department);
    if (current == departments)
        return;
    if (!m_rows.empty()) {
        beginRemoveRows({}, 0, count() - 1);
        for (Row& row : m_rows)
            row.agents->deleteLater();
        m_rows.clear();
        endRemoveRows();
    }
    if (!departments.isEmpty()) {
        beginInsertRows({}, 0, int(departments.size()) - 1);
        for (const Department& department : departments)
            m_rows.push_back(Row{department, new AgentListModel(department.agents, m_services, this)});
        endInsertRows();
    }
    refresh();
    emit countChanged();
}

void DepartmentListModel::refresh()
{
    for (Row& row : m_rows)
        row.agents->refresh();
}

AgentListModel* DepartmentListModel::agentsAt(int row) const
{
    return row >= 0 && row < count() ? m_rows[row].agents : nullptr;
}

AgentRowModel* DepartmentListModel::agentRow(const QString& agentId) const
{
    for (const Row& row : m_rows)
        for (int i = 0; i < row.agents->rowCount(); ++i)
            if (row.agents->rowAt(i)->agentId() == agentId)
                return row.agents->rowAt(i);
    return nullptr;
}

int DepartmentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DepartmentListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case DepartmentIdRole:
        return row.department.id;
    case HeaderRole:
        return row.department.name.toUpper();
    case AgentsRole:
        return QVariant::fromValue(row.agents);
    default:
        return {};
    }
}

QHash<int, QByteArray> DepartmentListModel::roleNames() const
{
    return {{DepartmentIdRole, "departmentId"}, {HeaderRole, "header"}, {AgentsRole, "agents"}};
}

} // namespace velmo
