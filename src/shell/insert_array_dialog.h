// Insert/Modify Array: a grid of the values of a one- or two-dimensional array, written into the Equations
// window as a marked block of assignment equations (shell/array_block.h). Opened on an array that has
// such a block, it shows the values its equations set and replaces the block.
#pragma once

#include <QDialog>

#include <string>

#include "commands/command_registry.h"

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qor::shell {

class TQOR_D;

class TInsertArrayDlg : public QDialog {
 public:
  TInsertArrayDlg(QWidget* parent, std::string equationsText);
  // The Equations text with the block written (valid after OK).
  const std::string& ResultText() const { return result_; }
  QComboBox* ArrayNameList() const { return names_; }
  QSpinBox* RowEdit() const { return rows_; }
  QSpinBox* ColEdit() const { return columns_; }
  QTableWidget* Grid() const { return grid_; }
  // Loads the values of the array of that name from the variables of the unit the last calculation was at.
  void LoadArray(const std::string& name);
  // OK: validates the name and writes the block; the dialog stays open after a refused name.
  void OKBtnClick();
  QPushButton* CopyButton() const { return copy_; }
  QPushButton* PasteButton() const { return paste_; }
  // Copy (the button and Ctrl+C): the selected cells to the clipboard as text, a tab between the cells
  // of a row and CR LF between rows; the selection shrinks to its top-left cell.
  void CopyButtonClick();
  // Paste (the button and Ctrl+V): the clipboard's numbers into the grid from the current cell on.
  void PasteButtonClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ResizeGrid(int rows, int columns);
  void WriteHeaders();
  // Copy while more than one cell is selected, Paste while the clipboard holds text.
  void UpdateButtons();

  std::string text_;
  std::string result_;
  QComboBox* names_ = nullptr;
  QSpinBox* rows_ = nullptr;
  QSpinBox* columns_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* paste_ = nullptr;
};

// The Edit menu's Insert/Modify Array: the equations are checked when they changed, then the dialog.
void InsertModifyArray(TQOR_D& window);
// Registers Edit > Insert/Modify Array.
void RegisterInsertArrayCommands(commands::TCommandRegistry& registry, TQOR_D& window);
// The array name last confirmed (kept for the next use).
inline std::string LastArrayName;

}  // namespace qor::shell
