// The Format Selected Variables dialog: what it shows, what OK changes (the selected variables only, as
// far as the dialog changed them), Cancel, and the undo of the last action.
#include "results/format_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QApplication>

#include "core/display_attributes.h"
#include "dialog_test_support.h"

namespace qor::results {
namespace {

// Runs the format dialog's logic mostly without showing it: a test solves a small problem, gives
// the variables known formats, marks some as selected, edits the controls and calls OKBtnClick.
// The dialog takes its target from VarIndex, or from RoutineNo with LocalVar, so these must be set
// before FormActivate loads the controls. OK writes the edited variable, passes what changed on to
// the other selected ones and leaves the old values in undo_, which ExchangeFormatUndo swaps with
// the current ones.
class FormatDialogTest : public DialogTest {
 protected:
  // The selection is kept in the sign of the display code: 214 becomes -214. Setup stores a plain
  // code and so wipes the mark, which is why Select has to come after it.
  static void Select(const std::string& name) {
    TVariableInfo* v = Var(name);
    v->DisplayFormatCode = SelectedCode(v->DisplayFormatCode, true);
  }
  static void Setup(const std::string& name, TNumberFormat format, const std::string& units, std::int16_t code) {
    TVariableInfo* v = Var(name);
    v->Format = format;
    v->Units = units;
    v->DisplayFormatCode = code;
  }
  // The dialogs fill this list on OK, and the tests then hand the same list to ExchangeFormatUndo.
  TFormatUndoList undo_;
};

TEST_F(FormatDialogTest, OnlyWhatChangedReachesTheOtherSelectedVariables) {
  ASSERT_EQ(Solve("a = 1\r\nb = 2\r\nc = 3\r\nd = 4"), 0);
  // Each variable gets a different format, unit and code, so that a field copied by mistake shows
  // up.
  Setup("a", {StyleFixed, 2}, "kPa", 1);
  Setup("b", {StyleExponential, 4}, "m", 3);
  Setup("c", {StyleAutomatic, 3}, "", 2);
  Setup("d", {StyleFixed, 1}, "K", 1);
  for (const char* name : {"a", "b", "c"}) Select(name);
  // Marks the equations as already checked, so that the reset to -9 by OK can be seen later.
  for (const auto& unit : ModuleList)
    for (TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get()) e->UnitCheckResult = 1;

  TFormatSolnDlg dialog(nullptr, undo_);
  dialog.VarIndex = Index("a");
  dialog.FormActivate();
  EXPECT_EQ(Var("a")->DisplayFormatCode, 1);  // no longer marked selected
  EXPECT_EQ(dialog.Unitstr->text(), QStringLiteral("kPa"));
  EXPECT_EQ(dialog.Stylebox->text(), QStringLiteral("Fixed decimal"));
  EXPECT_EQ(dialog.DigitBox->text(), QStringLiteral("2"));
  EXPECT_EQ(dialog.HiliteBox->text(), QStringLiteral("Normal"));
  // Only the colours change.
  dialog.FColorBox->setCurrentIndex(2);
  dialog.BColorBox->setCurrentIndex(1);
  dialog.OKBtnClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The fixture's SetUp had set this to true.
  EXPECT_FALSE(ProblemUnchanged);

  const std::int32_t red_on_yellow = PackDisplayFormatCode(2, 1, HighlightNormal, 0);
  EXPECT_EQ(Var("a")->DisplayFormatCode, red_on_yellow);
  EXPECT_EQ(Var("a")->Format, (TNumberFormat{StyleFixed, 2}));
  // b and c keep their own units and formats and take the new code, no longer selected.
  EXPECT_EQ(Var("b")->DisplayFormatCode, red_on_yellow);
  EXPECT_EQ(Var("b")->Format, (TNumberFormat{StyleExponential, 4}));
  EXPECT_EQ(Var("b")->Units, "m");
  EXPECT_EQ(Var("c")->DisplayFormatCode, red_on_yellow);
  EXPECT_EQ(Var("c")->Format, (TNumberFormat{StyleAutomatic, 3}));
  EXPECT_EQ(Var("c")->Units, "");
  // d was not selected.
  EXPECT_EQ(Var("d")->DisplayFormatCode, 1);
  EXPECT_EQ(Var("d")->Units, "K");
  // The unit check is made pending again even though only colours were changed.
  for (TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    EXPECT_EQ(e->UnitCheckResult, -9);

  // Undo restores every variable the action changed; a second undo applies it again.
  ASSERT_EQ(undo_.size(), 3u);
  ExchangeFormatUndo(undo_);
  EXPECT_EQ(Var("a")->DisplayFormatCode, 1);
  EXPECT_EQ(Var("b")->DisplayFormatCode, 3);
  EXPECT_EQ(Var("c")->DisplayFormatCode, 2);
  EXPECT_EQ(Var("b")->Units, "m");
  // The first exchange left the replaced values in the records, which is why the same call works
  // as a redo.
  ExchangeFormatUndo(undo_);
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(Var(name)->DisplayFormatCode, red_on_yellow) << name;
}

TEST_F(FormatDialogTest, ChangedUnitsAndFormatReachTheOtherSelectedVariables) {
  ASSERT_EQ(Solve("a = 1\r\nb = 2"), 0);
  Setup("a", {StyleFixed, 2}, "kPa", 1);
  // A code unlike that of a shows whether b really keeps its own.
  Setup("b", {StyleExponential, 4}, "m", 214);
  Select("b");
  TFormatSolnDlg dialog(nullptr, undo_);
  dialog.VarIndex = Index("a");
  dialog.FormActivate();
  dialog.Unitstr->setText(QStringLiteral("bar"));
  dialog.ChooseDigits(3);  // the digits alone carry the whole format
  dialog.OKBtnClick();
  EXPECT_EQ(Var("b")->Units, "bar");
  // Units passed on by the dialog count as entered by the user, not as derived automatically.
  EXPECT_EQ(Var("b")->UnitsAutomatic, 0);
  // One changed digit count replaces the whole format: b goes from exponential with 4 digits to
  // a's fixed style with 3.
  EXPECT_EQ(Var("b")->Format, (TNumberFormat{StyleFixed, 3}));
  // The code did not change in the dialog: b keeps its own, still marked selected for the caller's
  // unselect.
  EXPECT_EQ(Var("b")->DisplayFormatCode, -214);
  EXPECT_EQ(Var("a")->Units, "bar");
}

TEST_F(FormatDialogTest, CancelChangesNothing) {
  ASSERT_EQ(Solve("a = 1\r\nb = 2"), 0);
  Setup("a", {StyleFixed, 2}, "kPa", 1);
  Select("b");
  // An entry from an earlier action, which a cancelled dialog must leave in place so that the
  // action can still be undone.
  undo_.push_back({MainModule, Index("b"), 0, 7, {StyleFixed, 1}, "x"});
  // The runner takes the place of exec(): it receives the dialog that OpenFormatDialog has set up,
  // edits it and returns its result. The fixture's TearDown removes it again.
  SetModalDialogRunner([](QDialog& d) {
    auto& dialog = static_cast<TFormatSolnDlg&>(d);
    dialog.Unitstr->setText(QStringLiteral("bar"));
    dialog.ChooseHighlight(HighlightBold);
    dialog.reject();
    return dialog.result();
  });
  EXPECT_EQ(OpenFormatDialog(nullptr, undo_, MainModule, Index("a"), 0, nullptr), QDialog::Rejected);
  EXPECT_EQ(Var("a")->Units, "kPa");
  EXPECT_EQ(Var("a")->DisplayFormatCode, 1);
  // The selection mark survives a cancel, so b still has the negated code.
  EXPECT_EQ(Var("b")->DisplayFormatCode, -1);
  ASSERT_EQ(undo_.size(), 1u);
  EXPECT_EQ(undo_[0].Code, 7);
  EXPECT_TRUE(ProblemUnchanged);
}

TEST_F(FormatDialogTest, PanelsFollowStyleAndHighlight) {
  ASSERT_EQ(Solve("a = 1\r\ns$ = 'text'"), 0);
  struct Case {
    std::uint8_t style;
    std::int32_t highlight;
    const char* styleText;
    bool styleEnabled, digitsEnabled, complexEnabled;
  };
  Preferences.SetComplexMode(false);
  // Digits can be chosen for the fixed and exponential styles only, and a string variable allows
  // neither style nor digits. The last row shows that the hidden highlight overrides the style,
  // since fixed alone would enable both boxes.
  const Case cases[] = {
      {StyleFixed, HighlightNormal, "Fixed decimal", true, true, false},
      {StyleExponential, HighlightBold, "Exponential", true, true, false},
      {StyleAutomatic, HighlightBox, "Auto format", true, false, false},
      {StyleString, HighlightNormal, "String Var", false, false, false},
      {StyleFixed, HighlightHidden, "Fixed decimal", false, false, false},  // hidden greys out all
  };
  for (const Case& c : cases) {
    Setup("a", {c.style, 2}, "", static_cast<std::int16_t>(PackDisplayFormatCode(0, 0, c.highlight, 0)));
    TFormatSolnDlg dialog(nullptr, undo_);
    dialog.VarIndex = Index("a");
    dialog.FormActivate();
    EXPECT_EQ(dialog.Stylebox->text(), QString::fromLatin1(c.styleText));
    EXPECT_EQ(dialog.Stylebox->isEnabled(), c.styleEnabled) << c.styleText << c.highlight;
    EXPECT_EQ(dialog.DigitBox->isEnabled(), c.digitsEnabled) << c.styleText << c.highlight;
    EXPECT_EQ(dialog.ComplexStyleBox->isEnabled(), c.complexEnabled);
    EXPECT_EQ(dialog.FormatLabel->isEnabled(), c.highlight != HighlightHidden);
    EXPECT_TRUE(dialog.ComplexStyleBox->isHidden());  // complex mode off
  }
  // The menus: choosing from them edits the state, and the current value is checked on showing.
  TFormatSolnDlg dialog(nullptr, undo_);
  // The variable is changed after the dialog is constructed, which works because the values are
  // read in FormActivate.
  Setup("a", {StyleFixed, 2}, "", 1);
  dialog.VarIndex = Index("a");
  dialog.FormActivate();
  dialog.StylePopUp->actions()[2]->trigger();  // Exponential
  EXPECT_EQ(dialog.Style, StyleExponential);
  EXPECT_EQ(dialog.Stylebox->text(), QStringLiteral("Exponential"));
  dialog.HilitePopup->actions()[5]->trigger();  // Hidden (after the separator)
  EXPECT_EQ(dialog.Highlight, HighlightHidden);
  EXPECT_EQ(dialog.HiliteBox->text(), QStringLiteral("Hidden"));
  EXPECT_FALSE(dialog.DigitBox->isEnabled());
  // The digit box is greyed by the hidden highlight, but an action triggered directly still sets
  // the number.
  dialog.DigitPopUp->actions()[7]->trigger();
  EXPECT_EQ(dialog.DigitBox->text(), QStringLiteral("7"));
  // Emitting the signal updates the check marks without opening the menu.
  Q_EMIT dialog.ComplexStylePopUp->aboutToShow();
  EXPECT_TRUE(dialog.ComplexStylePopUp->actions()[0]->isChecked());
}

// A string variable has the string style: its greyed Format boxes open no menu, and OK gives a string
// variable no number format, neither the one clicked nor one selected with a variable whose format the
// dialog changed.
TEST_F(FormatDialogTest, AStringVariableTakesNoNumberStyle) {
  ASSERT_EQ(Solve("a = 1\r\ns$ = 'text'"), 0);
  {
    TFormatSolnDlg dialog(nullptr, undo_);
    dialog.VarIndex = Index("s$");
    dialog.FormActivate();
    dialog.show();
    EXPECT_EQ(dialog.Stylebox->text(), QStringLiteral("String Var"));
    EXPECT_FALSE(dialog.Stylebox->isEnabled());
    for (QLabel* box : {dialog.Stylebox, dialog.DigitBox}) {
      // The press is sent straight to the label, so the test does not depend on real mouse input
      // reaching a greyed box.
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(box, &press);
      EXPECT_FALSE(dialog.StylePopUp->isVisible());
      EXPECT_FALSE(dialog.DigitPopUp->isVisible());
      // Closing both menus keeps one box's press from affecting the check of the next.
      dialog.StylePopUp->hide();
      dialog.DigitPopUp->hide();
    }
    // OK without any edit must leave the string style as it is.
    dialog.OKBtnClick();
    EXPECT_EQ(Var("s$")->Format.Style, StyleString);
  }
  // The automatic style makes the later choice of fixed a real change, which would otherwise be
  // passed on to the selected s$.
  Setup("a", {StyleAutomatic, 3}, "", 1);
  Select("s$");
  TFormatSolnDlg dialog(nullptr, undo_);
  dialog.VarIndex = Index("a");
  dialog.FormActivate();
  dialog.ChooseStyle(StyleFixed);
  dialog.OKBtnClick();
  EXPECT_EQ(Var("a")->Format.Style, StyleFixed);
  EXPECT_EQ(Var("s$")->Format.Style, StyleString);
}

TEST_F(FormatDialogTest, ComplexModeOffersTheComplexStyleAndFormatsThePartner) {
  ASSERT_EQ(Solve("$COMPLEX ON\r\nz = 3 + 4*i"), 0);
  // The complex z is held as two variables, and the dialog is opened on its real part.
  const std::int32_t real = Index("z_r");
  ASSERT_GT(real, 0);
  TVariableInfo* v = MainModule->Variable(real);
  ASSERT_NE(v->PartnerIndex, 0);
  TFormatSolnDlg dialog(nullptr, undo_);
  dialog.VarIndex = real;
  dialog.FormActivate();
  EXPECT_FALSE(dialog.ComplexStyleBox->isHidden());
  EXPECT_TRUE(dialog.ComplexStyleBox->isEnabled());
  EXPECT_EQ(dialog.ComplexStyleBox->text(), QStringLiteral("Rectangular"));
  dialog.ChooseComplexStyle(ComplexPolarDegrees);
  EXPECT_EQ(dialog.ComplexStyleBox->text(), QStringLiteral("Polar (deg)"));
  dialog.ChooseStyle(StyleFixed);
  dialog.OKBtnClick();
  // The imaginary part was not selected; it is reached through PartnerIndex and takes the same
  // style, so the pair stays consistent.
  const TVariableInfo* partner = MainModule->Variable(v->PartnerIndex);
  EXPECT_EQ(HighlightOfCode(partner->DisplayFormatCode), HighlightNormal);
  EXPECT_EQ(UnpackDisplayFormatCode(partner->DisplayFormatCode).ComplexStyle, ComplexPolarDegrees);
  EXPECT_EQ(partner->Format.Style, StyleFixed);
}

TEST_F(FormatDialogTest, LocalsOfARoutine) {
  ASSERT_EQ(Solve("FUNCTION f(x)\r\n  y := 2*x\r\n  z := y + 1\r\n  f := z\r\nEND\r\nq = f(3)"), 0);
  std::int32_t k = 0;
  // Routines are numbered from 1, so k = 0 after the loop means that f was not found.
  for (std::int32_t r = 1; r <= RoutineCount; ++r)
    if (RoutineTable[static_cast<std::size_t>(r)]->Name == "f") k = r;
  ASSERT_GT(k, 0);
  TRoutineRecord& routine = *RoutineTable[static_cast<std::size_t>(k)];
  TLocalVariable* y = nullptr;
  TLocalVariable* z = nullptr;
  for (TLocalVariable* l = routine.FirstLocal.get(); l != nullptr; l = l->Next.get()) {
    if (l->Name == "y") y = l;
    if (l->Name == "z") z = l;
  }
  ASSERT_NE(y, nullptr);
  ASSERT_NE(z, nullptr);
  y->Units = "m";
  // Locals carry a separate Selected flag, where the main program's variables use the sign of
  // their code.
  y->Selected = 1;
  z->Selected = 1;
  // Keeps whatever units z has after solving, to compare with after the undo.
  const std::string zUnits = z->Units;
  TFormatSolnDlg dialog(nullptr, undo_);
  // A local is addressed by its routine's number and a pointer to its record, in place of
  // VarIndex.
  dialog.RoutineNo = k;
  dialog.LocalVar = y;
  dialog.FormActivate();
  EXPECT_TRUE(dialog.ComplexStyleBox->isHidden());
  EXPECT_EQ(dialog.Unitstr->text(), QStringLiteral("m"));
  dialog.Unitstr->setText(QStringLiteral("ft"));
  dialog.ChooseHighlight(HighlightUnderline);
  dialog.OKBtnClick();
  // The new units and highlight reach z as well, because it was selected along with y.
  for (TLocalVariable* l : {y, z}) {
    EXPECT_EQ(l->Units, "ft");
    EXPECT_EQ(l->UnitsUnset, 0);
    EXPECT_EQ(l->KeptFlag, 1);
    EXPECT_EQ(l->DisplayFormatCode, PackDisplayFormatCode(0, 0, HighlightUnderline, 0));
  }
  // The pending unit check is set on the routine's own statements here, as it is on the main
  // program's equations for its variables.
  for (TEquationRecord* e = routine.FirstStatement.get(); e != nullptr; e = e->Next.get())
    EXPECT_EQ(e->UnitCheckResult, -9);
  ASSERT_EQ(undo_.size(), 2u);
  ExchangeFormatUndo(undo_);
  EXPECT_EQ(y->Units, "m");
  EXPECT_EQ(z->Units, zUnits);
  // The test gave y no code, so 1 is the one it had when the dialog opened.
  EXPECT_EQ(y->DisplayFormatCode, 1);
  ExchangeFormatUndo(undo_);
  EXPECT_EQ(y->Units, "ft");
}

// Each record points to something that does not exist: a unit that is not in ModuleList, a routine
// number past RoutineCount and a variable index past VariableCount. The exchange has to check all
// three before it follows them.
TEST_F(FormatDialogTest, UndoSkipsUnitsAndLocalsThatAreGone) {
  ASSERT_EQ(Solve("a = 1"), 0);
  TModuleRecord gone;
  undo_.push_back({&gone, 1, 0, 5, {StyleFixed, 1}, "x"});
  undo_.push_back({nullptr, 1, RoutineCount + 1, 5, {StyleFixed, 1}, "x"});
  undo_.push_back({MainModule, MainModule->VariableCount + 1, 0, 5, {StyleFixed, 1}, "x"});
  ExchangeFormatUndo(undo_);
  // A record that was applied would now hold the code it replaced; the unchanged 5 shows that it
  // was skipped.
  for (const TFormatUndoRecord& entry : undo_) EXPECT_EQ(entry.Code, 5);
}

}  // namespace
}  // namespace qor::results
