// Frames from the cloud relay: the frame itself, and the phone's request a
// "message" frame carries. A frame that decodes has a text type; a carried
// request that decodes encodes and decodes again to the same request.
#include "FuzzTarget.h"
#include "relay/CloudRelayClient.h"
#include "relay/MobileRPC.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto frame = CloudRelayClient::decodeFrame(bytes);
    if (!frame)
        return 0;
    fuzz::require(frame->value(QLatin1String("type")).isString(), "a frame has a text type", bytes);
    const QJsonValue payload = frame->value(QLatin1String("payload"));
    if (!payload.isObject())
        return 0;
    const auto request = MobileRPCRequest::fromJson(payload.toObject());
    if (!request)
        return 0;
    const auto again = MobileRPCRequest::fromJson(request->toJson());
    fuzz::require(again && again->id == request->id && again->method == request->method && again->params == request->params
                      && again->sig == request->sig && again->ts == request->ts && again->deviceId == request->deviceId,
                  "a carried request survives encoding", bytes);
    return 0;
}
