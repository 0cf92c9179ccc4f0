#include "bridge/ExportedCookieFile.h"

#include "core/StrictJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

std::optional<ChromeCookie> readCookie(const QJsonValue& value, const QString& path, QString& error)
{
    if (!value.isObject()) {
        error = QStringLiteral("expected object at '%1' but found %2").arg(path, jsonTypeName(value));
        return std::nullopt;
    }
    StrictJsonReader in(value.toObject(), path);
    ChromeCookie cookie;
    cookie.name = in.requiredString("name").value_or(QString());
    cookie.value = in.requiredString("value").value_or(QString());
    cookie.domain = in.requiredString("domain").value_or(QString());
    cookie.path = in.requiredString("path").value_or(QString());
    cookie.secure = in.requiredBool("secure").value_or(false);
    cookie.httpOnly = in.requiredBool("httpOnly").value_or(false);
    cookie.sameSite = in.optionalString("sameSite");
    cookie.expirationDate = in.optionalNumber("expirationDate");
    if (in.failed()) {
        error = in.error();
        return std::nullopt;
    }
    return cookie;
}

QNetworkCookie::SameSite sameSitePolicy(const std::optional<QString>& value)
{
    if (!value)
        return QNetworkCookie::SameSite::Default;
    const QString policy = value->toLower();
    if (policy == QLatin1String("lax"))
        return QNetworkCookie::SameSite::Lax;
    if (policy == QLatin1String("strict"))
        return QNetworkCookie::SameSite::Strict;
    if (policy == QLatin1String("no_restriction") || policy == QLatin1String("none"))
        return QNetworkCookie::SameSite::None;
    return QNetworkCookie::SameSite::Default;
}

} // namespace

Result<ExportedCookieFile, QString> ExportedCookieFile::decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("not valid JSON (%1)").arg(parseError.errorString());
    if (!document.isObject())
        return QStringLiteral("the top level is not a JSON object");

    StrictJsonReader in(document.object(), {});
    ExportedCookieFile file;
    file.exportedAt = in.requiredString("exportedAt").value_or(QString());
    file.source = in.requiredString("source").value_or(QString());
    const QJsonValue cookies = document.object().value(QStringLiteral("cookies"));
    if (in.failed())
        return in.error();
    if (!cookies.isArray())
        return QStringLiteral("expected array at 'cookies' but found %1").arg(jsonTypeName(cookies));
    const QJsonArray array = cookies.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString error;
        const auto cookie = readCookie(array.at(i), QStringLiteral("cookies[%1]").arg(i), error);
        if (!cookie)
            return error;
        file.cookies.append(*cookie);
    }
    return file;
}

std::optional<QNetworkCookie> makeNetworkCookie(const ChromeCookie& source)
{
    if (source.name.isEmpty() || source.domain.isEmpty())
        return std::nullopt; // the browser's store refuses nameless or host-less cookies
    QNetworkCookie cookie(source.name.toUtf8(), source.value.toUtf8());
    cookie.setDomain(source.domain);
    cookie.setPath(source.path);
    cookie.setSecure(source.secure);
    cookie.setHttpOnly(source.httpOnly);
    cookie.setSameSitePolicy(sameSitePolicy(source.sameSite));
    if (source.expirationDate && *source.expirationDate > 0 && std::isfinite(*source.expirationDate)) {
        // A date past the last one kept is that date, not "no expiry" (and no
        // overflow converting it).
        const double seconds = std::min(*source.expirationDate, double(kLatestExpirySeconds));
        const auto milliseconds = qint64(std::llround(seconds * 1000.0));
        cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC));
    }
    return cookie;
}

} // namespace velmo
