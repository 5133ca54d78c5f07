// Problems typed as text and solved, with tables of the Lookup window, a Parametric table and lookup
// files in a scratch folder: the fixture of the table-function and Integral tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"

namespace qor::testing_support {

// Starts the engine for each test, clears the global problem, table, message and settings state,
// and gives the test a scratch folder that is also put on the folder list. A test first builds its
// tables or writes its files, then passes problem text to Solve, and afterwards reads results from
// the main module and the warnings view. Since that state is global, TearDown clears tables,
// modules and the folder again, and a derived SetUp must call this one before it adds tables.
class TableProblem : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    warnings_ = engine.Warnings;
    ErrorNumber = 0;
    MessageText.clear();
    OpenProblemRecords.LastReported.MessageId = 0;
    test_support::SetProgramSilent(true);
    StopCriteria = TStopCriteria{};
    IntegrationSettings = TIntegrationSettings{};
    // Switched on for every test, because a test may turn warnings off and the setting is global.
    Preferences.SetWarningsEnabled(true);
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
    DisposeLookupFileList();
    // The process id keeps test programs running at the same time out of each other's folder;
    // tests within one process reuse the same path in turn.
    folder_ = (std::filesystem::temp_directory_path() / ("qor_tables_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder_);
    FolderList.clear();
    FolderList.push_back(folder_);
  }
  void TearDown() override {
    ReleaseProgressDlg();
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
    DisposeLookupFileList();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    FolderList.clear();
    std::filesystem::remove_all(folder_);
  }

  // Compiles and solves; the error the user would be shown (0 when none).
  std::int32_t Solve(const std::string& text) {
    // Emptied at every solve, so Warnings() tells only of the latest one.
    if (warnings_ != nullptr) warnings_->Lines.clear();
    ClearWarningsAfter(0);
    ErrorNumber = 0;
    OpenProblemRecords.LastReported.MessageId = 0;
    neighbours_->Editor.SetText(text);
    CompileAndSolve(false, commands::ProgramRunMode());
    // An error still set takes precedence; otherwise the last reported message counts, which is
    // why its id is zeroed before the run.
    return HasError() ? ErrorNumber : OpenProblemRecords.LastReported.MessageId;
  }
  Extended Value(const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    EXPECT_GT(k, 0) << name;
    // EXPECT_GT does not stop the function, so an unknown name must be kept from indexing the
    // variables.
    return k > 0 ? MainModule->Variable(k)->Value : NoValue;
  }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    if (warnings_ != nullptr)
      for (const std::string& l : warnings_->Lines)
        if (!l.empty()) lines.push_back(l);
    return lines;
  }

  // A table of the Lookup window; cells[r - 1][c - 1] fills row r, column c (NoValue leaves it empty).
  static TTableForm* LookupTable(const std::string& title, const std::vector<std::string>& headers,
                                 const std::vector<std::vector<Extended>>& cells) {
    TTableForm* form = NewTable(TableLookup, static_cast<std::int32_t>(cells.size()), static_cast<std::int32_t>(headers.size()));
    form->TableTitle = title;
    std::int32_t c = 0;
    for (TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get())
      column->Header = headers[static_cast<std::size_t>(c++)];
    // Cells count from 1 in the form: cells[0][2] goes to row 1, column 3.
    for (std::size_t r = 0; r < cells.size(); ++r)
      for (std::size_t k = 0; k < cells[r].size(); ++k)
        if (cells[r][k] != NoValue)
          form->SetmyCell(form->CurrentTable, 0, cells[r][k], static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(k + 1), 0);
    form->MultipleTableRefresh();
    if (!form->Tabs.empty()) form->Tabs.back() = title;
    form->Record(form->CurrentTable)->Title = title;
    return form;
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // solve reads it; binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  THeadlessWarningsView* warnings_ = nullptr;
  std::string folder_;
};

}  // namespace qor::testing_support
