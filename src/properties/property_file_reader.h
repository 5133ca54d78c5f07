// Line reader of the user property files (.IDG, .MHE): plain 8-bit text read line by line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace qor {

// Lines longer than this are cut when read.
inline constexpr std::size_t MaxLineLength = 4096;

// Reads a text file line by line (LF or CR LF); lines longer than MaxLineLength are cut.
class TLineReader final {
 public:
  explicit TLineReader(std::FILE* file) : file_(file) {}

  // The next line; false at the end of the file or after a read error.
  bool ReadLine(std::string& line) {
    line.clear();
    int c = std::fgetc(file_);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
      if (line.size() < MaxLineLength) line.push_back(static_cast<char>(c));
      c = std::fgetc(file_);
    }
    if (std::ferror(file_)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  // True when nothing follows (or the file cannot be read further).
  bool AtEnd() {
    const int c = std::fgetc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
  }

 private:
  std::FILE* file_;
};

}  // namespace qor
