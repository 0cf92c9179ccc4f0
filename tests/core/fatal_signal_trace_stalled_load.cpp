// Loaded by tst_fatal_signal_trace: says on the pipe VELMO_STALLED_LOAD_FD
// names that its initializer runs (inside dlopen, the loader's lock held) and
// then never returns.
#include <cstdlib>
#include <unistd.h>

namespace {

[[gnu::constructor]] void stallTheLoad()
{
    if (const char* fd = std::getenv("VELMO_STALLED_LOAD_FD")) {
        [[maybe_unused]] const auto written = ::write(std::atoi(fd), "l", 1);
    }
    for (;;)
        ::pause();
}

} // namespace
