#include "shell/TemplateListModel.h"

#include "core/Plural.h"

namespace velmo {

TemplateListModel::TemplateListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int TemplateListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TemplateManifest& manifest = m_manifests.at(index.row());
    switch (role) {
    case TemplateIdRole: return manifest.id;
    case Qt::DisplayRole:
    case NameRole: return manifest.name;
    case DescriptionRole: return manifest.description;
    case SummaryRole: return summary(manifest);
    case TagsRole: return manifest.tags.value_or(QStringList()).join(QStringLiteral(", "));
    case ComingSoonRole: return manifest.comingSoon;
    }
    return {};
}

QHash<int, QByteArray> TemplateListModel::roleNames() const
{
    return {{TemplateIdRole, "templateId"}, {NameRole, "name"}, {DescriptionRole, "description"},
            {SummaryRole, "summary"}, {TagsRole, "tags"}, {ComingSoonRole, "comingSoon"}};
}

void TemplateListModel::setManifests(const QList<TemplateManifest>& manifests)
{
    const int oldCount = count();
    const int newCount = static_cast<int>(manifests.size());
    const int common = std::min(oldCount, newCount);
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_manifests.resize(newCount);
        endRemoveRows();
    }
    for (int row = 0; row < common; ++row) {
        if (m_manifests.at(row) == manifests.at(row))
            continue;
        m_manifests[row] = manifests.at(row);
        emit dataChanged(index(row), index(row));
    }
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_manifests.append(manifests.mid(oldCount));
        endInsertRows();
    }
    if (newCount != oldCount)
        emit countChanged();
}

std::optional<TemplateManifest> TemplateListModel::manifest(const QString& templateId) const
{
    for (const TemplateManifest& manifest : m_manifests) {
        if (manifest.id == templateId)
            return manifest;
    }
    return std::nullopt;
}

QString TemplateListModel::summary(const TemplateManifest& manifest)
{
    if (!manifest.stats)
        return {};
    const TemplateStats& stats = *manifest.stats;
    return QStringList{countedNoun(stats.departmentCount, QStringLiteral("department")),
                       countedNoun(stats.agentCount, QStringLiteral("agent")),
                       countedNoun(stats.routineCount, QStringLiteral("routine"))}
        .join(QStringLiteral(" \u00b7 "));
}

} // namespace velmo
