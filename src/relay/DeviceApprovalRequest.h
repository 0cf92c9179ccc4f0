#pragma once
// What the pairing prompt shows the user about a phone that asks to connect.
#include <QString>

namespace velmo {

struct DeviceApprovalRequest {
    QString deviceName;  // the name the phone reports for itself, or empty
    QString deviceIdPrefix;
    QString fingerprint; // of the presented key
    QString transport;   // "Local network" or "Cloud relay"
    bool adminMode = false;
    // A known device presenting a new key: the fingerprint of the key it was approved with.
    QString previousFingerprint;

    bool isKeyChange() const { return !previousFingerprint.isEmpty(); }
};

} // namespace velmo
