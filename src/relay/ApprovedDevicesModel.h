#pragma once
// The approved phones as the Mobile tab lists them, kept in step with the
// allow-list by row diffs keyed by device id. "Last seen" counts from the
// allow-list's clock at the last refresh: the tab refreshes as it shows and
// while it stays open.
#include "core/KeyedRows.h"

#include <QDateTime>

namespace velmo {

class DeviceAllowlist;
struct ApprovedDevice;

struct ApprovedDeviceRow {
    QString key; // device id
    QString displayName; // the phone's name, "iPhone" when it sent none
    QString idText;      // "1A2B3C4D...": the id's first 8 characters
    QString fingerprint;
    QString lastSeenText; // "Last seen: 3 hours ago"; empty when never seen
    bool operator==(const ApprovedDeviceRow&) const = default;
};

class ApprovedDevicesModel : public KeyedRows<ApprovedDeviceRow> {
    Q_OBJECT
public:
    enum Role { deviceIdRole = Qt::UserRole + 1, displayNameRole, idTextRole, fingerprintRole, lastSeenRole };

    explicit ApprovedDevicesModel(DeviceAllowlist* allowlist, QObject* parent = nullptr);

    // A row as the list shows it; "Last seen" counts from `now`.
    static ApprovedDeviceRow rowFor(const ApprovedDevice& device, const QDateTime& now);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Works every row out again from the allow-list, "Last seen" from now.
    void refresh();

private:
    DeviceAllowlist* m_allowlist;
};

} // namespace velmo
