#include "bridge/BridgeProof.h"

#include <QMessageAuthenticationCode>

#include <algorithm>

namespace velmo {

bool isBridgeNonce(const QByteArray& nonce)
{
    const auto isHexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    return nonce.size() == 64 && std::all_of(nonce.cbegin(), nonce.cend(), isHexDigit);
}

QByteArray bridgeProof(const QByteArray& token, const QByteArray& nonce)
{
    // The label keeps the proof from meaning anything outside this exchange.
    return QMessageAuthenticationCode::hash("velmo-bridge-proof:" + nonce, token, QCryptographicHash::Sha256).toHex();
}

QByteArray bridgeProofResponse(const QByteArray& token, const QByteArray& nonce)
{
    return "HTTP/1.1 200 OK\r\nX-Velmo-Proof: " + bridgeProof(token, nonce)
        + "\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n";
}

} // namespace velmo
