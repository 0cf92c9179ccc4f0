#include "onboarding/WaitlistRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace velmo {

namespace {
bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

QUrl WaitlistRequest::defaultEndpoint()
{
    return QUrl(QStringLiteral("https://velmo.app/api/waitlist"));
}

QString WaitlistRequest::normalizedEmail(const QString& typed)
{
    const QString lower = typed.toLower();
    qsizetype start = 0;
    qsizetype end = lower.size();
    while (start < end && isBlankOrTab(lower.at(start)))
        ++start;
    while (end > start && isBlankOrTab(lower.at(end - 1)))
        --end;
    return lower.mid(start, end - start);
}

QByteArray WaitlistRequest::body(const QString& typed)
{
    const QJsonObject object{{QStringLiteral("email"), normalizedEmail(typed)},
                             {QStringLiteral("source"), QStringLiteral("desktop")}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QNetworkRequest WaitlistRequest::request(const QUrl& endpoint, int timeoutMs)
{
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    return request;
}

bool WaitlistRequest::succeeded(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    return code >= 200 && code <= 299;
}

} // namespace velmo
