#include "onboarding/DepartmentPreviewListModel.h"

#include "onboarding/TemplateCardText.h"

namespace velmo {

DepartmentPreviewListModel::DepartmentPreviewListModel(QObject* parent)
    : DiffingListModel(parent)
{
}

int DepartmentPreviewListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DepartmentPreviewListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DepartmentPreview& department = m_departments.at(index.row());
    switch (role) {
    case DepartmentIdRole: return department.id;
    case Qt::DisplayRole:
    case NameRole: return department.name;
    case AgentCountTextRole: return departmentAgentCountText(department.agentCount);
    }
    return {};
}

QHash<int, QByteArray> DepartmentPreviewListModel::roleNames() const
{
    return {{DepartmentIdRole, "departmentId"}, {NameRole, "name"}, {AgentCountTextRole, "agentCountText"}};
}

void DepartmentPreviewListModel::setDepartments(const QList<DepartmentPreview>& departments)
{
    const int oldCount = count();
    applyRows(m_departments, departments);
    if (count() != oldCount)
        emit countChanged();
}

} // namespace velmo
