#include "provisioning/HttpFetch.h"

#include "provisioning/ReleaseHosts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopedPointer>
#include <qcoro/qcoronetworkreply.h>

namespace velmo {

QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager* network, QNetworkRequest request)
{
    HttpAnswer answer;
    if (!isAllowedReleaseUrl(request.url())) {
        answer.errorText = QStringLiteral("Refused address: ") + request.url().toString();
        co_return answer;
    }
    const QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(network->get(request));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.reachedServer = status.isValid();
    answer.status = status.toInt();
    answer.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError && !answer.reachedServer)
        answer.errorText = reply->errorString();
    co_return answer;
}

} // namespace velmo
