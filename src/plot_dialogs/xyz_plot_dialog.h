// The X-Y-Z Plot Setup dialog: a table, the columns that give x, y and z (3-column data) or a block of
// cells whose columns and rows give x and y (2-D table data), the rows, the axis and contour ranges
// (suggested from the chosen columns), the axis label formats, the kind of plot (isometric lines,
// colour bands or a 3-D surface, which may be coloured by a variable of its own; a 3-D surface is
// reported as not built, the Plot window having no 3-D view yet), labels, resolution and smoothing; OK
// gathers the points, puts the axis titles on the plot, grids the points and adds the plot to the Plot
// window. The gridding shows its progress and can be aborted. The resolution, the data type, the kind
// of plot and the legend box are kept for the next use.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

#include "driver/models/plot_xyz.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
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
  QRadioButton* ColumnsButton() const { return columnsRB_; }
  QRadioButton* TableButton() const { return tableRB_; }
  // The format panels of the x (1) and y (2) axes: the style letter ("A", "F", "E") and the digit, each
  // opening its menu when pressed.
  QPushButton* StyleBox(int axis) const { return style_[axis - 1]; }
  QPushButton* DigitBox(int axis) const { return digits_[axis - 1]; }
  // The 2-D table data boxes: columns (x) and rows (y), first and last.
  QLineEdit* First2D(int axis) const { return first2D_[axis - 1]; }
  QLineEdit* Last2D(int axis) const { return last2D_[axis - 1]; }
  QGroupBox* ContourGroup() const { return zGroup_; }
  // 3-D plots: the Z list shows the colour variable (true) or the z variable.
  bool ColourListMode() const { return colorListMode_; }
  int ColourListIndex() const { return colorListIndex_; }
  // The suggested range of an axis (4: the colour variable).
  Extended AxisMin(int axis) const { return axisMin_[axis - 1]; }
  Extended AxisMax(int axis) const { return axisMax_[axis - 1]; }

  // A click on the "Contour Variable" group: for 3-D plots it switches the Z list between the z
  // variable and the colour variable.
  void GroupBox3Click(bool byUser);
  // The box that the last refused entry focused (nullptr when none was refused).
  QWidget* Refused() const { return refused_; }

  void OKBtnClick();
  void AbortBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  void ColumnsRBClick();
  void TableRBClick();
  void LinesBClick();
  void BandsBClick();
  void Plot3DRBClick();
  void SetStyle(int axis, char letter);
  void ShowIntervals(bool shown);
  // Reads a whole number of a 2-D box; false (refused) when it is none.
  bool ReadWhole(QLineEdit* box, std::int32_t& value);
  // The colour entry of the Z list (the z entry when none was chosen).
  int ColourEntry() const;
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
  bool tableMode_ = false;
  bool colorListMode_ = false;
  int zListIndex_ = 2;
  int colorListIndex_ = -1;
  std::array<QString, 3> savedZRange_;  // the z boxes' texts while they show the colour range
  std::int32_t rowOffset_ = 0;
  bool aborted_ = false;
  bool running_ = false;
  QWidget* refused_ = nullptr;
  std::array<Extended, 4> axisMin_{}, axisMax_{};
  QLineEdit* title_ = nullptr;
  QComboBox* whichTable_ = nullptr;
  QComboBox* tableId_ = nullptr;
  std::array<QListWidget*, 3> lists_{};
  std::array<QLineEdit*, 3> min_{}, max_{}, interval_{};
  std::array<QRadioButton*, 2> log_{}, linear_{};
  std::array<QCheckBox*, 2> grid_{};
  std::array<QLabel*, 3> intervalLabel_{};
  std::array<QLabel*, 2> formatLabel_{};
  std::array<QPushButton*, 2> style_{}, digits_{};
  std::array<QWidget*, 2> box2D_{};
  std::array<QLineEdit*, 2> first2D_{}, last2D_{};
  QGroupBox* zGroup_ = nullptr;
  QWidget* rowsGroup_ = nullptr;
  QRadioButton* columnsRB_ = nullptr;
  QRadioButton* tableRB_ = nullptr;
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
