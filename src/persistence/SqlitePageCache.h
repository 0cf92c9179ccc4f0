#pragma once
// Memory for SQLite's page cache, set aside and touched before SQLite starts.
//
// A store that grows fills its page cache with new pages, and each new page
// is memory the process has not touched before. Where the first touch of a
// page is costly (on virtual machines it can take ten microseconds), a commit
// that adds thirty pages spent more on those faults than on its writes.
//
// One pool of page-sized slots, touched once when it is reserved, serves the
// page buffers of every connection in the process through SQLite's memory
// allocator; a buffer freed by one connection goes back to the pool for the
// next. When the pool is empty, buffers come from the heap as before. The
// pool is not SQLite's own page-cache buffer: SQLite treats that buffer as a
// hard budget, and once it ran low every connection stopped growing its
// cache and spilled its writes to the log mid-transaction.
//
// SQLite's own count of the memory it holds is turned off at the same time:
// it serialises every allocation of every connection on one lock.

namespace velmo::SqlitePageCache {

// Reserves the pool, once per process. SQLite takes it only before its first
// use: later calls, and a call after SQLite has started, change nothing.
// Returns whether SQLite serves its page buffers from the pool.
bool reserve();

// Slots of the pool that hold a buffer now, for tests.
int slotsInUse();

} // namespace velmo::SqlitePageCache
