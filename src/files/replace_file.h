// Writing a whole file so that a failure never leaves a partial file in place of a good one: the bytes
// go to a temporary file beside the target, which is synced and then renamed over it. Appending adds the
// bytes with one write to the end of an existing file.
#pragma once

#include <string>

namespace qor {

// Creates an empty temporary file beside path (".~NAME.XXXXXX"); its descriptor, or -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& tempName);
// 0 on success, else the I/O code of the failure (IoCodeOfErrno); the target is untouched on failure.
int WriteFileReplacing(const std::string& path, const std::string& bytes);
// 0 on success, else the I/O code; a short write is undone by cutting the file back to its old size.
int AppendToFile(const std::string& path, const std::string& bytes);

}  // namespace qor
