/*
 * Builds the dialog that makes a new plot or adds curves to one, fills it from the open tables and
 * hands its entries to PlotSetupOK. The constructor only creates widgets; FormActivate must
 * follow, since it picks or creates the plot record and loads the scales into state_, which the
 * handlers then share. Changing the table, tab, column or scale refills the lists and leads to
 * MinMax, which either proposes limits or shows an existing scale locked. OKBtnClick collects the
 * widgets through Entries and keeps the dialog open with a field marked on refusal, while
 * CancelBtnClick puts the plot list or the old plot back.
 */
#include "plot_dialogs/plot_setup_dialog.h"

#include "plot_dialogs/auto_plot_data_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "commands/settings_changes.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "driver/models/plot_auto_data.h"
#include "driver/models/plot_painting.h"
#include "platform/text_codec.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"
#include "window_kit/display_painting.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {

namespace {

// The program's strings hold Windows-1252 bytes and Qt's hold Unicode, so text crosses between
// them through this pair in both directions.
QString Text(const std::string& s) { return platform::FromWindows1252(s); }
std::string Bytes(const QString& s) { return platform::ToWindows1252(s); }

QString MessageQ(std::int32_t id) { return Text(MessageTextOf(id)); }

// Indexed directly by table kind, 1 to 4; the empty first entry keeps the numbers in step.
const char* const KindNames[] = {"", "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"};

// The String Label Setup dialog: the labels to skip between shown ones; -1 when it is cancelled.
int DefaultLabelSkip(int proposed) {
  TSkipStrLabelDlg dialog(proposed);
  return dialog.exec() == QDialog::Accepted ? dialog.SkipCount() : -1;
}

// The sample of a line kind: solid, dotted (5-pixel dashes every 8 pixels) or dashed (12 every 16).
QIcon LineSample(int code) {
  QPixmap sample(48, 12);
  sample.fill(Qt::white);
  if (code > 0) {
    QPainter painter(&sample);
    const TLineStyle style = LineStyleOf(code);
    // A style without dashes steps by 44, so the loop runs once and fills 2 to 46. With 5-pixel
    // dashes every 8 pixels the last dash starts at 42 and is cut at 46 instead of 47.
    for (int x = 2; x < 46; x += style.Dash > 0 ? style.Period : 44) {
      const int end = style.Dash > 0 ? std::min(x + style.Dash, 46) : 46;
      painter.fillRect(QRect(x, 6 - style.Width / 2, end - x, style.Width), Qt::black);
    }
  }
  return QIcon(sample);
}

// The sample of a symbol (1 to 15, black, size 6) or a bar fill (16 to 21).
QIcon SymbolSample(int kind) {
  QPixmap sample(24, 14);
  sample.fill(Qt::white);
  QPainter painter(&sample);
  painter.setPen(QPen(Qt::black, 1));
  if (kind >= 16) {
    static constexpr Qt::BrushStyle fills[] = {Qt::SolidPattern, Qt::DiagCrossPattern, Qt::BDiagPattern,
                                               Qt::FDiagPattern, Qt::CrossPattern, Qt::NoBrush};
    // Kinds above 21 use the last brush, so the index stays inside the table of six.
    painter.setBrush(QBrush(Qt::black, fills[std::min(kind - 16, 5)]));
    painter.drawRect(QRect(4, 2, 16, 10));
  } else if (kind == 15) {
    painter.drawLine(9, 4, 15, 10);
    painter.drawLine(15, 4, 9, 10);
  } else if (kind >= 1) {
    // Kinds 8 to 14 are the filled forms of shapes 1 to 7: kind 10 draws shape 3 with a black
    // brush. Kinds below 1 reach no branch and leave the sample white.
    const int shape = kind >= 8 ? kind - 7 : kind;
    painter.setBrush(kind >= 8 ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    if (shape == 1) {
      painter.drawEllipse(QRect(9, 4, 6, 6));
    } else {
      QPolygon polygon;
      for (const TPoint& p : plots::SymbolOutline(shape, 12, 7, 3)) polygon << QPoint(p.X, p.Y);
      painter.drawPolygon(polygon);
    }
  }
  return QIcon(sample);
}

}  // namespace

// A replaceable function, so the question for the label skip can be answered without the dialog.
// OKBtnClick treats an empty function as a cancelled dialog and passes on -1.
std::function<int(int)> TPlotSetupDlg::LabelSkipPrompt = DefaultLabelSkip;

// Lays out the widgets and connects them, but reads no table and touches no plot record. The two
// flags go into state_ here because FormActivate chooses its path by them.
TPlotSetupDlg::TPlotSetupDlg(bool overlay, bool barPlot, QWidget* parent) : QDialog(parent) {
  state_.Overlay = overlay;
  state_.NewPlot = !overlay;
  state_.BarPlot = barPlot;
  setObjectName(QStringLiteral("PlotSetup"));
  setWindowTitle(QStringLiteral("Plot Setup"));
  auto* grid = new QGridLayout(this);
  // Title.
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(QStringLiteral("Title:"), this));
  TitleEdit = new QLineEdit(this);
  TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
  TitleEdit->setMaxLength(80);
  titleRow->addWidget(TitleEdit);
  grid->addLayout(titleRow, 0, 0, 1, 3);
  // One axis group.
  const auto axisGroup = [this](const QString& caption, int axis) {
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(axis == 1 ? QStringLiteral("GroupBox1") : QStringLiteral("GroupBox2"));
    auto* g = new QGridLayout(group);
    auto* list = new QListWidget(group);
    list->setObjectName(axis == 1 ? QStringLiteral("ListBoxX") : QStringLiteral("ListBoxY"));
    list->setSelectionMode(axis == 1 ? QAbstractItemView::SingleSelection : QAbstractItemView::MultiSelection);
    g->addWidget(list, 0, 0, 1, 4);
    auto* scale = new QComboBox(group);
    scale->setObjectName(axis == 1 ? QStringLiteral("XScaleBox") : QStringLiteral("YScaleBox"));
    scale->addItems(axis == 1 ? QStringList{QStringLiteral(" X1 (lower X-scale)"), QStringLiteral(" X2 (upper X-scale)")}
                              : QStringList{QStringLiteral(" Y1 (left Y-scale)"), QStringLiteral(" Y2 (right Y-scale)")});
    g->addWidget(scale, 1, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Format"), group), 2, 0);
    auto* style = new QToolButton(group);
    style->setObjectName(axis == 1 ? QStringLiteral("XStylebox") : QStringLiteral("YStyleBox"));
    style->setText(QStringLiteral("F"));
    style->setPopupMode(QToolButton::InstantPopup);
    auto* styleMenu = new QMenu(style);
    styleMenu->setObjectName(axis == 1 ? QStringLiteral("XStylePopUp") : QStringLiteral("YStylePopUp"));
    // The button's text is itself the stored setting: SetStyle writes the letter A, F or E, and
    // Entries reads back its first character.
    styleMenu->addAction(QStringLiteral("Automatic"), this, [this, axis] { SetStyle(axis, 'A'); });
    styleMenu->addAction(QStringLiteral("Fixed decimal"), this, [this, axis] { SetStyle(axis, 'F'); });
    styleMenu->addAction(QStringLiteral("Exponential"), this, [this, axis] { SetStyle(axis, 'E'); });
    style->setMenu(styleMenu);
    g->addWidget(style, 2, 1);
    auto* digits = new QToolButton(group);
    digits->setObjectName(axis == 1 ? QStringLiteral("XDigitBox") : QStringLiteral("YDigitBox"));
    digits->setText(QStringLiteral("4"));
    digits->setPopupMode(QToolButton::InstantPopup);
    auto* digitMenu = new QMenu(digits);
    digitMenu->setObjectName(axis == 1 ? QStringLiteral("XDigitPopUp") : QStringLiteral("YDigitPopup"));
    for (int d = 0; d <= 9; ++d) digitMenu->addAction(QString::number(d), this, [digits, d] { digits->setText(QString::number(d)); });
    digits->setMenu(digitMenu);
    g->addWidget(digits, 2, 2);
    const auto edit = [group, g](const QString& label, const QString& name, int row) {
      auto* l = new QLabel(label, group);
      auto* e = new QLineEdit(group);
      e->setObjectName(name);
      g->addWidget(l, row, 0, 1, 2);
      g->addWidget(e, row, 2, 1, 2);
      return std::pair{l, e};
    };
    const bool x = axis == 1;
    auto [minL, minE] = edit(QStringLiteral("Minimum"), x ? QStringLiteral("MinXV") : QStringLiteral("MinYV"), 3);
    auto [maxL, maxE] = edit(QStringLiteral("Maximum"), x ? QStringLiteral("MaxXV") : QStringLiteral("MaxYV"), 4);
    auto [intL, intE] = edit(QStringLiteral("Interval"), x ? QStringLiteral("IntervalVX") : QStringLiteral("IntervalVY"), 5);
    (void)minL;
    (void)maxL;
    auto* linear = new QRadioButton(QStringLiteral("Linear"), group);
    linear->setObjectName(x ? QStringLiteral("LinearX") : QStringLiteral("LinearY"));
    auto* log = new QRadioButton(QStringLiteral("Log"), group);
    log->setObjectName(x ? QStringLiteral("LogX") : QStringLiteral("LogY"));
    linear->setChecked(true);
    g->addWidget(linear, 6, 0, 1, 2);
    g->addWidget(log, 6, 2);
    auto* gridBox = new QCheckBox(QStringLiteral("Grid lines"), group);
    gridBox->setObjectName(x ? QStringLiteral("GridX") : QStringLiteral("GridY"));
    g->addWidget(gridBox, 7, 0, 1, 4);
    if (x) {
      ListBoxX = list;
      XScaleBox = scale;
      XStylebox = style;
      XDigitBox = digits;
      MinXV = minE;
      MaxXV = maxE;
      IntervalX = intL;
      IntervalVX = intE;
      LinearX = linear;
      LogX = log;
      GridX = gridBox;
      AxisLabelsBoxX = new QGroupBox(QStringLiteral("Axis Labels"), group);
      AxisLabelsBoxX->setObjectName(QStringLiteral("AxisLabelsBoxX"));
      auto* a = new QGridLayout(AxisLabelsBoxX);
      SFontBoxX = new QComboBox(AxisLabelsBoxX);
      SFontBoxX->setObjectName(QStringLiteral("SFontBoxX"));
      SFontBoxX->addItems({QStringLiteral("Default"), QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                           QStringLiteral("Courier New"), QStringLiteral("Symbol"), QStringLiteral("Century SchoolBk"),
                           QStringLiteral("Bookman Old Style"), QStringLiteral("MS Sans Serif")});
      SizeVX = new QSpinBox(AxisLabelsBoxX);
      SizeVX->setObjectName(QStringLiteral("SizeVX"));
      SizeVX->setRange(6, 24);
      SizeVX->setValue(12);
      StyleBoxX = new QComboBox(AxisLabelsBoxX);
      StyleBoxX->setObjectName(QStringLiteral("StyleBoxX"));
      StyleBoxX->addItems({QStringLiteral("Plain"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                           QStringLiteral("Bold Italic"), QStringLiteral("Underline")});
      OrientationBoxX = new QComboBox(AxisLabelsBoxX);
      OrientationBoxX->setObjectName(QStringLiteral("OrientationBoxX"));
      OrientationBoxX->addItems({QStringLiteral("Horz"), QStringLiteral("Vert"), QStringLiteral("45") + QChar(0x00B0)});
      a->addWidget(SFontBoxX, 0, 0, 1, 2);
      a->addWidget(SizeVX, 1, 0);
      a->addWidget(StyleBoxX, 1, 1);
      a->addWidget(OrientationBoxX, 2, 0, 1, 2);
      // Covers rows 2 to 6, the same cells as the format, limit, interval and linear or log
      // widgets. It stays hidden until a text column is chosen for X.
      g->addWidget(AxisLabelsBoxX, 2, 0, 5, 4);
      AxisLabelsBoxX->hide();
    } else {
      ListBoxY = list;
      YScaleBox = scale;
      YStyleBox = style;
      YDigitBox = digits;
      MinYV = minE;
      MaxYV = maxE;
      IntervalY = intL;
      IntervalVY = intE;
      LinearY = linear;
      LogY = log;
      GridY = gridBox;
    }
    return group;
  };
  grid->addWidget(axisGroup(QStringLiteral("X-Axis"), 1), 1, 0);
  grid->addWidget(axisGroup(QStringLiteral("Y-Axis"), 2), 1, 1);
  // Table, rows and curve options.
  auto* right = new QVBoxLayout;
  auto* tableBox = new QGroupBox(QStringLiteral("Table"), this);
  tableBox->setObjectName(QStringLiteral("TableBox"));
  auto* t = new QVBoxLayout(tableBox);
  WhichTableBox = new QComboBox(tableBox);
  WhichTableBox->setObjectName(QStringLiteral("WhichTableBox"));
  TableIDBox = new QComboBox(tableBox);
  TableIDBox->setObjectName(QStringLiteral("TableIDBox"));
  t->addWidget(WhichTableBox);
  t->addWidget(TableIDBox);
  right->addWidget(tableBox);
  auto* rows = new QGridLayout;
  SpinFirst = new QSpinBox(this);
  SpinFirst->setObjectName(QStringLiteral("SpinFirst"));
  SpinLast = new QSpinBox(this);
  SpinLast->setObjectName(QStringLiteral("SpinLast"));
  // Wide starting limits only; SetRows narrows them to the rows of the chosen table.
  for (QSpinBox* s : {SpinFirst, SpinLast}) {
    s->setRange(1, 99999);
    s->setValue(1);
  }
  rows->addWidget(new QLabel(QStringLiteral("First Run"), this), 0, 0);
  rows->addWidget(SpinFirst, 0, 1);
  rows->addWidget(new QLabel(QStringLiteral("Last Run"), this), 1, 0);
  rows->addWidget(SpinLast, 1, 1);
  right->addLayout(rows);
  const auto check = [this, right](const char* text, const char* name) {
    auto* c = new QCheckBox(QString::fromLatin1(text), this);
    c->setObjectName(QString::fromLatin1(name));
    right->addWidget(c);
    return c;
  };
  SmoothingBox = check("Spline fit", "SmoothingBox");
  AutoUpdate = check("Automatic update", "AutoUpdate");
  LegendBox = check("Add legend item", "LegendBox");
  ErrorBarsCB = check("Show error bars", "ErrorBarsCB");
  auto* styles = new QGridLayout;
  LineL = new QLabel(QStringLiteral("Line"), this);
  LineBox = new QComboBox(this);
  LineBox->setObjectName(QStringLiteral("LineBox"));
  const QStringList lines = {QStringLiteral("None"), QStringLiteral("Solid"), QStringLiteral("Dotted"), QStringLiteral("Solid, thick"),
                             QStringLiteral("Dashed"), QStringLiteral("Dotted, thick"), QStringLiteral("Dashed, thick")};
  for (int i = 0; i < lines.size(); ++i) LineBox->addItem(LineSample(i), lines[i]);
  SymbolBarL = new QLabel(QStringLiteral("Symbol"), this);
  SymbolBox = new QComboBox(this);
  SymbolBox->setObjectName(QStringLiteral("SymbolBox"));
  // The item order is a code used elsewhere in the dialog: 0 is none, 1 to 15 are symbols and 16
  // to 21 are bar fills. That makes 22 items, so the automatic entry added by ListBoxYClick lands
  // at 22. BarBox holds the same fills as 0 to 5.
  SymbolBox->addItem(MessageQ(msg::None));
  for (int i = 1; i <= 15; ++i) SymbolBox->addItem(SymbolSample(i), QStringLiteral("Symbol %1").arg(i));
  const QStringList fills = {QStringLiteral("Solid bar"), QStringLiteral("Diagonal cross hatch"), QStringLiteral("Back-diagonal hatch"),
                             QStringLiteral("Forward-diagonal hatch"), QStringLiteral("Cross hatch"), QStringLiteral("Outline only")};
  BarBox = new QComboBox(this);
  BarBox->setObjectName(QStringLiteral("BarBox"));
  for (int i = 0; i < fills.size(); ++i) {
    SymbolBox->addItem(SymbolSample(16 + i), fills[i]);
    BarBox->addItem(SymbolSample(16 + i), fills[i]);
  }
  BarBox->hide();
  auto* colorL = new QLabel(QStringLiteral("Color"), this);
  colorL->setObjectName(QStringLiteral("Label6"));
  ColorBox = new QComboBox(this);
  ColorBox->setObjectName(QStringLiteral("ColorBox"));
  // Items 0 to 15 are colour indexes, which leaves 16 for the automatic entry that ListBoxYClick
  // adds.
  for (int i = 0; i <= 15; ++i) {
    QPixmap swatch(24, 12);
    swatch.fill(ColorOfIndex(i));
    ColorBox->addItem(QIcon(swatch), QString::fromStdString(plots::ColorNameOfIndex(i)));
  }
  styles->addWidget(LineL, 0, 0);
  styles->addWidget(LineBox, 0, 1);
  styles->addWidget(SymbolBarL, 1, 0);
  styles->addWidget(SymbolBox, 1, 1);
  // Shares its cell with SymbolBox; FormActivate shows one and hides the other according to the
  // kind of plot.
  styles->addWidget(BarBox, 1, 1);
  styles->addWidget(colorL, 2, 0);
  styles->addWidget(ColorBox, 2, 1);
  right->addLayout(styles);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  right->addStretch();
  right->addLayout(buttons);
  grid->addLayout(right, 1, 2);

  connect(OKBtn, &QPushButton::clicked, this, &TPlotSetupDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPlotSetupDlg::reject);
  // The activated signal comes only from the user, so setting a combo box in code does not run its
  // handler. Code that needs the effect has to call the handler itself, as TableIDFill does.
  connect(WhichTableBox, &QComboBox::activated, this, [this] { WhichTableBoxChange(); });
  connect(TableIDBox, &QComboBox::activated, this, [this] { TableIDBoxChange(); });
  // Unlike activated, this signal also follows changes made in code. The methods that fill or
  // restore a list therefore block its signals.
  connect(ListBoxX, &QListWidget::itemSelectionChanged, this, [this] { ListBoxXClick(); });
  connect(ListBoxY, &QListWidget::itemSelectionChanged, this, [this] { ListBoxYClick(); });
  connect(XScaleBox, &QComboBox::activated, this, [this] { XScaleBoxChange(); });
  connect(YScaleBox, &QComboBox::activated, this, [this] { YScaleBoxChange(); });
  // Runs on a user's click only, not on setChecked. A log scale has no interval, so its label and
  // box are hidden; the limits are proposed anew for the chosen kind, and log then switches to
  // automatic format with 3 digits.
  const auto linearLog = [this](QRadioButton* button, int axis, bool log) {
    connect(button, &QRadioButton::clicked, this, [this, axis, log] {
      QLabel* label = axis == 1 ? IntervalX : IntervalY;
      QLineEdit* box = axis == 1 ? IntervalVX : IntervalVY;
      label->setVisible(!log);
      box->setVisible(!log);
      MinMax(axis, false);
      if (log) {
        SetStyle(axis, 'A');
        (axis == 1 ? XDigitBox : YDigitBox)->setText(QStringLiteral("3"));
      }
    });
  };
  linearLog(LinearX, 1, false);
  linearLog(LogX, 1, true);
  linearLog(LinearY, 2, false);
  linearLog(LogY, 2, true);
  // A bar fill chosen in an X-Y plot goes without a connecting line, so the line falls back to
  // none.
  connect(SymbolBox, &QComboBox::activated, this, [this](int item) {
    if (item >= 16 && item <= 21) LineBox->setCurrentIndex(0);
  });
  // Typing in one of these boxes removes the mark of a refused entry; text set in code does not.
  for (QLineEdit* e : {MinXV, MaxXV, IntervalVX, MinYV, MaxYV, IntervalVY})
    connect(e, &QLineEdit::textEdited, this, [this] { ClearMark(); });
}

// Holding Ctrl keeps the limits already in the boxes: the handlers test this before they let
// MinMax replace them.
bool TPlotSetupDlg::ControlHeld() const { return ControlKeyDown() || (QApplication::keyboardModifiers() & Qt::ControlModifier); }

// PlotNumber counts from 1, so plot 3 is element 2. The number must be valid, as at() throws
// otherwise, and the reference should be fetched again after plots are added or removed.
TPlotRecord& TPlotSetupDlg::Plot() { return PlotList.at(static_cast<std::size_t>(state_.PlotNumber - 1)); }

// Prepares the dialog once; the flag stops a second run from making a second plot record, and
// CancelBtnClick clears it. The order matters: the plot and its scales come first, then the table
// kind, which decides the lists, and last the fields that depend on the chosen columns.
void TPlotSetupDlg::FormActivate() {
  if (activated_) return;
  activated_ = true;
  // Cancel needs both values: the plot to select in the window again, with 0 meaning there was
  // none, and the current number exactly as it stood.
  previousPlot_ = PlotList.empty() ? 0 : CurrentPlotNumber;
  savedCurrent_ = CurrentPlotNumber;
  tableTab_ = {};
  if (state_.BarPlot) {
    SymbolBarL->setText(QStringLiteral("Bar type"));
    LineBox->hide();
    LineL->hide();
    SymbolBox->hide();
    BarBox->show();
    SmoothingBox->setChecked(false);
    SmoothingBox->hide();
    ErrorBarsCB->setChecked(false);
    ErrorBarsCB->hide();
  }
  SFontBoxX->setCurrentIndex(0);
  // The default x label size of the preferences (12 while they hold none yet).
  const int labelSize = Preferences.Word(commands::prefs::PlotFontSizes);
  SizeVX->setValue(labelSize > 0 ? labelSize : 12);
  OrientationBoxX->setCurrentIndex(0);
  StyleBoxX->setCurrentIndex(0);
  if (state_.NewPlot) {
    CreatePlotRecord();
    // The new plot takes the list's new size as its number, so with two plots before it becomes 3.
    // This relies on the record standing last in the list.
    state_.PlotNumber = static_cast<std::int32_t>(PlotList.size());
    CurrentPlotNumber = state_.PlotNumber;
    TitleEdit->setText(QStringLiteral("Plot %1").arg(state_.PlotNumber));
    XScaleBox->hide();
  } else {
    plots::TPlotForm* form = plots::PlotWindow();
    // An overlay goes on the plot shown in the window. Without a window or a shown plot it uses
    // the current number, but at least 1.
    state_.PlotNumber = form != nullptr && form->PlotNumber() > 0 ? form->PlotNumber() : std::max<std::int32_t>(CurrentPlotNumber, 1);
    CurrentPlotNumber = state_.PlotNumber;
    // Kept for two uses: Cancel copies it back, and OK hands it to the window as the state before
    // the edit.
    before_ = Plot();
    TitleEdit->setText(Text(Plot().Caption));
    XScaleBox->show();
    XScaleBox->setCurrentIndex(0);
  }
  TitleEdit->setFocus();
  // The scales of the plot's curves; the curves themselves are not touched before OK.
  TPlotRecord copy = Plot();
  plots::ReadExistingScales(state_, copy);
  YScaleBox->setCurrentIndex(0);
  const TPlotRecord& plot = Plot();
  // Proposes the table kind of the newest curve; a plot without curves starts with kind 1.
  state_.TableKind = plot.Curves.empty() ? 1 : std::max<std::int32_t>(plot.Curves.back().TableKind, 1);
  WhichTableBox->clear();
  for (int kind = 1; kind <= 4; ++kind)
    if (TableForm(kind) != nullptr) WhichTableBox->addItem(QString::fromLatin1(KindNames[kind]), kind);
  int item = WhichTableBox->findData(state_.TableKind);
  // The newest curve's table may no longer be open. The first listed kind then takes its place,
  // and state_ has to follow the box.
  if (item < 0 && WhichTableBox->count() > 0) {
    item = 0;
    state_.TableKind = WhichTableBox->itemData(0).toInt();
  }
  WhichTableBox->setCurrentIndex(item);
  // Remembers the tab the table shows now, so that TableIDFill selects it instead of turning the
  // table to its first tab.
  if (const TTableForm* form = TableForm(state_.TableKind)) tableTab_[static_cast<std::size_t>(state_.TableKind)] = std::max(form->TabIndex, 0);
  TableIDFill();
  // TableIDFill returns early for a table without a choice of tabs and then fills no lists, so
  // they are filled here as well.
  SetXList();
  SetYList();
  SetRows();
  // List rows count from 0 and the spline test takes the column from 1; no selection gives 0.
  SmoothingBox->setEnabled(plots::SplineAllowed(state_.TableKind, ListBoxX->currentRow() + 1, state_.BarPlot));
  LinearY->show();
  LogY->show();
  if (!state_.NewPlot) {
    MessageParams[1] = plot.Caption;
    setWindowTitle(MessageQ(msg::SetupOverlay));
    if (!plot.Curves.empty()) {
      // An overlay starts from the settings of the newest curve.
      const TPlotCurve& last = plot.Curves.back();
      const std::vector<plots::TSetupColumn> columns = plots::SetupColumns(state_.TableKind);
      // SetXList adds one row per column in this same order, so the column's index is its list
      // row. Signals are blocked because the fields that ListBoxXClick works on are not set yet.
      for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Key == last.XColumn) {
          QSignalBlocker block(ListBoxX);
          ListBoxX->setCurrentRow(static_cast<int>(i));
        }
      // Curves store the style as a number: 0 is exponential, 1 is fixed and other values are
      // shown as automatic.
      const auto format = [](std::uint8_t style, std::int16_t digits) {
        return TNumberFormat{static_cast<std::uint8_t>(style == 0 ? StyleExponential : style == 1 ? StyleFixed : StyleAutomatic), digits};
      };
      const TNumberFormat xf = format(last.XStyle, last.XDigits), yf = format(last.YStyle, last.YDigits);
      IntervalVX->setText(Text(FormatNumber(xf, last.XInterval)));
      MinXV->setText(Text(FormatNumber(xf, last.XMin)));
      MaxXV->setText(Text(FormatNumber(xf, last.XMax)));
      // An overlay shares the X scale that the plot already has, so its limits and kind can be
      // read but not edited.
      for (QWidget* w : std::initializer_list<QWidget*>{IntervalVX, MinXV, MaxXV, LogX, LinearX}) w->setEnabled(false);
      (last.XLog != 0 ? LogX : LinearX)->setChecked(true);
      XScaleBox->setCurrentIndex(last.XAxis == 2 ? 1 : 0);
      const auto styleText = [](std::uint8_t s) { return s == 0 ? QStringLiteral("E") : s == 1 ? QStringLiteral("F") : QStringLiteral("A"); };
      if (last.XStyle != 2) XStylebox->setText(styleText(last.XStyle));
      if (last.XStyle != 3) XDigitBox->setText(QString::number(last.XDigits));
      FixFormatFields(1, false);
      GridX->hide();
      if (last.YStyle != 2) YStyleBox->setText(styleText(last.YStyle));
      if (last.YStyle != 3) YDigitBox->setText(QString::number(last.YDigits));
      (last.YLog != 0 ? LogY : LinearY)->setChecked(true);
      LineBox->setCurrentIndex(std::clamp<int>(last.LineCode, 0, 6));
      // Proposes the symbol after that of the newest curve: 3 gives 4, 13 gives 14, and 14 starts
      // again at 1. Values from 15 up are kept, limited to 21, and negative ones give 0, no
      // symbol.
      SymbolBox->setCurrentIndex(last.Symbol < 14 ? std::max(last.Symbol + 1, 0) : last.Symbol == 14 ? 1 : std::min<int>(last.Symbol, 21));
      // Moves on to the next colour: 4 gives 5, while 15 or a negative value starts again at 0.
      ColorBox->setCurrentIndex(last.Color < 15 && last.Color >= 0 ? last.Color + 1 : 0);
      YScaleBox->show();
      // A right-hand scale that exists is offered first, with the limits of its own slot;
      // otherwise the left scale of the newest curve is shown.
      if (state_.Y2Exists) {
        YScaleBox->setCurrentIndex(1);
        ShowExistingScale(2, 2);
        GridY->hide();
      } else {
        YScaleBox->setCurrentIndex(0);
        // An interval count below 1 is taken as 5, which also avoids dividing by zero. Limits 0
        // and 10 then show an interval of 2.
        const int n = last.YIntervalCount < 1 ? 5 : last.YIntervalCount;
        MinYV->setText(Text(FormatNumber(yf, last.YMin)));
        MaxYV->setText(Text(FormatNumber(yf, last.YMax)));
        IntervalVY->setText(Text(FormatNumber(yf, (last.YMax - last.YMin) / n)));
        for (QWidget* w : std::initializer_list<QWidget*>{MinYV, MaxYV, IntervalVY, LinearY, LogY}) w->setEnabled(false);
        FixFormatFields(2, false);
        GridY->show();
      }
    }
    // The row was chosen with signals blocked, so the label box, spline and error bar settings are
    // brought in line here.
    ListBoxXClick();
  } else {
    setWindowTitle(MessageQ(msg::NewPlotSetup));
    YScaleBox->hide();
    YScaleBox->setCurrentIndex(0);
    state_.Y2Exists = false;
    // A new plot has no scale to share, so both axes are open for editing and Y2Exists is cleared
    // first.
    for (QWidget* w : std::initializer_list<QWidget*>{MinXV, MaxXV, IntervalVX, MinYV, MaxYV, IntervalVY, LinearX, LogX, LinearY, LogY})
      w->setEnabled(true);
    FixFormatFields(1, true);
    LineBox->setCurrentIndex(1);
    if (state_.BarPlot) {
      BarBox->setCurrentIndex(0);
      LineBox->setCurrentIndex(0);
    } else {
      SymbolBox->setCurrentIndex(1);
    }
    ColorBox->setCurrentIndex(0);
    SmoothingBox->setChecked(false);
    IntervalVX->clear();
    IntervalVY->clear();
    if (ListBoxX->count() > 0) {
      QSignalBlocker block(ListBoxX);
      ListBoxX->setCurrentRow(0);
    }
    SetErrorBarCB();
    LinearX->setChecked(true);
    LinearY->setChecked(true);
    SetStyle(1, 'A');
    SetStyle(2, 'A');
    // Only a negative preference turns the grid lines off; zero counts as on.
    const bool grid = Preferences.Word(commands::prefs::GridLines) >= 0;
    GridX->setChecked(grid);
    GridY->setChecked(grid);
    GridX->show();
    GridY->show();
    // ListBoxXClick proposes limits only for a number column, so they are worked out here whatever
    // the first column holds.
    MinMax(1, false);
    ListBoxXClick();
  }
  // SetYList has just emptied the selection, so OK starts disabled until a Y column is chosen.
  OKBtn->setEnabled(!ListBoxY->selectedItems().isEmpty());
}

// Shows the stored scale of a slot, 1 for the lower or left scale and 2 for the upper or right
// one, and locks it, since curves already drawn depend on it. The interval is hidden for a log
// scale. XScaleBoxChange and YScaleBoxChange unlock the fields when a scale that does not exist
// yet is chosen.
void TPlotSetupDlg::ShowExistingScale(int axis, int slot) {
  const bool x = axis == 1;
  const std::size_t s = static_cast<std::size_t>(slot);
  const TNumberFormat f = x ? state_.XSlotFormat[s] : state_.YSlotFormat[s];
  (x ? MinXV : MinYV)->setText(Text(FormatNumber(f, x ? state_.XSlotMin[s] : state_.YSlotMin[s])));
  (x ? MaxXV : MaxYV)->setText(Text(FormatNumber(f, x ? state_.XSlotMax[s] : state_.YSlotMax[s])));
  (x ? IntervalVX : IntervalVY)->setText(Text(FormatNumber(f, x ? state_.XSlotInterval[s] : state_.YSlotInterval[s])));
  for (QWidget* w : std::initializer_list<QWidget*>{x ? MinXV : MinYV, x ? MaxXV : MaxYV, x ? IntervalVX : IntervalVY}) w->setEnabled(false);
  FixFormatFields(axis, false);
  const bool log = x ? state_.XSlotLog[s] : state_.YSlotLog[s];
  (log ? (x ? LogX : LogY) : (x ? LinearX : LinearY))->setChecked(true);
  (x ? LogX : LogY)->setEnabled(false);
  (x ? LinearX : LinearY)->setEnabled(false);
  (x ? IntervalX : IntervalY)->setVisible(!log);
  (x ? IntervalVX : IntervalVY)->setVisible(!log);
}

void TPlotSetupDlg::WhichTableBoxChange() {
  // The tab has to be stored under the old kind before state_.TableKind changes, so that coming
  // back to this table finds it again. A hidden tab box has nothing to store.
  if (state_.TableKind > 0 && TableIDBox->isVisible()) tableTab_[static_cast<std::size_t>(state_.TableKind)] = TableIDBox->currentIndex();
  state_.TableKind = WhichTableBox->currentData().toInt();
  TableIDFill();
  SetRows();
  SetXList();
  if (!ControlHeld()) MinMax(1, false);
  SetYList();
  if (!ControlHeld()) MinMax(2, false);
  // SetYList emptied the selection with signals blocked, so ListBoxYClick did not run and OK is
  // updated by hand.
  OKBtn->setEnabled(!ListBoxY->selectedItems().isEmpty());
}

// Offers the tabs of the chosen table. Arrays tables are given no choice, and an integral table
// gets one only from two tabs up; in those cases the box is hidden and the lists are left to the
// caller.
void TPlotSetupDlg::TableIDFill() {
  TTableForm* form = TableForm(state_.TableKind);
  TableIDBox->clear();
  if (form == nullptr || state_.TableKind == TableArrays || (state_.TableKind == TableIntegral && form->Tabs.size() < 2)) {
    TableIDBox->hide();
    return;
  }
  for (const std::string& caption : form->Tabs) TableIDBox->addItem(Text(caption));
  TableIDBox->show();
  // The remembered tab may be gone since, so it is limited to the tabs there are: tab 4 of a table
  // that now has 3 becomes the last, index 2.
  TableIDBox->setCurrentIndex(std::clamp<int>(tableTab_[static_cast<std::size_t>(state_.TableKind)], 0, std::max(TableIDBox->count() - 1, 0)));
  // Setting the index in code sends no activated signal, so the change is carried out directly.
  TableIDBoxChange();
}

// Turns the table itself to the chosen tab and then reloads rows and columns from it. The X row
// and the Y selection are carried over by position, not by column name, so the same rows stay
// chosen even where the new tab has other columns.
void TPlotSetupDlg::TableIDBoxChange() {
  TTableForm* form = TableForm(state_.TableKind);
  if (form != nullptr && TableIDBox->currentIndex() >= 0 && form->TabIndex != TableIDBox->currentIndex()) {
    const std::int32_t was = form->TabIndex;
    form->TabIndex = TableIDBox->currentIndex();
    // A table can refuse to change tabs; its index and the box then both return to the former tab,
    // and the lists are refilled from that one.
    if (!form->TabControl1Change()) {
      form->TabIndex = was;
      QSignalBlocker block(TableIDBox);
      TableIDBox->setCurrentIndex(was);
    }
  }
  SetRows();
  const int x = ListBoxX->currentRow();
  SetXList();
  if (x >= 0 && x < ListBoxX->count()) {
    QSignalBlocker block(ListBoxX);
    ListBoxX->setCurrentRow(x);
  }
  if (!ControlHeld()) MinMax(1, false);
  std::vector<bool> chosen;
  // Read before SetYList clears the list. Only the first 100 rows are carried over; a later
  // selection is lost.
  for (int i = 0; i < std::min(100, ListBoxY->count()); ++i) chosen.push_back(ListBoxY->item(i)->isSelected());
  SetYList();
  {
    QSignalBlocker block(ListBoxY);
    for (int i = 0; i < static_cast<int>(chosen.size()) && i < ListBoxY->count(); ++i) ListBoxY->item(i)->setSelected(chosen[static_cast<std::size_t>(i)]);
  }
  // The selection was restored with signals blocked, so the count and the OK button are set here.
  state_.SelectedCount = static_cast<std::int32_t>(ListBoxY->selectedItems().size());
  OKBtn->setEnabled(state_.SelectedCount > 0);
  if (!ControlHeld()) MinMax(2, false);
}

void TPlotSetupDlg::SetRows() {
  const plots::TSetupRows r = plots::DefaultSetupRows(state_.TableKind);
  // The range has to come before the values, because a spin box forces its value into the range.
  // The upper end never falls below the lower: Low 1 with High 0 gives 1 to 1.
  for (QSpinBox* s : {SpinFirst, SpinLast}) s->setRange(r.Low, std::max(r.High, r.Low));
  SpinFirst->setValue(r.First);
  SpinLast->setValue(r.Last);
}

// Keeps list rows equal to column positions, which the rest of the dialog relies on, and stores 1
// with a text column so the click handlers can tell it apart. Signals stay blocked because
// clearing the list would run ListBoxXClick on a half-filled list.
void TPlotSetupDlg::SetXList() {
  QSignalBlocker block(ListBoxX);
  ListBoxX->clear();
  for (const plots::TSetupColumn& c : plots::SetupColumns(state_.TableKind)) {
    auto* item = new QListWidgetItem(Text(c.Name), ListBoxX);
    item->setData(Qt::UserRole, c.IsString ? 1 : 0);
  }
  if (ListBoxX->count() > 0 && ListBoxX->currentRow() < 0) ListBoxX->setCurrentRow(0);
}

// Text columns are listed although they cannot be plotted as Y, so that rows still match column
// positions; ListBoxYClick deselects them. The selection ends empty with no signal sent, so
// callers update the OK button.
void TPlotSetupDlg::SetYList() {
  QSignalBlocker block(ListBoxY);
  ListBoxY->clear();
  for (const plots::TSetupColumn& c : plots::SetupColumns(state_.TableKind)) {
    auto* item = new QListWidgetItem(Text(c.Name), ListBoxY);
    item->setData(Qt::UserRole, c.IsString ? 1 : 0);
  }
  state_.SelectedCount = 0;
}

// A text column swaps the limit fields for the label settings, as its values give no numeric
// scale. A number column brings the limits back and has them proposed again unless Ctrl is held.
void TPlotSetupDlg::ListBoxXClick() {
  const QListWidgetItem* item = ListBoxX->currentItem();
  const bool isString = item != nullptr && item->data(Qt::UserRole).toInt() == 1;
  if (isString) {
    AxisLabelsBoxX->show();
    // Label settings belong to the axis, so they can be changed only while it is being made: for a
    // new plot, or for an upper scale that does not exist yet.
    const bool enable = state_.NewPlot || (XScaleBox->currentIndex() == 1 && !state_.X2Exists);
    AxisLabelsBoxX->setEnabled(enable);
  } else {
    AxisLabelsBoxX->hide();
    if (!ControlHeld()) MinMax(1, false);
  }
  const bool spline = plots::SplineAllowed(state_.TableKind, ListBoxX->currentRow() + 1, state_.BarPlot);
  SmoothingBox->setEnabled(spline);
  // A disabled box could stay ticked, so the tick is removed as well.
  if (!spline) SmoothingBox->setChecked(false);
  SetErrorBarCB();
}

// Refuses text columns, then adapts the symbol, colour, limits and error bars to the number of
// columns left. Without a selection it returns early, and the other fields, including the
// automatic entries, stay as they are.
void TPlotSetupDlg::ListBoxYClick() {
  {
    // Deselecting an item would send the signal that runs this method again. The loop goes over
    // its own copy of the selection, so the changes do not disturb it.
    QSignalBlocker block(ListBoxY);
    for (QListWidgetItem* item : ListBoxY->selectedItems())
      if (item->data(Qt::UserRole).toInt() == 1) {
        item->setSelected(false);
        RateLimitedBeep();
      }
  }
  state_.SelectedCount = static_cast<std::int32_t>(ListBoxY->selectedItems().size());
  if (state_.SelectedCount == 0) {
    OKBtn->setEnabled(false);
    return;
  }
  OKBtn->setEnabled(true);
  const QString autoText = MessageQ(msg::Auto);
  if (state_.SelectedCount >= 2 && !state_.BarPlot) {
    // Several curves need different symbols and colours, so an automatic entry is added and
    // chosen, at 22 for symbols and 16 for colours. The count test adds it once and so protects
    // the saved choice when a third column is selected.
    if (SymbolBox->count() < 23) {
      savedSymbol_ = SymbolBox->currentIndex();
      SymbolBox->addItem(autoText);
      SymbolBox->setCurrentIndex(22);
    }
    if (ColorBox->count() < 17) {
      savedColor_ = ColorBox->currentIndex();
      ColorBox->addItem(autoText);
      ColorBox->setCurrentIndex(16);
    }
  } else {
    // Back at one column the automatic entries go, and the choice saved when they were added
    // returns, whatever was picked in between. Bar plots come here too, but they never get the
    // entries.
    if (!state_.BarPlot && SymbolBox->count() >= 23) {
      SymbolBox->removeItem(22);
      SymbolBox->setCurrentIndex(savedSymbol_);
    }
    if (ColorBox->count() >= 17) {
      ColorBox->removeItem(16);
      ColorBox->setCurrentIndex(savedColor_);
    }
  }
  if (!ControlHeld()) MinMax(2, false);
  SetErrorBarCB();
}

// Error bars are offered only for a parametric table in an X-Y plot. The box is reset on entry and
// ticked whenever error bars are available, so a tick removed by hand comes back after the next
// change of column.
void TPlotSetupDlg::SetErrorBarCB() {
  ErrorBarsCB->setChecked(false);
  ErrorBarsCB->setEnabled(false);
  if (state_.TableKind != TableParametric || state_.BarPlot) return;
  const std::vector<plots::TSetupColumn> columns = plots::SetupColumns(state_.TableKind);
  const int x = ListBoxX->currentRow();
  int y = -1;
  // With several Y columns the first selected one decides.
  for (int i = 0; i < ListBoxY->count(); ++i)
    if (ListBoxY->item(i)->isSelected()) {
      y = i;
      break;
    }
  // Without a valid row the key is 0, so the test still gets a value and the column vector is not
  // read out of range.
  const std::int32_t xKey = x >= 0 && x < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(x)].Key : 0;
  const std::int32_t yKey = y >= 0 && y < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(y)].Key : 0;
  if (plots::ErrorBarsAvailable(state_.TableKind, xKey, yKey)) {
    ErrorBarsCB->setEnabled(true);
    ErrorBarsCB->setChecked(true);
  }
}

// A text column has no limits to show, so ListBoxXClick only updates whether the label settings
// can be edited. For numbers, an upper scale that does not exist yet opens the fields with
// proposed limits; an existing scale is shown locked.
void TPlotSetupDlg::XScaleBoxChange() {
  const QListWidgetItem* item = ListBoxX->currentItem();
  if (item != nullptr && item->data(Qt::UserRole).toInt() == 1) {
    ListBoxXClick();
    return;
  }
  const int s = XScaleBox->currentIndex() + 1;
  if (s == 2 && !state_.X2Exists) {
    for (QWidget* w : std::initializer_list<QWidget*>{MinXV, MaxXV, IntervalVX, LinearX, LogX}) w->setEnabled(true);
    FixFormatFields(1, true);
    LinearX->setChecked(true);
    if (!ControlHeld()) MinMax(1, false);
  } else {
    ShowExistingScale(1, s);
  }
}

// The Y counterpart of XScaleBoxChange. It needs no branch for text columns, since ListBoxYClick
// does not let them stay selected.
void TPlotSetupDlg::YScaleBoxChange() {
  const int s = YScaleBox->currentIndex() + 1;
  if (s == 2 && !state_.Y2Exists) {
    for (QWidget* w : std::initializer_list<QWidget*>{MinYV, MaxYV, IntervalVY, LinearY, LogY}) w->setEnabled(true);
    FixFormatFields(2, true);
    LinearY->setChecked(true);
    if (!ControlHeld()) MinMax(2, false);
  } else {
    ShowExistingScale(2, s);
  }
}

void TPlotSetupDlg::SetStyle(int axis, char style) {
  QToolButton* box = axis == 1 ? XStylebox : YStyleBox;
  QToolButton* digits = axis == 1 ? XDigitBox : YDigitBox;
  box->setText(QString(QChar::fromLatin1(style)));
  // The number of digits has a meaning only for the fixed and exponential styles, and it stays
  // locked while the style button itself is.
  digits->setEnabled(style != 'A' && box->isEnabled());
}

// Locks or frees the two format buttons together. Freeing them still leaves the digits off under
// the automatic style, the same rule as in SetStyle.
void TPlotSetupDlg::FixFormatFields(int axis, bool enable) {
  QToolButton* box = axis == 1 ? XStylebox : YStyleBox;
  QToolButton* digits = axis == 1 ? XDigitBox : YDigitBox;
  box->setEnabled(enable);
  digits->setEnabled(enable && box->text() != QStringLiteral("A"));
}

// Fills the limits of one axis, from an existing scale where the curve has to share it, otherwise
// from the data of the selected columns. The callers here pass false for interactive and test Ctrl
// themselves; the linear and log buttons recalculate even with Ctrl held.
void TPlotSetupDlg::MinMax(int axis, bool interactive) {
  if (interactive && ControlHeld()) return;
  const bool x = axis == 1;
  const int s = (x ? XScaleBox : YScaleBox)->currentIndex() + 1;
  const bool exists = x ? state_.X2Exists : state_.Y2Exists;
  // Scale 1 exists in an overlay but not in a new plot, and scale 2 only once a curve uses it. So
  // an overlay on the left scale shows the stored limits, while its first curve on the right scale
  // gets a proposal.
  if ((!state_.NewPlot && s == 1) || (s == 2 && exists)) {
    ShowExistingScale(axis, s);
    return;
  }
  std::vector<std::int32_t> positions;
  if (x) {
    if (ListBoxX->currentRow() >= 0) positions.push_back(ListBoxX->currentRow());
  } else {
    for (int i = 0; i < ListBoxY->count(); ++i)
      if (ListBoxY->item(i)->isSelected()) positions.push_back(i);
  }
  // The proposal covers the selected columns together and depends on the log button, so that
  // button has to be set before this call.
  const plots::TScaleProposal p = plots::ScaleMinMax(state_.TableKind, positions, (x ? LogX : LogY)->isChecked());
  QLineEdit* minBox = x ? MinXV : MinYV;
  QLineEdit* maxBox = x ? MaxXV : MaxYV;
  QLineEdit* intervalBox = x ? IntervalVX : IntervalVY;
  // The message goes into the minimum box itself, and the other two are emptied so that no old
  // limits remain beside it.
  if (p.NoData) {
    minBox->setText(MessageQ(msg::NoData));
    maxBox->clear();
    intervalBox->clear();
    return;
  }
  QToolButton* style = x ? XStylebox : YStyleBox;
  QToolButton* digits = x ? XDigitBox : YDigitBox;
  // The automatic style keeps its digits locked; the other styles take the digits of the proposal.
  // The limits below use the proposal's own format in both cases.
  if (style->text() == QStringLiteral("A")) {
    SetStyle(axis, 'A');
  } else {
    digits->setEnabled(true);
    digits->setText(QString::number(p.Digits));
  }
  minBox->setText(Text(FormatNumber(p.Format, p.Min)));
  maxBox->setText(Text(FormatNumber(p.Format, p.Max)));
  intervalBox->setText(Text(FormatNumber(p.Format, p.Interval)));
  update();
}

// Marks the refused field; one box at a time, so the former mark goes first. With a null box
// nothing is marked.
void TPlotSetupDlg::Mark(QWidget* box) {
  ClearMark();
  marked_ = box;
  if (box == nullptr) return;
  box->setProperty("marked", true);
  box->setStyleSheet(QStringLiteral("background-color: #ffd0d0;"));
  box->setFocus();
  // Selecting the text lets new typing replace the refused entry. A list, which can also be
  // marked, gets only the colour and the focus.
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  if (auto* spin = qobject_cast<QSpinBox*>(box)) spin->selectAll();
}

void TPlotSetupDlg::ClearMark() {
  if (marked_ == nullptr) return;
  marked_->setProperty("marked", false);
  marked_->setStyleSheet(QString());
  marked_ = nullptr;
}

// Takes a copy of the widgets' state. Limits are passed as typed text, not numbers, so that
// PlotSetupOK can judge them and name the field it refuses.
plots::TSetupEntries TPlotSetupDlg::Entries() const {
  plots::TSetupEntries e;
  e.FirstRow = SpinFirst->value();
  e.LastRow = SpinLast->value();
  e.XItem = ListBoxX->currentRow();
  for (int i = 0; i < ListBoxY->count(); ++i)
    if (ListBoxY->item(i)->isSelected()) e.YItems.push_back(i);
  e.MinX = Bytes(MinXV->text());
  e.MaxX = Bytes(MaxXV->text());
  e.IntervalX = Bytes(IntervalVX->text());
  e.MinY = Bytes(MinYV->text());
  e.MaxY = Bytes(MaxYV->text());
  e.IntervalY = Bytes(IntervalVY->text());
  e.IntervalXEnabled = IntervalVX->isEnabled();
  e.IntervalYEnabled = IntervalVY->isEnabled();
  e.LogX = LogX->isChecked();
  e.LogY = LogY->isChecked();
  e.GridX = GridX->isChecked();
  e.GridY = GridY->isChecked();
  // The button's letter is the style; an empty text counts as automatic.
  e.XStyle = XStylebox->text().isEmpty() ? 'A' : XStylebox->text().at(0).toLatin1();
  e.YStyle = YStyleBox->text().isEmpty() ? 'A' : YStyleBox->text().at(0).toLatin1();
  e.XDigits = XDigitBox->text().toInt();
  e.YDigits = YDigitBox->text().toInt();
  // A scale box that was hidden reports -1, which differs from 0 for the first scale. isHidden
  // reflects the box's own state and does not depend on the dialog being on screen.
  e.XScaleItem = XScaleBox->isHidden() ? -1 : XScaleBox->currentIndex();
  e.YScaleItem = YScaleBox->isHidden() ? -1 : YScaleBox->currentIndex();
  e.LineItem = LineBox->currentIndex();
  // The number depends on the kind of plot: 0 to 5 from the bar list, or 0 to 22 from the symbol
  // list, where 22 is the automatic entry.
  e.SymbolItem = state_.BarPlot ? BarBox->currentIndex() : SymbolBox->currentIndex();
  e.ColorItem = ColorBox->currentIndex();
  e.Spline = SmoothingBox->isChecked();
  e.SplineEnabled = SmoothingBox->isEnabled();
  e.AutoUpdate = AutoUpdate->isChecked();
  e.Legend = LegendBox->isChecked();
  e.ErrorBars = ErrorBarsCB->isChecked();
  e.AxisLabelsShown = !AxisLabelsBoxX->isHidden() && AxisLabelsBoxX->isEnabled();
  e.LabelFont = SFontBoxX->currentIndex();
  e.LabelSize = SizeVX->value();
  e.LabelStyle = StyleBoxX->currentIndex();
  e.LabelOrientation = OrientationBoxX->currentIndex();
  e.Title = Bytes(TitleEdit->text());
  return e;
}

// Adds three callbacks to the entries, so PlotSetupOK can ask questions and measure text without
// knowing the widgets, then applies its outcome. A refusal leaves the dialog open; the copy in
// before_ still allows an overlay to be cancelled afterwards.
void TPlotSetupDlg::OKBtnClick() {
  ClearMark();
  plots::TSetupEntries e = Entries();
  // Returns false on Cancel and leaves the label as it was; with OK the text replaces it.
  e.AskYLabel = [this](std::string& label) {
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("YLabelQuery"));
    ask.setWindowTitle(MessageQ(msg::EnterYAxisLabel));
    ask.setLabelText(QString());
    ask.setTextValue(Text(label));
    if (results::ShowModalDialog(ask) != QDialog::Accepted) return false;
    label = Bytes(ask.textValue());
    return true;
  };
  // Measures a label in the font chosen for the axis. It holds a reference to e, so it must not be
  // kept after this method returns.
  e.LabelWidth = [this, &e](const std::string& text) {
    QFont font = this->font();
    // Font item 0 is the default and keeps the dialog's own family. The style numbers follow the
    // order in StyleBoxX, where 3 means bold and italic together.
    if (e.LabelFont > 0) font.setFamily(SFontBoxX->itemText(e.LabelFont));
    font.setPixelSize(std::max(e.LabelSize, 1));
    font.setBold(e.LabelStyle == 1 || e.LabelStyle == 3);
    font.setItalic(e.LabelStyle == 2 || e.LabelStyle == 3);
    font.setUnderline(e.LabelStyle == 4);
    // Uses nine tenths of the measured width, rounded down: 55 pixels count as 49.
    return QFontMetrics(font).horizontalAdvance(Text(text)) * 9 / 10;
  };
  e.AskLabelSkip = [](int proposed) { return LabelSkipPrompt ? LabelSkipPrompt(proposed) : -1; };
  TPlotRecord& plot = Plot();
  const plots::TSetupOutcome outcome = plots::PlotSetupOK(state_, e, plot);
  // Shows the scale item as it stands in the entries after the call; the -1 of a hidden box
  // becomes the first item.
  YScaleBox->setCurrentIndex(std::max(e.YScaleItem, 0));
  if (!outcome.Accepted) {
    using F = plots::TSetupField;
    // Stays null for a field without a box of its own, and Mark then only removes the old mark.
    QWidget* box = nullptr;
    switch (outcome.Field) {
      case F::FirstRow: box = SpinFirst; break;
      case F::LastRow: box = SpinLast; break;
      case F::MinX: box = MinXV; break;
      case F::MaxX: box = MaxXV; break;
      case F::IntervalX: box = IntervalVX; break;
      case F::MinY: box = MinYV; break;
      case F::MaxY: box = MaxYV; break;
      case F::IntervalY: box = IntervalVY; break;
      case F::Curve: box = ListBoxY; break;
      default: break;
    }
    Mark(box);
    return;
  }
  CurrentPlotNumber = state_.PlotNumber;
  // An overlay gives the later upper- and right-scale curves the scale of the first such curve.
  if (!state_.NewPlot) {
    // This state is thrown away; the call is made for what it does to the plot's curves.
    plots::TPlotSetupState sharing;
    plots::ReadExistingScales(sharing, plot);
  }
  if (plots::TPlotForm* form = plots::PlotWindow()) {
    // The tabs have to match the plot list before a plot is selected, since a new plot has no tab
    // until then.
    form->SyncTabs();
    form->SelectPlot(state_.PlotNumber);
    form->ShowWindow();
    if (!state_.NewPlot) {
      // Runs before the edit is committed, so that whatever it changes in the plot belongs to the
      // same edit.
      plots::CheckHotWire(Plot());
      form->CommitEdit(before_, QStringLiteral("Overlay Plot"));
    }
    form->update();
  }
  // Records that the problem has changed, as a plot was made or extended.
  ProblemUnchanged = false;
  done(QDialog::Accepted);
}

// Takes back what the dialog did to the plot list. It acts only while activated_ is set and clears
// it at the end, so the second call, from RunSetup after reject, does nothing.
void TPlotSetupDlg::CancelBtnClick() {
  if (state_.NewPlot && activated_) {
    // The plot made for the dialog goes again; the plot shown before comes back.
    if (state_.PlotNumber >= 1 && state_.PlotNumber <= static_cast<std::int32_t>(PlotList.size()))
      PlotList.erase(PlotList.begin() + (state_.PlotNumber - 1));
    // PlotCount has to follow the list, and the current number returns to its old value because
    // the removed plot's number is no longer valid.
    PlotCount = static_cast<std::int32_t>(PlotList.size());
    CurrentPlotNumber = savedCurrent_;
    if (plots::TPlotForm* form = plots::PlotWindow()) {
      // With 0 there was no plot before, so there is none to select. Otherwise the tabs are
      // matched to the shortened list before the former plot is chosen.
      if (previousPlot_ > 0) {
        form->SyncTabs();
        form->SelectPlot(previousPlot_);
      }
    }
  } else if (activated_ && !state_.NewPlot && state_.PlotNumber >= 1 && state_.PlotNumber <= static_cast<std::int32_t>(PlotList.size())) {
    // Curves made by an OK that was then refused go again with Cancel.
    Plot() = before_;
  }
  activated_ = false;
}

// The Cancel button, the Escape key and closing the window all arrive here, so they share the same
// cleanup before the dialog ends.
void TPlotSetupDlg::reject() {
  CancelBtnClick();
  QDialog::reject();
}

}  // namespace qor::plot_dialogs
