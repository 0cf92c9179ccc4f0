#pragma once
// A benchmark that needs a desktop's display runs itself again under
// tests/support/run-x11 (a private Xvfb managed by openbox), as the viewer's
// memory benchmark runs its scenarios: its figures come from a display of
// its own, whatever display (or none) it was started from. The exit status
// is the run's.
#include <QByteArray>
#include <QtGlobal>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// Returns in the run on the private display; otherwise replaces the process with that run.
inline void runOnPrivateDisplay(char** argv)
{
    constexpr char kOnPrivateDisplay[] = "VELMO_BENCH_ON_PRIVATE_DISPLAY";
    if (qEnvironmentVariableIsSet(kOnPrivateDisplay))
        return;
    qputenv(kOnPrivateDisplay, QByteArray("1"));
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::vector<char*> command{const_cast<char*>(VELMO_RUN_X11), length > 0 ? self : argv[0]};
    for (char** arg = argv + 1; *arg; ++arg)
        command.push_back(*arg);
    command.push_back(nullptr);
    ::execv(VELMO_RUN_X11, command.data());
    std::perror("could not start " VELMO_RUN_X11);
    std::exit(1);
}
