#pragma once
// Serves the viewer's decoded image (image://fileviewer/<id>); the pixels were
// decoded, with their size cap, on the loader's thread. Asked for a size, it
// gives the picture as it is drawn there: an SVG drawn anew at the fitted size,
// a raster picture made smaller to fit but never enlarged (it would only blur).
#include <QQuickImageProvider>

namespace velmo {

// `image` fitted into `bounds` (a side of 0 or less does not bound), aspect kept.
QImage fittedImage(const QImage& image, const QByteArray& vector, QSize bounds);

class FileViewerImageProvider : public QQuickImageProvider {
public:
    FileViewerImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    // Adds the provider to `engine` unless it is there already.
    static void install(class QQmlEngine* engine);
};

} // namespace velmo
