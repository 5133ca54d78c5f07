// Variable Information: the guess, limits, display format and units of the variables of a program unit,
// edited in place with a copy of every record taken at opening that Cancel puts back.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include <QDialog>

#include "commands/settings_changes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qor::settings_dialogs {

class TVarInfoDlg : public QDialog {
  Q_OBJECT
 public:
  // skipArraysRebuild: opened by a command that rebuilds nothing after OK (the Min/Max bounds).
  explicit TVarInfoDlg(QWidget* parent, bool skipArraysRebuild = false);

  enum TColumn { ColName = 0, ColGuess = 1, ColLower = 2, ColUpper = 3, ColStyle = 4, ColDigits = 5, ColShow = 6, ColUnits = 7 };

  // What typing the text into a cell does; false when the entry was refused (the cell shows the old value).
  bool EnterCell(int row, int column, const std::string& text);
  // The display format of a row (the style and digit menus) and its highlight (0 hidden .. 4 boxed).
  void SetRowStyle(int row, std::uint8_t style);
  void SetRowDigits(int row, int digits);
  void SetRowHighlight(int row, int highlight);
  // The row that shows a variable (upper-case name or, for a collapsed array, its base + "[]"); -1.
  int RowOf(const std::string& name) const;
  // The name shown in a row: a name typed there that OK has not renamed yet, else the variable's own.
  std::string RowName(int row) const;
  std::int32_t VariableOfRow(int row) const;
  bool HasPendingCell() const { return pendingRow_ >= 0; }
  // Reads a .VAR file into the selected unit (the Open button without its file dialog).
  bool OpenVarInfoFile(const std::string& name);
  // Writes the selected unit's variables into a .VAR file, merging with its lines (the Save button).
  bool SaveVarInfoFile(const std::string& name);

  // Set by a caller that lists the variables of a block only: OK leaves the Solution and Residuals
  // windows open.
  bool BlockMode = false;
  // Lists only the variables given (numbers in unit, in their order, each once) of that program unit,
  // which the unit box then keeps: the variables of one equation. Sets BlockMode.
  void ShowOnly(TModuleRecord* unit, const std::vector<std::int32_t>& variables);
  // The problem's file name (the first line of a .VAR file written for a .QOR problem).
  std::string ProblemFile;

  QTableWidget* Grid = nullptr;
  QComboBox* BlocksBox = nullptr;
  QCheckBox* ShowStringsCB = nullptr;
  QCheckBox* ShowArraysCB = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* UpdateBtn = nullptr;
  QPushButton* OpenBtn = nullptr;
  QPushButton* SaveBtn = nullptr;

  // True while the right mouse button holds the Guess column in value display: the column is headed
  // "Value" and shows each variable's current value in its format.
  bool ShowValues() const { return showValues_; }
  void SetShowValues(bool on);

 public:
  void accept() override;
  void reject() override;

 private:
  TModuleRecord* Unit() const;
  TVariableInfo* RowVariable(int row) const;
  bool RowIsCollapsedArray(int row) const;
  void BlocksBoxChange();
  void BuildRows();
  void FillRow(int row);
  void CellChanged(int row, int column);
  // The Guess cell of a row: the guess (or the variable that supplies it), or the value in value display.
  void FillGuessCell(int row);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The rows showed collapsed arrays: changes of an array's row reach every element.
  void SpreadCollapsedRows(bool collapsed);
  const TVariableInfo* SnapshotOf(std::int32_t k) const;
  // The renames typed into the name column, done at OK: false when one was refused (the dialog stays).
  bool CommitRenames();
  void OpenClick();
  void SaveClick();

  std::vector<commands::TVariableSnapshot> snapshots_;
  std::vector<std::int32_t> rows_;
  int pendingRow_ = -1, pendingColumn_ = -1;
  bool filling_ = false;
  // Names typed into the Variable column, by unit and variable number, until OK renames them.
  std::map<std::pair<const TModuleRecord*, std::int32_t>, std::string> typedNames_;
  bool skipArraysRebuild_ = false;
  // ShowOnly's unit and variables (onlyUnit_ nullptr: every variable of the chosen unit)
  TModuleRecord* onlyUnit_ = nullptr;
  std::vector<std::int32_t> only_;
  bool showValues_ = false;
};


}  // namespace qor::settings_dialogs
