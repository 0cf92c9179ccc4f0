#include "ui/controls/RemoteImageProvider.h"

#include "ui/controls/RemoteImageResponse.h"
#include "ui/controls/RemoteImageUrl.h"

#include <QQmlEngine>

namespace velmo {

QQuickImageResponse* RemoteImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    return new RemoteImageResponse(RemoteImageUrl::fromImageId(id), requestedSize);
}

void installRemoteImageProvider(QQmlEngine* engine)
{
    engine->addImageProvider(QStringLiteral("remote"), new RemoteImageProvider);
}

} // namespace velmo
