// The small dialogs of plot items: Plot Line Characteristics (a line or arrow object: colour, line
// type, arrow heads and size, lock, end points), Plot Object Characteristics (a rectangle, ellipse or
// picture: line, fill, corner radius, lock, place and size) and the minimum and maximum of a scale.
// Settings made in an object dialog also go to the other selected objects.
#pragma once

#include <QDialog>

#include "core/plot_records.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace qor::plot_dialogs {

// Asks for a minimum and a maximum value; a text that is not a number keeps the dialog open with the
// field marked.
class TScaleMinMax : public QDialog {
  Q_OBJECT
 public:
  TScaleMinMax(const QString& caption, Extended minValue, Extended maxValue, QWidget* parent = nullptr);
  Extended MinValue() const { return min_; }
  Extended MaxValue() const { return max_; }
  void OKBtnClick();

 private:
  Extended min_, max_;
  QLineEdit* minEdit_;
  QLineEdit* maxEdit_;
};

// The line dialog edits the first selected line object of the plot; the box dialog the first selected
// rectangle, ellipse or picture. Both answer Deleted after Delete removed the selected objects of
// their kinds.
class TPlotLineDlg : public QDialog {
  Q_OBJECT
 public:
  TPlotLineDlg(TPlotRecord& plot, QWidget* parent = nullptr);
  static constexpr int Deleted = 6;
  bool HasObject() const { return edited_ >= 0; }
  void OKBtnClick();
  void DeleteClick();

 private:
  TPlotRecord& plot_;
  int edited_ = -1;
  int selectedCount_ = 0;
  QRadioButton* arrows_[5] = {};
  QComboBox* color_;
  QComboBox* lineType_;
  QSlider* size_;
  QCheckBox* moveable_;
  QCheckBox* doubleArrow_;
  QLineEdit* position_[4] = {};
};

class TPlotBoxDlg : public QDialog {
  Q_OBJECT
 public:
  TPlotBoxDlg(TPlotRecord& plot, QWidget* parent = nullptr);
  static constexpr int Deleted = 6;
  bool HasObject() const { return edited_ >= 0; }
  void OKBtnClick();
  void DeleteClick();

 private:
  TPlotRecord& plot_;
  int edited_ = -1;
  int selectedCount_ = 0;
  QSlider* radius_;
  QComboBox* lineColor_;
  QComboBox* lineType_;
  QComboBox* fillColor_;
  QComboBox* fillStyle_;
  QCheckBox* transparent_;
  QCheckBox* locked_;
  QLineEdit* place_[4] = {};  // left, top, width, height
};

}  // namespace qor::plot_dialogs
