#include "core/RecordId.h"

#include <QRandomGenerator>
#include <array>
#include <cstring>

namespace velmo {

namespace {

// The 16 bytes of a random version-4 UUID in RFC 4122 order.
std::array<uchar, 16> randomUuidBytes()
{
    std::array<quint32, 4> words;
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    std::array<uchar, 16> bytes;
    std::memcpy(bytes.data(), words.data(), bytes.size());
    bytes[6] = uchar((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uchar((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return bytes;
}

} // namespace

QUuid newRecordUuid()
{
    const auto bytes = randomUuidBytes();
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

QString newRecordIdText(bool upperCase)
{
    // Written digit by digit: ids are made for every message and record.
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    const auto bytes = randomUuidBytes();
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace velmo
