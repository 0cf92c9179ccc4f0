#pragma once
// The one way remote pictures reach QML: `image://remote/<percent-encoded url>`.
// Only addresses RemoteImageUrl allows are fetched; bodies over the size cap and
// redirects that change the scheme are refused, and the view shows its fallback.
#include <QQuickAsyncImageProvider>

class QQmlEngine;

namespace velmo {

class RemoteImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;
    static constexpr int kTransferTimeoutMs = 15000;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

// Serves `image://remote/` in `engine`; the engine owns the provider.
void installRemoteImageProvider(QQmlEngine* engine);

} // namespace velmo
