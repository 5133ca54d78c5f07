// The units dialog for routine variables: rows, array rows, what OK stores and when the problem counts
// as changed.
#include "window_kit/units_dialog.h"

#include <QTableWidget>

#include "dialog_test_support.h"

namespace qor::results {
namespace {

// Fixture for the units dialog: each test first solves a small problem with one PROCEDURE, then
// hands the dialog entries that refer either to a local of that routine or to a variable of the
// main program.
class UnitsDialogTest : public DialogTest {
 protected:
  // Routine "p" of the problem and its locals by name.
  void SolveWithProcedure() {
    // With x = 3 the locals become v[1] = 3, v[2] = 6 and w = 9, so the call returns r = 9 and s =
    // 6. The two v elements give the tests an array, while r and s are main variables.
    ASSERT_EQ(Solve("PROCEDURE p(x : a, b)\r\n  v[1] := x\r\n  v[2] := 2*x\r\n  w := v[1] + v[2]\r\n  a := w\r\n  b := v[2]\r\n"
          "END\r\nCALL p(3 : r, s)"), 0);
    // Routine numbers start at 1, which leaves 0 in routine_ to mean that "p" was not found.
    for (std::int32_t k = 1; k <= RoutineCount; ++k)
      if (RoutineTable[static_cast<std::size_t>(k)]->Name == "p") routine_ = k;
    ASSERT_GT(routine_, 0);
  }
  // Needs routine_ from SolveWithProcedure. The match is exact, including case and the array
  // index, and the pointer returned still belongs to the routine's list.
  TLocalVariable* Local(const std::string& name) {
    for (TLocalVariable* l = RoutineTable[static_cast<std::size_t>(routine_)]->FirstLocal.get(); l != nullptr;
         l = l->Next.get())
      if (l->Name == name) return l;
    return nullptr;
  }
  std::int32_t routine_ = 0;
};

TEST_F(UnitsDialogTest, NoRowsClosesAtOnce) {
  SolveWithProcedure();
  bool shown = false;
  // The runner would answer Accepted, so the Rejected expected below can only come from a dialog
  // that never ran.
  SetModalDialogRunner([&shown](QDialog&) {
    shown = true;
    return static_cast<int>(QDialog::Accepted);
  });
  TFuncProcUnits dialog(nullptr);
  dialog.RoutineNo = routine_;
  EXPECT_EQ(ShowUnitsDialog(dialog), QDialog::Rejected);
  EXPECT_FALSE(shown);
}

TEST_F(UnitsDialogTest, RowsShowNamesAndUnitsAndAnArrayRowSetsEveryElement) {
  SolveWithProcedure();
  ASSERT_NE(Local("v[1]"), nullptr);
  ASSERT_NE(Local("v[2]"), nullptr);
  Local("w")->Units = "m";
  Var("r")->Units = "kg";
  TFuncProcUnits dialog(nullptr);
  dialog.RoutineNo = routine_;
  dialog.setWindowTitle(QStringLiteral("w:=v[1]+v[2]"));
  EXPECT_TRUE(dialog.AddEntry("w", 0, Local("w")));
  // One element stands for the whole array here; OK later writes the row's units to v[2] as well
  // as v[1].
  EXPECT_TRUE(dialog.AddEntry("V[ ]", 0, Local("v[1]")));
  EXPECT_FALSE(dialog.AddEntry("W", 0, Local("w")));  // already present
  // A main variable is given by its index with a null local; a routine variable is given by 0 and
  // its pointer.
  EXPECT_TRUE(dialog.AddEntry("r", Index("r"), nullptr));
  dialog.FormActivate();
  // three entries: four rows, no scroll bar, a smaller grid
  ASSERT_EQ(dialog.Grid->rowCount(), 4);
  EXPECT_EQ(dialog.Grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(dialog.Grid->height(), 129 - (24 + 1));
  EXPECT_EQ(dialog.Grid->width(), 357 - 18);
  EXPECT_EQ(dialog.Grid->item(0, 0)->text(), QStringLiteral("VARIABLE"));
  EXPECT_EQ(dialog.Grid->item(0, 1)->text(), QStringLiteral("UNITS"));
  // The rows are sorted without regard to case, not kept in the order added (w, V[ ], r). Plain
  // character order would put "V[ ]" before "r".
  const char* names[] = {"r", "V[ ]", "w"};
  const char* units[] = {"kg", "", "m"};
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(dialog.Grid->item(r, 0)->text(), QString::fromLatin1(names[r - 1]));
    EXPECT_EQ(dialog.Grid->item(r, 1)->text(), QString::fromLatin1(units[r - 1]));
    EXPECT_FALSE(dialog.Grid->item(r, 0)->flags() & Qt::ItemIsSelectable);
  }
  EXPECT_EQ(dialog.Grid->currentRow(), 1);
  EXPECT_EQ(dialog.Grid->currentColumn(), 1);

  // Only rows 1 and 2 are edited; row 3 stays as it was, so w must still have "m" after OK.
  dialog.Grid->item(1, 1)->setText(QStringLiteral("lbm"));
  dialog.Grid->item(2, 1)->setText(QStringLiteral("ft"));
  dialog.OKBtnClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Var("r")->Units, "lbm");
  for (const char* element : {"v[1]", "v[2]"}) {
    EXPECT_EQ(Local(element)->Units, "ft") << element;
    EXPECT_EQ(Local(element)->UnitsUnset, 0) << element;
    EXPECT_EQ(Local(element)->KeptFlag, 1) << element;
  }
  EXPECT_EQ(Local("w")->Units, "m");
  EXPECT_FALSE(ProblemUnchanged);
}

TEST_F(UnitsDialogTest, UnchangedUnitsLeaveTheProblemUnchanged) {
  SolveWithProcedure();
  Local("w")->Units = "m";
  // Cleared beforehand so that the last check shows whether OK touched a variable whose units did
  // not change.
  Local("w")->KeptFlag = 0;
  TFuncProcUnits dialog(nullptr);
  dialog.RoutineNo = routine_;
  dialog.AddEntry("w", 0, Local("w"));
  dialog.AddEntry("r", Index("r"), nullptr);
  dialog.AddEntry("gone", MainModule->VariableCount + 5, nullptr);  // beyond the variables: an empty row
  SetModalDialogRunner([](QDialog& d) {
    auto& units = static_cast<TFuncProcUnits&>(d);
    // The entry past the last variable takes the first row with a blank name, and OK has to cope
    // with it without marking the problem as changed.
    EXPECT_EQ(units.Grid->item(1, 0)->text(), QString());
    units.OKBtnClick();
    return units.result();
  });
  EXPECT_EQ(ShowUnitsDialog(dialog), QDialog::Accepted);
  EXPECT_TRUE(ProblemUnchanged);
  EXPECT_EQ(Local("w")->KeptFlag, 0);
}

TEST_F(UnitsDialogTest, CancelChangesNothing) {
  SolveWithProcedure();
  const std::string before = Local("w")->Units;
  TFuncProcUnits dialog(nullptr);
  dialog.RoutineNo = routine_;
  dialog.AddEntry("w", 0, Local("w"));
  SetModalDialogRunner([](QDialog& d) {
    auto& units = static_cast<TFuncProcUnits&>(d);
    // The new text is only in the grid cell at this point; rejecting the dialog must drop it
    // before it reaches the variable.
    units.Grid->item(1, 1)->setText(QStringLiteral("s"));
    units.reject();
    return units.result();
  });
  EXPECT_EQ(ShowUnitsDialog(dialog), QDialog::Rejected);
  EXPECT_EQ(Local("w")->Units, before);
  EXPECT_TRUE(ProblemUnchanged);
}

}  // namespace
}  // namespace qor::results
