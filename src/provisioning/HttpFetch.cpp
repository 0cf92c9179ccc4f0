#include "provisioning/HttpFetch.h"

#include "provisioning/ReleaseHosts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace velmo {

QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager* network, QNetworkRequest request)
{
    HttpAnswer answer;
    if (!isAllowedReleaseUrl(request.url())) {
        answer.errorText = QStringLiteral("Refused address: ") + request.url().toString();
        co_return answer;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network->get(request), [](QNetworkReply* r) { r->deleteLater(); });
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
