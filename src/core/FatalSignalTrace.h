#pragma once
// A crash leaves its stack on standard error: on a fatal signal the process
// writes its frames, asks gdb (where installed) for every thread's stack, and
// then ends by the same signal, so its exit status and core file are as before.

namespace velmo {

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT; once a process.
void installFatalSignalTrace();

} // namespace velmo
