#include "core/FatalSignalTrace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmo {

#ifndef VELMO_SANITIZER_REPORTS_CRASHES
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
// A stack overflow leaves no room on the thread's own stack for the handler.
constexpr std::size_t kAlternateStackSize = 64 * 1024;
alignas(16) char g_alternateStack[kAlternateStackSize];
std::atomic<bool> g_traceInstalled{false};
int g_debuggerLimitSeconds = int(kCrashDebuggerLimit.count());
// The supervisor's exit status when it had to stop gdb.
constexpr int kDebuggerStopped = 3;

// Everything the handler runs takes no lock another thread of the process may
// hold: no allocation, no stdio, no dynamic loader (backtrace_symbols_fd and
// dladdr wait for the loader's lock, which a thread inside dlopen holds).
void writeBytes(const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}

void writeText(const char* text)
{
    writeBytes(text, std::strlen(text));
}

// Writes the digits of value, ended by '\0', into out; returns their count.
std::size_t formatNumber(unsigned long value, unsigned base, char (&out)[24])
{
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    out[count] = '\0';
    return count;
}

void writeNumber(unsigned long value, unsigned base = 10)
{
    char digits[24];
    const std::size_t count = formatNumber(value, base, digits);
    if (base == 16)
        writeText("0x");
    writeBytes(digits, count);
}

double monotonicSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void waitForChild(pid_t child, int& status)
{
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void pause50ms()
{
    const timespec pause{0, 50'000'000};
    ::nanosleep(&pause, nullptr);
}

// A frame's object file and its offset there, found in /proc/self/maps (a
// read of the kernel's table; the loader is not asked).
struct FrameObject {
    char path[256] = {};
    unsigned long offset = 0;
};
FrameObject g_frameObjects[kMaxFrames];

unsigned long parseHex(const char*& at)
{
    unsigned long value = 0;
    for (;; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return value;
        value = value * 16 + unsigned(digit);
    }
}

const char* skipSpaces(const char* at)
{
    while (*at == ' ')
        ++at;
    return at;
}

const char* skipField(const char* at)
{
    at = skipSpaces(at);
    while (*at && *at != ' ')
        ++at;
    return at;
}

// One line of /proc/self/maps: "start-end perms offset dev inode path".
void matchMapping(const char* line, void* const* frames, int count)
{
    const char* at = line;
    const unsigned long start = parseHex(at);
    if (*at++ != '-')
        return;
    const unsigned long end = parseHex(at);
    at = skipSpaces(skipField(at));
    const unsigned long fileOffset = parseHex(at);
    at = skipSpaces(skipField(skipField(at)));
    if (*at != '/')
        return;
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<unsigned long>(frames[i]);
        FrameObject& object = g_frameObjects[i];
        if (address < start || address >= end || object.path[0])
            continue;
        std::size_t length = 0;
        for (; at[length] && length + 1 < sizeof object.path; ++length)
            object.path[length] = at[length];
        object.path[length] = '\0';
        object.offset = address - start + fileOffset;
    }
}

void findFrameObjects(void* const* frames, int count)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char line[512];
    std::size_t length = 0;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(maps, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] != '\n') {
                if (length + 1 < sizeof line)
                    line[length++] = chunk[i];
                continue;
            }
            line[length] = '\0';
            matchMapping(line, frames, count);
            length = 0;
        }
    }
    ::close(maps);
}

// The raw frames, each with its object and offset in the form of
// backtrace_symbols_fd without symbol names: "<object>(+<offset>) [<address>]".
// gdb names them below; addr2line -e <object> <offset> does later.
void printFrames()
{
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    findFrameObjects(frames, count);
    for (int i = 0; i < count; ++i) {
        if (g_frameObjects[i].path[0]) {
            writeText(g_frameObjects[i].path);
            writeText("(+");
            writeNumber(g_frameObjects[i].offset, 16);
            writeText(") ");
        }
        writeText("[");
        writeNumber(reinterpret_cast<unsigned long>(frames[i]), 16);
        writeText("]\n");
    }
}

// Runs in a child of the crashed process and keeps the one bound on the whole
// report: from the signal's arrival, the crashed process gets the limit for
// its frames and gdb's stacks together. gdb stops every thread of that process
// while it reads it, so it runs as this child's own child and is killed once
// the limit passes; a crashed process that has not yet asked for gdb by then
// is stuck in its report and is ended here by its own signal.
[[noreturn]] void superviseReport(pid_t crashed, int signalNumber, int framesDone)
{
    const double deadline = monotonicSeconds() + g_debuggerLimitSeconds;
    for (;;) {
        const int remainingMs = int((deadline - monotonicSeconds()) * 1000);
        pollfd done{framesDone, POLLIN, 0};
        const int ready = remainingMs > 0 ? ::poll(&done, 1, remainingMs) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0) {
            char go = 0;
            if (::read(framesDone, &go, 1) != 1)
                ::_exit(0); // the crashed process ended
            break;
        }
        // Its own signal's default action ends it (the handler was reset on entry).
        ::kill(crashed, signalNumber);
        ::alarm(5); // this note must not keep the child either
        writeText("=== velmo: the crash report did not finish within ");
        writeNumber(unsigned(g_debuggerLimitSeconds));
        writeText(" s; the process was ended ===\n");
        ::_exit(kDebuggerStopped);
    }
    char pid[24];
    formatNumber(unsigned(crashed), 10, pid);
    const pid_t debugger = ::_Fork();
    if (debugger < 0)
        ::_exit(0);
    if (debugger == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execlp("gdb", "gdb", "-batch", "-nx", "-iex", "set debuginfod enabled off", "-p", pid, "-ex",
            "thread apply all bt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(debugger, &status, WNOHANG);
        if (ended == debugger || (ended < 0 && errno != EINTR))
            ::_exit(0);
        if (monotonicSeconds() >= deadline) {
            // Its end detaches it, and the crashed process runs on.
            ::kill(debugger, SIGKILL);
            waitForChild(debugger, status);
            ::_exit(kDebuggerStopped);
        }
        pause50ms();
    }
}

// The signal the process crashed by, for the alarm's handler.
volatile sig_atomic_t g_crashSignal = 0;
// The alarm comes this long after the supervisor's bound, which reports first.
constexpr unsigned kAlarmAfterSupervisorSeconds = 5;

void endByCrashSignal(int)
{
    // The crash signal's handler was reset on entry: it ends the process as it would have.
    ::raise(int(g_crashSignal));
}

// The report's own bound, which needs no supervisor (a crash from running out
// of descriptors or processes leaves none): set before anything that can block.
void boundReportByAlarm(int signalNumber)
{
    g_crashSignal = signalNumber;
    struct sigaction ends {};
    ends.sa_handler = endByCrashSignal;
    sigemptyset(&ends.sa_mask);
    ends.sa_flags = SA_NODEFER | SA_ONSTACK;
    ::sigaction(SIGALRM, &ends, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    ::alarm(unsigned(g_debuggerLimitSeconds) + kAlarmAfterSupervisorSeconds);
}

void onFatalSignal(int signalNumber)
{
    boundReportByAlarm(signalNumber);
    // The supervisor's bound starts before the first write: even a write that
    // blocks (a full pipe on standard error) cannot keep the process from ending.
    int framesDone[2] = {-1, -1};
    if (::pipe2(framesDone, O_CLOEXEC) != 0)
        framesDone[0] = framesDone[1] = -1;
    // Where ptrace is kept to ancestors, the child's gdb may still attach to
    // this process, which ends right after.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // Not fork(): its handlers take the allocator's locks, and the signal may
    // have come while this very thread held one, which then waits forever.
    const pid_t crashed = ::getpid();
    const pid_t supervisor = framesDone[0] >= 0 ? ::_Fork() : -1;
    if (supervisor == 0)
        superviseReport(crashed, signalNumber, framesDone[0]);
    if (framesDone[0] >= 0)
        ::close(framesDone[0]);
    writeText("\n=== velmo: fatal signal ");
    writeNumber(unsigned(signalNumber));
    writeText(" (");
    writeText(sigdescr_np(signalNumber));
    writeText(") in process ");
    writeNumber(unsigned(crashed));
    writeText(", stack: ===\n");
    printFrames();
    // gdb attached to this process prints every thread's stack with its
    // source lines; the process waits for it. Without gdb only the frames
    // above remain.
    if (supervisor > 0) {
        [[maybe_unused]] const auto sent = ::write(framesDone[1], "g", 1);
        ::close(framesDone[1]);
        int status = 0;
        waitForChild(supervisor, status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kDebuggerStopped) {
            writeText("=== velmo: gdb did not finish within ");
            writeNumber(unsigned(g_debuggerLimitSeconds));
            writeText(" s; it was stopped ===\n");
        }
    }
    writeText("=== velmo: end of stack ===\n");
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise(signalNumber);
}

void useAlternateStack(void* base)
{
    stack_t alternate{};
    alternate.ss_sp = base;
    alternate.ss_size = kAlternateStackSize;
    ::sigaltstack(&alternate, nullptr);
}

// A started thread's alternate stack, given up when the thread ends. Mapped,
// not allocated: its pages cost nothing until a handler runs on them.
struct ThreadAlternateStack {
    void* base = nullptr;
    ~ThreadAlternateStack()
    {
        if (!base)
            return;
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == base) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        ::munmap(base, kAlternateStackSize);
    }
};
thread_local ThreadAlternateStack t_threadAlternateStack;

void giveThisThreadAnAlternateStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    void* base = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return;
    t_threadAlternateStack.base = base;
    useAlternateStack(base);
}

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* startWithAlternateStack(void* opaque)
{
    const ThreadStart start = *static_cast<ThreadStart*>(opaque);
    delete static_cast<ThreadStart*>(opaque);
    giveThisThreadAnAlternateStack();
    return start.routine(start.argument);
}

using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

ThreadCreate systemThreadCreate()
{
    static const auto create = reinterpret_cast<ThreadCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

} // namespace
#endif

void installFatalSignalTrace(std::chrono::seconds debuggerLimit)
{
#ifndef VELMO_SANITIZER_REPORTS_CRASHES
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_debuggerLimitSeconds = int(debuggerLimit.count());
    // backtrace() loads its unwinder on first use: here, not inside the handler.
    void* warm[1];
    ::backtrace(warm, 1);
    systemThreadCreate();
    useAlternateStack(g_alternateStack);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: the signal stays deliverable to the crashing thread, so the
    // report's supervisor can end a handler that is stuck with it.
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    g_traceInstalled.store(true, std::memory_order_release);
#else
    (void)debuggerLimit;
#endif
}

} // namespace velmo

#ifndef VELMO_SANITIZER_REPORTS_CRASHES
// Every thread of the process starts here, whoever starts it (Qt's threads,
// the thread pool's, the libraries' own): a new thread has no alternate
// signal stack, and there is no other hook at a thread's start. Calls are
// passed on to the C library's; once the trace is installed, the new thread
// first maps its alternate stack.
extern "C" int pthread_create(
    pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) noexcept
{
    using namespace velmo;
    const ThreadCreate create = systemThreadCreate();
    if (!g_traceInstalled.load(std::memory_order_acquire))
        return create(thread, attributes, routine, argument);
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (!start)
        return create(thread, attributes, routine, argument);
    const int result = create(thread, attributes, startWithAlternateStack, start);
    if (result != 0)
        delete start;
    return result;
}
#endif
