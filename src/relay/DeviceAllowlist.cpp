#include "relay/DeviceAllowlist.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "relay/RelayCrypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace velmo {
namespace {

// Dates count seconds since 2001-01-01T00:00:00Z, with fractions.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

double toReferenceSeconds(const QDateTime& at)
{
    return double(referenceDate().msecsTo(at)) / 1000.0;
}

// About 10,000 years either side: far beyond any real date, and small enough
// that the milliseconds stay exact in a double and fit in 64 bits.
constexpr double kMaxReferenceSeconds = 3.2e11;

// Nothing for a date no clock made (not finite or out of range), so the
// conversion to whole milliseconds is always defined.
std::optional<QDateTime> fromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxReferenceSeconds)
        return std::nullopt;
    return referenceDate().addMSecs(std::llround(seconds * 1000.0));
}

} // namespace

QString idPrefix(const QString& id)
{
    return id.left(8);
}

QJsonObject ApprovedDevice::toJson() const
{
    QJsonObject object{{QStringLiteral("deviceId"), deviceId},
                       {QStringLiteral("publicKey"), QString::fromLatin1(publicKey.toBase64())},
                       {QStringLiteral("approvedAt"), toReferenceSeconds(approvedAt)}};
    if (name)
        object.insert(QStringLiteral("name"), *name);
    if (lastSeenAt)
        object.insert(QStringLiteral("lastSeenAt"), toReferenceSeconds(*lastSeenAt));
    return object;
}

std::optional<ApprovedDevice> ApprovedDevice::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("deviceId"));
    const QJsonValue key = object.value(QStringLiteral("publicKey"));
    const QJsonValue approved = object.value(QStringLiteral("approvedAt"));
    if (!id.isString() || !key.isString() || !approved.isDouble())
        return std::nullopt;
    const auto keyBytes = decodeStrictBase64(key.toString());
    if (!keyBytes)
        return std::nullopt;
    const auto approvedAt = fromReferenceSeconds(approved.toDouble());
    if (!approvedAt)
        return std::nullopt;
    ApprovedDevice device{id.toString(), *keyBytes, std::nullopt, *approvedAt, std::nullopt};
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (name.isString())
        device.name = name.toString();
    else if (!name.isUndefined() && !name.isNull())
        return std::nullopt;
    const QJsonValue seen = object.value(QStringLiteral("lastSeenAt"));
    if (seen.isDouble()) {
        device.lastSeenAt = fromReferenceSeconds(seen.toDouble());
        if (!device.lastSeenAt)
            return std::nullopt;
    } else if (!seen.isUndefined() && !seen.isNull()) {
        return std::nullopt;
    }
    return device;
}

QString DeviceAllowlist::storageKey()
{
    return QLatin1String(kBundleIdentifier) + QStringLiteral(".approved-devices");
}

DeviceAllowlist::DeviceAllowlist(SettingsStore& settings, Clock clock, QObject* parent)
    : QObject(parent), m_settings(settings), m_clock(std::move(clock))
{
}

void DeviceAllowlist::load()
{
    const auto stored = m_settings.dataValue(storageKey());
    if (!stored)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*stored, &error);
    QList<ApprovedDevice> devices;
    QString failure = error.error != QJsonParseError::NoError ? error.errorString()
        : !document.isArray() ? QStringLiteral("the stored value is not an array") : QString();
    if (failure.isEmpty()) {
        for (const QJsonValue& entry : document.array()) {
            const auto device = ApprovedDevice::fromJson(entry.toObject());
            if (!device) {
                failure = QStringLiteral("an entry is not a device");
                break;
            }
            devices.append(*device);
        }
    }
    if (!failure.isEmpty()) {
        m_devices.clear();
        logError(relay) << QStringLiteral("allowlist: failed to load approved devices: ") + failure;
    } else {
        m_devices = devices;
        logInfo(relay) << QStringLiteral("allowlist: loaded %1 approved device(s)").arg(m_devices.size());
    }
    emit devicesChanged();
}

void DeviceAllowlist::save()
{
    QJsonArray array;
    for (const ApprovedDevice& device : m_devices)
        array.append(device.toJson());
    m_settings.setValue(storageKey(), QJsonDocument(array).toJson(QJsonDocument::Compact));
}

const ApprovedDevice* DeviceAllowlist::find(const QString& deviceId) const
{
    for (const ApprovedDevice& device : m_devices) {
        if (device.deviceId == deviceId)
            return &device;
    }
    return nullptr;
}

void DeviceAllowlist::approve(const QString& deviceId, const QByteArray& publicKey, const std::optional<QString>& name)
{
    const QDateTime at = now();
    auto existing = std::find_if(m_devices.begin(), m_devices.end(),
                                 [&](const ApprovedDevice& d) { return d.deviceId == deviceId; });
    if (existing != m_devices.end()) {
        existing->publicKey = publicKey;
        if (name)
            existing->name = name;
        existing->lastSeenAt = at;
    } else {
        m_devices.append(ApprovedDevice{deviceId, publicKey, name, at, at});
    }
    save();
    logInfo(relay) << QStringLiteral("allowlist: device approved: ") + idPrefix(deviceId) + QStringLiteral("...");
    emit devicesChanged();
}

void DeviceAllowlist::revoke(const QString& deviceId)
{
    m_devices.removeIf([&](const ApprovedDevice& d) { return d.deviceId == deviceId; });
    save();
    logInfo(relay) << QStringLiteral("allowlist: device revoked: ") + idPrefix(deviceId) + QStringLiteral("...");
    emit devicesChanged();
    emit deviceRevoked(deviceId);
}

void DeviceAllowlist::revokeAll()
{
    const QList<ApprovedDevice> removed = m_devices;
    m_devices.clear();
    save();
    logInfo(relay) << QStringLiteral("allowlist: all devices revoked");
    emit devicesChanged();
    for (const ApprovedDevice& device : removed)
        emit deviceRevoked(device.deviceId);
}

void DeviceAllowlist::updateLastSeen(const QString& deviceId)
{
    for (ApprovedDevice& device : m_devices) {
        if (device.deviceId == deviceId) {
            device.lastSeenAt = now();
            save();
            emit devicesChanged();
            return;
        }
    }
}

} // namespace velmo
