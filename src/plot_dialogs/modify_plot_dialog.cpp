/*
 * Edits one plot's lines, frame, grid, ticks and title directly in the caller's record, and writes
 * back a copy taken at opening when the dialog is cancelled. shown_ is the index of the line in
 * the controls: SetPlotLineInfo loads it, and ApplyPlotChanges writes it and passes its attribute
 * changes to the other selected lines. List rows and plot_.Curves share one order, so opening and
 * deleting both run CollectScales and then FillPlotLineList. A new table source for a line waits
 * in changes_ until FixHotWireUpdate rebuilds the line or UndoPendingChanges puts the old source
 * back.
 */
#include "plot_dialogs/modify_plot_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "driver/models/plot_axes.h"
#include "driver/models/plot_editing.h"
#include "platform/text_codec.h"
#include "plot_dialogs/auto_plot_data_dialog.h"
#include "plot_dialogs/plot_dialog_widgets.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {

namespace {

// Plot coordinates are pixels at 96 per inch; the size boxes show inches over 0.875 (cm in SI).
constexpr Extended PixelsPerInch = 96;

// A unit system other than 1 counts as SI, which selects cm with one decimal; 1 selects inches
// with two.
bool SiUnits() { return UnitSettings.UnitSystem != 1; }

// Turns a frame size in pixels into the text of a size box. A frame 336 pixels wide is 336 / 96 =
// 3.5, and 3.5 / 0.875 gives "4.00" in inches. ApplyPlotChanges runs the same factors backwards,
// so the two must be changed together.
QString SizeText(std::int32_t pixels) {
  Extended inches = pixels / PixelsPerInch / 0.875L;
  std::string text;
  if (SiUnits()) RealToStr(text, TNumberFormat{StyleFixed, 1}, inches * 2.54L);
  else RealToStr(text, TNumberFormat{StyleFixed, 2}, inches);
  return QString::fromStdString(text);
}

// Builds a list owned by its Qt parent. The position of an item is the number that
// ApplyPlotChanges stores in the plot, so reordering or inserting items changes the meaning of
// saved values.
QComboBox* NewList(QWidget* parent, const QString& name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

}  // namespace

// backup_ is copied in the initializer list, before the body renumbers curves or a control can
// write to plot_, so reject() can return to the state at opening. plot_ itself is a reference, so
// the caller's record must outlive the dialog.
TModPlot::TModPlot(TPlotRecord& plot, int plotNumber, QWidget* parent)
    : QDialog(parent), plot_(plot), backup_(plot), plotNumber_(plotNumber) {
  setObjectName(QStringLiteral("ModPlot"));
  auto* top = new QGridLayout(this);
  title_ = new QLineEdit(platform::FromWindows1252(plot.Caption), this);
  title_->setObjectName(QStringLiteral("TitleEdit"));
  title_->setMaxLength(80);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(QStringLiteral("Title:"), this));
  titleRow->addWidget(title_);
  top->addLayout(titleRow, 0, 0, 1, 3);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("PlotListBox"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  top->addWidget(list_, 1, 0, 2, 2);
  auto* deleteB = new QPushButton(QStringLiteral("Delete"), this);
  deleteB->setObjectName(QStringLiteral("DeleteB"));
  top->addWidget(deleteB, 1, 2);

  // the shown line
  lineGroup_ = new QGroupBox(QStringLiteral("Plot line"), this);
  lineGroup_->setObjectName(QStringLiteral("PlotLineGroup"));
  auto* lg = new QGridLayout(lineGroup_);
  lineBox_ = NewList(lineGroup_, QStringLiteral("LineBox"),
                     {QStringLiteral("None"), QStringLiteral("Thin solid"), QStringLiteral("Thin dotted"),
                      QStringLiteral("Thick solid"), QStringLiteral("Thin dashed"), QStringLiteral("Thick dotted"),
                      QStringLiteral("Thick dashed")});
  colorBox_ = NewColorList(lineGroup_, QStringLiteral("ColorBox"));
  // Entry 0 is no symbol, 1 to 15 are the symbols and 16 to 21 the six bar fills. The handler of
  // symbolBox_ and the clamp in SetPlotLineInfo depend on these limits.
  QStringList symbols{QStringLiteral("None")};
  for (int i = 1; i <= 15; ++i) symbols << QStringLiteral("Symbol %1").arg(i);
  symbols << QStringLiteral("Bar solid") << QStringLiteral("Bar diagonal cross") << QStringLiteral("Bar backward diagonal")
          << QStringLiteral("Bar forward diagonal") << QStringLiteral("Bar cross") << QStringLiteral("Bar clear");
  symbolBox_ = NewList(lineGroup_, QStringLiteral("SymbolBox"), symbols);
  // the lists show samples; the symbols are drawn in the line's colour
  lineBox_->setIconSize(QSize(48, 16));
  symbolBox_->setIconSize(QSize(48, 16));
  for (int i = 0; i < lineBox_->count(); ++i) lineBox_->setItemIcon(i, LineKindIcon(i));
  const auto drawSymbols = [this] {
    for (int i = 0; i < symbolBox_->count(); ++i) symbolBox_->setItemIcon(i, SymbolIcon(i, colorBox_->currentIndex()));
  };
  // Called once by hand because the connection below reacts to later colour changes, which would
  // leave the list without icons at the start.
  drawSymbols();
  connect(colorBox_, &QComboBox::currentIndexChanged, this, drawSymbols);
  sizeTrack_ = new QSlider(Qt::Horizontal, lineGroup_);
  sizeTrack_->setObjectName(QStringLiteral("SizeTrack"));
  // The slider holds its value inside this range, so a stored SymbolSize outside 4 to 18 is shown
  // at the nearer end.
  sizeTrack_->setRange(4, 18);
  showEvery_ = new QSpinBox(lineGroup_);
  showEvery_->setObjectName(QStringLiteral("ShowSymbolEdit"));
  showEvery_->setRange(1, 32767);
  spline_ = new QCheckBox(QStringLiteral("Spline fit"), lineGroup_);
  spline_->setObjectName(QStringLiteral("SplineCB"));
  autoUpdate_ = new QCheckBox(QStringLiteral("Automatic update"), lineGroup_);
  autoUpdate_->setObjectName(QStringLiteral("AutoUpdateCB"));
  data_ = new QPushButton(QStringLiteral("Data"), lineGroup_);
  data_->setObjectName(QStringLiteral("HotWirePropsB"));
  lg->addWidget(new QLabel(QStringLiteral("Line"), lineGroup_), 0, 0);
  lg->addWidget(lineBox_, 0, 1);
  lg->addWidget(new QLabel(QStringLiteral("Color"), lineGroup_), 1, 0);
  lg->addWidget(colorBox_, 1, 1);
  lg->addWidget(new QLabel(QStringLiteral("Symbol"), lineGroup_), 2, 0);
  lg->addWidget(symbolBox_, 2, 1);
  lg->addWidget(sizeTrack_, 3, 1);
  lg->addWidget(new QLabel(QStringLiteral("Show every"), lineGroup_), 4, 0);
  lg->addWidget(showEvery_, 4, 1);
  lg->addWidget(new QLabel(QStringLiteral("points"), lineGroup_), 4, 2);
  lg->addWidget(spline_, 5, 0);
  lg->addWidget(autoUpdate_, 6, 0);
  lg->addWidget(data_, 6, 1);
  top->addWidget(lineGroup_, 3, 0, 1, 2);

  xGroup_ = new QGroupBox(QStringLiteral("X-axis"), this);
  yGroup_ = new QGroupBox(QStringLiteral("Y-axis"), this);
  errorGroup_ = new QGroupBox(QStringLiteral("Error bars"), this);
  x1B_ = new QRadioButton(QStringLiteral("X1"), xGroup_);
  x1B_->setObjectName(QStringLiteral("X1B"));
  x2B_ = new QRadioButton(QStringLiteral("X2"), xGroup_);
  x2B_->setObjectName(QStringLiteral("X2B"));
  y1B_ = new QRadioButton(QStringLiteral("Y1"), yGroup_);
  y1B_->setObjectName(QStringLiteral("Y1B"));
  y2B_ = new QRadioButton(QStringLiteral("Y2"), yGroup_);
  y2B_->setObjectName(QStringLiteral("Y2B"));
  auto* xl = new QHBoxLayout(xGroup_);
  xl->addWidget(x1B_);
  xl->addWidget(x2B_);
  auto* yl = new QHBoxLayout(yGroup_);
  yl->addWidget(y1B_);
  yl->addWidget(y2B_);
  xErrors_ = new QCheckBox(QStringLiteral("X-axis"), errorGroup_);
  xErrors_->setObjectName(QStringLiteral("XErrorBarsCB"));
  yErrors_ = new QCheckBox(QStringLiteral("Y-axis"), errorGroup_);
  yErrors_->setObjectName(QStringLiteral("YErrorBarsCB"));
  auto* el = new QHBoxLayout(errorGroup_);
  el->addWidget(xErrors_);
  el->addWidget(yErrors_);
  top->addWidget(xGroup_, 4, 0);
  top->addWidget(yGroup_, 4, 1);
  top->addWidget(errorGroup_, 5, 0, 1, 2);
  exchange_ = new QCheckBox(QStringLiteral("Exchange X and Y"), this);
  exchange_->setObjectName(QStringLiteral("ExchangeCB"));
  top->addWidget(exchange_, 6, 0);
  includeLegend_ = new QCheckBox(QStringLiteral("Include legend"), this);
  includeLegend_->setObjectName(QStringLiteral("BandedLegendBox"));
  top->addWidget(includeLegend_, 6, 1);

  // the plot as a whole
  auto* border = new QGroupBox(QStringLiteral("Border"), this);
  auto* bl = new QGridLayout(border);
  borderLine_ = NewList(border, QStringLiteral("BorderLineBox"), {QStringLiteral("Normal"), QStringLiteral("Thick")});
  borderColor_ = NewColorList(border, QStringLiteral("AxisColorBox"));
  width_ = new QLineEdit(border);
  width_->setObjectName(QStringLiteral("WidthEdit"));
  height_ = new QLineEdit(border);
  height_->setObjectName(QStringLiteral("HeightEdit"));
  // The unit label is set once here. OKBtnClick copies its text into the macro line beside the
  // number, so it has to agree with the unit SizeText used.
  widthUnit_ = new QLabel(SiUnits() ? QStringLiteral("cm") : QStringLiteral("in"), border);
  heightUnit_ = new QLabel(widthUnit_->text(), border);
  bl->addWidget(new QLabel(QStringLiteral("Line"), border), 0, 0);
  bl->addWidget(borderLine_, 0, 1);
  bl->addWidget(new QLabel(QStringLiteral("Color"), border), 1, 0);
  bl->addWidget(borderColor_, 1, 1);
  bl->addWidget(new QLabel(QStringLiteral("Width"), border), 2, 0);
  bl->addWidget(width_, 2, 1);
  bl->addWidget(widthUnit_, 2, 2);
  bl->addWidget(new QLabel(QStringLiteral("Height"), border), 3, 0);
  bl->addWidget(height_, 3, 1);
  bl->addWidget(heightUnit_, 3, 2);
  top->addWidget(border, 2, 2, 2, 1);
  auto* grid = new QGroupBox(QStringLiteral("Grid lines"), this);
  auto* gl = new QGridLayout(grid);
  gridLine_ = NewList(grid, QStringLiteral("GridLineBox"), {QStringLiteral("Solid"), QStringLiteral("Dotted")});
  gridColor_ = NewColorList(grid, QStringLiteral("GridColorBox"));
  gl->addWidget(new QLabel(QStringLiteral("Line"), grid), 0, 0);
  gl->addWidget(gridLine_, 0, 1);
  gl->addWidget(new QLabel(QStringLiteral("Color"), grid), 1, 0);
  gl->addWidget(gridColor_, 1, 1);
  top->addWidget(grid, 4, 2);
  auto* ticks = new QGroupBox(QStringLiteral("Tick Size"), this);
  auto* tl = new QGridLayout(ticks);
  major_ = new QSpinBox(ticks);
  major_->setObjectName(QStringLiteral("MajorTickEdit"));
  minor_ = new QSpinBox(ticks);
  minor_->setObjectName(QStringLiteral("MinorTickEdit"));
  major_->setRange(0, 100);
  minor_->setRange(0, 100);
  tl->addWidget(new QLabel(QStringLiteral("Major"), ticks), 0, 0);
  tl->addWidget(major_, 0, 1);
  tl->addWidget(new QLabel(QStringLiteral("Minor"), ticks), 1, 0);
  tl->addWidget(minor_, 1, 1);
  top->addWidget(ticks, 5, 2);
  white_ = new QCheckBox(QStringLiteral("White background"), this);
  white_->setObjectName(QStringLiteral("WhiteCB"));
  top->addWidget(white_, 6, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Apply)->setObjectName(QStringLiteral("ApplyB"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  top->addWidget(buttons, 7, 0, 1, 3);
  connect(ok_, &QPushButton::clicked, this, &TModPlot::OKBtnClick);
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &TModPlot::reject);
  connect(deleteB, &QPushButton::clicked, this, &TModPlot::DeleteClick);
  connect(data_, &QPushButton::clicked, this, &TModPlot::HotWirePropsBClick);
  connect(list_, &QListWidget::itemClicked, this, [this] { ListClick(); });
  // toggled also fires when code changes the box, so the Data button follows SetPlotLineInfo and a
  // failed rebuild as well as a click by the user.
  connect(autoUpdate_, &QCheckBox::toggled, data_, &QPushButton::setEnabled);
  // Writes to the plot at once without waiting for Apply; Cancel still reverts it through backup_.
  // The clicked signal is used, which setChecked does not emit, so loading a line into the
  // controls does not write the setting back.
  connect(includeLegend_, &QCheckBox::clicked, this, [this](bool on) {
    if (shown_ >= 0) plot_.Settings.ContourScale = on ? 1 : 0;
  });
  // Symbols 1 to 15 have a size, while bars (16 and up) take just the "show every" step. Choosing
  // a bar also sets the line style to None: picking entry 17 disables the size slider, leaves the
  // step enabled and moves lineBox_ to entry 0.
  connect(symbolBox_, &QComboBox::currentIndexChanged, this, [this](int s) {
    sizeTrack_->setEnabled(s != 0 && s < 16);
    showEvery_->setEnabled(s != 0);
    if (s >= 16) lineBox_->setCurrentIndex(0);
  });

  // opening
  for (QLineEdit* e : {width_, height_}) connect(e, &QLineEdit::textEdited, this, [e] { Unmark(e); });
  major_->setValue(plot_.Settings.MajorTickSize);
  minor_->setValue(plot_.Settings.MinorTickSize);
  // The scales come first because FillPlotLineList ends in SetPlotLineInfo, which reads hasUpperX_
  // and hasRightY_ to enable the X2 and Y2 buttons.
  CollectScales();
  FillPlotLineList();
  std::string caption;
  // The message text takes its parameters from this shared array, so it is emptied and the plot
  // number put in before GetMessageText is called.
  MessageParams = {};
  MessageParams[1] = std::to_string(plotNumber_);
  GetMessageText(0, msg::ModifyPlot, caption);
  setWindowTitle(platform::FromWindows1252(caption + ": " + plot_.Caption));
}

// Remembers one scale per axis so that ApplyPlotChanges can hand a line the scale of the axis it
// is moved to. x1_ and y1_ come from the first curve; x2_ and y2_ come from the last curve whose
// XAxis or YAxis is 2. Without such a curve the flag stays false and the stored second scale must
// not be used.
void TModPlot::CollectScales() {
  hasUpperX_ = hasRightY_ = false;
  if (plot_.Curves.empty()) return;
  const TPlotCurve& f = plot_.Curves.front();
  x1_ = {f.XMin, f.XMax, f.XInterval, f.XDigits, f.XStyle};
  y1_ = {f.YMin, f.YMax, f.YInterval, f.YDigits, f.YStyle};
  for (const TPlotCurve& c : plot_.Curves) {
    if (c.XAxis == 2) {
      x2_ = {c.XMin, c.XMax, c.XInterval, c.XDigits, c.XStyle};
      hasUpperX_ = true;
    }
    if (c.YAxis == 2) {
      y2_ = {c.YMin, c.YMax, c.YInterval, c.YDigits, c.YStyle};
      hasRightY_ = true;
    }
  }
  x1B_->setEnabled(hasUpperX_);
  x2B_->setEnabled(hasUpperX_);
  y1B_->setEnabled(hasRightY_);
  y2B_->setEnabled(hasRightY_);
  // With a second X or Y scale in use the exchange is switched off. ApplyPlotChanges tests
  // isEnabled() as well as the tick, so the disabled box has no effect there.
  if (hasUpperX_ || hasRightY_) {
    exchange_->setChecked(false);
    exchange_->setEnabled(false);
  }
}

// Rebuilds the list so that row i stands for plot_.Curves[i], then shows and selects the last
// line. It does not go through ListClick, because selecting a row from code does not emit
// itemClicked.
void TModPlot::FillPlotLineList() {
  list_->clear();
  RenumberCurves(plot_);
  for (const TPlotCurve& c : plot_.Curves) list_->addItem(platform::FromWindows1252(plots::PlotLineLegend(&c)));
  // Cleared here as well as in SetPlotLineInfo, which returns before it reaches these boxes when
  // the plot has no lines.
  xErrors_->setChecked(false);
  yErrors_->setChecked(false);
  xErrors_->setEnabled(false);
  yErrors_->setEnabled(false);
  // An empty plot gives 0 - 1 = -1, the value that means no line is shown throughout this class.
  shown_ = static_cast<int>(plot_.Curves.size()) - 1;
  SetPlotLineInfo();
  if (shown_ >= 0) {
    list_->setCurrentRow(shown_);
    list_->item(shown_)->setSelected(true);
  }
  // ListClick may have disabled OK for an empty selection. It is enabled again even when no lines
  // are left, so that deleting the last one can be confirmed.
  ok_->setEnabled(true);
}

// Loads the controls from the plot, first those of the plot as a whole and then those of the line
// at shown_. The first part also runs for a plot without lines.
void TModPlot::SetPlotLineInfo() {
  const TPlotRecord& p = plot_;
  const TIntRect f = plots::FrameOf(p);
  width_->setText(SizeText(f.Right - f.Left));
  height_->setText(SizeText(f.Bottom - f.Top));
  // The clamp keeps the index inside the list. An index beyond it would leave the box without a
  // choice, and Apply would then store -1.
  borderColor_->setCurrentIndex(std::clamp<int>(p.Settings.AxisColor, 0, 15));
  white_->setChecked(p.Settings.WhiteWindow == 1);
  gridColor_->setCurrentIndex(std::clamp<int>(p.Settings.GridColor, 0, 15));
  gridLine_->setCurrentIndex(p.Settings.GridStyle >= 0 && p.Settings.GridStyle <= 1 ? p.Settings.GridStyle : 0);
  borderLine_->setCurrentIndex(p.Settings.ThickBorder != 0 ? 1 : 0);
  if (shown_ < 0) return;
  const TPlotCurve& c = plot_.Curves[static_cast<std::size_t>(shown_)];
  // Loading a line starts the exchange bookkeeping afresh: box unticked, no exchange counted, and
  // exchangeState_ equal to the box so that Apply sees nothing to do.
  exchangeCount_ = 0;
  exchange_->setChecked(false);
  exchangeState_ = false;
  const bool bands = c.Kind == 5;
  lineGroup_->setVisible(!bands);
  exchange_->setVisible(!bands);
  includeLegend_->setVisible(bands);
  if (bands) {
    includeLegend_->setChecked(p.Settings.ContourScale != 0);
    autoUpdate_->setChecked(false);
    autoUpdate_->setEnabled(false);
    data_->setEnabled(false);
  } else {
    // Automatic update needs a source table: TableKind must be 1 to 4 and TableForm must return a
    // form for it. Otherwise the box is unticked and disabled, whatever AutoUpdate the curve
    // holds.
    const bool table = c.TableKind >= 1 && c.TableKind <= 4 && TableForm(c.TableKind) != nullptr;
    autoUpdate_->setEnabled(table);
    autoUpdate_->setChecked(table && c.AutoUpdate != 0);
    // Set explicitly because toggled fires just on a change; if the tick stays as it was for the
    // previous line, the connected button would keep its old state.
    data_->setEnabled(table && c.AutoUpdate != 0);
    x1B_->setEnabled(table);
    y1B_->setEnabled(table);
    x2B_->setEnabled(table && hasUpperX_);
    y2B_->setEnabled(table && hasRightY_);
  }
  (c.XAxis == 2 ? x2B_ : x1B_)->setChecked(true);
  (c.YAxis == 2 ? y2B_ : y1B_)->setChecked(true);
  lineBox_->setCurrentIndex(std::clamp<int>(c.LineCode, 0, 6));
  colorBox_->setCurrentIndex(std::clamp<int>(c.Color, 0, 15));
  sizeTrack_->setValue(c.SymbolSize);
  // The maximum goes before the value, since a spin box cuts its value to the current range. After
  // a line of 10 points the maximum is 9, and a step of 20 on a longer line would be cut to 9 if
  // the value were set first. For 50 points the limit becomes 49, and it does not fall below 1.
  showEvery_->setMaximum(std::max(1, c.PointCount - 1));
  showEvery_->setValue(std::max<int>(c.SymbolStep, 1));
  symbolBox_->setCurrentIndex(std::clamp<int>(c.Symbol, 0, 21));
  xErrors_->setChecked(false);
  yErrors_->setChecked(false);
  // The boxes can be ticked just where the curve holds error data; the stored flag alone is not
  // enough.
  xErrors_->setEnabled(!c.XErrors.empty());
  yErrors_->setEnabled(!c.YErrors.empty());
  xErrors_->setChecked(!c.XErrors.empty() && c.XErrorBars != 0);
  yErrors_->setChecked(!c.YErrors.empty() && c.YErrorBars != 0);
  const bool smooth = plots::CanSmoothIt(c);
  spline_->setEnabled(smooth);
  spline_->setChecked(smooth && c.SplineFit != 0);
}

// Returns the selected rows in ascending order. They serve directly as indexes into plot_.Curves;
// functions that count lines from 1 need row + 1.
std::vector<int> TModPlot::SelectedCurves() const {
  std::vector<int> rows;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

// Makes the current row the shown line. Source changes not yet applied to the line shown before
// are dropped first, while changes_ still describes it.
void TModPlot::ListClick() {
  UndoPendingChanges();
  shown_ = list_->currentRow();
  if (shown_ >= static_cast<int>(plot_.Curves.size())) shown_ = -1;
  SetPlotLineInfo();
  const std::size_t selected = SelectedCurves().size();
  ok_->setEnabled(selected >= 1);
  // Axis choice and error bars are written to the shown line alone, so their groups are disabled
  // as soon as two lines are selected.
  for (QGroupBox* g : {xGroup_, yGroup_, errorGroup_}) g->setEnabled(selected < 2);
}

// Selects lines by their numbers from 1 and skips numbers outside the list. With {1, 3} rows 0 and
// 2 are selected and row 2, made current last, becomes the shown line.
void TModPlot::SelectLines(const std::vector<int>& lines) {
  list_->clearSelection();
  for (int n : lines)
    if (n >= 1 && n <= list_->count()) {
      // The Select flag adds the row to the selection; the default would replace the rows chosen
      // in earlier passes. ListClick is called by hand afterwards because itemClicked is not
      // emitted from here.
      list_->setCurrentRow(n - 1, QItemSelectionModel::Select);
    }
  ListClick();
}

// Removes the selected lines from the plot at once, without waiting for OK; Cancel brings them
// back from backup_. The scales and the list are rebuilt afterwards because indexes have shifted
// and the last line on a second axis may be gone.
void TModPlot::DeleteClick() {
  if (plot_.Curves.empty()) return;
  std::vector<int> positions;
  for (int row : SelectedCurves()) positions.push_back(row + 1);
  if (positions.empty()) return;
  // pending data changes refer to curves by position
  UndoPendingChanges();
  plots::DeletePlotLines(plot_, positions, deletedLines_, removedItems_);
  CollectScales();
  FillPlotLineList();
  if (Changed) Changed();
}

// Notes a new table source for a curve and writes its rows and table number into the curve. The
// curve's points are not rebuilt here; that is left to FixHotWireUpdate. With ownColumns false the
// curve takes over rows and table but keeps its own X and Y columns and names.
void TModPlot::RecordChange(int curve, const plots::TCurveSource& source, bool ownColumns) {
  TPlotCurve& c = plot_.Curves[static_cast<std::size_t>(curve)];
  auto it = std::find_if(changes_.begin(), changes_.end(), [curve](const TDataChange& d) { return d.Curve == curve; });
  // Old is captured on the first change alone. If the rows go from 1-50 to 10-20 and then to
  // 10-30, Old still holds 1-50 and an undo returns there.
  if (it == changes_.end()) {
    changes_.push_back({curve, plots::CurveSourceOf(c), {}, false});
    // push_back can move the elements and invalidate the iterator, so it is taken again from the
    // end.
    it = changes_.end() - 1;
  }
  plots::TCurveSource next = source;
  if (!ownColumns) {
    next.XColumn = it->Old.XColumn;
    next.YColumn = it->Old.YColumn;
    next.XName = it->Old.XName;
    next.YName = it->Old.YName;
  }
  it->New = next;
  it->Applied = false;
  c.FirstRow = next.FirstRow;
  c.LastRow = next.LastRow;
  c.AllRows = next.AllRows;
  c.TableNumber = next.TableNumber;
}

// Puts the old source back into curves whose change has not been applied, then forgets all
// records. Applied changes are skipped because those curves have already gone through the rebuild
// and their source fields belong to it. The index test skips records whose curve no longer exists.
void TModPlot::UndoPendingChanges() {
  for (const TDataChange& d : changes_) {
    if (d.Applied || d.Curve < 0 || static_cast<std::size_t>(d.Curve) >= plot_.Curves.size()) continue;
    TPlotCurve& c = plot_.Curves[static_cast<std::size_t>(d.Curve)];
    c.FirstRow = d.Old.FirstRow;
    c.LastRow = d.Old.LastRow;
    c.AllRows = d.Old.AllRows;
    c.TableKind = d.Old.TableKind;
    c.TableNumber = d.Old.TableNumber;
    c.XColumn = d.Old.XColumn;
    c.YColumn = d.Old.YColumn;
    c.XName = d.Old.XName;
    c.YName = d.Old.YName;
  }
  changes_.clear();
}

// Carries out the pending source change of one curve. Returns true when there is none, and false
// after a warning when the table lacks a needed column.
bool TModPlot::FixHotWireUpdate(int curve) {
  for (TDataChange& d : changes_) {
    if (d.Curve != curve || d.Applied) continue;
    // Marked before the rebuild, so a change that fails is not tried again at the next Apply.
    d.Applied = true;
    TPlotCurve& c = plot_.Curves[static_cast<std::size_t>(curve)];
    if (plots::RebuildCurveFromTable(c, d.New) == plots::TRebuildResult::MissingColumn) {
      ShowMessageBox(MessageTextOf(msg::DataNeededUpdatePlot), MsgWarning, false);
      if (curve == shown_) autoUpdate_->setChecked(false);
      return false;
    }
  }
  return true;
}

// Lets the user choose the table, rows and columns behind the shown line. Its own change waits for
// ApplyPlotChanges, while other selected lines from the same table are rebuilt at once with the
// new rows.
void TModPlot::HotWirePropsBClick() {
  if (shown_ < 0) return;
  const TPlotCurve& c = plot_.Curves[static_cast<std::size_t>(shown_)];
  const std::vector<int> selected = SelectedCurves();
  plots::TCurveSource source = plots::CurveSourceOf(c);
  // A table number outside the existing tables is handed to the dialog as 0.
  if (source.TableNumber < 1 || source.TableNumber > std::max(TableCount(source.TableKind), 1)) source.TableNumber = 0;
  THotWirePropDlg dialog(source, static_cast<int>(std::max<std::size_t>(selected.size(), 1)), this);
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return;
  // Copied before RecordChange, which writes the new table number into the curve that c refers to.
  // When the shown line moves from table 1 to table 2, c.TableNumber reads 2 afterwards, and
  // comparing with it would pass over the other lines still on table 1.
  const std::int16_t kind = c.TableKind;
  const std::int32_t table = c.TableNumber;
  RecordChange(shown_, dialog.Source(), true);
  if (selected.size() > 1) {
    for (int other : selected) {
      if (other == shown_) continue;
      TPlotCurve& o = plot_.Curves[static_cast<std::size_t>(other)];
      if (o.TableKind != kind || o.TableNumber != table) continue;
      RecordChange(other, dialog.Source(), false);
      FixHotWireUpdate(other);
    }
    if (Changed) Changed();
  }
}

// Writes the controls into the plot and returns false, with the dialog left open, when a size or a
// table source is refused. Without a shown line it returns true and writes nothing, which lets OK
// close the dialog on an emptied plot.
bool TModPlot::ApplyPlotChanges(bool fromOK) {
  if (shown_ < 0) return true;
  // a refused entry leaves the plot as it was before this step
  const TPlotRecord saved = plot_;
  const auto refuse = [this, &saved] {
    plot_ = saved;
    return false;
  };
  TPlotCurve& line = plot_.Curves[static_cast<std::size_t>(shown_)];
  // Taken before the controls are written, so that this and the copy taken near the end show
  // exactly what this step changed on the shown line.
  const plots::TLineAttributes before = plots::LineAttributesOf(line);
  // A line put on an axis also takes the scale stored for that axis. With no second X axis the
  // block is skipped and the line keeps its axis and scale.
  if (hasUpperX_) {
    const TScale& s = x1B_->isChecked() ? x1_ : x2_;
    line.XAxis = x1B_->isChecked() ? 1 : 2;
    line.XMin = s.Min;
    line.XMax = s.Max;
    line.XInterval = s.Interval;
    line.XDigits = s.Digits;
    line.XStyle = s.Style;
  }
  if (hasRightY_) {
    const TScale& s = y1B_->isChecked() ? y1_ : y2_;
    line.YAxis = y1B_->isChecked() ? 1 : 2;
    line.YMin = s.Min;
    line.YMax = s.Max;
    line.YInterval = s.Interval;
    line.YDigits = s.Digits;
    line.YStyle = s.Style;
  }
  plots::TLineAttributes a;
  a.LineCode = static_cast<std::int16_t>(lineBox_->currentIndex());
  a.Symbol = static_cast<std::int16_t>(symbolBox_->currentIndex());
  a.Color = static_cast<std::int16_t>(colorBox_->currentIndex());
  a.SymbolSize = static_cast<std::int16_t>(sizeTrack_->value());
  a.SymbolStep = static_cast<std::int16_t>(showEvery_->value());
  a.SplineFit = spline_->isChecked() ? 1 : 0;
  a.AutoUpdate = autoUpdate_->isChecked() ? 1 : 0;
  plots::SetLineAttributes(line, a);
  if (!FixHotWireUpdate(shown_)) {
    refuse();
    // Must follow refuse(), which would otherwise bring the old flag back. The curve is looked up
    // again because the assignment to plot_ replaces the curves that line refers into.
    plot_.Curves[static_cast<std::size_t>(shown_)].AutoUpdate = 0;
    return false;
  }
  if (!xErrors_->isChecked()) line.XErrorBars = 0;
  else if (!line.XErrors.empty()) line.XErrorBars = 1;
  if (!yErrors_->isChecked()) line.YErrorBars = 0;
  else if (!line.YErrors.empty()) line.YErrorBars = 1;
  TPlotSettings& s = plot_.Settings;
  s.WhiteWindow = white_->isChecked() ? 1 : 0;
  s.AxisColor = static_cast<std::int16_t>(borderColor_->currentIndex());
  s.GridColor = static_cast<std::int16_t>(gridColor_->currentIndex());
  s.GridStyle = static_cast<std::int16_t>(gridLine_->currentIndex());
  s.ThickBorder = borderLine_->currentIndex() == 1 ? 1 : 0;
  s.MajorTickSize = static_cast<std::int16_t>(major_->value());
  s.MinorTickSize = static_cast<std::int16_t>(minor_->value());
  // the frame size
  for (QLineEdit* edit : {width_, height_}) {
    Extended value = 0;
    int error = 0;
    // Text that is not a number is reported through error and treated like a size out of range.
    StrToReal(TextOf(edit), value, error);
    if (error == 0) {
      value *= 0.875L;
      if (SiUnits()) value /= 2.54L;
    }
    // The limits apply after conversion, from 0.5 to 300, so the smallest entry in inches is 0.5 /
    // 0.875, about 0.57. The negated comparison also refuses a value that is not a number.
    if (error != 0 || !(value >= 0.5L) || value > 300) {
      MarkRefused(edit);
      return refuse();
    }
    // The frame is read again on each pass because the width pass may have resized it. The upper
    // left corner stays put: with Left at 100 an entry of 4.00 in gives 4 x 0.875 x 96 = 336
    // pixels and a right edge at 436.
    const TIntRect f = plots::FrameOf(plot_);
    const std::int32_t pixels = plots::RoundHalfEven(PixelsPerInch * value);
    if (edit == width_ && f.Left + pixels != f.Right) plots::ResizeFrame(plot_, f.Left + pixels, f.Bottom, false);
    if (edit == height_ && f.Top + pixels != f.Bottom) plots::ResizeFrame(plot_, f.Right, f.Top + pixels, false);
  }
  // the exchange: once at OK however often Apply toggled it back and forth
  if (exchange_->isEnabled() && exchange_->isChecked() != exchangeState_) {
    if (!fromOK || exchangeCount_ == 0) plots::ExchangeXY(plot_);
    ++exchangeCount_;
    // Remembers the tick last acted on, so pressing Apply twice with the box ticked exchanges the
    // axes once.
    exchangeState_ = exchange_->isChecked();
  }
  // Read through plot_ once more, after the steps that take the whole plot.
  const plots::TLineAttributes after = plots::LineAttributesOf(plot_.Curves[static_cast<std::size_t>(shown_)]);
  const std::vector<int> selected = SelectedCurves();
  if (selected.size() >= 2)
    for (int other : selected)
      if (other != shown_) plots::CarryLineChanges(plot_.Curves[static_cast<std::size_t>(other)], before, after);
  // The legend texts are made anew because the attributes of the shown line and of other selected
  // lines may have changed.
  for (int i = 0; i < list_->count() && static_cast<std::size_t>(i) < plot_.Curves.size(); ++i)
    list_->item(i)->setText(platform::FromWindows1252(plots::PlotLineLegend(&plot_.Curves[static_cast<std::size_t>(i)])));
  if (Changed) Changed();
  return true;
}

bool TModPlot::ApplyClick() { return ApplyPlotChanges(false); }

// Applies the controls and, if nothing is refused, finishes the edit: the lists of deleted lines
// and removed items are emptied, the problem is marked as changed, and the title, scale check and
// macro line follow.
void TModPlot::OKBtnClick() {
  if (!ApplyPlotChanges(true)) return;
  deletedLines_.clear();
  removedItems_.clear();
  ProblemUnchanged = false;
  // An emptied plot gets no title, scale check or macro line.
  if (plot_.Curves.empty()) {
    // the caller releases a plot left without lines
    accept();
    return;
  }
  std::string title = TextOf(title_);
  if (title.size() > 80) title.resize(80);
  plot_.Caption = title;
  plots::CheckX2Y2Scales(plot_, removedItems_);
  removedItems_.clear();
  // Recorded after a successful apply, with the size texts as they stand in the boxes, for example
  // "ModifyPlot 2 Width=4.00 in Height=3.00 in".
  if (RecordingMacro)
    RecordMacroLine("ModifyPlot " + std::to_string(plotNumber_) + " Width=" + TextOf(width_) + " " +
                    platform::ToWindows1252(widthUnit_->text()) + " Height=" + TextOf(height_) + " " +
                    platform::ToWindows1252(heightUnit_->text()));
  accept();
}

// Undoes everything since opening, including steps already applied and deleted lines. Pending
// source changes are simply dropped, since the backup overwrites the curves they touched.
void TModPlot::reject() {
  changes_.clear();
  plot_ = backup_;
  QDialog::reject();
}

}  // namespace qor::plot_dialogs
