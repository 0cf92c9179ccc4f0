// The stored list of approved devices: each entry that reads must write and
// read back to the same device, dates to the millisecond.
#include "FuzzTarget.h"
#include "relay/DeviceAllowlist.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool sameDevice(const velmo::ApprovedDevice& a, const velmo::ApprovedDevice& b)
{
    return a.deviceId == b.deviceId && a.publicKey == b.publicKey && a.name == b.name && a.approvedAt == b.approvedAt
        && a.lastSeenAt == b.lastSeenAt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    QJsonArray entries = document.array();
    if (document.isObject())
        entries.append(document.object());
    for (const QJsonValue& entry : std::as_const(entries)) {
        const auto device = ApprovedDevice::fromJson(entry.toObject());
        if (!device)
            continue;
        fuzz::require(device->approvedAt.isValid(), "an approval date is valid", bytes);
        const QJsonObject written = device->toJson();
        const auto again = ApprovedDevice::fromJson(written);
        const QByteArray shown = QJsonDocument(written).toJson(QJsonDocument::Compact);
        fuzz::require(again.has_value(), "a written device reads", shown);
        fuzz::require(sameDevice(*again, *device), "a device survives writing", shown);
    }
    return 0;
}
