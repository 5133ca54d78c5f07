// Writing a whole file so that a failure never leaves a partial file in place of a good one: the bytes
// go to a temporary file beside the target, which is synced and then renamed over it. Appending adds the
// bytes with one write to the end of an existing file.
//
// Every writer of a whole file goes through these routines, so that all of them
// - refuse a target that is read-only (no write bit, or not writable for this user) or not a regular file,
// - follow a symbolic link and replace the file it points to, in that file's folder,
// - give a new file the user's default permissions and a replaced file its own (never wider),
// - clear the temporary files that a killed writer left in the folder.
#pragma once

#include <string>

namespace qor {

// The file a save to path replaces: path itself, or the end of its chain of symbolic links.
std::string ResolveSaveTarget(const std::string& path);
// 0 when the file at path (links followed) may be replaced or created, else the I/O code: 5 (access
// denied) for a read-only file, one this user may not write, a folder or any other non-regular file.
int CheckWritableTarget(const std::string& path);
// True for a name of the form the temporary files of these routines take.
bool IsTemporaryFileName(const std::string& fileName);
// Removes the temporary files in folder that a writer which no longer runs left behind.
void RemoveStaleTemporaries(const std::string& folder);

// Creates an empty temporary file beside the file path resolves to (".~NAME.PID.XXXXXX"), after
// CheckWritableTarget; its descriptor, or -1 with errno set. The file is locked while it is open.
int CreateTemporaryBeside(const std::string& path, std::string& tempName);
// Gives the temporary file its permissions, syncs and closes fd and renames the file over the target
// path resolves to; removes the temporary file on failure. 0, or the I/O code of the failure.
int CommitTemporary(int fd, const std::string& tempName, const std::string& path);
// 0 on success, else the I/O code of the failure (IoCodeOfErrno); the target is untouched on failure.
int WriteFileReplacing(const std::string& path, const std::string& bytes);
// 0 on success, else the I/O code; a short write is undone by cutting the file back to its old size.
int AppendToFile(const std::string& path, const std::string& bytes);

}  // namespace qor
