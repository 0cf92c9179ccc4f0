// Addresses an HTML preview's page asks for, against the rule that lets it
// read only files of its own folder. "@DIR@" in the input names the target's
// folder: its "site" folder (the page's) holds files, a link to a file beside
// it and links that lead out through folders deeper than PATH_MAX.
#include "../support/OverlongLink.h"
#include "FuzzFolder.h"
#include "FuzzTarget.h"
#include "files/viewer/HtmlPreviewPolicy.h"

#include <QSet>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileId = QPair<quint64, quint64>;

std::optional<FileId> idOf(const QString& path, bool follow)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if ((follow ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileId(st.st_dev, st.st_ino);
}

// The regular files of the page's folder, as the kernel knows them.
const QSet<FileId>& insideFiles()
{
    static const QSet<FileId> files = [] {
        const QString site = velmo::fuzz::scratchFolder().filePath(QStringLiteral("site"));
        QDir().mkpath(site + QStringLiteral("/sub"));
        velmo::fuzz::scratchFile(QStringLiteral("secret.txt"), "secret");
        QSet<FileId> ids;
        for (const char* name : {"/page.html", "/pic.png", "/sub/x.txt"}) {
            velmo::fuzz::scratchFile(QStringLiteral("site") + QLatin1String(name), "inside");
            ids.insert(*idOf(site + QLatin1String(name), false));
        }
        QFile::link(velmo::fuzz::scratchFolder().filePath(QStringLiteral("secret.txt")), site + QStringLiteral("/leak.txt"));
        velmo::test::overlongLinkOut(site, velmo::fuzz::scratchFolder().path());
        return ids;
    }();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QSet<FileId>& inside = insideFiles();
    QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    text.replace(QLatin1String("@DIR@"), fuzz::scratchFolder().path());
    const QUrl url(text);
    const QString folder = fuzz::scratchFolder().filePath(QStringLiteral("site"));
    if (!HtmlPreviewInterceptor::allows(url, folder))
        return 0;
    fuzz::require(url.isLocalFile(), "only files are allowed", text.toUtf8());
    // What the engine would read there, following links as the kernel does.
    if (const auto id = idOf(url.toLocalFile(), true))
        fuzz::require(inside.contains(*id), "an allowed file is one of the folder's own", text.toUtf8());
    return 0;
}
