// The New Plot and Overlay Plot dialog ("Plot Setup"): the table, the x column and one or more y
// columns, the rows, the scales of both axes with their label formats, line, symbol (or bar fill) and
// colour. Choosing columns proposes scales from the table data; OK makes one curve per y column in a new
// plot or in the plot shown, Cancel removes the plot made for the dialog and leaves an existing plot as
// it was. A refused entry keeps the dialog open with its box marked. The steps without the window are
// driver/models/plot_setup.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "driver/models/plot_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace qor::plot_dialogs {

class TPlotSetupDlg : public QDialog {
  Q_OBJECT
 public:
  // Overlay: curves are added to the plot shown in the Plot window; else a new plot (bar plot or X-Y).
  TPlotSetupDlg(bool overlay, bool barPlot, QWidget* parent = nullptr);
  // Makes the plot of a new setup or reads the plot shown (the dialog's opening step).
  void FormActivate();
  void OKBtnClick();
  void CancelBtnClick();
  void reject() override;

  // Proposes the scale of axis 1 (x) or 2 (y) from the chosen columns (skipped while Ctrl is held when
  // `interactive`).
  void MinMax(int axis, bool interactive = true);
  const plots::TPlotSetupState& State() const { return state_; }
  // The box a refused entry marked (nullptr: none).
  QWidget* MarkedBox() const { return marked_; }

  // Asks for the label skip of an x column of strings (proposed count in, chosen count or -1 out).
  static std::function<int(int)> LabelSkipPrompt;

 private:
  void WhichTableBoxChange();
  void TableIDFill();
  void TableIDBoxChange();
  void SetRows();
  void SetXList();
  void SetYList();
  void ListBoxXClick();
  void ListBoxYClick();
  void XScaleBoxChange();
  void YScaleBoxChange();
  void SetStyle(int axis, char style);
  void FixFormatFields(int axis, bool enable);
  void SetErrorBarCB();
  void ShowExistingScale(int axis, int slot);
  void Mark(QWidget* box);
  void ClearMark();
  plots::TSetupEntries Entries() const;
  bool ControlHeld() const;
  TPlotRecord& Plot();

  plots::TPlotSetupState state_;
  int previousPlot_ = 0, savedCurrent_ = 0;
  int savedSymbol_ = 1, savedColor_ = 0;
  std::array<int, 5> tableTab_{};
  TPlotRecord before_;  // the plot as it was when the dialog opened (an overlay)
  bool activated_ = false;
  QWidget* marked_ = nullptr;

  QLineEdit* TitleEdit;
  QListWidget* ListBoxX;
  QListWidget* ListBoxY;
  QComboBox* XScaleBox;
  QComboBox* YScaleBox;
  QToolButton* XStylebox;
  QToolButton* XDigitBox;
  QToolButton* YStyleBox;
  QToolButton* YDigitBox;
  QLineEdit* MinXV;
  QLineEdit* MaxXV;
  QLineEdit* IntervalVX;
  QLineEdit* MinYV;
  QLineEdit* MaxYV;
  QLineEdit* IntervalVY;
  QLabel* IntervalX;
  QLabel* IntervalY;
  QRadioButton* LinearX;
  QRadioButton* LogX;
  QRadioButton* LinearY;
  QRadioButton* LogY;
  QCheckBox* GridX;
  QCheckBox* GridY;
  QGroupBox* AxisLabelsBoxX;
  QComboBox* SFontBoxX;
  QSpinBox* SizeVX;
  QComboBox* StyleBoxX;
  QComboBox* OrientationBoxX;
  QComboBox* WhichTableBox;
  QComboBox* TableIDBox;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QCheckBox* SmoothingBox;
  QCheckBox* AutoUpdate;
  QCheckBox* LegendBox;
  QCheckBox* ErrorBarsCB;
  QLabel* SymbolBarL;
  QLabel* LineL;
  QComboBox* LineBox;
  QComboBox* SymbolBox;
  QComboBox* BarBox;
  QComboBox* ColorBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

}  // namespace qor::plot_dialogs
