// The Property Plot dialog: substances and diagrams, default line values, the caption toggle, refused
// fields, the plot it adds to the Plot window and what it remembers for the next time; the Plots menu
// command that opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "commands/macro_interpreter.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/problem_reset.h"
#include "core/substance_table.h"
#include "plot_dialogs/property_plot_commands.h"
#include "plot_dialogs/property_plot_dialog.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"
#include "../program_mode_for_tests.h"

namespace qor::plot_dialogs {
namespace {

// Each test gets a fresh fixture object, but the state it works on is mostly process-wide:
// UnitSettings, PlotList, the PropPlot variables and the message boxes. SetUp therefore puts these
// into a known state before the test body, and TearDown undoes what could reach the next test.
class PropertyPlotDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: Qt widgets, such as the QMdiArea made below, cannot be constructed before
    // the application object exists.
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    // Saved before the next line overwrites it; TearDown puts it back.
    saved_ = UnitSettings;
    UnitSettings = TUnitSettings{};
    // The tests compare texts that depend on these units, such as " [kPa]", the 101.3 default
    // pressure and the 0.0 to 40.0 temperature range, so a change here changes the expected
    // strings below.
    UnitSettings.UnitSystem = 0;
    UnitSettings.TemperatureUnit = 0;
    UnitSettings.PressureUnit = 0;
    UnitSettings.EnergyUnit = 1;
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    // Both sets of commands go into the same registry and work on the same area. The menu test
    // triggers a command from it, and RunLines hands it to the macro interpreter.
    plots::RegisterPlotCommands(registry_, area_);
    RegisterPropertyPlotCommands(registry_, area_);
    PlotList.clear();
    // -1 means that no substance is remembered. The remembered line values and check marks are not
    // touched here; a test that depends on their absence calls ForgetPropertyPlotDialog.
    PropPlotSelection = -1;
    PropPlotType = 0;
    PropPlotQualityLines = false;
    // a macro run of another test may leave these set; the dialog refuses fields quietly while they are
    MacroWindowRunning = false;
    test_support::SetProgramSilent(false);
    // Emptied last, so that a later count of boxes covers what the test itself caused and not
    // messages from the setup.
    headless_->boxes.clear();
  }
  void TearDown() override {
    // Drops a runner installed by a test. The one in the menu command test captures a local
    // counter by reference, which is gone once that test returns.
    results::SetModalDialogRunner(nullptr);
    delete area_;
    PlotList.clear();
    PlotCount = 0;
    UnitSettings = saved_;
    PropPlotSelection = -1;
    // Delivers events still queued from this test before the next fixture starts.
    QApplication::processEvents();
  }
  // Selects a substance as a click in the list would, and the dialog reacts to the change of
  // current item. The match is on the whole text, so "Air" does not also find "AirH2O". A failed
  // ASSERT leaves this helper but not the calling test, which then goes on with the earlier
  // selection.
  static void Choose(TPropPlotDlg& dialog, const char* name) {
    const auto items = dialog.List()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name;
    dialog.List()->setCurrentItem(items.front());
  }
  static std::string Text(QLineEdit* e) { return e->text().toStdString(); }

  // Not owned by the fixture. Its boxes list collects the messages the program would have shown to
  // a person.
  platform::HeadlessState* headless_ = nullptr;
  // Owned by the fixture and deleted in TearDown, along with the windows that are its Qt children.
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  TUnitSettings saved_;
};

// One dialog is taken through four substances in turn, so each step starts from the choices the
// previous one left. The order matters: Air is chosen while T-h is still selected.
TEST_F(PropertyPlotDialogTest, SubstancesChooseTheirDiagramsAndDefaults) {
  TPropPlotDlg dialog;
  // Called directly because this test never shows the dialog; other tests call show and process
  // events instead.
  dialog.FormActivate();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Property Plot Information"));
  // the list is alphabetical
  for (int i = 1; i < dialog.List()->count(); ++i)
    EXPECT_LE(dialog.List()->item(i - 1)->text().toUpper().toStdString(), dialog.List()->item(i)->text().toUpper().toStdString());

  Choose(dialog, "R134a");
  dialog.TypeButton(PlotTh)->setChecked(true);
  EXPECT_EQ(dialog.PlotKind(), PlotTh);
  EXPECT_TRUE(dialog.TypeButton(PlotTh)->isEnabled());
  // isHidden reads the widget's own state. isVisible would be false for every child here, since
  // the dialog itself is not on screen.
  EXPECT_FALSE(dialog.QualityBox()->isHidden());
  EXPECT_FALSE(dialog.ReferenceBox()->isHidden());

  // an ideal gas has no T-h diagram and no quality lines
  Choose(dialog, "Air");
  // T-h was selected for R134a. As Air does not offer it, the selection must fall back to T-s
  // rather than stay on a disabled button.
  EXPECT_EQ(dialog.PlotKind(), PlotTs);
  EXPECT_TRUE(dialog.TypeButton(PlotTs)->isChecked());
  EXPECT_FALSE(dialog.TypeButton(PlotTh)->isEnabled());
  EXPECT_TRUE(dialog.QualityBox()->isHidden());

  // moist air always draws the psychrometric chart
  Choose(dialog, "AirH2O");
  // No button was pressed for this: the substance alone decides the kind, which is why the group
  // of diagram buttons is hidden.
  EXPECT_EQ(dialog.PlotKind(), PlotPsychrometric);
  EXPECT_TRUE(dialog.TypeGroup()->isHidden());
  EXPECT_FALSE(dialog.MollierBox()->isHidden());
  EXPECT_EQ(Text(dialog.PressureEdit()), "101.3");
  EXPECT_EQ(Text(dialog.TLowEdit()), "0.0");
  EXPECT_EQ(Text(dialog.THighEdit()), "40.0");
  // The box that stands for quality lines on other diagrams is reused here under another caption,
  // and starts checked.
  EXPECT_EQ(dialog.QualityBox()->text(), QStringLiteral("Show lines of constant rel. humidity"));
  EXPECT_TRUE(dialog.QualityBox()->isChecked());
  // Lines are addressed by tag: 1 to 6 are the first family and 11 to 16 the second. Captions and
  // units of the same widgets change with the substance and diagram, as the checks for Water below
  // show.
  EXPECT_EQ(dialog.LineBox(1)->text(), QStringLiteral("wb="));
  EXPECT_EQ(dialog.LineUnits(11)->text(), QStringLiteral(" [m3/kg]"));

  // h-s has no second family
  Choose(dialog, "Water");
  dialog.TypeButton(PlotHs)->setChecked(true);
  EXPECT_TRUE(dialog.SecondGroup()->isHidden());
  dialog.TypeButton(PlotTs)->setChecked(true);
  EXPECT_FALSE(dialog.SecondGroup()->isHidden());
  EXPECT_EQ(dialog.LineBox(1)->text(), QStringLiteral("P ="));
  EXPECT_EQ(dialog.LineUnits(1)->text(), QStringLiteral(" [kPa]"));
  EXPECT_TRUE(dialog.LineBox(1)->isChecked());
  EXPECT_FALSE(Text(dialog.LineEdit(1)).empty());
}

TEST_F(PropertyPlotDialogTest, CaptionToggleAndEditsFollowTheirBoxes) {
  TPropPlotDlg dialog;
  // The dialog is really shown because mouse clicks, key presses and focus are sent to its edits
  // further down.
  dialog.show();
  QApplication::processEvents();
  Choose(dialog, "Water");
  dialog.TypeButton(PlotTs)->setChecked(true);
  const char* values[] = {"10", "100", "1000", "5000", "10000"};
  for (int t = 1; t <= 5; ++t) {
    dialog.LineEdit(t)->setText(QString::fromLatin1(values[t - 1]));
    // Leaves 1, 3, 4 and 5 checked. The first press on the caption must clear these, and the
    // second must check 2 as well, because what counts then is a filled edit and not the earlier
    // check mark.
    dialog.LineBox(t)->setChecked(t != 2);
  }
  dialog.LineEdit(6)->clear();
  dialog.LineBox(6)->setChecked(false);
  // a press below the caption line does nothing
  dialog.CaptionClick(1, 30);
  EXPECT_TRUE(dialog.LineBox(1)->isChecked());
  // The second argument is the height within the group: 5 falls on the caption line, while 30
  // above fell below it.
  dialog.CaptionClick(1, 5);
  for (int t = 1; t <= 6; ++t) EXPECT_FALSE(dialog.LineBox(t)->isChecked()) << t;
  EXPECT_EQ(dialog.FirstGroup()->title(), QStringLiteral("[ ] Include lines of "));
  dialog.CaptionClick(1, 5);
  for (int t = 1; t <= 5; ++t) EXPECT_TRUE(dialog.LineBox(t)->isChecked()) << t;
  EXPECT_FALSE(dialog.LineBox(6)->isChecked());  // its edit is empty
  EXPECT_EQ(dialog.FirstGroup()->title(), QStringLiteral("[X] Include lines of "));
  // clicking into an edit checks its box; leaving it emptied unchecks it
  QTest::mouseClick(dialog.LineEdit(6), Qt::LeftButton);
  EXPECT_TRUE(dialog.LineBox(6)->isChecked());
  dialog.LineEdit(6)->setFocus();
  // Return in the still empty edit counts as leaving it, so the check mark set by the click goes
  // away again.
  QTest::keyClick(dialog.LineEdit(6), Qt::Key_Return);
  EXPECT_FALSE(dialog.LineBox(6)->isChecked());
}

TEST_F(PropertyPlotDialogTest, RefusedFieldsKeepTheDialogOpenAndMakeNoPlot) {
  // Three of the texts are not numbers. The fourth, -5, is a well-formed number, but it is given
  // as the high temperature while the low one stands at its default of 0.0.
  struct TCase {
    const char* Substance;
    int Kind;
    const char* Field;  // "1" first-family edit 1, "11" second family, or a chart field
    const char* Text;
  } cases[] = {{"Water", PlotTs, "1", "abc"},
               {"Water", PlotTs, "11", "1..2"},
               {"AirH2O", PlotPsychrometric, "PressureV", "x"},
               {"AirH2O", PlotPsychrometric, "THighEB", "-5"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Substance) + " " + c.Field);
    TPropPlotDlg dialog;
    dialog.show();
    QApplication::processEvents();
    Choose(dialog, c.Substance);
    if (c.Kind != PlotPsychrometric) dialog.TypeButton(c.Kind)->setChecked(true);
    // Chart fields are found by their object name. When no edit has that name, the text is taken
    // as a line tag, so "11" becomes LineEdit(11).
    QLineEdit* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(c.Field));
    if (edit == nullptr) edit = dialog.LineEdit(std::stoi(c.Field));
    ASSERT_NE(edit, nullptr);
    // A line has to be checked for its edit to be asked for. Fields that have no check box of this
    // name skip the step.
    if (QCheckBox* box = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox") + QString::fromLatin1(c.Field))) box->setChecked(true);
    edit->setText(QString::fromLatin1(c.Text));
    EXPECT_FALSE(dialog.OKBtnClick());
    EXPECT_EQ(dialog.Refused(), edit);
    // The refused text stays in the edit, selected as a whole, so that typing replaces it.
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_TRUE(PlotList.empty());
  }
}

TEST_F(PropertyPlotDialogTest, OkAddsThePlotRemembersTheChoicesAndRecordsTheLine) {
  // The flag and the installed recorder go together. The recorder is a local object, so the
  // previous one is put back before the test ends.
  RecordingMacro = true;
  THeadlessMacroRecorder recorder;
  TMacroRecorder* previous = MacroRecorder();
  SetMacroRecorder(&recorder);
  {
    TPropPlotDlg dialog;
    dialog.show();
    QApplication::processEvents();
    Choose(dialog, "R134a");
    dialog.TypeButton(PlotTs)->setChecked(true);
    // Clears the checked defaults in both families, so that the counts further down come from the
    // three lines set here.
    for (int t = 1; t <= 6; ++t) dialog.LineBox(t)->setChecked(false);
    for (int t = 11; t <= 16; ++t) dialog.LineBox(t)->setChecked(false);
    dialog.LineBox(1)->setChecked(true);
    dialog.LineEdit(1)->setText(QStringLiteral("100"));
    dialog.LineBox(3)->setChecked(true);
    dialog.LineEdit(3)->setText(QStringLiteral("1000"));
    dialog.LineBox(11)->setChecked(true);
    dialog.LineEdit(11)->setText(QStringLiteral("0.1"));
    dialog.QualityBox()->setChecked(true);
    ASSERT_TRUE(dialog.OKBtnClick());
  }
  RecordingMacro = false;
  SetMacroRecorder(previous);
  const std::vector<std::string>& recorded = recorder.Lines;
  ASSERT_EQ(PlotList.size(), 1u);
  const TPlotRecord& plot = PlotList.front();
  EXPECT_EQ(plot.Caption, "T-s: R134a");
  // Curves are told apart by TableKind; each comparison adds 1 when it holds and 0 otherwise.
  int isobars = 0, isochores = 0, quality = 0;
  for (const TPlotCurve& c : plot.Curves) {
    isobars += c.TableKind == -13;
    isochores += c.TableKind == -16;
    quality += c.TableKind == -14;
  }
  // Two checked pressures give two curves and one checked volume gives one, while the single
  // quality box gives four.
  EXPECT_EQ(isobars, 2);
  EXPECT_EQ(isochores, 1);
  EXPECT_EQ(quality, 4);
  ASSERT_EQ(recorded.size(), 1u);
  // Reads as substance, diagram, then each family as a count followed by its values: 2 with 100
  // and 1000, 1 with 0.1. DoQLines stands at the end because the quality box was checked.
  EXPECT_EQ(recorded.front(), "PropPlot R134a TS 2 100 1000 1 0.1 DoQLines");
  // the Plot window shows the new plot
  ASSERT_NE(plots::PlotWindow(), nullptr);
  EXPECT_FALSE(plots::PlotWindow()->Frame()->isHidden());
  // the next dialog opens as this one was left
  TPropPlotDlg again;
  again.FormActivate();
  EXPECT_EQ(again.List()->currentItem()->text(), QStringLiteral("R134a"));
  EXPECT_EQ(again.PlotKind(), PlotTs);
  EXPECT_TRUE(again.LineBox(1)->isChecked());
  EXPECT_FALSE(again.LineBox(2)->isChecked());
  EXPECT_TRUE(again.LineBox(3)->isChecked());
  EXPECT_EQ(Text(again.LineEdit(3)), "1000");
  EXPECT_EQ(Text(again.LineEdit(11)), "0.1");
  EXPECT_TRUE(again.QualityBox()->isChecked());
}

TEST_F(PropertyPlotDialogTest, NothingCheckedClosesWithoutAPlot) {
  TPropPlotDlg dialog;
  dialog.FormActivate();
  Choose(dialog, "Air");
  // Runs across both families; tags between 6 and 11 may have no box, hence the test for null.
  for (int t = 1; t <= 16; ++t)
    if (dialog.LineBox(t) != nullptr) dialog.LineBox(t)->setChecked(false);
  // Asking for nothing is not a refusal: OK returns true, so the dialog may close, and no plot is
  // added.
  EXPECT_TRUE(dialog.OKBtnClick());
  EXPECT_TRUE(PlotList.empty());
}

TEST_F(PropertyPlotDialogTest, LinesThatAllFailAreReportedAndTheDialogStays) {
  TPropPlotDlg dialog;
  dialog.FormActivate();
  Choose(dialog, "AirH2O");
  for (int t = 1; t <= 16; ++t)
    if (dialog.LineBox(t) != nullptr) dialog.LineBox(t)->setChecked(false);
  dialog.QualityBox()->setChecked(false);
  // The three fields are valid numbers and 30 is below 40, so it is the drawing that fails:
  // water's saturation pressure at 30 °C is about 4.2 kPa, more than the total pressure of 1 kPa
  // entered here.
  dialog.PressureEdit()->setText(QStringLiteral("1"));
  dialog.TLowEdit()->setText(QStringLiteral("30"));
  dialog.THighEdit()->setText(QStringLiteral("40"));
  EXPECT_FALSE(dialog.OKBtnClick());
  EXPECT_TRUE(PlotList.empty());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes.front().text.find("None of the lines"), std::string::npos);
}

TEST_F(PropertyPlotDialogTest, ThePlotsMenuCommandOpensTheDialog) {
  int shown = 0;
  // Stands in for the modal loop, which would wait for a person. It returns Rejected at once, so
  // the command ends as if the dialog had been cancelled.
  results::SetModalDialogRunner([&shown](QDialog& dialog) {
    ++shown;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Property Plot Information"));
    return static_cast<int>(QDialog::Rejected);
  });
  const commands::TCommandRecord* r = registry_.Find("Plots.Property");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Menu, "&Plots");
  EXPECT_EQ(r->ButtonName, "PropertyPlotButton1");
  EXPECT_TRUE(registry_.Trigger("Plots.Property"));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(PropertyPlotDialogTest, TheNewPlotBecomesTheTabShown) {
  // Water comes second, so the final checks can tell the newest plot from the first one. Plot
  // numbers count from 1, which makes it number 2.
  for (const char* name : {"Air", "Water"}) {
    TPropPlotDlg dialog;
    dialog.FormActivate();
    Choose(dialog, name);
    dialog.TypeButton(PlotTs)->setChecked(true);
    ASSERT_TRUE(dialog.OKBtnClick());
    QApplication::processEvents();
  }
  ASSERT_EQ(PlotList.size(), 2u);
  EXPECT_EQ(plots::PlotWindow()->PlotNumber(), 2);
  EXPECT_EQ(CurrentPlotNumber, 2);
  EXPECT_EQ(plots::PlotWindow()->Current()->Caption, "T-s: Water");
}

// Forgets what the dialog remembered, so that a macro line alone decides the next plot.
void ForgetPropertyPlotDialog() {
  PropPlotSelection = -1;
  PropPlotType = 0;
  PropPlotQualityLines = false;
  PropPlotLines1On.fill(0);
  PropPlotLines2On.fill(0);
  for (std::string& t : PropPlotLines1) t.clear();
  for (std::string& t : PropPlotLines2) t.clear();
}

// Runs macro lines as the macro window runs them; the log is returned through `log`.
commands::TMacroOutcome RunLines(const std::vector<std::string>& lines, commands::TCommandRegistry& registry,
                                 std::string* log = nullptr, bool windowRun = true) {
  // Declared before the run, which keeps a pointer to it; the text is copied out once the lines
  // have been run.
  std::ostringstream out;
  commands::TMacroRun run;
  run.SourceName = "test.qmf";
  // Decides what a bad line does: with true the run stops and the outcome is not Completed, with
  // false the message goes to the log and the next line is run.
  run.WindowRun = windowRun;
  run.Log = &out;
  run.Registry = &registry;
  commands::TMacroOutcome outcome = commands::RunMacroLines(lines, run);
  // Cleared after each run, since a dialog opened while it is set would refuse fields without a
  // message.
  MacroWindowRunning = false;
  if (log != nullptr) *log = out.str();
  return outcome;
}

// A round trip: the dialog draws a plot and records a line, everything remembered is wiped, and
// the line alone must then produce an equal plot.
TEST_F(PropertyPlotDialogTest, ThePropPlotLineTheDialogRecordsDrawsTheSamePlot) {
  struct TCase {
    const char* Substance;
    int Kind;
    std::function<void(TPropPlotDlg&)> Fill;  // changes made to the defaults before OK
  };
  // A null text unchecks the line and empties its edit; any other text checks the line and fills
  // it in.
  const auto set = [](TPropPlotDlg& d, int tag, const char* text) {
    d.LineBox(tag)->setChecked(text != nullptr);
    d.LineEdit(tag)->setText(text != nullptr ? QString::fromLatin1(text) : QString());
  };
  const TCase cases[] = {
      {"R134a", PlotTs,
       [&](TPropPlotDlg& d) {
         for (int t : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}) set(d, t, nullptr);
         set(d, 1, "100");
         set(d, 2, "1000");
         set(d, 11, "0.1");
         d.QualityBox()->setChecked(true);
       }},
      {"R134a", PlotTh, [](TPropPlotDlg& d) { d.QualityBox()->setChecked(false); }},
      {"Water", PlotPh, [](TPropPlotDlg& d) { d.QualityBox()->setChecked(true); }},
      {"Air", PlotPv, [](TPropPlotDlg&) {}},
      {"AirH2O", PlotPsychrometric,
       [](TPropPlotDlg& d) {
         // Differs from the default of 101.3, so the plots can match only if the recorded line
         // carries the pressure.
         d.PressureEdit()->setText(QStringLiteral("90"));
         d.MollierBox()->setChecked(true);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Substance) + " " + std::to_string(c.Kind));
    PlotList.clear();
    ForgetPropertyPlotDialog();
    RecordingMacro = true;
    THeadlessMacroRecorder recorder;
    TMacroRecorder* previous = MacroRecorder();
    SetMacroRecorder(&recorder);
    {
      TPropPlotDlg dialog;
      dialog.FormActivate();
      Choose(dialog, c.Substance);
      if (c.Kind != PlotPsychrometric) dialog.TypeButton(c.Kind)->setChecked(true);
      c.Fill(dialog);
      ASSERT_TRUE(dialog.OKBtnClick());
    }
    RecordingMacro = false;
    SetMacroRecorder(previous);
    ASSERT_EQ(PlotList.size(), 1u);
    ASSERT_EQ(recorder.Lines.size(), 1u);
    // A copy, not a reference: the list is cleared just below, before the macro draws its own
    // plot.
    const TPlotRecord byDialog = PlotList.front();

    PlotList.clear();
    // Without this the macro could pick up values the dialog left behind, and an incomplete line
    // would still seem to work.
    ForgetPropertyPlotDialog();
    std::string log;
    const commands::TMacroOutcome outcome = RunLines(recorder.Lines, registry_, &log);
    ASSERT_TRUE(outcome.Completed) << recorder.Lines.front() << "\n" << outcome.Message;
    ASSERT_EQ(PlotList.size(), 1u) << recorder.Lines.front();
    const TPlotRecord& byMacro = PlotList.front();
    EXPECT_EQ(byMacro.Caption, byDialog.Caption);
    EXPECT_EQ(byMacro.Curves, byDialog.Curves) << recorder.Lines.front();
    EXPECT_EQ(byMacro.TextItems, byDialog.TextItems) << recorder.Lines.front();
    EXPECT_EQ(CurrentPlotNumber, 1);
    // The log shows the command in capitals, although the recorder wrote it as PropPlot.
    EXPECT_NE(log.find("PROPPLOT "), std::string::npos) << log;
    // the macro leaves the dialog as the dialog itself would have been left
    EXPECT_EQ(PropPlotType, c.Kind);
  }
  // a recorded T-h line draws a T-h diagram (not a T-s one)
  EXPECT_EQ(PlotList.front().Caption, "Psychrometric Plot");
  PlotList.clear();
  ForgetPropertyPlotDialog();
  ASSERT_TRUE(RunLines({"PROPPLOT R134a TH 1 500 0 "}, registry_).Completed);
  ASSERT_EQ(PlotList.size(), 1u);
  EXPECT_EQ(PlotList.front().Caption, "T-h: R134a");
}

TEST_F(PropertyPlotDialogTest, PropPlotLinesThatCannotBeDrawnAreReported) {
  // The messages quote words in capitals whatever the line used, so "one" comes back as "ONE".
  // Each family holds at most six values, which is why a count of 7 is refused. A value must be
  // followed by a blank even at the end of the line, but a final count of 0 needs none. In "1O0"
  // the middle character is the letter O.
  struct TCase {
    const char* Line;
    const char* Message;
  } cases[] = {
      {"PROPPLOT Unobtainium TS 1 100 0", "\"UNOBTAINIUM\" is not a substance"},
      {"PROPPLOT Water XY 1 100 0", "\"XY\" is not a diagram"},
      {"PROPPLOT Water TS one 100 0", "\"ONE\" is not a whole number"},
      {"PROPPLOT Water TS 7 1 2 3 4 5 6 7 0", "\"7\" is not a whole number from 0 to 6"},
      {"PROPPLOT Water TS 1 100 1 0.1", "0.1 at the end of the line is not followed by a blank"},
      {"PROPPLOT Water TS 3 100 200 ", "fewer values than its count"},
      {"PROPPLOT Water TS 1 1O0 0", "1O0 is not a number"},
      {"PROPPLOT Water TS 1 100 0 DOQLINES MORE", "\"MORE\" follows the last item"},
      {"PROPPLOT AirH2O PSY 0 0 P", "P is not followed by the pressure"},
      {"PROPPLOT AirH2O PSY 0 0 P=abc", "ABC is not a number"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    PlotList.clear();
    // Run as from the macro window, so the bad line ends the run and its message is found in the
    // outcome.
    const commands::TMacroOutcome outcome = RunLines({c.Line}, registry_);
    EXPECT_FALSE(outcome.Completed);
    EXPECT_NE(outcome.Message.find(c.Message), std::string::npos) << outcome.Message;
    EXPECT_TRUE(PlotList.empty());
  }
  // a macro file run logs the message and goes on
  std::string log;
  // With the last argument false the first line is only logged and the second still draws, which
  // accounts for the single plot.
  EXPECT_TRUE(RunLines({"PROPPLOT Water XY 1 100 0", "PROPPLOT Water TS 1 100 0 "}, registry_, &log, false).Completed);
  EXPECT_NE(log.find("\"XY\" is not a diagram"), std::string::npos) << log;
  EXPECT_EQ(PlotList.size(), 1u);
}

// A line asked for wholly outside the fluid's range comes back without points: the plot is drawn with
// the others, and the line is named (in the log of a run without a person, in a box from the dialog).
TEST_F(PropertyPlotDialogTest, LinesOutsideTheFluidsRangeAreNamed) {
  // The degree sign is the single byte B0. Its literal is split before the C because C is also a
  // hex digit and would be read as part of the escape. The blank that ends a text such as "P = 100
  // " keeps it from matching a longer number, for example 1000.
  struct TCase {
    const char* Line;
    std::vector<std::string> Named;  // the lines the message names
    std::vector<std::string> NotNamed;
  } cases[] = {
      {"PROPPLOT R134a PH 2 0 250 0", {"T = 250 [\xB0" "C]"}, {"T = 0 "}},
      {"PROPPLOT Water TS 2 100 2000000 0", {"P = 2000000 [kPa]"}, {"P = 100 "}},
      {"PROPPLOT Water PV 3 100 5000 4000 0", {"T = 5000 [\xB0" "C]", "T = 4000 [\xB0" "C]"}, {"T = 100 "}},
      {"PROPPLOT R22 TS 2 100 9000000 0", {"P = 9000000 [kPa]"}, {"P = 100 "}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    PlotList.clear();
    headless_->boxes.clear();
    std::string log;
    // Not a window run, so the lines that were left out are named in the log and no box may
    // appear.
    const commands::TMacroOutcome outcome = RunLines({c.Line}, registry_, &log, false);
    EXPECT_TRUE(outcome.Completed) << outcome.Message;
    EXPECT_EQ(PlotList.size(), 1u);  // the lines within the range are drawn
    EXPECT_TRUE(headless_->boxes.empty());
    EXPECT_NE(log.find("not drawn"), std::string::npos) << log;
    for (const std::string& name : c.Named) EXPECT_NE(log.find(name), std::string::npos) << log;
    for (const std::string& name : c.NotNamed) EXPECT_EQ(log.find(name), std::string::npos) << log;
  }
  // every line within the range: nothing is said
  PlotList.clear();
  // The counterpart: with both pressures in range the log must not mention undrawn lines.
  std::string log;
  EXPECT_TRUE(RunLines({"PROPPLOT Water TS 2 100 1000 0"}, registry_, &log, false).Completed);
  EXPECT_EQ(log.find("not drawn"), std::string::npos) << log;

  // the dialog says so in a box and keeps the plot
  PlotList.clear();
  headless_->boxes.clear();
  TPropPlotDlg dialog;
  dialog.show();
  QApplication::processEvents();
  Choose(dialog, "R134a");
  dialog.TypeButton(PlotPh)->setChecked(true);
  for (int t = 1; t <= 6; ++t) dialog.LineBox(t)->setChecked(false);
  for (int t = 11; t <= 16; ++t)
    if (dialog.LineBox(t) != nullptr) dialog.LineBox(t)->setChecked(false);
  dialog.LineBox(1)->setChecked(true);
  // 20 can be drawn for R134a and 300 cannot, which gives one good and one failing line in the
  // same plot.
  dialog.LineEdit(1)->setText(QStringLiteral("20"));
  dialog.LineBox(2)->setChecked(true);
  dialog.LineEdit(2)->setText(QStringLiteral("300"));
  // One drawn line is enough for OK to succeed. When every line fails, as in the moist air test
  // above, it returns false and adds no plot.
  EXPECT_TRUE(dialog.OKBtnClick());
  EXPECT_EQ(PlotList.size(), 1u);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes.front().text.find("T = 300"), std::string::npos) << headless_->boxes.front().text;
  EXPECT_EQ(headless_->boxes.front().text.find("T = 20 "), std::string::npos) << headless_->boxes.front().text;
}

TEST_F(PropertyPlotDialogTest, FluidInfoShowsTheFluidsPage) {
  TPropPlotDlg dialog;
  dialog.show();
  QApplication::processEvents();
  auto* button = dialog.findChild<QPushButton*>(QStringLiteral("FluidInfo"));
  ASSERT_NE(button, nullptr);
  // The parts are searched for within the message, so numbers may be cut short: "2206" matches a
  // critical pressure of 22064 kPa without fixing its last digits.
  struct TCase {
    const char* Substance;
    std::vector<std::string> Parts;
  } cases[] = {
      {"Water", {"Water\n", "A real fluid.", "Molar mass [kg/kmol]: 18.01", "Critical temperature: 373.9",
                 "Critical pressure: 2206", " [kPa]", "Property plots: T-s, T-v, P-v, P-h, h-s."}},
      {"R134a", {"R134a\n", "Critical temperature: 101.0", "Reference states: DFT, NBP, ASH, IIR.", "T-h."}},
      {"Air", {"An ideal gas.", "Property plots: T-s, T-v, P-v, P-h, h-s."}},
      {"AirH2O", {"Moist air.", "the psychrometric chart"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Substance);
    Choose(dialog, c.Substance);
    // Emptied after the substance is chosen, so the one box counted next is the one the button
    // opened.
    headless_->boxes.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(headless_->boxes.size(), 1u);
    for (const std::string& part : c.Parts)
      EXPECT_NE(headless_->boxes.front().text.find(part), std::string::npos) << headless_->boxes.front().text;

  }
}

TEST_F(PropertyPlotDialogTest, TheReferenceStateDiscardsTheCompiledProblemAndRefreshesTheDefaults) {
  TPropPlotDlg dialog;
  dialog.show();
  QApplication::processEvents();
  Choose(dialog, "R134a");
  dialog.TypeButton(PlotPh)->setChecked(true);
  // The list counts rows from 0 and ranks count from 1, hence the + 1. The result is the
  // substance's row in SubstanceTable, which is not its place in the alphabetical list.
  const std::int32_t row = SubstanceRowOfRank(dialog.List()->currentRow() + 1);
  ASSERT_EQ(SubstanceTable[static_cast<std::size_t>(row)].Kind, -2);
  ASSERT_FALSE(dialog.ReferenceBox()->isHidden());
  auto* reference = dialog.findChild<QComboBox*>(QStringLiteral("ReferenceList"));
  ASSERT_NE(reference, nullptr);
  // A precondition for the key press below: one step down reaches index 1 only from index 0.
  ASSERT_EQ(reference->currentIndex(), 0);
  std::string entropyBefore;
  // Joins the six second-family values into one string, so a change in any of them makes the later
  // comparison differ.
  for (int t = 11; t <= 16; ++t) entropyBefore += Text(dialog.LineEdit(t)) + " ";
  // Set by hand so that its being cleared can be seen; it stands for a problem that is already
  // compiled.
  EquationsChecked = true;
  // DFT -> NBP by the keyboard, as a user picks it
  reference->setFocus();
  // A key press goes through QComboBox as a user's choice does and emits activated, which a call
  // to setCurrentIndex would not.
  QTest::keyClick(reference, Qt::Key_Down);
  EXPECT_EQ(reference->currentIndex(), 1);
  EXPECT_EQ(SubstanceTable[static_cast<std::size_t>(row)].ReferenceState, 1);
  EXPECT_FALSE(EquationsChecked);
  // the entropy lines are offered in the new reference state's values
  std::string entropyAfter;
  for (int t = 11; t <= 16; ++t) entropyAfter += Text(dialog.LineEdit(t)) + " ";
  EXPECT_NE(entropyAfter, entropyBefore) << entropyBefore << "/" << entropyAfter;
  // Refreshing the default lines must not throw the list back to its first entry.
  EXPECT_EQ(reference->currentIndex(), 1);
  // The table outlives the dialog, so the row goes back to the state this test started from;
  // otherwise later plots of R134a would use the other reference state.
  SubstanceTable[static_cast<std::size_t>(row)].ReferenceState = 0;
}

}  // namespace
}  // namespace qor::plot_dialogs
