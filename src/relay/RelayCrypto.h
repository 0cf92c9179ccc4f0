#pragma once
// The relay's cryptography over OpenSSL: P-256 ECDSA verification of the
// phone's signatures, strict Base64, secure random challenges and tokens, and
// the short key fingerprint shown when the user approves a device.
#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo {

// Standard Base64 (RFC 4648 section 4) with padding: any other character, a
// length that is not a multiple of 4 or misplaced padding fails. "" gives no bytes.
std::optional<QByteArray> decodeStrictBase64(const QString& text);

// Bytes from the system's secure random source; empty on failure.
QByteArray secureRandomBytes(int count);
// 32 random bytes in standard Base64 (44 characters).
QString makeChallenge();
// Six characters drawn without bias from "ABCDEFGHJKLMNPQRSTUVWXYZ23456789".
QString makeConnectionToken();
// The first 8 bytes of SHA-256 of the key, as colon-separated upper-case hex.
QString keyFingerprint(const QByteArray& publicKey);

class ChallengeVerifier {
public:
    // True when `signature` (Base64 of a DER ECDSA signature) signs the UTF-8
    // bytes of `message` with SHA-256 under `publicKey` (65-byte 0x04 point on
    // P-256). Every failure logs and answers false.
    static bool verify(const QString& message, const QString& signature, const QByteArray& publicKey);
};

} // namespace velmo
