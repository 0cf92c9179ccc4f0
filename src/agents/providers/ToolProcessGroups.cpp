#include "agents/providers/ToolProcessGroups.h"

#include "core/Log.h"
#include "core/PrivatePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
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

int g_processTableScans = 0;

// Every process's stat, by process id, read in one pass over /proc.
QHash<pid_t, ProcessStat> readProcessTable()
{
    ++g_processTableScans;
    QHash<pid_t, ProcessStat> table;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pidText : pids) {
        bool number = false;
        const pid_t pid = pidText.toInt(&number);
        if (!number)
            continue;
        if (const auto stat = readStat(pidText))
            table.insert(pid, *stat);
    }
    return table;
}

// A group this app may signal: a tool's own group (a tool leads its group and
// its session), never group 0 or 1 (kill would reach the caller's group or
// every process) nor the app's own group or session; still the recorded
// group: the recorded leader, or no process under the leader's id (the kernel
// hands out no id that a living group or session still uses); and all of it
// this user's. Empty groups are not signalled.
bool safeToEnd(pid_t group, quint64 leaderStart, const QHash<pid_t, ProcessStat>& processes)
{
    if (group <= 1 || group == ::getpgrp() || group == ::getsid(0))
        return false;
    if (const auto leader = processes.constFind(group); leader != processes.constEnd()
        && (leader->startTicks != leaderStart || leader->session != group))
        return false;
    bool members = false;
    for (const ProcessStat& member : processes) {
        if (member.group != group && member.session != group)
            continue;
        if (member.owner != ::getuid() || member.session != group)
            return false;
        members = true;
    }
    return members;
}

void killGroup(pid_t group)
{
    ::kill(-group, SIGKILL);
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

void ToolProcessGroups::setGroupEnder(std::function<void(pid_t)> endGroup)
{
    m_endGroup = endGroup ? std::move(endGroup) : killGroup;
}

void ToolProcessGroups::setRecordFile(const QString& path)
{
    setProblem({}); // what another file could not do does not hold for this one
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

int ToolProcessGroups::processTableScans()
{
    return g_processTableScans;
}

int ToolProcessGroups::endAll()
{
    int signalled = 0;
    const QHash<pid_t, ProcessStat> processes = m_groups.isEmpty() ? QHash<pid_t, ProcessStat>() : readProcessTable();
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        if (!safeToEnd(it.key(), it.value(), processes))
            continue;
        logInfo(ai) << QStringLiteral("Ending the process group %1 of an agent's tool").arg(it.key());
        m_endGroup(it.key());
        ++signalled;
    }
    m_groups.clear();
    write();
    return signalled;
}

int ToolProcessGroups::endLeftovers()
{
    QFile file(m_file);
    if (m_file.isEmpty() || !QFileInfo::exists(m_file))
        return 0;
    // One that cannot be read (a folder in its place) is written again, which says why it cannot be.
    const QList<QByteArray> lines = file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    file.close();
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0].toInt() > 0)
            m_groups.insert(pid_t(words[0].toInt()), words[1].toULongLong());
    }
    return endAll();
}

void ToolProcessGroups::setRecordProblemHandler(std::function<void(const QString&)> handler)
{
    m_problemHandler = std::move(handler);
    if (m_problemHandler && !m_problem.isEmpty())
        m_problemHandler(m_problem);
}

void ToolProcessGroups::write()
{
    if (m_file.isEmpty())
        return;
    setProblem(save());
}

QString ToolProcessGroups::save() const
{
    // A save keeps the file's mode: private from the first.
    if (!PrivatePath::makeFolder(QFileInfo(m_file).absolutePath()) || !PrivatePath::makeFile(m_file))
        return QString::fromLocal8Bit(std::strerror(errno));
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return QFileInfo(m_file).isDir() ? QStringLiteral("a folder is in its place") : file.errorString();
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        file.write(QByteArray::number(it.key()) + ' ' + QByteArray::number(it.value()) + '\n');
    return file.commit() ? QString() : file.errorString();
}

// Told once per outage: every later write that fails the same way is silent.
void ToolProcessGroups::setProblem(const QString& reason)
{
    const QString problem = reason.isEmpty() ? QString()
        : QStringLiteral("Velmo cannot record the agents' tool processes in %1 (%2): if Velmo ends unexpectedly, "
                         "the tools it started may keep running.").arg(m_file, reason);
    if (problem == m_problem)
        return;
    m_problem = problem;
    if (!problem.isEmpty())
        logWarning(ai) << problem;
    if (m_problemHandler)
        m_problemHandler(problem);
}

} // namespace velmo
