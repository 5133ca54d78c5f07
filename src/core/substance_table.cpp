// The substance table, the registration of user property files and the property-function table.
#include "core/substance_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <numeric>

#include "core/builtin_substances.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/text_helpers.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

struct SubstanceRow {
  const char* name;
  std::int32_t kind;
  std::int32_t help;
};

// Rows 0 to 78.
constexpr SubstanceRow BuiltInSubstances[] = {
#define QOR_SUBSTANCE_ROW(name, kind, help, objectClass) {name, kind, help},
    QOR_BUILT_IN_SUBSTANCES(QOR_SUBSTANCE_ROW)
#undef QOR_SUBSTANCE_ROW
};
static_assert(std::size(BuiltInSubstances) == BuiltInSubstanceCount + 1, "one entry per built-in row");

struct PropertyFunctionRow {
  const char* name;
  std::uint8_t token;
  std::int32_t subCode;
  std::int32_t help;
  const char* resultKind;
};

// Entries 1 to 28.
constexpr PropertyFunctionRow PropertyFunctions[PropertyFunctionCount] = {
    {"MolarMass", 217, 1, 180, "-1"},
    {"Temperature", 209, 0, 140, "1"},
    {"Pressure", 210, 0, 136, "2"},
    {"Density", 223, 0, 142, "15"},
    {"Volume", 214, 0, 141, "6"},
    {"Enthalpy", 211, 0, 132, "3"},
    {"IntEnergy", 212, 0, 135, "4"},
    {"Entropy", 213, 0, 133, "5"},
    {"Quality", 215, 0, 137, "7"},
    {"Conductivity", 216, 3, 130, "10"},
    {"SpecHeat", 216, 1, 139, "8"},
    {"Viscosity", 216, 2, 144, "9"},
    {"WetBulb", 219, 0, 143, "11"},
    {"DewPoint", 220, 0, 131, "12"},
    {"HumRat", 221, 0, 134, "13"},
    {"RelHum", 222, 0, 138, "14"},
    {"T_crit", 217, 2, 198, "-1"},
    {"P_crit", 217, 3, 199, "-1"},
    {"v_crit", 217, 4, 200, "-1"},
    {"isIdealGas", 217, 5, 327, "-1"},
    {"Prandtl", 216, 4, 326, "8"},
    {"SoundSpeed", 216, 5, 367, "8"},
    {"SurfaceTension", 216, 6, 333, "16"},
    {"VolExpCoef", 216, 7, 347, "8"},
    {"Cp", 216, 8, 366, "8"},
    {"Cv", 216, 9, 365, "8"},
    {"AcentricFactor", 217, 6, 394, "-1"},
    {"Fugacity", 216, 10, 407, "8"},
};

bool HasExtensionNoCase(const std::string& fileName, const char* upperExtension) {
  return UpperNameExtension(fileName) == upperExtension;
}

// Reads the header of a user property file: the first line that does not begin with "//". Returns
// false with an I/O code when the file cannot be opened or read or has no such line.
bool ReadPropertyFileHeader(const std::string& path, std::string& header, int& ioCode) {
  // A folder opens as a stream on Linux; it is not a readable file.
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    ioCode = IoAccessDenied;
    return false;
  }
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ioCode = IoCodeOfErrno(errno);
    return false;
  }
  bool found = false;
  ioCode = IoReadError;
  std::string line;
  for (;;) {
    line.clear();
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (std::ferror(file)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 2, "//") != 0) {
      header = line;
      found = true;
      break;
    }
    if (c == EOF) break;
  }
  std::fclose(file);
  return found;
}

// One folder and one extension: counts or registers the matching files (in name order) while no error
// is set; a failure's message is shown once, and ErrorNumber stays set so that the caller can tell.
void ProcessPattern(const std::string& folder, const char* upperExtension, bool countOnly,
                    std::int16_t& count) {
  if (ErrorNumber != 0) return;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (HasExtensionNoCase(name, upperExtension)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (ErrorNumber != 0) break;
    if (countOnly) {
      if (count < INT16_MAX) ++count;
    } else {
      RegisterPropertyFile((fs::path(folder) / name).string());
    }
  }
  if (HasError()) {
    std::string text;
    GetMessageText(0, ErrorNumber, text);
    ShowMessageBox(text, MsgError, true);
  }
}

// A folder that can be listed.
bool CanEnterFolder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return false;
  fs::directory_iterator it(folder, ec);
  return !ec;
}

}  // namespace

void BuildSubstanceTable(const std::string& userLibraryFolder) {
  FluidInfoFiles.clear();
  // The whole block of 140 rows exists from the start; every row begins empty.
  SubstanceTable.fill(TSubstanceInfo{});
  for (int row = 0; row <= BuiltInSubstanceCount; ++row) {
    TSubstanceInfo& info = SubstanceTable[row];
    info.Name = BuiltInSubstances[row].name;
    info.UpperName = UpperCase1252(info.Name);
    info.Kind = BuiltInSubstances[row].kind;
    info.HelpContext = BuiltInSubstances[row].help;
  }
  SubstanceCount = BuiltInSubstanceCount;

  std::int16_t registered = 0;
  RegisterUserPropertyFiles(false, registered, userLibraryFolder);

  for (int row = 0; row <= SubstanceCount; ++row) {
    SubstanceTable[row].UpperName = UpperCase1252(SubstanceTable[row].Name);
    SubstanceTable[row].ReferenceState = 0;
  }
  RankSubstances();

  for (int i = 1; i <= PropertyFunctionCount; ++i) {
    const PropertyFunctionRow& row = PropertyFunctions[i - 1];
    TFunctionInfo& entry = PropertyFunctionTable[i];
    entry = TFunctionInfo{};
    entry.Name = row.name;
    entry.Opcode = row.token;
    entry.SubCode = row.subCode;
    entry.HelpContext = row.help;
    entry.Usage = row.resultKind;
  }
  for (int i = 1; i <= PropertyFunctionCount; ++i) {
    PropertyFunctionTable[i].UpperName = UpperCase1252(PropertyFunctionTable[i].Name);
  }
}

void RegisterUserPropertyFiles(bool countOnly, std::int16_t& count, const std::string& userLibraryFolder) {
  count = 0;
  if (!countOnly && ControlKeyDown()) return;
  // The user-library folder: an error there ends the registration of its files. A folder that cannot be
  // entered is passed over.
  std::string folder;
  if (!userLibraryFolder.empty()) {
    folder = NativePath(userLibraryFolder);
    if (CanEnterFolder(folder)) {
      ProcessPattern(folder, ".MHE", countOnly, count);
      ProcessPattern(folder, ".IDG", countOnly, count);
    }
    // Its message has been shown; the program's own USERLIB folder is scanned regardless.
    if (HasError()) ErrorNumber = 0;
  }
  if (ProgramFolder.empty()) return;
  const std::string userLib = FindFileNoCase(ProgramFolder, "USERLIB");
  if (!CanEnterFolder(userLib)) return;
  // When the user-library folder is USERLIB itself its files are already registered (or counted).
  std::error_code ec;
  if (!folder.empty() && fs::equivalent(folder, userLib, ec)) return;
  ProcessPattern(userLib, ".MHE", countOnly, count);
  // The .IDG files are registered even after an error among the .MHE files.
  if (HasError()) ErrorNumber = 0;
  ProcessPattern(userLib, ".IDG", countOnly, count);
  if (HasError()) ErrorNumber = 0;
}

void RegisterPropertyFile(const std::string& path) {
  const int row = SubstanceCount + 1;
  if (row >= SubstanceTableRows) {
    SetError(msg::MaximumSubstancesSupportedRemove, std::to_string(SubstanceTableRows));
    return;
  }
  std::string header;
  int ioCode = 0;
  if (!ReadPropertyFileHeader(path, header, ioCode)) {
    SetError(msg::IOErrorEncounteredWhile, std::to_string(ioCode), path);
    GetMessageText(0, msg::IOErrorEncounteredWhile, MessageText);
    return;
  }
  std::string name;
  std::string description;
  bool hasDescription = false;
  const std::size_t bar = header.find('|');
  if (bar != std::string::npos) {
    name = header.substr(0, bar);
    description = header.substr(bar + 1);
    hasDescription = true;
  } else {
    name = header;
  }
  name = TrimBlanksAndTabs(name);
  if (name.size() > SubstanceNameLength) name.resize(SubstanceNameLength);
  name = TrimBlanksAndTabs(name);
  if (name.empty()) {
    // A header with no name cannot be looked up; the file is refused like one that cannot be read.
    SetError(msg::IOErrorEncounteredWhile, std::to_string(IoReadError), path);
    GetMessageText(0, msg::IOErrorEncounteredWhile, MessageText);
    return;
  }
  const std::string upperName = UpperCase1252(name);
  for (int i = 1; i <= SubstanceCount; ++i) {
    if (UpperCase1252(SubstanceTable[i].Name) == upperName) {
      SetError(msg::AttemptedDuplicationPropertyData, name);
      return;
    }
  }

  TSubstanceInfo& info = SubstanceTable[row];
  info = TSubstanceInfo{};
  info.Name = name;
  info.UpperName = upperName;
  info.FilePath = path;
  info.Kind = HasExtensionNoCase(fs::path(path).filename().string(), ".MHE") ? 2 : 1;
  info.Rank = row;
  if (hasDescription) {
    FluidInfoFiles.push_back(description);
    info.HelpContext = -static_cast<std::int32_t>(FluidInfoFiles.size());
  }
  MHCoefficientTable[row] = nullptr;
  SubstanceData[row] = nullptr;
  SubstanceCount = row;
}

void RankSubstances() {
  std::vector<int> order(static_cast<std::size_t>(SubstanceCount));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return SubstanceTable[a].UpperName < SubstanceTable[b].UpperName;
  });
  for (std::size_t position = 0; position < order.size(); ++position) {
    SubstanceTable[order[position]].Rank = static_cast<std::int32_t>(position + 1);
  }
  SubstanceTable[0].Rank = 0;
}

int FindSubstanceRow(const std::string& upperName) {
  for (int row = 1; row <= SubstanceCount; ++row) {
    if (SubstanceTable[row].UpperName == upperName) return row;
  }
  return 0;
}

}  // namespace qor
