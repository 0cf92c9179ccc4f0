#include "persistence/SqlitePageCache.h"

#include "core/Log.h"

#include <sqlite3.h>

#include <cstdint>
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

// Hands out page buffers from the pool and everything else, and page
// buffers past the pool, through SQLite's default allocator.
class Pool {
public:
    bool install()
    {
        int header = 0;
        if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK)
            return false; // SQLite has started: its configuration is fixed
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &m_heap) != SQLITE_OK)
            return false;
        // SQLite's count of the memory it holds takes a process-wide lock
        // around every allocation and release, and nothing here reads it.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        m_slotSize = (kPageSize + header + 7) & ~7;
        // Held for the life of the process, so never freed.
        m_start = static_cast<char*>(std::malloc(size_t(m_slotSize) * kSlots));
        if (!m_start)
            return false;
        m_end = m_start + size_t(m_slotSize) * kSlots;
        // Touched here, once, rather than page by page under later commits.
        std::memset(m_start, 0, m_end - m_start);
        for (int i = kSlots - 1; i >= 0; --i) { // the first slot is handed out first
            char* slot = m_start + size_t(i) * m_slotSize;
            *reinterpret_cast<void**>(slot) = m_free;
            m_free = slot;
        }
        static const sqlite3_mem_methods methods{&Pool::allocate, &Pool::free,     &Pool::resize, &Pool::sizeOf,
                                                 &Pool::roundUp,  &Pool::initialize, &Pool::shutDown, nullptr};
        // Each cache takes its pages one by one from the allocator, rather
        // than a first block of twenty from the heap.
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK
            || sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) != SQLITE_OK) {
            sqlite3_config(SQLITE_CONFIG_MALLOC, &m_heap);
            return false; // the pool stays unused
        }
        return true;
    }

    int slotsInUse()
    {
        std::lock_guard lock(m_mutex);
        return m_inUse;
    }

    static Pool& shared()
    {
        static Pool pool;
        return pool;
    }

private:
    bool owns(const void* block) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        return at >= reinterpret_cast<std::uintptr_t>(m_start) && at < reinterpret_cast<std::uintptr_t>(m_end);
    }

    void* take(int bytes)
    {
        if (bytes > kPageSize && bytes <= m_slotSize) {
            std::lock_guard lock(m_mutex);
            if (void* slot = m_free) {
                m_free = *static_cast<void**>(slot);
                ++m_inUse;
                return slot;
            }
        }
        return m_heap.xMalloc(bytes);
    }

    void release(void* slot)
    {
        std::lock_guard lock(m_mutex);
        *static_cast<void**>(slot) = m_free;
        m_free = slot;
        --m_inUse;
    }

    static void* allocate(int bytes) { return shared().take(bytes); }

    static void free(void* block)
    {
        Pool& pool = shared();
        if (pool.owns(block))
            pool.release(block);
        else
            pool.m_heap.xFree(block);
    }

    static void* resize(void* block, int bytes)
    {
        Pool& pool = shared();
        if (!pool.owns(block))
            return pool.m_heap.xRealloc(block, bytes);
        if (bytes <= pool.m_slotSize)
            return block;
        void* moved = pool.m_heap.xMalloc(bytes);
        if (moved) {
            std::memcpy(moved, block, pool.m_slotSize);
            pool.release(block);
        }
        return moved;
    }

    static int sizeOf(void* block)
    {
        Pool& pool = shared();
        return pool.owns(block) ? pool.m_slotSize : pool.m_heap.xSize(block);
    }

    static int roundUp(int bytes) { return shared().m_heap.xRoundup(bytes); }
    static int initialize(void*) { return shared().m_heap.xInit(shared().m_heap.pAppData); }
    static void shutDown(void*) { shared().m_heap.xShutdown(shared().m_heap.pAppData); }

    sqlite3_mem_methods m_heap{};
    char* m_start = nullptr;
    char* m_end = nullptr;
    int m_slotSize = 0;
    std::mutex m_mutex;
    void* m_free = nullptr; // each free slot begins with the next one's address
    int m_inUse = 0;
};

} // namespace

bool reserve()
{
    static std::once_flag once;
    static bool reserved = false;
    std::call_once(once, [] {
        reserved = Pool::shared().install();
        if (!reserved)
            logInfo(app) << QStringLiteral("persistence: SQLite had started; its page cache uses the heap");
    });
    return reserved;
}

int slotsInUse()
{
    return Pool::shared().slotsInUse();
}

} // namespace velmo::SqlitePageCache
