#pragma once
// Agents, one AgentRowModel per row: a department's in declared order, or the
// system agents that have threads, kept by row diffs as they change.
#include "organization/Department.h"
#include "sidebar/AgentRowModel.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <vector>

namespace velmo {

class AgentListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("agents come from the sidebar")
public:
    enum Role { RowRole = Qt::UserRole + 1, AgentIdRole };
    Q_ENUM(Role)

    AgentListModel(const QList<Agent>& agents, const SidebarServices* services, QObject* parent = nullptr);

    AgentRowModel* rowAt(int row) const;
    // Takes these agents by row removes, moves and inserts keyed by agent id;
    // a kept agent's row (and its thread list) stays the same object.
    void setAgents(const QList<Agent>& agents);
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int rowOf(const QString& agentId) const;

    const SidebarServices* m_services;
    std::vector<AgentRowModel*> m_rows;
};

// The departments of the loaded organization, in its order; each row's
// agents are an AgentListModel.
class DepartmentListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("departments come from the sidebar")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { DepartmentIdRole = Qt::UserRole + 1, HeaderRole, AgentsRole };
    Q_ENUM(Role)

    explicit DepartmentListModel(const SidebarServices* services, QObject* parent = nullptr);

    // Replaces the departments when the organization's departments differ.
    void setDepartments(const QList<Department>& departments);
    void refresh();
    AgentListModel* agentsAt(int row) const;
    // The row of that agent, searching every department; null when none.
    AgentRowModel* agentRow(const QString& agentId) const;

    int count() const { return static_cast<int>(m_rows.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row {
        Department department;
        AgentListModel* agents = nullptr;
    };

    const SidebarServices* m_services;
    std::vector<Row> m_rows;
};

} // namespace velmo
