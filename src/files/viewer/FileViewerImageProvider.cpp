#include "files/viewer/FileViewerImageProvider.h"

#include "files/viewer/FileViewerViewModel.h"

#include <QQmlEngine>

namespace velmo {

QImage FileViewerImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image = FileViewerViewModel::imageForId(id);
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void FileViewerImageProvider::install(QQmlEngine* engine)
{
    if (!engine->imageProvider(QStringLiteral("fileviewer")))
        engine->addImageProvider(QStringLiteral("fileviewer"), new FileViewerImageProvider);
}

} // namespace velmo
