#include "bridge/BridgeToken.h"

#include "core/PrivatePath.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {
namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

QString describe(BridgeTokenError error)
{
    switch (error) {
    case BridgeTokenError::folderNotCreated: return QStringLiteral("Could not create the token folder");
    case BridgeTokenError::fileNotWritten: return QStringLiteral("Could not write the bridge token file");
    }
    return {};
}

QString BridgeToken::defaultPath()
{
    return QDir::homePath() + QStringLiteral("/.velmo/bridge-token");
}

QByteArray BridgeToken::generate()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

std::optional<BridgeTokenError> BridgeToken::write(const QByteArray& token, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivatePath::makeFolder(folder))
        return BridgeTokenError::folderNotCreated;

    // Created 0600 from the start, then renamed over the old token, so no
    // reader ever sees a half-written or wider-readable file.
    const QByteArray target = QFile::encodeName(path);
    const QByteArray staging = target + ".tmp-" + QByteArray::number(::getpid());
    const int fd = ::open(staging.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return BridgeTokenError::fileNotWritten;
    const bool written = writeAll(fd, token) && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(staging.constData(), target.constData()) != 0) {
        ::unlink(staging.constData());
        return BridgeTokenError::fileNotWritten;
    }
    return std::nullopt;
}

bool BridgeToken::matches(const QByteArray& expected, const QByteArray& presented)
{
    if (expected.isEmpty() || expected.size() != presented.size())
        return false;
    return CRYPTO_memcmp(expected.constData(), presented.constData(), size_t(expected.size())) == 0;
}

} // namespace velmo
