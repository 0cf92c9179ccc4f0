#include "files/ProjectTreeModel.h"

namespace velmo {

void ProjectTreeModel::apply(const QVector<ProjectTreeRow>& rows)
{
    const int oldCount = int(m_rows.size());
    const int newCount = int(rows.size());
    int head = 0;
    while (head < oldCount && head < newCount && m_rows[head].id == rows[head].id)
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && m_rows[oldCount - 1 - tail].id == rows[newCount - 1 - tail].id)
        ++tail;

    auto refresh = [this, &rows](int oldFrom, int newFrom, int count) {
        for (int i = 0; i < count; ++i) {
            if (m_rows[oldFrom + i] == rows[newFrom + i])
                continue;
            m_rows[oldFrom + i] = rows[newFrom + i];
            const QModelIndex at = index(oldFrom + i);
            emit dataChanged(at, at);
        }
    };
    refresh(0, 0, head);
    const int oldMiddle = oldCount - head - tail;
    const int newMiddle = newCount - head - tail;
    if (oldMiddle > 0) {
        beginRemoveRows({}, head, head + oldMiddle - 1);
        m_rows.remove(head, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, head, head + newMiddle - 1);
        m_rows.insert(head, newMiddle, ProjectTreeRow{});
        for (int i = 0; i < newMiddle; ++i)
            m_rows[head + i] = rows[head + i];
        endInsertRows();
    }
    refresh(head + newMiddle, head + newMiddle, tail);
}

int ProjectTreeModel::indexOf(const QString& id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProjectTreeRow& row = m_rows[index.row()];
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case DepthRole: return row.depth;
    case IsDirectoryRole: return row.isDirectory;
    case IsExpandedRole: return row.isExpanded;
    case IsRootRole: return row.isRoot;
    case IsRoutineRole: return row.isRoutine;
    case IsSelectedRole: return row.isSelected;
    case RecencyRole: return row.recency;
    case IconNameRole: return row.iconName;
    case IconColorNameRole: return row.iconColorName;
    case RoutineCadenceRole: return row.routineCadence;
    case RoutineRunningRole: return row.routineRunning;
    case RoutineCadenceColorRole: return row.routineCadenceColor;
    default: return {};
    }
}

QHash<int, QByteArray> ProjectTreeModel::roleNames() const
{
    return {{IdRole, "nodeId"}, {NameRole, "name"}, {DepthRole, "depth"}, {IsDirectoryRole, "isDirectory"},
            {IsExpandedRole, "isExpanded"}, {IsRootRole, "isRoot"}, {IsRoutineRole, "isRoutine"},
            {IsSelectedRole, "isSelected"}, {RecencyRole, "recency"}, {IconNameRole, "iconName"},
            {IconColorNameRole, "iconColorName"}, {RoutineCadenceRole, "routineCadence"},
            {RoutineRunningRole, "routineRunning"},
            {RoutineCadenceColorRole, "routineCadenceColor"}};
}

} // namespace velmo
