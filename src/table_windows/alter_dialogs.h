// The two Alter Values dialogs. TTableChgDlg fills or clears one numeric column of the Parametric or
// Lookup table shown (opened from the table window's pop-up menus), with series that may repeat or step
// every so many rows; it remembers its settings in the column. TAlterValuesDlg ("Alter Parametric Table
// Values", from the Tables menu) works on any column of any Parametric table, with Apply; Cancel gives
// the table back as it was when the dialog opened (or when another table was chosen in it).
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace qor::table_windows {

class TTableChgDlg : public QDialog {
  Q_OBJECT
 public:
  // The kind, the column (from 1), its units text and the grid selection (left, top, right, bottom,
  // from 1) when the dialog opens; the caption is the column name + ":  Column " + its number.
  TTableChgDlg(std::int32_t kind, std::int32_t col, const QString& units, const std::array<std::int32_t, 4>& selection,
               QWidget* parent = nullptr);
  QSpinBox* FirstRow() const { return firstRow_; }
  QSpinBox* LastRow() const { return lastRow_; }
  QRadioButton* ClearValues() const { return clear_; }
  QRadioButton* SetValues() const { return set_; }
  QLineEdit* FirstValue() const { return firstValue_; }
  QLineEdit* Second() const { return second_; }
  QComboBox* Mode() const { return mode_; }
  QCheckBox* PatternBox() const { return patternOn_; }
  QComboBox* PatternKind() const { return patternKind_; }
  QSpinBox* PatternRows() const { return patternRows_; }
  void accept() override;

 private:
  void ModeChanged(int mode);
  void ShowValueControls(bool on);
  std::int32_t kind_, col_;
  QSpinBox* firstRow_;
  QSpinBox* lastRow_;
  QRadioButton* clear_;
  QRadioButton* set_;
  QLineEdit* firstValue_;
  QLineEdit* second_;
  QComboBox* mode_;
  QCheckBox* patternOn_;
  QComboBox* patternKind_;
  QSpinBox* patternRows_;
  QWidget* values_;
};

class TAlterValuesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAlterValuesDlg(QWidget* parent = nullptr);
  ~TAlterValuesDlg() override;
  QComboBox* TableBox() const { return table_; }
  QSpinBox* FirstRunBox() const { return first_; }
  QSpinBox* LastRunBox() const { return last_; }
  QListWidget* Columns() const { return columns_; }
  QRadioButton* ClearValues() const { return clear_; }
  QRadioButton* SetValues() const { return set_; }
  QLineEdit* FirstValue() const { return firstValue_; }
  QLineEdit* Second() const { return second_; }
  QComboBox* Mode() const { return mode_; }
  // Fills the chosen column over the chosen runs (OK and Apply); false (a beep, nothing changed) for a
  // value that is not a number or no column chosen.
  bool FillTable();
  void accept() override;
  void reject() override;

 private:
  void TableChanged(int index);
  void FillColumns();
  void FillFirstValue();
  void EnableValues();
  // Records the macro lines of the fills the table keeps (OK, or a table left after Apply).
  void RecordKeptFills();
  std::int32_t openedTable_ = 0;
  // The macro lines of the fills applied to the table shown, recorded once the table keeps them.
  std::vector<std::string> fills_;
  QComboBox* table_;
  QSpinBox* first_;
  QSpinBox* last_;
  QListWidget* columns_;
  QRadioButton* clear_;
  QRadioButton* set_;
  QLineEdit* firstValue_;
  QLineEdit* second_;
  QComboBox* mode_;
};

}  // namespace qor::table_windows
