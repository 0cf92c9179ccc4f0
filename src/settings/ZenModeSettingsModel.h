#pragma once
// The Zen Mode settings tab: the video picker over the catalogue, and the
// button that toggles zen mode. A new choice is stored and announced; picking
// the chosen video again does nothing.
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class SettingsStore;

class ZenModeSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList titles READ titles CONSTANT)
    Q_PROPERTY(QString selectedVideoId READ selectedVideoId NOTIFY selectedVideoIdChanged)
    // The picker's row; -1 when the stored id is not in the catalogue.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedVideoIdChanged)

public:
    // The app's settings unless given others.
    explicit ZenModeSettingsModel(QObject* parent = nullptr);
    explicit ZenModeSettingsModel(SettingsStore* settings, QObject* parent = nullptr);

    QStringList titles() const;
    QString selectedVideoId() const { return m_selectedVideoId; }
    int selectedIndex() const;

    Q_INVOKABLE void selectIndex(int index);
    void setSelectedVideoId(const QString& id);
    Q_INVOKABLE void toggleZenMode();

signals:
    void selectedVideoIdChanged();

private:
    SettingsStore* m_settings;
    QString m_selectedVideoId;
};

} // namespace velmo
