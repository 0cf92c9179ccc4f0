#include "platform/PortReclaim.h"

#include "core/Log.h"
#include "platform/ListeningSockets.h"

#include <QThread>

#include <csignal>
#include <unistd.h>

namespace velmo {
namespace {

// A rebuilt binary shows as "<path> (deleted)" in a process started before the rebuild.
QString withoutDeletedMark(QString path)
{
    static const QString mark = QStringLiteral(" (deleted)");
    if (path.endsWith(mark))
        path.chop(mark.size());
    return path;
}

QString ownExecutable()
{
    static const QString path = withoutDeletedMark(ListeningSockets::executablePath(::getpid()));
    return path;
}

} // namespace

QList<pid_t> listeningProcessIds(quint16 port) { return ListeningSockets::processIds(port); }

QString processCommandName(pid_t pid) { return ListeningSockets::commandName(pid); }

bool isStaleCopy(pid_t pid)
{
    if (ListeningSockets::ownerUid(pid) != qint64(::getuid()))
        return false;
    const QString executable = withoutDeletedMark(ListeningSockets::executablePath(pid));
    return !executable.isEmpty() && executable == ownExecutable();
}

bool reclaimPort(quint16 port)
{
    const QList<pid_t> pids = listeningProcessIds(port);
    if (pids.isEmpty())
        return true;
    const pid_t self = ::getpid();
    bool signalled = false;
    bool foreign = false;
    for (const pid_t pid : pids) {
        if (pid == self)
            continue;
        const QString name = processCommandName(pid);
        if (isStaleCopy(pid)) {
            logInfo(app) << QStringLiteral("portCleanup: killing stale Velmo process %1 (%2) on port %3").arg(pid).arg(name).arg(port);
            ::kill(pid, SIGTERM);
            signalled = true;
        } else {
            logWarning(app) << QStringLiteral("portCleanup: port %1 held by non-Velmo process %2 (%3) \u2014 skipping").arg(port).arg(pid).arg(name);
            foreign = true;
        }
    }
    if (signalled) {
        QThread::msleep(500);
        return true;
    }
    return !foreign;
}

} // namespace velmo
