#include "core/FatalSignalTrace.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Under AddressSanitizer its own handler reports a crash with its stack.
#if defined(__SANITIZE_ADDRESS__)
#define VELMO_SANITIZER_REPORTS_CRASHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_SANITIZER_REPORTS_CRASHES 1
#endif
#endif

namespace velmo {

#ifndef VELMO_SANITIZER_REPORTS_CRASHES
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
// A stack overflow leaves no room on the thread's own stack for the handler.
alignas(16) char g_alternateStack[64 * 1024];

void writeText(const char* text)
{
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// gdb attached to this process prints every thread's stack with its source
// lines; the process waits for it. Without gdb only the frames above remain.
void printStacksWithDebugger()
{
    char pid[16];
    std::snprintf(pid, sizeof pid, "%d", int(::getpid()));
    // Where ptrace is kept to ancestors, the child may still attach to this
    // process, which ends right after.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // Not fork(): its handlers take the allocator's locks, and the signal may
    // have come while this very thread held one, which then waits forever.
    const pid_t child = ::_Fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execlp("gdb", "gdb", "-batch", "-nx", "-iex", "set debuginfod enabled off", "-p", pid, "-ex",
            "thread apply all bt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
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

} // namespace
#endif

void installFatalSignalTrace()
{
#ifndef VELMO_SANITIZER_REPORTS_CRASHES
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // backtrace() loads its unwinder on first use: here, not inside the handler.
    void* warm[1];
    ::backtrace(warm, 1);
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
#endif
}

} // namespace velmo
