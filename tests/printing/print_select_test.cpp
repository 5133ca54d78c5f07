// The print-selection chooser and what the Print dialog does with it: marks written on OK and kept on
// Cancel, the state of a kind, clicks on a line, the Integral tabs' 100 marks; the chosen Solution tabs
// printed in one job; the preview's own buttons and printing from it; a table's Print Selection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <map>
#include <memory>

#include "../results/results_test_support.h"
#include "core/print_selection.h"
#include "core/problem_reset.h"
#include "core/standalone_info.h"
#include "pdf_reading.h"
#include "platform/widgets/gform.h"
#include "printing/print_dialog.h"
#include "printing/print_preview.h"
#include "printing/print_run.h"
#include "printing/print_select.h"
#include "printing/printer_device.h"
#include "results/solution_layout.h"
#include "tables/print_marks.h"
#include "tables/table_model.h"

namespace qor::printing {
namespace {

using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using printing::pdf_reading::PageCount;
using printing::pdf_reading::PdfText;

// Shared base of the chooser tests: each test gets a temporary folder for its PDFs, and the global
// state that tests overwrite is put back around it.
class PrintSelect : public results::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    // IntegralPrintMarks is global and the tests fill it freely, so a copy is taken here and
    // written back in TearDown.
    savedIntegral_ = IntegralPrintMarks;
    // -1 stands for no remembered choice, as ResetProblem leaves it. Without this, a dialog would
    // start from what an earlier print stored instead of from the windows shown.
    PrintSelection.fill(-1);
  }
  void TearDown() override {
    IntegralPrintMarks = savedIntegral_;
    DisposeAllTableWindows();
    ResultsTest::TearDown();
  }
  // Three Parametric tables of 20 runs and 3 columns; marks as given.
  void ThreeTables() {
    // Index looks up solved variables, so a test has to solve a problem with x, y and z before it
    // calls ThreeTables. The columns are assigned before NewTable makes the tables that use them.
    ParametricColumnVars[0] = static_cast<std::int16_t>(Index("x"));
    ParametricColumnVars[1] = static_cast<std::int16_t>(Index("y"));
    ParametricColumnVars[2] = static_cast<std::int16_t>(Index("z"));
    // The three tables are records 1 to 3 of the Parametric form, which is why SetMarks and Marks
    // reach them all through TableForm(TableParametric).
    for (int t = 1; t <= 3; ++t) {
      TTableForm* form = NewTable(TableParametric, 20, 3);
      ASSERT_NE(form, nullptr);
      form->TableTitle = "Table " + std::to_string(t);
      form->MultipleTableRefresh();
      form->Record(t)->Title = form->TableTitle;
      // Each value tells its own place: 100 * column + run, so column 2, run 5 holds 205 and
      // column 3, run 9 holds 309. A test can then tell from the printed numbers which cells were
      // printed.
      for (std::int32_t r = 1; r <= 20; ++r)
        for (std::int32_t c = 1; c <= 3; ++c) form->SetmyCell(0, 0, 100 * c + r, r, c, 0);
    }
  }
  // marks[i] goes to record i + 1, as records count from 1. There must be no more marks than
  // tables.
  static void SetMarks(std::vector<int> marks) {
    for (std::size_t i = 0; i < marks.size(); ++i)
      TableForm(TableParametric)->Record(static_cast<std::int32_t>(i) + 1)->PrintMark = static_cast<std::uint8_t>(marks[i]);
  }
  static std::vector<int> Marks() {
    std::vector<int> out;
    for (std::int32_t i = 1; i <= TableCount(TableParametric); ++i)
      out.push_back(TableForm(TableParametric)->Record(i)->PrintMark);
    return out;
  }
  QString Pdf(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // Writing to a PDF needs no installed printer and lets the result be read back. A test may call
  // this again on the same printer to send its next job to another file.
  static void ToPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
  }

  QTemporaryDir dir_;
  std::array<bool, MaxIntegralPrintMarks> savedIntegral_{};
};

// The three buttons' outcomes are tried from the same starting marks, and both the state reported
// and the marks stored are compared.
TEST_F(PrintSelect, OkWritesTheMarksAndReportsNoneAllOrSome) {
  ASSERT_EQ(Solve("x = 1\ny = 2\nz = 3"), 0);
  ThreeTables();
  struct Case {
    const char* what;
    // The button handler to call before OK, as a pointer to member; null means that OK is pressed
    // on the list as it opened.
    void (TPrintSelectDlg::*press)();
    TSelectionState state;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {"unchanged", nullptr, SelectionSome, {0, 1, 0}},
      {"All", &TPrintSelectDlg::AllButtonClick, SelectionAll, {1, 1, 1}},
      {"None", &TPrintSelectDlg::NoneButtonClick, SelectionNone, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marks are reset before each dialog is made, because the list takes its checks from them
    // on opening: {0, 1, 0} gives a CheckedCount of 1. The previous case's OK would otherwise be
    // the starting point of this one.
    SetMarks({0, 1, 0});
    TPrintSelectDlg dialog(nullptr, TPrintSelectDlg::ModeParametric);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Parametric Tables to print"));
    ASSERT_EQ(dialog.ListBox->count(), 3);
    EXPECT_EQ(dialog.ListBox->item(2)->text(), QStringLiteral("Table 3"));
    EXPECT_EQ(dialog.CheckedCount, 1);
    if (c.press != nullptr) (dialog.*c.press)();
    // The handler is called directly, so the dialog needs neither to be shown nor to run its own
    // event loop.
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.ResultState, c.state);
    EXPECT_EQ(Marks(), c.marks);
  }
}

TEST_F(PrintSelect, CancelLeavesEveryMarkAsItWas) {
  ASSERT_EQ(Solve("x = 1\ny = 2\nz = 3"), 0);
  ThreeTables();
  SetMarks({1, 1, 0});
  TPrintSelectDlg dialog(nullptr, TPrintSelectDlg::ModeParametric);
  // The list is moved well away from the stored marks, to {0, 0, 1} against {1, 1, 0}, so that
  // marks written by mistake would show in the comparison below.
  dialog.NoneButtonClick();
  dialog.ListBox->item(2)->setCheckState(Qt::Checked);
  dialog.reject();  // the Cancel button, Esc and the close box
  EXPECT_EQ(Marks(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(dialog.ResultState, SelectionSome);
}

TEST_F(PrintSelect, AClickOnTheTextTogglesAndOnTheBoxTogglesOnce) {
  ASSERT_EQ(Solve("x = 1\ny = 2\nz = 3"), 0);
  ThreeTables();
  SetMarks({0, 0, 0});
  TPrintSelectDlg dialog(nullptr, TPrintSelectDlg::ModeParametric);
  // The item rectangles and the simulated clicks below depend on a laid-out, visible list, so the
  // dialog is shown and waited for first.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QListWidgetItem* item = dialog.ListBox->item(1);
  const QRect rect = dialog.ListBox->visualItemRect(item);
  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // list itself. 60 pixels from the left edge is past the check box and on the text.
  QTest::mouseClick(dialog.ListBox->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
  EXPECT_EQ(item->checkState(), Qt::Checked);
  QTest::mouseClick(dialog.ListBox->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
  EXPECT_EQ(item->checkState(), Qt::Unchecked);
  // The style is asked where it draws the check box, so the click below does not depend on one
  // platform's look. The HasCheckIndicator feature has to be set, or the style reserves no room
  // for a box.
  QStyleOptionViewItem option;
  option.initFrom(dialog.ListBox->viewport());
  option.rect = rect;
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text();
  const QRect box = dialog.ListBox->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, dialog.ListBox);
  ASSERT_TRUE(rect.contains(box.center())) << box.x() << " " << box.y() << " " << rect.x() << " " << rect.y();
  // The view toggles a check box by itself, so a handler for clicks on the line must not toggle it
  // again. The item is unchecked at this point: one toggle leaves it checked, two would leave it
  // unchecked.
  QTest::mouseClick(dialog.ListBox->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(item->checkState(), Qt::Checked);
}

TEST_F(PrintSelect, OnlyTheFirstHundredIntegralTabsCarryMarks) {
  ASSERT_EQ(Solve("x = 1"), 0);
  TTableForm* form = NewTable(TableIntegral, 2, 1);
  ASSERT_NE(form, nullptr);
  // More tabs than there are marks: the list shows all 120, but a check can be kept for the first
  // 100 only.
  for (int i = 1; i <= 120; ++i) form->Tabs.push_back("Run " + std::to_string(i));
  IntegralPrintMarks.fill(false);
  // Index 4 is the fifth tab; marks and list lines both count from 0 here, unlike the table
  // records.
  IntegralPrintMarks[4] = true;
  {
    TPrintSelectDlg dialog(nullptr, TPrintSelectDlg::ModeIntegral);
    ASSERT_EQ(dialog.ListBox->count(), 120);
    EXPECT_EQ(dialog.CheckedCount, 1);
    EXPECT_EQ(dialog.ListBox->item(4)->checkState(), Qt::Checked);
    // All on 120 lines ends with 100 checked, so the 20 lines without a mark neither count nor get
    // written.
    dialog.AllButtonClick();
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.CheckedCount, 100);
  }
  EXPECT_EQ(std::count(IntegralPrintMarks.begin(), IntegralPrintMarks.end(), true), 100);
  {
    // A second dialog is cleared and cancelled, and the 100 marks from the first one must survive
    // it.
    TPrintSelectDlg dialog(nullptr, TPrintSelectDlg::ModeIntegral);
    dialog.NoneButtonClick();
    dialog.reject();
  }
  EXPECT_EQ(std::count(IntegralPrintMarks.begin(), IntegralPrintMarks.end(), true), 100);
}

// A problem with a function: the Solution window shows the main program and the function on two tabs.
class PrintSolutionTabs : public PrintSelect {
 protected:
  void SetUp() override {
    PrintSelect::SetUp();
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
    // The solution gives the values looked for in the PDFs: b = 2 * 3 = 6, so x = 6, and z = 4. b
    // belongs to the function only, x and z to the main program only.
    ASSERT_EQ(Solve("FUNCTION twice(a)\n  b := 2*a\n  twice := b\nEND\nx = twice(3)\nz = 4"), 0);
    // Other routines may be in the table, so the function is found by name. Entries count from 1,
    // which leaves 0 to mean not found.
    std::int32_t routine = 0;
    for (std::int32_t k = 1; k <= RoutineCount; ++k)
      if (RoutineTable[static_cast<std::size_t>(k)] && RoutineTable[static_cast<std::size_t>(k)]->Name == "twice") routine = k;
    ASSERT_GT(routine, 0);
    // The number beside a tab's name says what it shows: 0 for the main program, a negated routine
    // index for a function.
    layout_.Tabs = {{"Main", 0}, {"twice", -routine}};
    layout_.TabsVisible = true;
    sources_.FileName = [] { return std::string("/home/eng/twice.qor"); };
    sources_.EquationsText = [] { return std::string("x = twice(3)"); };
    // The dialog gets a pointer to layout_, not a copy, so marks that a test changes in layout_
    // while the dialog is open are seen by its next Choices or PrintTo.
    sources_.Solution = [this] { return &layout_; };
  }
  results::TSolutionLayout layout_;
  TPrintSources sources_;
};

TEST_F(PrintSolutionTabs, TheChosenTabsPrintInOneJob) {
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, Pdf("tabs.pdf"));
  TPrintDlg dialog(nullptr, sources_, printer);
  dialog.Equations->setChecked(false);
  // One of the two tabs is marked: the box is grayed and counts as chosen.
  EXPECT_EQ(dialog.Solution->checkState(), Qt::PartiallyChecked);
  // Tabs count from 0, and the first one is marked in a fresh layout, so only Main is chosen here.
  EXPECT_THAT(dialog.Choices().SolutionTabs, ElementsAre(0));
  // Both tabs chosen in the chooser.
  layout_.PrintMarks[1] = true;
  EXPECT_THAT(dialog.Choices().SolutionTabs, ElementsAre(0, 1));
  ASSERT_EQ(dialog.PrintTo(printer), TPrintOutcome::Printed);
  const std::string text = PdfText(Pdf("tabs.pdf"));
  // The space is optional because text read back from a PDF may or may not have one at that place.
  EXPECT_THAT(text, ContainsRegex("x ?=6"));
  EXPECT_THAT(text, HasSubstr("Local variables in Function twice"));
  EXPECT_THAT(text, ContainsRegex("b ?=6"));

  // Only the function's tab.
  layout_.PrintMarks[0] = false;
  // The same printer and file are used again, so this job replaces the first PDF. z = 4 stands on
  // the Main tab only, and its absence shows that the tab was left out.
  ASSERT_EQ(dialog.PrintTo(printer), TPrintOutcome::Printed);
  const std::string only = PdfText(Pdf("tabs.pdf"));
  EXPECT_THAT(only, HasSubstr("Local variables in Function twice"));
  EXPECT_THAT(only, Not(ContainsRegex("z ?=4")));
}

TEST_F(PrintSolutionTabs, ADistributableProgramLeavesOutTheWindowsItsProblemHides) {
  sources_.PrintFormatted = [](results::TPrintJob&) {};
  struct TCase {
    bool Distributable, EquationsVisible, FormattedVisible;
  };
  // The first case hides both windows but is not a distributable program, so both must stay
  // available. The other four are the combinations of the two options in a distributable one.
  const TCase cases[] = {{false, false, false}, {true, true, true}, {true, false, true}, {true, true, false}, {true, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Distributable) + std::to_string(c.EquationsVisible) + std::to_string(c.FormattedVisible));
    DistributableMode = c.Distributable;
    DistributableInfo = TStandAloneInfo{};
    // The problem index counts from 1 and the options array from 0, so problem 2 is read at [1].
    // With problem 1 set to the opposite, reading the wrong entry would turn every distributable
    // case round: {true, false, true} would offer the Equations and not the Formatted Equations.
    DistributableFileIndex = 2;
    // the options of the problem in use (2) count; those of problem 1 are the opposite
    DistributableInfo.FileOptions[OptionEquationsVisible - 1][1] = c.EquationsVisible;
    DistributableInfo.FileOptions[OptionFormattedVisible - 1][1] = c.FormattedVisible;
    DistributableInfo.FileOptions[OptionEquationsVisible - 1][0] = !c.EquationsVisible;
    DistributableInfo.FileOptions[OptionFormattedVisible - 1][0] = !c.FormattedVisible;
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, Pdf("hidden.pdf"));
    TPrintDlg dialog(nullptr, sources_, printer);
    const bool equations = !c.Distributable || c.EquationsVisible;
    const bool formatted = !c.Distributable || c.FormattedVisible;
    EXPECT_EQ(dialog.Equations->isEnabled(), equations);
    EXPECT_EQ(dialog.Equations->isChecked(), equations);
    EXPECT_EQ(dialog.Formatted->isEnabled(), formatted);
    // a left-out box checked by other means still is not printed
    dialog.Equations->setChecked(true);
    dialog.Formatted->setChecked(true);
    EXPECT_EQ(dialog.Choices().Equations, equations);
    EXPECT_EQ(dialog.Choices().Formatted, formatted);
    ASSERT_EQ(dialog.PrintTo(printer), TPrintOutcome::Printed);
    // "twice(3)" comes from the EquationsText source, so finding it means that the Equations were
    // printed.
    EXPECT_EQ(PdfText(Pdf("hidden.pdf")).find("twice(3)") != std::string::npos, equations);
  }
  // These are globals, set back so that later tests do not run as a distributable program.
  DistributableMode = false;
  DistributableInfo = TStandAloneInfo{};
  DistributableFileIndex = 1;
}

// The dialog offers what the user sees: the windows shown are chosen (the Formatted Equations and the
// Residuals window among them), the Residuals print after the Solution, and the choices of one print
// are offered again by the next dialog until the problem is reset.
TEST_F(PrintSolutionTabs, TheWindowsShownAreChosenAndTheLastChoicesStay) {
  int formattedPrints = 0;
  sources_.PrintFormatted = [&formattedPrints](results::TPrintJob&) { ++formattedPrints; };
  std::map<int, int> windows = {{shell::TagEquations, 1}, {shell::TagFormatted, 1}, {shell::TagResiduals, 1}};
  // 1 is a shown window, 0 a hidden one and -1 one that is not there. The count comes first
  // because windows[tag] would add a missing tag with 0 and so turn it into a hidden window. The
  // map is captured by reference, so a later change reaches the next dialog.
  sources_.WindowState = [&windows](int tag) { return windows.count(tag) != 0 ? windows[tag] : -1; };
  layout_.PrintMarks = {true, false};
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, Pdf("shown.pdf"));
  {
    TPrintDlg dialog(nullptr, sources_, printer);
    EXPECT_TRUE(dialog.Equations->isChecked());
    EXPECT_TRUE(dialog.Formatted->isChecked());
    ASSERT_TRUE(dialog.Residuals->isEnabled());
    EXPECT_TRUE(dialog.Residuals->isChecked());
    EXPECT_FALSE(dialog.Arrays->isEnabled());
    dialog.Formatted->setChecked(false);
    ASSERT_EQ(dialog.PrintTo(printer), TPrintOutcome::Printed);
  }
  EXPECT_EQ(formattedPrints, 0);
  const std::string text = PdfText(Pdf("shown.pdf"));
  const auto equations = text.find("twice(3)"), solution = text.find("SOLUTION"), residuals = text.find("Rel. Res.");
  // find gives npos, the largest value, for missing text, and the order check below would pass
  // with it. Each position is therefore checked before it is compared.
  ASSERT_NE(residuals, std::string::npos) << text;
  EXPECT_THAT(text, HasSubstr("There are a total of"));
  EXPECT_THAT(text, HasSubstr("Abs. Res."));
  ASSERT_NE(equations, std::string::npos);
  ASSERT_NE(solution, std::string::npos);
  EXPECT_LT(equations, solution);
  EXPECT_LT(solution, residuals);
  // PrintTo has stored the choices: 0 for a window left out, 1 for one printed.
  EXPECT_EQ(PrintSelection[shell::TagFormatted], 0);
  EXPECT_EQ(PrintSelection[shell::TagResiduals], 1);

  // The next dialog keeps the Formatted Equations out, though the window is shown, and a hidden
  // Residuals window printed last time is chosen again.
  windows[shell::TagResiduals] = 0;
  {
    TPrintDlg dialog(nullptr, sources_, printer);
    EXPECT_FALSE(dialog.Formatted->isChecked());
    EXPECT_TRUE(dialog.Residuals->isChecked());
    EXPECT_TRUE(dialog.Equations->isChecked());
  }
  // A problem reset forgets the choices: the windows as shown decide again.
  ResetProblem();
  EXPECT_EQ(PrintSelection[shell::TagFormatted], -1);
  TPrintDlg dialog(nullptr, sources_, printer);
  EXPECT_TRUE(dialog.Formatted->isChecked());
  EXPECT_FALSE(dialog.Residuals->isChecked());
}

// The Diagram prints first, before the Equations and the Solution, with page breaks off as well.
TEST_F(PrintSolutionTabs, TheDiagramPrintsBeforeEveryOtherWindow) {
  // DiagramPrinting returns a reference to shared hooks, so they are copied first and put back at
  // the end. The hooks set here refer to the local marks and must not be called once the test has
  // returned.
  TDiagramPrinting& diagrams = DiagramPrinting();
  const TDiagramPrinting saved = diagrams;
  std::vector<bool> marks = {true};
  diagrams.Captions = [] { return std::vector<std::string>{"Diagram Window"}; };
  diagrams.Marks = [&marks] { return marks; };
  diagrams.SetMarks = [&marks](const std::vector<bool>& m) { marks = m; };
  diagrams.Print = [](results::TPrintJob& job) {
    // A known word stands in for the drawing, so its place can be found in the PDF. The line
    // advance keeps the next window from printing over it when there is no page break.
    job.Target().Text(job.PrintLeftMargin, job.LineY(), "DIAGRAMPAGE");
    job.AdvancePrintLines(1);
  };
  layout_.PrintMarks = {true, false};
  for (const bool breaks : {true, false}) {
    SCOPED_TRACE(breaks);
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, Pdf("order.pdf"));
    TPrintDlg dialog(nullptr, sources_, printer);
    ASSERT_TRUE(dialog.Diagram->isEnabled());
    dialog.Diagram->setCheckState(Qt::Checked);
    dialog.Equations->setChecked(true);
    dialog.Solution->setCheckState(Qt::Checked);
    dialog.PageBreaks->setChecked(breaks);
    ASSERT_EQ(dialog.PrintTo(printer), TPrintOutcome::Printed);
    const std::string text = PdfText(Pdf("order.pdf"));
    const auto diagram = text.find("DIAGRAMPAGE"), equations = text.find("twice(3)"), solution = text.find("SOLUTION");
    ASSERT_NE(diagram, std::string::npos) << text;
    ASSERT_NE(equations, std::string::npos) << text;
    ASSERT_NE(solution, std::string::npos) << text;
    EXPECT_LT(diagram, equations);
    EXPECT_LT(equations, solution);
    if (breaks) {
      EXPECT_NE(PdfText(Pdf("order.pdf"), 1).find("DIAGRAMPAGE"), std::string::npos);
    }
  }
  diagrams = saved;
}

// A diagram as tall as its page ends the page itself: with page breaks the next window starts on the
// page the diagram began, so that no page holds its header only.
TEST_F(PrintSolutionTabs, NoPageHoldsItsHeaderOnlyAfterADiagramThatFilledItsPage) {
  TDiagramPrinting& diagrams = DiagramPrinting();
  const TDiagramPrinting saved = diagrams;
  std::vector<bool> marks = {true};
  diagrams.Captions = [] { return std::vector<std::string>{"Diagram Window"}; };
  diagrams.Marks = [&marks] { return marks; };
  diagrams.SetMarks = [&marks](const std::vector<bool>& m) { marks = m; };
  // This drawing ends its page itself. A further break from the dialog would leave a page with
  // nothing but the header and make four pages instead of three.
  diagrams.Print = [](results::TPrintJob& job) {
    job.Target().Text(job.PrintLeftMargin, job.LineY(), "DIAGRAMPAGE");
    job.NewPrintPage();
  };
  layout_.PrintMarks = {true, false};
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, Pdf("tall.pdf"));
  TPrintDlg dialog(nullptr, sources_, printer);
  dialog.Diagram->setCheckState(Qt::Checked);
  dialog.Equations->setChecked(true);
  dialog.Solution->setCheckState(Qt::Checked);
  dialog.PageBreaks->setChecked(true);
  ASSERT_EQ(dialog.PrintTo(printer), TPrintOutcome::Printed);
  const int pages = PageCount(Pdf("tall.pdf"));
  EXPECT_EQ(pages, 3);
  const char* expected[] = {"DIAGRAMPAGE", "twice(3)", "SOLUTION"};
  for (int page = 1; page <= pages; ++page) {
    const std::string text = PdfText(Pdf("tall.pdf"), page);
    EXPECT_THAT(text, HasSubstr("File: /home/eng/twice.qor")) << page;
    // EXPECT_EQ does not stop the test when the page count is wrong, so this keeps the index
    // inside the three expected words.
    if (page <= 3) {
      EXPECT_THAT(text, HasSubstr(expected[page - 1])) << page << ":\n" << text;
    }
  }
  diagrams = saved;
}

// The printer's file is proposed in the problem's folder under the problem's name, and a file the user
// chose for the problem stays; another problem gets its own proposal.
TEST_F(PrintSolutionTabs, ThePrintFileProposedIsTheProblemsFolderAndName) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  TPrintDlg dialog(nullptr, sources_, printer);
  QString offered;
  // The chooser notes the file name that the printer holds when it is asked, then returns false
  // like a user who cancels. Nothing is printed, so the folders named here need not exist.
  dialog.PrinterChooser = [&offered](QPrinter& p) {
    offered = p.outputFileName();
    return false;
  };
  dialog.PrintButton->click();
  EXPECT_EQ(offered, QStringLiteral("/home/eng/twice.pdf"));
  printer.setOutputFileName(QStringLiteral("/tmp/elsewhere.pdf"));
  dialog.PrintButton->click();
  EXPECT_EQ(offered, QStringLiteral("/tmp/elsewhere.pdf"));
  sources_.FileName = [] { return std::string("/home/eng/pump/cycle.qor"); };
  // The printer still holds /tmp/elsewhere.pdf, chosen for the first problem; the new problem's
  // name must replace it.
  TPrintDlg other(nullptr, sources_, printer);
  other.PrinterChooser = dialog.PrinterChooser;
  other.PrintButton->click();
  EXPECT_EQ(offered, QStringLiteral("/home/eng/pump/cycle.pdf"));
}

TEST_F(PrintSolutionTabs, ThePreviewStepsThroughThePagesAndPrintsThem) {
  ParametricColumnVars[0] = static_cast<std::int16_t>(Index("x"));
  ParametricColumnVars[1] = static_cast<std::int16_t>(Index("z"));
  // 200 runs make the table long enough for several pages, and the check below for at least 3
  // gives the preview a first, a middle and a last page to step through.
  TTableForm* form = NewTable(TableParametric, 200, 2);
  ASSERT_NE(form, nullptr);
  form->MultipleTableRefresh();
  form->Record(1)->PrintMark = 1;
  for (std::int32_t r = 1; r <= 200; ++r) form->SetmyCell(0, 0, r, r, 1, 0);
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, Pdf("printed.pdf"));
  TPrintDlg dialog(nullptr, sources_, printer);
  dialog.Parametric->setCheckState(Qt::Checked);
  ASSERT_EQ(dialog.PrintTo(printer), TPrintOutcome::Printed);
  const int printed = PageCount(Pdf("printed.pdf"));
  ASSERT_GE(printed, 3);

  // The preview prints to a file of its own, so its page count can be compared with that of the
  // direct print.
  ToPdf(printer, Pdf("from_preview.pdf"));
  // The checks on the preview sit in a callback; without this flag the test would pass if the
  // callback were never called.
  bool ran = false;
  dialog.PrinterChooser = [](QPrinter&) { return true; };
  const int shown = dialog.Preview([&](TPreviewDlg& preview) {
    ran = true;
    preview.show();
    EXPECT_EQ(preview.PageCount(), printed);
    EXPECT_EQ(preview.PageNumber(), 1);
    EXPECT_FALSE(preview.BackBtn->isEnabled());
    EXPECT_TRUE(preview.NextBtn->isEnabled());
    EXPECT_EQ(preview.CancelBtn->text(), QStringLiteral("Cancel"));
    preview.NextBtn->click();
    EXPECT_EQ(preview.PageNumber(), 2);
    EXPECT_TRUE(preview.BackBtn->isEnabled());
    preview.BackBtn->click();
    EXPECT_EQ(preview.PageNumber(), 1);
    // Enter steps on; on the last page Next is off and Cancel reads Done.
    for (int i = 1; i < printed; ++i) QTest::keyClick(&preview, Qt::Key_Return);
    EXPECT_EQ(preview.PageNumber(), printed);
    EXPECT_FALSE(preview.NextBtn->isEnabled());
    EXPECT_EQ(preview.CancelBtn->text(), QStringLiteral("Done"));
    // A portrait page zooms to the width and back.
    EXPECT_FALSE(preview.ZoomBtn->isHidden());
    preview.ZoomBtn->click();
    EXPECT_TRUE(preview.Zoomed());
    EXPECT_EQ(preview.ZoomBtn->text(), QStringLiteral("Zoom Out"));
    preview.ZoomBtn->click();
    EXPECT_EQ(preview.ZoomBtn->text(), QStringLiteral("Zoom In"));
    // Print from the preview: the same pages go to the printer and the preview closes.
    preview.PrintBtn->click();
    EXPECT_EQ(preview.result(), QDialog::Accepted);
    // Enter on the last page closes as Done.
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(shown, printed);
  EXPECT_EQ(PageCount(Pdf("from_preview.pdf")), printed);
  EXPECT_THAT(PdfText(Pdf("from_preview.pdf")), HasSubstr("Parametric Table"));
}

TEST_F(PrintSolutionTabs, ALandscapePageHasNoZoom) {
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, Pdf("landscape.pdf"));
  // The orientation is set before the dialog is made, and the preview hides its zoom button for
  // it.
  printer.setPageOrientation(QPageLayout::Landscape);
  TPrintDlg dialog(nullptr, sources_, printer);
  dialog.Preview([&](TPreviewDlg& preview) {
    preview.show();
    EXPECT_TRUE(preview.ZoomBtn->isHidden());
    // Enter on the last page (here the only one) closes the preview as Done.
    QTest::keyClick(&preview, Qt::Key_Return);
    EXPECT_FALSE(preview.isVisible());
  });
}

TEST_F(PrintSelect, ATablesPrintSelectionPrintsOnlyTheSelectedCells) {
  ASSERT_EQ(Solve("x = 1\ny = 2\nz = 3"), 0);
  ThreeTables();
  TTableForm* form = TableForm(TableParametric);
  // The order is first column, first run, last column, last run.
  form->Selection = {2, 5, 3, 9};  // columns 2 and 3, runs 5 to 9
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, Pdf("selection.pdf"));
  TPrinterDevice device(printer);
  results::TPrintJob job(device);
  // A fixed date keeps the clock's digits out of the text searched below.
  job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
  ASSERT_EQ(PrintTableSelection(job, *form, "/home/eng/sel.qor"), TPrintOutcome::Printed);
  EXPECT_FALSE(Printing);
  const std::string text = PdfText(Pdf("selection.pdf"));
  EXPECT_THAT(text, HasSubstr("sel.qor"));
  // The space after the number keeps a run from matching a longer number that begins with the same
  // digits.
  for (int run = 5; run <= 9; ++run) EXPECT_THAT(text, ContainsRegex("Run " + std::to_string(run) + " "));
  EXPECT_THAT(text, Not(ContainsRegex("Run 4 ")));
  EXPECT_THAT(text, Not(ContainsRegex("Run 10 ")));
  // 205 and 309 are the first and last selected cells. 105 is column 1 of run 5, a run that is
  // printed, so its absence shows that columns are left out as well as runs.
  EXPECT_THAT(text, HasSubstr("205"));
  EXPECT_THAT(text, HasSubstr("309"));
  EXPECT_THAT(text, Not(HasSubstr("105")));  // column 1 is not selected

  // While another job prints, nothing is started.
  Printing = true;
  EXPECT_EQ(PrintTableSelection(job, *form, ""), TPrintOutcome::Refused);
  Printing = false;
}

}  // namespace
}  // namespace qor::printing
