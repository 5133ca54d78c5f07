#include "platform/heap_pages.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qor::platform {

bool PrepareLargePageHeap(std::size_t bytes) {
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t LargePage = std::size_t{2} << 20;
  constexpr std::size_t Block = std::size_t{16} << 20;  // below the mapping threshold set here
  constexpr std::size_t Blocks = 16;
  const std::size_t count = bytes / Block;
  if (count == 0 || count > Blocks) return false;
  if (mallopt(M_MMAP_THRESHOLD, 32 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 128 << 20) == 0) return false;
  std::array<void*, Blocks> taken{};
  for (std::size_t k = 0; k < count; ++k) taken[k] = std::malloc(Block);
  // The blocks must lie one after the other at the top of the heap; otherwise the heap is not the
  // one this advice is for, and nothing is advised.
  bool contiguous = true;
  for (std::size_t k = 0; k < count && contiguous; ++k) {
    if (taken[k] == nullptr) contiguous = false;
    else if (k > 0) {
      const std::uintptr_t previous = reinterpret_cast<std::uintptr_t>(taken[k - 1]);
      const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(taken[k]);
      contiguous = here > previous && here - previous <= Block + 64;
    }
  }
  std::uintptr_t start = 0, end = 0;
  if (contiguous) {
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(taken[0]);
    const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(taken[count - 1]) + Block;
    // The top of the heap just past the last block: the blocks are the heap's own.
    if (top >= last && top - last <= LargePage) {
      start = (first + LargePage - 1) & ~(LargePage - 1);
      end = top & ~(LargePage - 1);
    }
  }
  for (std::size_t k = 0; k < count; ++k) std::free(taken[k]);
  if (end <= start) return false;
  // Freed, the blocks are one free chunk at the top of the heap whose header lies below start: nothing
  // in [start, end) is read again before it is handed out anew. The pages the allocator wrote there
  // (the blocks' headers) are given back, so that no large page's range holds a small page already
  // and every range is filled with one large page at its first touch.
  const bool advised = madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) == 0;
  if (advised) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  return advised;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace qor::platform
