#pragma once
// The project tree's visible rows, flattened: a folder's children follow it
// while it is expanded. A new set of rows is applied as a diff keyed by path
// (the unchanged head and tail stay, the middle is removed and inserted,
// changed rows get dataChanged), so delegates and the scroll position survive.
#include "files/ProjectTreeRow.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class ProjectTreeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the project view model")
public:
    enum Role {
        IdRole = Qt::UserRole + 1, NameRole, DepthRole, IsDirectoryRole, IsExpandedRole, IsRootRole, IsRoutineRole,
        IsSelectedRole, RecencyRole, IconNameRole, IconColorNameRole, RoutineCadenceRole, RoutineRunningRole,
        RoutineCadenceColorRole
    };
    using QAbstractListModel::QAbstractListModel;

    void apply(const QVector<ProjectTreeRow>& rows);
    const QVector<ProjectTreeRow>& rows() const { return m_rows; }
    // The row index of `id`, -1 when it is not visible.
    Q_INVOKABLE int indexOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QVector<ProjectTreeRow> m_rows;
};

} // namespace velmo
