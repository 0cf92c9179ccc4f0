#pragma once
// The settings window's tabs in display order. The Developer tab is present
// only while developer mode is on and comes and goes as a single row.
#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class SettingsViewModel;

struct SettingsTab {
    QString key;
    QString label;
    QString icon;
};

class SettingsTabsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, IconRole };

    explicit SettingsTabsModel(SettingsViewModel* settings, QObject* parent = nullptr);

    static const QList<SettingsTab>& allTabs();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE QString keyAt(int row) const;
    Q_INVOKABLE int indexOf(const QString& key) const;
    Q_INVOKABLE QString labelOf(const QString& key) const;
    QStringList labels() const;

signals:
    void countChanged();

private:
    void followDeveloperMode();

    QPointer<SettingsViewModel> m_settings;
    QList<SettingsTab> m_tabs;
};

} // namespace velmo
