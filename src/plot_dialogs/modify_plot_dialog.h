// The Modify Plot dialog: the plot's title, frame size, border, grid lines, ticks and background, and
// for the plot line shown in the list its line kind, colour, symbol, spline fit, error bars, scale
// sides and the table it follows (the Data button). Attribute changes carry over to the other selected
// lines; Delete takes the selected lines out with their legends; "Exchange X and Y" swaps the axes of
// the whole plot. Apply shows the changes at once, OK keeps them, Cancel puts the plot back as it was
// when the dialog opened.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

#include "core/plot_records.h"
#include "driver/models/plot_modify.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace qor::plot_dialogs {

class TModPlot : public QDialog {
  Q_OBJECT
 public:
  TModPlot(TPlotRecord& plot, int plotNumber, QWidget* parent = nullptr);
  // Called after every change of the plot that the window should show (Apply, Delete).
  std::function<void()> Changed;
  // The curve the controls show (index into the plot's curves; -1 none).
  int ShownLine() const { return shown_; }
  // Selects the list entries of the 1-based line numbers and shows the last of them (a click on the
  // list does the same).
  void SelectLines(const std::vector<int>& lines);
  void DeleteClick();
  // Runs the apply step; false when it left the dialog open (a refused size, a source that could not
  // be read).
  bool ApplyClick();
  void OKBtnClick();
  void HotWirePropsBClick();
  void reject() override;

 private:
  struct TScale {
    Extended Min = 0, Max = 0, Interval = 0;
    std::int16_t Digits = 3;
    std::uint8_t Style = 3;
  };
  struct TDataChange {
    int Curve = -1;
    plots::TCurveSource Old, New;
    bool Applied = false;
  };
  void FillPlotLineList();
  void SetPlotLineInfo();
  void ListClick();
  void CollectScales();
  bool ApplyPlotChanges(bool fromOK);
  bool FixHotWireUpdate(int curve);
  void UndoPendingChanges();
  void RecordChange(int curve, const plots::TCurveSource& source, bool ownColumns);
  std::vector<int> SelectedCurves() const;
  TPlotRecord& plot_;
  const TPlotRecord backup_;
  int plotNumber_;
  int shown_ = -1;
  bool hasUpperX_ = false, hasRightY_ = false;
  TScale x1_, x2_, y1_, y2_;
  std::vector<TPlotCurve> deletedLines_;
  std::vector<TPlotTextItem> removedItems_;
  int exchangeCount_ = 0;
  bool exchangeState_ = false;
  std::vector<TDataChange> changes_;
  QLineEdit* title_;
  QListWidget* list_;
  QGroupBox* lineGroup_;
  QComboBox* lineBox_;
  QComboBox* colorBox_;
  QComboBox* symbolBox_;
  QSlider* sizeTrack_;
  QSpinBox* showEvery_;
  QCheckBox* spline_;
  QCheckBox* autoUpdate_;
  QPushButton* data_;
  QGroupBox* xGroup_;
  QGroupBox* yGroup_;
  QGroupBox* errorGroup_;
  QRadioButton* x1B_;
  QRadioButton* x2B_;
  QRadioButton* y1B_;
  QRadioButton* y2B_;
  QCheckBox* xErrors_;
  QCheckBox* yErrors_;
  QCheckBox* exchange_;
  QCheckBox* includeLegend_;
  QComboBox* borderLine_;
  QComboBox* borderColor_;
  QLineEdit* width_;
  QLineEdit* height_;
  QLabel* widthUnit_;
  QLabel* heightUnit_;
  QComboBox* gridLine_;
  QComboBox* gridColor_;
  QSpinBox* major_;
  QSpinBox* minor_;
  QCheckBox* white_;
  QPushButton* ok_;
};

}  // namespace qor::plot_dialogs
