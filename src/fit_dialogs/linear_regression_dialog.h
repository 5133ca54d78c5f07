// The Linear Regression dialog: a table of any kind, a dependent column, up to six independent
// columns, a polynomial order with or without cross terms and a range of rows; the equation form with
// a0, a1, ... in which single terms can be picked and excluded; the least-squares fit, its equation
// (copied to the clipboard as text by "Copy") and the coefficient statistics.
#pragma once

#include <QDialog>
#include <QRect>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "core/extended.h"
#include "fitting/linear_regression.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace qor {
class TTableForm;
}

namespace qor::fit_dialogs {

// The equation picture: the text drawn with middle dots, superscript powers and subscript coefficient
// numbers, each term in a rectangle that a click picks; excluded terms crossed out in red.
class TRegressionPicture : public QWidget {
  Q_OBJECT
 public:
  explicit TRegressionPicture(QWidget* parent = nullptr);
  // The text, whether it is the fitted equation (black, no picking) and the excluded flag of each term.
  void SetEquation(const std::string& text, bool fitted, const std::vector<bool>& excluded, int selected);
  const std::string& Equation() const { return text_; }
  // The rectangle of each term (index 0 the term a0, from the "="); empty after a fit.
  const std::vector<QRect>& TermRects() const { return rects_; }
  QColor Color() const { return fitted_ ? QColor(Qt::black) : QColor(Qt::blue); }

 Q_SIGNALS:
  void TermClicked(int term);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Layout();
  std::string text_;
  bool fitted_ = false;
  std::vector<bool> excluded_;
  int selected_ = -1;
  std::vector<QRect> rects_;
};

class TLinearRegressionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TLinearRegressionDlg(QWidget* parent = nullptr);

  bool Fitted() const { return regression_.Fitted(); }
  const TLinearRegression& Regression() const { return regression_; }
  // The equation text as the picture shows it (the form, or the fitted equation).
  std::string EquationText() const;

  void WhichTableBoxChange();
  void TableIDBoxChange();
  void ListBox1Click();
  void ListBox2Click();
  void SpinDIGUpClick();
  void SpinDIGDownClick();
  void CrossTermsBoxClick();
  void ImageMouseDown(int term);
  void ExcludeBtnClick();
  void OKBtnClick();
  void StatsBtnClick();

 private:
  TTableForm* Form() const;
  void TableIDFill();
  void SetLists();
  void SetRows();
  void MakeEqn();
  void DrawEqn();
  void ToForm();
  std::vector<int> Independents() const;
  bool DoFit();

  TLinearRegression regression_;
  int kind_ = 0;
  std::array<int, 5> rememberedTable_{};
  int order_ = 2;
  bool cross_ = false;
  int selectedTerm_ = -1;
  int rowOffset_ = 0, lowest_ = 1, highest_ = 1;
  int fittedRows_ = 0;
  std::string dependentName_;
  std::vector<std::string> independentNames_;

  QComboBox* whichTable_;
  QComboBox* tableId_;
  QListWidget* list1_;
  QListWidget* list2_;
  QLabel* paintDig_;
  QToolButton* spinUp_;
  QToolButton* spinDown_;
  QCheckBox* crossTerms_;
  QSpinBox* first_;
  QSpinBox* last_;
  QPushButton* okBtn_;
  QPushButton* cancelBtn_;
  QPushButton* statsBtn_;
  QPushButton* excludeBtn_;
  QScrollArea* scroll_;
  TRegressionPicture* picture_;
};

// The coefficients of a regression with their standard errors ("  *****" for an excluded term), the
// number of rows, rms, bias and R^2; "Copy to Clipboard" copies the value and error cells.
class TLinRegressStatsDlg : public QDialog {
  Q_OBJECT
 public:
  TLinRegressStatsDlg(const TLinearRegression& regression, QWidget* parent = nullptr);
  void OKBtnClick();
  void CopytoClip();
  QTableWidget* Grid() const { return grid_; }

 private:
  QTableWidget* grid_;
  QCheckBox* clipBox_;
};

}  // namespace qor::fit_dialogs
