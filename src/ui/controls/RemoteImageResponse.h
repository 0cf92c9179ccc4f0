#pragma once
// One picture fetched for the remote image provider. The fetch starts from the
// response's own thread (the engine's image reader moves it there), with a
// network manager of that thread, and ends in either a picture or an error.
#include <QByteArray>
#include <QImage>
#include <QQuickImageResponse>
#include <QSize>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo {

class RemoteImageResponse : public QQuickImageResponse {
    Q_OBJECT

public:
    RemoteImageResponse(QUrl url, QSize requestedSize);

    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override { return m_error; }
    void cancel() override;

private:
    void start();
    void onRedirected(const QUrl& target);
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);
    void decode();

    QUrl m_url;
    QSize m_requestedSize;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
    QImage m_image;
    QString m_error;
    bool m_done = false;
};

} // namespace velmo
