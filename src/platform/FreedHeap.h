#pragma once
// glibc's allocator keeps the pages a large window's teardown frees (its text,
// layouts, scene and web view objects) for later allocations, so the process
// stays as large as it was with the window open. Handing them back to the
// system after such a teardown returns that memory to the user.

namespace velmo {

// Returns the free pages of every allocation arena to the system.
void returnFreedHeap();

// The same once on the next turn of the event loop, after the deferred deletes
// posted so far; several calls before it runs make one.
void returnFreedHeapSoon();

} // namespace velmo
