// The dialogs of the Tables menu: New Parametric Table (the variables of the compiled equations chosen
// as columns, the number of runs and the name), Solve Table (the table, the run range and the options of
// the runs) and New Lookup Table (title, columns, rows). Each acts on the engine's tables when OK is
// pressed; the commands that open them are in table_commands_ui.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "window_kit/tab_info_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QPushButton;
class QSpinBox;

namespace qor::table_windows {

class TNewTableDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewTableDlg(QWidget* parent = nullptr);
  QListWidget* VarList() const { return varList_; }
  QListWidget* TableList() const { return tableList_; }
  QSpinBox* Runs() const { return runs_; }
  QLineEdit* TableName() const { return name_; }
  QCheckBox* ShowArrayVars() const { return showArrays_; }
  QPushButton* OkButton() const { return ok_; }
  // Moves the selected variables from the equations list into the table list (Add) and back (Remove).
  void Include();
  void Exclude();
  void accept() override;
  void reject() override;
  // Insert/Delete Variables: the dialog changes the columns of a Parametric table (chosen in the table
  // box) in place of making a table; added variables go at list index insertAt (-1 appends).
  void SetInsertMode(int insertAt = -1);
  QComboBox* TableNameBox() const { return tableBox_; }

 private:
  void FillVarList();
  void FillTableList();
  void SetButtons();
  bool insertMode_ = false;
  int insertAt_ = -1;
  QComboBox* tableBox_ = nullptr;
  QListWidget* varList_;
  QListWidget* tableList_;
  QSpinBox* runs_;
  QLineEdit* name_;
  QCheckBox* showArrays_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* ok_;
};

// The runs chosen in the Solve Table dialog: table 0 is every Parametric table (each over its own run
// range), k the k-th tab.
struct TSolveTableChoice {
  std::int32_t Table = 1;
  std::int32_t First = 1;
  std::int32_t Last = 1;
};

class TSolveTableDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSolveTableDlg(QWidget* parent = nullptr);
  QComboBox* TableBox() const { return tableBox_; }
  QSpinBox* FirstRunBox() const { return first_; }
  QSpinBox* LastRunBox() const { return last_; }
  QCheckBox* UpdateGuessBox() const { return updateGuesses_; }
  QCheckBox* StopOnWarningBox() const { return stopOnWarning_; }
  QCheckBox* UseDiagramBox() const { return useDiagram_; }
  // The options into the program's settings and the chosen runs (the caller solves them).
  TSolveTableChoice Choice() const;
  void accept() override;

 private:
  void TableChanged(int index);
  void ShowDiagramChoice();
  QComboBox* tableBox_;
  QSpinBox* first_;
  QSpinBox* last_;
  QCheckBox* updateGuesses_;
  QCheckBox* stopOnWarning_;
  QCheckBox* useDiagram_;
};

class TNewLookupDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewLookupDlg(QWidget* parent = nullptr);
  QLineEdit* Title() const { return title_; }
  QSpinBox* Columns() const { return columns_; }
  QSpinBox* Rows() const { return rows_; }
  void accept() override;
  void reject() override;

 private:
  QLineEdit* title_;
  QSpinBox* columns_;
  QSpinBox* rows_;
};

// Tab Information: the dialog shared with the Plot window.
using window_kit::TTabInfoDlg;

// Sort: the order, whether the other columns follow, and the row range.
class TSortForm : public QDialog {
  Q_OBJECT
 public:
  TSortForm(const QString& caption, std::int32_t rows, QWidget* parent = nullptr);
  QRadioButton* Descending() const { return descending_; }
  QRadioButton* AllColumns() const { return allColumns_; }
  QSpinBox* Top() const { return top_; }
  QSpinBox* Bottom() const { return bottom_; }

 private:
  QRadioButton* descending_;
  QRadioButton* allColumns_;
  QSpinBox* top_;
  QSpinBox* bottom_;
};

// Format Table Column: header name and units, style, digits, background colour, width and position.
// Its result is Accepted (apply), Rejected, or ResultDelete (delete the column).
class TFormatTableDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int ResultDelete = 6;
  // The kind, the column, how many columns the table has and whether several columns are selected.
  TFormatTableDlg(std::int32_t kind, std::int32_t column, std::int32_t columns, bool several, QWidget* parent = nullptr);
  QLineEdit* Title() const { return title_; }
  QLineEdit* Units() const { return units_; }
  QComboBox* Style() const { return style_; }
  QSpinBox* Digits() const { return digits_; }
  QComboBox* Color() const { return color_; }
  QSpinBox* Width() const { return width_; }
  QSpinBox* Position() const { return position_; }
  QPushButton* DeleteButton() const { return delete_; }
  // The style codes of the style box's entries (exponential, fixed, automatic, string).
  static std::uint8_t StyleOfEntry(int entry);
  static int EntryOfStyle(std::uint8_t style);

 private:
  QLineEdit* title_;
  QLineEdit* units_;
  QComboBox* style_;
  QSpinBox* digits_;
  QComboBox* color_;
  QSpinBox* width_;
  QSpinBox* position_;
  QPushButton* delete_;
};

}  // namespace qor::table_windows
