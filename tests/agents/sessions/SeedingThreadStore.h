#pragma once
// The thread store's writes, open to tests that lay out a store as an older
// build, another workspace or another process left it. The app's own writes
// go through the session manager that owns a thread.
#include "agents/sessions/ThreadStore.h"

namespace velmo::test {

class SeedingThreadStore : public ThreadStore {
public:
    using ThreadStore::ThreadStore;
    using ThreadStore::archive;
    using ThreadStore::forgetAgentSession;
    using ThreadStore::markSent;
    using ThreadStore::recordAgentSession;
    using ThreadStore::refile;
    using ThreadStore::remove;
    using ThreadStore::saveThread;
    using ThreadStore::setSummary;
};

} // namespace velmo::test
