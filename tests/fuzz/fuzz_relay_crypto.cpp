// The relay's checks of what a phone sends: strict Base64, request times,
// key fingerprints and signature verification. The input is up to three
// lines: a signature, a public key (Base64) and the signed text.
#include "FuzzTarget.h"
#include "relay/RelayCrypto.h"
#include "relay/ReplayCache.h"

#include <QList>

namespace {

using velmo::fuzz::require;

void checkBase64(const QString& text)
{
    const auto decoded = velmo::decodeStrictBase64(text);
    if (!decoded)
        return;
    const qsizetype padding = text.endsWith(QLatin1String("==")) ? 2 : text.endsWith(QLatin1Char('=')) ? 1 : 0;
    require(decoded->size() == text.size() / 4 * 3 - padding, "strict Base64 decodes to its length", text.toUtf8());
    require(velmo::decodeStrictBase64(QString::fromLatin1(decoded->toBase64())) == decoded, "strict Base64 reads its own output",
            text.toUtf8());
}

void checkTimestamp(const QString& text)
{
    const auto at = velmo::parseRelayTimestamp(text);
    if (!at)
        return;
    require(at->isValid() && at->timeSpec() == Qt::UTC, "a request time is a valid UTC time", text.toUtf8());
    const auto again = velmo::parseRelayTimestamp(at->toString(Qt::ISODate));
    require(again == at, "a request time reads its own form", text.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        checkBase64(line);
        checkTimestamp(line);
    }
    const QString signature = lines.value(0);
    const QByteArray key = decodeStrictBase64(lines.value(1)).value_or(lines.value(1).toUtf8());
    require(keyFingerprint(key).size() == 23, "a fingerprint is 8 bytes in hex");
    ChallengeVerifier::verify(lines.mid(2).join(QLatin1Char('\n')), signature, key);
    return 0;
}
