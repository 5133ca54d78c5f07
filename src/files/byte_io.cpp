/*
 * Turns numbers, short strings and text into the byte forms of the stored files and back. The
 * reader's fields all go through Take, the one place that checks the bounds and moves the cursor,
 * so a single failure makes the later reads of any bytes fail too. The Get and Put functions work
 * on a record image without any bounds check; their caller must know that the offset and the field
 * fit.
 */
#include "files/byte_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qor {

// The capacity must not exceed 255, as the length has one byte. The zero padding keeps the field's
// size fixed: "abc" with capacity 5 gives 3, a, b, c, 0, 0.
void TByteWriter::ShortString(std::string_view text, std::size_t capacity) {
  const std::size_t n = std::min(text.size(), capacity);
  U8(static_cast<std::uint8_t>(n));
  bytes_.append(text.data(), n);
  Zeros(capacity - n);
}

bool TByteReader::Raw(void* out, std::size_t n) {
  const std::uint8_t* p = Take(n);
  if (p == nullptr) return false;
  if (n > 0) std::memcpy(out, p, n);
  return true;
}

// The pointer leads into the reader's own data and is good only as long as those bytes are. On
// failure the cursor stays where it was.
const std::uint8_t* TByteReader::Take(std::size_t n) {
  if (!Has(n)) {
    short_ = true;
    return nullptr;
  }
  const std::uint8_t* p = data_ + pos_;
  pos_ += n;
  return p;
}

// Taking 0 bytes from a reader without data gives a null pointer too, so n == 0 is accepted
// separately.
bool TByteReader::Skip(std::size_t n) { return Take(n) != nullptr || n == 0; }

bool TByteReader::Ext(Extended& v) {
  const std::uint8_t* p = Take(10);
  if (p == nullptr) return false;
  v = ReadExtended10(p);
  return true;
}

bool TByteReader::ShortString(std::string& text, std::size_t capacity) {
  const std::uint8_t* p = Take(capacity + 1);
  if (p == nullptr) return false;
  // A damaged length byte cannot reach past the field: 200 with capacity 8 gives 8 characters.
  const std::size_t n = std::min<std::size_t>(p[0], capacity);
  text.assign(reinterpret_cast<const char*>(p + 1), n);
  return true;
}

// memcpy allows fields at odd offsets. It keeps the machine's byte order, so the little-endian
// format needs a little-endian machine.
std::int16_t GetI16(const std::uint8_t* record, std::size_t offset) {
  std::int16_t v;
  std::memcpy(&v, record + offset, 2);
  return v;
}
std::int32_t GetI32(const std::uint8_t* record, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, record + offset, 4);
  return v;
}
Extended GetExt(const std::uint8_t* record, std::size_t offset) { return ReadExtended10(record + offset); }
std::string GetShortString(const std::uint8_t* record, std::size_t offset, std::size_t capacity) {
  const std::size_t n = std::min<std::size_t>(record[offset], capacity);
  return std::string(reinterpret_cast<const char*>(record + offset + 1), n);
}
void PutI16(std::uint8_t* record, std::size_t offset, std::int16_t v) { std::memcpy(record + offset, &v, 2); }
void PutI32(std::uint8_t* record, std::size_t offset, std::int32_t v) { std::memcpy(record + offset, &v, 4); }
void PutExt(std::uint8_t* record, std::size_t offset, Extended v) { WriteExtended10(v, record + offset); }
void PutShortString(std::uint8_t* record, std::size_t offset, std::string_view text, std::size_t capacity) {
  const std::size_t n = std::min(text.size(), capacity);
  record[offset] = static_cast<std::uint8_t>(n);
  std::memcpy(record + offset + 1, text.data(), n);
  std::memset(record + offset + 1 + n, 0, capacity - n);
}

Extended ReadReal48(const std::uint8_t b[6]) {
  if (b[0] == 0) return 0;
  std::uint64_t bits = 0;
  // Gathers the bytes from last to first, which leaves the sign in bit 39 and the fraction below
  // it.
  for (int i = 5; i >= 1; --i) bits = (bits << 8) | b[i];
  const bool negative = (bits >> 39) != 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 39) - 1);
  const Extended mantissa = 1.0L + std::ldexp(static_cast<Extended>(fraction), -39);
  const Extended v = std::ldexp(mantissa, static_cast<int>(b[0]) - 129);
  return negative ? -v : v;
}

// Example: 10 is 0.625 x 2^4, so the exponent byte is 4 + 128 = 132 and the fraction is 0.25 x
// 2^39, which makes the last byte 32 and those between 0. NaN is written as zero.
void WriteReal48(Extended value, std::uint8_t b[6]) {
  std::memset(b, 0, 6);
  if (value == 0 || std::isnan(value)) return;
  const bool negative = value < 0;
  // These starting values are the largest magnitude, and an infinite value keeps them.
  std::uint64_t fraction = (std::uint64_t{1} << 39) - 1;
  int exponent = 255;
  if (std::isfinite(value)) {
    int k = 0;
    const Extended m = std::frexp(std::fabs(value), &k);  // m in [0.5, 1)
    exponent = k + 128;
    fraction = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(2 * m - 1, 39)));
    // Rounding reached the next power of two: the fraction wraps to 0 and the exponent takes the
    // carry. Without this the extra bit would land on the sign.
    if (fraction == (std::uint64_t{1} << 39)) {
      fraction = 0;
      ++exponent;
    }
    // The bytes are still all zero here, which is how zero is stored.
    if (exponent <= 0) return;
    if (exponent > 255) {
      exponent = 255;
      fraction = (std::uint64_t{1} << 39) - 1;
    }
  }
  const std::uint64_t bits = fraction | (negative ? std::uint64_t{1} << 39 : 0);
  b[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * (i - 1)));
}

std::vector<std::string_view> SplitTextLines(const std::string& bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::size_t stop = end;
    // The test against start keeps an empty line from looking at a character before it. "a", CR
    // LF, LF, "b" gives "a", "" and "b".
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.emplace_back(bytes.data() + start, stop - start);
    start = end + 1;
  }
  return lines;
}

}  // namespace qor
