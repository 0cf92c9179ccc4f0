#pragma once
// The gallery's cards, one row per template in the caller's order, with the
// texts each card shows. A new list is applied as row changes so delegates
// and the scroll position survive a reload.
#include "organization/TemplateManifest.h"

#include "onboarding/DiffingListModel.h"

#include <QtQml/qqmlregistration.h>

namespace velmo {

class TemplateCardListModel : public DiffingListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the template chooser")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TemplateIdRole = Qt::UserRole + 1, NameRole, DescriptionRole, IconRole, BadgeRole, TagsRole, ComingSoonRole };

    explicit TemplateCardListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_manifests.size()); }
    void setManifests(const QList<TemplateManifest>& manifests);

signals:
    void countChanged();

private:
    QList<TemplateManifest> m_manifests;
};

} // namespace velmo
