#include "relay/ApprovedDevicesModel.h"

#include "core/RelativeDate.h"
#include "relay/DeviceApprovalPrompt.h"
#include "relay/DeviceAllowlist.h"
#include "relay/RelayCrypto.h"

namespace velmo {

ApprovedDevicesModel::ApprovedDevicesModel(DeviceAllowlist* allowlist, QObject* parent)
    : KeyedRows<ApprovedDeviceRow>(parent), m_allowlist(allowlist)
{
    connect(allowlist, &DeviceAllowlist::devicesChanged, this, &ApprovedDevicesModel::refresh);
    refresh();
}

ApprovedDeviceRow ApprovedDevicesModel::rowFor(const ApprovedDevice& device, const QDateTime& now)
{
    // The allow-list's clock is UTC; a date a week or more back is the user's own.
    const QString seen = device.lastSeenAt
        ? QStringLiteral("Last seen: ")
            + relativeDateText(*device.lastSeenAt, now.toLocalTime(), RelativeDateStyle::named)
        : QString();
    // The name as the approval prompt showed it.
    const QString name = DeviceApprovalPrompt::shownName(device.name.value_or(QString()));
    return {device.deviceId, name.isEmpty() ? QStringLiteral("iPhone") : name,
        idPrefix(device.deviceId) + QStringLiteral("..."), keyFingerprint(device.publicKey), seen};
}

void ApprovedDevicesModel::refresh()
{
    const QDateTime now = m_allowlist->now();
    QList<ApprovedDeviceRow> rows;
    for (const ApprovedDevice& device : m_allowlist->devices())
        rows.append(rowFor(device, now));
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
    case idTextRole: return row.idText;
    case fingerprintRole: return row.fingerprint;
    case lastSeenRole: return row.lastSeenText;
    default: return {};
    }
}

QHash<int, QByteArray> ApprovedDevicesModel::roleNames() const
{
    return {{deviceIdRole, "deviceId"}, {displayNameRole, "displayName"}, {idTextRole, "idText"},
        {fingerprintRole, "fingerprint"}, {lastSeenRole, "lastSeen"}};
}

} // namespace velmo
