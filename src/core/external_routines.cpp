#include "core/external_routines.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/outside_wait.h"
#include "core/problem_state.h"
#include "core/replace_file.h"
#include "core/user_state.h"
#include "core/services.h"
#include "core/textbook_scan.h"
#include "platform/routine_host_protocol.h"

namespace qor {

namespace fs = std::filesystem;

namespace {

TEquationLibraryLoader g_equationLibraryLoader = nullptr;
// The host processes by library file.
std::vector<std::pair<std::string, std::unique_ptr<platform::TRoutineHost>>> g_hosts;

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string Extension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : UpperCase1252(fileName.substr(dot));
}

// The name of a single-routine file: upper-cased and cut before its extension.
std::string BaseName(const std::string& fileName) {
  std::string upper = UpperCase1252(fileName);
  const std::size_t dot = upper.rfind('.');
  if (dot != std::string::npos) upper.resize(dot);
  return upper;
}

// The comparison name of a routine: upper-cased and cut before its first ".".
std::string ComparisonName(const std::string& name) {
  std::string upper = UpperCase1252(name);
  if (const std::size_t dot = upper.find('.'); dot != std::string::npos) upper.resize(dot);
  return upper;
}

// The folder as the system names it when it is current (absolute, links resolved).
std::string CanonicalFolder(const std::string& folder) {
  std::error_code ec;
  fs::path path = fs::canonical(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) path = fs::absolute(folder, ec);
  return path.string();
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string HelpFileFor(const std::string& folder, const std::string& first, const std::string& second) {
  for (const std::string& candidate : {JoinPath(folder, first + ".HLP"), JoinPath(folder, second + ".HTM")})
    if (FileExists(candidate)) return candidate.substr(0, 100);
  return {};
}

// A failure of one routine of a scan: its box is shown and the scan goes on.
void ShowLoadFailure() {
  if (!HasError()) return;
  std::string text;
  GetMessageText(0, ErrorNumber, text);
  ShowMessageBox(text, MsgError, true);
}

template <class T>
T* BySequence(const std::vector<std::unique_ptr<T>>& list, std::int32_t sequence) {
  for (const auto& record : list)
    if (record && record->Sequence == sequence) return record.get();
  return nullptr;
}

template <class T>
std::int32_t ByName(const std::vector<std::unique_ptr<T>>& list, const std::string& upperName) {
  for (const auto& record : list)
    if (record && UpperCase1252(record->Name) == upperName) return record->Sequence;
  return 0;
}

// How long the loader waits for a host process to load a library and answer one question.
constexpr std::int64_t LibraryProbeWaitMs = 30000;

}  // namespace

// A library file as the loader sees it. Routines that run in host processes are looked up in a host
// process too, so that a library that crashes or hangs while it loads ends only that process and is
// reported; the process ends when the loader is done with the file (each library's own host starts at
// its first call). With the routines run inside the program the file is loaded here.
class TLibraryFile {
 public:
  TLibraryFile() = default;
  TLibraryFile(const TLibraryFile&) = delete;
  TLibraryFile& operator=(const TLibraryFile&) = delete;
  ~TLibraryFile() {
    if (host_) host_->Stop();
  }

  // Loads the file; false with the reason when it cannot be.
  bool Open(const std::string& folder, const std::string& fileName, std::string& reason) {
    if (ExternalRoutinesInProcess) {
      Module = std::make_shared<platform::TSharedLibrary>();
      if (Module->Open(JoinPath(folder, fileName), &reason)) return true;
      reason = "(" + reason + ")";
      Module.reset();
      return false;
    }
    const std::string canonical = CanonicalFolder(folder);
    const std::string program = RoutineHostProgram.empty() ? platform::DefaultRoutineHostProgram() : RoutineHostProgram;
    host_ = std::make_unique<platform::TRoutineHost>(program, JoinPath(canonical, fileName), canonical);
    shown_ = fileName;
    std::vector<char> text;
    switch (Ask(platform::TRoutineKind::Lookup, {}, 0, text)) {
      case platform::TReplyStatus::Done:
        return true;
      case platform::TReplyStatus::NotLoaded:
        // The message's first part is a code: the signal of a crash, else the reason alone in brackets.
        reason = (crashSignal_ > 0 ? std::to_string(crashSignal_) + " " : std::string()) + "(" +
                 BoundedText(text.data()) + ")";
        return false;
      default:
        reason = "(the library could not be looked at)";
        return false;
    }
  }
  // Whether the library exports the name.
  bool Has(const std::string& name) {
    if (Module) return Module->Symbol(name) != nullptr;
    std::vector<char> text;
    return Ask(platform::TRoutineKind::Lookup, name, 0, text) == platform::TReplyStatus::Done;
  }
  // The text of the name list function of that name (false when the library has none).
  bool NameList(const std::string& name, std::string& list) {
    std::vector<char> text;
    if (Module) {
      auto function = reinterpret_cast<QorNameList>(Module->Symbol(name));
      if (function == nullptr) return false;
      // Room beyond the announced size: a list that runs past it cannot reach other memory, and the
      // text is read only up to the announced size.
      text.assign(4 * QOR_NAME_LIST_SIZE, '\0');
      function(text.data());
    } else {
      constexpr std::uint32_t Words = (QOR_NAME_LIST_SIZE + sizeof(double) - 1) / sizeof(double);
      if (Ask(platform::TRoutineKind::NameList, name, Words, text) != platform::TReplyStatus::Done) return false;
    }
    list.assign(text.data(), strnlen(text.data(), QOR_NAME_LIST_SIZE - 1));
    return true;
  }

  std::shared_ptr<platform::TSharedLibrary> Module;  // loaded in the program

 private:
  // One question to the host; text receives the text buffer of the reply (for NameList: the list, of
  // outputWords doubles). A host that died or did not answer gives NotLoaded with the reason as the text.
  platform::TReplyStatus Ask(platform::TRoutineKind kind, const std::string& name, std::uint32_t outputWords,
                             std::vector<char>& text) {
    platform::TRoutineRequest request{};
    request.Kind = kind;
    request.NameLength = static_cast<std::uint32_t>(std::min<std::size_t>(name.size(), platform::MaxRoutineNameLength));
    request.OutputCount = outputWords;
    std::vector<char> message(sizeof request + request.NameLength + QOR_TEXT_SIZE, '\0');
    std::memcpy(message.data(), &request, sizeof request);
    std::memcpy(message.data() + sizeof request, name.data(), request.NameLength);
    std::vector<char> answer;
    const std::size_t size = sizeof(platform::TRoutineReply) + QOR_TEXT_SIZE + outputWords * sizeof(double);
    // The windows are painted while the library loads, and Esc ends the wait; neither the keyboard's poll
    // nor an Esc pressed here is left to the calculation that follows.
    const bool earlier = AbortRequested;
    const std::int32_t pending = ErrorNumber;
    AbortRequested = false;
    platform::THostOutcome outcome;
    {
      TOutsideWait wait("Loading the library " + shown_ + ".  Esc stops the wait.");
      outcome = host_->Exchange(message, answer, size, LibraryProbeWaitMs, [&wait] { return wait(); });
    }
    AbortRequested = earlier;
    ErrorNumber = pending;
    switch (outcome) {
      case platform::THostOutcome::Answered:
        break;
      case platform::THostOutcome::NotStarted:
        return Failed(host_->Failure(), text);
      case platform::THostOutcome::Cancelled:
        return Failed("the wait for the library to load was ended with Esc", text);
      case platform::THostOutcome::TimedOut:
        return Failed("the library did not finish loading within " + std::to_string(LibraryProbeWaitMs / 1000) +
                          " seconds",
                      text);
      case platform::THostOutcome::Died:
        crashSignal_ = host_->LastSignal();
        if (crashSignal_ > 0)
          return Failed(std::string("the library crashed while it was loaded: ") + strsignal(crashSignal_), text);
        return Failed("the library ended the process that loaded it", text);
    }
    platform::TRoutineReply reply{};
    std::memcpy(&reply, answer.data(), sizeof reply);
    const char* after = answer.data() + sizeof reply;
    if (kind == platform::TRoutineKind::NameList) {
      text.assign(after + QOR_TEXT_SIZE, after + QOR_TEXT_SIZE + outputWords * sizeof(double));
    } else {
      text.assign(after, after + QOR_TEXT_SIZE);
    }
    text.push_back('\0');
    return reply.Status;
  }

  // A host that could not answer: NotLoaded with the reason as the text.
  static platform::TReplyStatus Failed(const std::string& reason, std::vector<char>& text) {
    text.assign(reason.begin(), reason.end());
    text.push_back('\0');
    return platform::TReplyStatus::NotLoaded;
  }

  std::unique_ptr<platform::TRoutineHost> host_;
  std::string shown_;    // the file's name, as the wait's note names it
  int crashSignal_ = 0;  // the signal that ended the host while it loaded the library
};

namespace {

// The single-routine file loaded for its record; 368 when it cannot be.
std::shared_ptr<TLibraryFile> LoadSingleFile(const std::string& folder, const std::string& fileName) {
  auto library = std::make_shared<TLibraryFile>();
  std::string reason;
  if (!library->Open(folder, fileName, reason)) {
    SetError(msg::UnexpectedErrorOccurredWhile, reason, fileName);
    return nullptr;
  }
  return library;
}

}  // namespace

bool BindInProgram(TExternalFunction& record) {
  if (record.Entry != nullptr) return true;
  if (!record.Module) {
    auto module = std::make_shared<platform::TSharedLibrary>();
    if (!module->Open(record.LibraryPath)) return false;
    record.Module = std::move(module);
  }
  record.Entry = reinterpret_cast<QorFunction>(record.Module->Symbol(record.Name));
  return record.Entry != nullptr;
}

bool BindInProgram(TExternalProcedure& record) {
  if (record.BuiltIn || record.Entry != nullptr || record.FortranEntry != nullptr) return true;
  if (!record.Module) {
    auto module = std::make_shared<platform::TSharedLibrary>();
    if (!module->Open(record.LibraryPath)) return false;
    record.Module = std::move(module);
  }
  void* address = record.Module->Symbol(record.Name);
  if (record.FortranConvention) {
    record.FortranEntry = reinterpret_cast<QorArrayProcedure>(address);
  } else {
    record.Entry = reinterpret_cast<QorListProcedure>(address);
  }
  return address != nullptr;
}

std::string BoundedText(const char* buffer) {
  if (buffer == nullptr) return {};
  const std::size_t length = strnlen(buffer, QOR_TEXT_SIZE - 1);
  return std::string(buffer, length);
}

platform::TRoutineHost& RoutineHostFor(const std::string& libraryPath, const std::string& folder) {
  for (auto& [path, host] : g_hosts)
    if (path == libraryPath) return *host;
  const std::string program = RoutineHostProgram.empty() ? platform::DefaultRoutineHostProgram() : RoutineHostProgram;
  // The host loads the file from the folder it makes current, whatever folder the program is in.
  const std::string file = folder.empty() ? libraryPath : JoinPath(folder, fs::path(libraryPath).filename().string());
  g_hosts.emplace_back(libraryPath, std::make_unique<platform::TRoutineHost>(program, file, folder));
  return *g_hosts.back().second;
}

TExternalFunction* ExternalFunctionBySequence(std::int32_t sequence) { return BySequence(ExternalFunctions, sequence); }
TExternalProcedure* ExternalProcedureBySequence(std::int32_t sequence) {
  return BySequence(ExternalProcedures, sequence);
}
std::int32_t FindExternalFunction(const std::string& upperName) { return ByName(ExternalFunctions, upperName); }
std::int32_t FindExternalProcedure(const std::string& upperName) { return ByName(ExternalProcedures, upperName); }

bool AddExternalFunction(const std::string& folder, const std::string& fileName, const std::string& dllFileName,
                         std::shared_ptr<TLibraryFile> module, const std::string& routineName) {
  const bool listed = !dllFileName.empty();
  const std::string name = listed ? routineName.substr(0, ExternalNameLength) : BaseName(fileName).substr(0, ExternalNameLength);
  const std::string comparison = ComparisonName(listed ? routineName : fileName);
  for (const auto& record : ExternalFunctions)
    if (record && UpperCase1252(record->Name) == comparison) return false;
  if (!listed) {
    module = LoadSingleFile(folder, fileName);
    if (!module) return false;
  }
  const std::string symbol = listed ? routineName : name;
  if (!module || !module->Has(symbol)) {
    SetError(msg::NotFindFunction, name);
    return false;
  }
  auto record = std::make_unique<TExternalFunction>();
  record->Folder = CanonicalFolder(folder);
  record->LibraryPath = JoinPath(folder, fileName);
  record->Module = module->Module;
  record->Name = name;
  if (record->Module) record->Entry = reinterpret_cast<QorFunction>(record->Module->Symbol(symbol));
  record->HelpFile = listed ? HelpFileFor(folder, BaseName(dllFileName), routineName) : HelpFileFor(folder, name, name);
  if (listed) {
    const std::string upper = UpperCase1252(dllFileName);
    if (std::find(ExternalLibraryFileList.begin(), ExternalLibraryFileList.end(), upper) == ExternalLibraryFileList.end())
      ExternalLibraryFileList.push_back(upper);
  }
  record->Sequence = ++ExternalFunctionCount;
  ExternalFunctions.push_back(std::move(record));
  return true;
}

bool AddBuiltInProcedure(const std::string& folder, const std::string& name) {
  if (FindExternalProcedure(UpperCase1252(name)) != 0) return false;
  auto record = std::make_unique<TExternalProcedure>();
  record->Name = name;
  record->BuiltIn = true;
  if (UpperCase1252(name) == FluidLibraryProcedureName) {
    // The procedure loads its library itself, from one of the chosen folders, for each request.
    record->FortranConvention = true;
    record->CachedInputs.assign(QOR_MAX_ARRAY_VALUES, std::numeric_limits<double>::infinity());
    record->CachedOutputs.assign(QOR_MAX_ARRAY_VALUES, std::numeric_limits<double>::infinity());
  } else {
    record->Folder = CanonicalFolder(folder);
    record->LibraryPath = JoinPath(folder, name + ".DLP");
  }
  record->Sequence = ++ExternalProcedureCount;
  ExternalProcedures.push_back(std::move(record));
  return true;
}

bool AddExternalProcedure(const std::string& folder, const std::string& fileName, const std::string& dllFileName,
                          std::shared_ptr<TLibraryFile> module, bool cConvention, const std::string& routineName) {
  const bool listed = !dllFileName.empty();
  // JANAF.DLP is the data file of the built-in procedure, not a library.
  if (!listed && cConvention && BaseName(fileName) == JanafProcedureName) return AddBuiltInProcedure(folder, JanafProcedureName);
  const std::string name = listed ? routineName.substr(0, ExternalNameLength) : BaseName(fileName).substr(0, ExternalNameLength);
  const std::string comparison = ComparisonName(listed ? routineName : fileName);
  for (const auto& record : ExternalProcedures)
    if (record && UpperCase1252(record->Name) == comparison) return false;
  if (!listed) {
    module = LoadSingleFile(folder, fileName);
    if (!module) return false;
  }
  const std::string symbol = listed ? routineName : name;
  if (!module || !module->Has(symbol)) {
    SetError(msg::NotFindProcedure, name);
    return false;
  }
  auto record = std::make_unique<TExternalProcedure>();
  record->Folder = CanonicalFolder(folder);
  record->LibraryPath = JoinPath(folder, fileName);
  record->Module = module->Module;
  record->Name = name;
  void* address = record->Module ? record->Module->Symbol(symbol) : nullptr;
  record->FortranConvention = !cConvention;
  if (cConvention) {
    record->Entry = reinterpret_cast<QorListProcedure>(address);
  } else {
    record->FortranEntry = reinterpret_cast<QorArrayProcedure>(address);
    record->CachedInputs.assign(QOR_MAX_ARRAY_VALUES, std::numeric_limits<double>::infinity());
    record->CachedOutputs.assign(QOR_MAX_ARRAY_VALUES, std::numeric_limits<double>::infinity());
  }
  record->HelpFile = listed ? HelpFileFor(folder, BaseName(dllFileName), routineName) : HelpFileFor(folder, name, name);
  if (listed) {
    const std::string upper = UpperCase1252(dllFileName);
    if (std::find(ExternalLibraryFileList.begin(), ExternalLibraryFileList.end(), upper) == ExternalLibraryFileList.end())
      ExternalLibraryFileList.push_back(upper);
  }
  record->Sequence = ++ExternalProcedureCount;
  ExternalProcedures.push_back(std::move(record));
  return true;
}

void LoadExternalDll(const std::string& folder, const std::string& fileName) {
  // A file that is no library is reported (368, as for a single-routine file), never skipped in silence.
  auto library = LoadSingleFile(folder, fileName);
  if (!library) return;
  static constexpr std::array<const char*, 3> Lists = {"DLFNames", "DLPNames", "FDLNames"};
  for (std::size_t kind = 0; kind < Lists.size(); ++kind) {
    std::string text;
    if (!library->NameList(Lists[kind], text)) continue;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      const std::string piece = text.substr(start, comma - start);
      if (!piece.empty()) {
        ErrorNumber = 0;
        if (kind == 0) AddExternalFunction(folder, fileName, fileName, library, piece);
        if (kind == 1) AddExternalProcedure(folder, fileName, fileName, library, true, piece);
        if (kind == 2) AddExternalProcedure(folder, fileName, fileName, library, false, piece);
        ShowLoadFailure();
        ErrorNumber = 0;
      }
      start = comma + 1;
    }
  }
}

void SetEquationLibraryLoader(TEquationLibraryLoader loader) { g_equationLibraryLoader = loader; }

void LoadLibraryFile(const std::string& path, bool noReloadPrompt) {
  const fs::path file(path);
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : fs::current_path().string();
  const std::string name = file.filename().string();
  const std::string extension = Extension(name);
  if (extension == ".DLL" || extension == ".SO") {
    LoadExternalDll(folder, name);
  } else if (extension == ".DLP") {
    AddExternalProcedure(folder, name, {}, nullptr, true, {});
  } else if (extension == ".FDL") {
    AddExternalProcedure(folder, name, {}, nullptr, false, {});
  } else if (extension == ".DLF") {
    AddExternalFunction(folder, name, {}, nullptr, {});
  } else if (g_equationLibraryLoader != nullptr) {
    g_equationLibraryLoader(path, noReloadPrompt);
  } else {
    MessageText = "The equation library " + name + " cannot be loaded: equation libraries are not built yet.";
    ErrorNumber = msg::TextInMessageText;
  }
}

namespace {

// The key a line of LibraryManager.txt and a file the scan finds are matched by, letter case aside: a
// file within a USERLIB folder by "USERLIB/" and its path below that folder, so that the program folder
// may be named any way (relative or absolute, through links); any other file by its canonical path.
std::string ManagerKey(const std::string& path) {
  const fs::path file = fs::path(NativePath(path)).lexically_normal();
  std::vector<std::string> parts;
  for (const fs::path& part : file) parts.push_back(part.string());
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (UpperCase1252(parts[i]) != UserLibraryFolderName || i + 1 >= parts.size()) continue;
    std::string key = UserLibraryFolderName;
    for (std::size_t j = i + 1; j < parts.size(); ++j) key += "/" + parts[j];
    return UpperCase1252(key);
  }
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(file, ec);
  return UpperCase1252((ec ? file : canonical).string());
}

// Whether the file a line names is still there (in the letter case written, or another).
bool ManagerFileExists(const std::string& path) {
  if (FileExists(NativePath(path))) return true;
  return !FindFileNoCase("", NativePath(path)).empty();
}

// LibraryManager.txt while a scan runs: its lines, the key and the choice of each (0 for a line that is
// no entry) and whether each was met.
struct TManagerList {
  std::vector<std::string> Lines;
  std::vector<std::string> Keys;
  std::vector<char> Choices;
  std::vector<bool> Seen;
  void Add(const std::string& line, bool seen) {
    Lines.push_back(line);
    char choice = 0;
    std::string key;
    if (line.size() > 2 && line[line.size() - 2] == ' ') {
      const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(line.back())));
      if (last == 'Y' || last == 'N') {
        choice = last;
        key = ManagerKey(line.substr(0, line.size() - 2));
      }
    }
    Keys.push_back(key);
    Choices.push_back(choice);
    Seen.push_back(seen);
  }
  std::int32_t Find(const std::string& key, char choice) const {
    for (std::size_t i = 0; i < Lines.size(); ++i)
      if (Choices[i] == choice && Keys[i] == key) return static_cast<std::int32_t>(i);
    return -1;
  }
  // The choice for the file at path: false when a line says "N". Every line of the file is met; a
  // file without a line gets its " Y" line, named by its canonical path.
  bool Loads(const std::string& path) {
    const std::string key = ManagerKey(path);
    const std::int32_t no = Find(key, 'N');
    const std::int32_t yes = Find(key, 'Y');
    for (std::size_t i = 0; i < Lines.size(); ++i)
      if (Choices[i] != 0 && Keys[i] == key) Seen[i] = true;
    if (no >= 0) return false;
    if (yes < 0) {
      const fs::path file(path);
      Add(UpperCase1252(JoinPath(CanonicalFolder(file.parent_path().string()), file.filename().string())) + " Y", true);
    }
    return true;
  }
  // The text written back: an entry is dropped only when it was not met and its file is gone; a line
  // that is no entry stays as it stands.
  std::string Text() const {
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      bool keep = Seen[i] || Choices[i] == 0;
      if (!keep) keep = ManagerFileExists(Lines[i].substr(0, Lines[i].size() - 2));
      if (keep) text += Lines[i] + "\r\n";
    }
    return text;
  }
};
TManagerList* g_manager = nullptr;

void ScanFileType(const std::string& folder, const std::string& extension) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (Extension(name) == extension) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string key = JoinPath(folder, name);
    if (LibraryManagerInUse && g_manager != nullptr && !g_manager->Loads(key)) continue;
    ErrorNumber = 0;
    LoadLibraryFile(key, false);
    ShowLoadFailure();
    ErrorNumber = 0;
  }
}

// The first textbook file of a folder: its menu is built after the scan unless LibraryManager.txt says
// "N" for it; a file new to the list gets its " Y" line.
void ScanTextbook(const std::string& folder) {
  if (DistributableMode) return;
  std::error_code ec;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (Extension(name) == ".TXB") names.push_back(name);
  }
  if (names.empty()) return;
  const std::string key = JoinPath(folder, *std::min_element(names.begin(), names.end()));
  if (LibraryManagerInUse && g_manager != nullptr) {
    if (!g_manager->Loads(key)) return;
  } else {
    TextbookFilesFound.push_back(key);
  }
  StartupTextbookFiles.push_back(key);
}

void ScanFolder(const std::string& folder) {
  for (const char* extension : {".DLL", ".DLP", ".DLF", ".FDL", ".LIB"}) ScanFileType(folder, extension);
}

}  // namespace

bool LoadLibraryFolder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return false;
  // Ctrl held at start-up loads no user library (and LibraryManager.txt is left as it is).
  if (ControlKeyDown()) return false;
  ScanTextbook(folder);
  ScanFolder(folder);
  std::vector<std::string> subfolders;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory(ec) && !name.empty() && name[0] != '.' && name.find('.') == std::string::npos)
      subfolders.push_back(entry.path().string());
  }
  std::sort(subfolders.begin(), subfolders.end());
  for (const std::string& sub : subfolders) {
    ScanFolder(sub);
    ScanTextbook(sub);
  }
  return true;
}

void ReadExternals(const std::string& userLibraryFolder) {
  StartupTextbookFiles.clear();
  TextbookFilesFound.clear();
  AddBuiltInProcedure({}, FluidLibraryProcedureName);
  if (ProgramFolder.empty()) return;
  const std::string userlib = JoinPath(ProgramFolder, UserLibraryFolderName);
  // The library choices are the user's own (in the user's configuration folder); a list shipped in USERLIB
  // is read until the user has one.
  const std::string managerPath = UserStateFile(LibraryManagerFileName);
  const std::string managerToRead = StateFileToRead(LibraryManagerFileName, userlib);
  if (FileExists(JoinPath(ProgramFolder, std::string(JanafProcedureName) + ".DLP")))
    AddBuiltInProcedure(ProgramFolder, JanafProcedureName);
  LibraryManagerInUse = !managerPath.empty();
  TManagerList manager;
  if (LibraryManagerInUse) {
    std::string data;
    const int code = managerToRead.empty() ? IoFileNotFound : ReadFileText(managerToRead, data);
    if (code != 0 && code != IoFileNotFound && code != IoPathNotFound) {
      // Not a file that can be read (a folder, a named pipe, a device): the list is neither used nor
      // written back.
      ShowFileReadError(code, managerToRead);
      LibraryManagerInUse = false;
    }
    std::size_t pos = 0;
    while (pos < data.size()) {
      std::size_t end = data.find('\n', pos);
      if (end == std::string::npos) end = data.size();
      std::string line = data.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      manager.Add(line, false);
    }
  }
  g_manager = &manager;
  const bool entered = LoadLibraryFolder(userlib);
  // The user-library folder loads whether or not the data folder has a USERLIB of its own.
  std::error_code ec;
  if (!userLibraryFolder.empty() && fs::is_directory(userLibraryFolder, ec)) LoadLibraryFolder(userLibraryFolder);
  if (entered) {
    if (LibraryManagerInUse) {
      // Lines of files that are gone are dropped; the list is written back.
      const int code = WriteFileReplacing(managerPath, manager.Text());
      if (code != 0) ShowIOError(code);
    }
  }
  g_manager = nullptr;
}

namespace {

bool SameLibraryFile(const std::string& recordPath, const std::string& path) {
  return UpperCase1252(fs::path(NativePath(recordPath)).lexically_normal().string()) ==
         UpperCase1252(fs::path(NativePath(path)).lexically_normal().string());
}

template <class T>
bool HoldsFile(const std::vector<std::unique_ptr<T>>& list, const std::string& path) {
  for (const auto& record : list)
    if (record && !record->LibraryPath.empty() && SameLibraryFile(record->LibraryPath, path)) return true;
  return false;
}

}  // namespace

bool ExternalRoutineFileLoaded(const std::string& path) {
  return HoldsFile(ExternalFunctions, path) || HoldsFile(ExternalProcedures, path);
}

bool UnloadExternalRoutineFile(const std::string& path) {
  bool removed = false;
  const auto matches = [&path](const auto& record) {
    return record && !record->LibraryPath.empty() && SameLibraryFile(record->LibraryPath, path);
  };
  const auto functions = std::remove_if(ExternalFunctions.begin(), ExternalFunctions.end(), matches);
  removed |= functions != ExternalFunctions.end();
  ExternalFunctions.erase(functions, ExternalFunctions.end());
  // Built-in procedures (JANAF with its data file) stay: they are part of the program.
  const auto procedures = std::remove_if(ExternalProcedures.begin(), ExternalProcedures.end(), [&](const auto& record) {
    return matches(record) && !record->BuiltIn;
  });
  removed |= procedures != ExternalProcedures.end();
  ExternalProcedures.erase(procedures, ExternalProcedures.end());
  g_hosts.erase(std::remove_if(g_hosts.begin(), g_hosts.end(),
                               [&path](const auto& host) { return SameLibraryFile(host.first, path); }),
                g_hosts.end());
  return removed;
}

void ReleaseExternalRoutines() {
  g_hosts.clear();
  ExternalFunctions.clear();
  ExternalProcedures.clear();
  ExternalFunctionCount = 0;
  ExternalProcedureCount = 0;
  ExternalLibraryFileList.clear();
}

}  // namespace qor
