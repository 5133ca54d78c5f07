/*
 * Fits an equation to the points of one plotted curve and adds the result to the plot, copies it
 * as text or shows its statistics. The main dialog has two states: its main button first fits, and
 * once fit_ holds a result the same button plots and closes. A change of curve, form, order, axis
 * name or typed equation goes back to the first state through SetFit. A typed equation is compiled
 * into equation_, gets its start values and limits in the guess dialog, and only then is fitted.
 * The choices live in program-wide CurveFit settings, from which the next dialog starts.
 */
#include "fit_dialogs/curve_fit_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "driver/models/plot_modify.h"
#include "fitting/fitted_curve.h"
#include "platform/text_codec.h"
#include "window_kit/modal_dialog.h"

namespace qor::fit_dialogs {

namespace {

// Program texts are Windows-1252 strings and widget texts are QStrings; these two convert between
// them. One byte is one character on the program's side, which the equation drawing and the
// 255-character cut of a typed equation count on.
QString Q(const std::string& text) { return platform::FromWindows1252(text); }
std::string S(const QString& text) { return platform::ToWindows1252(text); }

// The parameters go into MessageParams at 1 to 4 (params[0] to slot 1) before the message text is
// asked for. Unused ones must be empty strings, as all four slots are overwritten on each call.
void ShowFitMessage(TMessageId id, const std::array<std::string, 4>& params, int kind) {
  for (int i = 0; i < 4; ++i) MessageParams[i + 1] = params[i];
  ShowMessageBox(MessageTextOf(id), kind, true);
}

// The description of a curve in the dialog's list: its legend, numbered by its place in the plot; a fitted
// curve says which fit it is and names the curve it was fitted to, by what that curve shows.
std::string CurveDescription(const TPlotCurve& curve, int number) {
  // The number is set on a copy, so listing the curves leaves the CurveNumber stored in the plot
  // as it was.
  TPlotCurve numbered = curve;
  numbered.CurveNumber = number;
  return plots::PlotLineLegend(&numbered);
}

}  // namespace

// An undetermined value gives an empty string, which leaves the grid cell or label without a
// number.
std::string StatisticsNumber(Extended value, int significant) {
  // a standard error that the fit leaves undetermined (no degree of freedom) is shown empty
  if (value == NoValue) return {};
  // The format counts the digits after the point, one less than the significant digits: 7
  // significant digits ask for 6 decimals.
  return FormatNumber(TNumberFormat{StyleExponential, static_cast<std::int16_t>(significant - 1)}, value);
}

// ---- The equation picture -------------------------------------------------------------------------

QCheckBox* LayOutStatistics(QDialog& dialog, QTableWidget* grid, const std::array<std::string, 4>& lines,
                            const std::function<void()>& onOk) {
  static constexpr const char* names[4] = {"NoPts", "rms", "bias", "R2"};
  auto* labels = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    auto* l = new QLabel(Q(lines[static_cast<std::size_t>(i)]), &dialog);
    l->setObjectName(QString::fromLatin1(names[i]));
    labels->addWidget(l, i / 2, i % 2);
  }
  auto* clipBox = new QCheckBox(QStringLiteral("Copy to Clipboard"), &dialog);
  clipBox->setObjectName(QStringLiteral("Clipbox"));
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setObjectName(QStringLiteral("OKBtn"));
  QObject::connect(ok, &QPushButton::clicked, &dialog, onOk);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(grid);
  layout->addLayout(labels);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(clipBox);
  bottom->addStretch();
  bottom->addWidget(ok);
  layout->addLayout(bottom);
  // A starting size only; the two calls below then adapt the columns and the dialog to the
  // contents of the grid.
  dialog.resize(360, 420);
  // every value and standard error shown whole, the dialog as wide as the columns need
  results::FitGridColumns(*grid);
  results::FitDialogToGrid(dialog, *grid);
  return clipBox;
}

TEquationPaint::TEquationPaint(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PaintEqn"));
  setMinimumSize(300, 60);
  setAutoFillBackground(true);
}

// Only stores the text and colour; update() schedules the repaint, and paintEvent reads both when
// it runs.
void TEquationPaint::SetEquation(const std::string& text, const QColor& color) {
  text_ = text;
  color_ = color;
  update();
}

void TEquationPaint::ClearEquation() {
  text_.clear();
  update();
}

// Draws text_ one character at a time, with x and y as the pen position on the baseline. The
// markup moves y and changes the font size, and each closing "\" takes back exactly the shift of
// the level it closes, so the text after it returns to the baseline. The state starts afresh with
// each repaint.
void TEquationPaint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(10);
  painter.setFont(font);
  painter.setPen(color_);
  // Measured once at 10 points and kept, so that opening and closing shifts match although the
  // font size changes in between. With h = 16 a superscript rises by 2 + 4 = 6 pixels and a plain
  // subscript drops by 8.
  const int h = painter.fontMetrics().height();
  int x = 2, y = 2 + painter.fontMetrics().ascent();
  bool superscript = false, subscript = false;
  const auto size = [&](int points) {
    font.setPointSize(points);
    painter.setFont(font);
  };
  const std::string& t = text_;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    // The two-character codes must be tested before the lone "\", which would otherwise close a
    // level instead of opening one. The extra ++i steps over the code letter so that it is not
    // drawn.
    if (c == '\\' && i + 1 < t.size() && t[i + 1] == 'u') {
      superscript = true;
      y -= 2 + h / 4;
      size(8);
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < t.size() && t[i + 1] == 'd') {
      subscript = true;
      // A subscript inside a superscript drops only h / 4 and uses 7 points, so with h = 16 it
      // sits 2 pixels above the baseline (up 6, down 4).
      if (superscript) {
        y += h / 4;
        size(7);
      } else {
        y += h / 2;
        size(8);
      }
      ++i;
      continue;
    }
    if (c == '\\') {
      if (subscript) {
        subscript = false;
        if (superscript) {
          y -= h / 4;
          size(8);
        } else {
          y -= h / 2;
          size(10);
        }
      } else if (superscript) {
        superscript = false;
        size(10);
        y += 2 + h / 4;
      }
      continue;
    }
    const QString ch = c == '-' ? QString(QChar(0x2013)) : Q(std::string(1, c));
    // Wraps before a character when fewer than 10 pixels are left: in a box 300 wide, once x is
    // past 290. Continued lines start at 15 instead of 2, and as y is moved relative to its
    // present value, a raised or lowered part stays so on the new line.
    if (width() - x < 10) {
      x = 15;
      y += h + 2;
    }
    painter.drawText(x, y, ch);
    x += painter.fontMetrics().horizontalAdvance(ch);
  }
}

// ---- The Curve Fit dialog -------------------------------------------------------------------------

TCurveFitDlg::TCurveFitDlg(TPlotRecord& plot, std::function<std::string(int)> variableName, QWidget* parent)
    : QDialog(parent), plot_(plot), variableName_(std::move(variableName)) {
  setObjectName(QStringLiteral("CurveFitDlg"));
  setWindowTitle(QStringLiteral("Curve Fit Plotted Data"));
  // While this is set, NameChange, UserEqnChange and MakeEqn return at once, so nothing reads
  // half-filled fields. It is cleared only when the stored settings are in the widgets.
  settingUp_ = true;

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox"));

  auto* group = new QGroupBox(QStringLiteral("Equation form"), this);
  auto* groupLayout = new QGridLayout(group);
  static const char* const names[] = {"PolyB", "ExpoB", "PowerB", "LogB", "UserB"};
  static const char* const captions[] = {"Polynomial order", "Exponential", "Power", "Logarithmic",
                                         "Enter/edit equation"};
  for (int i = 0; i < 5; ++i) {
    forms_[i] = new QRadioButton(QString::fromLatin1(captions[i]), group);
    forms_[i]->setObjectName(QString::fromLatin1(names[i]));
    groupLayout->addWidget(forms_[i], i, 0);
    // FormClick counts the forms from 1, the array from 0. The signal is clicked, which setChecked
    // does not send, so the code can tick a button without coming back into FormClick.
    connect(forms_[i], &QRadioButton::clicked, this, [this, i] { FormClick(i + 1); });
  }
  paintDig_ = new QLabel(group);
  paintDig_->setObjectName(QStringLiteral("PaintDIG"));
  paintDig_->setStyleSheet(QStringLiteral("background: white; border: 1px solid black; padding: 1px 4px;"));
  spinUp_ = new QToolButton(group);
  spinUp_->setObjectName(QStringLiteral("SpinDIGUp"));
  spinUp_->setArrowType(Qt::UpArrow);
  spinDown_ = new QToolButton(group);
  spinDown_->setObjectName(QStringLiteral("SpinDIGDown"));
  spinDown_->setArrowType(Qt::DownArrow);
  auto* spin = new QHBoxLayout;
  spin->addWidget(paintDig_);
  spin->addWidget(spinUp_);
  spin->addWidget(spinDown_);
  spin->addStretch();
  groupLayout->addLayout(spin, 0, 1);
  connect(spinUp_, &QToolButton::clicked, this, &TCurveFitDlg::SpinDIGUpClick);
  connect(spinDown_, &QToolButton::clicked, this, &TCurveFitDlg::SpinDIGDownClick);

  xName_ = new QLineEdit(this);
  xName_->setObjectName(QStringLiteral("XName"));
  yName_ = new QLineEdit(this);
  yName_->setObjectName(QStringLiteral("YName"));
  legendBox_ = new QCheckBox(QStringLiteral("Place equation on plot"), this);
  legendBox_->setObjectName(QStringLiteral("LegendBox"));
  copyBox_ = new QCheckBox(QStringLiteral("Copy equation to Clipboard"), this);
  copyBox_->setObjectName(QStringLiteral("CopyBox"));

  auto* eqnFrame = new QWidget(this);
  auto* stack = new QStackedLayout(eqnFrame);
  // With StackAll both widgets of the stack may be visible at once, so the hide() and show() calls
  // throughout the dialog decide whether the painted equation or the editor is seen.
  stack->setStackingMode(QStackedLayout::StackAll);
  paintEqn_ = new TEquationPaint(eqnFrame);
  userEqn_ = new QPlainTextEdit(eqnFrame);
  userEqn_->setObjectName(QStringLiteral("UserEqn"));
  userEqn_->setPlainText(QStringLiteral("Enter your equation here in the form of Y=f(X).  The coefficients which "
                                        "are to be determined must be represented as a0, a1, a2, ... a6."));
  userEqn_->hide();
  stack->addWidget(paintEqn_);
  stack->addWidget(userEqn_);

  okBtn_ = new QPushButton(QStringLiteral("Fit"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  okBtn_->setDefault(true);
  statsBtn_ = new QPushButton(QStringLiteral("Stats"), this);
  statsBtn_->setObjectName(QStringLiteral("StatsBtn"));
  cancelBtn_ = new QPushButton(QStringLiteral("Exit"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  retryBtn_ = new QPushButton(QStringLiteral("Retry"), this);
  retryBtn_->setObjectName(QStringLiteral("RetryBtn"));
  connect(okBtn_, &QPushButton::clicked, this, &TCurveFitDlg::OKBtnClick);
  connect(statsBtn_, &QPushButton::clicked, this, &TCurveFitDlg::StatsBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &TCurveFitDlg::CancelBtnClick);
  connect(retryBtn_, &QPushButton::clicked, this, &TCurveFitDlg::RetryBtnClick);

  auto* names1 = new QGridLayout;
  names1->addWidget(new QLabel(QStringLiteral("X-Name"), this), 0, 0);
  names1->addWidget(xName_, 0, 1);
  names1->addWidget(new QLabel(QStringLiteral("Y-Name"), this), 1, 0);
  names1->addWidget(yName_, 1, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(group);
  right->addLayout(names1);
  right->addWidget(legendBox_);
  right->addWidget(copyBox_);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {okBtn_, statsBtn_, retryBtn_, cancelBtn_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(eqnFrame);
  layout->addLayout(buttons);

  // What the dialog starts with: the settings of the last use.
  xName_->setText(Q(xNameText_));
  yName_->setText(Q(yNameText_));
  paintEqn_->ClearEquation();
  // The stored order and form are clamped, as the form is used as an index below and the order
  // spins between 0 and 6.
  order_ = std::clamp(CurveFitOrder, 0, 6);
  ShowOrder();
  for (std::size_t i = 0; i < plot_.Curves.size(); ++i)
    list_->addItem(Q(CurveDescription(plot_.Curves[i], static_cast<int>(i) + 1)));
  if (list_->count() > 0) list_->setCurrentRow(0);
  const int type = std::clamp(CurveFitType, 1, 5);
  forms_[type - 1]->setChecked(true);
  legendBox_->setChecked(CurveFitPlaceEquation);
  copyBox_->setChecked(CurveFitCopyEquation);
  SetFit();
  // No row signal is connected yet, so the selection made above is taken over by hand. A plot
  // without curves leaves selected_ at -1.
  GetSelectedPlotPtr();
  settingUp_ = false;
  // Must come after settingUp_ is cleared, since the NameChange it ends with would otherwise do
  // nothing and the names would not reach xNameText_ and yNameText_.
  GetAxisNames();
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ListBoxClick(); });
  connect(xName_, &QLineEdit::textChanged, this, [this] { NameChange(); });
  connect(yName_, &QLineEdit::textChanged, this, [this] { NameChange(); });
  connect(userEqn_, &QPlainTextEdit::textChanged, this, [this] { UserEqnChange(); });
  MakeEqn(false);
  retryBtn_->hide();
  // The stored equation is put back last, because NameChange has filled the editor with its prompt
  // by now and would overwrite an equation set earlier.
  if (type == 5) {
    FormClick(5);
    if (!CurveFitEquation.empty()) userEqn_->setPlainText(Q(CurveFitEquation));
  }
}

void TCurveFitDlg::ShowOrder() { paintDig_->setText(QString::number(order_)); }

// The values of TFitForm follow the order of the radio buttons, counted from 1. Polynomial is the
// answer when no button is checked.
TFitForm TCurveFitDlg::SelectedForm() const {
  for (int i = 0; i < 5; ++i)
    if (forms_[i]->isChecked()) return static_cast<TFitForm>(i + 1);
  return TFitForm::Polynomial;
}

// The state without a usable result: the main button fits, and the boxes and statistics that need
// a fit are disabled. Called whenever an input of the fit changes, so that an equation belonging
// to other inputs cannot be plotted.
void TCurveFitDlg::SetFit() {
  plotState_ = false;
  okBtn_->setText(QStringLiteral("Fit"));
  legendBox_->setEnabled(false);
  copyBox_->setEnabled(false);
  statsBtn_->setEnabled(false);
}

// The state after a successful fit: the same button now plots. Only DoCurveFit enters it.
void TCurveFitDlg::SetPlot() {
  plotState_ = true;
  okBtn_->setText(QStringLiteral("Plot"));
  legendBox_->setEnabled(true);
  copyBox_->setEnabled(true);
  statsBtn_->setEnabled(true);
}

// Keeps the selection as an index into plot_.Curves, checked against its size; -1 stands for none,
// and the methods that use the index test for it or run only after such a test.
void TCurveFitDlg::GetSelectedPlotPtr() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(plot_.Curves.size())) {
    selected_ = -1;
    RateLimitedBeep();
    return;
  }
  selected_ = row;
}

void TCurveFitDlg::GetAxisNames() {
  if (selected_ < 0) return;
  // The present names go in as starting values, so a name that CurveFitAxisNames leaves alone
  // stays in its field.
  std::string x = xNameText_, y = yNameText_;
  CurveFitAxisNames(plot_, static_cast<std::size_t>(selected_), variableName_, x, y);
  xName_->setText(Q(x));
  yName_->setText(Q(y));
  // Called directly because setText sends textChanged only when the text differs, and in the
  // constructor the signal is not connected yet. When it is connected, running twice does no harm
  // as the result is the same.
  NameChange();
}

// With values, the text shows the fitted coefficients and the equation the fit was made with;
// without, only the general shape of the chosen form. The work is done on a copy, so fit_ keeps
// its result.
std::string TCurveFitDlg::EquationText(bool withValues) const {
  TCurveFit shown = fit_;
  if (!withValues) {
    const TFitForm form = SelectedForm();
    // A polynomial has one coefficient more than its order (order 3 gives a0 to a3, so n = 4); the
    // exponential, power and logarithmic forms have two. The zeros only fill the places, as no
    // values are shown.
    const int n = form == TFitForm::Polynomial ? order_ + 1 : 2;
    if (form != TFitForm::User) shown.SetCoefficients(form, order_, std::vector<Extended>(n, 0));
  }
  return CurveFitEquationText(shown, S(xName_->text()), S(yName_->text()), withValues, false,
                              withValues ? fittedEquation_ : CurveFitEquation);
}

// Repaints the equation from the name fields: blue for the form before a fit, red with the fitted
// coefficients.
void TCurveFitDlg::MakeEqn(bool withValues) {
  if (settingUp_) return;
  xNameText_ = S(xName_->text());
  // "?9" is the name the dialog starts with; while the field still holds it no X name is known and
  // nothing is drawn.
  if (xNameText_ == "?9") {
    paintEqn_->ClearEquation();
    return;
  }
  yNameText_ = S(yName_->text());
  // Before a fit a typed equation is visible in the editor itself, so the paint box stays empty.
  if (!withValues && SelectedForm() == TFitForm::User) {
    paintEqn_->ClearEquation();
    return;
  }
  paintEqn_->SetEquation(EquationText(withValues), withValues ? QColor(Qt::red) : QColor(Qt::blue));
}

// Another curve voids the fit, and the names are fetched again since they depend on the curve.
// selected_ has to be updated before GetAxisNames, which reads it.
void TCurveFitDlg::ListBoxClick() {
  SetFit();
  GetSelectedPlotPtr();
  GetAxisNames();
  MakeEqn(false);
}

// Takes the form as 1 to 5 and stores it at once, so it is kept for the next opening even when no
// fit follows.
void TCurveFitDlg::FormClick(int form) {
  CurveFitType = form;
  okBtn_->setEnabled(true);
  SetFit();
  forms_[form - 1]->setChecked(true);
  if (form == 5) {
    paintEqn_->hide();
    userEqn_->show();
    // The whole text is selected so that typing replaces the prompt. The return skips the painting
    // below, which belongs to the four fixed forms.
    userEqn_->selectAll();
    userEqn_->setFocus();
    return;
  }
  MakeEqn(false);
  paintEqn_->show();
  userEqn_->hide();
}

// Choosing an order also chooses the polynomial form, whatever form was active, and voids the fit.
void TCurveFitDlg::SetOrder(int order) {
  order_ = order;
  ShowOrder();
  CurveFitType = 1;
  CurveFitOrder = order_;
  SetFit();
  forms_[0]->setChecked(true);
  paintEqn_->show();
  userEqn_->hide();
  MakeEqn(false);
  okBtn_->setEnabled(true);
}

// The order runs round: up from 6 gives 0, down from 0 gives 6.
void TCurveFitDlg::SpinDIGUpClick() { SetOrder(order_ == 6 ? 0 : order_ + 1); }
void TCurveFitDlg::SpinDIGDownClick() { SetOrder(order_ == 0 ? 6 : order_ - 1); }

void TCurveFitDlg::NameChange() {
  if (settingUp_) return;
  xNameText_ = S(xName_->text());
  yNameText_ = S(yName_->text());
  // Replaces the whole content of the editor by the prompt with the new names. Once the signals
  // are connected, this also runs UserEqnChange, which repeats the two steps below.
  userEqn_->setPlainText(Q("Enter your equation here in the form " + yNameText_ + " = f(" + xNameText_ +
                           ").   The coefficients which are to be determined must be represented as a0, a1, a2, "
                           "... a6."));
  SetFit();
  MakeEqn(false);
}

void TCurveFitDlg::UserEqnChange() {
  if (settingUp_) return;
  SetFit();
  MakeEqn(false);
}

// First press fits and leaves the dialog open; if that succeeds, the next press plots, copies if
// asked and closes. Each check of the fitting branch ends the press without changing the state.
void TCurveFitDlg::OKBtnClick() {
  if (plotState_) {
    MakePlot();
    EquationsChecked = false;  // the fit's coefficient variables are in the main program's table
    ProblemUnchanged = false;
    CopytoClip();
    accept();
    return;
  }
  if (selected_ < 0) {
    RateLimitedBeep();
    return;
  }
  const TPlotCurve& curve = plot_.Curves[static_cast<std::size_t>(selected_)];
  if (!CurveCanBeFitted(curve)) {
    ShowMessageBox("The selected curve holds a grid of contour bands or a 3-D surface, not points, and cannot "
                   "be fitted.",
                   MsgWarning, true);
    return;
  }
  const TFitForm form = SelectedForm();
  bool go = true;
  // An order needs one point more than its number: order 2 needs 3 points, so a curve of 2 is
  // refused (2 >= 2).
  if (form == TFitForm::Polynomial && order_ >= curve.PointCount) {
    ShowMessageBox("A mininum of " + std::to_string(order_ + 1) + " data points are required.", MsgWarning, true);
    go = false;
  }
  if (form == TFitForm::User) {
    retryBtn_->show();
    // The order matters: CheckUserEqn compiles into equation_, and the guess dialog holds a
    // reference to that same object. Cancelling the guess dialog cancels the fit.
    go = CheckUserEqn();
    if (go) {
      std::string caption = CurveFitEquation;
      caption.erase(0, caption.find_first_not_of(' '));
      caption.erase(caption.find_last_not_of(' ') + 1);
      TcfGuessDlg guess(equation_, caption, this);
      go = results::ShowModalDialog(guess) == QDialog::Accepted;
    }
  }
  if (!go) return;
  // Override cursors are stacked in Qt, so this call needs exactly one restoreOverrideCursor; a
  // return added between the two would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DoCurveFit();
  QApplication::restoreOverrideCursor();
}

bool TCurveFitDlg::CheckUserEqn() {
  // At most 255 characters are kept. The setting is written before the check, so a text that does
  // not compile is also offered again at the next opening.
  CurveFitEquation = S(userEqn_->toPlainText()).substr(0, 255);
  const TCurveFitEquationCheck check =
      CompileCurveFitEquation(CurveFitEquation, S(xName_->text()), S(yName_->text()), equation_);
  if (check.Error != 0) {
    ShowFitMessage(check.Error, check.Params, MsgError);
    userEqn_->setFocus();
    userEqn_->selectAll();
    return false;
  }
  return true;
}

// Runs the fit for the checked form and, if it works, enters the plot state. The caller has
// already made sure of a valid selected_, enough points for a polynomial and a compiled equation_
// for the user form.
void TCurveFitDlg::DoCurveFit() {
  const TPlotCurve& curve = plot_.Curves[static_cast<std::size_t>(selected_)];
  // Takes the smallest of the point count and both array lengths, a negative count as 0, so the
  // copies below stay inside the arrays: a count of 50 with 40 X values and 45 Y values gives 40
  // points.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<int>(curve.PointCount, 0)),
                                              std::min(curve.XValues.size(), curve.YValues.size()));
  fit_.SetData(std::vector<Extended>(curve.XValues.begin(), curve.XValues.begin() + static_cast<std::ptrdiff_t>(n)),
               std::vector<Extended>(curve.YValues.begin(), curve.YValues.begin() + static_cast<std::ptrdiff_t>(n)));
  const TFitForm form = SelectedForm();
  TFitOutcome outcome;
  if (form == TFitForm::User) {
    evaluator_ = CurveFitEvaluator(equation_);
    // The settings are read here, after the guess dialog has closed, so the fit starts from what
    // was entered there.
    outcome = fit_.FitUser(CurveFitCoefficientSettings(equation_), evaluator_, CurveFitMaxIterations,
                           CurveFitTolerance);
    CurveFitIterations = fit_.Iterations();
    if (outcome.Error == 0) {
      // Kept apart from CurveFitEquation, which changes at the next press of Fit; this one stays
      // the text that belongs to the coefficients in fit_.
      fittedEquation_ = CurveFitEquation;
      userEqn_->hide();
      paintEqn_->show();
    }
  } else {
    CurveFitType = static_cast<int>(form);
    if (form == TFitForm::Polynomial) CurveFitOrder = order_;
    outcome = fit_.FitLinear(form, order_);
  }
  // On an error the dialog stays in the fit state, so the button still reads "Fit" and nothing can
  // be plotted. A warning, by contrast, is shown and the result kept.
  if (outcome.Error != 0) {
    ShowFitMessage(outcome.Error, outcome.Params, MsgError);
    return;
  }
  if (outcome.Warning != 0)
    ShowFitMessage(outcome.Warning, outcome.WarningParams,
                   outcome.Warning == msg::MaximumNumberIterationsExceeded ? MsgInfo : MsgWarning);
  // The iteration limit can be reached along with another warning; it is then reported in a second
  // box, but not twice when it was itself the warning.
  if (outcome.IterationLimit && outcome.Warning != msg::MaximumNumberIterationsExceeded)
    ShowFitMessage(msg::MaximumNumberIterationsExceeded, {}, MsgInfo);
  SetPlot();
  MakeEqn(true);
}

// Adds the fitted curve to the plot, with the equation in display form. The tick for placing the
// equation becomes the stored setting only here, so leaving by Exit does not change it.
void TCurveFitDlg::MakePlot() {
  if (selected_ < 0) return;
  CurveFitPlaceEquation = legendBox_->isChecked();
  TEquationPlacement placement;
  placement.Place = CurveFitPlaceEquation;
  placement.PlotBounds = plot_.Settings.Frame;
  placement.Font = 0;
  placement.Size = 10;
  if (!AddFittedCurve(plot_, static_cast<std::size_t>(selected_), fit_, EquationText(true), placement))
    RateLimitedBeep();
}

void TCurveFitDlg::CopytoClip() {
  if (copyBox_->isChecked()) {
    CurveFitCopyEquation = true;
    // The second true asks for another form of the text than EquationText, which passes false
    // there for the display form.
    CopyTextToClipboard(CurveFitEquationText(fit_, S(xName_->text()), S(yName_->text()), true, true,
                                             fittedEquation_));
  } else {
    CurveFitCopyEquation = false;
  }
}

void TCurveFitDlg::StatsBtnClick() {
  TCFStatsDlg stats(fit_, this);
  results::ShowModalDialog(stats);
}

void TCurveFitDlg::CancelBtnClick() {
  // The copy box is enabled only after a fit, so this copies the equation of a finished fit even
  // if it is not plotted. With the box unticked the stored copy setting stays unchanged, as only
  // the Plot path clears it.
  if (copyBox_->isEnabled() && copyBox_->isChecked()) CopytoClip();
  reject();
}

// Goes back from the painted result of a typed equation to the editor, whose text is still there,
// and to the fit state. The button hides itself until the next press of Fit with a typed equation.
void TCurveFitDlg::RetryBtnClick() {
  userEqn_->show();
  paintEqn_->hide();
  retryBtn_->hide();
  SetFit();
}

// ---- Guess values ---------------------------------------------------------------------------------

namespace {

// Infinite limits are written as words that ReadCell recognises, so an untouched cell reads back
// as the same infinity.
std::string LimitText(Extended value) {
  if (value >= Infinity) return "infinity";
  if (value <= -Infinity) return "-infinity";
  std::string text;
  RealToStr(text, TNumberFormat{StyleExponential, 4}, value);
  return text;
}

// A text of blanks only becomes empty: the first erase removes everything, and npos + 1 is 0 for
// the second.
std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Blanks are dropped everywhere, also inside, so "  1 000" reads as 1000. Anything starting with
// "inf" or "-inf" in upper or lower case is an infinity; for the rest ParseReal decides whether ok
// holds.
Extended ReadCell(const std::string& cell, bool& ok) {
  std::string text;
  for (char c : cell)
    if (c != ' ') text += c;
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ok = true;
  if (upper.rfind("INF", 0) == 0) return Infinity;
  if (upper.rfind("-INF", 0) == 0) return -Infinity;
  return ParseReal(text, ok);
}

}  // namespace

// Keeps a reference to the equation, which must outlive the dialog; the caller passes its own
// member.
TcfGuessDlg::TcfGuessDlg(const TCurveFitEquation& equation, const std::string& caption, QWidget* parent)
    : QDialog(parent), equation_(equation) {
  setObjectName(QStringLiteral("cfGuessDlg"));
  setWindowTitle(Q(caption));
  grid_ = new QTableWidget(MaxFitCoefficients, 3, this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Guess"), QStringLiteral("Lower"), QStringLiteral("Upper")});
  QStringList rows;
  for (int r = 0; r < MaxFitCoefficients; ++r) rows << QStringLiteral("a%1").arg(r);
  grid_->setVerticalHeaderLabels(rows);
  // Every cell gets an item, as the code below and OKBtnClick use item() without testing for null.
  for (int r = 0; r < MaxFitCoefficients; ++r)
    for (int c = 0; c < 3; ++c) grid_->setItem(r, c, new QTableWidgetItem);
  // The coefficient's number is its row, so an equation with a0 and a3 fills rows 0 and 3 and
  // leaves the others empty.
  for (const TFitCoefficientSetting& s : CurveFitCoefficientSettings(equation_)) {
    std::string guess;
    RealToStr(guess, TNumberFormat{StyleExponential, 4}, s.Guess);
    grid_->item(s.Number, 0)->setText(Q("  " + guess));
    grid_->item(s.Number, 1)->setText(Q("  " + LimitText(s.Lower)));
    grid_->item(s.Number, 2)->setText(Q("  " + LimitText(s.Upper)));
  }
  maxIt_ = new QLineEdit(QString::number(CurveFitMaxIterations), this);
  maxIt_->setObjectName(QStringLiteral("MaxIt"));
  std::string tol;
  RealToStr(tol, TNumberFormat{StyleExponential, 3}, CurveFitTolerance);
  tol_ = new QLineEdit(Q(tol), this);
  tol_->setObjectName(QStringLiteral("tol"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(ok, &QPushButton::clicked, this, &TcfGuessDlg::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* settings = new QGridLayout;
  settings->addWidget(new QLabel(QStringLiteral("Maximum Iterations = "), this), 0, 0);
  settings->addWidget(maxIt_, 0, 1);
  settings->addWidget(new QLabel(QStringLiteral("Stopping tolerance ="), this), 1, 0);
  settings->addWidget(tol_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(settings);
  layout->addLayout(buttons);
  resize(460, 420);
}

// Takes the column first, while setCurrentCell wants the row first. ok is only ever set to false
// here, so one refused cell keeps the dialog open whatever the later ones hold.
void TcfGuessDlg::RejectGuessCell(int column, int row, bool& ok) {
  RateLimitedBeep();
  ok = false;
  grid_->clearSelection();
  grid_->setCurrentCell(row, column);
  grid_->setFocus();
}

// Goes through the coefficients the equation uses, so text typed into other rows is ignored. After
// a refused cell the rest of its row is skipped but the following rows are still read.
void TcfGuessDlg::OKBtnClick() {
  bool ok = true;
  for (const TFitCoefficientSetting& old : CurveFitCoefficientSettings(equation_)) {
    const int row = old.Number;
    TFitCoefficientSetting s = old;
    // The pointers follow the order of the grid's columns, so column c fills the matching field of
    // s.
    Extended* fields[3] = {&s.Guess, &s.Lower, &s.Upper};
    bool whole = true;
    for (int c = 0; c < 3; ++c) {
      bool read = false;
      const Extended v = ReadCell(S(grid_->item(row, c)->text()), read);
      if (!read) {
        RejectGuessCell(c, row, ok);
        whole = false;
        break;
      }
      *fields[c] = v;
      SetCurveFitCoefficient(equation_, s);
    }
    // The limits themselves are allowed values. A guess of 5 between 0 and 3 is refused, and so is
    // any guess when the lower limit exceeds the upper. As ok is tested too, at most one such
    // message appears per press.
    if (whole && ok && !(s.Lower <= s.Guess && s.Guess <= s.Upper)) {
      RejectGuessCell(0, row, ok);
      ShowFitMessage(msg::GuessValueNotWithinSpecified,
                     {"a" + std::to_string(row), Trimmed(S(grid_->item(row, 0)->text())),
                      Trimmed(S(grid_->item(row, 1)->text())), Trimmed(S(grid_->item(row, 2)->text()))},
                     MsgError);
    }
  }
  if (!ok) return;
  std::int32_t maxIt = 0;
  bool read = false;
  ParseInteger(S(maxIt_->text()), maxIt, read);
  // Fewer than 2 iterations are refused, as is text that is not an integer.
  if (!read || maxIt < 2) {
    maxIt_->setFocus();
    maxIt_->selectAll();
    RateLimitedBeep();
    return;
  }
  const Extended tol = ParseReal(Trimmed(S(tol_->text())), read);
  if (!read) {
    tol_->setFocus();
    tol_->selectAll();
    RateLimitedBeep();
    return;
  }
  // Both settings are written only after both fields have been read, so a bad tolerance leaves the
  // old iteration limit in place.
  CurveFitMaxIterations = maxIt;
  CurveFitTolerance = tol;
  accept();
}

// ---- Curve fit statistics -------------------------------------------------------------------------

TCFStatsDlg::TCFStatsDlg(const TCurveFit& fit, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CFStatsDlg"));
  setWindowTitle(QStringLiteral("Curve Fit Statistics"));
  grid_ = new QTableWidget(MaxFitCoefficients, 2, this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Std. Error")});
  QStringList rows;
  for (int r = 0; r < MaxFitCoefficients; ++r) rows << QStringLiteral("a%1").arg(r);
  grid_->setVerticalHeaderLabels(rows);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < MaxFitCoefficients; ++r)
    for (int c = 0; c < 2; ++c) grid_->setItem(r, c, new QTableWidgetItem);
  for (int j = 0; j < fit.CoefficientCount(); ++j) {
    // The j-th fitted coefficient goes to the row of its own number, as a typed equation may leave
    // numbers out; a number beyond the grid is passed over.
    const int row = fit.CoefficientNumber(j);
    if (row < 0 || row >= MaxFitCoefficients) continue;
    grid_->item(row, 0)->setText(Q("  " + StatisticsNumber(fit.Coefficient(j), 7)));
    grid_->item(row, 1)->setText(Q("  " + StatisticsNumber(fit.StdError(j), 7)));
  }
  // The fourth line shows R^2 when it is above 0, otherwise the iteration count, which DoCurveFit
  // stores for typed equations.
  const std::string r2 =
      fit.RSquared() > 0
          ? "R^2 = " + FormatNumber(TNumberFormat{StyleFixed, 2}, fit.RSquared()) + "%"
          : "No. iterations = " + std::to_string(CurveFitIterations);
  // Called after the cells are filled, since the layout sizes the columns by their contents.
  clipBox_ = LayOutStatistics(*this, grid_,
                              {"No. points = " + std::to_string(fit.PointCount()),
                               "rms = " + StatisticsNumber(fit.Rms(), 5), "bias = " + StatisticsNumber(fit.Bias(), 5), r2},
                              [this] { OKBtnClick(); });
  connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] {
    // Selecting two or more cells ticks the copy box; a smaller selection later does not untick
    // it.
    if (grid_->selectedItems().size() > 1) clipBox_->setChecked(true);
  });
}

// Copies the first selected range with a tab between value and error and a carriage return after
// each row. Two full rows give "v0 TAB e0 CR v1 TAB e1 CR"; the error column alone gives "e0 CR e1
// CR". A ticked box without a selection passes an empty text on.
void TCFStatsDlg::OKBtnClick() {
  if (clipBox_->isChecked()) {
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    std::string text;
    if (!ranges.isEmpty()) {
      const QTableWidgetSelectionRange& r = ranges.front();
      for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
        if (grid_->item(row, 0)->text().isEmpty()) continue;  // a coefficient not in use
        // A tab at the end here means that only the value column is selected, so it becomes the
        // row's end: "v0 TAB" turns into "v0 CR" before v1 is added. The last tab is removed after
        // the loop.
        if (!text.empty() && text.back() == '\t') text.back() = '\r';
        if (r.leftColumn() == 0) text += Trimmed(S(grid_->item(row, 0)->text())) + "\t";
        if (r.rightColumn() == 1) text += Trimmed(S(grid_->item(row, 1)->text())) + "\r";
      }
      if (!text.empty() && text.back() == '\t') text.pop_back();
    }
    CopyTextToClipboard(text);
  }
  accept();
}

}  // namespace qor::fit_dialogs
