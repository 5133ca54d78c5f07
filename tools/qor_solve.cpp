// qor-solve: compiles an Equations text from a file and, when a solver is installed (and --check is not
// given), solves it. For tests, benchmarks and scripting.
//
//   qor-solve [--check] [--dump=code|vars] [--data DIR] FILE
//
// FILE is read as the Equations text (Windows-1252, LF or CR LF line ends). The engine starts without
// windows with the program's data folder (DIR, else the data/ folder found beside the current folder or
// above the executable). Output: one line NAME = VALUE per main-program variable in the Solution window's
// order (17 significant digits; a string variable's text in single quotes); --dump=code prints each
// equation's code words instead, --dump=vars the variable table. An error prints "error N: TEXT" on
// standard error and ends with status 1; warnings go to standard error as "warning: TEXT".

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/postfix.h"
#include "core/globals.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/units.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::fprintf(stderr, "usage: qor-solve [--check] [--dump=code|vars] [--data DIR] FILE\n");
  return 2;
}

bool HasUnitsFile(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) && !qor::FindUnitsFile(folder.string()).empty();
}

// The program's data folder: data/ in the current folder, else data/ beside the executable or one of
// the folders above it (the build folder lives inside the source tree).
std::string FindDataFolder() {
  if (HasUnitsFile("data")) return "data";
  std::error_code ec;
  fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (int level = 0; level < 6 && !dir.empty(); ++level) {
    if (HasUnitsFile(dir / "data")) return (dir / "data").string();
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return "data";
}

std::string ValueText(qor::Extended value) {
  std::array<char, 80> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 17);
  return std::string(buffer.data(), result.ptr);
}

std::string VariableValueText(const qor::TVariableInfo& v) {
  if (v.IsString != 0) {
    const long index = std::lround(static_cast<double>(v.Value));
    return "'" + qor::GetStringValue(index) + "'";
  }
  return ValueText(v.Value);
}

void PrintWarnings() {
  qor::TWarningsView& view = qor::WarningsView();
  for (std::int32_t i = 0; i < view.LineCount(); ++i) {
    const std::string line = view.Line(i);
    if (!line.empty()) std::fprintf(stderr, "warning: %s\n", line.c_str());
  }
}

void DumpCode() {
  const qor::TModuleRecord* unit = qor::MainModule;
  for (const qor::TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    std::printf("%s\n  words:", e->Text.c_str());
    for (std::int32_t i = 1; i <= e->CodeCount && i <= e->Code.Slots(); ++i) std::printf(" %d", e->Code[i]);
    std::printf("\n  postfix:");
    for (const std::string& item : qor::DescribeCode(*e, unit)) std::printf(" %s", item.c_str());
    std::printf("\n");
    if (e->SolvedAtCompile != 0) std::printf("  solved at compile\n");
  }
}

void DumpVariables() {
  const qor::TModuleRecord* unit = qor::MainModule;
  for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
    const qor::TVariableInfo* v = unit->Variable(k);
    if (v == nullptr) continue;
    std::printf("%d %s unknown=%d value=%s guess=%s lower=%s upper=%s units=%s\n", k, v->Name.c_str(),
                static_cast<int>(v->UnknownNo), VariableValueText(*v).c_str(), ValueText(v->Guess).c_str(),
                ValueText(v->Lower).c_str(), ValueText(v->Upper).c_str(), v->Units.c_str());
  }
}

void PrintVariables() {
  const qor::TModuleRecord* unit = qor::MainModule;
  for (std::int32_t i = 1; i <= unit->SortedCount; ++i) {
    const qor::TVariableInfo* v = unit->Variable(unit->SortedVariables[static_cast<std::size_t>(i)]);
    if (v == nullptr) continue;
    std::printf("%s = %s\n", v->Name.c_str(), VariableValueText(*v).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::string dump, dataFolder, file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg.rfind("--dump=", 0) == 0) {
      dump = arg.substr(7);
      if (dump != "code" && dump != "vars") return Usage();
    } else if (arg == "--data" && i + 1 < argc) {
      dataFolder = argv[++i];
    } else if (arg.rfind("--data=", 0) == 0) {
      dataFolder = arg.substr(7);
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "error 374: %s\n", ("File " + file + " was not found.").c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  qor::TEngineOptions options;
  options.DataFolder = dataFolder.empty() ? FindDataFolder() : dataFolder;
  const qor::TEngine engine = qor::StartEngine(options);
  for (const auto& box : engine.Headless->boxes) std::fprintf(stderr, "warning: %s\n", box.text.c_str());
  engine.Headless->boxes.clear();

  engine.Neighbours->Editor.SetText(text);
  // No boxes: an unbalanced problem comes back as its check summary.
  qor::SilentMode = true;
  const qor::TCompileOutcome outcome = qor::CompileAndSolve(check);

  PrintWarnings();
  if (outcome.Failed()) {
    std::fprintf(stderr, "error %d: %s\n", static_cast<int>(outcome.MessageId), outcome.Text.c_str());
    return 1;
  }
  if (dump == "code") {
    DumpCode();
  } else if (dump == "vars") {
    DumpVariables();
  } else {
    PrintVariables();
  }
  return 0;
}
