#include "support/TestWatchdog.h"

#include <QDateTime>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace velmo::test {

namespace {

using namespace std::chrono;
using Clock = steady_clock;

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
    QByteArray failure;
    std::map<int, Source> sources;
    int nextId = 0;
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

void watch()
{
    const Budget budget = state().budget;
    std::this_thread::sleep_until(budget.fire);
    // A failed test's own report may be under way: it has until ctest's kill.
    // The lock stays taken: the test's sources stay until the process ends.
    if (!state().reporting.try_lock_until(budget.killedAt)) {
        writeOut("FAIL! the test's report did not end before its ctest timeout\n");
        endWatchedProcesses();
        ::_exit(1);
    }
    const qint64 elapsed = duration_cast<seconds>(Clock::now() - (budget.killedAt + seconds(5) - budget.timeout)).count();
    const QString step = currentStep();
    printReport(QStringLiteral("FAIL! %1: the test still ran %2 s into its ctest timeout of %3 s, at step '%4'; "
                               "it is stopped before ctest kills it")
                    .arg(QString::fromLatin1(testName()))
                    .arg(elapsed)
                    .arg(budget.timeout.count())
                    .arg(step.isEmpty() ? QStringLiteral("(none named)") : step)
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
    if (QTest::qWaitFor(done, cut ? int(left.count()) : timeoutMs))
        return true;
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
    if (budget.bounded)
        bound = std::min(bound, duration_cast<seconds>(budget.killedAt - Clock::now()));
    if (bound <= seconds(1))
        return "(no time left for gdb)\n";
    const QByteArray command = "timeout -k 5 " + QByteArray::number(qint64(bound.count())) + " gdb -p "
        + QByteArray::number(pid) + " -batch -nx -iex 'set debuginfod enabled off' -ex 'set pagination off'"
        + " -ex 'thread apply all bt 40' 2>&1 </dev/null";
    FILE* gdb = ::popen(command.constData(), "r");
    if (!gdb)
        return "(gdb did not start)\n";
    QByteArray stacks;
    char line[4096];
    while (std::fgets(line, sizeof line, gdb)) {
        const QByteArray text(line);
        if (text.startsWith('#') || text.startsWith("Thread "))
            stacks += text.left(300).trimmed() + '\n';
    }
    const int status = ::pclose(gdb);
    if (stacks.isEmpty())
        stacks = "(gdb printed no stack; exit status " + QByteArray::number(status) + ")\n";
    return stacks;
}

namespace {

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
    for (const Source& source : registered)
        if (source.pid > 0)
            writeOut("=== every thread's stack of process " + QByteArray::number(source.pid) + " (" + source.title.toUtf8()
                     + "):\n" + threadStacks(source.pid) + "=== end of stacks\n");
    writeOut("=== every thread's stack of the test process (pid " + QByteArray::number(qint64(::getpid())) + "):\n"
             + threadStacks(::getpid()) + "=== end of stacks\n");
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
