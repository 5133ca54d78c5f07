/*
 * Lets the user turn a block of a program table into a contour, colour band or 3-D plot. Choosing
 * a table fills the column lists and row limits, and MinMax then suggests axis limits from the
 * cells; the plot type buttons show, hide or relabel the controls. In a 3-D plot the z list does
 * double duty, also picking the colour variable, and GroupBox3Click switches between the two.
 * OKBtnClick checks the entries in order, gathers the points, runs the build with a progress bar
 * and adds the plot to PlotList only on success. Axis numbers passed to methods count from 1,
 * while the widget arrays count from 0.
 */
#include "plot_dialogs/xyz_plot_dialog.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "commands/settings_changes.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "platform/text_codec.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"

namespace qor::plot_dialogs {

namespace {

// Table names, messages and plot texts are Windows-1252 strings, while the widgets hold QString,
// so texts crossing between the two go through Q or S.
QString Q(const std::string& text) { return platform::FromWindows1252(text); }
std::string S(const QString& text) { return platform::ToWindows1252(text); }

// Indexed by table kind, so the order must match the constants from TableParametric to
// TableIntegral. Entry 0 stands for "no table", the value kind_ has when none exists.
const char* const TableCaptions[] = {"", "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"};

// The Resolution bar reaches 41, one past its designed end, so that lines reach 100 cells.
constexpr int ResolutionMaximum = 41;

}  // namespace

// Builds the widgets, lets FormActivate fill them, and only then connects the table boxes and the
// buttons at the bottom. The type and scale buttons are connected to clicked, which setChecked
// does not emit, so FormActivate has to call their handlers itself.
TContourSetup::TContourSetup(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("X-Y-Z Plot Setup"));
  title_ = new QLineEdit(this);
  whichTable_ = new QComboBox(this);
  tableId_ = new QComboBox(this);
  auto* grid = new QGridLayout;
  const char* const axisCaptions[] = {"X-Axis", "Y-Axis", "Contour Variable"};
  for (int a = 0; a < 3; ++a) {
    auto* box = new QGroupBox(QString::fromLatin1(axisCaptions[a]), this);
    auto* form = new QGridLayout(box);
    lists_[a] = new QListWidget(box);
    min_[a] = new QLineEdit(QStringLiteral("0"), box);
    max_[a] = new QLineEdit(QStringLiteral("1"), box);
    interval_[a] = new QLineEdit(a < 2 ? QStringLiteral(".1") : QString(), box);
    intervalLabel_[a] = new QLabel(QStringLiteral("Interval"), box);
    form->addWidget(lists_[a], 0, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Minimum"), box), 2, 0);
    form->addWidget(min_[a], 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Maximum"), box), 3, 0);
    form->addWidget(max_[a], 3, 1, 1, 2);
    form->addWidget(intervalLabel_[a], 4, 0);
    form->addWidget(interval_[a], 4, 1, 1, 2);
    // Only x and y get a scale, grid lines, a label format and a first/last box for 2-D data. For
    // that reason box2D_, linear_, log_, grid_, style_ and digits_ are used with index 0 or 1
    // only, and loops over them stop at 2.
    if (a < 2) {
      // the columns (x) or rows (y) of 2-D table data, in the list's place
      box2D_[a] = new QGroupBox(QString::fromLatin1(a == 0 ? "Columns" : "Rows"), box);
      auto* b = new QGridLayout(box2D_[a]);
      first2D_[a] = new QLineEdit(QStringLiteral("1"), box2D_[a]);
      last2D_[a] = new QLineEdit(QStringLiteral("20"), box2D_[a]);
      b->addWidget(new QLabel(QStringLiteral("First"), box2D_[a]), 0, 0);
      b->addWidget(first2D_[a], 0, 1);
      b->addWidget(new QLabel(QStringLiteral("Last"), box2D_[a]), 1, 0);
      b->addWidget(last2D_[a], 1, 1);
      box2D_[a]->hide();
      form->addWidget(box2D_[a], 1, 0, 1, 3);
      linear_[a] = new QRadioButton(QStringLiteral("Linear"), box);
      log_[a] = new QRadioButton(QStringLiteral("Log"), box);
      grid_[a] = new QCheckBox(QStringLiteral("Grid lines"), box);
      // A button group ties Linear and Log to each other within their own axis, so choosing Log
      // for x leaves y as it is.
      auto* group = new QButtonGroup(box);
      group->addButton(linear_[a]);
      group->addButton(log_[a]);
      linear_[a]->setChecked(true);
      grid_[a]->setChecked(true);
      form->addWidget(linear_[a], 5, 0);
      form->addWidget(log_[a], 5, 1);
      form->addWidget(grid_[a], 6, 0, 1, 3);
      // the label format: a style letter and a digit, each a panel with its menu
      formatLabel_[a] = new QLabel(QStringLiteral("Format"), box);
      style_[a] = new QPushButton(QStringLiteral("A"), box);
      digits_[a] = new QPushButton(QStringLiteral("3"), box);
      for (QPushButton* panel : {style_[a], digits_[a]}) panel->setMaximumWidth(32);
      auto* styleMenu = new QMenu(style_[a]);
      auto* styleGroup = new QActionGroup(styleMenu);
      const std::pair<const char*, char> styles[] = {{"Automatic", 'A'}, {"Fixed decimal", 'F'}, {"Exponential", 'E'}};
      for (const auto& [text, letter] : styles) {
        QAction* action = styleMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        action->setData(QChar::fromLatin1(letter));
        styleGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, a, l = letter] { SetStyle(a + 1, l); });
      }
      // The style can also change without the menu, as when Log sets it back to "A", so the check
      // mark is worked out from the panel's letter each time the menu opens. setChecked does not
      // emit triggered, so this does not call SetStyle. A letter other than F or A marks
      // Exponential.
      connect(styleMenu, &QMenu::aboutToShow, this, [this, a, styleMenu] {
        const QString letter = style_[a]->text();
        for (QAction* action : styleMenu->actions())
          action->setChecked(action->data().toChar() == (letter == QStringLiteral("F") || letter == QStringLiteral("A")
                                                              ? letter.front()
                                                              : QChar('E')));
      });
      style_[a]->setMenu(styleMenu);
      auto* digitMenu = new QMenu(digits_[a]);
      auto* digitGroup = new QActionGroup(digitMenu);
      for (int d = 0; d <= 9; ++d) {
        QAction* action = digitMenu->addAction(QString::number(d));
        action->setCheckable(true);
        digitGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, a, d] { digits_[a]->setText(QString::number(d)); });
      }
      connect(digitMenu, &QMenu::aboutToShow, this, [this, a, digitMenu] {
        for (QAction* action : digitMenu->actions()) action->setChecked(action->text() == digits_[a]->text());
      });
      digits_[a]->setMenu(digitMenu);
      form->addWidget(formatLabel_[a], 7, 0);
      form->addWidget(style_[a], 7, 1);
      form->addWidget(digits_[a], 7, 2);
      connect(linear_[a], &QRadioButton::clicked, this, [this, a] {
        intervalLabel_[a]->show();
        interval_[a]->show();
        MinMax(a + 1);
      });
      // MinMax runs after the button has changed, because it reads log_ to decide between linear
      // and logarithmic limits. It also empties the interval box, which has no use on a log axis
      // and is hidden here.
      connect(log_[a], &QRadioButton::clicked, this, [this, a] {
        intervalLabel_[a]->hide();
        interval_[a]->hide();
        MinMax(a + 1);
        SetStyle(a + 1, 'A');
      });
    } else {
      zGroup_ = box;
      legend_ = new QCheckBox(QStringLiteral("Label contours"), box);
      legend_->setChecked(true);
      // The three type buttons share the z box as parent, which makes Qt treat them as one
      // exclusive set without a button group.
      linesB_ = new QRadioButton(QStringLiteral("Isometric Lines"), box);
      bandsB_ = new QRadioButton(QStringLiteral("Color Bands"), box);
      plot3D_ = new QRadioButton(QStringLiteral("3-D Plot"), box);
      linesB_->setChecked(true);
      form->addWidget(legend_, 5, 0, 1, 3);
      form->addWidget(linesB_, 6, 0, 1, 3);
      form->addWidget(bandsB_, 7, 0, 1, 3);
      form->addWidget(plot3D_, 8, 0, 1, 3);
      connect(linesB_, &QRadioButton::clicked, this, &TContourSetup::LinesBClick);
      connect(bandsB_, &QRadioButton::clicked, this, &TContourSetup::BandsBClick);
      connect(plot3D_, &QRadioButton::clicked, this, &TContourSetup::Plot3DRBClick);
      // A group box that is not checkable gives no clicked signal, so presses on it are caught in
      // eventFilter, which switches the list between z and colour variable.
      box->installEventFilter(this);
    }
    grid->addWidget(box, 1, a);
    connect(lists_[a], &QListWidget::itemClicked, this, [this, a] { ListClick(a + 1); });
  }
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Title:"), this));
  top->addWidget(title_);
  top->addWidget(new QLabel(QStringLiteral("Table"), this));
  top->addWidget(whichTable_);
  top->addWidget(tableId_);
  auto* typeGroup = new QGroupBox(QStringLiteral("Type"), this);
  columnsRB_ = new QRadioButton(QStringLiteral("3-column data"), typeGroup);
  tableRB_ = new QRadioButton(QStringLiteral("2-D table data"), typeGroup);
  columnsRB_->setChecked(true);
  auto* typeLayout = new QVBoxLayout(typeGroup);
  typeLayout->addWidget(columnsRB_);
  typeLayout->addWidget(tableRB_);
  connect(columnsRB_, &QRadioButton::clicked, this, &TContourSetup::ColumnsRBClick);
  connect(tableRB_, &QRadioButton::clicked, this, &TContourSetup::TableRBClick);
  first_ = new QSpinBox(this);
  last_ = new QSpinBox(this);
  // A provisional range; SetRows narrows it to the rows of the chosen table.
  for (QSpinBox* s : {first_, last_}) s->setRange(1, 99999);
  resolution_ = new QSlider(Qt::Horizontal, this);
  resolution_->setRange(20, ResolutionMaximum);
  resolution_->setValue(30);
  smoothing_ = new QSlider(Qt::Horizontal, this);
  smoothing_->setRange(0, 5);
  auto* rowsGroup = new QGroupBox(QStringLiteral("Rows"), this);
  rowsGroup_ = rowsGroup;
  auto* rowsLayout = new QHBoxLayout(rowsGroup);
  rowsLayout->addWidget(new QLabel(QStringLiteral("First"), rowsGroup));
  rowsLayout->addWidget(first_);
  rowsLayout->addWidget(new QLabel(QStringLiteral("Last"), rowsGroup));
  rowsLayout->addWidget(last_);
  auto* options = new QHBoxLayout;
  options->addWidget(typeGroup);
  options->addWidget(rowsGroup);
  options->addWidget(new QLabel(QStringLiteral("Resolution"), this));
  options->addWidget(resolution_);
  options->addWidget(new QLabel(QStringLiteral("Smoothing"), this));
  options->addWidget(smoothing_);
  progressPanel_ = new QWidget(this);
  auto* progressRow = new QHBoxLayout(progressPanel_);
  progress_ = new QProgressBar(progressPanel_);
  progress_->setRange(0, 100);
  abortBtn_ = new QPushButton(QStringLiteral("Abort"), progressPanel_);
  progressRow->addWidget(new QLabel(QStringLiteral("Calculations in progress...."), progressPanel_));
  progressRow->addWidget(progress_);
  progressRow->addWidget(new QLabel(QStringLiteral("% Completed"), progressPanel_));
  progressRow->addWidget(abortBtn_);
  progressPanel_->hide();
  okBtn_ = new QPushButton(QStringLiteral("OK"), this);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  okBtn_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(progressPanel_);
  buttons->addStretch();
  buttons->addWidget(okBtn_);
  buttons->addWidget(cancelBtn_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(grid);
  layout->addLayout(options);
  layout->addLayout(buttons);

  // Has to come before the two combo box connections below. Adding the first item changes the
  // current index, which would otherwise run WhichTableBoxChange while the dialog is only half
  // filled.
  FormActivate();

  connect(whichTable_, &QComboBox::currentIndexChanged, this, [this] { WhichTableBoxChange(); });
  connect(tableId_, &QComboBox::currentIndexChanged, this, [this] { TableIDBoxChange(); });
  connect(okBtn_, &QPushButton::clicked, this, &TContourSetup::OKBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(abortBtn_, &QPushButton::clicked, this, &TContourSetup::AbortBtnClick);
}

// Sets the starting state from the remembered plot choices. Called once, from the constructor: it
// appends to whichTable_ without clearing it, so a second call would list the tables twice. The
// order matters, as the lists must be filled before a type handler reads the z row, and the
// handlers must run before the limits are worked out.
void TContourSetup::FormActivate() {
  // The remembered value is forced into the slider's range: 10 becomes 20 and 60 becomes 41.
  resolution_->setValue(std::clamp(plots::ContourResolution, 20, ResolutionMaximum));
  legend_->setChecked(plots::ContourLabels);
  // The tables that exist, the first of them chosen; the title names the next plot.
  for (int kind = TableParametric; kind <= TableIntegral; ++kind)
    if (TableForm(kind) != nullptr) whichTable_->addItem(QString::fromLatin1(TableCaptions[kind]), kind);
  kind_ = whichTable_->count() > 0 ? whichTable_->itemData(0).toInt() : 0;
  TableIDFill();
  SetLists();
  SetRows();
  zListIndex_ = lists_[2]->currentRow();
  // The button is checked before its handler is called, since GroupBox3Click, which Plot3DRBClick
  // uses, returns at once unless plot3D_ is checked.
  if (plots::Contour3D) {
    plot3D_->setChecked(true);
    Plot3DRBClick();
  } else if (plots::ContourBands) {
    bandsB_->setChecked(true);
    BandsBClick();
  } else {
    linesB_->setChecked(true);
    LinesBClick();
  }
  // -1 means that no colour variable has been picked, and ColourEntry then falls back to the z
  // variable.
  colorListIndex_ = -1;
  for (int a = 0; a < 2; ++a) interval_[a]->clear();
  for (int a = 1; a <= 3; ++a) MinMax(a);
  for (int a = 0; a < 2; ++a) {
    linear_[a]->setChecked(true);
    if (!plot3D_->isChecked()) {
      intervalLabel_[a]->show();
      interval_[a]->show();
    }
    SetStyle(a + 1, 'A');
    digits_[a]->setText(QStringLiteral("3"));
  }
  // The preference counts as "no grid lines" only when it is exactly -1; other values tick both
  // boxes. In a 3-D plot the grid boxes stay hidden.
  if (!plots::ContourBands && !plots::Contour3D) {
    const bool gridLines = Preferences.Word(commands::prefs::GridLines) != -1;
    for (QCheckBox* g : grid_) {
      g->setChecked(gridLines);
      g->show();
    }
  }
  // Comes after the limits are set, because TableRBClick replaces the x and y limits with column
  // and row numbers.
  if (plots::ContourFromTable && kind_ != 0) {
    tableRB_->setChecked(true);
    TableRBClick();
  }
  title_->setText(QStringLiteral("Plot %1").arg(PlotList.size() + 1));
  okBtn_->setEnabled(kind_ != 0);
}

// Looks the form up on each call instead of keeping a pointer. The result is null without a table,
// so callers check it before use.
TTableForm* TContourSetup::Form() const { return kind_ != 0 ? TableForm(kind_) : nullptr; }

// Order matters: the tab box, lists and rows must belong to the new table before limits are
// computed. With 2-D data only z gets limits from cells here; TableRBClick then sets x and y from
// the row and column counts.
void TContourSetup::WhichTableBoxChange() {
  kind_ = whichTable_->currentData().toInt();
  TableIDFill();
  SetLists();
  SetRows();
  for (int a = 1; a <= 3; ++a)
    if (!tableMode_ || a == 3) MinMax(a);
  if (tableMode_) TableRBClick();
}

void TContourSetup::TableIDFill() {
  // Without the blocker, clear and the first addItem would change the current index and run
  // TableIDBoxChange, which would switch the table itself to its first tab before TabIndex is read
  // below.
  const QSignalBlocker block(tableId_);
  tableId_->clear();
  TTableForm* form = Form();
  // Parametric and Lookup Tables show the tab box even with one tab, Integral Tables only from two
  // tabs on, and the Arrays Table not at all. When it is hidden it is also left empty, so its
  // index is -1.
  const bool shown = form != nullptr && (kind_ == TableParametric || kind_ == TableLookup ||
                                         (kind_ == TableIntegral && form->Tabs.size() >= 2));
  tableId_->setVisible(shown);
  if (!shown) return;
  for (const std::string& tab : form->Tabs) tableId_->addItem(Q(tab));
  tableId_->setCurrentIndex(std::max(form->TabIndex, 0));
}

// Picking a tab here changes the tab of the table form too, not just the dialog. The form must
// switch first, because SetLists, SetRows and MinMax read their columns and cells from it.
void TContourSetup::TableIDBoxChange() {
  TTableForm* form = Form();
  if (form == nullptr || tableId_->currentIndex() < 0) return;
  form->TabIndex = tableId_->currentIndex();
  form->TabControl1Change();
  SetLists();
  SetRows();
  for (int a = 1; a <= 3; ++a)
    if (!tableMode_ || a == 3) MinMax(a);
  if (tableMode_) TableRBClick();
}

// Puts one entry per column into each of the three lists, in column order. String columns are
// greyed rather than left out, because ChosenColumn turns list row r into column r + 1 and a
// skipped entry would shift all those after it.
void TContourSetup::SetLists() {
  for (QListWidget* l : lists_) l->clear();
  TTableForm* form = Form();
  if (form == nullptr) return;
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    std::string name, units;
    form->HeaderInfo(*c, name, TableHeaderLength, units, TableHeaderLength);
    for (QListWidget* l : lists_) {
      auto* item = new QListWidgetItem(Q(name), l);
      // string columns are marked and cannot be plotted
      if (c->IsString != 0) item->setForeground(Qt::gray);
      item->setData(Qt::UserRole, c->IsString != 0);
    }
  }
  // The first three columns are preset as x, y and z. A list with too few entries for its place
  // gets no preset row.
  for (int a = 0; a < 3; ++a)
    if (lists_[a]->count() > a) lists_[a]->setCurrentRow(a);
}

// Sets the default row limits as the table displays them, and rowOffset_, which turns a displayed
// row into a table row by addition. With ArraysFirstIndex 0 and 10 rows, the boxes show 0 to 9 and
// the offset is 1, so displayed row 0 is table row 1 and displayed row 9 is table row 10. For the
// other tables the offset is 0.
void TContourSetup::SetRows() {
  TTableForm* form = Form();
  std::int32_t rows = 0, cols = 0;
  if (form != nullptr) form->MultipleTableRowsCols(0, rows, cols);
  std::int32_t lowest = 1, highest = std::max(rows, 1);
  rowOffset_ = 0;
  if (kind_ == TableParametric && form != nullptr) {
    // The range of the last run is taken only if it covers at least two rows and still fits the
    // table; otherwise all rows are offered.
    if (FirstRun >= 1 && FirstRun < LastRun && LastRun <= rows) {
      lowest = FirstRun;
      highest = LastRun;
    }
  } else if (kind_ == TableArrays) {
    lowest = ArraysFirstIndex;
    highest = rows + ArraysFirstIndex - 1;
    rowOffset_ = 1 - ArraysFirstIndex;
  }
  // An Arrays Table with no rows puts highest one below lowest, for example 0 and 1, so the two
  // are sorted before they become a range.
  for (QSpinBox* s : {first_, last_}) s->setRange(std::min(lowest, highest), std::max(lowest, highest));
  first_->setValue(lowest);
  last_->setValue(highest);
  first2D_[1]->setText(QString::number(lowest));
  last2D_[1]->setText(QString::number(highest));
  first2D_[0]->setText(QStringLiteral("1"));
  last2D_[0]->setText(QString::number(std::max(cols, 1)));
}

// Takes an axis from 1 to 3. A current row alone is not enough; the entry must also be selected,
// so a list cleared by ListClick counts as having no choice. Returns null in that case and when
// there is no table.
const TTableColumn* TContourSetup::ChosenColumn(int axis) const {
  const QListWidget* l = lists_[axis - 1];
  const TTableForm* form = Form();
  if (form == nullptr || l->currentRow() < 0 || l->currentItem() == nullptr || !l->currentItem()->isSelected())
    return nullptr;
  return FindColumn(form->FirstColumn, l->currentRow() + 1);
}

// A list row counted from 0, or -1 when there is neither a colour nor a z choice. Add 1 to get the
// number FindColumn expects.
int TContourSetup::ColourEntry() const { return colorListIndex_ >= 0 ? colorListIndex_ : zListIndex_; }

// Runs on a user's click, not when code calls setCurrentRow. A string column is refused: the
// choice is dropped and OK stays disabled until all three lists have a valid column again. Holding
// Ctrl changes the variable but keeps the limits already in the boxes.
void TContourSetup::ListClick(int axis) {
  QListWidget* l = lists_[axis - 1];
  if (l->currentItem() != nullptr && l->currentItem()->data(Qt::UserRole).toBool()) {
    RateLimitedBeep();
    l->clearSelection();
    l->setCurrentRow(-1);
    okBtn_->setEnabled(false);
    return;
  }
  okBtn_->setEnabled(ChosenColumn(1) != nullptr && ChosenColumn(2) != nullptr && ChosenColumn(3) != nullptr);
  const bool ctrl = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
  if (axis == 3 && colorListMode_) {
    // the Z list picks the colour variable of a 3-D plot
    colorListIndex_ = l->currentRow();
    if (!ctrl) MinMax(4);
    return;
  }
  // Remembers the z row, because the list may later move to the colour variable and GroupBox3Click
  // needs to find its way back.
  if (axis == 3 && plot3D_->isChecked()) zListIndex_ = l->currentRow();
  if (!ctrl) MinMax(axis);
}

// Suggests limits, interval and digits from the cells of one variable and writes them into the
// boxes. Axis 1 to 3 are x, y and z; 4 is the colour variable, which has its own range in
// axisMin_[3] and axisMax_[3] but borrows the z boxes for display. Does nothing without a table or
// a chosen column.
void TContourSetup::MinMax(int axis) {
  TTableForm* form = Form();
  if (kind_ == 0 || form == nullptr) return;
  std::int32_t rows = 0, cols = 0;
  form->MultipleTableRowsCols(0, rows, cols);
  std::vector<Extended> cells;
  TNumberFormat format{StyleFixed, 3};
  // With 2-D data each cell is a z value, so the z range is taken over all columns at once.
  // Missing slots go in as NoValue. tableMode_ must therefore be up to date before this is called.
  const bool allColumns = tableMode_ && axis >= 3;
  if (allColumns) {
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
      for (std::int32_t r = 1; r <= rows; ++r) cells.push_back(c->HasSlot(r) ? c->Cell(r) : NoValue);
  } else {
    const TTableColumn* c = nullptr;
    if (axis == 4) {
      if (ColourEntry() >= 0) c = FindColumn(form->FirstColumn, ColourEntry() + 1);
    } else {
      c = ChosenColumn(axis);
    }
    if (c == nullptr) return;
    for (std::int32_t r = 1; r <= rows; ++r) cells.push_back(c->HasSlot(r) ? c->Cell(r) : NoValue);
    format = TNumberFormat{c->Style, c->Digits};
  }
  const bool logScale = axis <= 2 && log_[axis - 1]->isChecked();
  const plots::TScaleSuggestion s = plots::ScaleMinMax(cells, logScale, allColumns, format);
  const plots::TScaleTexts t = plots::ScaleTexts(s);
  // Without data the stored range keeps its earlier values, though the boxes are still rewritten
  // below.
  if (s.HasData) {
    axisMin_[axis - 1] = s.Min;
    axisMax_[axis - 1] = s.Max;
    if (axis <= 2) digits_[axis - 1]->setText(QString::number(std::clamp(s.Digits, 0, 9)));
  }
  const int box = std::min(axis, 3) - 1;  // the colour variable is shown in the z boxes
  min_[box]->setText(Q(t.Min));
  max_[box]->setText(Q(t.Max));
  interval_[box]->setText(logScale ? QString() : Q(t.Interval));
}

// Only x and y have these panels, so axis must be 1 or 2. The digit itself is kept while the panel
// is greyed and returns to use with F or E.
void TContourSetup::SetStyle(int axis, char letter) {
  QPushButton* digits = digits_[axis - 1];
  style_[axis - 1]->setText(QString(QChar::fromLatin1(letter)));
  // an automatic format has no digit count: the panel is greyed
  digits->setEnabled(letter != 'A');
}

// An x or y axis on a log scale keeps its interval hidden even when shown is true.
void TContourSetup::ShowIntervals(bool shown) {
  for (int a = 0; a < 3; ++a) {
    intervalLabel_[a]->setVisible(shown && !(a < 2 && log_[a]->isChecked()));
    interval_[a]->setVisible(shown && !(a < 2 && log_[a]->isChecked()));
  }
}

// Returns to three chosen columns. tableMode_ must be cleared before MinMax(3), which would
// otherwise take z from the whole table. The x and y limits are recomputed only when coming from
// 2-D data, where they held column and row numbers.
void TContourSetup::ColumnsRBClick() {
  const bool wasTable = tableMode_;
  for (QListWidget* l : lists_) l->show();
  rowsGroup_->show();
  for (QWidget* b : box2D_) b->hide();
  tableMode_ = false;
  zGroup_->setTitle(QStringLiteral("Contour Variable"));
  const bool ctrl = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
  if (wasTable) {
    MinMax(1);
    MinMax(2);
  }
  if (!ctrl) MinMax(3);
  legend_->setVisible(true);
  // Turning the colour mode on first makes GroupBox3Click take its way back to z, which sets the
  // 3-D title and puts the saved z row and limits in place.
  if (plot3D_->isChecked()) {
    colorListMode_ = true;
    GroupBox3Click(false);
  }
}

void TContourSetup::TableRBClick() {
  for (QListWidget* l : lists_) l->hide();
  std::int32_t rows = 0, cols = 0;
  if (TTableForm* form = Form()) form->MultipleTableRowsCols(0, rows, cols);
  // Limits run from 1 to the count, with about ten intervals of at least 1: 25 rows give an
  // interval of 2, while 7 rows give 7 / 10 = 0 and so 1.
  const auto range = [this](int a, std::int32_t count) {
    min_[a]->setText(QStringLiteral("1"));
    max_[a]->setText(QString::number(count));
    interval_[a]->setText(QString::number(count / 10 > 0 ? count / 10 : 1));
  };
  range(1, rows);
  range(0, cols);
  // Set before MinMax(3) below, so that the z limits come from all columns instead of the one
  // chosen in the hidden list.
  tableMode_ = true;
  rowsGroup_->hide();
  for (QWidget* b : box2D_) b->show();
  first2D_[1]->setText(QString::number(first_->value()));
  last2D_[1]->setText(QString::number(last_->value()));
  first2D_[0]->setText(QStringLiteral("1"));
  last2D_[0]->setText(QString::number(std::max(cols, 1)));
  if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) MinMax(3);
  zGroup_->setTitle(QStringLiteral("Z-Axis"));
  legend_->setVisible(!plot3D_->isChecked());
  // every cell of the block is numeric data: the column lists take no part
  okBtn_->setEnabled(kind_ != 0);
}

// Sets up the controls for isometric lines and clears both type flags. BandsBClick builds on it,
// so changes here also affect color bands.
void TContourSetup::LinesBClick() {
  const bool wasColour = colorListMode_;
  plots::ContourBands = false;
  plots::Contour3D = false;
  if (wasColour) GroupBox3Click(false);
  for (int a = 0; a < 2; ++a) {
    grid_[a]->show();
    formatLabel_[a]->show();
    style_[a]->show();
    digits_[a]->show();
  }
  smoothing_->show();
  legend_->setVisible(true);
  ShowIntervals(true);
  legend_->setText(Q(MessageTextOf(msg::LabelContours)));
  zGroup_->setTitle(tableMode_ ? QStringLiteral("Z-Axis") : QStringLiteral("Contour Variable"));
  lists_[2]->setStyleSheet(QString());
  colorListMode_ = false;
  min_[2]->setEnabled(true);
  max_[2]->setEnabled(true);
}

void TContourSetup::BandsBClick() {
  // Must come first: it clears ContourBands and sets the legend text, and both are then replaced
  // for bands.
  LinesBClick();
  plots::ContourBands = true;
  legend_->setText(Q(MessageTextOf(msg::IncludeLegend)));
}

void TContourSetup::Plot3DRBClick() {
  plots::ContourBands = false;
  plots::Contour3D = true;
  for (int a = 0; a < 2; ++a) {
    grid_[a]->hide();
    formatLabel_[a]->hide();
    style_[a]->hide();
    digits_[a]->hide();
  }
  // Saves the z row and limits and turns the colour mode on, so that the GroupBox3Click call below
  // takes the way back to z, restores just those values and sets the 3-D title. If the list
  // already shows the colour variable, the values saved earlier are kept.
  if (!colorListMode_) {
    zListIndex_ = lists_[2]->currentRow();
    savedZRange_ = {min_[2]->text(), max_[2]->text(), interval_[2]->text()};
    colorListMode_ = true;
  }
  GroupBox3Click(false);  // back to the z variable
  smoothing_->show();
  legend_->setText(Q(MessageTextOf(msg::IncludeLegend)));
  legend_->setVisible(!tableMode_);
  // The interval boxes are only hidden; OKBtnClick still reads their texts.
  ShowIntervals(false);
}

// Switches the z list between z variable and colour variable. On the way to colour it saves the z
// row and limit texts; on the way back it restores them. byUser tells a press on the box from a
// call by other code: only a press takes the current row as the new colour choice. It has no
// effect outside 3-D plots, and 2-D data cannot enter the colour mode.
void TContourSetup::GroupBox3Click(bool byUser) {
  if (!plot3D_->isChecked() || (tableMode_ && !colorListMode_)) return;
  QListWidget* z = lists_[2];
  if (!colorListMode_) {
    zGroup_->setTitle(QStringLiteral("[ Color Variable ]"));
    z->setStyleSheet(QStringLiteral("QListWidget { background: yellow; }"));
    // Saved before the row moves and MinMax(4) writes the colour range into the same boxes;
    // afterwards the z limits would be lost.
    zListIndex_ = z->currentRow();
    savedZRange_ = {min_[2]->text(), max_[2]->text(), interval_[2]->text()};
    colorListMode_ = true;
    if (ColourEntry() >= 0 && ColourEntry() < z->count()) z->setCurrentRow(ColourEntry());
    MinMax(4);
    // While the colour range is displayed the boxes are for reading only; the colour limits used
    // for the plot come from axisMin_[3] and axisMax_[3].
    min_[2]->setEnabled(false);
    max_[2]->setEnabled(false);
    return;
  }
  zGroup_->setTitle(tableMode_ ? QStringLiteral("Z-Axis") : QStringLiteral("[ Z-Axis Variable ]"));
  z->setStyleSheet(QString());
  if (byUser) colorListIndex_ = z->currentRow();
  colorListMode_ = false;
  if (zListIndex_ >= 0 && zListIndex_ < z->count()) z->setCurrentRow(zListIndex_);
  min_[2]->setText(savedZRange_[0]);
  max_[2]->setText(savedZRange_[1]);
  interval_[2]->setText(savedZRange_[2]);
  min_[2]->setEnabled(true);
  max_[2]->setEnabled(true);
}

// The press is passed on to the base class after the switch, so the group box still gets its
// normal handling.
bool TContourSetup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == zGroup_ && event->type() == QEvent::MouseButtonPress) GroupBox3Click(true);
  return QDialog::eventFilter(watched, event);
}

// Common end for an entry that is a number but does not fit. refused_ keeps the box; a spin box
// only gets the focus, a line edit also has its text selected for overtyping.
void TContourSetup::RejectEntry(QWidget* box) {
  refused_ = box;
  box->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  RateLimitedBeep();
}

bool TContourSetup::ReadNumber(QLineEdit* box, Extended& value) {
  // any number; a refused entry beeps and gets the focus
  if (CheckEditNumber(S(box->text()), value, 0, 0, 0)) return true;
  refused_ = box;
  box->setFocus();
  box->selectAll();
  return false;
}

// Spaces around the number are ignored, but text such as "3.5", or a number too large for an int,
// is refused and leaves value at 0.
bool TContourSetup::ReadWhole(QLineEdit* box, std::int32_t& value) {
  bool ok = false;
  value = box->text().trimmed().toInt(&ok);
  if (!ok) RejectEntry(box);
  return ok;
}

// 4 is isometric lines, 5 color bands and 6 a 3-D plot; OKBtnClick tests for these numbers
// directly.
std::uint8_t TContourSetup::PlotKind() const {
  if (plot3D_->isChecked()) return 6;
  return bandsB_->isChecked() ? 5 : 4;
}

// Reached during a build through processEvents in the progress callback. It only sets the flag;
// the callback then returns false to the builder.
void TContourSetup::AbortBtnClick() {
  RateLimitedBeep();
  aborted_ = true;
  progressPanel_->hide();
}

// Each check that fails returns with the dialog still open and, for an entry, the box focused. The
// entries are checked in a fixed order: columns, rows, x limits, y limits, then z, so the first
// wrong one is reported.
void TContourSetup::OKBtnClick() {
  refused_ = nullptr;
  // The build handles events while it runs, so a second OK could arrive in the middle of it; this
  // stops a nested build.
  if (running_) return;
  if (plot3D_->isChecked() && !plots::TPlotForm::Show3DView) {
    // without the 3-D view a surface cannot be shown: no plot is made
    plots::TPlotForm::ReportNotBuilt("The 3-D view of X-Y-Z plots");
    return;
  }
  TTableForm* form = Form();
  if (form == nullptr) {
    RateLimitedBeep();
    return;
  }
  // a 3-D plot whose list shows the colour variable goes back to the z variable first
  if (colorListMode_) GroupBox3Click(false);
  // Read only after the list is back on z, since ChosenColumn(3) goes by the current row and would
  // otherwise return the colour column. With 2-D data the three stay null.
  const TTableColumn* cx = tableMode_ ? nullptr : ChosenColumn(1);
  const TTableColumn* cy = tableMode_ ? nullptr : ChosenColumn(2);
  const TTableColumn* cz = tableMode_ ? nullptr : ChosenColumn(3);
  if (!tableMode_ && (cx == nullptr || cy == nullptr || cz == nullptr)) {
    RateLimitedBeep();
    return;
  }
  std::int32_t rows = 0, cols = 0;
  form->MultipleTableRowsCols(0, rows, cols);
  // the columns of 2-D table data
  std::int32_t firstColumn = 1, lastColumn = cols;
  if (tableMode_) {
    if (!ReadWhole(first2D_[0], firstColumn) || !ReadWhole(last2D_[0], lastColumn)) return;
    // A first column below 1 becomes 1, and a last column that is out of range or before the first
    // becomes the table's last. With 8 columns, 3 to 2 is read as 3 to 8, while 8 to 8 is refused
    // because at least two columns are needed.
    firstColumn = std::max(firstColumn, 1);
    if (lastColumn < firstColumn || lastColumn > cols) lastColumn = cols;
    if (firstColumn >= lastColumn) return RejectEntry(last2D_[0]);
  }
  // rows as the table shows them, then as table rows
  QWidget* firstBox = tableMode_ ? static_cast<QWidget*>(first2D_[1]) : first_;
  QWidget* lastBox = tableMode_ ? static_cast<QWidget*>(last2D_[1]) : last_;
  std::int32_t firstShown = first_->value(), lastShown = last_->value();
  if (tableMode_ && (!ReadWhole(first2D_[1], firstShown) || !ReadWhole(last2D_[1], lastShown))) return;
  // The first row must lie in the table, but a last row beyond the end is cut back. With 10 rows
  // and offset 1, displayed rows 0 to 20 become table rows 1 to 10. At least two rows must remain.
  const std::int32_t firstRow = firstShown + rowOffset_;
  if (firstRow < 1 || firstRow > rows) return RejectEntry(firstBox);
  if (lastShown < firstShown) return RejectEntry(lastBox);
  const std::int32_t lastRow = std::min(lastShown + rowOffset_, rows);
  if (!(lastRow > firstRow)) return RejectEntry(lastBox);
  plots::ContourLabels = legend_->isChecked();

  const std::uint8_t kind = PlotKind();
  TPlotCurve curve;
  curve.Kind = kind;
  curve.SplineFit = 0;
  curve.LineCode = 1;
  curve.SymbolSize = 0;
  curve.XMinorTicks = curve.YMinorTicks = 1;
  curve.TableKind = static_cast<std::int16_t>(kind_);
  curve.TableNumber = kind_ == TableArrays ? 0 : form->CurrentTable;
  curve.FirstRow = static_cast<std::int16_t>(firstRow);
  curve.LastRow = static_cast<std::int16_t>(lastRow);
  curve.XLog = log_[0]->isChecked() ? 1 : 0;
  curve.YLog = log_[1]->isChecked() ? 1 : 0;
  curve.XGrid = grid_[0]->isChecked() ? 1 : 0;
  curve.YGrid = grid_[1]->isChecked() ? 1 : 0;
  // the label formats: "A" automatic, "E" exponential, "F" fixed, and the digit
  const auto styleOf = [](const QPushButton* panel) -> std::uint8_t {
    const QString letter = panel->text();
    return letter == QStringLiteral("A") ? StyleAutomatic : letter == QStringLiteral("F") ? StyleFixed : StyleExponential;
  };
  curve.XStyle = styleOf(style_[0]);
  curve.YStyle = styleOf(style_[1]);
  curve.XDigits = static_cast<std::int16_t>(std::clamp(digits_[0]->text().toInt(), 0, 9));
  curve.YDigits = static_cast<std::int16_t>(std::clamp(digits_[1]->text().toInt(), 0, 9));
  const int colourEntry = ColourEntry();
  const TTableColumn* colour =
      kind == 6 && !tableMode_ && colourEntry >= 0 ? FindColumn(form->FirstColumn, colourEntry + 1) : nullptr;
  // Picking the z column itself as colour counts as no separate colour variable, so no fourth
  // column is gathered and the z range is used for the colours.
  const bool colourDiffers = colour != nullptr && colour != cz;
  if (tableMode_) {
    curve.XName = kind == 6 ? "X" : "Column";
    curve.YName = kind == 6 ? "Y" : "Row";
    curve.ZName = "Z";
    curve.ColorName = "Z";
    curve.ZChoice = kind == 6 ? 1 : -99;
  } else {
    curve.XName = S(lists_[0]->currentItem()->text());
    curve.YName = S(lists_[1]->currentItem()->text());
    curve.ZName = S(lists_[2]->currentItem()->text());
    curve.ColorName = colourDiffers ? S(lists_[2]->item(colourEntry)->text()) : curve.ZName;
    curve.ZChoice = static_cast<std::int16_t>(lists_[2]->currentRow() + 1);
  }
  Extended zLow = 0, zHigh = 0, zStep = 0;
  for (int a = 0; a < 2; ++a) {
    Extended lo = 0, hi = 0;
    if (!ReadNumber(min_[a], lo)) return;
    const bool logAxis = log_[a]->isChecked();
    // A log axis needs both limits above zero, checked here for the lower one and below for the
    // upper.
    if (logAxis && lo <= 0) return RejectEntry(min_[a]);
    if (!ReadNumber(max_[a], hi)) return;
    if (hi <= lo || (logAxis && hi <= 0)) return RejectEntry(max_[a]);
    (a == 0 ? curve.XMin : curve.YMin) = lo;
    (a == 0 ? curve.XMax : curve.YMax) = hi;
    // the axis intervals: five when the box holds no usable interval
    Extended interval = 0;
    // The interval must be positive and no longer than the axis. From 0 to 1 an interval of .1
    // gives 10 intervals, and .3 gives 3.33, rounded to 3; an interval of 2 is not usable, so the
    // count is 5 and the curve's interval is left as it was.
    const bool usable = StrToRealOK(S(interval_[a]->text()), interval) && interval > 0 && hi - lo >= interval;
    (a == 0 ? curve.XIntervalCount : curve.YIntervalCount) =
        static_cast<std::int16_t>(usable ? std::nearbyint((hi - lo) / interval) : 5);
    if (usable) (a == 0 ? curve.XInterval : curve.YInterval) = interval;
  }
  if (!ReadNumber(min_[2], zLow) || !ReadNumber(max_[2], zHigh)) return;
  if (zHigh <= zLow) return RejectEntry(max_[2]);
  if (!ReadNumber(interval_[2], zStep)) return;
  // a step of 0 is refused, and so is a negative one: the levels run upward from the minimum
  if (!(zStep > 0)) return RejectEntry(interval_[2]);
  // Stops a tiny step from producing more levels than lines or bands allow, and tells the user the
  // smallest step that fits. A 3-D plot is exempt.
  if (kind != 6 && plots::ContourLevelCount(zLow, zHigh, zStep) > plots::ContourLevelLimit(kind == 5)) {
    MessageParams[1] =
        FormatNumber(TNumberFormat{StyleAutomatic, 4}, plots::SmallestContourStep(zLow, zHigh, kind == 5));
    ShowMessageBox(MessageTextOf(msg::IntervalTooSmallSpecifed), MsgWarning, false);
    return;
  }
  // Stored as table rows, not displayed ones. SetRows offers this range for a Parametric Table the
  // next time, if it still fits.
  FirstRun = firstRow;
  LastRun = lastRow;

  // the points
  auto reader = [](const TTableColumn* c) -> plots::TCellReader {
    return [c](std::int32_t row) { return c->HasSlot(row) ? c->Cell(row) : NoValue; };
  };
  plots::TScatteredData data;
  plots::TGatherOutcome gathered;
  if (tableMode_) {
    std::vector<plots::TCellReader> columns;
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) columns.push_back(reader(c));
    gathered = plots::CollectTableGridData(columns, firstColumn, lastColumn, firstRow, lastRow, rowOffset_, curve, data);
  } else {
    // The order x, y, z, colour is fixed. The fourth reader is present only when the colour
    // variable is a different column from z.
    std::vector<plots::TCellReader> columns{reader(cx), reader(cy), reader(cz)};
    if (colourDiffers) columns.push_back(reader(colour));
    gathered = plots::CollectColumnData(columns, firstRow, lastRow, rowOffset_, data);
  }
  if (gathered.Message != 0) {
    MessageParams[1] = gathered.Param;
    ShowMessageBox(MessageTextOf(gathered.Message), MsgError, false);
    return;
  }
  // Runs before plot.Curves takes its copy of curve, so whatever it changes there reaches the
  // plot.
  if (kind == 6) plots::TakeDecimalLogs(curve, data);

  if (RecordingMacro) {
    // The table is written as a short code and number, such as PAR1 or LOOK2; the Arrays Table is
    // plain ARR. Rows in the macro line have rowOffset_ taken off again, so they match what the
    // table displays.
    std::string table = kind_ == TableParametric ? "PAR" : kind_ == TableLookup ? "LOOK" : kind_ == TableArrays ? "ARR" : "INT";
    if (kind_ != TableArrays) table += std::to_string(std::max(form->CurrentTable, 1));
    if (tableMode_)
      RecordMacroLine("NEWCONTOURPLOT  TABLE=" + table + "  COLUMNS=" + std::to_string(firstColumn) + ".." +
                      std::to_string(lastColumn) + "  ROWS=" + std::to_string(firstRow - rowOffset_) + ".." +
                      std::to_string(lastRow - rowOffset_));
    else
      RecordMacroLine("NEWCONTOURPLOT  TABLE=" + table + "  X=" + curve.XName + "  Y=" + curve.YName +
                      "  Z=" + curve.ZName);
  }

  // the axis titles (2-D plots) or the legend texts (3-D plots)
  plots::TXyzTitleTexts titles;
  // Units are given for Parametric Table columns only; other tables, 2-D data and a missing colour
  // column yield an empty text.
  const auto unitsOf = [this, form](const TTableColumn* c) {
    if (c == nullptr || kind_ != TableParametric) return std::string();
    std::string name, units;
    form->HeaderInfo(*c, name, TableHeaderLength, units, TableHeaderLength);
    return units;
  };
  titles.XName = curve.XName;
  titles.YName = curve.YName;
  titles.ZName = curve.ZName;
  titles.ColorName = curve.ColorName;
  titles.XUnits = unitsOf(cx);
  titles.YUnits = unitsOf(cy);
  titles.ZUnits = unitsOf(cz);
  titles.ColorUnits = unitsOf(colour);
  titles.XMinText = S(min_[0]->text());
  titles.XMaxText = S(max_[0]->text());
  titles.YMinText = S(min_[1]->text());
  titles.YMaxText = S(max_[1]->text());
  titles.ZMinText = S(min_[2]->text());
  titles.ZMaxText = S(max_[2]->text());
  titles.ColorMin = axisMin_[3];
  titles.ColorMax = axisMax_[3];
  titles.ColourDiffers = colourDiffers;
  titles.TableData = tableMode_;
  titles.Legend = legend_->isChecked();

  // a new plot with its defaults, added to the plot list only once it has been built
  TPlotRecord plot = CreatePlotRecord();
  // CreatePlotRecord has also put the record in PlotList. Taking it out at once and working on
  // this copy means an aborted, failed or empty build leaves the list unchanged.
  PlotList.pop_back();
  plot.Curves = {curve};
  plots::AddXyzTitles(plot, titles);
  plots::TXyzBuildRequest request;
  request.Resolution = resolution_->value();
  request.Smoothing = smoothing_->value();
  // ZLow and ZHigh are the limits typed by the user, while ZMin and ZMax are the range MinMax
  // found for z. The two differ once the boxes have been edited.
  request.ZLow = zLow;
  request.ZHigh = zHigh;
  request.ZStep = zStep;
  request.ZMin = axisMin_[2];
  request.ZMax = axisMax_[2];
  request.ColorMin = colourDiffers ? axisMin_[3] : axisMin_[2];
  request.ColorMax = colourDiffers ? axisMax_[3] : axisMax_[2];
  request.ColourIsZ = !colourDiffers;
  request.Labels = legend_->isChecked();
  request.Place = {plot.Settings.Frame.Left, plot.Settings.Frame.Right, plot.Settings.Frame.Bottom,
                   plot.Settings.Frame.Top, 10, 0};

  // Must be reset here, as an earlier abort leaves it true and the first progress report would
  // then stop the new build.
  aborted_ = false;
  running_ = true;
  progress_->setValue(0);
  progressPanel_->show();
  okBtn_->setEnabled(false);
  const plots::TXyzBuildOutcome built =
      plots::BuildXyzPlot(plot, std::move(data), request, [this](std::int32_t position) {
        progress_->setValue(position);
        // Lets the bar repaint and a click on Abort be handled while the build holds this thread;
        // without it aborted_ could not change during the build.
        QCoreApplication::processEvents();
        return !aborted_;
      });
  running_ = false;
  progressPanel_->hide();
  okBtn_->setEnabled(true);
  // Remembered whatever the outcome of the build, so an aborted plot also leaves its resolution
  // and data type for the next dialog.
  plots::ContourResolution = resolution_->value();
  plots::ContourFromTable = tableMode_;
  // The dialog stays open with its entries, ready for another try.
  if (built.Status == plots::TGridStatus::Aborted) return;
  if (built.Status == plots::TGridStatus::Failed) {
    ShowMessageBox(MessageTextOf(built.Message), MsgError, false);
    return;
  }
  if (built.Empty) {
    // no level crosses the data: no plot is made, and the dialog closes
    ShowMessageBox("No contour level from " + FormatNumber(TNumberFormat{StyleAutomatic, 4}, zLow) + " to " +
                       FormatNumber(TNumberFormat{StyleAutomatic, 4}, zHigh) +
                       " crosses the data: no plot was made.",
                   MsgInfo, false);
    accept();
    return;
  }
  // The title is cut to 80 bytes. In Windows-1252 each character is one byte, so the cut cannot
  // split one.
  plot.Caption = S(title_->text()).substr(0, 80);
  PlotList.push_back(std::move(plot));
  // Marks the problem as changed, now that it holds a new plot.
  ProblemUnchanged = false;
  if (plots::TPlotForm* window = plots::PlotWindow()) {
    // The plot must be in PlotList and have its tab before it can be selected. Plots are numbered
    // from 1, so the list size is the number of the new one.
    window->SyncTabs();
    window->SelectPlot(static_cast<int>(PlotList.size()));
    window->ShowWindow();
    window->update();
  }
  // Called after the plot is in the list, because the 3-D view is given only the plot's number.
  if (kind == 6) plots::TPlotForm::Show3DView(static_cast<int>(PlotList.size()));
  accept();
}

}  // namespace qor::plot_dialogs
