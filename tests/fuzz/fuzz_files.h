// The fuzz targets of readers that take a file name: the input is written to a file of this process's
// own folder under the temporary folder, which is made once and reused for every input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qor::fuzz {

// The process's folder, removed again when the process ends: QOR_FUZZ_INPUT_DIR when it is set (the test
// run sets it, so that the names the reader sees are the same in every run of one seed), else a folder
// named by the process under the temporary folder.
inline std::filesystem::path InputFolderPath() {
  if (const char* given = std::getenv("QOR_FUZZ_INPUT_DIR"); given != nullptr && *given != '\0') return given;
  return std::filesystem::temp_directory_path() / ("qor_fuzz_" + std::to_string(::getpid()));
}

struct TInputFolder {
  std::filesystem::path Path = InputFolderPath();
  TInputFolder() { std::filesystem::create_directories(Path); }
  ~TInputFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

// The path of `name` in the process's folder.
inline std::string FilePath(const std::string& name) {
  static const TInputFolder folder;
  return (folder.Path / name).string();
}

// Writes the bytes to `name` in the process's folder and returns the file's path.
inline std::string InputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = FilePath(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
  return path;
}

}  // namespace qor::fuzz
