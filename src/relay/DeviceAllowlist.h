#pragma once
// The phones the user approved, by device id and P-256 public key, kept in the
// user defaults as one JSON array under "org.velmo.Velmo.approved-devices".
// Every change is written through at once. Main thread only.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace velmo {

class SettingsStore;

struct ApprovedDevice {
    QString deviceId;
    QByteArray publicKey; // 65-byte uncompressed point
    std::optional<QString> name;
    QDateTime approvedAt;
    std::optional<QDateTime> lastSeenAt;

    QJsonObject toJson() const;
    static std::optional<ApprovedDevice> fromJson(const QJsonObject& object);
};

class DeviceAllowlist : public QObject {
    Q_OBJECT
public:
    static QString storageKey();
    using Clock = std::function<QDateTime()>;

    explicit DeviceAllowlist(SettingsStore& settings, Clock clock = {}, QObject* parent = nullptr);

    void load();
    void save();
    void approve(const QString& deviceId, const QByteArray& publicKey, const std::optional<QString>& name = std::nullopt);
    // Removes the device; its connections are cut off through deviceRevoked.
    void revoke(const QString& deviceId);
    // Empties the list (the settings window's "Revoke All Devices").
    void revokeAll();
    void updateLastSeen(const QString& deviceId);

    const QList<ApprovedDevice>& devices() const { return m_devices; }
    const ApprovedDevice* find(const QString& deviceId) const;
    bool contains(const QString& deviceId) const { return find(deviceId) != nullptr; }
    // The list's clock: when phones are approved and seen.
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

signals:
    void devicesChanged();
    void deviceRevoked(const QString& deviceId);

private:
    SettingsStore& m_settings;
    Clock m_clock;
    QList<ApprovedDevice> m_devices;
};

// The first 8 characters of an id (the whole id when shorter), as log lines show it.
QString idPrefix(const QString& id);

} // namespace velmo
