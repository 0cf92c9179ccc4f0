#include "files/viewer/FileViewerImageProvider.h"

#include "files/viewer/FileContentLoader.h"
#include "files/viewer/FileViewerViewModel.h"

#include <QBuffer>
#include <QImageReader>

#include <QQmlEngine>

namespace velmo {

QImage fittedImage(const QImage& image, const QByteArray& vector, QSize bounds)
{
    if (image.isNull() || (bounds.width() <= 0 && bounds.height() <= 0))
        return image;
    constexpr int largest = FileContentLoader::maxImageSide;
    bounds = QSize(bounds.width() > 0 ? std::min(bounds.width(), largest) : largest,
                   bounds.height() > 0 ? std::min(bounds.height(), largest) : largest);
    const QSize fitted = image.size().scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (!vector.isEmpty()) {
        QBuffer buffer;
        buffer.setData(vector);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "svg");
        reader.setAutoDetectImageFormat(false);
        reader.setScaledSize(fitted);
        if (QImage drawn = reader.read(); !drawn.isNull())
            return drawn;
    } else if (fitted.width() >= image.width()) {
        return image;
    }
    return image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage FileViewerImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const FileViewerViewModel::PublishedImage published = FileViewerViewModel::imageForId(id);
    if (size)
        *size = published.image.size();
    return fittedImage(published.image, published.vector, requestedSize);
}

void FileViewerImageProvider::install(QQmlEngine* engine)
{
    if (!engine->imageProvider(QStringLiteral("fileviewer")))
        engine->addImageProvider(QStringLiteral("fileviewer"), new FileViewerImageProvider);
}

} // namespace velmo
