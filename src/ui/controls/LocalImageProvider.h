#pragma once
// The one way pictures on this machine reach QML: `image://local/<percent-
// encoded path>`. The file is decoded off the GUI thread under the rules of
// remote pictures (RemotePicture): raster kinds only, its size read from its
// header before any pixel is allocated, decoded at the size the view asks for
// or refused when that would cost far more. A view that shows a local file
// through a plain file address instead decodes it whole at its declared size.
#include <QQuickAsyncImageProvider>
#include <QThreadPool>

class QQmlEngine;

namespace velmo {

class LocalImageProvider : public QQuickAsyncImageProvider {
public:
    LocalImageProvider();
    ~LocalImageProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The image source for the file at `path` (absolute).
    static QString source(const QString& path);
    // The file an `image://local/` id names (the inverse of source()).
    static QString pathOf(const QString& id);

private:
    QThreadPool m_pool;
};

// Serves `image://local/` in `engine`; the engine owns the provider.
void installLocalImageProvider(QQmlEngine* engine);

} // namespace velmo
