// A table test: the headless engine, a main program with x, y, z and name$, the headless macro recorder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "tables/table_model.h"

namespace qor {

// Gives every table test the same starting state and helpers to build tables and inspect their
// cells. SetUp clears the table windows and problem model, then adds four variables whose indexes
// tests pass to Parametric. Put writes straight into column storage; Cell, Status and SameSlots
// read it back. Model, preferences and recording state outlive a test, so TearDown resets them
// too, while the separators are restored only by the next SetUp.
class TablesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(true));
    headless_ = engine.Headless;
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    x_ = AppendVariable(*MainModule, "x");
    y_ = AppendVariable(*MainModule, "y");
    z_ = AppendVariable(*MainModule, "z");
    s_ = AppendVariable(*MainModule, "name$");
    MainModule->Variable(s_)->IsString = 1;
    MainModule->Variable(y_)->Units = "kPa";
    Preferences = InitialPreferences();
    SetTableSumRow(false);
    ErrorNumber = 0;
    RecordingMacro = false;
    ArgumentSeparator = ',';
    DecimalSeparator = '.';
    recorder_.Lines.clear();
    SetMacroRecorder(&recorder_);
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ReleaseProblemModel();
    // The recorder is a member of this fixture and dies with it, so the registered pointer must be
    // dropped here.
    SetMacroRecorder(nullptr);
    RecordingMacro = false;
    Preferences = InitialPreferences();
    ErrorNumber = 0;
  }

  static TTableForm* Parametric(std::int32_t rows, const std::vector<std::int32_t>& vars, const std::string& title) {
    // Entry c, counted from 0, names the variable of table column c + 1; the list is filled before
    // NewTable runs. Indexes must fit in 16 bits.
    for (std::size_t c = 0; c < vars.size(); ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(vars[c]);
    TTableForm* form = NewTable(TableParametric, rows, static_cast<std::int32_t>(vars.size()));
    form->TableTitle = title;
    form->MultipleTableRefresh();
    return form;
  }
  static TTableForm* Lookup(std::int32_t rows, std::int32_t cols, const std::string& title) {
    TTableForm* form = NewTable(TableLookup, rows, cols);
    form->TableTitle = title;
    form->MultipleTableRefresh();
    return form;
  }
  // Sets a cell directly: value and status byte.
  static void Put(TTableForm* form, std::int32_t row, std::int32_t col, Extended value, std::uint8_t status = 1) {
    TTableColumn* c = FindColumn(form->FirstColumn, col);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(c, nullptr);
    // Rows index the slots directly from 1, so the row must already exist in the column.
    c->Values[static_cast<std::size_t>(row)] = value;
    c->Status[static_cast<std::size_t>(row)] = status;
  }
  static Extended Cell(const TTableForm* form, std::int32_t row, std::int32_t col) {
    const TTableColumn* c = FindColumn(form->FirstColumn, col);
    // -12345 marks a missing column, distinct from NoValue, which an empty cell holds.
    return c != nullptr ? c->Cell(row) : -12345;
  }
  static std::uint8_t Status(const TTableForm* form, std::int32_t row, std::int32_t col) {
    const TTableColumn* c = FindColumn(form->FirstColumn, col);
    // HasSlot guards the index; 99 means no such cell, as the tests' own status bytes are 0 and 1.
    return c != nullptr && c->HasSlot(row) ? c->Status[static_cast<std::size_t>(row)] : 99;
  }
  // Every column of the form's current table holds the same number of slots.
  static bool SameSlots(const TTableForm* form) {
    // -1 means no column seen yet, so a form without columns passes. Counts of 3, 3, 4 fail at the
    // third column.
    std::int32_t slots = -1;
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
      if (slots >= 0 && c->SlotCount() != slots) return false;
      slots = c->SlotCount();
    }
    return true;
  }

  // The sorted name index of the main program: every variable, in the order they were added.
  static void IndexVariables() {
    // One extra entry because positions count from 1: four variables give 0, 1, 2, 3, 4, with
    // entry 0 unused.
    MainModule->SortedVariables.assign(static_cast<std::size_t>(MainModule->VariableCount) + 1, 0);
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      MainModule->SortedVariables[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
    MainModule->SortedCount = MainModule->VariableCount;
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessMacroRecorder recorder_;
  std::int32_t x_ = 0, y_ = 0, z_ = 0, s_ = 0;
};

}  // namespace qor
