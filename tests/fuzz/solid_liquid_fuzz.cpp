// Fuzz target: the solid/liquid property list USERLIB/SOLID-LIQUID_PROPS/SOLID-LIQUID_PROPS.TXT of the
// program folder (`SolidLiquidPropertyLines`), read in SI and in English units; for each property listed,
// the lookup files of the folder that hold it (`SolidLiquidFiles`: the folder holds one lookup file of the
// program's own form, with a column Density) and the example call. A line listed is at most
// 255 characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/function_info.h"
#include "core/error_state.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "driver/engine.h"
#include "files/lookup_writer.h"
#include "fuzz_files.h"
#include "tables/table_model.h"

namespace qc = qor::commands;

namespace {

// The program folder of the fuzzing process with its folder of property files and one lookup file.
std::filesystem::path MakeProgramFolder() {
  const std::filesystem::path root = qor::fuzz::FilePath("program");
  const std::filesystem::path folder = root / "USERLIB" / "SOLID-LIQUID_PROPS";
  std::filesystem::create_directories(folder);
  qor::ReleaseProblemModel();
  qor::CreateMainProgramRecord();
  if (qor::TTableForm* form = qor::NewTable(qor::TableLookup, 2, 2)) {
    const char* headers[] = {"T\r[K]", "Density\r[kg/m3]"};
    int c = 0;
    for (qor::TTableColumn* column = form->FirstColumn; column != nullptr && c < 2; column = column->Next.get())
      column->Header = headers[c++];
    for (std::int32_t col = 1; col <= 2; ++col)
      for (std::int32_t row = 1; row <= 2; ++row) form->SetmyCell(form->CurrentTable, 0, row * 100 + col, row, col, 0);
    (void)qor::SaveLookupFile((folder / "Aluminum.lkt").string(), qor::MainModule);
  }
  qor::DisposeAllTableWindows();
  for (auto& list : qor::TableLists) list.reset();
  qor::ErrorNumber = 0;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  static const std::filesystem::path folder = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    qor::ProgramFolder = qor::fuzz::FilePath("program");
    return MakeProgramFolder();
  }();
  std::ofstream(folder / "SOLID-LIQUID_PROPS.TXT", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (const int system : {0, 1}) {
    qor::UnitSettings.UnitSystem = static_cast<std::uint8_t>(system);
    std::vector<qc::TInfoLine> lines;
    if (!qc::SolidLiquidPropertyLines(lines)) std::abort();  // the list is there
    for (const qc::TInfoLine& line : lines) {
      if (line.Text.size() > 255) std::abort();
      for (const qc::TInfoLine& file : qc::SolidLiquidFiles(line.Text))
        (void)qc::SolidLiquidExample(line.Text, file.Text);
      (void)qc::SolidLiquidExample(line.Text, "");
    }
  }
  qor::UnitSettings.UnitSystem = 0;
  qor::ErrorNumber = 0;
  return 0;
}
