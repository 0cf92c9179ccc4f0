#include "ui/controls/RemoteImageResponse.h"

#include "ui/controls/RemoteImageProvider.h"
#include "ui/controls/RemoteImageUrl.h"
#include "ui/controls/RemotePicture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmo {

RemoteImageResponse::RemoteImageResponse(QUrl url, QSize requestedSize)
    : m_url(std::move(url)), m_requestedSize(requestedSize)
{
    // Queued, so the request is made in whatever thread the response ends up in.
    QMetaObject::invokeMethod(this, &RemoteImageResponse::start, Qt::QueuedConnection);
}

QQuickTextureFactory* RemoteImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

void RemoteImageResponse::cancel()
{
    if (m_reply)
        m_reply->abort();
    else
        fail(QStringLiteral("Cancelled"));
}

void RemoteImageResponse::start()
{
    if (m_done)
        return;
    if (!RemoteImageUrl::isAllowed(m_url)) {
        fail(QStringLiteral("Address not allowed"));
        return;
    }
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(RemoteImageProvider::kMaxRedirects);
    request.setTransferTimeout(RemoteImageProvider::kTransferTimeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::redirected, this, &RemoteImageResponse::onRedirected);
    connect(m_reply, &QNetworkReply::readyRead, this, &RemoteImageResponse::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &RemoteImageResponse::onFinished);
}

void RemoteImageResponse::onRedirected(const QUrl& target)
{
    // A redirect may not leave https for http, nor reach what the first address could not.
    if (target.scheme() == m_url.scheme() && RemoteImageUrl::isAllowed(target)) {
        emit m_reply->redirectAllowed();
        return;
    }
    m_error = QStringLiteral("Redirect not allowed");
    m_reply->abort();
}

void RemoteImageResponse::onReadyRead()
{
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (declared > RemoteImageProvider::kMaxBytes || m_body.size() + m_reply->bytesAvailable() > RemoteImageProvider::kMaxBytes) {
        m_error = QStringLiteral("Picture too large");
        m_reply->abort();
        return;
    }
    m_body += m_reply->readAll();
}

void RemoteImageResponse::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_error.isEmpty() && reply->error() != QNetworkReply::NoError)
        m_error = reply->errorString();
    if (m_error.isEmpty() && m_body.size() + reply->bytesAvailable() > RemoteImageProvider::kMaxBytes)
        m_error = QStringLiteral("Picture too large");
    if (!m_error.isEmpty()) {
        fail(m_error);
        return;
    }
    m_body += reply->readAll();
    decode();
}

void RemoteImageResponse::decode()
{
    RemotePicture picture = RemotePicture::decode(m_body, m_requestedSize);
    m_body.clear();
    if (picture.image.isNull()) {
        fail(picture.error);
        return;
    }
    m_image = std::move(picture.image);
    m_done = true;
    emit finished();
}

void RemoteImageResponse::fail(const QString& error)
{
    if (m_done)
        return;
    m_done = true;
    m_error = error;
    m_image = {};
    emit finished();
}

} // namespace velmo
