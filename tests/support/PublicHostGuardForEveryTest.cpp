// Linked into every test program (velmo_test): the guard is installed before
// main, so no test has to ask for it and none can start a connection first.
#include "support/PublicHostGuard.h"

namespace {
const bool g_publicHostsGuarded = [] {
    velmo::test::guardPublicHosts();
    return true;
}();
} // namespace
