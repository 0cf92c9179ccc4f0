#pragma once
// Serves the viewer's decoded image (image://fileviewer/<id>); the pixels were
// decoded, with their size cap, on the loader's thread.
#include <QQuickImageProvider>

namespace velmo {

class FileViewerImageProvider : public QQuickImageProvider {
public:
    FileViewerImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    // Adds the provider to `engine` unless it is there already.
    static void install(class QQmlEngine* engine);
};

} // namespace velmo
