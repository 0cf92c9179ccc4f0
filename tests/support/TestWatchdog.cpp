#include "support/TestWatchdog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmo::test {

namespace {

using namespace std::chrono;
using Clock = steady_clock;

// timeout(1)'s grace between its TERM and its KILL of gdb.
constexpr seconds kGdbKillAfter {5};
constexpr seconds kGdbLongest {60};

// The test's clock, as ctest runs it. run-x11 (and the first test process,
// for a second one it starts) pass on when the test began.
struct Budget {
    bool bounded = false;
    Clock::time_point deadline;  // steps end here
    Clock::time_point fire;      // the watchdog reports here
    Clock::time_point killedAt;  // ctest's kill, less a margin
    seconds timeout {0};
};

struct Source {
    QString title;
    std::function<QByteArray()> text;
    qint64 pid = 0;
};

// Never freed: the watchdog thread outlives every static object.
struct State {
    Budget budget;
    std::mutex mutex;
    QString step;
    QString lastCame;  // the last step whose wait ended in time
    QByteArray failure;
    std::map<int, Source> sources;
    int nextId = 0;
    // Set when the test program ends: the watchdog leaves its report to the end's check.
    bool ended = false;
    // The processes that held the test's output when it started (run-x11's
    // display and window manager): not the test's own.
    std::vector<pid_t> outputHoldersAtStart;
    // Held by a report from its start to its end (the watchdog's, to the
    // process's end): a source does not go while its text may still be asked.
    std::timed_mutex reporting;
};

State& state()
{
    static State* made = new State;
    return *made;
}

qint64 epochMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The share of the timeout kept for the report: gdb reads the symbols of a
// big program in ten seconds on an idle machine and in minutes on a loaded one.
seconds reserveFor(seconds timeout)
{
    return std::clamp(seconds(timeout.count() / 4), seconds(20), seconds(120));
}

Budget budgetFromEnvironment()
{
    Budget budget;
    bool ok = false;
    const int timeout = qEnvironmentVariableIntValue("VELMO_TEST_TIMEOUT", &ok);
    if (!ok || timeout <= 0)
        return budget;
    qint64 began = qEnvironmentVariable("VELMO_TEST_STARTED_MS").toLongLong();
    const qint64 now = epochMs();
    if (began <= 0 || began > now || now - began > qint64(timeout) * 1000) {
        began = now;
        qputenv("VELMO_TEST_STARTED_MS", QByteArray::number(began));
    }
    const Clock::time_point start = Clock::now() - milliseconds(now - began);
    budget.bounded = true;
    budget.timeout = seconds(timeout);
    budget.killedAt = start + budget.timeout - seconds(5);
    budget.deadline = start + budget.timeout - reserveFor(budget.timeout);
    budget.fire = budget.deadline + seconds(5);
    return budget;
}

void writeOut(const QByteArray& text)
{
    std::fflush(stdout);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

QByteArray testName()
{
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    QByteArray name = function ? QByteArray(function) + "()" : QByteArray("(no test function)");
    if (tag && *tag)
        name += " [" + QByteArray(tag) + ']';
    return name;
}

std::vector<Source> sources()
{
    std::lock_guard lock(state().mutex);
    std::vector<Source> copied;
    for (const auto& [id, source] : state().sources)
        copied.push_back(source);
    return copied;
}

void endWatchedProcesses()
{
    for (const Source& source : sources())
        if (source.pid > 0)
            ::kill(pid_t(source.pid), SIGKILL);
}

void printReport(const QByteArray& heading);

QString whereTheTestIs()
{
    std::lock_guard lock(state().mutex);
    if (!state().step.isEmpty())
        return QStringLiteral("at step '%1'").arg(state().step);
    if (!state().lastCame.isEmpty())
        return QStringLiteral("in no named step, after step '%1' came").arg(state().lastCame);
    return QStringLiteral("at step '(none named)'");
}

// The test's standard output when it is a pipe (ctest reads the test's output
// from one until every writer has closed it): "pipe:[inode]", else "".
QByteArray outputPipe()
{
    char link[128] = {};
    const ssize_t size = ::readlink("/proc/self/fd/1", link, sizeof link - 1);
    const QByteArray target(link, size > 0 ? qsizetype(size) : 0);
    return target.startsWith("pipe:") ? target : QByteArray();
}

pid_t parentOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // "pid (command) state ppid ...": the command may hold spaces and parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields.at(1).toInt()) : 0;
}

// Whether descriptor `fd` of `pid` writes (a pipe's two ends share its name).
bool opensForWriting(pid_t pid, const QString& fd)
{
    QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("flags:"))
            return (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) != O_RDONLY;
    return false;
}

// Every other process, but this one's ancestors, with `pipe` open.
std::vector<pid_t> holdersOf(const QByteArray& pipe)
{
    std::vector<pid_t> excluded;
    for (pid_t pid = ::getpid(); pid > 1; pid = parentOf(pid))
        excluded.push_back(pid);
    std::vector<pid_t> holders;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || std::find(excluded.begin(), excluded.end(), pid) != excluded.end())
            continue;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char link[128] = {};
            const QByteArray path = (fds + '/' + fd).toLocal8Bit();
            const ssize_t size = ::readlink(path.constData(), link, sizeof link - 1);
            if (size > 0 && QByteArray(link, qsizetype(size)) == pipe && opensForWriting(pid, fd)) {
                holders.push_back(pid);
                break;
            }
        }
    }
    return holders;
}

QByteArray commandLineOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().replace('\0', ' ').trimmed().left(300);
}

bool descendsFromThisProcess(pid_t pid)
{
    for (pid_t parent = parentOf(pid); parent > 1; parent = parentOf(parent))
        if (parent == ::getpid())
            return true;
    return false;
}

// The holders the test left behind: not there at its start, and no longer
// under this process (whose own children, Qt WebEngine's zygotes too, end
// with it, and only then).
std::vector<pid_t> holdersLeftByTheTest(const QByteArray& pipe)
{
    std::vector<pid_t> holders = holdersOf(pipe);
    const std::vector<pid_t>& before = state().outputHoldersAtStart;
    std::erase_if(holders, [&](pid_t pid) {
        return std::find(before.begin(), before.end(), pid) != before.end() || descendsFromThisProcess(pid);
    });
    return holders;
}

// At the program's end: a process the test started and left, which still
// holds its output, keeps ctest waiting, which then says no more than
// "Timeout". The end waits for those to close it, until the watchdog's time,
// then names and ends them.
void checkOutputReleasedAtEnd()
{
    const Budget budget = state().budget;
    const QByteArray pipe = outputPipe();
    if (pipe.isEmpty())
        return;
    {
        std::lock_guard lock(state().mutex);
        state().ended = true;
    }
    std::vector<pid_t> holders = holdersLeftByTheTest(pipe);
    while (!holders.empty() && Clock::now() < budget.fire) {
        std::this_thread::sleep_for(milliseconds(100));
        holders = holdersLeftByTheTest(pipe);
    }
    if (holders.empty())
        return;
    QByteArray report = "FAIL! the test program ended, but processes it started still hold its output open, "
                        "so ctest would wait for them until its timeout; they are ended:\n";
    for (const pid_t pid : holders)
        report += "  process " + QByteArray::number(qint64(pid)) + ": " + commandLineOf(pid) + '\n';
    writeOut(report);
    for (const pid_t pid : holders)
        ::kill(pid, SIGKILL);
    std::_Exit(1);
}

void watch()
{
    const Budget budget = state().budget;
    std::this_thread::sleep_until(budget.fire);
    {
        std::lock_guard lock(state().mutex);
        if (state().ended)
            return;
    }
    // A failed test's own report may be under way: it has until ctest's kill.
    // The lock stays taken: the test's sources stay until the process ends.
    if (!state().reporting.try_lock_until(budget.killedAt)) {
        writeOut("FAIL! the test's report did not end before its ctest timeout\n");
        endWatchedProcesses();
        ::_exit(1);
    }
    const qint64 elapsed = duration_cast<seconds>(Clock::now() - (budget.killedAt + seconds(5) - budget.timeout)).count();
    printReport(QStringLiteral("FAIL! %1: the test still ran %2 s into its ctest timeout of %3 s, %4; "
                               "it is stopped before ctest kills it")
                    .arg(QString::fromLatin1(testName()))
                    .arg(elapsed)
                    .arg(budget.timeout.count())
                    .arg(whereTheTestIs())
                    .toUtf8());
    endWatchedProcesses();
    ::_exit(1);
}

} // namespace

void startTestWatchdog()
{
    static std::once_flag started;
    std::call_once(started, [] {
        state().budget = budgetFromEnvironment();
        if (!state().budget.bounded)
            return;
        // The watchdog's gdb, a child of this process, may attach to it.
        ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const QByteArray pipe = outputPipe();
        if (!pipe.isEmpty()) {
            state().outputHoldersAtStart = holdersOf(pipe);
            std::atexit(checkOutputReleasedAtEnd);
        }
        std::thread(watch).detach();
    });
}

milliseconds timeLeftForSteps()
{
    const Budget& budget = state().budget;
    if (!budget.bounded)
        return hours(24);
    return std::max(milliseconds(0), duration_cast<milliseconds>(budget.deadline - Clock::now()));
}

Step::Step(const QString& name)
{
    std::lock_guard lock(state().mutex);
    m_previous = std::exchange(state().step, name);
}

Step::~Step()
{
    std::lock_guard lock(state().mutex);
    state().step = m_previous;
}

QString currentStep()
{
    std::lock_guard lock(state().mutex);
    return state().step;
}

bool waitForStep(const QString& name, const std::function<bool()>& done, int timeoutMs)
{
    const Step step(name);
    const milliseconds left = timeLeftForSteps();
    const bool cut = left < milliseconds(timeoutMs);
    if (QTest::qWaitFor(done, cut ? int(left.count()) : timeoutMs)) {
        std::lock_guard lock(state().mutex);
        state().lastCame = name;
        return true;
    }
    const QString why = cut ? QStringLiteral("step '%1' did not come before the test's deadline (%2 s before its ctest timeout)")
                                  .arg(name)
                                  .arg(reserveFor(state().budget.timeout).count())
                            : QStringLiteral("step '%1' did not come within %2 s").arg(name).arg(double(timeoutMs) / 1000.0);
    std::lock_guard lock(state().mutex);
    state().failure = why.toUtf8();
    return false;
}

QByteArray stepFailure()
{
    std::lock_guard lock(state().mutex);
    return state().failure;
}

ReportSource::ReportSource(QString title, std::function<QByteArray()> text)
{
    std::lock_guard lock(state().mutex);
    m_id = state().nextId++;
    state().sources[m_id] = Source{std::move(title), std::move(text)};
}

ReportSource::~ReportSource()
{
    const std::lock_guard report(state().reporting);
    std::lock_guard lock(state().mutex);
    state().sources.erase(m_id);
}

void ReportSource::setPid(qint64 pid)
{
    std::lock_guard lock(state().mutex);
    state().sources[m_id].pid = pid;
}

QByteArray threadStacks(qint64 pid, seconds bound)
{
    const Budget& budget = state().budget;
    // timeout(1) kills gdb 5 s after its bound: that too comes before ctest's kill.
    if (budget.bounded)
        bound = std::min(bound, duration_cast<seconds>(budget.killedAt - Clock::now()) - kGdbKillAfter);
    if (bound <= seconds(1))
        return "(no time left for gdb)\n";
    // gdb writes into a file, never a pipe: gdb stops every thread of this
    // process, the one that would read a pipe too, and a full pipe then stops gdb.
    QByteArray path = QDir::tempPath().toLocal8Bit() + "/velmo-stacks-XXXXXX";
    const int file = ::mkstemp(path.data());
    if (file < 0)
        return "(no file for gdb's output)\n";
    ::unlink(path.constData());
    const QByteArray boundText = QByteArray::number(qint64(bound.count()));
    const QByteArray killAfter = QByteArray::number(qint64(kGdbKillAfter.count()));
    const QByteArray pidText = QByteArray::number(pid);
    const char* argv[] = {"timeout", "-k", killAfter.constData(), boundText.constData(), "gdb", "-p",
        pidText.constData(), "-batch", "-nx", "-iex", "set debuginfod enabled off", "-ex", "set pagination off",
        "-ex", "thread apply all bt 40", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, file, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, file, STDERR_FILENO);
    pid_t gdb = 0;
    const int spawned = ::posix_spawnp(&gdb, "timeout", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(file);
        return "(gdb did not start)\n";
    }
    int status = 0;
    while (::waitpid(gdb, &status, 0) < 0 && errno == EINTR) {
    }
    QByteArray written;
    char chunk[65536];
    for (ssize_t got; (got = ::pread(file, chunk, sizeof chunk, off_t(written.size()))) > 0;)
        written.append(chunk, qsizetype(got));
    ::close(file);
    QByteArray stacks;
    for (const QByteArray& line : written.split('\n'))
        if (line.startsWith('#') || line.startsWith("Thread "))
            stacks += line.left(300).trimmed() + '\n';
    if (stacks.isEmpty())
        stacks = "(gdb printed no stack; exit status " + QByteArray::number(status) + ")\n";
    return stacks;
}

namespace {

// An even share of the time before ctest's kill for each gdb still to run, a minute at most.
seconds shareOfTimeLeft(int gdbsLeft)
{
    const Budget& budget = state().budget;
    if (!budget.bounded)
        return kGdbLongest;
    return std::min(kGdbLongest, duration_cast<seconds>(budget.killedAt - Clock::now()) / std::max(1, gdbsLeft));
}

// With the report lock taken.
void printReport(const QByteArray& heading)
{
    writeOut(heading + '\n');
    const std::vector<Source> registered = sources();
    for (const Source& source : registered) {
        const QByteArray text = source.text ? source.text() : QByteArray();
        writeOut("=== " + source.title.toUtf8() + " (" + QByteArray::number(text.size()) + " bytes):\n" + text
                 + (text.endsWith('\n') ? "" : "\n") + "=== end of " + source.title.toUtf8() + '\n');
    }
    int gdbsLeft = 1 + int(std::count_if(registered.begin(), registered.end(), [](const Source& s) { return s.pid > 0; }));
    for (const Source& source : registered)
        if (source.pid > 0)
            writeOut("=== every thread's stack of process " + QByteArray::number(source.pid) + " (" + source.title.toUtf8()
                     + "):\n" + threadStacks(source.pid, shareOfTimeLeft(gdbsLeft--)) + "=== end of stacks\n");
    writeOut("=== every thread's stack of the test process (pid " + QByteArray::number(qint64(::getpid())) + "):\n"
             + threadStacks(::getpid(), shareOfTimeLeft(gdbsLeft)) + "=== end of stacks\n");
}

} // namespace

void printTestReport(const QByteArray& heading)
{
    const std::lock_guard report(state().reporting);
    printReport(heading);
}

void printFailureReport()
{
    if (!QTest::currentTestFailed())
        return;
    static QByteArray reported;
    const QByteArray name = testName();
    if (std::exchange(reported, name) == name)
        return;
    printTestReport("FAIL! " + name + " failed; what it watched:");
}

} // namespace velmo::test
