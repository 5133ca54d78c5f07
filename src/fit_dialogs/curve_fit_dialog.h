// The Curve Fit dialog: one curve of the current plot, an equation form (polynomial, exponential,
// power, logarithmic or an equation typed in a0..a9), the fit, its equation and statistics, and on
// "Plot" the fitted curve of 31 points added to the plot with the equation as a text item and on the
// clipboard when asked. The Guess values dialog sets the start values and bounds of a typed equation.
#pragma once

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/fit_equation.h"
#include "core/plot_records.h"
#include "driver/curve_fit_equation.h"
#include "fitting/curve_fit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace qor::fit_dialogs {

// An equation drawn in the markup of plot texts: "\u" opens a superscript, "\d" a subscript, "\"
// closes either; the middle dot stands for a product and every "-" is drawn as an en dash.
class TEquationPaint : public QWidget {
  Q_OBJECT
 public:
  explicit TEquationPaint(QWidget* parent = nullptr);
  void SetEquation(const std::string& text, const QColor& color);
  void ClearEquation();
  const std::string& Equation() const { return text_; }
  QColor Color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  QColor color_;
};

class TCurveFitDlg : public QDialog {
  Q_OBJECT
 public:
  // plot is the current plot; variableName gives the name of the main program's variable of a number
  // (the names of a Parametric curve's columns).
  TCurveFitDlg(TPlotRecord& plot, std::function<std::string(int)> variableName, QWidget* parent = nullptr);

  bool PlotState() const { return plotState_; }
  const TCurveFit& Fit() const { return fit_; }
  // The equation as the paint box shows it (the display form).
  std::string EquationText(bool withValues) const;

  void ListBoxClick();
  void FormClick(int form);  // 1..5, the radio buttons
  void SpinDIGUpClick();
  void SpinDIGDownClick();
  void NameChange();
  void UserEqnChange();
  void OKBtnClick();
  void StatsBtnClick();
  void CancelBtnClick();
  void RetryBtnClick();

 private:
  void SetFit();
  void SetPlot();
  void GetSelectedPlotPtr();
  void GetAxisNames();
  void MakeEqn(bool withValues);
  void CopytoClip();
  bool CheckUserEqn();
  void DoCurveFit();
  void MakePlot();
  void ShowOrder();
  TFitForm SelectedForm() const;
  void SetOrder(int order);

  TPlotRecord& plot_;
  std::function<std::string(int)> variableName_;
  TCurveFit fit_;
  TCurveFitEquation equation_;
  TUserEquation evaluator_;
  std::string fittedEquation_;  // the user equation the fit was made with
  bool plotState_ = false;
  bool settingUp_ = false;
  int selected_ = -1;
  int order_ = 1;
  std::string xNameText_ = "?9", yNameText_ = "Y";

  QListWidget* list_;
  QRadioButton* forms_[5];
  QLabel* paintDig_;
  QToolButton* spinUp_;
  QToolButton* spinDown_;
  QLineEdit* xName_;
  QLineEdit* yName_;
  QCheckBox* legendBox_;
  QCheckBox* copyBox_;
  TEquationPaint* paintEqn_;
  QPlainTextEdit* userEqn_;
  QPushButton* okBtn_;
  QPushButton* statsBtn_;
  QPushButton* cancelBtn_;
  QPushButton* retryBtn_;
};

// The Guess values dialog: start value, lower and upper limit of each coefficient of a typed equation,
// the iteration limit and the stopping tolerance. OK stores them (in the coefficients' variables and
// the program-wide settings) only when every entry reads and every guess lies within its limits.
class TcfGuessDlg : public QDialog {
  Q_OBJECT
 public:
  TcfGuessDlg(const TCurveFitEquation& equation, const std::string& caption, QWidget* parent = nullptr);
  void OKBtnClick();
  QTableWidget* Grid() const { return grid_; }

 private:
  void RejectGuessCell(int column, int row, bool& ok);
  const TCurveFitEquation& equation_;
  QTableWidget* grid_;
  QLineEdit* maxIt_;
  QLineEdit* tol_;
};

// The statistics of a curve fit: the coefficients with their standard errors, the number of points,
// rms, bias and R^2 (or the iterations of a typed equation); a selection of cells copies to the
// clipboard when "Copy to Clipboard" is ticked.
class TCFStatsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCFStatsDlg(const TCurveFit& fit, QWidget* parent = nullptr);
  void OKBtnClick();
  QTableWidget* Grid() const { return grid_; }

 private:
  QTableWidget* grid_;
  QCheckBox* clipBox_;
};

// Numbers of the statistics dialogs: exponent form with the given significant digits and at least two
// exponent digits (123.4568 with 7 digits reads 1.234568E+02).
std::string StatisticsNumber(Extended value, int significant);

// Lays out a statistics dialog under its coefficient grid: the four lines (points, rms, bias, R^2) as labels,
// the "Copy to Clipboard" box and the OK button that calls `onOk`. Returns the box.
QCheckBox* LayOutStatistics(QDialog& dialog, QTableWidget* grid, const std::array<std::string, 4>& lines,
                            const std::function<void()>& onOk);

}  // namespace qor::fit_dialogs
