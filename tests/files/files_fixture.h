// Shared set-up of the problem-file tests: a headless engine with an empty problem, a scratch folder,
// and builders of a rich problem.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "driver/engine.h"
#include "files/problem_file.h"
#include "platform/headless.h"
#include "tables/table_model.h"

namespace qor {

namespace fs = std::filesystem;

// Puts the process-wide state that problem files are saved from and opened into back to fixed
// values before a test, because globals such as the settings and the table forms outlive the
// fixture object. SetUp starts the engine first and keeps its headless and neighbour pointers,
// through which tests reach message boxes and the editor text. TearDown undoes what a test can
// leave for the next one: the write hook, tables, model, separators and scratch folder.
class FilesTest : public ::testing::Test {
 public:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(true));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    // Tables go first, then the model, and only then is a new main record made; Var and Add
    // dereference MainModule and so need that record.
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    Preferences = InitialPreferences();
    UnitSettings = TUnitSettings{};
    StopCriteria = TStopCriteria{};
    IntegrationSettings = TIntegrationSettings{};
    UncertaintySettings = TUncertaintySettings{};
    MinMaxSettings = TMinMaxSettings{};
    DefaultVarInfo = InitialDefaultVarInfo();
    WindowPlacements = {};
    CustomColors.clear();
    SavedVariableInfo.clear();
    DecimalSeparator = '.';
    StatementSeparator = ';';
    ArgumentSeparator = ',';
    FileDecimalSeparator = '.';
    MaxVariables = 10000;
    ErrorNumber = 0;
    PlotCount = 0;
    ActiveChildWindow = 1;
    SetFileWriteHook(nullptr);
    dir_ = fs::temp_directory_path() / ("qor_files_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id and test name would add its files
    // to what Files() lists.
    fs::remove_all(dir_);
    // The name of a parameterized test holds a slash, as in ReadToTheStateOfTheirGates/0, so the
    // path can be two levels deep and its parent has to be made too.
    fs::create_directories(dir_);
  }
  void TearDown() override {
    SetFileWriteHook(nullptr);
    DisposeAllTableWindows();
    ReleaseProblemModel();
    MaxVariables = 10000;
    DecimalSeparator = '.';
    StatementSeparator = ';';
    ArgumentSeparator = ',';
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  void SetText(const std::string& text) { neighbours_->Editor.SetText(text); }
  std::string Text() const { return neighbours_->Editor.Text(); }
  // Files in the scratch folder (to find left-over temporary files).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
  }
  TVariableInfo& Var(std::int32_t k) { return *MainModule->Variable(k); }
  std::int32_t Add(const std::string& name) { return AppendVariable(*MainModule, name); }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  fs::path dir_;
};

}  // namespace qor
