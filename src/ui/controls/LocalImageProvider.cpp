#include "ui/controls/LocalImageProvider.h"

#include "ui/controls/RemotePicture.h"

#include <QFile>
#include <QQmlEngine>
#include <QRunnable>
#include <QUrl>
#include <utility>

namespace velmo {

namespace {

const QString kLocalImageScheme = QStringLiteral("image://local/");

RemotePicture decodeFile(const QString& path, QSize requested)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Cannot read the picture")};
    return RemotePicture::decode(&file, requested);
}

// One file's decoding on the provider's pool. It reports through a signal, so
// a response the view has dropped meanwhile is never reached.
class LocalImageRun : public QObject, public QRunnable {
    Q_OBJECT

public:
    LocalImageRun(QString path, QSize requested) : m_path(std::move(path)), m_requested(requested) {}

    void run() override
    {
        const RemotePicture picture = decodeFile(m_path, m_requested);
        emit done(picture.image, picture.error);
    }

signals:
    void done(const QImage& image, const QString& error);

private:
    QString m_path;
    QSize m_requested;
};

class LocalImageResponse : public QQuickImageResponse {
    Q_OBJECT

public:
    explicit LocalImageResponse(LocalImageRun* run)
    {
        connect(run, &LocalImageRun::done, this, &LocalImageResponse::finish);
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

private:
    void finish(const QImage& image, const QString& error)
    {
        m_image = image;
        m_error = error;
        emit finished();
    }

    QImage m_image;
    QString m_error;
};

} // namespace

LocalImageProvider::LocalImageProvider()
{
    // A few files at a time: each may decode up to the pixel limit.
    m_pool.setMaxThreadCount(2);
}

LocalImageProvider::~LocalImageProvider()
{
    m_pool.waitForDone();
}

QQuickImageResponse* LocalImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* run = new LocalImageRun(pathOf(id), requestedSize);
    auto* response = new LocalImageResponse(run);
    m_pool.start(run); // the pool deletes the run once it has reported
    return response;
}

QString LocalImageProvider::source(const QString& path)
{
    return kLocalImageScheme + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QString LocalImageProvider::pathOf(const QString& id)
{
    return QUrl::fromPercentEncoding(id.toUtf8());
}

void installLocalImageProvider(QQmlEngine* engine)
{
    engine->addImageProvider(QStringLiteral("local"), new LocalImageProvider);
}

} // namespace velmo

#include "LocalImageProvider.moc"
