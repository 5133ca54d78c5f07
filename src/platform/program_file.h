// The running program's own file: its path (through /proc/self/exe), so that a program can read data
// appended to it and a builder can refuse to write over it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qor::platform {

// The path of the running program's file; "" when the system does not give it.
std::string RunningProgramPath();

// Whether two paths name the same file (the same device and inode; false when either does not exist).
bool SameFile(const std::string& a, const std::string& b);

// The length of the executable image at the start of a program file (ELF, 64 or 32 bit, either byte
// order): the end of its headers, section contents and section header table, whichever lies last.
// readAt(offset, out, n) reads n bytes of the file at offset (false when they are not there). -1 when
// the file does not begin with an ELF header whose tables can be read.
std::int64_t ProgramImageSize(const std::function<bool(std::int64_t, void*, std::size_t)>& readAt);

}  // namespace qor::platform
