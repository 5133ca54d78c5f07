// The Modify Automatic Plot Data dialog, which points a plot line at a table (kind, table, the x and y
// columns and the rows) and warns about empty cells in the chosen rows, and the String Label Setup
// dialog, which asks how many string labels to skip between two drawn ones.
#pragma once

#include <QDialog>

#include "driver/models/plot_modify.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace qor::plot_dialogs {

class THotWirePropDlg : public QDialog {
  Q_OBJECT
 public:
  // source: the line's table kind, table number, rows (table rows), columns and names; curveCount: the
  // number of lines edited together (with more than one only the kind, table and rows change).
  THotWirePropDlg(const plots::TCurveSource& source, int curveCount, QWidget* parent = nullptr);
  // The source chosen (rows as table rows), valid after OK.
  const plots::TCurveSource& Source() const { return source_; }
  // The row of the first list entry: ArraysFirstIndex for the Arrays table, else 1.
  int FirstIndex() const { return firstIndex_; }
  void OKBtnClick();

 private:
  std::int32_t Kind() const;
  void FillTables();
  void FillColumnLists();
  void AllRowsClick();
  plots::TCurveSource source_;
  int curveCount_;
  int firstIndex_ = 1;
  std::vector<std::int32_t> columnIds_;
  QComboBox* kinds_;
  QComboBox* tables_;
  QListWidget* xList_;
  QListWidget* yList_;
  QCheckBox* allRows_;
  QSpinBox* first_;
  QSpinBox* last_;
};

class TSkipStrLabelDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSkipStrLabelDlg(int skipCount, QWidget* parent = nullptr);
  int SkipCount() const { return skipCount_; }
  void OKBtnClick();

 private:
  int skipCount_;
  QSpinBox* skip_;
};

}  // namespace qor::plot_dialogs
