#pragma once
// The gate in front of the WebSocket handshake: a request is let through only
// when it carries the bridge token and no Origin header (every browser sends
// one, so no web page can open the bridge).
#include <QByteArray>
#include <QString>

namespace velmo {

enum class HandshakeVerdict { incomplete, accepted, tooLarge, originRefused, tokenMissing, tokenWrong };

// Largest handshake request read before the request is refused.
inline constexpr qsizetype kMaxHandshakeBytes = 16 * 1024;

// Looks at the bytes received so far on a new connection.
HandshakeVerdict checkHandshake(const QByteArray& received, const QByteArray& expectedToken);
// The HTTP status line and body sent back for a refusal.
QByteArray refusalResponse(HandshakeVerdict verdict);
QString describe(HandshakeVerdict verdict);

} // namespace velmo
