#include "driver/include_services.h"

#include <filesystem>

#include "compiler/include_files.h"
#include "core/external_routines.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "files/var_info_file.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

// The upper-cased file name cut before its first ".": the name the loader registers a routine under.
std::string RoutineName(const fs::path& file) {
  std::string name = UpperCase1252(file.filename().string());
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name.substr(0, ExternalNameLength);
}

// True when the file lies in ProgramFolder/USERLIB or in a folder directly inside it (the folders the
// start-up scan loads from), symbolic links resolved.
bool InUserLibrary(const fs::path& file) {
  if (ProgramFolder.empty()) return false;
  std::error_code ec;
  const fs::path userlib = fs::weakly_canonical(fs::path(ProgramFolder) / UserLibraryFolderName, ec);
  if (ec) return false;
  const fs::path folder = fs::weakly_canonical(file, ec).parent_path();
  if (ec) return false;
  return folder == userlib || folder.parent_path() == userlib;
}

// An $INCLUDE of a .VAR file fills the variables of the unit being compiled.
void IncludeVarInfoFile(TModuleRecord* unit, const std::string& path) {
  LeavePending(ReadVarInfoFile(unit, path, true, false));
}

}  // namespace

void IncludeExternalRoutine(const std::string& path) {
  const fs::path file(NativePath(path));
  const std::string extension = UpperExtension(file.string());
  const std::string name = RoutineName(file);
  const bool registered = extension == ".DLF" ? FindExternalFunction(name) > 0 : FindExternalProcedure(name) > 0;
  if (registered) return;
  if (!InUserLibrary(file)) {
    SetError(msg::NotLoadedProblemLoads, file.filename().string());
    return;
  }
  LoadLibraryFile(file.string());
}

void InstallIncludeServices() {
  TIncludeServices& services = IncludeServices();
  services.ReadVarInfoFile = &IncludeVarInfoFile;
  services.LoadExternalRoutine = &IncludeExternalRoutine;
}

}  // namespace qor
