#include "onboarding/TemplateCardListModel.h"

#include "onboarding/TemplateCardText.h"

namespace velmo {

TemplateCardListModel::TemplateCardListModel(QObject* parent)
    : DiffingListModel(parent)
{
}

int TemplateCardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TemplateCardListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TemplateManifest& manifest = m_manifests.at(index.row());
    switch (role) {
    case TemplateIdRole: return manifest.id;
    case Qt::DisplayRole:
    case NameRole: return manifest.name;
    case DescriptionRole: return manifest.description;
    case IconRole: return manifest.icon;
    case BadgeRole: return templateCardBadge(manifest);
    case TagsRole: return templateCardTags(manifest);
    case ComingSoonRole: return manifest.comingSoon;
    }
    return {};
}

QHash<int, QByteArray> TemplateCardListModel::roleNames() const
{
    return {{TemplateIdRole, "templateId"}, {NameRole, "name"}, {DescriptionRole, "description"},
            {IconRole, "symbol"}, {BadgeRole, "badge"}, {TagsRole, "tags"}, {ComingSoonRole, "comingSoon"}};
}

void TemplateCardListModel::setManifests(const QList<TemplateManifest>& manifests)
{
    const int oldCount = count();
    applyRows(m_manifests, manifests);
    if (count() != oldCount)
        emit countChanged();
}

} // namespace velmo
