// What the table window tests share: the engine with the shipped data, an MDI area with the table
// commands registered over a Solve Table record that runs the request path, the headless clipboard and
// file dialogs, and modal dialogs answered by a scripted runner.
#pragma once

#include <QDialog>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../shell/shell_test_support.h"
#include "commands/calculation_runs.h"
#include "commands/command_registry.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "table_windows/table_item_model.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"
#include "../program_mode_for_tests.h"

namespace qor::table_windows {

class TableWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    TEngineOptions options;
    options.DataFolder = QOR_SOURCE_DATA_DIR;
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    DisposeAllTableWindows();
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    RecordingMacro = false;
    StopOnWarning = false;
    UpdateGuessesAfterRun = true;
    files_ = &InstallHeadlessFileDialogs();
    SetTableFileChooser([](const TFileDialogRequest& request) { return FileDialogs().Choose(request); });
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 700);
    commands::TCommandRecord solveTable;
    solveTable.Id = "Calculate.SolveTable";
    solveTable.Kind = commands::TCommandKind::SolveTable;
    solveTable.Menu = "&Calculate";
    solveTable.Text = "Solve &Table";
    solveTable.Run = [](const commands::TCommandRequest& request) {
      commands::RunSolveTableRequest(request);
      return commands::TCommandOutcome::Done();
    };
    registry_.Register(std::move(solveTable));
    RegisterTableCommands(registry_, area_.get());
  }
  void TearDown() override {
    results::SetModalDialogRunner({});
    area_.reset();
    DisposeAllTableWindows();
    InstallFileDialogs(nullptr);
    SetTableFileChooser({});
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
  }
  // Sets the Equations text and answers the next modal dialogs with the step (which fills the dialog
  // and presses OK or Cancel itself, returning the dialog's result).
  void Equations(const std::string& text) {
    neighbours_->Editor.SetText(text);
    EquationsChecked = false;  // compiled again by the next command that needs the variables
  }
  void AnswerDialogs(std::function<int(QDialog&)> step) { results::SetModalDialogRunner(std::move(step)); }
  bool Trigger(const char* id) { return registry_.Trigger(id); }
  static TTableItemModel* ModelOf(std::int32_t kind) {
    TTableWindow* window = TableWindow(kind, false);
    return window != nullptr ? window->Model() : nullptr;
  }
  static QString Shown(std::int32_t kind, int row, int col) {
    return ModelOf(kind)->data(ModelOf(kind)->index(row, col), Qt::DisplayRole).toString();
  }
  static Extended Cell(std::int32_t kind, std::int32_t row, std::int32_t col) {
    const TTableColumn* c = FindColumn(TableForm(kind)->FirstColumn, col);
    return c != nullptr ? c->Cell(row) : -12345;
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  THeadlessFileDialogs* files_ = nullptr;
  std::unique_ptr<QMdiArea> area_;
  commands::TCommandRegistry registry_;
};

}  // namespace qor::table_windows
