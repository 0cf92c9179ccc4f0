#pragma once
// What the pairing prompt shows the user about a phone that asks to connect.
#include <QString>

namespace velmo {

struct DeviceApprovalRequest {
    QString deviceName;  // the phone's name as sent, or empty
    QString deviceIdPrefix;
    QString fingerprint; // of the presented key
    QString transport;   // "Local network" or "Cloud relay"
    bool adminMode = false;
};

} // namespace velmo
