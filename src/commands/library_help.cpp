/*
 * Gathers help file paths from the routine table and the external routine lists, and turns a path
 * into a menu caption or a window name. The gathering goes through a set, which both sorts the
 * paths and drops duplicates.
 */
#include "commands/library_help.h"

#include <algorithm>
#include <set>

#include "core/external_routines.h"
#include "core/problem_model.h"
#include "core/text_helpers.h"
#include "driver/equation_library.h"

namespace qor::commands {

std::vector<std::string> LibraryHelpFiles() {
  std::set<std::string> files;
  const auto add = [&files](const std::string& help) {
    if (help.size() > 3) files.insert(help);
  };
  for (int i = 1; i <= RoutineCount && i <= MaxRoutines; ++i) {
    const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(i)].get();
    if (r == nullptr || r->FromLibrary == 0) continue;
    // The help path is kept with the routine's origin, found by its upper-case name; a routine
    // without an origin is passed over.
    const auto origin = LibraryRoutineOrigins.find(r->UpperName);
    if (origin != LibraryRoutineOrigins.end()) add(origin->second.HelpFile);
  }
  for (const auto& f : ExternalFunctions)
    if (f != nullptr) add(f->HelpFile);
  for (const auto& p : ExternalProcedures)
    if (p != nullptr) add(p->HelpFile);
  return {files.begin(), files.end()};
}

std::string LibraryHelpCaption(const std::string& helpFile) {
  const std::size_t slash = helpFile.find_last_of("/\\");
  std::string name = slash == std::string::npos ? helpFile : helpFile.substr(slash + 1);
  std::string upper = name;
  for (char& c : upper) c = UpperChar1252(c);
  // The search runs on the upper-case copy and the cut on the original, so "lib/Pump.html" gives
  // "Pump" with its case kept.
  for (const char* extension : {".HLP", ".HTM"}) {
    const std::size_t at = upper.find(extension);
    if (at != std::string::npos) return name.substr(0, at);
  }
  return name;
}

std::string LibraryHelpFileName(const std::string& helpFile) {
  std::string name = helpFile.substr(0, 255);
  std::erase(name, '&');
  return name;
}

}  // namespace qor::commands
