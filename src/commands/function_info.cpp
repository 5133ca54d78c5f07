/*
 * Supplies the lists, trees, example calls and help references for browsing the functions,
 * substances and routines the program knows. The list builders give each text a number, and that
 * number is what the example and help functions take back to find the entry, so sorting for
 * display does no harm. Library numbers are split by range: negative for a help file, up to 300
 * for a routine, above 300 for a module. The lookups go to shared program tables, so a number
 * holds only as long as those tables stay unchanged. Where property or file routines may fail on
 * the way, the program's pending error is kept and restored.
 */
#include "commands/function_info.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "commands/library_manager.h"
#include "core/external_routines.h"
#include "core/function_table.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/text_helpers.h"
#include "driver/equation_library.h"
#include "driver/external_description.h"
#include "files/lookup_file_reader.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/ideal_gas.h"
#include "properties/janaf.h"
#include "properties/martinhou/mh_fluid.h"
#include "properties/moist_air.h"
#include "properties/steam_object.h"
#include "properties/substance_classes.h"
#include "properties/substance_factory.h"

namespace qor::commands {

namespace {

// Converts character by character, so the result has the same length and a position found in it is
// also valid in the original text.
std::string Upper(std::string text) {
  for (char& c : text) c = UpperChar1252(c);
  return text;
}

// The file name of a path without its folder (either slash).
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The example with "," turned into the argument separator of the locale.
std::string WithArgumentSeparator(std::string example) {
  if (ArgumentSeparator != ',')
    for (char& c : example)
      if (c == ',') c = ArgumentSeparator;
  return example;
}

// Order ignores case, and lines with equal text keep the order they came in. The number moves with
// its text, so it still names the table position after sorting.
void SortLines(std::vector<TInfoLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TInfoLine& a, const TInfoLine& b) { return Upper(a.Text) < Upper(b.Text); });
}

// The node of that library file name among the top-level nodes (nullptr when none).
TInfoNode* NodeOf(std::vector<TInfoNode>& tree, const std::string& upperFileName) {
  for (TInfoNode& node : tree)
    if (Upper(node.Text) == upperFileName) return &node;
  return nullptr;
}

// Matches on the bare file name without regard to case. An item whose library has no node goes to
// the top level instead of being lost, so file nodes must be added before their routines.
void AddUnder(std::vector<TInfoNode>& tree, const std::string& libraryFile, TInfoNode item) {
  if (TInfoNode* node = NodeOf(tree, Upper(FileNameOf(libraryFile)))) {
    node->Children.push_back(std::move(item));
  } else {
    tree.push_back(std::move(item));
  }
}

// The entry of LibraryFileList split into its path and its help file.
std::pair<std::string, std::string> LibraryEntry(const std::string& entry) {
  // The character with code 1 separates path from help file; an entry without it is all path and
  // has no help file.
  const std::size_t mark = entry.find('\x01');
  if (mark == std::string::npos) return {entry, {}};
  return {entry.substr(0, mark), entry.substr(mark + 1)};
}

bool IsLibraryRoutine(const TRoutineRecord* r) { return r != nullptr && r->FromLibrary != 0; }
// A unit counts when it came from a library, has at least one variable and is not private.
bool IsLibraryUnit(const TModuleRecord* m) {
  return m != nullptr && m->FromLibrary != 0 && m->VariableCount > 0 && m->IsPrivate == 0;
}

}  // namespace

// The units follow the current unit settings at the time of the call, so the texts must be asked
// for again after a change of units. A position without a case, such as 27, gives an empty text,
// which AddConstant takes as "no units".
std::string PropFuncUnits(int position) {
  const bool si = UnitSettings.UnitSystem == 0;
  const bool molar = UnitSettings.MolarUnits != 0;
  switch (position) {
    case 1: return si ? "[kg/kmol]" : "[lbm/lbmol]";
    case 2:
    case 13:
    case 14:
    case 17:
      if (si) return UnitSettings.TemperatureUnit != 0 ? "[K]" : "[C]";
      return UnitSettings.TemperatureUnit != 0 ? "[R]" : "[F]";
    case 3:
    case 18:
    case 28:
      // English units know two pressures here: setting 0 is psia and every other value is atm.
      if (!si) return UnitSettings.PressureUnit == 0 ? "[psia]" : "[atm]";
      switch (UnitSettings.PressureUnit) {
        case 0: return "[kPa]";
        case 1: return "[bar]";
        case 2: return "[Pa]";
        case 3: return "[MPa]";
        default: return "";
      }
    case 4:
      if (si) return molar ? "[kmol/m3]" : "[kg/m3]";
      return molar ? "[lbmol/ft3]" : "[lbm/ft3]";
    case 5:
    case 19:  // v_crit is a specific volume, as its value is
      if (si) return molar ? "[m3/kmol]" : "[m3/kg]";
      return molar ? "[ft3/lbmol]" : "[ft3/lbm]";
    case 6:
    case 7:
      if (si) return molar ? "[kJ/kmol]" : "[kJ/kg]";
      return molar ? "[Btu/lbmol]" : "[Btu/lbm]";
    case 8:
    case 11:
    case 25:
    case 26:
      if (si) return molar ? "[kJ/kmol-K]" : "[kJ/kg-K]";
      return molar ? "[Btu/lbmol-R]" : "[Btu/lbm-R]";
    case 9:
    case 16:
    case 20:
    case 21: return "[ ]";
    case 10: return si ? "[W/m-K]" : "[Btu/hr-ft-R]";
    case 12: return si ? "[kg/m-s]" : "[lbm/ft-hr]";
    case 15: return si ? "[kg/kg]" : "[lbm/lbm]";
    case 22: return si ? "[m/s]" : "[ft/s]";
    case 23: return si ? "[N/m]" : "[lbf/ft]";
    case 24: return si ? "[1/K]" : "[1/R]";
    default: return "";
  }
}

std::vector<TInfoLine> MathFunctionLines() {
  std::vector<TInfoLine> lines;
  // The tables count from 1, and the number kept in the line is that position, which MathExample
  // expects back.
  for (int i = 1; i <= FunctionCount; ++i) lines.push_back({FunctionTable[static_cast<std::size_t>(i)].Name, i});
  SortLines(lines);
  return lines;
}

std::vector<TInfoLine> PropertyFunctionLines() {
  std::vector<TInfoLine> lines;
  for (int i = 1; i <= PropertyFunctionCount; ++i)
    lines.push_back({Upper(PropertyFunctionTable[static_cast<std::size_t>(i)].Name) + " " + PropFuncUnits(i), i});
  SortLines(lines);
  return lines;
}

std::vector<TInfoLine> SubstanceLines() {
  std::vector<TInfoLine> lines;
  // Two limits apply: the count of substances in use and the fixed size of the table.
  for (int row = 1; row <= SubstanceCount && row < SubstanceTableRows; ++row)
    lines.push_back({SubstanceTable[static_cast<std::size_t>(row)].Name, row});
  SortLines(lines);
  return lines;
}

// Stops at the first hit. Entry 0 of both tables is left out, as their numbering starts at 1.
bool LibraryRoutinesAvailable() {
  for (int i = 1; i <= RoutineCount && i <= MaxRoutines; ++i)
    if (IsLibraryRoutine(RoutineTable[static_cast<std::size_t>(i)].get())) return true;
  for (std::size_t m = 1; m < ModuleList.size(); ++m)
    if (IsLibraryUnit(ModuleList[m].get())) return true;
  return false;
}

// Wider than LibraryRoutinesAvailable: a listed library file or an entry of the library manager is
// enough, even with no routine loaded.
bool LibraryCategoryAvailable() {
  return LibraryRoutinesAvailable() || !LibraryFileList.empty() || !ReadLibraryManager().Entries.empty();
}

bool ExternalRoutinesAvailable() { return !ExternalFunctions.empty() || !ExternalProcedures.empty(); }

// Builds the file nodes first and then hangs routines and units under them. The list helpFiles is
// filled in step with the negative node numbers, so the same list must be passed to LibraryHelpOf
// later; a rebuilt tree makes an older list useless.
std::vector<TInfoNode> LibraryRoutineTree(std::vector<std::string>& helpFiles) {
  std::vector<TInfoNode> tree;
  helpFiles.clear();
  for (const std::string& entry : LibraryFileList) {
    // An entry ending in "~" gets no node of its own, so its routines appear at the top level
    // unless another entry has the same file name.
    if (!entry.empty() && entry.back() == '~') continue;
    const auto [path, help] = LibraryEntry(entry);
    int number = 0;
    if (!help.empty()) {
      helpFiles.push_back(help);
      // Taken after the push, so the first help file gets -1 and the second -2; number 0 stays for
      // a file without help.
      number = -static_cast<int>(helpFiles.size());
    }
    tree.push_back({FileNameOf(path), number, {}});
  }
  for (int i = 1; i <= RoutineCount && i <= MaxRoutines; ++i) {
    const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(i)].get();
    if (!IsLibraryRoutine(r) || r->IsPrivate != 0) continue;
    const auto origin = LibraryRoutineOrigins.find(r->UpperName);
    // A routine with no recorded origin gets an empty file name and so normally lands at the top
    // level.
    const std::string file = origin != LibraryRoutineOrigins.end() ? origin->second.LibraryFile : std::string();
    AddUnder(tree, file, {r->Name, i, {}});
  }
  for (std::size_t m = 1; m < ModuleList.size(); ++m) {
    const TModuleRecord* unit = ModuleList[m].get();
    if (!IsLibraryUnit(unit)) continue;
    const auto origin = LibraryUnitOrigins.find(Upper(unit->Name));
    const std::string file = origin != LibraryUnitOrigins.end() ? origin->second.LibraryFile : std::string();
    // Units are shifted by 300 to keep them apart from routine numbers: unit 4 becomes 304, and
    // LibraryExample and LibraryHelpOf subtract the 300 again.
    AddUnder(tree, file, {unit->Name, 300 + static_cast<int>(m), {}});
  }
  return tree;
}

// Functions and procedures share one numbering: functions come first from 1, procedures follow.
// With 3 functions, the second procedure has number 5, and ExternalExample and ExternalHelpOf undo
// this in the same way.
std::vector<TInfoNode> ExternalRoutineTree() {
  std::vector<TInfoNode> tree;
  for (const std::string& file : ExternalLibraryFileList) tree.push_back({FileNameOf(file), 0, {}});
  struct TRoutine {
    std::string Name, LibraryPath;
    int Number;
  };
  std::vector<TRoutine> routines;
  const int functions = static_cast<int>(ExternalFunctions.size());
  for (int i = 0; i < functions; ++i)
    routines.push_back({ExternalFunctions[static_cast<std::size_t>(i)]->Name,
                        ExternalFunctions[static_cast<std::size_t>(i)]->LibraryPath, i + 1});
  for (std::size_t i = 0; i < ExternalProcedures.size(); ++i)
    routines.push_back({ExternalProcedures[i]->Name, ExternalProcedures[i]->LibraryPath,
                        functions + static_cast<int>(i) + 1});
  // Equal names are ordered by number, which puts a function before a procedure of the same name.
  std::stable_sort(routines.begin(), routines.end(), [](const TRoutine& a, const TRoutine& b) {
    const std::string ua = Upper(a.Name), ub = Upper(b.Name);
    return ua != ub ? ua < ub : a.Number < b.Number;
  });
  // Adding in sorted order is what sorts the children of every file node; the nodes themselves
  // keep the order of the file list.
  for (const TRoutine& r : routines) AddUnder(tree, r.LibraryPath, {r.Name, r.Number, {}});
  return tree;
}

std::string MathExample(int position) {
  if (position < 1 || position > FunctionCount) return {};
  return WithArgumentSeparator(FunctionTable[static_cast<std::size_t>(position)].Usage);
}

// For property functions the Usage text holds a group number, not an example as it does for the
// mathematical ones. Group and substance kind together select a ready-made argument text from the
// message table, closing bracket included.
std::string PropertyArguments(int position, int kind) {
  if (position < 1 || position > PropertyFunctionCount) return {};
  const TFunctionInfo& function = PropertyFunctionTable[static_cast<std::size_t>(position)];
  int group = 0;
  try {
    group = std::stoi(function.Usage);
  } catch (...) {
    // A Usage text that does not start with a number counts as group 0, which for kinds up to 3
    // leads to the bare closing bracket below.
    group = 0;
  }
  // Each group takes three consecutive messages, one per kind 1 to 3. Group 2 with kind 2 gives 2
  // + 6 - 3 = 5, so message 1005. The sign of the kind plays no part.
  const int n = std::abs(kind) + 3 * group - 3;
  if (n <= 0) return ")";
  // A table text of "-" marks a function that has no meaning for that kind of substance.
  const std::string arguments = MessageTableText(1000 + n);
  return arguments == "-" ? std::string(NotApplicableText) : arguments;
}

// Three results must be told apart: an empty text for a position or row out of range,
// NotApplicableText for a call the substance cannot answer, and otherwise the finished call.
std::string PropertyExample(int position, int substanceRow) {
  if (position < 1 || position > PropertyFunctionCount || substanceRow < 1 || substanceRow > SubstanceCount ||
      substanceRow >= SubstanceTableRows)
    return {};
  const TFunctionInfo& function = PropertyFunctionTable[static_cast<std::size_t>(position)];
  const TSubstanceInfo& substance = SubstanceTable[static_cast<std::size_t>(substanceRow)];
  std::string arguments = PropertyArguments(position, substance.Kind);
  if (arguments == NotApplicableText) return NotApplicableText;
  // the inputs the call names ("T=T", "P=P"): the same check the compiler makes refuses a call the
  // substance's object cannot answer (the critical point of a mixture, a constant of moist air), and a
  // property the run would refuse (one moist air does not have)
  const auto accepted = [&](const std::string& named) {
    std::vector<std::int32_t> kinds;
    for (std::size_t at = named.find('='); at != std::string::npos; at = named.find('=', at + 1)) {
      // An equals sign at the very start has no letter before it to read.
      if (at == 0) continue;
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(named[at - 1])));
      const std::size_t code = layout::PropertyIndicatorLetters.find(letter);
      // Indicator codes count from 1 while the position in the letter list counts from 0. A letter
      // that is not in the list is passed over.
      if (code != std::string_view::npos) kinds.push_back(static_cast<std::int32_t>(code + 1));
    }
    return PropertyCallAccepted(substanceRow, function.Opcode, function.SubCode, kinds);
  };
  if (!accepted(arguments)) {
    // an ideal gas whose property depends on its pressure as well (its fugacity is its pressure) is
    // given the temperature and the pressure, as a real fluid is
    const std::string withPressure = std::abs(substance.Kind) == 1 ? PropertyArguments(position, 2) : std::string();
    // The second attempt must pass the same check; the text of kind 2 is not taken on trust.
    if (withPressure.empty() || withPressure == NotApplicableText || !accepted(withPressure)) return NotApplicableText;
    arguments = withPressure;
  }
  // The cut at 46 characters applies to function and substance name together, before the arguments
  // are added, so a long name never costs the call its closing bracket.
  const std::string head = (function.Name + "(" + substance.Name).substr(0, 46);
  return WithArgumentSeparator(head + arguments);
}

namespace {

// The family of equations behind a property object, most derived class first.
std::string ModelOf(TPropertyObject& object, const TSubstanceInfo& substance) {
  if (dynamic_cast<TNotBuiltSubstance*>(&object) != nullptr) return "Its property routines are not built yet.";
  if (dynamic_cast<TAirH2O*>(&object) != nullptr)
    return "Moist air: dry air and water vapour as ideal gases, with the saturation pressure of water over "
           "liquid water and over ice.";
  if (dynamic_cast<TIDGFileGas*>(&object) != nullptr) return "Ideal gas described by a user property file (.IDG).";
  if (dynamic_cast<TAir*>(&object) != nullptr)
    return "Ideal gas: enthalpy and internal energy depend on the temperature alone, entropy on the temperature "
           "and the pressure.";
  if (dynamic_cast<TSteamNBS*>(&object) != nullptr)
    return substance.UpperName == "ICE" ? "Ice and water on the NBS/NRC steam tables formulation."
                                        : "Water and steam on the NBS/NRC steam tables formulation.";
  if (dynamic_cast<TMHEFileFluid*>(&object) != nullptr)
    return "Real fluid on the Martin-Hou equation of state, described by a user property file (.MHE).";
  if (dynamic_cast<TMartinHouBlend*>(&object) != nullptr)
    return "Refrigerant blend on the Martin-Hou equation of state.";
  if (dynamic_cast<TMartinHouFluid*>(&object) != nullptr) return "Real fluid on the Martin-Hou equation of state.";
  if (dynamic_cast<THelmholtzFluid*>(&object) != nullptr)
    return "Real fluid on a fundamental equation of state in the Helmholtz energy.";
  return "Real fluid.";
}

// One constant of the substance, when it has it: the call leaves no error and no stand-in value. The
// error state of the program is left as it was.
void AddConstant(TFluidInfo& info, const char* name, const std::function<Extended()>& call, const std::string& units) {
  bool has = false;
  Extended value = 0;
  {
    // The old error state is set aside for this block and put back at its end. Clearing it first
    // matters: an error already pending would otherwise be blamed on this constant and hide it.
    const TKeptErrorState kept;
    ClearPendingError();
    value = call();
    // Must be read inside the block, while the error state is still the one the call left. The
    // value also has to be finite and different from the NotAvailable mark.
    has = PendingDiagnostic().MessageId == 0 && value != NotAvailable && std::isfinite(static_cast<double>(value));
  }
  if (!has) return;
  // five significant digits, fixed between 0.001 and 1E7
  const long double magnitude = std::fabs(static_cast<long double>(value));
  std::string text;
  if (magnitude == 0) {
    text = "0";
  } else if (magnitude >= 1E-3L && magnitude < 1E7L) {
    // Decimals shrink as the number grows: 647.1 has a logarithm floor of 2 and gets 4 - 2 = 2
    // decimals, "647.10"; 0.0123 has -2 and gets 6, "0.012300". From 100000 up the difference is
    // negative and is held at 0.
    const int decimals = std::max(0, 4 - static_cast<int>(std::floor(std::log10(magnitude))));
    text = FormatNumber(TNumberFormat{StyleFixed, static_cast<std::int16_t>(decimals)}, value);
  } else {
    text = FormatNumber(TNumberFormat{StyleExponential, 4}, value);
  }
  text = TrimLeadingBlanks(text);
  if (!units.empty()) text += " " + units;
  info.Constants.push_back({name, text});
}

}  // namespace

bool FluidInformation(int substanceRow, TFluidInfo& info) {
  // Cleared before the range check, so a caller that gets false holds no data of an earlier
  // substance.
  info = TFluidInfo{};
  if (substanceRow < 1 || substanceRow > SubstanceCount || substanceRow >= SubstanceTableRows) return false;
  const TSubstanceInfo& substance = SubstanceTable[static_cast<std::size_t>(substanceRow)];
  info.Name = substance.Name;
  switch (std::abs(substance.Kind)) {
    case 1: info.Kind = "Ideal gas"; break;
    case 3: info.Kind = "Moist air"; break;
    default: info.Kind = "Real fluid"; break;
  }
  // The sign is lost in the switch above but matters here: kind -2 qualifies, kind 2 does not.
  info.ReferenceStateChangeable = substance.Kind == -2;
  info.PropertyFile = substance.FilePath;
  std::unique_ptr<TPropertyObject> object;
  {
    // the routines' failure is told in the model's line; the error state stays as it was
    const TKeptErrorState kept;
    object = CreateSubstanceObject(substanceRow);
    if (object == nullptr) {
      // The diagnostic has to be copied out before the kept state is restored at the end of this
      // block; afterwards the reason for the failure is gone.
      const TDiagnostic failure = PendingDiagnostic();
      info.Model = "Its property object cannot be made: " + MessageTextWith(failure.MessageId, failure.Params);
    }
  }
  if (object != nullptr) {
    info.Model = ModelOf(*object, substance);
    TPropertyObject& o = *object;
    // Each constant is tried on its own, so one the object cannot give is left out without
    // stopping the others.
    AddConstant(info, "Molar mass", [&o] { return o.MolarMass(); }, PropFuncUnits(1));
    AddConstant(info, "Critical temperature", [&o] { return o.T_crit(); }, PropFuncUnits(17));
    AddConstant(info, "Critical pressure", [&o] { return o.P_crit(); }, PropFuncUnits(18));
    AddConstant(info, "Critical specific volume", [&o] { return o.v_crit(); }, PropFuncUnits(19));
    AddConstant(info, "Acentric factor", [&o] { return o.AcentricFactor(); }, PropFuncUnits(27));
  }
  // Calls appear in the alphabetical order of the function names. They are listed even when the
  // object could not be made, since this loop does not use it.
  for (const TInfoLine& line : PropertyFunctionLines()) {
    const std::string call = PropertyExample(line.Number, substanceRow);
    if (!call.empty() && call != NotApplicableText) info.Calls.push_back(call);
  }
  return true;
}

// Rebuilds a call from the stored header text of a routine or unit. The output routineFile is
// emptied first and filled when an origin with a library file is known, so it can stay empty
// although an example comes back.
std::string LibraryExample(int number, std::string& routineFile) {
  routineFile.clear();
  if (number > 300) {
    const std::size_t m = static_cast<std::size_t>(number - 300);
    if (m >= ModuleList.size() || ModuleList[m] == nullptr) return {};
    const TModuleRecord& unit = *ModuleList[m];
    const auto origin = LibraryUnitOrigins.find(Upper(unit.Name));
    if (origin != LibraryUnitOrigins.end()) routineFile = origin->second.LibraryFile;
    // the keyword MODULE or SUBPROGRAM gives way to CALL
    std::string header = TrimLeadingBlanks(unit.HeaderText);
    const std::string upper = Upper(header);
    for (const char* keyword : {"SUBPROGRAM", "MODULE"}) {
      const std::string word = keyword;
      if (upper.compare(0, word.size(), word) == 0) {
        // "MODULE Mix(a, b)" becomes "CALL Mix(a, b)": the rest is taken from the original header,
        // so the name keeps its letter case. The loop ends at the first keyword found.
        header = "CALL" + header.substr(word.size());
        break;
      }
    }
    return WithArgumentSeparator(header);
  }
  if (number < 1 || number > RoutineCount || number > MaxRoutines) return {};
  const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(number)].get();
  if (r == nullptr) return {};
  const auto origin = LibraryRoutineOrigins.find(r->UpperName);
  // A number that does not belong to a library routine with a known file gets this text, unlike a
  // number out of range, which gets an empty one.
  if (!IsLibraryRoutine(r) || origin == LibraryRoutineOrigins.end() || origin->second.LibraryFile.empty())
    return "not available";
  routineFile = origin->second.LibraryFile;
  // The header as stored: without blanks, its closing bracket turned into the argument separator.
  std::string header = TrimLeadingBlanks(r->HeaderText);
  const std::size_t function = Upper(header).find("FUNCTION");
  // Drops everything through the eight letters of FUNCTION plus the one character after them, so
  // "FUNCTION Area(r," leaves "Area(r,".
  if (function != std::string::npos) header.erase(0, std::min(header.size(), function + 9));
  // Undoes the stored form: "Area(r," becomes "Area(r)".
  if (!header.empty() && header.back() == ArgumentSeparator) header.back() = ')';
  // Routines with outputs are shown as a CALL with inputs and outputs parted by a colon. With two
  // inputs, "P(a,b,x,y)" has its second separator replaced and reads "CALL P(a,b:x,y)".
  if (r->OutputCount > 0) {
    // the separator after the last input becomes the colon before the outputs
    const std::size_t open = header.find('(');
    if (open != std::string::npos) {
      // Without inputs there is no separator to replace, so the place right after the bracket is
      // chosen at once and the search loop does not run.
      std::size_t colon = r->InputCount <= 0 ? open + 1 : std::string::npos;
      int depth = 0, separators = 0;
      for (std::size_t i = open + 1; i < header.size() && colon == std::string::npos; ++i) {
        const char c = header[i];
        if (c == '[' || c == '(') {
          ++depth;
        } else if (c == ']' || c == ')') {
          // Separators inside nested brackets, as in an array range, must not count as ends of
          // inputs; the depth starts at 0 just after the opening bracket of the routine.
          --depth;
        } else if (c == ArgumentSeparator && depth == 0 && ++separators == r->InputCount) {
          colon = i;
        }
      }
      if (colon != std::string::npos && colon == open + 1 && r->InputCount <= 0) {
        // The colon is inserted here, because overwriting would destroy the first character of the
        // first output.
        header.insert(colon, ":");
      } else if (colon != std::string::npos) {
        header[colon] = ':';
      }
    }
    header = "CALL " + header;
  }
  return WithArgumentSeparator(header);
}

// No value means the number is out of range or the routine did not answer; a routine that answered
// with nothing gives NoExampleText instead. Callers can thus tell a failure from a missing
// example.
std::optional<std::string> ExternalExample(int number) {
  const int functions = static_cast<int>(ExternalFunctions.size());
  if (number < 1 || number > functions + static_cast<int>(ExternalProcedures.size())) return {};
  std::string example;
  const bool answered =
      number <= functions ? DescribeExternalFunction(static_cast<std::size_t>(number - 1), example)
                          : DescribeExternalProcedure(static_cast<std::size_t>(number - functions - 1), example);
  if (!answered) return std::nullopt;
  if (example.empty()) return std::string(NoExampleText);
  return WithArgumentSeparator(example);
}

namespace {

// A help reference: the help file when it names one (longer than two characters, "$" being none), else
// the routine's own section of its library file.
THelpTarget HelpOrListing(const TLibraryOrigin& origin, const std::string& name) {
  THelpTarget target;
  target.Title = Upper(name);
  // When the routine's own section is used instead, Section tells the caller to look up Title
  // inside the library file rather than show the file as a whole.
  if (origin.HelpFile.size() > 2) {
    target.File = origin.HelpFile;
  } else {
    target.File = origin.LibraryFile;
    target.Section = true;
  }
  return target;
}

}  // namespace

// Decodes the numbers given out by LibraryRoutineTree. An empty target is returned for a number
// that leads nowhere, including 0, which stands for a file node without help.
THelpTarget LibraryHelpOf(int number, const std::vector<std::string>& helpFiles) {
  if (number < 0) {
    // Number -1 is entry 0 of the list. The bounds check matters because the list comes from the
    // caller and may not be the one the number was made with.
    const std::size_t k = static_cast<std::size_t>(-number) - 1;
    if (k >= helpFiles.size()) return {};
    THelpTarget target;
    target.File = helpFiles[k];
    return target;
  }
  if (number > 300) {
    const std::size_t m = static_cast<std::size_t>(number - 300);
    if (m >= ModuleList.size() || ModuleList[m] == nullptr) return {};
    const auto origin = LibraryUnitOrigins.find(Upper(ModuleList[m]->Name));
    if (origin == LibraryUnitOrigins.end()) return {};
    return HelpOrListing(origin->second, ModuleList[m]->Name);
  }
  if (number < 1 || number > RoutineCount || number > MaxRoutines) return {};
  const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(number)].get();
  if (r == nullptr) return {};
  const auto origin = LibraryRoutineOrigins.find(r->UpperName);
  if (origin == LibraryRoutineOrigins.end()) return {};
  return HelpOrListing(origin->second, r->Name);
}

// Compares names without regard to case and gives an empty text for a procedure that has no page
// of its own.
std::string BuiltInProcedureHelp(const std::string& name, const std::string& folder) {
  if (Upper(name) == JanafProcedureName) return JanafHelpHtml(folder);
  if (Upper(name) == FluidLibraryProcedureName)
    return "<h3>VEZUREZ6</h3>"
           "<p><code>CALL VEZUREZ6('fluid1+fluid2+...' or 'mixture', Code, V1, V2 : T, P, rho, v, h, s, Q, Cv, Cp, w)</code></p>"
           "<p>Hands a property request to the outside fluid-property library (its file REFP32.DLL, found in "
           "the folders set in Options &gt; Preferences &gt; Directories). The string names one to five pure "
           "fluids joined by \"+\", or a predefined mixture, optionally preceded by the library's folder. The "
           "library itself is not part of this program: what it computes and in which units is described "
           "by its own documentation.</p>";
  return {};
}

THelpTarget ExternalHelpOf(int number) {
  const int functions = static_cast<int>(ExternalFunctions.size());
  if (number < 1 || number > functions + static_cast<int>(ExternalProcedures.size())) return {};
  THelpTarget target;
  if (number <= functions) {
    const TExternalFunction& f = *ExternalFunctions[static_cast<std::size_t>(number - 1)];
    // Only the first 101 characters of the help file name are used, here and for procedures.
    target.File = f.HelpFile.substr(0, 101);
    target.Title = f.Name;
  } else {
    const TExternalProcedure& p = *ExternalProcedures[static_cast<std::size_t>(number - functions - 1)];
    target.File = p.HelpFile.substr(0, 101);
    target.Title = p.Name;
    // A built-in procedure brings its page as text when it names no help file; a named file takes
    // precedence and leaves Html empty.
    if (p.BuiltIn && target.File.empty()) {
      target.Folder = p.Folder;
      target.Html = BuiltInProcedureHelp(p.Name, p.Folder);
    }
  }
  return target;
}

std::string SolidLiquidFolder() { return ProgramFolder + "/USERLIB/SOLID-LIQUID_PROPS"; }

// The search ignores letter case, as the file may be spelled differently on disk. When nothing is
// found the expected path is returned all the same, so the caller's read is what reports the
// absence.
std::string SolidLiquidListPath() {
  const std::string found = FindFileNoCase(SolidLiquidFolder(), SolidLiquidListName);
  return found.empty() ? SolidLiquidFolder() + "/" + SolidLiquidListName : found;
}

// Each line that is not blank becomes one entry, numbered by its place in the file before sorting.
// False means the list could not be read or is too large, and the lines are then empty.
bool SolidLiquidPropertyLines(std::vector<TInfoLine>& lines) {
  lines.clear();
  // a list of property names: anything larger is not one
  constexpr std::size_t ListLimit = 1u << 20;
  std::string data;
  if (ReadFileText(SolidLiquidListPath(), data, ListLimit) != 0 || data.size() > ListLimit) return false;
  const bool si = UnitSettings.UnitSystem == 0;
  std::size_t start = 0;
  int number = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    // A line is cut at 255 characters, but the next one starts after the real line end, so the
    // excess is dropped and does not turn into an entry.
    std::string line = data.substr(start, std::min<std::size_t>(end - start, 255));
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line.erase(0, first);
    // the units in brackets stay in SI units and go, with the blank before them, in English units
    if (const std::size_t open = line.find('['); open != std::string::npos) {
      const std::size_t close = line.find(']', open);
      if (si) {
        // In SI units whatever follows the closing bracket is dropped; without a closing bracket
        // the line stays whole.
        if (close != std::string::npos) line.erase(close + 1);
      } else {
        // In English units "Density [kg/m3]" becomes "Density". One blank before the bracket goes
        // too, and a bracket that is not closed takes the rest of the line with it.
        const std::size_t from = open > 0 && line[open - 1] == ' ' ? open - 1 : open;
        line.erase(from, close == std::string::npos ? std::string::npos : close + 1 - from);
      }
    }
    lines.push_back({line, ++number});
  }
  SortLines(lines);
  return true;
}

namespace {

// The property name of a line of the list: the text before its units.
std::string SolidLiquidName(const std::string& line) {
  std::string name = line.substr(0, line.find('['));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

// Finds the lookup files that have a column for the property of the given list line. A missing
// folder or an empty property name gives an empty list, without an error.
std::vector<TInfoLine> SolidLiquidFiles(const std::string& line) {
  std::vector<TInfoLine> files;
  std::string property = Upper(SolidLiquidName(line)).substr(0, 30);
  // The part from the last underscore on is removed: "rho_s [kg/m3]" is searched as "RHO", which
  // matches a column named "Rho_solid" as well as "rho".
  if (const std::size_t cut = property.rfind('_'); cut != std::string::npos) property.erase(cut);
  // Needed after the cut: an empty prefix would match every column and so list every file.
  if (property.empty()) return files;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(SolidLiquidFolder(), ec);
  if (ec) return files;
  {
    // a file that cannot be read leaves its error: the error state stands again as it was
    const TKeptErrorState kept;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path path = it->path();
      if (Upper(path.extension().string()) != ".LKT" || !it->is_regular_file(ec)) continue;
      // a file that cannot be read as a lookup file is passed over
      TLookupFile file;
      // Each file starts with no pending error, so one left by an earlier unreadable file does not
      // carry over into this load.
      ClearPendingError();
      if (!LoadLookupFile(file, path.string(), 0)) continue;
      for (const TLookupColumn* column = file.FirstColumn.get(); column != nullptr; column = column->Next.get()) {
        // The column name has to begin with the property; the first match is enough, and leaving
        // the loop keeps a file from being listed twice.
        if (Upper(column->Name).rfind(property, 0) == 0) {
          files.push_back({path.stem().string(), 0});
          break;
        }
      }
    }
  }
  SortLines(files);
  int number = 0;
  // Numbers are given after sorting, since a folder is read in no fixed order; they are places in
  // the shown list, not table positions.
  for (TInfoLine& file : files) file.Number = ++number;
  return files;
}

// Puts the property name without its units before the file name: "rho_s [kg/m3]" with file "Steel"
// gives "rho_s('Steel', Temperature)", with the locale's separator in place of the comma. Without
// a file there is no example to show.
std::string SolidLiquidExample(const std::string& line, const std::string& file) {
  if (file.empty()) return NoExampleText;
  return WithArgumentSeparator(SolidLiquidName(line) + "('" + file + "'" + ArgumentSeparator + " Temperature)");
}

}  // namespace qor::commands
