#pragma once
// The organization templates the template selector offers, one row each, in
// the order discovery gave them. A new list is applied as row changes so the
// selector's delegates and scroll position survive a second discovery.
#include "organization/TemplateManifest.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmo {

class TemplateListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the project panel's view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TemplateIdRole = Qt::UserRole + 1, NameRole, DescriptionRole, SummaryRole, TagsRole, ComingSoonRole };

    explicit TemplateListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_manifests.size()); }
    const QList<TemplateManifest>& manifests() const { return m_manifests; }
    void setManifests(const QList<TemplateManifest>& manifests);
    std::optional<TemplateManifest> manifest(const QString& templateId) const;

    // "3 departments · 12 agents · 4 routines"; empty without stats.
    static QString summary(const TemplateManifest& manifest);

signals:
    void countChanged();

private:
    QList<TemplateManifest> m_manifests;
};

} // namespace velmo
