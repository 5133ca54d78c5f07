// The printer page of the preferences on the printout, read back from a recording page device: the
// printed styles and colours of the two kinds of comments and "Indent equations" in the printed
// Equations; the printed styles and colours of entered and calculated table values; and the print
// layout of tables (the underlined title, the rule after the row labels, an empty line above every
// table of a print run).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../results/print_test_support.h"
#include "../results/results_test_support.h"
#include "core/program_settings.h"
#include "core/settings.h"
#include "driver/models/result_fonts.h"
#include "printing/print_run.h"
#include "tables/arrays_table.h"
#include "tables/table_model.h"

namespace qor::printing {
namespace {

using results::ResultFont;
using results::TRecordingDevice;
using Call = TRecordingCanvas::TCall;

constexpr TRgb Black{0, 0, 0};

// Style bits of a recorded font: 1 bold, 2 italic, 4 underline.
constexpr std::int32_t Plain = 0, Bold = 1, Italic = 2, Underline = 4;

class PrintSettings : public results::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    saved_ = Preferences;
    sources_.FileName = [] { return std::string("pump.qor"); };
    sources_.EquationsText = [this] { return equations_; };
  }
  void TearDown() override {
    DisposeAllTableWindows();
    Preferences = saved_;
    ResultsTest::TearDown();
  }
  // One print run of the choices on a fresh recording device; its calls, every sheet together.
  std::vector<Call> Print(const TPrintChoices& choices) {
    device_ = TRecordingDevice();
    results::TPrintJob job(device_);
    results::PrepareJob(job);
    EXPECT_EQ(RunPrintJob(job, choices, sources_, {}), TPrintOutcome::Printed);
    std::vector<Call> calls;
    for (const auto& sheet : device_.Sheets) calls.insert(calls.end(), sheet.begin(), sheet.end());
    return calls;
  }
  static const Call* TextCall(const std::vector<Call>& calls, const std::string& text) {
    for (const Call& c : calls)
      if (c.Kind == "text" && c.Text == text) return &c;
    return nullptr;
  }
  // The recorded text whose text holds piece (the printed Equations draw a comment with what follows
  // it on its line up to the next kind).
  static const Call* TextWith(const std::vector<Call>& calls, const std::string& piece) {
    for (const Call& c : calls)
      if (c.Kind == "text" && c.Text.find(piece) != std::string::npos) return &c;
    return nullptr;
  }

  TPreferences saved_;
  TPrintSources sources_;
  std::string equations_;
  TRecordingDevice device_;
};

// The printed comment boxes: 0 plain, 1 bold, 2 italic, 3 underline; the first styles brace and quote
// comments, the second those whose first character is "!" (in braces or quotes). Their colours are the
// comment colours of the Equations page, printing in colour only.
TEST_F(PrintSettings, EquationsPrintTheirCommentsInThePrintedStylesAndColours) {
  equations_ = "{braced} x = 1\n\"quoted\" y = 2\n{!bang braced} z = 3\n\"!bang quoted\" w = 4";
  struct TCase {
    std::int16_t first, second;  // the printed comment boxes
    bool inColor;
    std::int32_t firstStyle, secondStyle;
  };
  const TRgb green{0, 128, 0}, purple{128, 0, 128};
  for (const TCase& c : {TCase{1, 0, false, Bold, Plain}, TCase{2, 1, true, Italic, Bold},
                         TCase{0, 3, true, Plain, Underline}, TCase{3, 2, false, Underline, Italic}}) {
    SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
    Preferences.SetWord(prefs::TextStyles + 4, c.first);
    Preferences.SetWord(prefs::TextStyles + 6, c.second);
    Preferences.SetWord(prefs::CommentColors, 3);      // green
    Preferences.SetWord(prefs::CommentColors + 2, 4);  // purple
    TPrintChoices choices;
    choices.Equations = true;
    choices.InColor = c.inColor;
    const std::vector<Call> calls = Print(choices);
    for (const char* piece : {"{braced}", "\"quoted\"", "{!bang braced}", "\"!bang quoted\""}) {
      SCOPED_TRACE(piece);
      const Call* text = TextWith(calls, piece);
      ASSERT_NE(text, nullptr);
      const bool bang = std::string(piece).find('!') != std::string::npos;
      EXPECT_EQ(text->Font.Style, bang ? c.secondStyle : c.firstStyle);
      EXPECT_EQ(text->Color, c.inColor ? (bang ? purple : green) : Black);
    }
    // the equations themselves print plain and black
    const Call* equation = TextWith(calls, "x = 1");
    ASSERT_NE(equation, nullptr);
    EXPECT_EQ(equation->Font.Style, Plain);
    EXPECT_EQ(equation->Color, Black);
  }
}

// "Indent equations": the lines an equation too long for the page continues on start 90 printer pixels
// (at 100 pixels an inch) right of the margin with it, at the margin without it.
TEST_F(PrintSettings, IndentEquationsMovesTheContinuationLines) {
  equations_ = "x = a1";
  for (int i = 2; i <= 40; ++i) equations_ += " + a" + std::to_string(i) + "*b";
  for (const bool indent : {true, false}) {
    SCOPED_TRACE(indent);
    Preferences.SetByte(prefs::PrintIndentLines, indent ? 1 : 0);
    TPrintChoices choices;
    choices.Equations = true;
    const std::vector<Call> calls = Print(choices);
    std::vector<const Call*> parts;
    for (const Call& c : calls)
      if (c.Kind == "text" && c.Y >= 5 * 18) parts.push_back(&c);
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[0]->X, 50);
    for (std::size_t k = 1; k < parts.size(); ++k) EXPECT_EQ(parts[k]->X, indent ? 50 + 90 : 50) << parts[k]->Text;
  }
}

class PrintedTables : public PrintSettings {
 protected:
  // A Parametric table of three runs: x entered, y calculated.
  TTableForm* Parametric() {
    ParametricColumnVars[0] = static_cast<std::int16_t>(Index("x"));
    ParametricColumnVars[1] = static_cast<std::int16_t>(Index("y"));
    TTableForm* form = NewTable(TableParametric, 3, 2);
    if (form == nullptr) return nullptr;
    form->TableTitle = "Table 1";
    form->MultipleTableRefresh();
    form->Record(1)->PrintMark = 1;
    for (std::int32_t r = 1; r <= 3; ++r) {
      form->FirstColumn->Values[static_cast<std::size_t>(r)] = 10 + r;
      form->FirstColumn->Status[static_cast<std::size_t>(r)] = 1;
      form->FirstColumn->Next->Values[static_cast<std::size_t>(r)] = 20 + r;
    }
    return form;
  }
};

// The printed styles of entered and calculated values (0 plain, 1 bold, 2 italic) and, printing in
// colour, the colours of entered and calculated values of the General page; the row labels stay plain
// and black.
TEST_F(PrintedTables, EnteredAndCalculatedValuesPrintInTheirStylesAndColours) {
  ASSERT_EQ(Solve("x = 1\ny = 2*x"), 0);
  ASSERT_NE(Parametric(), nullptr);
  struct TCase {
    std::int16_t entered, calculated;
    bool inColor;
    std::int32_t enteredStyle, calculatedStyle;
  };
  const TRgb blue{0, 0, 255}, red{255, 0, 0};
  for (const TCase& c : {TCase{1, 0, true, Bold, Plain}, TCase{2, 1, false, Italic, Bold},
                         TCase{0, 2, true, Plain, Italic}}) {
    SCOPED_TRACE(std::to_string(c.entered) + "/" + std::to_string(c.calculated));
    Preferences.SetWord(prefs::PrintEnteredStyle, c.entered);
    Preferences.SetWord(prefs::PrintCalculatedStyle, c.calculated);
    Preferences.SetWord(prefs::TextStyles + 8, 1);   // entered values blue
    Preferences.SetWord(prefs::TextStyles + 10, 2);  // calculated values red
    TPrintChoices choices;
    choices.Parametric = true;
    choices.InColor = c.inColor;
    const std::vector<Call> calls = Print(choices);
    for (std::int32_t r = 1; r <= 3; ++r) {
      const Call* entered = TextCall(calls, std::to_string(10 + r) + " ");
      const Call* calculated = TextCall(calls, std::to_string(20 + r) + " ");
      ASSERT_NE(entered, nullptr);
      ASSERT_NE(calculated, nullptr);
      EXPECT_EQ(entered->Font.Style, c.enteredStyle);
      EXPECT_EQ(calculated->Font.Style, c.calculatedStyle);
      EXPECT_EQ(entered->Color, c.inColor ? blue : Black);
      EXPECT_EQ(calculated->Color, c.inColor ? red : Black);
      const Call* label = TextCall(calls, "Run " + std::to_string(r));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->Font.Style, Plain);
      EXPECT_EQ(label->Color, Black);
    }
  }
}

// Every table kind prints its title bold and underlined, a rule below its header and a rule after the
// row labels from its column names down to its last row; the Arrays and Integral tables, like the
// Parametric ones, leave an empty line after what printed above them.
TEST_F(PrintedTables, TitlesRulesAndTheEmptyLineAboveEveryTable) {
  Preferences.SetByte(TPreferences::OffUseArraysWindow, 1);
  ASSERT_EQ(Solve("x = 1\ny = 2*x\nA[1] = 5\nA[2] = 6\nA[3] = 7"), 0);
  BuildArraysTable(MainModule, false);
  ASSERT_NE(TableForm(TableArrays), nullptr);
  ASSERT_NE(Parametric(), nullptr);
  TTableForm* integral = CreateIntegralTable({Index("x"), Index("y")}, 3);
  ASSERT_NE(integral, nullptr);
  for (std::int32_t r = 1; r <= 3; ++r) {
    integral->FirstColumn->Values[static_cast<std::size_t>(r)] = 30 + r;
    integral->FirstColumn->Next->Values[static_cast<std::size_t>(r)] = 40 + r;
  }
  equations_ = "x = 1\ny = 2*x";
  TPrintChoices choices;
  choices.Equations = choices.Arrays = choices.Parametric = choices.Integral = true;
  const std::vector<Call> calls = Print(choices);
  ASSERT_EQ(device_.Sheets.size(), 1u);
  // the texts of each line of the page (line n at y = n x 18)
  std::vector<std::string> byLine(70);
  for (const Call& c : calls)
    if (c.Kind == "text" && c.Y / 18 < 70) byLine[static_cast<std::size_t>(c.Y / 18)] += c.Text;
  struct TTable {
    std::string title, lastRowLabel;
  };
  for (const TTable& table : {TTable{"Arrays Table", " 3"}, TTable{"Parametric Table: Table 1", "Run 3"},
                              TTable{"Integral Table", "Row 3"}}) {
    SCOPED_TRACE(table.title);
    const Call* title = TextCall(calls, table.title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Font.Style, Bold | Underline);
    const auto line = static_cast<std::size_t>(title->Y / 18);
    ASSERT_GE(line, 2u);
    EXPECT_EQ(byLine[line - 1].find_first_not_of(' '), std::string::npos) << "above: " << byLine[line - 1];
    EXPECT_NE(byLine[line - 2].find_first_not_of(' '), std::string::npos) << "what printed before ends here";
    // the last row: its label and its leftmost value
    const Call* last = nullptr;
    for (const Call& c : calls)
      if (c.Kind == "text" && c.Text == table.lastRowLabel && c.Y > title->Y) {
        last = &c;
        break;
      }
    ASSERT_NE(last, nullptr);
    std::int32_t firstValue = 1 << 30;
    for (const Call& c : calls)
      if (c.Kind == "text" && c.Y == last->Y && c.X > last->X) firstValue = std::min(firstValue, c.X);
    // the rule after the row labels: upright lines at one x between the labels and the values, from the
    // column names below the title down past the last row
    std::int32_t top = 1 << 30, bottom = -1, x = -1;
    bool oneX = true;
    for (const Call& c : calls) {
      if (c.Kind != "line" || c.X != c.X2 || c.Y <= title->Y || c.Y > last->Y + 18) continue;
      if (x >= 0 && c.X != x) oneX = false;
      x = c.X;
      top = std::min({top, c.Y, c.Y2});
      bottom = std::max({bottom, c.Y, c.Y2});
    }
    EXPECT_TRUE(oneX);
    EXPECT_GT(x, last->X + 7 * static_cast<std::int32_t>(table.lastRowLabel.size()));
    EXPECT_LT(x, firstValue);
    EXPECT_LE(top, title->Y + 18);
    EXPECT_GE(bottom, last->Y + 15);
    // and the rule below the header, from the margin across the values
    bool headerRule = false;
    for (const Call& c : calls)
      if (c.Kind == "line" && c.Y == c.Y2 && c.Y > title->Y && c.Y < title->Y + 4 * 18 && c.X == 50 && c.X2 > firstValue)
        headerRule = true;
    EXPECT_TRUE(headerRule);
  }
}

}  // namespace
}  // namespace qor::printing
