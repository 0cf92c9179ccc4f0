#include "core/FatalSignalTrace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>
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

void writeText(const char* text)
{
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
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

// Runs in a child of the crashed process: gdb stops every thread of that
// process while it reads it, so the limit is kept from here. gdb runs as
// this child's own child and is killed once the limit passes.
[[noreturn]] void superviseDebugger(const char* pid)
{
    const pid_t debugger = ::_Fork();
    if (debugger < 0)
        ::_exit(0);
    if (debugger == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execlp("gdb", "gdb", "-batch", "-nx", "-iex", "set debuginfod enabled off", "-p", pid, "-ex",
            "thread apply all bt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const double deadline = monotonicSeconds() + g_debuggerLimitSeconds;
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
        const timespec pause{0, 50'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

// gdb attached to this process prints every thread's stack with its source
// lines, for at most the limit; the process waits for it. Without gdb only
// the frames above remain.
void printStacksWithDebugger()
{
    char pid[16];
    std::snprintf(pid, sizeof pid, "%d", int(::getpid()));
    // Where ptrace is kept to ancestors, the child may still attach to this
    // process, which ends right after.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // Not fork(): its handlers take the allocator's locks, and the signal may
    // have come while this very thread held one, which then waits forever.
    const pid_t supervisor = ::_Fork();
    if (supervisor < 0)
        return;
    if (supervisor == 0)
        superviseDebugger(pid);
    int status = 0;
    waitForChild(supervisor, status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kDebuggerStopped) {
        char note[96];
        std::snprintf(note, sizeof note, "=== velmo: gdb did not finish within %d s; it was stopped ===\n",
            g_debuggerLimitSeconds);
        writeText(note);
    }
}

void onFatalSignal(int signalNumber)
{
    char head[96];
    std::snprintf(head, sizeof head, "\n=== velmo: fatal signal %d (%s) in process %d, stack: ===\n", signalNumber,
        sigdescr_np(signalNumber), int(::getpid()));
    writeText(head);
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    printStacksWithDebugger();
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
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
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
