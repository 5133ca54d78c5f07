/*
 * Lets the user choose a table, its columns, a polynomial order and a row range, then fits the
 * resulting equation by least squares through regression_. A change of columns, order or cross
 * terms runs MakeEqn, which rebuilds the form, and then DrawEqn, which passes the text and the
 * exclusion flags to the picture. Clicks on the picture come back as term numbers that can be
 * excluded or included. Another table empties the picture and disables Fit until columns are
 * clicked again. After a successful fit the same button copies the equation, and the statistics
 * dialog becomes available.
 */
#include "fit_dialogs/linear_regression_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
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
#include "fit_dialogs/curve_fit_dialog.h"
#include "platform/text_codec.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::fit_dialogs {

namespace {

QString Q(const std::string& text) { return platform::FromWindows1252(text); }

// The captions of the table windows, by kind.
const char* const TableCaptions[] = {"", "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"};

// Tells whether the character at i separates terms. In "1.5E-3" the "-" follows an "E" that
// follows the digit 5, so it stays inside the number; in "a0-a1" it starts a new term. The test i
// >= 2 keeps both look-backs inside the string.
bool IsSign(const std::string& t, std::size_t i) {
  const char c = t[i];
  if (c == '=') return true;
  if (c != '+' && c != '-') return false;
  // The sign of a number's exponent: after an "E" that follows a digit or the point.
  if (i >= 2 && (t[i - 1] == 'E' || t[i - 1] == 'e') &&
      (std::isdigit(static_cast<unsigned char>(t[i - 2])) || t[i - 2] == '.'))
    return false;
  return true;
}

}  // namespace

// ---- The equation picture -------------------------------------------------------------------------

TRegressionPicture::TRegressionPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Image"));
  setMinimumSize(400, 60);
}

void TRegressionPicture::SetEquation(const std::string& text, bool fitted, const std::vector<bool>& excluded,
                                     int selected) {
  text_ = text;
  fitted_ = fitted;
  excluded_ = excluded;
  selected_ = selected;
  // Has to follow the assignments above, since Layout reads text_ and fitted_ to rebuild the click
  // rectangles and the height.
  Layout();
  update();
}

namespace {

// Lays the text out as it is drawn: the pieces to draw and the rectangle of each term; returns the last
// line's y.

struct TPiece {
  // The left edge and the top of the text line, not the baseline; paintEvent adds the font's
  // ascent.
  int X, Y;
  QString Text;
  int Shift;  // -4 superscript, +5 subscript, 0 in line
};

// Walks the text once with a pen position (x, y) and closes a term's rectangle when the next sign
// or the end of the text is reached. In "y=a0+a1*x" no term is open at the "=", so "y" gets no
// rectangle; the "+" closes term 0 and the end closes term 1. The position in rects is therefore
// the term number used by the picture and the dialog.
int LayOut(const std::string& t, int width, const QFontMetrics& big, const QFontMetrics& small,
           std::vector<TPiece>& pieces, std::vector<QRect>& rects) {
  int x = 5, y = 5;
  int termStart = -1;
  bool subscript = false;
  const auto closeTerm = [&] {
    // A QRect made from two points includes both corners, so it is 21 pixels high while lines are
    // 20 apart. Rectangles on neighbouring lines share one pixel row, where the hit test picks the
    // lower term number.
    if (termStart >= 0) rects.push_back(QRect(QPoint(termStart, y - 2), QPoint(x, y + 18)));
    termStart = -1;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (IsSign(t, i)) {
      subscript = false;
      if (termStart >= 0) {
        closeTerm();
        x += 3;
      }
      // Room for the rest of the term, each character as wide as "h".
      std::size_t j = i + 1;
      while (j < t.size() && !IsSign(t, j)) ++j;
      // The count includes the sign, and subscripts and powers are taken at full size. For "+a1*x"
      // with an "h" 8 pixels wide this asks for 5 * 8 = 40 pixels; if they don't fit, the whole
      // term moves to the next line, indented to 25. A "=" does not wrap.
      const int need = static_cast<int>(j - i) * big.horizontalAdvance(QLatin1Char('h'));
      if (c != '=' && x + need > width) {
        y += 20;
        x = 25;
      }
      if (c == '=') termStart = x;  // the term a0 starts at the "="
      pieces.push_back({x, y, QString(QLatin1Char(c)), 0});
      x += big.horizontalAdvance(QLatin1Char(c));
      // After "+" or "-" the rectangle starts behind the sign, so the sign is neither framed nor
      // crossed out with its term.
      if (c != '=') termStart = x;
      // An "a" directly after a sign is a coefficient name. It is drawn and skipped here, and what
      // follows is set as a subscript until a "*", a "^" or the next sign.
      if (i + 1 < t.size() && t[i + 1] == 'a') {
        pieces.push_back({x, y, QStringLiteral("a"), 0});
        x += big.horizontalAdvance(QLatin1Char('a'));
        ++i;
        subscript = true;
      }
      continue;
    }
    if (subscript && (c == '*' || c == '^')) subscript = false;
    // Only the one character after the "^" is raised, which suits single-digit powers; the dialog
    // caps the order at 6. A "^" at the very end is drawn as ordinary text.
    if (c == '^' && i + 1 < t.size()) {
      const QString s{QLatin1Char(t[++i])};
      pieces.push_back({x, y, s, -4});
      x += small.horizontalAdvance(s);
      continue;
    }
    const QString s = c == '*' ? QString(QChar(0xB7)) : platform::FromWindows1252(std::string(1, c));
    pieces.push_back({x, y, s, subscript ? 5 : 0});
    x += (subscript ? small : big).horizontalAdvance(s);
  }
  closeTerm();
  return y;
}

}  // namespace

// Computes the click rectangles with the same fonts, width rule and LayOut call as paintEvent. A
// change to one must be made in the other as well, or clicks pick other terms than those drawn
// under the mouse.
void TRegressionPicture::Layout() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(10);
  QFont smallFont = font;
  smallFont.setPointSize(8);
  std::vector<TPiece> pieces;
  rects_.clear();
  const int width = parentWidget() != nullptr ? parentWidget()->width() : this->width();
  const int y = LayOut(text_, std::max(width, 200), QFontMetrics(font), QFontMetrics(smallFont), pieces, rects_);
  if (fitted_) rects_.clear();
  // y is the top of the last line, so this adds that line and a margin: one line gives 5 + 30 = 35
  // pixels, and each wrapped line adds 20. The scroll area uses this minimum to decide when to
  // scroll.
  setMinimumHeight(y + 20 + 10);
}

void TRegressionPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(10);
  QFont smallFont = font;
  smallFont.setPointSize(8);
  std::vector<TPiece> pieces;
  std::vector<QRect> rects;
  const int width = parentWidget() != nullptr ? parentWidget()->width() : this->width();
  LayOut(text_, std::max(width, 200), QFontMetrics(font), QFontMetrics(smallFont), pieces, rects);
  painter.setPen(Color());
  const int ascent = QFontMetrics(font).ascent();
  for (const TPiece& p : pieces) {
    painter.setFont(p.Shift != 0 ? smallFont : font);
    // drawText expects the baseline, hence the ascent. A negative Shift raises the piece, a
    // positive one lowers it.
    painter.drawText(p.X, p.Y + ascent + p.Shift, p.Text);
  }
  if (fitted_) return;
  for (std::size_t k = 0; k < rects.size(); ++k) {
    const QRect r = rects[k].adjusted(-1, -1, 1, 1);
    // The rectangles come from parsing the text and the flags from the regression's terms, so the
    // two counts are not assumed to be equal.
    if (k < excluded_.size() && excluded_[k]) {
      painter.setPen(QPen(Qt::red, 1));
      painter.drawLine(r.topLeft(), r.bottomRight());
      painter.drawLine(r.bottomLeft(), r.topRight());
    }
    if (static_cast<int>(k) == selected_) {
      painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
      painter.drawRect(rects[k]);
    }
  }
}

void TRegressionPicture::mousePressEvent(QMouseEvent* event) {
  if (fitted_) return;
  for (std::size_t k = 0; k < rects_.size(); ++k) {
    if (rects_[k].contains(event->position().toPoint())) {
      // The slot redraws through SetEquation, which clears and refills rects_ while this loop is
      // still on it. The return right after the signal is therefore needed.
      Q_EMIT TermClicked(static_cast<int>(k));
      return;
    }
  }
}

// ---- The dialog -----------------------------------------------------------------------------------

TLinearRegressionDlg::TLinearRegressionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LinearRegressionDlg"));
  setWindowTitle(QStringLiteral("Linear Regression"));
  whichTable_ = new QComboBox(this);
  whichTable_->setObjectName(QStringLiteral("WhichTableBox"));
  tableId_ = new QComboBox(this);
  tableId_->setObjectName(QStringLiteral("TableIDBox"));
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("ListBox1"));
  list2_ = new QListWidget(this);
  list2_->setObjectName(QStringLiteral("ListBox2"));
  list2_->setSelectionMode(QAbstractItemView::MultiSelection);
  paintDig_ = new QLabel(this);
  paintDig_->setObjectName(QStringLiteral("PaintDIG"));
  paintDig_->setStyleSheet(QStringLiteral("background: white; border: 1px solid black; padding: 1px 4px;"));
  spinUp_ = new QToolButton(this);
  spinUp_->setObjectName(QStringLiteral("SpinDIGUp"));
  spinUp_->setArrowType(Qt::UpArrow);
  spinDown_ = new QToolButton(this);
  spinDown_->setObjectName(QStringLiteral("SpinDIGDown"));
  spinDown_->setArrowType(Qt::DownArrow);
  crossTerms_ = new QCheckBox(QStringLiteral("Include cross-terms"), this);
  crossTerms_->setObjectName(QStringLiteral("CrossTermsBox"));
  first_ = new QSpinBox(this);
  first_->setObjectName(QStringLiteral("SpinFirst"));
  last_ = new QSpinBox(this);
  last_->setObjectName(QStringLiteral("SpinLast"));
  // Wide enough for any starting index of an Arrays table, negative ones included; the default
  // range of a spin box would clip the values set by SetRows. OKBtnClick checks against the rows
  // that exist.
  for (QSpinBox* s : {first_, last_}) s->setRange(-99999, 99999);
  okBtn_ = new QPushButton(QStringLiteral("Fit"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("Cancel"));
  statsBtn_ = new QPushButton(QStringLiteral("Stats"), this);
  statsBtn_->setObjectName(QStringLiteral("StatsBtn"));
  excludeBtn_ = new QPushButton(QStringLiteral("Exclude"), this);
  excludeBtn_->setObjectName(QStringLiteral("ExcludeBtn"));
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setWidgetResizable(true);
  scroll_->setMinimumHeight(110);
  picture_ = new TRegressionPicture;
  // setWidget makes the viewport the picture's parent, so lines break at the viewport's width.
  scroll_->setWidget(picture_);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Table"), this), 0, 0);
  grid->addWidget(whichTable_, 0, 1);
  grid->addWidget(tableId_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Dependent"), this), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Independent"), this), 1, 1);
  grid->addWidget(list1_, 2, 0);
  grid->addWidget(list2_, 2, 1);
  auto* side = new QVBoxLayout;
  auto* order = new QHBoxLayout;
  order->addWidget(new QLabel(QStringLiteral("Polynomial order"), this));
  order->addWidget(paintDig_);
  order->addWidget(spinUp_);
  order->addWidget(spinDown_);
  side->addLayout(order);
  side->addWidget(crossTerms_);
  auto* rows = new QGridLayout;
  rows->addWidget(new QLabel(QStringLiteral("First Row"), this), 0, 0);
  rows->addWidget(first_, 0, 1);
  rows->addWidget(new QLabel(QStringLiteral("Last Row"), this), 1, 0);
  rows->addWidget(last_, 1, 1);
  side->addLayout(rows);
  side->addStretch();
  grid->addLayout(side, 2, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(excludeBtn_);
  buttons->addStretch();
  for (QPushButton* b : {okBtn_, statsBtn_, cancelBtn_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(scroll_);
  layout->addLayout(buttons);
  resize(620, 460);

  // FormActivate: the tables that exist, their columns and rows; the form state.
  for (int kind = TableParametric; kind <= TableIntegral; ++kind)
    if (TableForm(kind) != nullptr) whichTable_->addItem(QString::fromLatin1(TableCaptions[kind]), kind);
  if (whichTable_->count() > 0) {
    whichTable_->setCurrentIndex(0);
    kind_ = whichTable_->currentData().toInt();
  }
  // These calls depend on kind_ being set. TableIDFill goes first because it may switch the table
  // window to another tab, and the columns and rows are read from that window.
  TableIDFill();
  SetLists();
  SetRows();
  paintDig_->setText(QString::number(order_));
  crossTerms_->setChecked(cross_);
  statsBtn_->setEnabled(false);
  excludeBtn_->setEnabled(false);
  if (list1_->count() > 0) list1_->setCurrentRow(0);
  okBtn_->setEnabled(whichTable_->count() > 0);
  regression_.MakeForm(0, 0, false);
  dependentName_ = list1_->count() > 0 ? platform::ToWindows1252(list1_->item(0)->text()) : std::string();

  // Connected only now, because filling the combo boxes above changes their current index and
  // would run the change handlers during construction.
  connect(whichTable_, &QComboBox::currentIndexChanged, this, [this] { WhichTableBoxChange(); });
  connect(tableId_, &QComboBox::currentIndexChanged, this, [this] { TableIDBoxChange(); });
  connect(list1_, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  connect(list2_, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
  connect(spinUp_, &QToolButton::clicked, this, &TLinearRegressionDlg::SpinDIGUpClick);
  connect(spinDown_, &QToolButton::clicked, this, &TLinearRegressionDlg::SpinDIGDownClick);
  connect(crossTerms_, &QCheckBox::clicked, this, &TLinearRegressionDlg::CrossTermsBoxClick);
  connect(picture_, &TRegressionPicture::TermClicked, this, &TLinearRegressionDlg::ImageMouseDown);
  connect(excludeBtn_, &QPushButton::clicked, this, &TLinearRegressionDlg::ExcludeBtnClick);
  connect(okBtn_, &QPushButton::clicked, this, &TLinearRegressionDlg::OKBtnClick);
  connect(statsBtn_, &QPushButton::clicked, this, &TLinearRegressionDlg::StatsBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  picture_->SetEquation({}, false, {}, -1);
}

TTableForm* TLinearRegressionDlg::Form() const { return TableForm(kind_); }

void TLinearRegressionDlg::TableIDFill() {
  // Without the blocker, clearing and filling the box would run TableIDBoxChange and move the
  // table window to another tab.
  const QSignalBlocker block(tableId_);
  tableId_->clear();
  TTableForm* form = Form();
  // An Arrays table gets no selector, and an Integral table gets one only when there are at least
  // two tabs to choose from.
  const bool shown = form != nullptr && (kind_ == TableParametric || kind_ == TableLookup ||
                                         (kind_ == TableIntegral && form->Tabs.size() >= 2));
  tableId_->setVisible(shown);
  if (!shown) return;
  // The tab captions, or the tables' titles while the window has not shown its tabs yet.
  if (!form->Tabs.empty()) {
    for (const std::string& tab : form->Tabs) tableId_->addItem(Q(tab));
  } else if (const TTableList* tables = TableLists[static_cast<std::size_t>(kind_)].get()) {
    for (const auto& record : *tables) tableId_->addItem(Q(record->Title));
  }
  // TabIndex counts from 0 and CurrentTable from 1. A negative TabIndex means that no tab is set,
  // and the current table is used instead.
  const int current = form->TabIndex >= 0 ? form->TabIndex : std::max(form->CurrentTable - 1, 0);
  // Stored as index + 1, so the initial 0 means nothing is remembered. A remembered 3 selects
  // entry 2 of five; if only two entries are left, the current tab is used.
  const int remembered = rememberedTable_[static_cast<std::size_t>(kind_)];
  tableId_->setCurrentIndex(remembered > 0 && remembered <= tableId_->count() ? remembered - 1 : current);
  // Signals are blocked here, so the table window has to be switched by hand; otherwise the box
  // would name one table and the columns would come from another.
  if (tableId_->currentIndex() != current && tableId_->currentIndex() >= 0) {
    form->TabIndex = tableId_->currentIndex();
    form->TabControl1Change();
  }
}

void TLinearRegressionDlg::SetLists() {
  list1_->clear();
  list2_->clear();
  TTableForm* form = Form();
  if (form == nullptr) return;
  // Both lists get the same columns in the same order, so a row number means the same column in
  // either. The click handlers and DoFit rely on this.
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    std::string name, units;
    form->HeaderInfo(*c, name, TableHeaderLength, units, TableHeaderLength);
    list1_->addItem(Q(name));
    list2_->addItem(Q(name));
  }
}

void TLinearRegressionDlg::SetRows() {
  TTableForm* form = Form();
  std::int32_t rows = 0, cols = 0;
  if (form != nullptr) form->MultipleTableRowsCols(0, rows, cols);
  rowOffset_ = 0;
  lowest_ = 1;
  highest_ = rows;
  // The recorded run range replaces the full range only if it is in order and lies within the
  // existing rows.
  if (kind_ == TableParametric && form != nullptr) {
    if (const TTableRecord* record = form->Record(form->CurrentTable);
        record != nullptr && record->FirstRun >= 1 && record->FirstRun <= record->LastRun && record->LastRun <= rows) {
      lowest_ = record->FirstRun;
      highest_ = record->LastRun;
    }
  } else if (kind_ == TableArrays) {
    // Arrays rows are shown by array index. With a first index of 0 and 10 rows the range is 0 to
    // 9 and the offset 1, so index 0 is read from table row 1 and index 9 from row 10.
    lowest_ = ArraysFirstIndex;
    highest_ = rows + ArraysFirstIndex - 1;
    rowOffset_ = 1 - ArraysFirstIndex;
  }
  first_->setValue(lowest_);
  last_->setValue(highest_);
}

// Changes only the buttons. OKBtnClick chooses between fitting and copying by
// regression_.Fitted(), not by the caption, so callers also rebuild the form with MakeForm.
void TLinearRegressionDlg::ToForm() {
  okBtn_->setText(QStringLiteral("Fit"));
  statsBtn_->setEnabled(false);
}

void TLinearRegressionDlg::WhichTableBoxChange() {
  TTableForm* old = Form();
  // Saved before kind_ changes, as Form() and the array index both depend on it. A TabIndex of -1
  // is stored as 0, which means nothing remembered.
  if (old != nullptr) rememberedTable_[static_cast<std::size_t>(kind_)] = old->TabIndex + 1;
  kind_ = whichTable_->currentData().toInt();
  TableIDFill();
  SetLists();
  SetRows();
  // SetLists has just emptied the selections, so the form starts without independent columns, and
  // Fit stays off until a column is clicked.
  regression_.MakeForm(order_, 0, cross_);
  ToForm();
  okBtn_->setEnabled(false);
  picture_->SetEquation({}, false, {}, -1);
}

void TLinearRegressionDlg::TableIDBoxChange() {
  TTableForm* form = Form();
  if (form == nullptr || tableId_->currentIndex() < 0) return;
  form->TabIndex = tableId_->currentIndex();
  form->TabControl1Change();
  rememberedTable_[static_cast<std::size_t>(kind_)] = form->TabIndex + 1;
  SetLists();
  SetRows();
  regression_.MakeForm(order_, 0, cross_);
  ToForm();
  okBtn_->setEnabled(false);
  picture_->SetEquation({}, false, {}, -1);
}

std::vector<int> TLinearRegressionDlg::Independents() const {
  std::vector<int> chosen;
  // Collects zero-based rows in list order, not in the order of clicking. Selected columns beyond
  // MaxRegressionColumns are ignored.
  for (int i = 0; i < list2_->count() && static_cast<int>(chosen.size()) < MaxRegressionColumns; ++i)
    if (list2_->item(i)->isSelected()) chosen.push_back(i);
  return chosen;
}

void TLinearRegressionDlg::ListBox1Click() {
  okBtn_->setEnabled(true);
  const int dependent = list1_->currentRow();
  // A column cannot be on both sides of the equation. The latest click wins: here the column
  // leaves the independents, while in ListBox2Click it stops being the dependent one.
  if (dependent >= 0 && dependent < list2_->count()) list2_->item(dependent)->setSelected(false);
  if (Independents().empty() || dependent < 0) {
    okBtn_->setEnabled(false);
    return;
  }
  MakeEqn();
  DrawEqn();
}

void TLinearRegressionDlg::ListBox2Click() {
  okBtn_->setEnabled(!Independents().empty());
  const int dependent = list1_->currentRow();
  if (dependent >= 0 && dependent < list2_->count() && list2_->item(dependent)->isSelected()) {
    // The current row must be reset along with the highlight, because the other methods read the
    // dependent column from currentRow().
    list1_->setCurrentRow(-1);
    list1_->clearSelection();
    okBtn_->setEnabled(false);
  }
  if (okBtn_->isEnabled()) {
    MakeEqn();
    DrawEqn();
  }
}

void TLinearRegressionDlg::SpinDIGUpClick() {
  // The order stays within 0 to 6. A click at either limit keeps the number but still rebuilds the
  // form.
  order_ = std::min(order_ + 1, 6);
  paintDig_->setText(QString::number(order_));
  MakeEqn();
  DrawEqn();
}

void TLinearRegressionDlg::SpinDIGDownClick() {
  order_ = std::max(order_ - 1, 0);
  paintDig_->setText(QString::number(order_));
  MakeEqn();
  DrawEqn();
}

void TLinearRegressionDlg::CrossTermsBoxClick() {
  cross_ = crossTerms_->isChecked();
  MakeEqn();
  DrawEqn();
}

// Rebuilds the form from the present choices and returns the buttons to their state before a fit.
// The picked term is dropped first, as its number belongs to the old form. The picture is not
// touched, so callers follow up with DrawEqn.
void TLinearRegressionDlg::MakeEqn() {
  selectedTerm_ = -1;
  excludeBtn_->setEnabled(false);
  excludeBtn_->setText(QStringLiteral("Exclude"));
  ToForm();
  cancelBtn_->setText(QStringLiteral("Cancel"));
  const std::vector<int> chosen = Independents();
  independentNames_.clear();
  // Names go back to Windows-1252 because the equation text is built and laid out byte by byte in
  // that encoding.
  for (int i : chosen) independentNames_.push_back(platform::ToWindows1252(list2_->item(i)->text()));
  const int dependent = list1_->currentRow();
  dependentName_ = dependent >= 0 ? platform::ToWindows1252(list1_->item(dependent)->text()) : std::string();
  regression_.MakeForm(order_, static_cast<int>(chosen.size()), cross_);
}

std::string TLinearRegressionDlg::EquationText() const {
  return regression_.EquationText(dependentName_, independentNames_);
}

void TLinearRegressionDlg::DrawEqn() {
  std::vector<bool> excluded;
  for (const TRegressionTerm& t : regression_.Terms()) excluded.push_back(t.Excluded);
  picture_->SetEquation(EquationText(), regression_.Fitted(), excluded, selectedTerm_);
}

void TLinearRegressionDlg::ImageMouseDown(int term) {
  // A fitted equation can't be edited. The upper bound is needed because the number comes from the
  // rectangles in the drawn text, while HighestTerm() is the last valid index of Terms().
  if (regression_.Fitted() || term < 0 || term > regression_.HighestTerm()) return;
  // A second click on the picked term drops the pick; a click on another term moves it there.
  selectedTerm_ = selectedTerm_ == term ? -1 : term;
  if (selectedTerm_ >= 0) {
    excludeBtn_->setEnabled(true);
    excludeBtn_->setText(regression_.Terms()[static_cast<std::size_t>(selectedTerm_)].Excluded
                             ? QStringLiteral("Include")
                             : QStringLiteral("Exclude"));
  } else {
    excludeBtn_->setEnabled(false);
    excludeBtn_->setText(QStringLiteral("Exclude"));
  }
  DrawEqn();
}

void TLinearRegressionDlg::ExcludeBtnClick() {
  if (selectedTerm_ < 0) return;
  regression_.SetExcluded(selectedTerm_, !regression_.Terms()[static_cast<std::size_t>(selectedTerm_)].Excluded);
  selectedTerm_ = -1;
  excludeBtn_->setEnabled(false);
  excludeBtn_->setText(QStringLiteral("Exclude"));
  DrawEqn();
}

bool TLinearRegressionDlg::DoFit() {
  TTableForm* form = Form();
  if (form == nullptr) return false;
  const int dependent = std::max(list1_->currentRow(), 0);
  std::vector<int> columns;
  // List rows count from 0 and table columns from 1, so the first entry is column 1. The dependent
  // column is shifted in the same way in the call to Fit.
  for (int i : Independents()) columns.push_back(i + 1);
  const std::int32_t table = form->CurrentTable;
  const int offset = rowOffset_;
  // Reads one cell for the fit, turning the displayed row into a table row with the offset from
  // SetRows. ErrorNumber is shared state: it is cleared beforehand so that an older error isn't
  // blamed on this cell, and afterwards so that an unreadable cell counts as NoValue and leaves no
  // error behind.
  const auto cell = [form, table, offset](int row, int column) -> Extended {
    std::string text;
    std::uint8_t status = 0;
    ErrorNumber = 0;
    const Extended v = form->GetMyCell(table, row + offset, column, text, 30, status, CellModeNumber);
    if (ErrorNumber != 0) {  // a string column holds no numbers to fit
      ErrorNumber = 0;
      return NoValue;
    }
    return v;
  };
  const TRegressionOutcome outcome = regression_.Fit(cell, dependent + 1, columns, first_->value(), last_->value());
  if (outcome.Error != 0) {
    // Params counts from 0 while the message parameters are used from 1, so Params[0] goes to
    // MessageParams[1].
    for (int i = 0; i < 4; ++i) MessageParams[i + 1] = outcome.Params[i];
    ShowMessageBox(MessageTextOf(outcome.Error), MsgError, true);
    return false;
  }
  return true;
}

void TLinearRegressionDlg::OKBtnClick() {
  // Once fitted, this button is "Copy". It stays so until a new choice rebuilds the form.
  if (regression_.Fitted()) {
    CopyTextToClipboard(EquationText());
    return;
  }
  ErrorNumber = 0;
  if (regression_.HighestTerm() >= MaxRegressionTerm) {
    MessageParams[1] = "40";
    // The unused parameters are emptied so that values from an earlier message don't remain in
    // them.
    for (int i = 2; i <= 4; ++i) MessageParams[i].clear();
    ShowMessageBox(MessageTextOf(msg::FormExceededLimitCoefficients), MsgError, true);
    return;
  }
  // At least three rows must remain from the first row to the end of the table: with a highest row
  // of 10, a first row of 8 is accepted and 9 is refused. A refused value is selected, ready to be
  // typed over.
  if (first_->value() < lowest_ || first_->value() > highest_ - 2) {
    first_->setFocus();
    first_->selectAll();
    RateLimitedBeep();
    return;
  }
  if (last_->value() > highest_) {
    last_->setFocus();
    last_->selectAll();
    RateLimitedBeep();
    return;
  }
  // On failure DoFit has already shown any message, and the form, its exclusions and the buttons
  // stay as they were for another try.
  if (!DoFit()) return;
  okBtn_->setText(QStringLiteral("Copy"));
  cancelBtn_->setText(QStringLiteral("Done"));
  selectedTerm_ = -1;
  excludeBtn_->setEnabled(false);
  DrawEqn();
  statsBtn_->setEnabled(true);
}

void TLinearRegressionDlg::StatsBtnClick() {
  TLinRegressStatsDlg stats(regression_, this);
  results::ShowModalDialog(stats);
}

// ---- Statistics -----------------------------------------------------------------------------------

TLinRegressStatsDlg::TLinRegressStatsDlg(const TLinearRegression& regression, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LinRegressStatsDlg"));
  setWindowTitle(QStringLiteral("Linear Regression Coefficients"));
  const int k = regression.HighestTerm();
  // HighestTerm() is an index, not a count: a highest term of 2 gives the three rows a0, a1 and
  // a2.
  grid_ = new QTableWidget(k + 1, 2, this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Std. Error")});
  QStringList rows;
  for (int r = 0; r <= k; ++r) rows << QStringLiteral("a%1").arg(r);
  grid_->setVerticalHeaderLabels(rows);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r <= k; ++r) {
    const bool excluded = regression.Terms()[static_cast<std::size_t>(r)].Excluded;
    grid_->setItem(r, 0, new QTableWidgetItem(
                             Q("  " + (excluded ? std::string("*****") : StatisticsNumber(regression.Coefficient(r), 7)))));
    grid_->setItem(r, 1, new QTableWidgetItem(
                             Q("  " + (excluded ? std::string("*****") : StatisticsNumber(regression.StdError(r), 7)))));
  }
  // clipBox_ is set only when LayOutStatistics returns, and the callback reads it through
  // OKBtnClick, so the callback must not run during this call. R^2 gets its "%" without any
  // scaling here, so RSquared() has to deliver a percentage.
  clipBox_ = LayOutStatistics(
      *this, grid_,
      {"No. points = " + std::to_string(regression.RowCount()), "rms = " + StatisticsNumber(regression.Rms(), 5),
       "bias = " + StatisticsNumber(regression.Bias(), 5),
       "R^2 = " + FormatNumber(TNumberFormat{StyleFixed, 2}, regression.RSquared()) + "%"},
      [this] { OKBtnClick(); });
}

void TLinRegressStatsDlg::OKBtnClick() {
  // The copy is made before accept() closes the dialog, while the grid is still in use.
  if (clipBox_->isChecked()) CopytoClip();
  accept();
}

void TLinRegressStatsDlg::CopytoClip() {
  std::string text;
  // Joins the two cells of a row with a tab and the rows with CR LF, with no line end after the
  // last one. The cells' two leading blanks are copied too, but the row labels and the summary
  // figures are not.
  for (int r = 0; r < grid_->rowCount(); ++r) {
    if (r > 0) text += "\r\n";
    text += platform::ToWindows1252(grid_->item(r, 0)->text()) + "\t" +
            platform::ToWindows1252(grid_->item(r, 1)->text());
  }
  CopyTextToClipboard(text);
}

}  // namespace qor::fit_dialogs
