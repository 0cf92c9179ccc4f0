// Qt Quick tests run without Qt Test's crash handler: a crashed one prints its
// frames and every thread's stack through the app's own handler instead.
#include "core/FatalSignalTrace.h"

namespace {
const bool g_crashTraceInstalled = [] {
    velmo::installFatalSignalTrace();
    return true;
}();
} // namespace
