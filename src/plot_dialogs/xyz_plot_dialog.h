// The X-Y-Z Plot Setup dialog: a table, the columns that give x, y and z, the rows, the axis and
// contour ranges (suggested from the chosen columns), the kind of plot (isometric lines or colour bands;
// a 3-D surface is reported as not built, the Plot window having no 3-D view yet), labels, resolution
// and smoothing; OK gathers the points, grids them and adds the plot to the Plot window. The gridding
// shows its progress and can be aborted.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

#include "plots/plot_xyz.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace qor {
class TTableForm;
struct TTableColumn;
}

namespace qor::plot_dialogs {

class TContourSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TContourSetup(QWidget* parent = nullptr);

  // The controls, for tests.
  QComboBox* WhichTableBox() const { return whichTable_; }
  QListWidget* List(int axis) const { return lists_[axis - 1]; }
  QLineEdit* MinBox(int axis) const { return min_[axis - 1]; }
  QLineEdit* MaxBox(int axis) const { return max_[axis - 1]; }
  QLineEdit* IntervalBox(int axis) const { return interval_[axis - 1]; }
  QRadioButton* LogButton(int axis) const { return log_[axis - 1]; }
  QRadioButton* LinesButton() const { return linesB_; }
  QRadioButton* BandsButton() const { return bandsB_; }
  QRadioButton* Plot3DButton() const { return plot3D_; }
  QSpinBox* SpinFirst() const { return first_; }
  QSpinBox* SpinLast() const { return last_; }
  QSlider* Resolution() const { return resolution_; }
  QSlider* Smoothing() const { return smoothing_; }
  QCheckBox* LegendBox() const { return legend_; }
  QLineEdit* TitleEdit() const { return title_; }
  QPushButton* OKButton() const { return okBtn_; }
  QPushButton* AbortButton() const { return abortBtn_; }
  // The box that the last refused entry focused (nullptr when none was refused).
  QWidget* Refused() const { return refused_; }

  void OKBtnClick();
  void AbortBtnClick();

 private:
  TTableForm* Form() const;
  void WhichTableBoxChange();
  void TableIDFill();
  void TableIDBoxChange();
  void SetLists();
  void SetRows();
  void ListClick(int axis);
  void MinMax(int axis);
  void RejectEntry(QWidget* box);
  bool ReadNumber(QLineEdit* box, Extended& value);
  // The column of the entry chosen in an axis's list (nullptr when none).
  const TTableColumn* ChosenColumn(int axis) const;
  std::uint8_t PlotKind() const;

  std::int32_t kind_ = 0;
  std::int32_t rowOffset_ = 0;
  bool aborted_ = false;
  bool running_ = false;
  QWidget* refused_ = nullptr;
  std::array<Extended, 3> axisMin_{}, axisMax_{};
  QLineEdit* title_ = nullptr;
  QComboBox* whichTable_ = nullptr;
  QComboBox* tableId_ = nullptr;
  std::array<QListWidget*, 3> lists_{};
  std::array<QLineEdit*, 3> min_{}, max_{}, interval_{};
  std::array<QRadioButton*, 2> log_{}, linear_{};
  std::array<QCheckBox*, 2> grid_{};
  QRadioButton* linesB_ = nullptr;
  QRadioButton* bandsB_ = nullptr;
  QRadioButton* plot3D_ = nullptr;
  QCheckBox* legend_ = nullptr;
  QSpinBox* first_ = nullptr;
  QSpinBox* last_ = nullptr;
  QSlider* resolution_ = nullptr;
  QSlider* smoothing_ = nullptr;
  QWidget* progressPanel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* abortBtn_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
};

}  // namespace qor::plot_dialogs
