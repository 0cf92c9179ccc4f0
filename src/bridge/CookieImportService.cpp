#include "bridge/CookieImportService.h"

#include "core/Log.h"
#include "bridge/ExportedCookieFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {
namespace {

constexpr auto kSessionCookieHost = "www.instagram.com";

// Reads the whole file when it is a regular file of this user, not a link,
// and small enough; nothing otherwise.
std::optional<QByteArray> readOwnRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> contents;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()
        && info.st_size < CookieImportService::kMaxFileBytes) {
        QByteArray bytes;
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 || bytes.size() + count >= CookieImportService::kMaxFileBytes) {
                bytes.clear();
                break;
            }
            if (count == 0) {
                contents = bytes;
                break;
            }
            bytes.append(buffer, count);
        }
    }
    ::close(fd);
    return contents;
}

void checkSessionCookie(const CookieSink& store)
{
    for (const QNetworkCookie& cookie : store.allCookies()) {
        if (cookie.name() == "sessionid" && cookie.domain().contains(QLatin1String("instagram"))) {
            logInfo(browser) << QStringLiteral("cookieImport: Session cookie verified: sessionid found for ") + QLatin1String(kSessionCookieHost);
            return;
        }
    }
    logWarning(browser) << QStringLiteral("cookieImport: sessionid cookie not found after import \u2014 session may not work");
}

} // namespace

QString CookieImportService::exportedCookieFilePath()
{
    return QDir::homePath() + QStringLiteral("/.velmo/imported-cookies.json");
}

bool CookieImportService::hasExportedCookieFile()
{
    struct stat info {};
    return ::lstat(QFile::encodeName(exportedCookieFilePath()).constData(), &info) == 0;
}

CookieImportResult CookieImportService::importCookies(CookieSink& store)
{
    const QString path = exportedCookieFilePath();
    logInfo(browser) << QStringLiteral("cookieImport: Starting cookie import from ") + path;

    const auto bytes = readOwnRegularFile(path);
    if (!bytes) {
        logError(browser) << QStringLiteral("cookieImport: Failed to read cookie file");
        return {false, 0, QStringLiteral("Could not read cookie file")};
    }
    const auto file = ExportedCookieFile::decode(*bytes);
    if (!file) {
        logError(browser) << QStringLiteral("cookieImport: Failed to decode cookie file: ") + file.error();
        return {false, 0, QStringLiteral("Invalid cookie file format")};
    }
    const ExportedCookieFile& exported = file.value();
    logInfo(browser) << QStringLiteral("cookieImport: Found %1 cookies from %2, exported at %3")
                  .arg(exported.cookies.size()).arg(exported.source, exported.exportedAt);

    int imported = 0;
    for (const ChromeCookie& entry : exported.cookies) {
        const auto cookie = makeNetworkCookie(entry);
        if (!cookie) {
            logWarning(browser) << QStringLiteral("cookieImport: Skipped invalid cookie: %1 (%2)").arg(entry.name, entry.domain);
            continue;
        }
        store.setCookie(*cookie);
        ++imported;
    }
    logInfo(browser) << QStringLiteral("cookieImport: Injected %1/%2 cookies into WKHTTPCookieStore").arg(imported).arg(exported.cookies.size());

    QFile::remove(path); // the cookies now live in the browser's store
    checkSessionCookie(store);

    if (imported == 0)
        return {false, 0, QStringLiteral("No cookies could be imported")};
    return {true, imported, std::nullopt};
}

} // namespace velmo
