#pragma once
// A phone's P-256 key pair for tests: the public point as the phone sends it
// and signatures in the forms the phone (and broken phones) make.
#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>

namespace velmo::test {

class PhoneKey {
public:
    PhoneKey() : m_key(EVP_EC_gen("prime256v1"), EVP_PKEY_free) {}

    // The 65-byte uncompressed point.
    QByteArray publicPoint() const
    {
        unsigned char buffer[128];
        size_t length = 0;
        EVP_PKEY_get_octet_string_param(m_key.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, buffer, sizeof buffer, &length);
        return QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(length));
    }
    QString publicKeyBase64() const { return QString::fromLatin1(publicPoint().toBase64()); }

    // DER ECDSA over SHA-256 of the bytes.
    QByteArray signDer(const QByteArray& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get());
        size_t length = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(message.constData());
        EVP_DigestSign(context.get(), nullptr, &length, data, size_t(message.size()));
        QByteArray signature(qsizetype(length), Qt::Uninitialized);
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data, size_t(message.size()));
        signature.resize(qsizetype(length));
        return signature;
    }
    QString sign(const QString& text) const { return QString::fromLatin1(signDer(text.toUtf8()).toBase64()); }

    // The same signature as raw r||s (64 bytes), which the desktop must refuse.
    QString signRaw(const QString& text) const
    {
        const QByteArray der = signDer(text.toUtf8());
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, long(der.size()));
        QByteArray raw(64, '\0');
        BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char*>(raw.data()), 32);
        BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
        ECDSA_SIG_free(sig);
        return QString::fromLatin1(raw.toBase64());
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

} // namespace velmo::test
