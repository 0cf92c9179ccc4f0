#pragma once
// The largest single block the C allocator is asked for while a piece of work
// runs, on any thread. A picture's pixels are one block, so a block the size
// of a picture's declared screen means that picture was decoded whole. The
// program's own malloc counts the blocks and hands each on to the C library's
// allocator: include this header in one file of a test program only.
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VELMO_OWN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_OWN_MALLOC 0
#endif
#endif
#ifndef VELMO_OWN_MALLOC
#define VELMO_OWN_MALLOC 1
#endif

namespace velmo::test {

inline std::atomic<bool> countingBlocks{false};
inline std::atomic<std::size_t> largestBlockSeen{0};

// The largest block asked for while `work` runs.
template<typename Work>
std::size_t largestBlockWhile(Work work)
{
    largestBlockSeen = 0;
    countingBlocks = true;
    work();
    countingBlocks = false;
    return largestBlockSeen;
}

} // namespace velmo::test

#if VELMO_OWN_MALLOC
extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size)
{
    if (velmo::test::countingBlocks.load(std::memory_order_relaxed)) {
        std::size_t seen = velmo::test::largestBlockSeen.load(std::memory_order_relaxed);
        while (size > seen && !velmo::test::largestBlockSeen.compare_exchange_weak(seen, size)) {
        }
    }
    return __libc_malloc(size);
}
#endif
