// Large pages for the heap. A large problem's records, occurrence lists and factors lie scattered over
// tens of megabytes of heap; with 4 KB pages each first touch of a page is a fault, and most of the
// solver's scattered reads miss the processor's address translation cache. Linux backs memory with 2 MB
// pages where a program asks for them (transparent huge pages in "madvise" mode).
#pragma once

#include <cstddef>

namespace qor::platform {

// Grows the C library's heap by about `bytes` at once, asks the system for large pages over that part,
// and hands the memory back to the allocator, which keeps it for the allocations to come: blocks up to
// 32 MB are then taken from the heap rather than mapped one by one, and freed memory at the top of the
// heap is returned to the system only beyond 128 MB. Memory is still taken from the system only as it is
// touched (in large pages where the system has them; the few small pages the allocator wrote into that
// part while growing the heap are given back first, so that each 2 MB range takes one large page at its
// first touch rather than small pages one by one). Does nothing where the heap is not grown that way
// (an allocator of a sanitizer, a system without the advice); the program works the same either way.
// Call once at the start of main. True when the advice was given.
bool PrepareLargePageHeap(std::size_t bytes = std::size_t{64} << 20);

}  // namespace qor::platform
