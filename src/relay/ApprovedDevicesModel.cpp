#include "relay/ApprovedDevicesModel.h"

#include "relay/DeviceAllowlist.h"
#include "relay/RelayCrypto.h"

namespace velmo {

ApprovedDevicesModel::ApprovedDevicesModel(DeviceAllowlist* allowlist, QObject* parent)
    : KeyedRows<ApprovedDeviceRow>(parent), m_allowlist(allowlist)
{
    connect(allowlist, &DeviceAllowlist::devicesChanged, this, &ApprovedDevicesModel::refresh);
    refresh();
}

void ApprovedDevicesModel::refresh()
{
    QList<ApprovedDeviceRow> rows;
    for (const ApprovedDevice& device : m_allowlist->devices()) {
        const QString name = device.name.value_or(QStringLiteral("Device %1\u2026").arg(idPrefix(device.deviceId)));
        const QString seen = device.lastSeenAt ? QStringLiteral("Last seen ") + device.lastSeenAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                               : QStringLiteral("Never seen");
        rows.append({device.deviceId, name, keyFingerprint(device.publicKey), seen});
    }
    applyRows(std::move(rows));
}

QVariant ApprovedDevicesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size())
        return {};
    const ApprovedDeviceRow& row = rows().at(index.row());
    switch (role) {
    case deviceIdRole: return row.key;
    case displayNameRole: return row.displayName;
    case fingerprintRole: return row.fingerprint;
    case lastSeenRole: return row.lastSeenText;
    default: return {};
    }
}

QHash<int, QByteArray> ApprovedDevicesModel::roleNames() const
{
    return {{deviceIdRole, "deviceId"}, {displayNameRole, "displayName"}, {fingerprintRole, "fingerprint"}, {lastSeenRole, "lastSeen"}};
}

} // namespace velmo
