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
#include <tuple>
#include <utility>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What the watcher runs: it waits for the app's end (the end of its standard
// input, whose other end only the app holds), then ends each group the record
// file names under the rule `safeToEnd` keeps for the next start: never group
// 0 or 1 nor the app's own group or session ($2, $3), a living leader must be
// the recorded one and lead its session, and every process of the group or
// session must be this user's and of that session. $END is for tests only:
// the app starts the watcher with no environment.
constexpr char kWatcherScript[] = R"SH(read -r _
app_group=$2 app_session=$3
safe_to_end() {
  g=$1 started=$2 members=0
  case $g in ''|*[!0-9]*|0*|???????????*) return 1;; esac
  [ "$g" -gt 1 ] && [ "$g" != "$app_group" ] && [ "$g" != "$app_session" ] || return 1
  if read -r stat 2>/dev/null < /proc/$g/stat; then
    set -- ${stat##*) }
    [ "${20}" = "$started" ] && [ "$4" = "$g" ] || return 1
  fi
  for entry in /proc/[0-9]*; do
    read -r stat 2>/dev/null < $entry/stat || continue
    set -- ${stat##*) }
    [ "$3" = "$g" ] || [ "$4" = "$g" ] || continue
    [ -O $entry ] && [ "$4" = "$g" ] || return 1
    members=1
  done
  [ $members = 1 ]
}
while read -r group started; do
  safe_to_end "$group" "$started" && ${END:-kill -9} -$group 2>/dev/null
done < "$1"
)SH";

// A process of its own session, outside the app's group, that outlives the
// app's end by as long as it takes to end the groups: the kernel ends each
// tool with the app, but not what the tool started (a native binary under a
// wrapper, its servers), which would live on under init until a next start.
// Its process id and the app's end of the pipe it watches, which stays open,
// in no child, until the app ends; -1 each when it could not start.
std::pair<pid_t, int> startWatcher(const QString& recordFile)
{
    int app[2];
    if (::pipe2(app, O_CLOEXEC) != 0)
        return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, app[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray file = QFile::encodeName(recordFile);
    const QByteArray appGroup = QByteArray::number(::getpgrp()), appSession = QByteArray::number(::getsid(0));
    char* arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(kWatcherScript),
                         const_cast<char*>("velmo-tool-watcher"), const_cast<char*>(file.constData()),
                         const_cast<char*>(appGroup.constData()), const_cast<char*>(appSession.constData()), nullptr};
    char* noEnvironment[] = {nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/bin/sh", &actions, &attributes, arguments, noEnvironment) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(app[0]);
    if (pid < 0) {
        ::close(app[1]);
        return {-1, -1};
    }
    return {pid, app[1]};
}

// The watcher of another record file ends before it could act on it.
void endWatcher(pid_t pid, int input)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(input);
}

} // namespace

const char* ToolProcessGroups::watcherScript()
{
    return kWatcherScript;
}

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
    if (path == m_file)
        return;
    setProblem({}); // what another file could not do does not hold for this one
    m_file = path;
    endWatcher(std::exchange(m_watcher, -1), std::exchange(m_watcherInput, -1));
    if (!m_file.isEmpty())
        std::tie(m_watcher, m_watcherInput) = startWatcher(m_file);
    if (!m_file.isEmpty() && m_watcher < 0)
        logWarning(ai) << QStringLiteral("Could not start the watcher that ends the agents' tools with the app");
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
