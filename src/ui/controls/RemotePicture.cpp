#include "ui/controls/RemotePicture.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>

namespace velmo {

namespace {

bool isRasterKind(const QByteArray& format)
{
    static const QByteArray kinds[] = {"png", "jpeg", "gif", "webp", "bmp"};
    return std::find(std::begin(kinds), std::end(kinds), format) != std::end(kinds);
}

RemotePicture refused(const char* reason) { return {{}, QString::fromLatin1(reason)}; }

bool isTooLarge(QSize size)
{
    return size.width() > RemotePicture::kMaxSourceSide || size.height() > RemotePicture::kMaxSourceSide
        || qint64(size.width()) * size.height() > RemotePicture::kMaxSourcePixels;
}

// The size the reader's pixels come out at. A GIF's reader reports its first
// frame but draws every frame onto the logical screen its header declares, so
// that screen is read from the header (bytes 6 to 9, little-endian) before any
// pixel is decoded.
QSize decodedSize(const QByteArray& header, const QByteArray& format, QSize reported)
{
    if (format != "gif" || header.size() < 10)
        return reported;
    const auto word = [&](int at) { return int(uchar(header[at])) | int(uchar(header[at + 1])) << 8; };
    return reported.expandedTo(QSize(word(6), word(8)));
}

// Whether decoding the whole of `source` costs far more than `requested` needs.
bool tooLargeToDecodeWhole(QSize source, QSize requested)
{
    if (!requested.isValid() || requested.isEmpty())
        return false;
    const qint64 budget = std::max(RemotePicture::kMinWholeDecodePixels,
                                   qint64(RemotePicture::kMaxWholeDecodeOverRequest) * requested.width()
                                       * requested.height());
    return qint64(source.width()) * source.height() > budget;
}

} // namespace

QSize RemotePicture::scaledSize(QSize source, QSize requested)
{
    if (!requested.isValid() || requested.isEmpty())
        return source;
    QSize size = source.scaled(requested, Qt::KeepAspectRatioByExpanding);
    const qint64 area = qint64(size.width()) * size.height();
    if (area > qint64(kMaxAreaOverRequest) * requested.width() * requested.height())
        size = source.scaled(requested, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}

RemotePicture RemotePicture::decode(const QByteArray& bytes, QSize requested)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, requested);
}

RemotePicture RemotePicture::decode(QIODevice* device, QSize requested)
{
    const QByteArray format = QImageReader::imageFormat(device);
    if (!isRasterKind(format))
        return refused("Not a picture");
    const QByteArray header = device->peek(10);
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(kMaxSourcePixels * 4 / (1024 * 1024)));
    const QSize reported = reader.size();
    if (!reported.isValid())
        return refused("Not a picture");
    const QSize source = decodedSize(header, format, reported);
    if (isTooLarge(source))
        return refused("Picture too large");
    const QSize scaled = scaledSize(source, requested);
    // A reader that decodes at a smaller size itself is asked to; the others
    // decode the whole picture, which is scaled once its size is known, and
    // only when that costs not far more than the asked size needs.
    if (scaled != source) {
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(scaled);
        else if (tooLargeToDecodeWhole(source, requested))
            return refused("Picture too large");
    }
    QImage image = reader.read();
    if (image.isNull())
        return refused("Not a picture");
    // The pixels are held to the same rules as the size was, should a reader
    // still decode at a size other than the one worked out above.
    if (image.size() != scaled) {
        if (isTooLarge(image.size()))
            return refused("Picture too large");
        const QSize fitting = scaledSize(image.size(), requested);
        if (fitting != image.size())
            image = image.scaled(fitting, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {std::move(image), {}};
}

} // namespace velmo
