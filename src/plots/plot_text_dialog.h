// The Format Text Item dialog on an existing text item: text with its markup, size, colour, font,
// orientation, opaque and framed; OK with several items selected gives the others every field that was
// changed. Delete removes the item. In new-text mode the item was just added (hidden until committed):
// Apply commits it and starts a further one 20 pixels lower, OK commits the last one (an untouched one
// started by Apply is dropped), Cancel removes every item made in this run.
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
  TPlotTextDlg(TPlotRecord& plot, int index, QWidget* parent = nullptr, bool newText = false);
  // Result codes besides Accepted and Rejected: the item was deleted.
  static constexpr int Deleted = 6;
  void OKBtnClick();
  void ApplyBtnClick();
  void DeleteBtnClick();
  void reject() override;

 private:
  // Writes the dialog's fields into the edited item; false (the dialog stays open) on a bad size.
  bool Commit();
  TPlotRecord& plot_;
  int index_;
  bool newText_ = false;
  int firstIndex_ = 0;
  // Apply made a new item that nothing was typed into yet.
  bool pending_ = false;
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
