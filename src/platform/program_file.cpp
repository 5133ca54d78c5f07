/*
 * Answers questions about program files: where the running one lies, whether two paths lead to one
 * file, and how many bytes of a file belong to its ELF image. The image length is the furthest end
 * found among the header, the two tables and the file ranges their entries describe. The file is
 * reached only through the caller's readAt, and the filesystem calls report errors through an
 * error code.
 */
#include "platform/program_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace qor::platform {

std::string RunningProgramPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

namespace {

// A little- or big-endian unsigned field of the header.
std::uint64_t Field(const std::uint8_t* p, std::size_t size, bool little) {
  // The byte of weight i is p[i] in little-endian order and p[size - 1 - i] in big-endian order:
  // the bytes 01 02 give 0x201 or 0x102.
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(p[little ? i : size - 1 - i]) << (8 * i);
  return v;
}

}  // namespace

std::int64_t ProgramImageSize(const std::function<bool(std::int64_t, void*, std::size_t)>& readAt) {
  std::uint8_t h[64] = {};
  // 52 bytes are the whole 32-bit header, so a 32-bit file shorter than 64 bytes still passes; the
  // 64-bit form is read again in full below.
  if (!readAt(0, h, 52) || std::memcmp(h, "\x7f" "ELF", 4) != 0) return -1;
  const bool wide = h[4] == 2;
  const bool little = h[5] == 1;
  if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return -1;
  if (wide && !readAt(0, h, 64)) return -1;
  // Offsets of the header fields in the 32- and 64-bit forms.
  const std::size_t addr = wide ? 8 : 4;
  const std::uint64_t phoff = Field(h + (wide ? 0x20 : 0x1C), addr, little);
  const std::uint64_t shoff = Field(h + (wide ? 0x28 : 0x20), addr, little);
  const std::uint64_t ehsize = Field(h + (wide ? 0x34 : 0x28), 2, little);
  const std::uint64_t phentsize = Field(h + (wide ? 0x36 : 0x2A), 2, little);
  const std::uint64_t phnum = Field(h + (wide ? 0x38 : 0x2C), 2, little);
  const std::uint64_t shentsize = Field(h + (wide ? 0x3A : 0x2E), 2, little);
  const std::uint64_t shnum = Field(h + (wide ? 0x3C : 0x30), 2, little);
  // Offsets and sizes are held to 2^40 and the counts to small numbers, so that the sums below
  // cannot wrap and the result fits a signed 64-bit integer.
  const std::uint64_t limit = std::uint64_t{1} << 40;
  if (phoff > limit || shoff > limit || phnum > 4096 || shnum > 65535) return -1;
  std::uint64_t end = std::max<std::uint64_t>(ehsize, phoff + phnum * phentsize);
  if (shnum > 0) end = std::max(end, shoff + shnum * shentsize);
  std::uint8_t entry[64] = {};
  // Program headers: offset and size in the file of each segment.
  if (phentsize >= (wide ? 56u : 32u) && phentsize <= 64) {
    // Entries are read only when their size covers the fields used and fits the 64-byte buffer;
    // otherwise the table counts by its extent alone.
    for (std::uint64_t i = 0; i < phnum; ++i) {
      if (!readAt(static_cast<std::int64_t>(phoff + i * phentsize), entry, phentsize)) return -1;
      const std::uint64_t off = Field(entry + (wide ? 8 : 4), addr, little);
      const std::uint64_t filesz = Field(entry + (wide ? 32 : 16), addr, little);
      if (off > limit || filesz > limit) return -1;
      // A segment at 0x1000 with 0x234 bytes in the file moves the end to at least 0x1234.
      end = std::max(end, off + filesz);
    }
  }
  // Section headers: the contents of every section that occupies file space (not NOBITS, type 8).
  if (shentsize >= (wide ? 64u : 40u) && shentsize <= 64) {
    for (std::uint64_t i = 0; i < shnum; ++i) {
      if (!readAt(static_cast<std::int64_t>(shoff + i * shentsize), entry, shentsize)) return -1;
      const std::uint64_t type = Field(entry + 4, 4, little);
      const std::uint64_t off = Field(entry + (wide ? 24 : 16), addr, little);
      const std::uint64_t size = Field(entry + (wide ? 32 : 20), addr, little);
      // Skipped before the limit test, so the offset and size of an entry without file contents
      // (type 0 is an unused entry) can neither fail the file nor lengthen the image.
      if (type == 8 || type == 0) continue;
      if (off > limit || size > limit) return -1;
      end = std::max(end, off + size);
    }
  }
  return static_cast<std::int64_t>(end);
}

}  // namespace qor::platform
