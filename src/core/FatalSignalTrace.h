#pragma once
// A crash leaves its stack on standard error: on a fatal signal the process
// writes its frames, asks gdb (where installed) for every thread's stack, and
// then ends by the same signal, so its exit status and core file are as before.
#include <chrono>

// Under AddressSanitizer its own handler reports a crash with its stack.
#if defined(__SANITIZE_ADDRESS__)
#define VELMO_SANITIZER_REPORTS_CRASHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_SANITIZER_REPORTS_CRASHES 1
#endif
#endif

namespace velmo {

// How long a crashed process's whole report (its frames, then gdb's stacks)
// may take from the signal before the process ends without the rest: gdb
// reads the symbols first, about ten seconds on an idle machine.
inline constexpr std::chrono::seconds kCrashDebuggerLimit{60};

// Whether this build leaves crashes to the sanitizer's own report (and
// installFatalSignalTrace does nothing).
#ifdef VELMO_SANITIZER_REPORTS_CRASHES
inline constexpr bool kSanitizerReportsCrashes = true;
#else
inline constexpr bool kSanitizerReportsCrashes = false;
#endif

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT; once
// a process. The calling thread and every thread the process starts from
// then on get an alternate signal stack, so a stack overflow on any of them
// is reported too; threads started before have none.
void installFatalSignalTrace(std::chrono::seconds debuggerLimit = kCrashDebuggerLimit);

} // namespace velmo
