// A shared library loaded with dlopen and released with dlclose when its owner goes: the stand-in for
// LoadLibrary, GetProcAddress and FreeLibrary.
#pragma once

#include <string>

namespace qor::platform {

class TSharedLibrary {
 public:
  TSharedLibrary() = default;
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;
  TSharedLibrary(TSharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  TSharedLibrary& operator=(TSharedLibrary&& other) noexcept;
  ~TSharedLibrary() { Close(); }

  // Loads the file (symbols resolved now, kept local); false with the loader's reason in error.
  bool Open(const std::string& path, std::string* error = nullptr);
  // The address of an exported symbol, nil when the library does not export it.
  void* Symbol(const std::string& name) const;
  bool IsOpen() const { return handle_ != nullptr; }
  void Close();

 private:
  void* handle_ = nullptr;
};

}  // namespace qor::platform
