#pragma once
// Memory for SQLite's page cache, given to it before it starts.
//
// A store that grows fills its page cache with new pages, and each new page
// is memory the process has not touched before. Where the first touch of a
// page is costly (on virtual machines it can take ten microseconds), a commit
// that adds thirty pages spent more on those faults than on its writes. One
// pool, touched once when it is reserved, serves the caches of every
// connection in the process; a page freed by one goes back to the pool for
// the next, and pages past the pool come from the heap as before.

namespace velmo::SqlitePageCache {

// Reserves the pool, once per process. SQLite takes it only before its first
// use: later calls, and a call after SQLite has started, change nothing.
// Returns whether SQLite serves its page cache from the pool.
bool reserve();

} // namespace velmo::SqlitePageCache
