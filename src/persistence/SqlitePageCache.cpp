#include "persistence/SqlitePageCache.h"

#include "core/Log.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velmo::SqlitePageCache {

namespace {

// Stores keep SQLite's default page size.
constexpr int kPageSize = 4096;
// Two connections' default caches (2,000 KiB each): the store's own and the
// memory reader's. About 4.5 MB.
constexpr int kSlots = 1024;

bool install()
{
    int header = 0;
    if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK)
        return false; // SQLite has started: its configuration is fixed
    const int slotSize = (kPageSize + header + 7) & ~7;
    const size_t bytes = size_t(slotSize) * kSlots;
    // Held by SQLite for the life of the process, so never freed.
    void* pool = std::malloc(bytes);
    if (!pool)
        return false;
    // Touched here, once, rather than page by page under later commits.
    std::memset(pool, 0, bytes);
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, pool, slotSize, kSlots) != SQLITE_OK) {
        std::free(pool);
        return false;
    }
    return true;
}

} // namespace

bool reserve()
{
    static std::once_flag once;
    static bool reserved = false;
    std::call_once(once, [] {
        reserved = install();
        if (!reserved)
            logInfo(app) << QStringLiteral("persistence: SQLite had started; its page cache uses the heap");
    });
    return reserved;
}

} // namespace velmo::SqlitePageCache
