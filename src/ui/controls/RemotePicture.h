#pragma once
// Turns the bytes of a picture the app did not make (a server's answer, a file
// pasted or dropped into the chat) into pixels, or refuses them. Only raster
// kinds are read, decided by the bytes (an SVG could name local files); the
// picture's own size is checked before any pixel is allocated and the decoded
// pixels again after, and the result is never much larger than what was asked
// for. A reader decodes at the asked size where it can; a picture it must
// decode whole is refused well beyond that size.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace velmo {

struct RemotePicture {
    QImage image;
    QString error; // "Not a picture" or "Picture too large"; empty with an image

    static constexpr int kMaxSourceSide = 8192;
    static constexpr qint64 kMaxSourcePixels = 4096 * 4096;
    // A picture filling the asked size may overflow it on one side, up to this
    // many times the asked area; beyond that it is fitted inside it instead.
    static constexpr int kMaxAreaOverRequest = 4;
    // A reader that cannot decode at a smaller size (a GIF's) decodes the
    // whole picture before it is scaled: for an asked size it may decode this
    // many times the asked area, or kMinWholeDecodePixels if that is more;
    // a larger picture is refused.
    static constexpr int kMaxWholeDecodeOverRequest = 16;
    static constexpr qint64 kMinWholeDecodePixels = 1024 * 1024;

    // `requested` invalid or empty: the picture's own size.
    static RemotePicture decode(const QByteArray& bytes, QSize requested);
    // The same for the bytes of an open device (a file), read as needed.
    static RemotePicture decode(QIODevice* device, QSize requested);
    // The size a picture of `source` pixels is decoded at for `requested`.
    static QSize scaledSize(QSize source, QSize requested);
};

} // namespace velmo
