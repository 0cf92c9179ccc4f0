#pragma once
// Picture bytes a test hands to a decoder: headers that claim more than they hold.
#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

namespace velmo::test {

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    quint32 length = qToBigEndian<quint32>(quint32(data.size()));
    chunk.append(reinterpret_cast<const char*>(&length), 4);
    QByteArray body = QByteArray(type) + data;
    chunk.append(body);
    quint32 crc = qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    chunk.append(reinterpret_cast<const char*>(&crc), 4);
    return chunk;
}

// A PNG header that claims width × height and holds almost no pixel data.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray ihdr;
    quint32 w = qToBigEndian(width), h = qToBigEndian(height);
    ihdr.append(reinterpret_cast<const char*>(&w), 4);
    ihdr.append(reinterpret_cast<const char*>(&h), 4);
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    // One row's worth of compressed data, so the header reads as a whole picture's.
    const QByteArray row = qCompress(QByteArray(5, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", row) + pngChunk("IEND", {});
}

// A GIF header that claims width × height (each at most 65535) and holds one
// pixel's worth of image data.
inline QByteArray gifClaiming(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    const quint16 w = qToLittleEndian(width), h = qToLittleEndian(height);
    gif.append(reinterpret_cast<const char*>(&w), 2).append(reinterpret_cast<const char*>(&h), 2);
    gif.append("\x00\x00\x00", 3);                                  // no global colour table
    gif.append("\x2c\x00\x00\x00\x00", 5);                        // image descriptor at 0,0
    gif.append(reinterpret_cast<const char*>(&w), 2).append(reinterpret_cast<const char*>(&h), 2);
    gif.append("\x00\x02\x02\x44\x01\x00\x3b", 7);              // one code, then the end
    return gif;
}

} // namespace velmo::test
