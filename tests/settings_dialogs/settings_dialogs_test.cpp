// The settings dialogs over a compiled problem: Variable Information edits the variable records (and the
// solve follows them), refuses bad entries, puts everything back on Cancel and records VARINFO lines;
// Specify Unit System sets the unit settings, adapts to English units, records UNITS and makes property
// values follow the new units.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QRadioButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include "commands/problem_files.h"
#include "commands/settings_changes.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "files/defaults_file.h"
#include "platform/headless.h"
#include "results/solution_export.h"
#include "settings_dialogs/preferences_dialog.h"
#include "settings_dialogs/tolerances_dialog.h"
#include "settings_dialogs/unit_system_dialog.h"
#include "settings_dialogs/variable_info_dialog.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"
#include "../shell/shell_test_support.h"

namespace qor {
namespace {

using settings_dialogs::TPreferencesDlg;
using settings_dialogs::TStopCritDlg;
using settings_dialogs::TUnitSysDlg;
using settings_dialogs::TVarInfoDlg;

// Fixture for the dialog tests. The dialogs work on program-wide state such as UnitSettings,
// StopCriteria, IntegrationSettings and the macro recorder, so SetUp and TearDown reset these
// around each test. Preferences, DefaultPreferences and FolderList are not reset here: a test that
// changes them has to save and restore them itself.
class SettingsDialogs : public ::testing::Test {
 protected:
  // One QApplication serves the whole process, because Qt allows a single instance and widgets
  // need it before they are built. argc and argv are static since QApplication goes on referring
  // to them for as long as it lives; plain locals would be gone once this function returned.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
  void SetUp() override {
    // The engine is started for each test, and the fixture keeps plain pointers to its headless
    // platform and neighbour objects. It does not own them, so TearDown deletes nothing.
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    test_support::SetProgramSilent(false);
    UnitSettings = TUnitSettings{};
    // Tests compare boxes.size() with exact counts and read boxes[0], so boxes from an earlier
    // test or from starting the engine have to go first.
    headless_->boxes.clear();
    // GoogleTest builds a new fixture object for each test, so recorder_ starts without lines and
    // needs no clearing here.
    SetMacroRecorder(&recorder_);
  }
  void TearDown() override {
    StopCriteria = TStopCriteria{};
    IntegrationSettings = TIntegrationSettings{};
    RecordingMacro = false;
    // The recorder is a member of the fixture, which is destroyed after TearDown. Unhooking it
    // here keeps the program from holding a pointer to a dead object between tests.
    SetMacroRecorder(nullptr);
    UnitSettings = TUnitSettings{};
  }
  // Puts the text in the editor and compiles and solves it from there. ErrorNumber is cleared
  // first, because callers judge the outcome by it and a value left by an earlier solve would look
  // like a new failure. A test that wants to solve what the editor already holds, such as text
  // changed by a rename, must call CompileAndSolve itself, since this method overwrites the
  // editor.
  void Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    ErrorNumber = 0;
    CompileAndSolve(false, commands::ProgramRunMode());
  }
  // Searches the main module's variables, which are numbered from 1, comparing names without
  // regard to case. The result 0 means "not found", and it is also what comes back when there is
  // no compiled module, because the loop condition tests MainModule before it is used.
  static std::int32_t IndexOf(const std::string& name) {
    for (std::int32_t k = 1; MainModule != nullptr && k <= MainModule->VariableCount; ++k)
      if (const TVariableInfo* v = MainModule->Variable(k); v != nullptr && UpperCase1252(v->Name) == UpperCase1252(name))
        return k;
    return 0;
  }
  // Gives the live record, not a copy, so tests can both read what a dialog wrote and plant values
  // before opening one. An unknown name marks the test as failed but lets it run on with a shared
  // dummy record instead of dereferencing null; checks after such a failure mean nothing.
  TVariableInfo& Var(const std::string& name) {
    const std::int32_t k = IndexOf(name);
    if (MainModule == nullptr || MainModule->Variable(k) == nullptr) {
      ADD_FAILURE() << "no variable " << name;
      static TVariableInfo none;
      return none;
    }
    return *MainModule->Variable(k);
  }
  Extended ValueOf(const std::string& name) { return Var(name).Value; }
  // Collects the message boxes in boxes and answers questions from scriptedAnswers, so no test
  // waits for a person.
  platform::HeadlessState* headless_ = nullptr;
  // Its Editor holds the problem text that is compiled, and its Log lists calls made to it, which
  // the preferences test searches.
  THeadlessNeighbours* neighbours_ = nullptr;
  // Lines receives the macro lines that dialogs record on OK while RecordingMacro is true.
  THeadlessMacroRecorder recorder_;
};

// Twenty variables, among them the arrays P[1..4] and T[1..3].
const char* const Cycle =
    "P[1] = 10\nP[2] = 8000\nP[3] = P[2]\nP[4] = P[1]\nT[1] = 45\nT[2] = T[1] + 5\nT[3] = 500\n"
    "a = 1\nb = a + 1\nc = b + 1\nd = c + 1\ne = d + 1\nf = e + 1\ng = f + 1\nh = g + 1\n"
    "x^2 = 4 + 0*h\ny = x + 1\nz = y*2\nw = z - x\nv = w + y\n";

// Variable Information opens at a size that shows its headers and every cell whole: opened on its own,
// and for some variables only (as Min/Max Bounds and a failed block open it).
TEST_F(SettingsDialogs, VariableInformationShowsItsHeadersAndCellsWhole) {
  Solve("Heat_transfer_coefficient_outer = 1234.5678\nT_outlet_of_the_condenser = 300.15 + Heat_transfer_coefficient_outer/1E5\n");
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  // The long unit and the wide limit are planted in the record before the dialog is built, so that
  // the opening size has to make room for them as well as for the long names.
  Var("T_outlet_of_the_condenser").Units = "kJ/kg-K";
  Var("T_outlet_of_the_condenser").Lower = -1.2345678E+123L;
  {
    TVarInfoDlg dialog(nullptr);
    shell::ExpectGridShownWhole(dialog, *dialog.Grid, "Variable Information");
  }
  TVarInfoDlg bounds(nullptr, true);
  // ShowOnly takes variable indexes as IndexOf returns them, counted from 1, not row numbers. One
  // index leaves one row.
  bounds.ShowOnly(MainModule, {IndexOf("T_outlet_of_the_condenser")});
  ASSERT_EQ(bounds.Grid->rowCount(), 1);
  shell::ExpectGridShownWhole(bounds, *bounds.Grid, "Variable Information of one variable");
}

// Follows an edit all the way: grid cell, variable record, next solve. Entries go through
// EnterCell or the SetRow methods, OK keeps them, and solving the same text again must find them
// on the records, with x's new guess and limit choosing the other root.
TEST_F(SettingsDialogs, VariableInformationEditsTheRecordsAndTheSolveUsesThem) {
  Solve(Cycle);
  ASSERT_EQ(ErrorNumber, 0);
  TVarInfoDlg dialog(nullptr);
  // Arrays collapsed: one row per array, 7 + 13 = 15 rows less 5 other elements.
  ASSERT_TRUE(dialog.ShowArraysCB->isEnabled());
  EXPECT_FALSE(dialog.ShowArraysCB->isChecked());
  // The 4 elements of P and the 3 of T fold into the rows P[] and T[], and the 13 plain variables
  // keep a row each: 13 + 2 = 15.
  EXPECT_EQ(dialog.Grid->rowCount(), 15);
  const int pRow = dialog.RowOf("P[]");
  ASSERT_GE(pRow, 0);
  EXPECT_EQ(dialog.Grid->item(pRow, TVarInfoDlg::ColName)->text(), QStringLiteral("P[]"));

  // Every kind of field on every non-array row.
  struct TEdit {
    int column;
    std::string text;
  };
  // The order keeps each step consistent: the guess 3 goes in while the limits are still infinite,
  // then -100 is below it, then the upper limit is infinity again. "inf" is accepted as a number
  // and arrives in the record as Infinity.
  const std::vector<TEdit> edits = {{TVarInfoDlg::ColGuess, "3"}, {TVarInfoDlg::ColLower, "-100"},
                                    {TVarInfoDlg::ColUpper, "inf"}, {TVarInfoDlg::ColUnits, "kPa"}};
  // x, y and v are not in this list. x gets its own guess and limit below, which the common values
  // would spoil, since a guess of 3 leads to the positive root.
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "w", "z"}) {
    const int row = dialog.RowOf(name);
    ASSERT_GE(row, 0) << name;
    for (const TEdit& e : edits) EXPECT_TRUE(dialog.EnterCell(row, e.column, e.text)) << name << " " << e.text;
    dialog.SetRowStyle(row, StyleFixed);
    dialog.SetRowDigits(row, 2);
    dialog.SetRowHighlight(row, 3);
  }
  // Units entered on a collapsed row belong to the whole array; after OK the four elements of P
  // must carry them, while T keeps none.
  EXPECT_TRUE(dialog.EnterCell(pRow, TVarInfoDlg::ColUnits, "kPa"));
  // x's root: the guess and the limits pick the negative one.
  const int xRow = dialog.RowOf("x");
  // The guess goes first so that it already lies under the new upper limit when that is entered.
  // With the starting guess of 1, a limit of 0 would leave the guess outside its own range.
  EXPECT_TRUE(dialog.EnterCell(xRow, TVarInfoDlg::ColGuess, "-1"));
  EXPECT_TRUE(dialog.EnterCell(xRow, TVarInfoDlg::ColUpper, "0"));
  // The cell shows the number as the dialog formats it, not the "0" that was typed.
  EXPECT_EQ(dialog.Grid->item(xRow, TVarInfoDlg::ColUpper)->text().toStdString(), "0.0000E+00");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  const TVariableInfo& c = Var("c");
  EXPECT_EQ(c.Guess, 3);
  EXPECT_EQ(c.Lower, -100);
  EXPECT_EQ(c.Upper, Infinity);
  EXPECT_EQ(c.Units, "kPa");
  EXPECT_EQ(c.Format.Style, StyleFixed);
  EXPECT_EQ(c.Format.Digits, 2);
  // The last decimal digit of DisplayFormatCode is the highlight set with SetRowHighlight, so 3
  // comes back as code % 10. The whole code being 0 means a hidden variable, as another test uses
  // it.
  EXPECT_EQ(c.DisplayFormatCode % 10, 3);
  for (const char* element : {"P[1]", "P[2]", "P[3]", "P[4]"}) EXPECT_EQ(Var(element).Units, "kPa") << element;
  EXPECT_EQ(Var("T[2]").Units, "");

  // Compiling again must carry guesses, limits and units over to the variables of the same name.
  // Since h is multiplied by 0, x^2 = 4 has the roots 2 and -2; the upper limit 0 rules out 2, so
  // -2 shows that the edited record was used.
  Solve(Cycle);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(ValueOf("x")), -2.0, 1e-9);
  EXPECT_EQ(Var("c").Units, "kPa");
}

// Holding the right mouse button on the Guess column shows the values of the last calculation there,
// under the heading "Value"; a left click meanwhile makes the row's value its guess; releasing the
// button brings the guesses back. The display columns show what the variable's style allows: S (greyed,
// no menu) for a string variable, which never takes a number style, and no letters for a hidden one.
TEST_F(SettingsDialogs, VariableInformationShowsValuesOnTheRightButtonAndTheStylesItAllows) {
  Solve("x^2 = 4\ny = x + 1\nname$ = 'pump'\nhid = 7\n");
  ASSERT_EQ(ErrorNumber, 0);
  Var("hid").DisplayFormatCode = 0;  // hidden
  TVarInfoDlg dialog(nullptr);
  // The row of name$ is looked up below, so string variables are switched on first. This comes
  // before RowOf is called, because a change in the rows shown can shift row numbers taken
  // earlier.
  dialog.ShowStringsCB->setChecked(true);
  dialog.resize(800, 400);
  // The simulated clicks need real cell positions, so the dialog is given a size and shown before
  // visualItemRect is asked for the cell's rectangle.
  dialog.show();
  const int xRow = dialog.RowOf("x");
  ASSERT_GE(xRow, 0);
  // Reads the cell afresh on each call, since the same cell changes between guess and value while
  // the button is held.
  const auto guessCell = [&dialog](int row) { return dialog.Grid->item(row, TVarInfoDlg::ColGuess)->text(); };
  const QString guessText = guessCell(xRow);
  const QPoint at = dialog.Grid->visualItemRect(dialog.Grid->item(xRow, TVarInfoDlg::ColGuess)).center();
  // An item view gets its mouse events through its viewport, and visualItemRect gives viewport
  // coordinates, so the presses go to the viewport and not to the table itself.
  QWidget* cells = dialog.Grid->viewport();
  QTest::mousePress(cells, Qt::RightButton, Qt::NoModifier, at);
  EXPECT_TRUE(dialog.ShowValues());
  EXPECT_EQ(dialog.Grid->horizontalHeaderItem(TVarInfoDlg::ColGuess)->text(), QStringLiteral("Value"));
  EXPECT_EQ(guessCell(xRow), QStringLiteral("2"));
  EXPECT_EQ(guessCell(dialog.RowOf("y")), QStringLiteral("3"));
  // The right button is still down here, which is what makes this left press mean "take the
  // value". The right release that follows must bring back the guesses with x's new one among
  // them.
  QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, at);  // the value becomes the guess
  QTest::mouseRelease(cells, Qt::RightButton, Qt::NoModifier, at);
  EXPECT_FALSE(dialog.ShowValues());
  EXPECT_EQ(dialog.Grid->horizontalHeaderItem(TVarInfoDlg::ColGuess)->text(), QStringLiteral("Guess"));
  // The guess must equal the stored value exactly, so it has to be taken from the record and not
  // from the shortened text in the cell.
  EXPECT_EQ(Var("x").Guess, Var("x").Value);
  EXPECT_NEAR(static_cast<double>(Var("x").Guess), 2, 1e-9);
  EXPECT_NE(guessCell(xRow), guessText);
  EXPECT_EQ(guessCell(xRow), QStringLiteral("2"));

  // Style and visibility cells hold combo boxes, which cellWidget returns and item does not. A
  // cell without one gives nullptr, hence the check before the first use.
  const auto combo = [&dialog](int row, int column) {
    return qobject_cast<QComboBox*>(dialog.Grid->cellWidget(row, column));
  };
  const int sRow = dialog.RowOf("name$");
  ASSERT_GE(sRow, 0);
  ASSERT_NE(combo(sRow, TVarInfoDlg::ColStyle), nullptr);
  EXPECT_EQ(combo(sRow, TVarInfoDlg::ColStyle)->currentText(), QStringLiteral("S"));
  EXPECT_FALSE(combo(sRow, TVarInfoDlg::ColStyle)->isEnabled());
  // The call is ignored, not merely hidden: both the menu text and the record's Format.Style are
  // checked afterwards, so a change that reached the record alone would be caught.
  dialog.SetRowStyle(sRow, StyleFixed);  // a string takes no number style
  EXPECT_EQ(combo(sRow, TVarInfoDlg::ColStyle)->currentText(), QStringLiteral("S"));
  EXPECT_NE(Var("name$").Format.Style, StyleFixed);
  const int hRow = dialog.RowOf("hid");
  ASSERT_GE(hRow, 0);
  // A hidden variable has DisplayFormatCode 0 and shows empty text in both columns, while the
  // visible x shows "N".
  EXPECT_EQ(combo(hRow, TVarInfoDlg::ColStyle)->currentText(), QString());
  EXPECT_EQ(combo(hRow, TVarInfoDlg::ColShow)->currentText(), QString());
  EXPECT_EQ(combo(xRow, TVarInfoDlg::ColShow)->currentText(), QStringLiteral("N"));
  dialog.reject();
}

// The column's heading belongs to the column: the right button held on "Guess" shows the values as on
// its cells, a left click on a row's cell meanwhile makes that value the guess, and the release of the
// button brings the guesses back. The heading of another column does nothing.
TEST_F(SettingsDialogs, VariableInformationShowsValuesWhileTheRightButtonHoldsTheGuessHeading) {
  Solve("x^2 = 9\ny = x + 1\n");
  ASSERT_EQ(ErrorNumber, 0);
  TVarInfoDlg dialog(nullptr);
  dialog.resize(800, 400);
  dialog.show();
  const int xRow = dialog.RowOf("x");
  ASSERT_GE(xRow, 0);
  const auto guessCell = [&dialog](int row) { return dialog.Grid->item(row, TVarInfoDlg::ColGuess)->text(); };
  QHeaderView* header = dialog.Grid->horizontalHeader();
  // Middle of a heading in the header viewport's coordinates: the section's left edge plus half
  // its width. A section starting at 200 and 80 wide gives 240. The position is asked for at each
  // call, so it follows any change in the layout.
  const auto headingAt = [header](int column) {
    return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  };

  // The heading of another column is tried first, while the guesses are showing, so a handler that
  // ignored the column would turn ShowValues on here.
  QTest::mousePress(header->viewport(), Qt::RightButton, Qt::NoModifier, headingAt(TVarInfoDlg::ColLower));
  EXPECT_FALSE(dialog.ShowValues());
  QTest::mouseRelease(header->viewport(), Qt::RightButton, Qt::NoModifier, headingAt(TVarInfoDlg::ColLower));

  QTest::mousePress(header->viewport(), Qt::RightButton, Qt::NoModifier, headingAt(TVarInfoDlg::ColGuess));
  EXPECT_TRUE(dialog.ShowValues());
  EXPECT_EQ(dialog.Grid->horizontalHeaderItem(TVarInfoDlg::ColGuess)->text(), QStringLiteral("Value"));
  EXPECT_EQ(guessCell(xRow), QStringLiteral("3"));
  EXPECT_EQ(guessCell(dialog.RowOf("y")), QStringLiteral("4"));
  // while the heading holds the mouse, a left click on x's cell reaches the heading's window: it is the
  // cell under the pointer that counts
  const QPoint cell = dialog.Grid->visualItemRect(dialog.Grid->item(xRow, TVarInfoDlg::ColGuess)).center();
  // The cell's centre is carried over to the header viewport by way of global coordinates. The
  // cells lie below the headings, so the point falls under the header's own bottom edge; the
  // dialog has to look for the cell there instead of treating the click as one on a heading.
  const QPoint cellInHeader = header->viewport()->mapFromGlobal(dialog.Grid->viewport()->mapToGlobal(cell));
  QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, cellInHeader);
  EXPECT_NEAR(static_cast<double>(Var("x").Guess), 3, 1e-6);
  // Released over the heading where it was pressed. The guesses return, and x's cell reads 3
  // because the value was taken as its guess meanwhile.
  QTest::mouseRelease(header->viewport(), Qt::RightButton, Qt::NoModifier, headingAt(TVarInfoDlg::ColGuess));
  EXPECT_FALSE(dialog.ShowValues());
  EXPECT_EQ(dialog.Grid->horizontalHeaderItem(TVarInfoDlg::ColGuess)->text(), QStringLiteral("Guess"));
  EXPECT_EQ(guessCell(xRow), QStringLiteral("3"));
  dialog.reject();
}

// Checks that a refused entry leaves the record and the cell as they were. Entries that break the
// order lower, guess, upper also show a message; text that is no number is turned down without
// one.
TEST_F(SettingsDialogs, VariableInformationRefusesBadEntriesAndLeavesTheRestAlone) {
  Solve("x^2 = 4\ny = x + 1\n");
  ASSERT_EQ(ErrorNumber, 0);
  // A narrow known range, 0 to 10 with the guess at 1, gives each case something to break: 20 as
  // lower limit exceeds 10, -5 as upper limit is under 0, and 11 as guess is over 10.
  Var("x").Guess = 1;
  Var("x").Lower = 0;
  Var("x").Upper = 10;
  struct TCase {
    const char* what;
    int column;
    const char* text;
    bool message;  // the limits message shows
  };
  const std::vector<TCase> cases = {
      {"lower above upper", TVarInfoDlg::ColLower, "20", true},
      {"upper below lower", TVarInfoDlg::ColUpper, "-5", true},
      {"guess outside the limits", TVarInfoDlg::ColGuess, "11", true},
      {"not a number", TVarInfoDlg::ColGuess, "1.2.3", false},
      {"not a number in a limit", TVarInfoDlg::ColLower, "-x", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens a new dialog on the same record. The cases can share it because none of them
    // may change it, which the three checks on x confirm before the next one starts.
    TVarInfoDlg dialog(nullptr);
    headless_->boxes.clear();
    const int row = dialog.RowOf("x");
    EXPECT_FALSE(dialog.EnterCell(row, c.column, c.text));
    EXPECT_EQ(headless_->boxes.size(), c.message ? 1u : 0u);
    if (c.message && !headless_->boxes.empty()) {
      EXPECT_NE(headless_->boxes[0].text.find("is not within the specified lower"), std::string::npos);
    }
    const TVariableInfo& x = Var("x");
    EXPECT_EQ(x.Guess, 1);
    EXPECT_EQ(x.Lower, 0);
    EXPECT_EQ(x.Upper, 10);
    // The cell shows the value kept, and the dialog still closes with OK.
    EXPECT_EQ(dialog.Grid->item(row, TVarInfoDlg::ColLower)->text().toStdString(), "0.0000E+00");
    // A refused entry is dropped, so it does not hold up OK. That differs from an unknown name,
    // which stays pending in its cell and blocks OK.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

TEST_F(SettingsDialogs, VariableInformationNamesAndPendingCells) {
  Solve("x^2 = 4\ny = x + 1\nq = 7\n");
  ASSERT_EQ(ErrorNumber, 0);
  TVarInfoDlg dialog(nullptr);
  const int xRow = dialog.RowOf("x");
  // A shown variable's name supplies its value and shows as the name.
  EXPECT_TRUE(dialog.EnterCell(xRow, TVarInfoDlg::ColGuess, "q"));
  EXPECT_EQ(Var("x").Guess, 7);
  // GuessVar holds the index of the variable that supplied the guess, counted from 1, so 0 is free
  // to mean "no link". The number 7 is copied into Guess as well.
  EXPECT_EQ(Var("x").GuessVar, IndexOf("q"));
  EXPECT_EQ(dialog.Grid->item(xRow, TVarInfoDlg::ColGuess)->text(), QStringLiteral("q"));
  // A number afterwards clears the link.
  EXPECT_TRUE(dialog.EnterCell(xRow, TVarInfoDlg::ColGuess, "2"));
  EXPECT_EQ(Var("x").GuessVar, 0);
  // An unknown name keeps the cell pending: OK stays open until it is resolved.
  EXPECT_FALSE(dialog.EnterCell(xRow, TVarInfoDlg::ColLower, "X1"));
  EXPECT_TRUE(dialog.HasPendingCell());
  // accept would set Accepted (1), and an untouched dialog already reads Rejected (0). Setting -1,
  // which is neither, shows afterwards that accept returned without closing the dialog.
  dialog.setResult(-1);
  dialog.accept();
  EXPECT_EQ(dialog.result(), -1);
  // A usable entry in the same cell ends the pending state; infinity is accepted in capitals and
  // with a sign. After that OK closes normally.
  EXPECT_TRUE(dialog.EnterCell(xRow, TVarInfoDlg::ColLower, "-INF"));
  EXPECT_FALSE(dialog.HasPendingCell());
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The dialog writes into the live records while it is open, so Cancel has to put the old contents
// back. Plain cells, style, highlight and an array's units are each changed before the dialog is
// rejected.
TEST_F(SettingsDialogs, VariableInformationCancelRestoresEveryRecord) {
  Solve(Cycle);
  ASSERT_EQ(ErrorNumber, 0);
  // These are copies on purpose. A reference from Var would follow the dialog's edits, and the
  // comparison after Cancel would compare the record with itself.
  const TVariableInfo before = Var("c");
  const TVariableInfo beforeElement = Var("P[3]");
  TVarInfoDlg dialog(nullptr);
  const int row = dialog.RowOf("c");
  dialog.EnterCell(row, TVarInfoDlg::ColGuess, "42");
  dialog.EnterCell(row, TVarInfoDlg::ColUnits, "m");
  dialog.SetRowStyle(row, StyleExponential);
  dialog.SetRowHighlight(row, 0);
  dialog.EnterCell(dialog.RowOf("P[]"), TVarInfoDlg::ColUnits, "bar");
  dialog.ShowArraysCB->setChecked(true);  // spreads the collapsed row's units to every element
  // Expanding the arrays has already written "bar" to the elements before OK, so Cancel must
  // restore the element records too and not just the row where the unit was typed.
  EXPECT_EQ(Var("P[3]").Units, "bar");
  dialog.reject();
  const TVariableInfo& c = Var("c");
  EXPECT_EQ(c.Guess, before.Guess);
  EXPECT_EQ(c.Units, before.Units);
  EXPECT_EQ(c.Format, before.Format);
  EXPECT_EQ(c.DisplayFormatCode, before.DisplayFormatCode);
  EXPECT_EQ(Var("P[3]").Units, beforeElement.Units);
}

TEST_F(SettingsDialogs, VariableInformationRecordsVarInfoLines) {
  Solve("x^2 = 4\ny = x + 1\nq = 7\n");
  ASSERT_EQ(ErrorNumber, 0);
  // The flag is looked at when lines would be recorded, and the second half of the test shows the
  // difference: the same kind of edit with the flag off leaves Lines empty.
  RecordingMacro = true;
  {
    TVarInfoDlg dialog(nullptr);
    dialog.EnterCell(dialog.RowOf("x"), TVarInfoDlg::ColGuess, "q");
    dialog.EnterCell(dialog.RowOf("x"), TVarInfoDlg::ColLower, "0");
    dialog.EnterCell(dialog.RowOf("y"), TVarInfoDlg::ColUnits, "kPa");
    dialog.SetRowStyle(dialog.RowOf("y"), StyleFixed);
    dialog.SetRowHighlight(dialog.RowOf("q"), 2);  // a highlight alone records nothing
    dialog.accept();
  }
  ASSERT_EQ(recorder_.Lines.size(), 2u);
  // The guess was entered as the name q, but the line carries its value 7. Fields that were not
  // changed, such as the upper limit, are left out.
  EXPECT_EQ(recorder_.Lines[0], "VARINFO  x   GUESS=7 LOWER=0.0000E+00");
  // DISPLAY=F3 is the fixed style with the 3 digits the variable already had; SetRowStyle changes
  // the style letter alone.
  EXPECT_EQ(recorder_.Lines[1], "VARINFO  y   DISPLAY=F3 UNITS='kPa'");
  // Not recording: no line.
  RecordingMacro = false;
  recorder_.Lines.clear();
  TVarInfoDlg dialog(nullptr);
  dialog.EnterCell(dialog.RowOf("y"), TVarInfoDlg::ColUnits, "m");
  dialog.accept();
  EXPECT_TRUE(recorder_.Lines.empty());
}

// Problem text in which "a" appears as a variable, inside a comment, inside the string 'a' and as
// part of the names ab and b_a. A rename may touch the first kind and nothing else, so a plain
// text replacement would show up at once.
const char* const RenameProblem =
    "a = 3 {a: the input}\r\nab = a*2\r\nb_a = a + 1\r\ns$ = 'a'\r\nP[1] = a\r\nP[2] = P[1] + 1\r\n";

// Follows two renames, of a variable and of an array, into everything that carries the name: the
// editor text, the records, the macro line, the table headers and the solution text. Units set in
// the same dialog must move along with the renamed variable.
TEST_F(SettingsDialogs, VariableInformationRenamesThroughoutTheProblem) {
  Solve(RenameProblem);
  ASSERT_EQ(ErrorNumber, 0);
  // The variables for the table's two columns are named by index and must be in place before
  // NewTable builds the columns. One column holds a, which is renamed, and the other ab, which has
  // to keep its header.
  ParametricColumnVars[0] = static_cast<std::int16_t>(IndexOf("a"));
  ParametricColumnVars[1] = static_cast<std::int16_t>(IndexOf("ab"));
  TTableForm* table = NewTable(TableParametric, 3, 2);
  ASSERT_NE(table, nullptr);
  RecordingMacro = true;
  // One answer for each rename: the first for a, the second for P[].
  headless_->scriptedAnswers = {MrYes, MrYes};
  {
    TVarInfoDlg dialog(nullptr);
    EXPECT_TRUE(dialog.EnterCell(dialog.RowOf("a"), TVarInfoDlg::ColUnits, "m"));
    // EnterCell puts the typed name into its row; the old name still finds the variable's record
    // until OK carries the rename out.
    EXPECT_TRUE(dialog.EnterCell(dialog.RowOf("a"), TVarInfoDlg::ColName, "Speed"));
    EXPECT_TRUE(dialog.EnterCell(dialog.RowOf("P[]"), TVarInfoDlg::ColName, "Q"));
    // A single element is renamed only through its array.
    dialog.ShowArraysCB->setChecked(true);
    EXPECT_FALSE(dialog.EnterCell(dialog.RowOf("P[2]"), TVarInfoDlg::ColName, "R"));
    // Expanding and collapsing the rows must not lose the name Q typed for P[], because the
    // question asked on OK still speaks of P[] and Q[].
    dialog.ShowArraysCB->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  ASSERT_EQ(headless_->boxes.size(), 2u);
  EXPECT_EQ(headless_->boxes[0].text, "Change every occurrence of variable a to Speed?");
  EXPECT_EQ(headless_->boxes[1].text, "Change every occurrence of array P[] to Q[]?");
  EXPECT_EQ(neighbours_->Editor.Text(),
            "Speed = 3 {a: the input}\r\nab = Speed*2\r\nb_a = Speed + 1\r\ns$ = 'a'\r\nQ[1] = Speed\r\nQ[2] = Q[1] + 1\r\n");
  // The units line uses the new name, as the macro would need after the rename. The renames
  // themselves add no line, so this is the whole recording.
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"VARINFO  Speed   UNITS='m'"});
  EXPECT_EQ(FindColumn(table->FirstColumn, 1)->Header, "Speed");
  EXPECT_EQ(FindColumn(table->FirstColumn, 2)->Header, "ab");

  // The next solve finds the records under the new names, with what was set on them.
  ErrorNumber = 0;
  // Called directly because the renamed text is in the editor; Solve would overwrite it with a
  // text of its own.
  CompileAndSolve(false, commands::ProgramRunMode());
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(IndexOf("a"), 0);
  EXPECT_EQ(IndexOf("P[1]"), 0);
  EXPECT_EQ(Var("Speed").Units, "m");
  EXPECT_EQ(ValueOf("Speed"), 3);
  // Q[1] = Speed = 3, and Q[2] = Q[1] + 1 = 4.
  EXPECT_EQ(ValueOf("Q[2]"), 4);
  const std::string solution = results::SolutionClipboardText(results::TSolutionLayout{});
  EXPECT_NE(solution.find("Speed=3"), std::string::npos) << solution;
  EXPECT_NE(solution.find("Q[2]=4"), std::string::npos) << solution;
  // The newline belongs to the search: the result for b_a also contains "a=", so without it the
  // check would fail on a variable that was rightly kept.
  EXPECT_EQ(solution.find("\na="), std::string::npos) << solution;
  // Closes the table made above, so that the next test does not start with a parametric table
  // whose columns refer to this problem's variables.
  DisposeAllTableWindows();
}

TEST_F(SettingsDialogs, AVariableRenamedInTheMiddleOfTheTableStaysOneVariable) {
  Solve("a = 3\r\nb = a*2\r\nc = b + 1\r\n");
  ASSERT_EQ(ErrorNumber, 0);
  // The index is kept for the comparison after the rename, and the next two checks make sure that
  // b is not the last variable. A renamed last variable could hide a mistake, since a record added
  // at the end might land in the same place.
  const std::int32_t b = IndexOf("b");
  ASSERT_GT(b, 0);
  ASSERT_LT(b, MainModule->VariableCount);
  headless_->scriptedAnswers = {MrYes};
  {
    TVarInfoDlg dialog(nullptr);
    EXPECT_TRUE(dialog.EnterCell(dialog.RowOf("b"), TVarInfoDlg::ColName, "w"));
    dialog.accept();
  }
  ASSERT_EQ(neighbours_->Editor.Text(), "a = 3\r\nw = a*2\r\nc = w + 1\r\n");
  ErrorNumber = 0;
  CompileAndSolve(false, commands::ProgramRunMode());
  ASSERT_EQ(ErrorNumber, 0);
  // Counting the records is needed because a lookup by name stops at the first match and would not
  // notice a second "W". One record at the old index b, with the value 3 * 2 = 6, means the
  // variable was renamed and not added anew.
  int records = 0;
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
    if (const TVariableInfo* v = MainModule->Variable(k); v != nullptr && v->UpperName == "W") ++records;
  EXPECT_EQ(records, 1);
  EXPECT_EQ(IndexOf("w"), b);
  EXPECT_EQ(ValueOf("w"), 6);
}

// Both the module Pump and the main program have a variable b. Renaming the one in Pump must
// change the module's heading and body, and leave the main program's b = 1 as it is.
TEST_F(SettingsDialogs, VariableInformationRenamesOnlyInTheUnitsOwnText) {
  const std::string problem = "MODULE Pump(a: b)\r\n  b = a*2\r\nEND\r\na = 5\r\nb = 1\r\nCALL Pump(a: c)\r\n";
  Solve(problem);
  ASSERT_EQ(ErrorNumber, 0);
  headless_->scriptedAnswers = {MrYes};
  {
    TVarInfoDlg dialog(nullptr);
    ASSERT_EQ(dialog.BlocksBox->count(), 2);
    // The block is chosen before the row is looked up, because RowOf searches the rows on show;
    // otherwise "b" would be the main program's variable.
    dialog.BlocksBox->setCurrentIndex(1);
    const int row = dialog.RowOf("b");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(dialog.EnterCell(row, TVarInfoDlg::ColName, "Head"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes[0].text, "Change every occurrence of variable b in Module Pump to Head?");
  EXPECT_EQ(neighbours_->Editor.Text(),
            "MODULE Pump(a: Head)\r\n  Head = a*2\r\nEND\r\na = 5\r\nb = 1\r\nCALL Pump(a: c)\r\n");
  ErrorNumber = 0;
  CompileAndSolve(false, commands::ProgramRunMode());
  EXPECT_EQ(ErrorNumber, 0);
  // The call passes a = 5, and the module doubles it under the new name Head, so c = 10. The
  // renamed parameter still connects to the caller.
  EXPECT_NEAR(static_cast<double>(ValueOf("c")), 10.0, 1e-12);
}

// For each case the first box shown, the closing or staying open of the dialog, and the unchanged
// text and record are checked. Rejected names keep the dialog open; answering No closes it, with
// the variable left under its old name.
TEST_F(SettingsDialogs, VariableInformationRefusedOrDeclinedRenamesChangeNothing) {
  struct TCase {
    const char* label;
    const char* name;
    int answer;            // the answer to the question, when one is asked
    const char* box;       // the first box shown
    bool closes;
  };
  // Names are compared without regard to case, so "AB" collides with ab, and "A" collides with a
  // itself. The free name "c" is legal and gets as far as the question.
  const std::vector<TCase> cases = {
      {"illegal name", "1a", MrYes, "1a is not a legal variable name.", false},
      {"name in use", "AB", MrYes, "Variable a cannot be changed to AB because variable AB is already defined.", false},
      {"only the case changed", "A", MrYes, "Variable a cannot be changed to A because variable A is already defined.",
       false},
      {"answered No", "c", MrNo, "Change every occurrence of variable a to c?", true},
  };
  for (const TCase& c : cases) {
    // The problem is compiled anew for each case, and the answers are replaced, not added to, so a
    // Yes that was never asked for does not reach the next case.
    Solve(RenameProblem);
    ASSERT_EQ(ErrorNumber, 0);
    headless_->boxes.clear();
    headless_->scriptedAnswers = {c.answer};
    TVarInfoDlg dialog(nullptr);
    const int row = dialog.RowOf("a");
    // Typing the name succeeds even for "1a". The check for legal and free names comes with OK,
    // which is why this expects true and the refusal is looked for after accept.
    EXPECT_TRUE(dialog.EnterCell(row, TVarInfoDlg::ColName, c.name)) << c.label;
    dialog.accept();
    ASSERT_FALSE(headless_->boxes.empty()) << c.label;
    EXPECT_EQ(headless_->boxes[0].text, c.box) << c.label;
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes) << c.label;
    EXPECT_EQ(neighbours_->Editor.Text(), RenameProblem) << c.label;
    EXPECT_GT(IndexOf("a"), 0) << c.label;
    EXPECT_EQ(Var("a").Name, "a") << c.label;
    if (!c.closes) {
      // The typed name stays in its row until Cancel.
      EXPECT_EQ(dialog.Grid->item(row, TVarInfoDlg::ColName)->text().toStdString(), c.name) << c.label;
      dialog.reject();
    }
    EXPECT_EQ(Var("a").Name, "a") << c.label;
  }
}

// Saves the variable records to a file, cancels, and loads them back; then feeds in a damaged
// file. Loading is all or nothing, so one bad line must undo what earlier lines of the same file
// set.
TEST_F(SettingsDialogs, VariableInformationFilesRoundTripAndDamagedFilesTakeNothing) {
  Solve("x^2 = 4\ny = x + 1\n");
  ASSERT_EQ(ErrorNumber, 0);
  // The process id in the name keeps test runs that go on at the same time from using each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qor_varinfo_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "vars.VAR").string();
  {
    // A line of another problem's variable survives the merge.
    std::ofstream out(file, std::ios::binary);
    out << "ZZZ\t1\t-infinity\tinfinity\tA3\t1\tm\r\n";
  }
  TVarInfoDlg dialog(nullptr);
  dialog.EnterCell(dialog.RowOf("x"), TVarInfoDlg::ColGuess, "-3");
  dialog.EnterCell(dialog.RowOf("x"), TVarInfoDlg::ColUnits, "m/s");
  // Saved from the open dialog, before any OK, so the file must hold what the records contain at
  // that moment. The variables of this problem are written under upper-case names, one
  // tab-separated line each, and the line for ZZZ stays.
  ASSERT_TRUE(dialog.SaveVarInfoFile(file));
  // Binary mode keeps the line ends as they are written, so that the comparison covers the "\r\n"
  // too.
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "X\t-3\t-infinity\tinfinity\tA3\t1\tm/s\r\n"
            "Y\t1\t-infinity\tinfinity\tA3\t1\t\r\n"
            "ZZZ\t1\t-infinity\tinfinity\tA3\t1\tm\r\n");
  // Cancel takes the edits back, and the check after it proves so. The guess -3 and the unit found
  // later can then have come from the file alone.
  dialog.reject();
  EXPECT_EQ(Var("x").Units, "");
  TVarInfoDlg again(nullptr);
  ASSERT_TRUE(again.OpenVarInfoFile(file));
  EXPECT_EQ(Var("x").Guess, -3);
  EXPECT_EQ(Var("x").Units, "m/s");

  // A damaged second line: the first line's change is not kept either, and the message names the line.
  {
    std::ofstream out(file, std::ios::binary);
    // The first line is valid and would set x to 5 and "kg"; the second has "five" where the guess
    // belongs. Expecting -3 and "m/s" afterwards shows that nothing of the first line stays.
    out << "X\t5\t-infinity\tinfinity\tA3\t1\tkg\r\nY\tfive\t-infinity\tinfinity\tA3\t1\t\r\n";
  }
  headless_->boxes.clear();
  EXPECT_FALSE(again.OpenVarInfoFile(file));
  EXPECT_EQ(Var("x").Guess, -3);
  EXPECT_EQ(Var("x").Units, "m/s");
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("line 2"), std::string::npos) << headless_->boxes[0].text;
  again.reject();
  std::filesystem::remove_all(folder);
}

// The buttons write to UnitSettings at once, so the checks read the settings while the dialog is
// still open, and Cancel has to restore the whole structure.
TEST_F(SettingsDialogs, UnitSystemButtonsSetTheSettingsAndCancelRestoresThem) {
  UnitSettings.PressureUnit = 3;  // MPa
  const TUnitSettings before = UnitSettings;
  TUnitSysDlg dialog(nullptr);
  EXPECT_TRUE(dialog.MPaButton->isChecked());
  dialog.EnglishButton->click();
  EXPECT_EQ(UnitSettings.UnitSystem, 1);
  // MPa has no button in the English system, so the unit falls to code 1. The same code and button
  // serve both systems: 1 reads atm in English and bar in SI, as 0 reads psia and Pa.
  EXPECT_EQ(UnitSettings.PressureUnit, 1);  // atm
  EXPECT_TRUE(dialog.BarButton->isChecked());
  EXPECT_EQ(dialog.BarButton->text(), QStringLiteral("atm"));
  EXPECT_EQ(dialog.CelsiusButton->text(), QStringLiteral("Fahrenheit"));
  EXPECT_TRUE(dialog.MPaButton->isHidden());
  EXPECT_TRUE(dialog.EnergyGroup->isHidden());
  dialog.SIButton->click();
  // Going back to SI does not bring MPa back: code 1 stays and is shown as bar. The earlier choice
  // returns with Cancel alone.
  EXPECT_TRUE(dialog.BarButton->isChecked());
  EXPECT_EQ(dialog.BarButton->text(), QStringLiteral("bar"));
  dialog.PaButton->click();
  dialog.EnglishButton->click();
  EXPECT_EQ(UnitSettings.PressureUnit, 0);  // Pa becomes psia
  dialog.RadiansButton->click();
  // With radians chosen the factor is exactly 1, so angles need no conversion.
  EXPECT_EQ(UnitSettings.AngleFactor, 1.0L);
  dialog.MolarButton->click();
  dialog.KelvinButton->click();
  dialog.reject();
  EXPECT_EQ(UnitSettings, before);
  EXPECT_EQ(UnitSettings.PressureUnit, 3);
  EXPECT_EQ(UnitSettings.AngleFactor, before.AngleFactor);
}

TEST_F(SettingsDialogs, UnitSystemOkRecordsTheLineAndPropertiesFollowTheUnits) {
  const std::string problem = "h = enthalpy(Air, T=300)\nP = 100\n";
  Solve(problem);
  ASSERT_EQ(ErrorNumber, 0);
  // Solved with the starting units, where T=300 is in Celsius; kept for the comparison at the end,
  // after the cases have switched to Kelvin.
  const Extended celsius = ValueOf("h");
  RecordingMacro = true;
  struct TCase {
    // The buttons are named by pointers to members, because the table is built before a dialog
    // exists; each case then applies them to its own dialog.
    std::vector<QRadioButton* TUnitSysDlg::*> clicks;
    std::string line;
  };
  // The cases build on one another, as UnitSettings is not reset between them. The first clicks
  // Kelvin alone and keeps kPa, mass, degrees and kJ from the start. The third leaves out the
  // energy word, and the fourth comes back to K because the Kelvin button is still the one chosen
  // when SI is clicked.
  const std::vector<TCase> cases = {
      {{&TUnitSysDlg::KelvinButton}, "UNITS K kPa MASS DEG KJ "},
      {{&TUnitSysDlg::CelsiusButton, &TUnitSysDlg::PaButton, &TUnitSysDlg::JButton}, "UNITS C Pa MASS DEG J "},
      {{&TUnitSysDlg::EnglishButton, &TUnitSysDlg::KelvinButton, &TUnitSysDlg::MolarButton, &TUnitSysDlg::RadiansButton},
       "UNITS R psia MOLAR RAD "},
      {{&TUnitSysDlg::SIButton, &TUnitSysDlg::MassButton, &TUnitSysDlg::DegreesButton, &TUnitSysDlg::MPaButton,
        &TUnitSysDlg::KJButton},
       "UNITS K MPa MASS DEG KJ "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    recorder_.Lines.clear();
    // Both flags are set before the dialog opens so that OK has something to clear. New units make
    // the solution and the checked equations out of date.
    SolutionCurrent = true;
    EquationsChecked = true;
    TUnitSysDlg dialog(nullptr);
    for (auto button : c.clicks) (dialog.*button)->click();
    dialog.accept();
    ASSERT_EQ(recorder_.Lines.size(), 1u);
    EXPECT_EQ(recorder_.Lines[0], c.line);
    EXPECT_FALSE(SolutionCurrent);
    EXPECT_FALSE(EquationsChecked);
    if (UnitSettings.UnitSystem == 1) {
      // The case before this one chose J, so finding 1 here shows that the English system sets the
      // energy unit itself.
      EXPECT_EQ(UnitSettings.EnergyUnit, 1);
    }
  }
  // Kelvin now: the same equation gives the enthalpy at 300 K instead of 300 C.
  Solve(problem);
  ASSERT_EQ(ErrorNumber, 0);
  const Extended kelvin = ValueOf("h");
  // The last case put mass and kJ back, so both results are in kJ/kg and differ by temperature
  // alone. Air takes roughly 1 kJ/kg-K, and 300 C is 273.15 K above 300 K, which gives a
  // difference a little over 273.
  EXPECT_GT(celsius - kelvin, 250);
  EXPECT_LT(celsius - kelvin, 300);
}

// OK in the Tolerances dialog records the StopCrit line while a macro is recorded; values a solve cannot
// work with (no iterations, a residual below 0) are refused as entries that do not convert.
TEST_F(SettingsDialogs, TolerancesRecordTheirLineAndRefuseValuesOutOfRange) {
  StopCriteria = TStopCriteria{};
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  // One value just outside the range for each field: 0 for the iterations and the time, which must
  // be above 0, and a negative number for the residual and the change.
  const std::pair<QLineEdit* TStopCritDlg::*, const char*> refused[] = {
      {&TStopCritDlg::IterationsEdit, "0"}, {&TStopCritDlg::ResidualEdit, "-1"},
      {&TStopCritDlg::ChangeEdit, "-1E-9"}, {&TStopCritDlg::TimeEdit, "0"}};
  for (const auto& [field, text] : refused) {
    TStopCritDlg dialog(nullptr);
    (dialog.*field)->setText(QString::fromLatin1(text));
    dialog.setResult(-1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), -1) << text;
    // A failed OK may already have taken the fields before the bad one, so Cancel puts the
    // settings back before the next entry is tried.
    dialog.reject();
  }
  EXPECT_TRUE(recorder.Lines.empty());
  {
    TStopCritDlg dialog(nullptr);
    dialog.IterationsEdit->setText(QStringLiteral("40"));
    dialog.TimeEdit->setText(QStringLiteral("90"));
    dialog.ResidualEdit->setText(QStringLiteral("1E-8"));
    dialog.ChangeEdit->setText(QStringLiteral("1E-10"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // Numbers come out in the recorder's own form, 1E-8 as " 1.0E-0008", and the four settings share
  // one line.
  EXPECT_EQ(recorder.Lines, std::vector<std::string>{"StopCrit  It=40  Time=90  Res= 1.0E-0008  Var= 1.0E-0010"});
}

TEST_F(SettingsDialogs, TolerancesShowTakeAndRestoreTheSettings) {
  StopCriteria = TStopCriteria{};
  // The dialog shows step fractions as numbers of steps, which are their reciprocals: 1 / 0.02 =
  // 50 fixed steps, and the largest step 0.1 gives 1 / 0.1 = 10 as the smallest number.
  IntegrationSettings.FixedStepFraction = 0.02L;
  IntegrationSettings.MinStepFraction = 0;
  IntegrationSettings.MaxStepFraction = 0.1L;
  {
    TStopCritDlg dialog(nullptr);
    EXPECT_EQ(dialog.IterationsEdit->text(), QStringLiteral("250"));
    EXPECT_EQ(dialog.ResidualEdit->text(), QStringLiteral("1.0000E-06"));
    EXPECT_EQ(dialog.FixedEdit->value(), 50);
    EXPECT_EQ(dialog.MinEdit->value(), 10);
    EXPECT_EQ(dialog.MaxEdit->value(), 10);  // no smallest step: the maximum equals the minimum
    EXPECT_TRUE(dialog.FixedRB->isChecked());
    EXPECT_TRUE(dialog.VariableGB->isHidden());
    dialog.VariableRB->click();
    EXPECT_FALSE(dialog.VariableGB->isHidden());
    dialog.IterationsEdit->setText(QStringLiteral("7"));
    dialog.ResidualEdit->setText(QStringLiteral("1E-3"));
    dialog.HalveEdit->setText(QStringLiteral("-1"));  // not positive: the old threshold stays
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(StopCriteria.MaxIterations, 7);
  EXPECT_EQ(StopCriteria.MaxResidual, 1E-3L);
  // The sign tells the two modes apart. With variable steps chosen the fraction is stored as
  // -0.02, so the size of the fixed step is still there under the minus sign.
  EXPECT_NEAR(static_cast<double>(IntegrationSettings.FixedStepFraction), -0.02, 1e-15);
  EXPECT_EQ(IntegrationSettings.ReduceStepError, TIntegrationSettings{}.ReduceStepError);

  // A field that does not convert: the dialog stays open, the fields before it are taken, Cancel restores.
  struct TCase {
    const char* what;
    QLineEdit* TStopCritDlg::*field;
    std::int32_t iterations;  // MaxIterations after the failed OK
  };
  // The fields are read in order, starting with the iterations. If "abc" is in that field, the old
  // 7 stays; if it is in a later one, 99 has already been taken when the reading stops.
  const std::vector<TCase> cases = {
      {"iterations", &TStopCritDlg::IterationsEdit, 7},
      {"residuals", &TStopCritDlg::ResidualEdit, 99},
      {"elapsed time", &TStopCritDlg::TimeEdit, 99},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TStopCritDlg dialog(nullptr);
    // Starts on the second page, so that the failed OK has to turn back to the first page, where
    // the bad field is, and select its text.
    dialog.Pages->setCurrentIndex(1);
    dialog.IterationsEdit->setText(QStringLiteral("99"));
    (dialog.*c.field)->setText(QStringLiteral("abc"));
    dialog.setResult(-1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), -1);
    EXPECT_EQ(dialog.Pages->currentIndex(), 0);
    EXPECT_EQ((dialog.*c.field)->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(StopCriteria.MaxIterations, c.iterations);
    dialog.reject();
    // The limit may be 99 after the failed OK, so this checks that Cancel goes back to the value
    // from before the dialog and not just that it closes.
    EXPECT_EQ(StopCriteria.MaxIterations, 7);
    EXPECT_EQ(StopCriteria.MaxResidual, 1E-3L);
  }
}

TEST_F(SettingsDialogs, AProblemStopsByTheNewIterationLimit) {
  // The root is close to 100, far from the starting guess, so two iterations are not enough, while
  // the usual 250 are.
  const std::string problem = "x^3 + x = 1000000\n";
  {
    TStopCritDlg dialog(nullptr);
    dialog.IterationsEdit->setText(QStringLiteral("2"));
    dialog.accept();
  }
  Solve(problem);
  EXPECT_GT(ErrorNumber, 0);
  ErrorNumber = 0;
  {
    TStopCritDlg dialog(nullptr);
    dialog.IterationsEdit->setText(QStringLiteral("250"));
    dialog.accept();
  }
  Solve(problem);
  EXPECT_EQ(ErrorNumber, 0);
  const double x = static_cast<double>(ValueOf("x"));
  // The residual limit is relative to the size of the equation: 1e6 * 1e-6 * 2 allows a difference
  // of 2 on a right side of a million.
  EXPECT_NEAR(x * x * x + x, 1e6, 1e6 * StopCriteria.MaxResidual * 2);
}

TEST_F(SettingsDialogs, OpeningATextProblemTakesNothingOfThePreviousVariables) {
  Solve("x^2 = 4\ny = x + 1\n");
  ASSERT_EQ(ErrorNumber, 0);
  {
    TVarInfoDlg dialog(nullptr);
    // Guess and upper limit are chosen to leave a trace: if they carried over to the x of the
    // newly opened text, its solution would be -2 and not 2.
    dialog.EnterCell(dialog.RowOf("x"), TVarInfoDlg::ColGuess, "-1");
    dialog.EnterCell(dialog.RowOf("x"), TVarInfoDlg::ColUpper, "0");
    dialog.EnterCell(dialog.RowOf("x"), TVarInfoDlg::ColUnits, "m");
    dialog.accept();
  }
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qor_text_problem_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(file, std::ios::binary);
    out << "x^2 = 4\r\n";
  }
  ASSERT_TRUE(commands::ReadProblem(file.string(), neighbours_->Editor));
  std::filesystem::remove(file);
  ErrorNumber = 0;
  // ReadProblem has put the file's text in the editor, so it is compiled from there. Units, upper
  // limit and the root 2 together show that x starts from default settings.
  CompileAndSolve(false, commands::ProgramRunMode());
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Var("x").Units, "");
  EXPECT_EQ(Var("x").Upper, Infinity);
  EXPECT_NEAR(static_cast<double>(ValueOf("x")), 2.0, 1e-9);
}

TEST_F(SettingsDialogs, PreferencesOptionsAreTakenOnOkAndLeftOnCancel) {
  // The fixture does not restore Preferences, so the test keeps a copy and puts it back at its
  // end.
  const TPreferences saved = Preferences;
  Preferences.SetWord(TPreferences::OffAutosaveMinutes, 0);
  Preferences.SetWord(TPreferences::OffRecentFileCount, 0);
  Preferences.SetWarningsEnabled(true);
  // Counts calls of the function handed to the dialog. Cancel must not call it, and OK calls it
  // once.
  int applied = 0;
  {
    TPreferencesDlg dialog(nullptr, [&] { ++applied; });
    EXPECT_FALSE(dialog.AutosaveCB->isChecked());
    EXPECT_FALSE(dialog.FileListBox->isChecked());
    dialog.AutosaveCB->setChecked(true);
    dialog.MinuteEd->setValue(15);
    dialog.FileListBox->setChecked(true);
    dialog.WarningsB->setChecked(false);
    dialog.reject();
  }
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(Preferences.Word(TPreferences::OffAutosaveMinutes), 0);
  EXPECT_TRUE(Preferences.WarningsEnabled());
  {
    TPreferencesDlg dialog(nullptr, [&] { ++applied; });
    dialog.AutosaveCB->setChecked(true);
    dialog.MinuteEd->setValue(15);
    dialog.FileListBox->setChecked(true);
    dialog.WarningsB->setChecked(false);
    dialog.accept();
  }
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(Preferences.Word(TPreferences::OffAutosaveMinutes), 15);
  // Ticking the box is enough to store a count of 8; no number is typed for it.
  EXPECT_EQ(Preferences.Word(TPreferences::OffRecentFileCount), 8);
  EXPECT_FALSE(Preferences.WarningsEnabled());
  {
    // A ticked box with 0 minutes, or an unticked box with minutes, turns autosave off.
    TPreferencesDlg dialog(nullptr, [&] { ++applied; });
    EXPECT_TRUE(dialog.AutosaveCB->isChecked());
    EXPECT_EQ(dialog.MinuteEd->value(), 15);
    // The minutes still read 15, but with the box cleared OK stores 0, the one value that stands
    // for "off".
    dialog.AutosaveCB->setChecked(false);
    dialog.accept();
  }
  EXPECT_EQ(Preferences.Word(TPreferences::OffAutosaveMinutes), 0);
  Preferences = saved;
}

// Every page: an option changed in the dialog reaches the current preferences block on OK, the next
// dialog shows it again, and Store writes the block whole into the defaults file, whose record reads back
// into the same default block.
TEST_F(SettingsDialogs, PreferencesPagesTakeEffectAndRoundTripThroughTheBlock) {
  const TPreferences saved = Preferences;
  const TPreferences savedDefaults = DefaultPreferences;
  const std::vector<std::string> savedFolders = FolderList;
  const std::string savedProgramFolder = ProgramFolder;
  namespace prefs = commands::prefs;
  // One case of the table. change works the dialog's controls, taken tells whether the block has
  // the new values, and shown whether a new dialog displays them. For the folder cases taken
  // ignores its argument and looks at FolderList or FluidLibraryFolders, which lie outside the
  // block.
  struct Case {
    const char* page;
    std::function<void(TPreferencesDlg&)> change;
    std::function<bool(const TPreferences&)> taken;
    std::function<bool(TPreferencesDlg&)> shown;
  };
  // Block fields are addressed by byte offset and a word takes two bytes, so CommentColors + 2 is
  // the second comment colour and TextStyles + 10 the sixth word of the styles.
  const std::vector<Case> cases = {
      {"Options", [](TPreferencesDlg& d) { d.AllowEqualB->setChecked(true); d.SpeedbarCB->setChecked(false); },
       [](const TPreferences& p) { return p.Byte(prefs::AllowEqualInRoutines) == 1 && p.Byte(TPreferences::OffHideSpeedbar) == 1; },
       [](TPreferencesDlg& d) { return d.AllowEqualB->isChecked() && !d.SpeedbarCB->isChecked(); }},
      {"Options", [](TPreferencesDlg& d) { d.TableSumRowB->setChecked(true); d.LocalVarsB->setChecked(false); d.HideSolutionB->setChecked(true); },
       [](const TPreferences& p) { return p.Byte(TPreferences::OffTableSumRow) == 1 && p.Byte(TPreferences::OffShowRoutineValues) == 0 && p.Byte(prefs::HideSolutionAfterChange) == 1; },
       [](TPreferencesDlg& d) { return d.TableSumRowB->isChecked() && !d.LocalVarsB->isChecked() && d.HideSolutionB->isChecked(); }},
      {"General", [](TPreferencesDlg& d) { d.SFontBox->setCurrentIndex(3); d.SizeSBox->setCurrentIndex(4); d.SubscriptsB->setChecked(false); },
       [](const TPreferences& p) { return p.Word(prefs::ScreenFontIndex) == 3 && p.Word(prefs::ScreenFontSize) == 4 && p.Byte(TPreferences::OffDisplaySubscripts) == 0; },
       [](TPreferencesDlg& d) { return d.SFontBox->currentIndex() == 3 && d.SizeSBox->currentIndex() == 4 && !d.SubscriptsB->isChecked(); }},
      {"General", [](TPreferencesDlg& d) { d.CalculatedTableColorBox->setCurrentIndex(d.CalculatedTableColorBox->findData(12)); d.EnteredTableStyleBox->setCurrentIndex(2); },
       [](const TPreferences& p) { return p.Word(prefs::TextStyles + 10) == 12 && p.Word(prefs::TextStyles + 12) == 2; },
       [](TPreferencesDlg& d) { return d.CalculatedTableColorBox->currentData().toInt() == 12 && d.EnteredTableStyleBox->currentIndex() == 2; }},
      {"Equations", [](TPreferencesDlg& d) { d.CommentColorBox2->setCurrentIndex(d.CommentColorBox2->findData(3)); d.CommentStyleBox1->setCurrentIndex(2); d.WordwrapB->setChecked(true); d.ShowLineBreakB->setChecked(true); },
       [](const TPreferences& p) { return p.Word(prefs::CommentColors + 2) == 3 && p.Word(prefs::TextStyles) == 2 && p.Byte(prefs::WordWrapEquations) == 1 && p.Byte(prefs::ShowLineBreaks) == 1; },
       [](TPreferencesDlg& d) { return d.CommentColorBox2->currentData().toInt() == 3 && d.CommentStyleBox1->currentIndex() == 2 && d.ShowLineBreakB->isEnabled(); }},
      {"Equations", [](TPreferencesDlg& d) { d.FuncNamesBox->setCurrentIndex(2); d.KeywordBox->setCurrentIndex(1); d.UniformcaseB->setChecked(true); },
       [](const TPreferences& p) { return p.Byte(prefs::FunctionNameCase) == 2 && p.Byte(prefs::KeywordCase) == 1 && p.Byte(prefs::UniformVariableCase) == 1; },
       [](TPreferencesDlg& d) { return d.FuncNamesBox->currentIndex() == 2 && d.KeywordBox->currentIndex() == 1 && d.UniformcaseB->isChecked(); }},
      {"Printer", [](TPreferencesDlg& d) { d.PFontBox->setCurrentIndex(2); d.SizePBox->setCurrentIndex(5); d.PSpacingBox->setCurrentIndex(2); d.PCommentsBox2->setCurrentIndex(3); d.PCalcHiliteTableBox->setCurrentIndex(1); d.PrintIndentEqnsCB->setChecked(true); },
       [](const TPreferences& p) { return p.Word(prefs::PrinterFontIndex) == 2 && p.Word(prefs::PrinterFontSize) == 5 && p.Word(prefs::PrintLineSpacing) == 2 && p.Word(prefs::TextStyles + 6) == 3 && p.Word(prefs::PrintCalculatedStyle) == 1 && p.Byte(prefs::PrintIndentLines) == 1; },
       [](TPreferencesDlg& d) { return d.PSpacingBox->currentIndex() == 2 && d.PCommentsBox2->currentIndex() == 3 && d.PrintIndentEqnsCB->isChecked(); }},
      {"Plots", [](TPreferencesDlg& d) { d.PlotFontBox->setCurrentIndex(2); d.SpinSize->setValue(37); d.BoldBox->setChecked(true); d.ItalicBox->setChecked(false); },
       [](const TPreferences& p) {
         // The page has one set of font controls, but the block keeps four sets of index, size and
         // style. OK must write the same choice to each of them, at offsets 0, 2, 4 and 6.
         for (std::size_t slot = 0; slot < 4; ++slot)
           if (p.Word(prefs::PlotFontIndexes + 2 * slot) != 2 || p.Word(prefs::PlotFontSizes + 2 * slot) != 37 || p.Word(prefs::PlotFontStyles + 2 * slot) != 1) return false;
         return true; },
       [](TPreferencesDlg& d) { return d.PlotFontBox->currentIndex() == 2 && d.SpinSize->value() == 37 && d.BoldBox->isChecked(); }},
      {"Plots", [](TPreferencesDlg& d) { d.GridCheckBox->setChecked(false); d.GridColorBox->setCurrentIndex(d.GridColorBox->findData(4)); d.BorderThick->setChecked(true); d.SpinMajor->setValue(-7); d.SpinMinor->setValue(9); d.ResolutionBox->setCurrentIndex(3); d.ColorCB->setChecked(true); d.BitmapRB->setChecked(true); },
       [](const TPreferences& p) { return p.Word(prefs::GridLines) == -1 && p.Word(prefs::GridColor) == 4 && p.Byte(prefs::ThickBorder) == 1 && p.Word(prefs::MajorTickSize) == -7 && p.Word(prefs::MinorTickSize) == 9 && p.Word(prefs::CopyResolution) == 3 && p.Byte(prefs::CopyInColor) == 1 && p.Byte(TPreferences::OffClipboardCopyFormat) == 1; },
       [](TPreferencesDlg& d) { return !d.GridCheckBox->isChecked() && d.BorderThick->isChecked() && d.SpinMajor->value() == -7 && d.BitmapRB->isChecked(); }},
      {"Complex", [](TPreferencesDlg& d) { d.DoComplexBox->setChecked(true); d.JButton->setChecked(true); },
       [](const TPreferences& p) { return p.ComplexMode() && p.Byte(TPreferences::OffImaginaryJ) == 1 && ImaginaryUnit == "j" && MainModule->ComplexMode == 1; },
       [](TPreferencesDlg& d) { return d.DoComplexBox->isChecked() && d.JButton->isChecked(); }},
      {"Directories", [](TPreferencesDlg& d) { d.FolderEdit1->setText("/tmp/problems"); d.FolderEdit2->setText(QString()); d.FolderEdit3->setText("/tmp/macros"); },
       [](const TPreferences&) { return FolderList == std::vector<std::string>{"/tmp/problems", "", "/tmp/macros"}; },
       [](TPreferencesDlg& d) { return d.FolderEdit1->text() == "/tmp/problems" && d.FolderEdit3->text() == "/tmp/macros"; }},
      // The fluid-property library's folders: several separated by ";", blanks and empty ones dropped.
      {"Directories", [](TPreferencesDlg& d) { d.FluidLibraryEdit->setText(" /opt/fluids ; /srv/ref prop/ ;"); },
       [](const TPreferences&) { return FluidLibraryFolders == std::vector<std::string>{"/opt/fluids", "/srv/ref prop/"}; },
       [](TPreferencesDlg& d) { return d.FluidLibraryEdit->text() == "/opt/fluids;/srv/ref prop/"; }},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qor_prefs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Points the program folder at the test's own folder too, so that the check below can show that
  // Store writes no defaults file there.
  ProgramFolder = folder.string();
  // Store writes the user's own defaults, into the user's configuration folder (here one of the test's own)
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Copied to a string because setenv can invalidate the pointer from getenv. The optional keeps
  // "not set" apart from "set but empty", so the variable can be removed again at the end if it
  // was missing.
  const std::optional<std::string> savedConfig = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  // A compiled module has to exist, because the complex case looks at MainModule->ComplexMode.
  Solve("x = 2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Each case starts from the saved block, so a choice made by one page cannot make the check of
    // a later one succeed.
    Preferences = saved;
    UnitSettings = TUnitSettings{};
    commands::SetAngleUnit(UnitSettings, 1);  // radians: no question about the angle unit
    neighbours_->Log.clear();
    {
      // The same changes are made and cancelled before they are made and accepted, so one table
      // covers both ways out of the dialog.
      TPreferencesDlg dialog(nullptr, nullptr);
      c.change(dialog);
      dialog.reject();
    }
    EXPECT_EQ(Preferences, saved) << "Cancel changed the block";
    {
      TPreferencesDlg dialog(nullptr, nullptr);
      c.change(dialog);
      dialog.accept();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(c.taken(Preferences));
    // The log was cleared for this case, so the entry shows that the editor was told about its
    // font again, whichever page was changed.
    EXPECT_NE(std::find(neighbours_->Log.begin(), neighbours_->Log.end(), "Editor.SetFontInfo"), neighbours_->Log.end());
    {
      TPreferencesDlg dialog(nullptr, nullptr);
      EXPECT_TRUE(c.shown(dialog));
      // Store works from the dialog as opened, without OK, and copies the current block into the
      // defaults before the file is written.
      dialog.StoreClick();
    }
    EXPECT_EQ(DefaultPreferences, Preferences);
    EXPECT_FALSE(std::filesystem::exists(folder / "QOR.DFT"));
    std::ifstream in(folder / "config" / "qorvant" / "QOR.DFT", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The defaults in memory are put back to their old contents before the file's bytes are read,
    // so that the equality below can come from the record in the file and not from what Store left
    // in memory.
    DefaultPreferences = savedDefaults;
    std::uint8_t version = 0;
    ASSERT_TRUE(ReadDefaultsRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true, version));
    EXPECT_EQ(DefaultPreferences, Preferences);
    EXPECT_TRUE(c.taken(DefaultPreferences));
  }
  std::filesystem::remove_all(folder);
  if (savedConfig) ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  ProgramFolder = savedProgramFolder;
  Preferences = saved;
  DefaultPreferences = savedDefaults;
  FolderList = savedFolders;
  // Complex mode also lives outside the block, in ImaginaryUnit and the module, so restoring
  // Preferences is not enough. The restored block has to be applied as well, and after it is back
  // in place.
  commands::ApplyComplexPreferences(Preferences);
}

// Sizes are typed in inches (English) or centimetres (SI) and kept in pixels; a text that is not a number,
// or a size outside what the block keeps, is refused in place: the dialog stays open and nothing changes.
// The comment boxes of the Equations and Printer pages are labelled by the comments they style: the
// first by comments in braces or quotes, the second by those whose first character is "!".
TEST_F(SettingsDialogs, PreferencesCommentBoxesNameTheCommentsTheyStyle) {
  TPreferencesDlg dialog(nullptr, [] {});
  // Climbs from the box through its parents until it reaches a widget that a form layout knows as
  // a field with a label. A box with no such row gives an empty text, which fails the comparison.
  const auto label = [](QWidget* box) {
    // a box stands in its row itself or in a row widget with its colour box
    for (QWidget* w = box; w != nullptr; w = w->parentWidget())
      if (auto* form = qobject_cast<QFormLayout*>(w->parentWidget() != nullptr ? w->parentWidget()->layout() : nullptr))
        if (auto* text = qobject_cast<QLabel*>(form->labelForField(w))) return text->text();
    return QString();
  };
  for (QWidget* first : {static_cast<QWidget*>(dialog.CommentStyleBox1), static_cast<QWidget*>(dialog.PCommentsBox1)})
    EXPECT_EQ(label(first), QStringLiteral("{Comments} \"Comments\""));
  for (QWidget* second : {static_cast<QWidget*>(dialog.CommentStyleBox2), static_cast<QWidget*>(dialog.PCommentsBox2)})
    EXPECT_EQ(label(second), QStringLiteral("{!Comments} \"!Comments\""));
}

TEST_F(SettingsDialogs, PreferencesSizesConvertAndBadEntriesAreRefused) {
  const TPreferences saved = Preferences;
  namespace prefs = commands::prefs;
  struct Case {
    std::uint8_t system;
    const char* width;
    const char* tab;
    bool accepted;
    int pixels;
  };
  // At 96 pixels per inch a plot inch counts as 84 pixels: 3 inches give 252, and 3 cm give 3 /
  // 2.54 * 84 = 99.2, kept as 99. The case "3" with tab "x" has a good width, yet nothing of it
  // may be kept.
  const Case cases[] = {
      {1, "3", nullptr, true, 252}, {0, "3", nullptr, true, 99},   {1, "abc", nullptr, false, 0},
      {1, "0.5", nullptr, false, 0}, {1, "500", nullptr, false, 0}, {1, "3", "x", false, 0},
      {1, "3", "-1", false, 0},      {1, "3", "1", true, 252},     {1, nullptr, nullptr, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width ? c.width : "-") + " / " + (c.tab ? c.tab : "-"));
    Preferences = saved;
    // A block without plot size or tab width: untouched, both stay unset.
    Preferences.SetWord(prefs::TabWidth, 0);
    Preferences.SetWord(prefs::PlotWidth, 0);
    commands::SetUnitSystem(UnitSettings, c.system);
    const TPreferences before = Preferences;
    TPreferencesDlg dialog(nullptr, nullptr);
    // Fixed here so that the expected pixel counts do not depend on the screen the test runs on.
    dialog.PixelsPerInch = 96;
    if (c.width) dialog.PWidth->setText(c.width);
    if (c.tab) dialog.TabWidthEdit->setText(c.tab);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    if (!c.accepted) {
      // The whole block is compared, so a valid width stored before the bad tab width was noticed
      // would be caught.
      EXPECT_EQ(Preferences, before);
      continue;
    }
    EXPECT_EQ(Preferences.Word(prefs::PlotWidth), c.pixels);
    // An untouched tab width keeps "not set"; a typed inch is 96 pixels.
    EXPECT_EQ(Preferences.Word(prefs::TabWidth), c.tab ? 9600 : 0);
  }
  // The engine's conversions at 96 pixels per inch.
  EXPECT_EQ(commands::TabWidthText(commands::TabWidthOrDefault(0, false), 96, false), "0.20");
  // A stored 0 makes TabWidthOrDefault supply a default, shown as 0.20 inches or 0.50 cm depending
  // on the flag.
  EXPECT_EQ(commands::TabWidthText(commands::TabWidthOrDefault(0, true), 96, true), "0.50");
  EXPECT_EQ(commands::PlotSizeText(252, 96, false), "3.00");
  Preferences = saved;
  UnitSettings = TUnitSettings{};
}

// Complex algebra chosen while angles are in degrees asks whether to change to radians: Yes changes the
// angle unit, No keeps degrees; either way complex mode is on.
TEST_F(SettingsDialogs, PreferencesComplexModeOffersRadians) {
  const TPreferences saved = Preferences;
  Solve("x = 2");
  for (const int answer : {platform::ResultYes, platform::ResultNo}) {
    Preferences = saved;
    Preferences.SetComplexMode(false);
    UnitSettings = TUnitSettings{};
    // Degrees must be in force before OK, since the question is asked for them; the preferences
    // page test sets radians to avoid it.
    commands::SetAngleUnit(UnitSettings, 0);
    headless_->boxes.clear();
    headless_->scriptedAnswers = {answer};
    TPreferencesDlg dialog(nullptr, nullptr);
    dialog.DoComplexBox->setChecked(true);
    dialog.accept();
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, MessageTextOf(msg::UnitSettingAnglesUnit));
    EXPECT_EQ(UnitSettings.AngleUnit, answer == platform::ResultYes ? 1 : 0);
    EXPECT_TRUE(Preferences.ComplexMode());
    EXPECT_EQ(MainModule->ComplexMode, 1);
  }
  Preferences = saved;
  // Runs after the old block is back, so that the module and the imaginary unit return to the mode
  // from before the test.
  commands::ApplyComplexPreferences(Preferences);
  UnitSettings = TUnitSettings{};
}

}  // namespace
}  // namespace qor
