#include "settings/SettingsTabsModel.h"

#include "settings/SettingsViewModel.h"

namespace velmo {

namespace {
const QString kDeveloper = QStringLiteral("developer");
}

const QList<SettingsTab>& SettingsTabsModel::allTabs()
{
    static const QList<SettingsTab> tabs{
        {QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gear")},
        {QStringLiteral("aiProvider"), QStringLiteral("AI Provider"), QStringLiteral("cpu")},
        {QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("person.badge.shield.checkmark")},
        {QStringLiteral("layout"), QStringLiteral("Layout"), QStringLiteral("rectangle.split.2x1")},
        {QStringLiteral("meetings"), QStringLiteral("Meetings"), QStringLiteral("mic.badge.plus")},
        {QStringLiteral("hotkey"), QStringLiteral("Hotkey"), QStringLiteral("keyboard")},
        {QStringLiteral("zenMode"), QStringLiteral("Zen Mode"), QStringLiteral("sparkles.tv")},
        {QStringLiteral("mobile"), QStringLiteral("Mobile"), QStringLiteral("iphone")},
        {kDeveloper, QStringLiteral("Developer"), QStringLiteral("hammer")},
        {QStringLiteral("about"), QStringLiteral("About"), QStringLiteral("info.circle")},
    };
    return tabs;
}

SettingsTabsModel::SettingsTabsModel(SettingsViewModel* settings, QObject* parent)
    : QAbstractListModel(parent), m_settings(settings)
{
    for (const SettingsTab& tab : allTabs()) {
        if (tab.key != kDeveloper || (settings && settings->developerMode()))
            m_tabs.append(tab);
    }
    if (settings)
        connect(settings, &SettingsViewModel::forwardedChanged, this, &SettingsTabsModel::followDeveloperMode);
}

// Inserts or removes the one Developer row at its place in the table.
void SettingsTabsModel::followDeveloperMode()
{
    const bool wanted = m_settings && m_settings->developerMode();
    const int present = indexOf(kDeveloper);
    if (wanted == (present >= 0))
        return;
    if (!wanted) {
        beginRemoveRows({}, present, present);
        m_tabs.removeAt(present);
        endRemoveRows();
    } else {
        const int row = indexOf(QStringLiteral("about"));
        const int at = row >= 0 ? row : int(m_tabs.size());
        beginInsertRows({}, at, at);
        for (const SettingsTab& tab : allTabs()) {
            if (tab.key == kDeveloper)
                m_tabs.insert(at, tab);
        }
        endInsertRows();
    }
    emit countChanged();
}

int SettingsTabsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_tabs.size()); }

QVariant SettingsTabsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SettingsTab& tab = m_tabs.at(index.row());
    switch (role) {
    case KeyRole: return tab.key;
    case Qt::DisplayRole:
    case LabelRole: return tab.label;
    case IconRole: return tab.icon;
    }
    return {};
}

QHash<int, QByteArray> SettingsTabsModel::roleNames() const
{
    return {{KeyRole, "key"}, {LabelRole, "label"}, {IconRole, "symbol"}};
}

QString SettingsTabsModel::keyAt(int row) const { return row >= 0 && row < m_tabs.size() ? m_tabs.at(row).key : QString(); }

int SettingsTabsModel::indexOf(const QString& key) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).key == key)
            return i;
    }
    return -1;
}

QString SettingsTabsModel::labelOf(const QString& key) const
{
    const int row = indexOf(key);
    return row >= 0 ? m_tabs.at(row).label : QString();
}

QStringList SettingsTabsModel::labels() const
{
    QStringList list;
    for (const SettingsTab& tab : m_tabs)
        list.append(tab.label);
    return list;
}

} // namespace velmo
