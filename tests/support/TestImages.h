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

// A GIF whose logical screen is screenWidth × screenHeight with one frame of
// frameWidth × frameHeight at its top left (each side at most 65535), holding
// one pixel's worth of image data. Readers report the frame's size.
inline QByteArray gifWithScreen(quint16 screenWidth, quint16 screenHeight, quint16 frameWidth, quint16 frameHeight)
{
    const auto appendSize = [](QByteArray& gif, quint16 width, quint16 height) {
        const quint16 w = qToLittleEndian(width), h = qToLittleEndian(height);
        gif.append(reinterpret_cast<const char*>(&w), 2).append(reinterpret_cast<const char*>(&h), 2);
    };
    QByteArray gif("GIF89a");
    appendSize(gif, screenWidth, screenHeight);
    gif.append("\x80\x00\x00", 3);                                  // a global colour table of two entries
    gif.append("\x00\x00\x00\xff\xff\xff", 6);                        // black, white
    gif.append("\x2c\x00\x00\x00\x00", 5);                        // image descriptor at 0,0
    appendSize(gif, frameWidth, frameHeight);
    gif.append("\x00\x02\x02\x44\x01\x00\x3b", 7);              // one code, then the end
    return gif;
}

// A GIF header that claims width × height and holds one pixel's worth of image data.
inline QByteArray gifClaiming(quint16 width, quint16 height)
{
    return gifWithScreen(width, height, width, height);
}

} // namespace velmo::test
