#pragma once
// The gate in front of the WebSocket handshake: a request is let through only
// when it carries the bridge token and no Origin header (every browser sends
// one, so no web page can open the bridge). Before it, a client may ask the
// bridge to prove that it knows the token (BridgeProof.h).
#include <QByteArray>
#include <QString>

namespace velmo {

enum class HandshakeVerdict {
    incomplete, accepted, proofAsked, tooLarge, originRefused, tokenMissing, tokenWrong, nonceInvalid, proofRepeated
};

struct HandshakeRead {
    HandshakeVerdict verdict = HandshakeVerdict::incomplete;
    // The request's length with its blank line, and a proof request's nonce.
    qsizetype length = 0;
    QByteArray nonce;
};

// Largest handshake request read before the request is refused.
inline constexpr qsizetype kMaxHandshakeBytes = 16 * 1024;

// Looks at the bytes received so far on a new connection; `proofGiven` once
// the connection had its one proof.
HandshakeRead checkHandshake(const QByteArray& received, const QByteArray& expectedToken, bool proofGiven = false);
// The HTTP status line and body sent back for a refusal.
QByteArray refusalResponse(HandshakeVerdict verdict);
QString describe(HandshakeVerdict verdict);

} // namespace velmo
