// Little-endian byte images of the stored records: a growing output buffer and a bounds-checked input
// cursor. Every field is put and taken one by one with its explicit size; nothing is dumped as a struct.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/extended.h"

namespace qor {

// Bytes being built for a file. Strings are string[N]: a length byte, then N character bytes (the
// characters after the length are written as zero).
class TByteWriter {
 public:
  std::string& Bytes() { return bytes_; }
  const std::string& Bytes() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

  void U8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void I16(std::int16_t v) { Raw(&v, 2); }
  void I32(std::int32_t v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void Ext(Extended v) {
    std::uint8_t b[10];
    WriteExtended10(v, b);
    Raw(b, 10);
  }
  // string[capacity]: capacity + 1 bytes; a longer text is cut.
  void ShortString(std::string_view text, std::size_t capacity);
  void Raw(const void* data, std::size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  void Zeros(std::size_t n) { bytes_.append(n, '\0'); }
  // Overwrites bytes already written (for fields filled in after their record).
  void PutI16At(std::size_t offset, std::int16_t v) { std::memcpy(&bytes_[offset], &v, 2); }

 private:
  std::string bytes_;
};

// A read cursor over bytes held in memory. Every take checks that the bytes are there; a take past the
// end fails, leaves its output as it was, and sets Short() for good, so a section reader can take its
// fields in a row and test once.
class TByteReader {
 public:
  TByteReader() = default;
  TByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return size_; }
  std::size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ >= size_; }
  bool Short() const { return short_; }
  // True when n more bytes are there (does not fail the cursor).
  bool Has(std::size_t n) const { return !short_ && n <= size_ - pos_; }
  void Seek(std::size_t position) { pos_ = position <= size_ ? position : size_; }

  bool Raw(void* out, std::size_t n);
  bool Skip(std::size_t n);
  bool U8(std::uint8_t& v) { return Raw(&v, 1); }
  bool I16(std::int16_t& v) { return Raw(&v, 2); }
  bool I32(std::int32_t& v) { return Raw(&v, 4); }
  bool F64(double& v) { return Raw(&v, 8); }
  bool Ext(Extended& v);
  // string[capacity]: takes capacity + 1 bytes; the text is the first min(length byte, capacity) of them.
  bool ShortString(std::string& text, std::size_t capacity);
  // A pointer to the next n bytes and the cursor moved past them; nullptr (and Short) when they are not
  // there.
  const std::uint8_t* Take(std::size_t n);

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool short_ = false;
};

// Field access inside a record image held as bytes (offsets in bytes, little-endian).
std::int16_t GetI16(const std::uint8_t* record, std::size_t offset);
std::int32_t GetI32(const std::uint8_t* record, std::size_t offset);
Extended GetExt(const std::uint8_t* record, std::size_t offset);
std::string GetShortString(const std::uint8_t* record, std::size_t offset, std::size_t capacity);
void PutI16(std::uint8_t* record, std::size_t offset, std::int16_t v);
void PutI32(std::uint8_t* record, std::size_t offset, std::int32_t v);
void PutExt(std::uint8_t* record, std::size_t offset, Extended v);
void PutShortString(std::uint8_t* record, std::size_t offset, std::string_view text, std::size_t capacity);

// The 6-byte real of older records: exponent byte first (bias 129, 0 means zero), then a 39-bit fraction
// with an implied leading 1, the sign in the top bit of the last byte. Writing rounds to 39 bits; a
// value too small becomes 0, one too large or not finite the largest value of its sign.
Extended ReadReal48(const std::uint8_t bytes[6]);
void WriteReal48(Extended value, std::uint8_t bytes[6]);

// The lines of a text file's bytes, without their line ends (LF or CR LF); a last line without an end
// counts, an empty text after the last line end does not. The views point into bytes.
std::vector<std::string_view> SplitTextLines(const std::string& bytes);

}  // namespace qor
