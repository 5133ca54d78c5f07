#include "core/services.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/text_helpers.h"
#include "platform/services.h"

namespace qor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kShortStringLength = 255;
constexpr char kQuote = '\'';

// ---- Allocation ---------------------------------------------------------------------------------

int g_simulatedFailures = 0;

void* RawAllocate(std::size_t size) {
  if (g_simulatedFailures > 0) {
    --g_simulatedFailures;
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void ShowOutOfMemory() { ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryComplete), MsgError, true); }

// ---- Text ---------------------------------------------------------------------------------------

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualAsciiNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void CutTo(std::string& text, std::size_t length) {
  if (text.size() > length) text.resize(length);
}

// ---- String-value index -------------------------------------------------------------------------

// Text -> 1-based index of the first entry of StringValues with that text, letter case as written. The index
// covers the first g_indexedCount entries of the list whose storage was at g_indexedData.
std::unordered_map<std::string, long> g_stringIndex;
std::size_t g_indexedCount = 0;
const std::string* g_indexedData = nullptr;

void IndexEntriesFrom(std::size_t first) {
  for (std::size_t k = first; k < StringValues.size(); ++k) {
    g_stringIndex.try_emplace(StringValues[k], static_cast<long>(k + 1));
  }
  g_indexedCount = StringValues.size();
  g_indexedData = StringValues.data();
}

void EnsureStringIndex() {
  if (StringValues.size() < g_indexedCount || StringValues.data() != g_indexedData) {
    RebuildStringValueIndex();
  } else if (StringValues.size() > g_indexedCount) {
    IndexEntriesFrom(g_indexedCount);
  }
}

// Index of the entry equal to key, or 0.
long FindStringValue(const std::string& key) {
  EnsureStringIndex();
  auto it = g_stringIndex.find(key);
  if (it == g_stringIndex.end()) return 0;
  long n = it->second;
  if (n >= 1 && static_cast<std::size_t>(n) <= StringValues.size() && StringValues[static_cast<std::size_t>(n - 1)] == key) {
    return n;
  }
  // An entry was changed behind the index's back.
  RebuildStringValueIndex();
  it = g_stringIndex.find(key);
  return it == g_stringIndex.end() ? 0 : it->second;
}

// ---- Files --------------------------------------------------------------------------------------

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The entry of folder whose name equals name with the letter case of A-Z ignored; the exact name when it
// exists, else the first match in name order. Empty when there is none.
std::string MatchInFolder(const fs::path& folder, const std::string& name) {
  if (Exists(folder / name)) return name;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return {};
  std::string best;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string entry = it->path().filename().string();
    if (EqualAsciiNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

// The path that exists for a native path whose components may differ in letter case; "" when none.
std::string ResolveNoCase(const std::string& nativePath) {
  if (nativePath.empty()) return {};
  if (Exists(nativePath)) return nativePath;
  fs::path p(nativePath);
  fs::path current = p.root_path();
  for (const fs::path& part : p.relative_path()) {
    std::string name = part.string();
    if (name.empty() || name == "." || name == "..") {
      current /= part;
      continue;
    }
    std::string match = MatchInFolder(current, name);
    if (match.empty()) return {};
    current /= match;
  }
  return current.string();
}

// Days from 1 January 1970 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::optional<long long> ParseWholeInteger(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
  return value;
}

}  // namespace

// ---- Allocation ---------------------------------------------------------------------------------

void SimulateAllocationFailures(int n) { g_simulatedFailures = std::max(0, n); }

void* AllocBlock(std::size_t size) {
  void* block = RawAllocate(size);
  if (block == nullptr) {
    ShowOutOfMemory();
    ErrorNumber = msg::NotEnoughMemoryComplete;
  }
  return block;
}

void FreeBlock(void* block) { std::free(block); }

Handle AllocHandle(std::size_t size) {
  MemoryError = 0;
  void* block = RawAllocate(size);
  Handle handle = nullptr;
  if (block != nullptr) {
    handle = static_cast<Handle>(std::malloc(sizeof(void*)));
    if (handle == nullptr) {
      std::free(block);
      block = nullptr;
    }
  }
  if (block == nullptr) {
    MemoryError = 1;
    ErrorNumber = msg::NotEnoughMemoryComplete;
    ShowOutOfMemory();
    return nullptr;
  }
  *handle = block;
  return handle;
}

void FreeHandle(Handle& handle, std::size_t /*size*/) {
  if (handle == nullptr) {
    // Nothing to free: a handle that was never made or was freed already.
    RateLimitedBeep();
  } else {
    std::free(*handle);
    std::free(handle);
  }
  handle = nullptr;
}

TValueNode* NewValueNode(double value, TValueNode* next) {
  void* block = AllocBlock(sizeof(TValueNode));
  if (block == nullptr) return nullptr;
  return new (block) TValueNode{value, next};
}

void FreeValueList(TValueNode*& head) {
  while (head != nullptr) {
    TValueNode* next = head->Next;
    head->~TValueNode();
    FreeBlock(head);
    head = next;
  }
}

// ---- String values ------------------------------------------------------------------------------

std::string UpperCase1252(std::string text) {
  // UpperChar1252 of every byte, so that a long text is upper-cased without a call per character (made
  // at the first use, which may come from another unit's start-up).
  static const std::array<char, 256> table = [] {
    std::array<char, 256> upper{};
    for (std::size_t i = 0; i < upper.size(); ++i) upper[i] = UpperChar1252(static_cast<char>(i));
    return upper;
  }();
  for (char& c : text) c = table[static_cast<unsigned char>(c)];
  return text;
}

void RebuildStringValueIndex() {
  g_stringIndex.clear();
  g_stringIndex.reserve(StringValues.size());
  IndexEntriesFrom(0);
}

void GetStringValue(long n, std::string& text) {
  if (n >= 1 && static_cast<std::size_t>(n) <= StringValues.size()) {
    text = StringValues[static_cast<std::size_t>(n - 1)];
    CutTo(text, kShortStringLength);
    return;
  }
  text = "??";
  ErrorNumber = msg::StringIndexRangeError;
  MessageText = MessageTextOf(msg::StringIndexRangeError);
}

std::string GetStringValue(long n) {
  std::string text;
  GetStringValue(n, text);
  return text;
}

long StoreStringValue(std::string text) {
  if (text.size() >= 2 && text.front() == kQuote && text.back() == kQuote) {
    text = text.substr(1, text.size() - 2);
  }
  // Each text keeps its letter case: texts that differ only in case are two entries (a file name, or
  // a value printed as the user wrote it); comparisons of strings ignore the case themselves.
  long n = FindStringValue(text);
  if (n > 0) return n;
  // The search above brought the index up to date with the list, so the new entry is all it lacks.
  StringValues.push_back(text);
  n = static_cast<long>(StringValues.size());
  g_stringIndex.try_emplace(std::move(text), n);
  g_indexedCount = StringValues.size();
  g_indexedData = StringValues.data();
  return n;
}

// ---- Clipboard and files ------------------------------------------------------------------------

bool CopyTextToClipboard(const std::string& text) {
  // The text ends at its first zero, as a null-terminated text does.
  std::string plain = text.substr(0, text.find('\0'));
  if (plain.empty()) return false;
  auto& services = platform::CurrentServices();
  if (!services.setClipboardText) return false;
  return services.setClipboardText(plain);
}

double FileDateTime(const std::string& name) {
  if (name.empty()) return 0;
  std::string path = name;
  if (!Exists(path)) path = ResolveNoCase(NativePath(name));
  if (path.empty()) return 0;
  // Opening for reading proves the file readable; no-block keeps a named pipe from stalling the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  int rc = ::fstat(fd, &st);
  ::close(fd);
  if (rc != 0 || !S_ISREG(st.st_mode)) return 0;
  std::time_t seconds = st.st_mtim.tv_sec;
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return 0;
  long long days = DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                 static_cast<unsigned>(local.tm_mday)) -
                   DaysFromCivil(1899, 12, 30);
  double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                        static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return static_cast<double>(days) + secondsOfDay / 86400.0;
}

void SplitFirstWord(std::string& line, std::string& token) {
  token.clear();
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  line.erase(0, start);
  int depth = 0;
  bool inQuote = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == kQuote) {
      inQuote = !inQuote;
    } else if (depth == 0 && !inQuote &&
               (c == ' ' || c == '\t' || c == '\n' || c == '=' || c == ArgumentSeparator)) {
      token = line.substr(0, i);
      while (!token.empty() && IsBlank(token.back())) token.pop_back();
      std::size_t rest = i + 1;
      while (rest < line.size() && IsBlank(line[rest])) ++rest;
      line.erase(0, rest);
      return;
    }
  }
  token = std::move(line);
  line.clear();
}

void SplitFirstToken(std::string& line, std::string& token) {
  SplitFirstWord(line, token);
  CutTo(token, kShortStringLength);
}

void AddSearchDirectory(std::string folder) {
  std::size_t start = 0;
  while (start < folder.size() && IsBlank(folder[start])) ++start;
  folder.erase(0, start);
  if (folder.empty()) return;
  std::string found = ResolveNoCase(NativePath(folder));
  if (found.empty() || !IsDirectory(found)) {
    RateLimitedBeep();
    return;
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(found, ec);
  std::string normal = (ec ? fs::path(found) : absolute).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  if (std::find(SearchPath.begin(), SearchPath.end(), normal) == SearchPath.end()) {
    SearchPath.push_back(normal);
  }
}

bool FindFileOnPath(const std::string& name, std::string* foundPath) {
  if (UpperCase1252(name) == "CLIPBOARD") {
    if (foundPath) *foundPath = "CLIPBOARD";
    return true;
  }
  if (name.empty()) return false;
  const std::string native = NativePath(name);
  auto found = [&](const std::string& path) {
    if (path.empty() || !IsRegularFile(path)) return false;
    if (foundPath) *foundPath = path;
    return true;
  };
  if (native.find('/') != std::string::npos) return found(ResolveNoCase(native));
  if (found(FindFileNoCase("", native))) return true;
  // The search folders are looked into by path; the working folder stays as it is.
  for (const std::string& folder : SearchPath) {
    if (folder.empty()) continue;
    if (found(FindFileNoCase(folder, native))) return true;
  }
  return false;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
  if (name.empty()) return {};
  std::string native = NativePath(name);
  if (folder.empty() || (!native.empty() && native.front() == '/')) return ResolveNoCase(native);
  std::string base = NativePath(folder);
  if (base.back() != '/') base += '/';
  return ResolveNoCase(base + native);
}

std::string NativePath(const std::string& storedPath) {
  std::string path = storedPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// ---- Text helpers -------------------------------------------------------------------------------

void ReplaceAll(const std::string& oldText, const std::string& newText, std::string& text,
                std::size_t maxLength) {
  if (oldText.empty()) return;
  // Searching from the start again after each replacement finds occurrences that a replacement joins
  // together. When the new text holds the old one that would never end, so the search then goes on after
  // the inserted text; the same happens after a very long run of replacements, as a safety net.
  bool forward = newText.find(oldText) != std::string::npos;
  constexpr long kRestartBudget = 1000000;
  long replacements = 0;
  std::size_t from = 0;
  for (;;) {
    std::size_t pos = text.find(oldText, forward ? from : 0);
    if (pos == std::string::npos) break;
    text.replace(pos, oldText.size(), newText);
    CutTo(text, maxLength);
    from = pos + newText.size();
    if (++replacements >= kRestartBudget) forward = true;
  }
}

void ReplaceAllText(const std::string& oldText, const std::string& newText, const std::string& text,
                    std::string& result) {
  if (oldText.empty()) {
    result = text;
    return;
  }
  const std::string upperText = UpperCase1252(text);
  const std::string upperOld = UpperCase1252(oldText);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (;;) {
    std::size_t pos = upperText.find(upperOld, from);
    if (pos == std::string::npos) break;
    out.append(text, from, pos - from);
    out += newText;
    from = pos + oldText.size();
  }
  out.append(text, from, std::string::npos);
  result = std::move(out);
}

void RemoveQuoteMarks(std::string& text) {
  std::size_t before = text.size();
  text.erase(std::remove(text.begin(), text.end(), kQuote), text.end());
  std::size_t removed = before - text.size();
  if (removed != 0 && removed != 2) {
    ErrorNumber = msg::UnmatchedQuoteMarks;
    MessageParams[1].clear();
  }
}

std::string StripQuotes(const std::string& text) {
  if (text.size() >= 2 && text.front() == kQuote && text.back() == kQuote) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

bool ProtectQuotedBlank(std::string& text, std::size_t position) {
  if (position < 1 || position > text.size()) return false;
  const std::size_t p = position - 1;
  std::size_t open = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kQuote) continue;
    if (open == std::string::npos) {
      if (i > p) break;
      open = i;
    } else {
      if (p >= open && p <= i) {
        text[p] = static_cast<char>(160);
        return true;
      }
      open = std::string::npos;
    }
  }
  return false;
}

int CompareArrayNames(const std::vector<std::string>& list, int i, int j) {
  if (i < 0 || j < 0 || i == j) return 0;
  if (static_cast<std::size_t>(i) >= list.size() || static_cast<std::size_t>(j) >= list.size()) return 0;
  const std::string& a = list[static_cast<std::size_t>(i)];
  const std::string& b = list[static_cast<std::size_t>(j)];
  const std::size_t ba = a.find('[');
  const std::size_t bb = b.find('[');
  const std::string baseA = a.substr(0, ba);
  const std::string baseB = b.substr(0, bb);
  if (baseA != baseB) return baseA < baseB ? -1 : 1;
  auto subscript = [](const std::string& name, std::size_t bracket) -> std::optional<long long> {
    if (bracket == std::string::npos) return std::nullopt;
    std::string inner = name.substr(bracket + 1);
    if (inner.empty()) return std::nullopt;
    inner.pop_back();
    return ParseWholeInteger(inner);
  };
  auto na = subscript(a, ba);
  auto nb = subscript(b, bb);
  if (!na || !nb) return 0;
  return *nb > *na ? -1 : 1;
}

// ---- Keys ---------------------------------------------------------------------------------------

namespace {
bool KeyIsDown(platform::Key key) {
  auto& services = platform::CurrentServices();
  return services.keyDown ? services.keyDown(key) : false;
}
}  // namespace

bool ControlKeyDown() { return KeyIsDown(platform::Key::Control); }
bool ShiftKeyDown() { return KeyIsDown(platform::Key::Shift); }
bool EscapeKeyDown() { return KeyIsDown(platform::Key::Escape); }

// ---- Running programs ---------------------------------------------------------------------------

bool RunOrOpenFile(const std::string& name) {
  auto& services = platform::CurrentServices();
  std::string path = name;
  if (!name.empty() && !Exists(name)) {
    std::string stored = FindFileNoCase("", name);
    if (!stored.empty()) path = stored;
  }
  const bool exists = !path.empty() && Exists(path);
  const bool isFolder = exists && IsDirectory(path);
  const std::string extension = fs::path(path).extension().string();
  // A program: an .EXE name, and (as programs have no extension here) a name without extension that is
  // an executable file or no file at all (a command found on the program path).
  const bool program =
      UpperCase1252(extension) == ".EXE" ||
      (extension.empty() && !isFolder && (!exists || ::access(path.c_str(), X_OK) == 0));
  if (!program && exists && services.openDocument && services.openDocument(path)) return true;
  // A document no viewer could be started for (a file that cannot run) is named, with where it is.
  if (!program && exists && !isFolder && ::access(path.c_str(), X_OK) != 0) {
    ShowMessageBox("No viewer opened " + path + ". The file is there to be opened with a program of your choice.",
                   MsgWarning, false);
    return false;
  }

  // Only a file that exists runs: a name that is no file is never looked up on the program path, so a
  // name stored in a problem or a setting cannot start a command of the same name.
  if (!exists) {
    MessageParams[1] = name.substr(0, MessageParamLength);
    ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgError, true);
    return false;
  }

  // The whole name is the one element of the argument vector: blanks, quotes and ";" stay part of it.
  std::vector<std::string> argv{path};
  if (exists && path.find('/') == std::string::npos) argv[0] = "./" + path;
  platform::ProcessResult result;
  if (services.runProgram) {
    result = services.runProgram(argv, true);
  } else {
    result.systemError = ENOENT;
  }
  if (result.started) return true;

  std::string text;
  if (result.systemError == ENOENT) {
    MessageParams[1] = name.substr(0, MessageParamLength);
    text = MessageTextOf(msg::FileNotFound);
  } else {
    MessageParams[1] = std::to_string(result.systemError);
    MessageParams[2] = name.substr(0, MessageParamLength);
    text = MessageTextOf(msg::ErrorEncounteredWhileTrying);
  }
  ShowMessageBox(text, MsgError, true);
  return false;
}

int ReadFileText(const std::string& path, std::string& data, std::size_t limit) {
  data.clear();
  // Only a regular file is read: opening a named pipe would wait for a writer, and a device may
  // never end. The open does not block; the file is checked before a byte is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return IoCodeOfErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return IoAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return IoCodeOfErrno(error);
  }
  int code = 0;
  try {
    // The buffer fits the file as it stands (a small file is read in one go without a megabyte to
    // allocate and clear); a file that grows meanwhile is read on in further chunks.
    const std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    const std::size_t chunk = std::min<std::size_t>(std::size_t{1} << 20, std::max<std::size_t>(4096, expected + 1));
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    data.reserve(std::min(expected, limit) + 1);
    for (;;) {
      const std::size_t want = std::min(chunk, limit + 1 - data.size());
      const std::size_t got = std::fread(buffer.get(), 1, want, file);
      data.append(buffer.get(), got);
      if (data.size() > limit) break;
      if (got < want) {
        if (std::ferror(file)) code = IoCodeOfErrno(errno);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    data.clear();
    data.shrink_to_fit();
    code = IoReadError;
  }
  std::fclose(file);
  return code;
}

int IoCodeOfErrno(int error) {
  switch (error) {
    case ENOENT: return IoFileNotFound;
    case ENOTDIR: return IoPathNotFound;
    case EACCES:
    case EPERM: return IoAccessDenied;
    case EISDIR: return IoIsFolder;
    // the device's own failure: its number would read as "access denied"
    case EIO: return IoReadError;
    default: return error > 0 ? error : IoReadError;
  }
}

std::string IoCodeMeaning(int code) {
  switch (code) {
    case IoFileNotFound: return "The file, or a folder of its path, does not exist.";
    case IoPathNotFound: return "A part of the file's path is not a folder.";
    case IoIsFolder: return "The name is that of a folder, not of a file.";
    case IoNotRegularFile: return "The name is that of a device, a pipe or a socket, not of a regular file.";
    case ENOSPC: return "The disk is full.";
    case EDQUOT: return "The disk quota is used up.";
    case EROFS: return "The file system is read-only.";
    case ENAMETOOLONG: return "The file name is too long for the file system.";
    case ELOOP: return "The path has too many symbolic links, or a loop of them.";
    case EMFILE:
    case ENFILE: return "Too many files are open.";
    case EFBIG: return "The file would be larger than the file system allows.";
    case ETXTBSY: return "The file is a program that is running.";
    case EBUSY: return "The file is in use by the system.";
    case ENXIO:
    case ENODEV: return "The device of the file is not there.";
    case IoReadError: return "The file could not be read to its end (it is cut short, or its device reported a read error).";
    default: return {};
  }
}

}  // namespace qor
