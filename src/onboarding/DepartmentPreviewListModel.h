#pragma once
// The departments of the template on the detail page, in manifest order, each
// with its agent count text.
#include "onboarding/DiffingListModel.h"
#include "organization/TemplateManifest.h"

#include <QtQml/qqmlregistration.h>

namespace velmo {

class DepartmentPreviewListModel : public DiffingListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the template chooser")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { DepartmentIdRole = Qt::UserRole + 1, NameRole, AgentCountTextRole };

    explicit DepartmentPreviewListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_departments.size()); }
    void setDepartments(const QList<DepartmentPreview>& departments);

signals:
    void countChanged();

private:
    QList<DepartmentPreview> m_departments;
};

} // namespace velmo
