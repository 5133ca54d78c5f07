// Determine Propagation of Uncertainty (TUncert: the calculated variable and the measured variables)
// and Uncertainties of Measured Variables (TMeasuredUncertainties: the grid in which each measured
// variable gets its absolute or relative uncertainty, a number or a variable's name), over the engine's
// uncertainty propagation (solver/uncertainty.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>

#include "core/extended.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qor::shell {

class TMeasuredUncertainties : public QDialog {
  Q_OBJECT
 public:
  // tableMode: the uncertainties of an Uncertainty Propagation Table's choice.
  TMeasuredUncertainties(QWidget* parent, bool tableMode);
  const bool TableMode;
  QTableWidget* Grid;
  QLabel* Label1;
  QPushButton* OK;
  QPushButton* Cancel;
  std::int32_t HelpContext = 0;
  // The last cell edited in an uncertainty column (rows from 1, columns 3 and 4).
  std::int32_t PendingRow = 0;
  std::int32_t PendingCol = 0;
  std::string PendingText;
  bool EntryPending = false;

  void FormActivate();
  // The text of a cell as the grid shows it (row 0 the header).
  std::string CellText(std::int32_t col, std::int32_t row) const;
  // The text put into the cell editor.
  std::string GridGetEditText(std::int32_t col, std::int32_t row) const;
  // The edited text, each time it changes; allBelow (Shift and Ctrl held) copies it into every row below.
  void GridSetEditText(std::int32_t col, const std::string& text, std::int32_t row, bool allBelow);
  // The selection moves to a cell: false when the pending entry is refused (the move is refused).
  bool GridSelectCell(std::int32_t col, std::int32_t row);
  // A click in a cell: the Absolute and Relative columns switch the kind of uncertainty.
  void GridMouseDown(std::int32_t col, std::int32_t row);
  void CheckEntry();
  void OKClick();
  void CancelClick();
  // Cancel, Esc and closing the window put back what the variables held when the grid opened.
  void reject() override;
  // Selects the cell (rows from 1) without checking the entry.
  void SelectCell(std::int32_t col, std::int32_t row);
  // Redraws every cell from the variables.
  void Repaint();

 private:
  std::array<Extended, 31> savedUncertainties_{};
  std::array<std::uint8_t, 31> savedRelativeFlags_{};
  bool moving_ = false;
};

class TUncert : public QDialog {
  Q_OBJECT
 public:
  // tableMode: the choice of an Uncertainty Propagation Table, which the table run then propagates.
  TUncert(QWidget* parent, bool tableMode);
  ~TUncert() override;
  QListWidget* ListBox1;  // the calculated variable
  QListWidget* ListBox2;  // the measured variables
  QPushButton* SetUncertB;
  QPushButton* IncludeBtn;
  QLabel* MoveLabel1;
  QLabel* MoveLabel2;
  QComboBox* TableIDBox;
  QLabel* FirstL;
  QLabel* LastL;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QPushButton* OK;
  QPushButton* Cancel;
  std::int32_t HelpContext = 0;
  const bool TableMode;

  void FormActivate();
  void FillCalculatedList();
  void FillMeasuredList();
  void ListBox1Click();
  void ListBox2Click();
  // Moving a red variable from the calculated to the measured list (the drop target's rule and action).
  bool ListBox2DragOver() const;
  void ListBox2DragDrop();
  void IncludeBtnClick();
  void TableIDBoxChange(int index);
  void SetUncertBClick();
  void OKClick();
  // The variable of a list item.
  static std::int32_t ItemVariable(const QListWidgetItem* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateMoveLabels();
  void MoveToMeasured(QListWidgetItem* item);
};

// The Uncertainty Propagation command after its compile: the dialog, and on OK in single mode the
// propagation. True when results are to be shown.
bool RunUncertaintyDialog(QWidget* parent);

}  // namespace qor::shell
