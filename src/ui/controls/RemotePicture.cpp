#include "ui/controls/RemotePicture.h"

#include <QBuffer>
#include <QImageReader>

namespace velmo {

namespace {

bool isRasterKind(const QByteArray& format)
{
    static const QByteArray kinds[] = {"png", "jpeg", "gif", "webp", "bmp"};
    return std::find(std::begin(kinds), std::end(kinds), format) != std::end(kinds);
}

RemotePicture refused(const char* reason) { return {{}, QString::fromLatin1(reason)}; }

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
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isRasterKind(format))
        return refused("Not a picture");
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(kMaxSourcePixels * 4 / (1024 * 1024)));
    const QSize source = reader.size();
    if (!source.isValid())
        return refused("Not a picture");
    if (source.width() > kMaxSourceSide || source.height() > kMaxSourceSide
        || qint64(source.width()) * source.height() > kMaxSourcePixels)
        return refused("Picture too large");
    const QSize scaled = scaledSize(source, requested);
    if (scaled != source)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return refused("Not a picture");
    return {std::move(image), {}};
}

} // namespace velmo
