#include "relay/RelayCrypto.h"

#include "core/Log.h"

#include <QCryptographicHash>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

namespace velmo {
namespace {

constexpr int kChallengeBytes = 32;
constexpr int kTokenLength = 6;
constexpr int kPointBytes = 65;
const char kTokenAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct ParamBldFree {
    void operator()(OSSL_PARAM_BLD* bld) const { OSSL_PARAM_BLD_free(bld); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};

QString lastOpenSslError(const QString& fallback)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return fallback;
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

// An EC public key on P-256 from the uncompressed X9.63 point.
std::unique_ptr<EVP_PKEY, PkeyFree> importPublicKey(const QByteArray& point, QString& error)
{
    if (point.size() != kPointBytes || point.at(0) != '\x04') {
        error = QStringLiteral("not a 65-byte uncompressed P-256 point");
        return nullptr;
    }
    std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> builder(OSSL_PARAM_BLD_new());
    if (!builder || !OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0)
        || !OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(), size_t(point.size()))) {
        error = lastOpenSslError(QStringLiteral("unknown"));
        return nullptr;
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0
        || EVP_PKEY_fromdata(context.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
        error = lastOpenSslError(QStringLiteral("unknown"));
        return nullptr;
    }
    std::unique_ptr<EVP_PKEY, PkeyFree> key(raw);
    // fromdata does not prove the point lies on the curve; the public check does.
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1) {
        error = lastOpenSslError(QStringLiteral("point is not on the curve"));
        return nullptr;
    }
    return key;
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const qsizetype padStart = text.indexOf(QLatin1Char('='));
    if (padStart >= 0 && padStart < text.size() - 2)
        return std::nullopt; // at most two padding characters, only at the end
    if (padStart >= 0 && text.mid(padStart).count(QLatin1Char('=')) != text.size() - padStart)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool alphabet = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('/');
        if (!alphabet && !(c == QLatin1Char('=') && i >= padStart && padStart >= 0))
            return std::nullopt;
    }
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        return {};
    return bytes;
}

QString makeChallenge()
{
    return QString::fromLatin1(secureRandomBytes(kChallengeBytes).toBase64());
}

QString makeConnectionToken()
{
    QString token;
    while (token.size() < kTokenLength) {
        const QByteArray draw = secureRandomBytes(1);
        if (draw.isEmpty())
            continue;
        // 32 divides 256, so the low five bits are uniform over the alphabet.
        token.append(QLatin1Char(kTokenAlphabet[uchar(draw.at(0)) % 32]));
    }
    return token;
}

QString keyFingerprint(const QByteArray& publicKey)
{
    return QString::fromLatin1(QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).left(8).toHex(':').toUpper());
}

bool ChallengeVerifier::verify(const QString& message, const QString& signature, const QByteArray& publicKey)
{
    const QByteArray messageBytes = message.toUtf8();
    const auto signatureBytes = decodeStrictBase64(signature);
    if (!signatureBytes) {
        logWarning(relay) << QStringLiteral("challenge: failed to decode challenge or signature");
        return false;
    }
    QString error;
    const auto key = importPublicKey(publicKey, error);
    if (!key) {
        logError(relay) << QStringLiteral("challenge: failed to create public key from data: ") + error;
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    const auto* data = reinterpret_cast<const unsigned char*>(messageBytes.constData());
    const auto* sig = reinterpret_cast<const unsigned char*>(signatureBytes->constData());
    const int verified = context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
        ? EVP_DigestVerify(context.get(), sig, size_t(signatureBytes->size()), data, size_t(messageBytes.size()))
        : -1;
    if (verified != 1) {
        logWarning(relay) << QStringLiteral("challenge: signature verification failed: ")
                + lastOpenSslError(QStringLiteral("invalid signature"));
        return false;
    }
    return true;
}

} // namespace velmo
