// The running program's own file: its path (through /proc/self/exe), so that a program can read data
// appended to it and a builder can refuse to write over it.
#pragma once

#include <string>

namespace qor::platform {

// The path of the running program's file; "" when the system does not give it.
std::string RunningProgramPath();

// Whether two paths name the same file (the same device and inode; false when either does not exist).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace qor::platform
