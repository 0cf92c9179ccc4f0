#pragma once
// The approved phones as the Mobile tab lists them, kept in step with the
// allow-list by row diffs keyed by device id.
#include "core/KeyedRows.h"

namespace velmo {

class DeviceAllowlist;

struct ApprovedDeviceRow {
    QString key; // device id
    QString displayName;
    QString fingerprint;
    QString lastSeenText;
    bool operator==(const ApprovedDeviceRow&) const = default;
};

class ApprovedDevicesModel : public KeyedRows<ApprovedDeviceRow> {
    Q_OBJECT
public:
    enum Role { deviceIdRole = Qt::UserRole + 1, displayNameRole, fingerprintRole, lastSeenRole };

    explicit ApprovedDevicesModel(DeviceAllowlist* allowlist, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh();
    DeviceAllowlist* m_allowlist;
};

} // namespace velmo
