/*
 * Owns at most one dlopen handle, which moves between objects and is closed before another
 * replaces it.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace qor::platform {

TSharedLibrary& TSharedLibrary::operator=(TSharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool TSharedLibrary::Open(const std::string& path, std::string* error) {
  Close();
  // Clears an older loader error, so that the reason read below belongs to this attempt; an empty
  // path skips dlopen and reports "no file".
  dlerror();
  handle_ = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr && error != nullptr) {
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "no file";
  }
  return handle_ != nullptr;
}

void* TSharedLibrary::Symbol(const std::string& name) const {
  return handle_ != nullptr ? dlsym(handle_, name.c_str()) : nullptr;
}

void TSharedLibrary::Close() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace qor::platform
