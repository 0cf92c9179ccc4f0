// Linked into every test program (velmo_test): the watchdog starts before
// main, so a test that runs into its ctest timeout says where, without asking.
#include "support/TestWatchdog.h"

namespace {
const bool g_watched = [] {
    velmo::test::startTestWatchdog();
    return true;
}();
} // namespace
