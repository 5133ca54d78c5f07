// A fixed-size working array of trivially copyable entries for the solver, taken with AllocBlock so that
// running out of memory is reported with message 75 like every other allocation of the engine. The
// entries are zero after Allocate; the block is released with the object.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/services.h"

namespace qor {

template <class T>
class TWorkArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TWorkArray() = default;
  TWorkArray(const TWorkArray&) = delete;
  TWorkArray& operator=(const TWorkArray&) = delete;
  ~TWorkArray() { Release(); }

  // Entries 0..count-1, all zero. False (ErrorNumber 75, message shown) when memory runs out.
  bool Allocate(std::size_t count) {
    Release();
    if (count == 0) count = 1;
    void* block = AllocBlock(count * sizeof(T));
    if (block == nullptr) return false;
    std::memset(block, 0, count * sizeof(T));
    data_ = static_cast<T*>(block);
    size_ = count;
    return true;
  }
  void Release() {
    FreeBlock(data_);
    data_ = nullptr;
    size_ = 0;
  }
  bool Empty() const { return data_ == nullptr; }
  std::size_t Size() const { return size_; }
  // Entry i (0 .. Size()-1; checked in debug builds).
  T& operator[](std::ptrdiff_t i) {
    assert(i >= 0 && static_cast<std::size_t>(i) < size_);
    return data_[i];
  }
  const T& operator[](std::ptrdiff_t i) const {
    assert(i >= 0 && static_cast<std::size_t>(i) < size_);
    return data_[i];
  }
  T* Data() { return data_; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace qor
