// The Modify Axis dialog: one scale of the plot shown at a time (range, interval, linear or log,
// grid and zero lines, minor divisions, automatic scaling) and the look of its labels. Switching to
// another axis applies the one shown; a refused field keeps the dialog (and the axis) where it is with
// the field marked. OK moves the text items and objects with the new lower x and left y ranges and
// records the macro line; Cancel puts the plot back as it was when the dialog opened.
#pragma once

#include <QDialog>

#include "core/plot_records.h"
#include "driver/models/plot_modify.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::plot_dialogs {

class TModAxisDlg : public QDialog {
  Q_OBJECT
 public:
  // Edits plot `plotNumber` (1-based, for the caption and the macro line) starting on axis
  // selectedAxis (0 upper x, 1 lower x, 2 left y, 3 right y).
  TModAxisDlg(TPlotRecord& plot, int plotNumber, int selectedAxis, QWidget* parent = nullptr);
  int SelectedAxis() const { return axis_; }
  // Shows another axis after applying the one shown; false (nothing switched) when a field is refused.
  bool SwitchAxis(int axis);
  // The field refused last (None after a successful apply).
  plots::TAxisField Refused() const { return refused_; }
  void OKBtnClick();
  void reject() override;

 private:
  void SetDefaults();
  plots::TAxisEntries Entries() const;
  bool Apply(bool record);
  void MarkRefused(plots::TAxisField field);
  void ShowLogControls(bool log);
  void UpdateDivisionCaption();
  TPlotRecord& plot_;
  const TPlotRecord backup_;
  int plotNumber_;
  int axis_;
  bool ticksPerDivision_ = true;
  bool minEdited_ = false, maxEdited_ = false;
  plots::TAxisField refused_ = plots::TAxisField::None;
  Extended oldXMin_ = 0, oldXMax_ = 0, oldYMin_ = 0, oldYMax_ = 0;
  int oldXLog_ = -1, oldYLog_ = -1;
  QRadioButton* axisButtons_[4] = {};
  QCheckBox* auto_;
  QLineEdit* min_;
  QLineEdit* max_;
  QLineEdit* interval_;
  QLabel* intervalLabel_;
  QRadioButton* linear_;
  QRadioButton* log_;
  QCheckBox* everyDigit_;
  QCheckBox* grid_;
  QCheckBox* zeroLine_;
  QPushButton* divisions_;
  QLineEdit* minor_;
  QCheckBox* showScale_;
  QGroupBox* display_;
  QComboBox* format_;
  QComboBox* digits_;
  QComboBox* font_;
  QLineEdit* size_;
  QComboBox* color_;
  QCheckBox* bold_;
  QCheckBox* italic_;
};

}  // namespace qor::plot_dialogs
