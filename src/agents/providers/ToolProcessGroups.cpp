#include "agents/providers/ToolProcessGroups.h"

#include "core/Log.h"
#include "core/PrivatePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {
namespace {

struct ProcessStat {
    pid_t group = 0;
    pid_t session = 0;
    quint64 startTicks = 0;
    uid_t owner = 0;
};

// Fields of /proc/<pid>/stat after the command name, which may hold spaces.
std::optional<ProcessStat> readStat(const QString& pidText)
{
    const QString folder = QStringLiteral("/proc/") + pidText;
    QFile file(folder + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After ")": state(3) ppid(4) pgrp(5) session(6) ... starttime(22).
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return std::nullopt;
    return ProcessStat{pid_t(fields[2].toInt()), pid_t(fields[3].toInt()), fields[19].toULongLong(), status.st_uid};
}

// Still the recorded group, and all of it this user's: the recorded leader,
// or no process under the leader's id (the kernel hands out no id that a
// living group or session still uses). Empty groups are not signalled.
bool safeToEnd(pid_t group, quint64 leaderStart)
{
    if (const auto leader = readStat(QString::number(group)); leader && leader->startTicks != leaderStart)
        return false;
    bool members = false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pidText : pids) {
        bool number = false;
        pidText.toInt(&number);
        if (!number)
            continue;
        const auto member = readStat(pidText);
        if (!member || (member->group != group && member->session != group))
            continue;
        if (member->owner != ::getuid())
            return false;
        members = true;
    }
    return members;
}

bool groupRuns(pid_t group)
{
    return ::kill(-group, 0) == 0 || errno == EPERM;
}

} // namespace

ToolProcessGroups& ToolProcessGroups::shared()
{
    static ToolProcessGroups groups;
    return groups;
}

void ToolProcessGroups::becomeGroupLeader(pid_t app)
{
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The app may have ended before the signal was asked for.
    if (::getppid() != app)
        ::_exit(127);
}

void ToolProcessGroups::setRecordFile(const QString& path)
{
    m_file = path;
}

void ToolProcessGroups::started(pid_t leader)
{
    if (leader <= 0)
        return;
    const auto stat = readStat(QString::number(leader));
    m_groups.insert(leader, stat ? stat->startTicks : 0);
    write();
}

void ToolProcessGroups::leaderEnded(pid_t leader)
{
    if (!m_groups.contains(leader) || groupRuns(leader))
        return;
    m_groups.remove(leader);
    write();
}

int ToolProcessGroups::endAll()
{
    int signalled = 0;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        if (!safeToEnd(it.key(), it.value()))
            continue;
        logInfo(ai) << QStringLiteral("Ending the process group %1 of an agent's tool").arg(it.key());
        ::kill(-it.key(), SIGKILL);
        ++signalled;
    }
    m_groups.clear();
    write();
    return signalled;
}

int ToolProcessGroups::endLeftovers()
{
    QFile file(m_file);
    if (m_file.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0].toInt() > 0)
            m_groups.insert(pid_t(words[0].toInt()), words[1].toULongLong());
    }
    return endAll();
}

void ToolProcessGroups::write() const
{
    if (m_file.isEmpty())
        return;
    // A save keeps the file's mode: private from the first.
    if (!PrivatePath::makeFolder(QFileInfo(m_file).absolutePath()) || !PrivatePath::makeFile(m_file))
        return;
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        file.write(QByteArray::number(it.key()) + ' ' + QByteArray::number(it.value()) + '\n');
    if (!file.commit())
        logWarning(ai) << QStringLiteral("Could not record the agents' tool groups in %1: %2").arg(m_file, file.errorString());
}

} // namespace velmo
