// Default Variable Information: the guess, limits, display format and units that a new variable takes
// from its initial letter, one row for each letter A to Z. The dialog edits the defaults in place; OK
// gives the rows that changed to the variables that exist and records DEFVARINFO lines, Cancel puts the
// table back as it was, Store writes the table to a .DVI file and Load reads one.
#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

#include "core/problem_model.h"

class QPushButton;
class QTableWidget;

namespace qor::settings_dialogs {

class TDVarInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDVarInfoDlg(QWidget* parent);

  enum TColumn { ColLetter = 0, ColGuess = 1, ColLower = 2, ColUpper = 3, ColStyle = 4, ColDigits = 5, ColUnits = 6 };

  // Typing text into a cell of row (0 = A); false when the entry was refused (a text that is no number
  // leaves the cell pending, limits that do not hold the guess are refused with their message).
  bool EnterCell(int row, int column, const std::string& text);
  // The style and digit menus of a row.
  void SetRowStyle(int row, std::uint8_t style);
  void SetRowDigits(int row, int digits);
  bool HasPendingCell() const { return pendingRow_ >= 0; }
  // Store and Load without their file dialogs: true when the file was written (the dialog then closes
  // with OK) or read (the grid shows the rows read).
  bool StoreFile(const std::string& name);
  bool LoadFile(const std::string& name);

  QTableWidget* Grid = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *StoreBtn = nullptr, *LoadBtn = nullptr;

  void accept() override;
  void reject() override;

 private:
  void FillRow(int row);
  void CellChanged(int row, int column);
  void CellPressed(int row, int column);
  // The rows that changed reach the variables; the DEFVARINFO lines are recorded. False with a pending cell.
  bool Apply();
  void Finish();
  void StoreClick();
  void LoadClick();

  TDefaultVarInfoBlock snapshot_;
  int pendingRow_ = -1, pendingColumn_ = -1;
  bool filling_ = false;
};

}  // namespace qor::settings_dialogs
