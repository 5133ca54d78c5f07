#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/heap_pages.h"

namespace qor::platform {
namespace {

// The flags line of the mapping of /proc/self/smaps that holds the address ("" when none does).
std::string MappingFlags(const void* address) {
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
  std::vector<char> block(std::size_t{8} << 20, 1);
  const std::string flags = MappingFlags(block.data() + (std::size_t{4} << 20));
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
#endif
}

}  // namespace
}  // namespace qor::platform
