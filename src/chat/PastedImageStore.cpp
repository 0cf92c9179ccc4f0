#include "chat/PastedImageStore.h"

#include "core/PrivatePath.h"
#include "core/Log.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

PastedImageStore::PastedImageStore(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = defaultFolder();
}

QString PastedImageStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/chat-images");
}

QString PastedImageStore::sniffedExtension(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || !reader.canRead())
        return {};
    if (format == "jpeg")
        return QStringLiteral("jpg");
    if (format == "tif")
        return QStringLiteral("tiff");
    return QString::fromLatin1(format);
}

bool PastedImageStore::ensurePrivateFolder(const QString& folder)
{
    return PrivatePath::makeFolder(folder);
}

std::optional<QString> PastedImageStore::save(const QByteArray& bytes, const QString& prefix) const
{
    const QString extension = sniffedExtension(bytes);
    if (extension.isEmpty() || !ensurePrivateFolder(m_folder))
        return std::nullopt;
    const QString stem = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    const QString path = m_folder + '/' + prefix + stem + '.' + extension;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        logError(chat) << QStringLiteral("panel: could not create image file: ") + QString::fromLocal8Bit(strerror(errno));
        return std::nullopt;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    if (written != bytes.size()) {
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

void PastedImageStore::removeExpired(const QDateTime& now) const
{
    const QDateTime cutoff = now.addSecs(-kMaxAgeSeconds);
    QDirIterator files(m_folder, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QString path = files.next();
        if (QFileInfo(path).lastModified().toUTC() < cutoff)
            QFile::remove(path);
    }
}

} // namespace velmo
