#include "core/RecordId.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <array>
#include <cstring>
#include <mutex>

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

// The 16 bytes of a version-7 UUID: milliseconds since the epoch, then a
// counter that orders ids made within one millisecond, then random bits.
// Ids made by this process only ever increase, even if the clock steps back.
std::array<uchar, 16> timeOrderedUuidBytes()
{
    static std::mutex mutex;
    static qint64 lastMillis = 0;
    static int counter = 0;
    qint64 millis = QDateTime::currentMSecsSinceEpoch();
    {
        std::lock_guard lock(mutex);
        if (millis > lastMillis) {
            lastMillis = millis;
            counter = 0;
        } else if (++counter > 0x0FFF) {
            ++lastMillis; // the counter ran out: borrow the next millisecond
            counter = 0;
        }
        millis = lastMillis;
    }
    auto bytes = randomUuidBytes();
    for (int i = 0; i < 6; ++i)
        bytes[size_t(i)] = uchar(millis >> (8 * (5 - i)));
    bytes[6] = uchar(0x70 | ((counter >> 8) & 0x0F)); // version 7
    bytes[7] = uchar(counter & 0xFF);
    return bytes;
}

QString idText(const std::array<uchar, 16>& bytes, bool upperCase)
{
    // Written digit by digit: ids are made for every message and record.
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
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

} // namespace

QUuid newRecordUuid()
{
    const auto bytes = randomUuidBytes();
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

QString newRecordIdText(bool upperCase)
{
    return idText(randomUuidBytes(), upperCase);
}

QString newTimeOrderedIdText(bool upperCase)
{
    return idText(timeOrderedUuidBytes(), upperCase);
}

} // namespace velmo
