// The Diagram window in the program: Windows > Diagram Window shows it, inputs are typed in place (mouse
// and Tab), a drop-down entry is chosen, the Calculate button solves, and the outputs show the results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_window.h"
#include "driver/models/diagram_painting.h"
#include "driver/models/recording_canvas.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"

namespace qor::diagram {
namespace {

class DiagramWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    ClearDiagram();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    ClearDiagram();
  }
  static std::int16_t Number(const std::string& name) { return static_cast<std::int16_t>(LookupVariable(*MainModule, name)); }
  static TDiagramItem Item(std::uint8_t kind, const std::string& var, std::int16_t top) {
    TDiagramItem i;
    i.Kind = kind;
    i.VarIndex = var.empty() ? 0 : Number(var);
    i.Bounds = {20, top, UnmeasuredEdge, UnmeasuredEdge};
    i.FontSize = 10;
    return i;
  }
  static double Value(const std::string& name) {
    return static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, name))->Value);
  }
  // The equations compiled once (their variables exist), then a diagram with one item of each kind: a
  // picture, three inputs, two outputs, a list of choices, a Calculate button that solves, and a hot area.
  void MakeDiagram() {
    window_->Equations()->Memo()->SetText(
        "P_out = 2*T_in + k\r\nQ = T_in*k*m + rho\r\nn$ = F$\r\n");
    window_->Registry().Trigger("Calculate.Check");
    ASSERT_GT(Number("T_in"), 0);
    TDiagram& d = DiagramModel();
    TDiagramItem title = Item(DiagramText, "", 10);
    title.Text = "Pump";
    d.TextItems.push_back(title);
    for (const auto& [name, top] : {std::pair{"T_in", 40}, {"k", 70}, {"m", 100}}) {
      TDiagramItem in = Item(DiagramInput, name, static_cast<std::int16_t>(top));
      in.Text = "1";
      in.Value = 1;
      d.TextItems.push_back(in);
    }
    TDiagramItem list = Item(DiagramInput, "F$", 130);
    list.HasDropDown = true;
    list.DropDown.Entries = {"Air//rho=1.2", "Water//rho=1000"};
    d.TextItems.push_back(list);
    d.TextItems.push_back(Item(DiagramOutput, "P_out", 170));
    d.TextItems.push_back(Item(DiagramOutput, "Q", 200));
    d.Main.Picture = {true, 8, 2540, 2540, "bits", 250, 100};
    d.Main.Calculate = {"Calculate", {300, 10, 380, 35}, false, false};
    THotAreaInfo hot;
    hot.Name = "Motor";
    hot.Area = {250, 200, 350, 250};
    d.HotAreas.push_back(hot);
    window_->Registry().Trigger("Windows.Diagram");
    form_ = DiagramWindow();
    ASSERT_NE(form_, nullptr);
    QApplication::processEvents();
  }
  // Clicks the value part of input item k and types the text.
  void Type(std::size_t k, const QString& text) {
    const TDiagramItem& i = DiagramModel().TextItems[k];
    QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(i.Bounds.Left + i.NameWidth + 4, i.Bounds.Top + 4));
    ASSERT_TRUE(form_->Editor()->isVisible());
    form_->Editor()->selectAll();
    QTest::keyClicks(form_->Editor(), text);
  }
  std::vector<std::string> PaintedTexts() {
    TRecordingCanvas target;
    TDiagramPaintOptions o;
    o.SolutionCurrent = SolutionCurrent;
    PaintDiagram(target, DiagramModel(), o);
    return target.Texts();
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  TDiagramForm* form_ = nullptr;
};

// The rules of the menu items and tool buttons the Diagram window takes over (Cut, Copy, Paste, Delete,
// Select All, the diagram tool bar) ask which diagram window is in front at every idle pass, and every
// compile asks the engine's diagram service whether the window is shown; before the user opens the
// Diagram window it is neither, and asking does not make the window.
TEST_F(DiagramWindowTest, TheRulesOfTheEditCommandsAndACompileDoNotMakeTheDiagramWindow) {
  window_->Equations()->Memo()->SetText("x = 2\r\n");
  ASSERT_TRUE(window_->Registry().Trigger("Calculate.Check"));
  EXPECT_EQ(DiagramWindowIfMade(), nullptr);
  window_->Idle();
  window_->UpdateToolButtons();
  for (const char* id : {"Edit.Cut", "Edit.Copy", "Edit.Paste", "Edit.Delete", "Edit.SelectAll",
                         "Options.DiagramToolBar"}) {
    const commands::TCommandRecord* record = window_->Registry().Find(id);
    ASSERT_NE(record, nullptr) << id;
    if (record->Enabled) record->Enabled();
    if (record->Checked) {
      EXPECT_FALSE(record->Checked()) << id;
    }
  }
  EXPECT_EQ(DiagramWindowIfMade(), nullptr);
  ASSERT_TRUE(window_->Registry().Trigger("Windows.Diagram"));
  ASSERT_NE(DiagramWindowIfMade(), nullptr);
  EXPECT_EQ(DiagramWindowIfMade(), DiagramWindow());
}

TEST_F(DiagramWindowTest, TypedInputsAndTheCalculateButtonSolveAndShowTheOutputs) {
  MakeDiagram();
  EXPECT_TRUE(form_->Shown());
  Type(1, QStringLiteral("3"));
  // Tab reads the value back and opens the next input.
  QTest::keyClick(form_->Editor(), Qt::Key_Tab);
  EXPECT_EQ(form_->EditItem(), 2);
  form_->Editor()->selectAll();
  QTest::keyClicks(form_->Editor(), QStringLiteral("4"));
  QTest::keyClick(form_->Editor(), Qt::Key_Return);
  Type(3, QStringLiteral("0.5"));
  ASSERT_EQ(form_->DropDowns().size(), 1u);
  form_->DropDowns()[0]->setCurrentIndex(1);
  headless_->boxes.clear();
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.back().text;
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_DOUBLE_EQ(Value("P_out"), 10);
  EXPECT_DOUBLE_EQ(Value("Q"), 3 * 4 * 0.5 + 1000);
  const std::vector<std::string> texts = PaintedTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "P_out=10"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Q=1006"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "T_in= 3"), texts.end());
}

TEST_F(DiagramWindowTest, TextThatIsNotANumberIsRefusedAndNothingIsSolved) {
  MakeDiagram();
  Type(1, QStringLiteral("abc"));
  headless_->boxes.clear();
  MainModule->Variable(Number("P_out"))->Value = -7;
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Illegal input for T_in.");
  EXPECT_DOUBLE_EQ(Value("P_out"), -7) << "nothing solved";
  EXPECT_TRUE(form_->Editor()->isVisible()) << "the editor stays open for a valid value";
  // A menu Solve stops the same way (the message at most once a second).
  form_->Editor()->setText(QStringLiteral("5"));
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_DOUBLE_EQ(Value("P_out"), 11);
  EXPECT_NEAR(Value("Q"), 5 + 1.2, 1e-12);
}

TEST_F(DiagramWindowTest, OutputsAreStaleUntilASolveAndUnknownVariablesShowQuestionMarks) {
  MakeDiagram();
  SolutionCurrent = false;
  bool stale = false;
  const TDiagramItem& out = DiagramModel().TextItems[5];
  OutputText(out, false, stale);
  EXPECT_TRUE(stale);
  TDiagramItem missing = out;
  missing.VarIndex = 999;
  EXPECT_EQ(OutputText(missing, true, stale), "????");
}

// Before any solve an output's variable holds no value: the item shows "????", never the stored mark.
TEST_F(DiagramWindowTest, AnOutputBeforeAnySolveShowsQuestionMarks) {
  MakeDiagram();
  SolutionCurrent = false;
  TDiagramItem out = DiagramModel().TextItems[5];
  out.ShowName = 1;
  MainModule->Variable(out.VarIndex)->Value = NoValue;
  bool stale = false;
  const std::string text = OutputText(out, false, stale);
  EXPECT_EQ(text.substr(0, text.find(' ')), "P_out=????");
  EXPECT_EQ(text.find("E+3998"), std::string::npos) << text;
}

TEST_F(DiagramWindowTest, AScreenshotOfTheWindowShowsTheDiagram) {
  MakeDiagram();
  form_->resize(420, 260);
  const QImage shot = form_->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // Something besides the white background was drawn where the items are.
  int dark = 0;
  for (int y = 0; y < 230; ++y)
    for (int x = 0; x < 200; ++x)
      if (qGray(shot.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 50);
}

}  // namespace
}  // namespace qor::diagram
