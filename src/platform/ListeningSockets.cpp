#include "platform/ListeningSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace velmo::ListeningSockets {
namespace {

QString readLink(const QString& path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer - 1);
    return length > 0 ? QFile::decodeName(QByteArray(buffer, int(length))) : QString();
}

constexpr const char* kListenState = "0A";

// Socket inodes of listening sockets on `port` in one /proc/net table.
void collectListeningInodes(const QString& table, quint16 port, QSet<QString>& inodes)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.readLine(); // header
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 10 || fields[3] != kListenState)
            continue;
        const QByteArray local = fields[1];
        const int colon = local.lastIndexOf(':');
        bool ok = false;
        const uint localPort = local.mid(colon + 1).toUInt(&ok, 16);
        if (ok && localPort == port)
            inodes.insert(QString::fromLatin1(fields[9]));
    }
}

} // namespace

QList<pid_t> processIds(quint16 port)
{
    QSet<QString> inodes;
    collectListeningInodes(QStringLiteral("/proc/net/tcp"), port, inodes);
    collectListeningInodes(QStringLiteral("/proc/net/tcp6"), port, inodes);
    if (inodes.isEmpty())
        return {};

    QList<pid_t> pids;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString link = readLink(fd.filePath());
            if (link.startsWith(QLatin1String("socket:[")) && inodes.contains(link.mid(8, link.size() - 9))) {
                pids.append(pid);
                break;
            }
        }
    }
    return pids;
}

QString commandName(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString executablePath(pid_t pid)
{
    return readLink(QStringLiteral("/proc/%1/exe").arg(pid));
}

qint64 ownerUid(pid_t pid)
{
    struct stat info {};
    if (::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(pid)).constData(), &info) != 0)
        return -1;
    return info.st_uid;
}

} // namespace velmo::ListeningSockets
