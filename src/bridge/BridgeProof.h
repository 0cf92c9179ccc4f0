#pragma once
// How the bridge proves to a client that it is this user's app before the
// client sends the token: the client asks "GET /velmo-bridge-proof" with a
// fresh nonce in X-Velmo-Nonce, and the bridge answers the HMAC-SHA256 of
// the nonce keyed with the token in X-Velmo-Proof, on the same connection
// that then carries the WebSocket handshake. A listener that does not know
// the token cannot answer, and the client sends it nothing more.
#include <QByteArray>
#include <optional>

namespace velmo {

inline constexpr char kBridgeProofPath[] = "/velmo-bridge-proof";

// 64 hexadecimal digits, as the client draws them.
bool isBridgeNonce(const QByteArray& nonce);
// Lowercase hexadecimal HMAC-SHA256 over "velmo-bridge-proof:" and the nonce.
QByteArray bridgeProof(const QByteArray& token, const QByteArray& nonce);
// The reply to a proof request.
QByteArray bridgeProofResponse(const QByteArray& token, const QByteArray& nonce);

} // namespace velmo
