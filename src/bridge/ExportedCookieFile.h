#pragma once
// The cookie file that Velmo's browser extension exports from Chrome to
// ~/.velmo/imported-cookies.json: {exportedAt, source, cookies: [...]}.
#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <optional>

namespace velmo {

struct ChromeCookie {
    QString name;
    QString value;
    QString domain; // taken unchanged: a leading dot stays
    QString path;
    bool secure = false;
    bool httpOnly = false;
    std::optional<QString> sameSite;       // Chrome's "lax", "strict", "no_restriction", "unspecified"
    std::optional<double> expirationDate;  // seconds since 1970, fractions allowed
};

struct ExportedCookieFile {
    QString exportedAt;
    QString source;
    QList<ChromeCookie> cookies;

    // All or nothing: a missing key or a wrong JSON type anywhere fails.
    static Result<ExportedCookieFile, QString> decode(const QByteArray& json);
};

// The latest expiry a cookie keeps: 9999-12-31T23:59:59Z, in seconds since 1970.
inline constexpr qint64 kLatestExpirySeconds = 253402300799;

// The cookie as the browser stores it: name, value, domain, path, secure,
// an expiry when the date is after 1970 (later dates stop at the latest
// expiry kept), and its HttpOnly and SameSite.
std::optional<QNetworkCookie> makeNetworkCookie(const ChromeCookie& cookie);

} // namespace velmo
