#include "bridge/HandshakeCheck.h"

#include "bridge/BridgeProof.h"
#include "bridge/BridgeToken.h"

#include <QList>

namespace velmo {

namespace {

bool asksForProof(const QByteArray& requestLine)
{
    const QList<QByteArray> parts = requestLine.trimmed().split(' ');
    return parts.size() == 3 && parts.at(0) == "GET" && parts.at(1) == kBridgeProofPath;
}

} // namespace

HandshakeRead checkHandshake(const QByteArray& received, const QByteArray& expectedToken, bool proofGiven)
{
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return {received.size() > kMaxHandshakeBytes ? HandshakeVerdict::tooLarge : HandshakeVerdict::incomplete};
    if (end > kMaxHandshakeBytes)
        return {HandshakeVerdict::tooLarge};

    std::optional<QByteArray> token;
    QByteArray nonce;
    const QList<QByteArray> lines = received.left(end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // line 0 is the request line
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "origin" || name == "sec-websocket-origin")
            return {HandshakeVerdict::originRefused};
        if (name == "x-velmo-token")
            token = line.mid(colon + 1).trimmed();
        else if (name == "x-velmo-nonce")
            nonce = line.mid(colon + 1).trimmed();
    }
    const qsizetype length = end + 4;
    if (asksForProof(lines.value(0))) {
        // One proof a connection: the bridge is no oracle to loop on.
        if (proofGiven)
            return {HandshakeVerdict::proofRepeated};
        if (!isBridgeNonce(nonce))
            return {HandshakeVerdict::nonceInvalid};
        return {HandshakeVerdict::proofAsked, length, nonce};
    }
    if (!token)
        return {HandshakeVerdict::tokenMissing};
    return {BridgeToken::matches(expectedToken, *token) ? HandshakeVerdict::accepted : HandshakeVerdict::tokenWrong, length};
}

QByteArray refusalResponse(HandshakeVerdict verdict)
{
    QByteArray status;
    switch (verdict) {
    case HandshakeVerdict::tooLarge: status = "431 Request Header Fields Too Large"; break;
    case HandshakeVerdict::originRefused: status = "403 Forbidden"; break;
    case HandshakeVerdict::tokenMissing:
    case HandshakeVerdict::tokenWrong: status = "401 Unauthorized"; break;
    case HandshakeVerdict::nonceInvalid:
    case HandshakeVerdict::proofRepeated:
    case HandshakeVerdict::incomplete:
    case HandshakeVerdict::proofAsked:
    case HandshakeVerdict::accepted: status = "400 Bad Request"; break;
    }
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

QString describe(HandshakeVerdict verdict)
{
    switch (verdict) {
    case HandshakeVerdict::incomplete: return QStringLiteral("handshake incomplete");
    case HandshakeVerdict::accepted: return QStringLiteral("handshake accepted");
    case HandshakeVerdict::proofAsked: return QStringLiteral("proof of the bridge token asked");
    case HandshakeVerdict::nonceInvalid: return QStringLiteral("proof request without a valid nonce refused");
    case HandshakeVerdict::proofRepeated: return QStringLiteral("second proof request on one connection refused");
    case HandshakeVerdict::tooLarge: return QStringLiteral("handshake too large");
    case HandshakeVerdict::originRefused: return QStringLiteral("handshake with an Origin header refused");
    case HandshakeVerdict::tokenMissing: return QStringLiteral("handshake without a bridge token refused");
    case HandshakeVerdict::tokenWrong: return QStringLiteral("handshake with a wrong bridge token refused");
    }
    return {};
}

} // namespace velmo
