// The units dialog for routine variables: a two-column grid of the variables of one statement of a
// FUNCTION or PROCEDURE with their units, where the user types the units. A local array is one row for
// all its elements; a local that stands for a main-program variable sets that variable's units.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "core/problem_model.h"

class QPushButton;
class QTableWidget;

namespace qor::results {

// One row: the name as shown and what it stands for.
struct TUnitsEntry {
  std::string Text;
  std::int32_t MainIndex = 0;       // > 0: variable MainIndex of MainModule
  TLocalVariable* Local = nullptr;  // else a local of the dialog's routine
};

class TFuncProcUnits : public QDialog {
  Q_OBJECT
 public:
  explicit TFuncProcUnits(QWidget* parent);

  // Set by the caller: the routine's number k in RoutineTable, the caption (the statement's text) and
  // the entries.
  std::int32_t RoutineNo = 0;
  // Adds a row in sorted place (names compared without regard to case); a name already present is
  // skipped (false).
  bool AddEntry(const std::string& text, std::int32_t mainIndex, TLocalVariable* local);
  // The rows, sorted.
  const std::vector<TUnitsEntry>& Entries() const { return entries_; }

  QTableWidget* Grid;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // Fills the grid; with no entries the dialog is done at once, cancelled (Empty() is then true).
  void FormActivate();
  bool Empty() const { return entries_.empty(); }
  // OK: the units of every row are stored, then the dialog closes accepted.
  void OKBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<TUnitsEntry> entries_;
  bool activated_ = false;
};

// Fills the caller's dialog, shows it modally unless it has no rows, and returns the modal result
// (Rejected at once for no rows).
int ShowUnitsDialog(TFuncProcUnits& dialog);

}  // namespace qor::results
