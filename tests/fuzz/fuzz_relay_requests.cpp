// The phone's JSON-RPC requests as either transport reads them: what decodes
// must encode and decode again to an equal request, and the method and
// parameter lookups must hold on anything.
#include "FuzzTarget.h"
#include "relay/MobileRPC.h"
#include "relay/MobileRelayMethod.h"

#include <QJsonDocument>

namespace {

using velmo::fuzz::require;

bool sameRequest(const velmo::MobileRPCRequest& a, const velmo::MobileRPCRequest& b)
{
    return a.jsonrpc == b.jsonrpc && a.method == b.method && a.params == b.params && a.id == b.id && a.sig == b.sig && a.ts == b.ts
        && a.deviceId == b.deviceId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QString error;
    const auto request = MobileRPCRequest::decode(bytes, &error);
    if (!request) {
        require(!error.isEmpty(), "a refused request says why", bytes);
        // Refusals are answered with this, whatever came in.
        require(!MobileRPCResponse::failure(QStringLiteral("unknown"), RelayError::parseError, error).encode().isEmpty(),
                "a refusal encodes");
        return 0;
    }
    const QByteArray encoded = QJsonDocument(request->toJson()).toJson(QJsonDocument::Compact);
    const auto again = MobileRPCRequest::decode(encoded);
    require(again.has_value(), "an encoded request decodes", encoded);
    require(sameRequest(*again, *request), "a request survives encoding", encoded);
    mobileRelayMethodFromRaw(request->method);
    if (request->params) {
        for (const QString& key : request->params->keys())
            require(request->stringParam(key).has_value() == request->params->value(key).isString(),
                    "a parameter counts only as text", key.toUtf8());
    }
    const QByteArray answer = MobileRPCResponse::failure(request->id, RelayError::internalError, QStringLiteral("x")).encode();
    require(QJsonDocument::fromJson(answer).object().value(QLatin1String("id")).toString() == request->id, "the answer carries the id",
            answer);
    return 0;
}
