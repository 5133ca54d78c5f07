// The solution as a text file.
#include "files/solution_file.h"

#include <filesystem>

#include "core/diagnostics.h"
#include "core/display_attributes.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/variable_lookup.h"
#include "core/replace_file.h"

namespace qor {
namespace {

constexpr std::size_t MaxLineLength = 255;
// Counts the "=" as well: a name of 30 characters keeps its "=", while one of 31 fills the limit
// and loses it.
constexpr std::size_t MaxNameAndEqual = 31;

// "[" + units + "]", a units text that names a string variable of the unit shown as that variable's text;
// empty for no units.
std::string FileUnitsText(const TModuleRecord& unit, const std::string& units) {
  std::string text;
  StringVariableText(&unit, units.substr(0, MaxNameLength), 0, text);
  if (text.empty()) return text;
  // The cut comes after the brackets are added, so a units text longer than MaxNameLength - 2
  // loses its closing bracket.
  return ("[" + text + "]").substr(0, MaxNameLength);
}

bool Listed(const TVariableInfo& v, bool withArrays, const TRunMode& mode) {
  if (!withArrays && v.ArrayRow != NoArrayRow && Preferences.UseArraysWindow() &&
      !OpenProblemSolution.UncertaintyResult)
    return false;
  // Independent of withArrays: a hidden array variable stays out even when the caller asks for the
  // arrays.
  if (HighlightOfCode(v.DisplayFormatCode) == HighlightHidden && !mode.Silent && !MacroWindowRunning) return false;
  return true;
}

}  // namespace

std::string SolutionFileText(const TRunMode& mode, bool withArrays) {
  std::string out;
  // The same text as for a program with no listed variable: just the closing empty line.
  if (MainModule == nullptr) return "\r\n";
  const TModuleRecord& unit = *MainModule;
  // SortedVariables is used from slot 1. The second bound stops the loop when SortedCount runs
  // past the vector.
  for (std::int32_t s = 1; s <= unit.SortedCount && static_cast<std::size_t>(s) < unit.SortedVariables.size(); ++s) {
    const TVariableInfo* v = unit.Variable(unit.SortedVariables[static_cast<std::size_t>(s)]);
    if (v == nullptr || !Listed(*v, withArrays, mode)) continue;
    std::string name;
    ExpandModulePrefix(v->Name, name);
    std::string line = (name + "=").substr(0, MaxNameAndEqual);
    TNumberFormat format = v->Format;
    if (v->IsString) format.Style = StyleString;
    // The space is written even without units, so such a line ends in a blank.
    line += DisplayNumber(format, v->Value) + " " + FileUnitsText(unit, v->Units);
    // The CR LF is added after the cut, so a line can take 255 + 2 = 257 bytes.
    out += line.substr(0, MaxLineLength) + "\r\n";
  }
  return out + "\r\n";
}

int SaveSolution(const std::string& fileName, bool append, const TRunMode& mode, bool withArrays) {
  const std::string path = NativePath(fileName);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // Runs before the write and is not undone if the write fails. A path with no folder part adds
  // nothing.
  if (!folder.empty()) AddSearchDirectory(folder);
  const std::string text = SolutionFileText(mode, withArrays);
  const int code = append ? AppendToFile(path, text) : WriteFileReplacing(path, text);
  if (code != 0) RaiseDiagnostic(WriteFailureOf(code, path));
  return code;
}

}  // namespace qor
