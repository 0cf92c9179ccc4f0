#pragma once
// Carries the user's exported browser login into the in-app browser: reads
// ~/.velmo/imported-cookies.json, stores every cookie it can convert in the
// shared web profile's cookie store, deletes the file and reports the count.
//
// The file is opened without following links and must be a regular file of
// this user under 4 MiB; HttpOnly and SameSite are kept on imported cookies.
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <optional>

namespace velmo {

// The cookie store of the shared web profile, as the import sees it.
class CookieSink {
public:
    virtual ~CookieSink() = default;
    virtual void setCookie(const QNetworkCookie& cookie) = 0;
    // Every cookie in the store now, imported or not.
    virtual QList<QNetworkCookie> allCookies() const = 0;
};

struct CookieImportResult {
    bool success = false;
    int count = 0;
    std::optional<QString> error;
};

class CookieImportService {
public:
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // "<home>/.velmo/imported-cookies.json", rebuilt on every call.
    static QString exportedCookieFilePath();
    // True when anything exists at the path; nothing is read.
    static bool hasExportedCookieFile();
    // Runs the import; every outcome is a result.
    static CookieImportResult importCookies(CookieSink& store);
};

} // namespace velmo
