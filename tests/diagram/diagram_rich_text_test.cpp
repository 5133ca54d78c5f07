// Rich-text boxes of the Diagram window: the markups of inserted variables expanded from the template
// (value, value and units, name and value, units), the variable-name notation of the shown text
// (subscripts, superscripts, the capital delta), and markups that stay as typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

#include "../shell/shell_test_support.h"
#include "commands/calculation_runs.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_rich_text.h"
#include "driver/engine.h"

namespace qor::diagram {
namespace {

class RichTextBoxes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    engine.Neighbours->Editor.SetText(
        "T1 = 300\r\nP = 101.3\r\nv = 0.5\r\nT_1 = 4\r\nDELTAP = 2\r\nQ = 7\r\n"
        "Bxxxxxxxxxxxxxxxxxxxxxxxxxxxx = 1\r\nCyyyyyyyyyyyyyyyyyyyyyyyyyyyyy = 2\r\n");
    commands::TCommandRequest check;
    check.Kind = commands::TCommandKind::Check;
    check.Silent = true;
    commands::RunCheck(check);
    ASSERT_NE(MainModule, nullptr);
    for (const char* name : {"T1", "P", "v", "T_1", "DELTAP", "Q", "Bxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "Cyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"})
      ASSERT_GT(LookupVariable(*MainModule, name), 0) << name;
    Var("T1").Value = 300;
    Var("T1").Format = TNumberFormat{StyleFixed, 1};
    Var("P").Value = 101.3L;
    Var("P").Format = TNumberFormat{StyleFixed, 1};
    Var("P").Units = "kPa";
    Var("v").Value = 0.5L;
    Var("v").Format = TNumberFormat{StyleFixed, 1};
    Var("v").Units = "m^3/kg";
    Var("T_1").Value = 4;
    Var("T_1").Format = TNumberFormat{StyleFixed, 0};
    Var("DELTAP").Value = 2;
    Var("DELTAP").Format = TNumberFormat{StyleFixed, 0};
    Var("Q").Value = 7;
    Var("Q").Format = TNumberFormat{StyleFixed, 0};
    Var("Bxxxxxxxxxxxxxxxxxxxxxxxxxxxx").Value = 1;
    Var("Bxxxxxxxxxxxxxxxxxxxxxxxxxxxx").Format = TNumberFormat{StyleFixed, 0};
  }
  static TVariableInfo& Var(const std::string& name) { return *MainModule->Variable(LookupVariable(*MainModule, name)); }
  static std::string M(const std::string& s) { return std::string(1, RunMarker) + s; }
};

TEST_F(RichTextBoxes, MarkupsExpandAsTheirTypeSays) {
  struct TCase {
    std::string Source, Shown;
    bool AnyKnown;
    std::vector<std::string> Runs;
  };
  const TCase cases[] = {
      {"<p>#1T1 K</p>", "<p>300.0 K</p>", true, {}},
      {"#2P ", "101.3 [kPa] ", true, {}},
      {"#4v ", "[m" + M("3") + "/kg] ", true, {M("3")}},
      {"#3T_1 ", "T" + M("1") + "=4 ", true, {M("1")}},
      {"#3DELTAP ", std::string(1, DeltaMarker) + "DP=2 ", true, {}},
      // An unknown name keeps its digit and name where another markup resolves.
      {"#1T1 #2X ", "300.0 2X ", true, {}},
      // A "#" before a blank or another digit is text.
      {"# 1 #9T1 #1T1 ", "# 1 #9T1 300.0 ", true, {}},
      // A name followed by a period that only exists without it.
      {"#1Q. ", "7. ", true, {}},
      // 29 characters are recognised, 30 are not.
      {"#1Bxxxxxxxxxxxxxxxxxxxxxxxxxxxx ", "1 ", true, {}},
      {"#1Cyyyyyyyyyyyyyyyyyyyyyyyyyyyyy #1T1 ", "1Cyyyyyyyyyyyyyyyyyyyyyyyyyyyyy 300.0 ", true, {}},
      // Colours of the source (inside tags) are not markups.
      {"<span style=\"color:#1T1ff;\">#1T1 </span>", "<span style=\"color:#1T1ff;\">300.0 </span>", true, {}},
  };
  for (const TCase& c : cases) {
    const TRichExpansion e = ExpandInsertedVariables(c.Source);
    EXPECT_EQ(e.Text, c.Shown) << c.Source;
    EXPECT_EQ(e.AnyKnown, c.AnyKnown) << c.Source;
    EXPECT_TRUE(e.HasInsertedVariables) << c.Source;
    std::vector<std::string> runs;
    for (const TMarkedRun& r : e.Runs) runs.push_back(r.Text);
    EXPECT_EQ(runs, c.Runs) << c.Source;
  }
  // A box whose only markup names an unknown variable keeps its text as typed.
  const TRichExpansion unknown = ExpandInsertedVariables("Pressure #2X here");
  EXPECT_FALSE(unknown.AnyKnown);
  EXPECT_TRUE(unknown.HasInsertedVariables);
  // A box without markup: nothing to replace.
  const TRichExpansion plain = ExpandInsertedVariables("<b>Pump</b> 50%");
  EXPECT_FALSE(plain.HasInsertedVariables);
  EXPECT_EQ(plain.Text, "<b>Pump</b> 50%");
}

TEST_F(RichTextBoxes, RunMarkingFollowsTheNameNotation) {
  struct TCase {
    std::string Text, Marked;
    std::vector<std::string> Runs;
  };
  const TCase cases[] = {
      {"T_1_2=4", "T" + M("1,2") + "=4", {M("1,2")}},
      {"x^2 y", "x" + M("2") + " y", {M("2")}},
      {"V_dot=3", "V=3", {}},
      {"a|b", "a" + M("b"), {M("b")}},
      {"[m^3/kg]", "[m" + M("3") + "/kg]", {M("3")}},
  };
  for (const TCase& c : cases) {
    std::vector<TMarkedRun> runs;
    EXPECT_EQ(MarkRuns(c.Text, runs), c.Marked) << c.Text;
    std::vector<std::string> texts;
    for (const TMarkedRun& r : runs) texts.push_back(r.Text);
    EXPECT_EQ(texts, c.Runs) << c.Text;
  }
  // Room for twenty runs: later ones stay plain.
  std::string many;
  for (int k = 0; k < 25; ++k) many += "a_" + std::to_string(k) + " ";
  std::vector<TMarkedRun> runs;
  MarkRuns(many, runs);
  EXPECT_EQ(runs.size(), MaxMarkedRuns);
}

TEST_F(RichTextBoxes, TheDocumentLowersRaisesAndShowsTheDelta) {
  QTextDocument doc;
  ASSERT_TRUE(LoadRichDocument(doc, "<p>#3T_1 and #4v and #3DELTAP </p>", true));
  const QString text = doc.toPlainText();
  EXPECT_EQ(text, QString::fromUtf8("T1=4 and [m3/kg] and \u0394P=2 "));
  const auto alignmentAt = [&doc](int position) {
    QTextCursor c(&doc);
    c.setPosition(position + 1);
    return c.charFormat().verticalAlignment();
  };
  EXPECT_EQ(alignmentAt(static_cast<int>(text.indexOf(QLatin1Char('1')))), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(alignmentAt(static_cast<int>(text.indexOf(QLatin1Char('3')))), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(alignmentAt(0), QTextCharFormat::AlignNormal);
  // Edit mode shows the template itself.
  QTextDocument edit;
  LoadRichDocument(edit, "<p>#1T1 </p>", false);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("#1T1 "));
  // The RTF form of older files is read, its markups expanded in run mode and kept in edit mode; a
  // damaged one is refused with a note, not shown as source.
  QTextDocument rtf;
  EXPECT_TRUE(LoadRichDocument(rtf, "{\\rtf1\\ansi \\b Inlet\\b0 : #1T1 \\par}", true));
  EXPECT_EQ(rtf.toPlainText(), QStringLiteral("Inlet: 300.0 "));
  QTextCursor bold(&rtf);
  bold.setPosition(2);
  EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
  QTextDocument rtfEdit;
  EXPECT_TRUE(LoadRichDocument(rtfEdit, "{\\rtf1\\ansi \\b Inlet\\b0 : #1T1 \\par}", false));
  EXPECT_EQ(rtfEdit.toPlainText(), QStringLiteral("Inlet: #1T1 "));
  QTextDocument damaged;
  EXPECT_FALSE(LoadRichDocument(damaged, "{\\rtf1\\ansi #1T1 ", true));
  EXPECT_TRUE(damaged.toPlainText().contains(QStringLiteral("damaged RTF")));
}

TEST_F(RichTextBoxes, ABoxIsDrawnWithItsValues) {
  QImage image(200, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    DrawRichTextBox(painter, "<p style=\"font-size:20pt\">#1T1 </p>", QRect(0, 0, 200, 60), true, 1.0);
  }
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 30);
  // Nothing is drawn outside the box less its 5-pixel margin.
  for (int x = 0; x < image.width(); ++x) EXPECT_EQ(image.pixel(x, 2), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace qor::diagram
