// The Format Text Item dialog on an existing text item: text with its markup, size, colour, font,
// orientation, opaque and framed; OK with several items selected gives the others every field that was
// changed. Delete removes the item.
#pragma once

#include <QDialog>

#include "core/plot_records.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qor::plots {

class TPlotTextDlg : public QDialog {
  Q_OBJECT
 public:
  // Edits item `index` of the plot; the other selected items follow the changed fields on OK.
  TPlotTextDlg(TPlotRecord& plot, int index, QWidget* parent = nullptr);
  // Result codes besides Accepted and Rejected: the item was deleted.
  static constexpr int Deleted = 6;
  void OKBtnClick();
  void DeleteBtnClick();

 private:
  TPlotRecord& plot_;
  int index_;
  TPlotTextItem saved_;
  QLineEdit* text_;
  QLineEdit* size_;
  QSpinBox* color_;
  QSpinBox* font_;
  QComboBox* orientation_;
  QSpinBox* angle_;
  QCheckBox* opaque_;
  QCheckBox* framed_;
};

}  // namespace qor::plots
