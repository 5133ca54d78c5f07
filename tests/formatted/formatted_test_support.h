// What the tests of the Formatted Equations window share: the engine started with the shipped data, a
// problem compiled from its text, and the page or one equation laid out on a recording target (a
// character of size s is (7 s + 6) div 13 pixels wide, every text s + 3 pixels high).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../results/results_test_support.h"
#include "commands/program_mode.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "driver/models/formatted_page.h"
#include "driver/models/recording_canvas.h"

namespace qor::formatted {

// The width of a character of size s on the recording target.
inline std::int32_t RecordedCharWidth(std::int32_t size) { return (size * 7 + 6) / 13; }

class FormattedTest : public results::ResultsTest {
 protected:
  void SetUp() override {
    results::ResultsTest::SetUp();
    Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
  }
  // Compiles the text without solving; the error left (0 when none).
  std::int32_t Compile(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSolve(true, commands::ProgramRunMode());
    // 100 is the check's summary box, not an error.
    return ErrorNumber > 0 && ErrorNumber != 100 ? ErrorNumber : 0;
  }
  // A page on the recording target with the screen metrics.
  TFormattedPage& Page() {
    page_ = TFormattedPage();
    page_.Output = &recording_;
    page_.Target = &recording_;
    page_.SetupFonts(10);
    page_.SourceText = neighbours_->Editor.Text();
    page_.Unit = MainModule;
    return page_;
  }
  // The n-th equation (from 1) of the main program, or of the given routine.
  static const TEquationRecord* Equation(std::int32_t n, std::int32_t routine = 0) {
    const TEquationRecord* e = routine > 0 ? RoutineTable[routine]->FirstStatement.get() : MainModule->FirstEquation.get();
    for (std::int32_t k = 1; k < n && e != nullptr; ++k) e = e->Next.get();
    return e;
  }
  // The laid-out list of an equation with its top at 100.
  TBoxList Layout(const TEquationRecord* e, std::int32_t routine = 0) {
    TFormattedPage& p = Page();
    return p.FormatEquation(*e, 100, routine);
  }

 public:
  // The first box with the text at or after position from of the list.
  static const TFormatNode* Find(const TBoxList& list, const std::string& text, std::size_t from = 0) {
    for (std::size_t i = from; i < list.size(); ++i)
      if (list[i].Text == text) return &list[i];
    return nullptr;
  }
  static const TFormatNode* FindKind(const TBoxList& list, std::int32_t kind, std::size_t nth = 0) {
    for (const TFormatNode& n : list)
      if (n.Kind == kind && nth-- == 0) return &n;
    return nullptr;
  }
  static std::string Describe(const TBoxList& list) {
    std::string out;
    for (const TFormatNode& n : list) {
      out += "[" + (n.IsGroup() ? std::string("G") : n.Text) + " k" + std::to_string(n.Kind) + " s" +
             std::to_string(n.Size) + " op" + std::to_string(n.Op) + " " + std::to_string(n.Box.Left) + "," +
             std::to_string(n.Box.Top) + "," + std::to_string(n.Box.Right) + "," + std::to_string(n.Box.Bottom) +
             " w" + std::to_string(n.Width) + "]\n";
    }
    return out;
  }

 protected:
  TRecordingCanvas recording_;
  TFormattedPage page_;
};

}  // namespace qor::formatted
