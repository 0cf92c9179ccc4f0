#include "core/RecordId.h"

#include <QRandomGenerator>

namespace velmo {

QUuid newRecordUuid()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    auto* bytes = reinterpret_cast<uchar*>(words);
    bytes[6] = uchar((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uchar((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

QString newRecordIdText(bool upperCase)
{
    QByteArray text = newRecordUuid().toByteArray(QUuid::WithoutBraces);
    // Upper-cased as ASCII bytes: QString::toUpper would consult the Unicode tables.
    return QString::fromLatin1(upperCase ? text.toUpper() : text);
}

} // namespace velmo
