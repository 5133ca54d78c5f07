#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/heap_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qor::platform {
namespace {

// The flags line of the mapping of /proc/self/smaps that holds the address ("" when none does).
[[maybe_unused]] std::string MappingFlags(const void* address) {  // not used under the address sanitizer
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = at >= from && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

// The heap taken after the preparation lies in memory advised for large pages ("hg" among the mapping's
// flags). A sanitizer's allocator does not grow the C library's heap: there the preparation does nothing
// and says so.
TEST(HeapPages, TheHeapTakenAfterThePreparationIsAdvisedForLargePages) {
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_FALSE(PrepareLargePageHeap(std::size_t{32} << 20));
#else
  ASSERT_TRUE(PrepareLargePageHeap(std::size_t{32} << 20));
  // Nothing of the prepared part is in memory before it is touched, not even the pages the allocator
  // wrote while growing the heap: each 2 MB range can take one large page at its first touch.
  {
    constexpr std::size_t LargePage = std::size_t{2} << 20, Size = std::size_t{24} << 20;
    void* taken = std::malloc(Size);
    ASSERT_NE(taken, nullptr);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(taken);
    const std::uintptr_t from = (at + LargePage - 1) & ~(LargePage - 1), to = (at + Size) & ~(LargePage - 1);
    ASSERT_LT(from, to);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((to - from + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(from), to - from, resident.data()), 0);
    std::size_t pages = 0;
    for (unsigned char r : resident) pages += r & 1;
    EXPECT_EQ(pages, 0u);
    std::free(taken);
  }
  std::vector<char> block(std::size_t{8} << 20, 1);
  const std::string flags = MappingFlags(block.data() + (std::size_t{4} << 20));
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
#endif
}

}  // namespace
}  // namespace qor::platform
