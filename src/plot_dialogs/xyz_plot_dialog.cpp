#include "plot_dialogs/xyz_plot_dialog.h"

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
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/globals.h"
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

QString Q(const std::string& text) { return platform::FromWindows1252(text); }
std::string S(const QString& text) { return platform::ToWindows1252(text); }

const char* const TableCaptions[] = {"", "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"};

// The Resolution bar reaches 41, one past its designed end, so that lines reach 100 cells.
constexpr int ResolutionMaximum = 41;

}  // namespace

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
    form->addWidget(lists_[a], 0, 0, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Minimum"), box), 1, 0);
    form->addWidget(min_[a], 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Maximum"), box), 2, 0);
    form->addWidget(max_[a], 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Interval"), box), 3, 0);
    form->addWidget(interval_[a], 3, 1);
    if (a < 2) {
      linear_[a] = new QRadioButton(QStringLiteral("Linear"), box);
      log_[a] = new QRadioButton(QStringLiteral("Log"), box);
      grid_[a] = new QCheckBox(QStringLiteral("Grid lines"), box);
      auto* group = new QButtonGroup(box);
      group->addButton(linear_[a]);
      group->addButton(log_[a]);
      linear_[a]->setChecked(true);
      grid_[a]->setChecked(true);
      form->addWidget(linear_[a], 4, 0);
      form->addWidget(log_[a], 4, 1);
      form->addWidget(grid_[a], 5, 0, 1, 2);
      connect(linear_[a], &QRadioButton::clicked, this, [this, a] { MinMax(a + 1); });
      connect(log_[a], &QRadioButton::clicked, this, [this, a] { MinMax(a + 1); });
    } else {
      legend_ = new QCheckBox(QStringLiteral("Label contours"), box);
      legend_->setChecked(true);
      linesB_ = new QRadioButton(QStringLiteral("Isometric Lines"), box);
      bandsB_ = new QRadioButton(QStringLiteral("Color Bands"), box);
      plot3D_ = new QRadioButton(QStringLiteral("3-D Plot"), box);
      linesB_->setChecked(true);
      form->addWidget(legend_, 4, 0, 1, 2);
      form->addWidget(linesB_, 5, 0, 1, 2);
      form->addWidget(bandsB_, 6, 0, 1, 2);
      form->addWidget(plot3D_, 7, 0, 1, 2);
      auto kindChanged = [this] {
        legend_->setText(Q(MessageTextOf(linesB_->isChecked() ? msg::LabelContours : msg::IncludeLegend)));
        for (QCheckBox* g : grid_) g->setVisible(linesB_->isChecked() || bandsB_->isChecked());
      };
      for (QRadioButton* b : {linesB_, bandsB_, plot3D_}) connect(b, &QRadioButton::toggled, this, kindChanged);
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
  first_ = new QSpinBox(this);
  last_ = new QSpinBox(this);
  for (QSpinBox* s : {first_, last_}) s->setRange(1, 99999);
  resolution_ = new QSlider(Qt::Horizontal, this);
  resolution_->setRange(20, ResolutionMaximum);
  resolution_->setValue(30);
  smoothing_ = new QSlider(Qt::Horizontal, this);
  smoothing_->setRange(0, 5);
  auto* options = new QHBoxLayout;
  options->addWidget(new QLabel(QStringLiteral("First"), this));
  options->addWidget(first_);
  options->addWidget(new QLabel(QStringLiteral("Last"), this));
  options->addWidget(last_);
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

  // The tables that exist, the first of them chosen; the title names the next plot.
  for (int kind = TableParametric; kind <= TableIntegral; ++kind)
    if (TableForm(kind) != nullptr) whichTable_->addItem(QString::fromLatin1(TableCaptions[kind]), kind);
  kind_ = whichTable_->count() > 0 ? whichTable_->itemData(0).toInt() : 0;
  title_->setText(QStringLiteral("Plot %1").arg(PlotList.size() + 1));
  TableIDFill();
  SetLists();
  SetRows();
  for (int a = 1; a <= 3; ++a) MinMax(a);
  okBtn_->setEnabled(kind_ != 0);

  connect(whichTable_, &QComboBox::currentIndexChanged, this, [this] { WhichTableBoxChange(); });
  connect(tableId_, &QComboBox::currentIndexChanged, this, [this] { TableIDBoxChange(); });
  connect(okBtn_, &QPushButton::clicked, this, &TContourSetup::OKBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(abortBtn_, &QPushButton::clicked, this, &TContourSetup::AbortBtnClick);
}

TTableForm* TContourSetup::Form() const { return kind_ != 0 ? TableForm(kind_) : nullptr; }

void TContourSetup::WhichTableBoxChange() {
  kind_ = whichTable_->currentData().toInt();
  TableIDFill();
  SetLists();
  SetRows();
  for (int a = 1; a <= 3; ++a) MinMax(a);
}

void TContourSetup::TableIDFill() {
  const QSignalBlocker block(tableId_);
  tableId_->clear();
  TTableForm* form = Form();
  const bool shown = form != nullptr && (kind_ == TableParametric || kind_ == TableLookup ||
                                         (kind_ == TableIntegral && form->Tabs.size() >= 2));
  tableId_->setVisible(shown);
  if (!shown) return;
  for (const std::string& tab : form->Tabs) tableId_->addItem(Q(tab));
  tableId_->setCurrentIndex(std::max(form->TabIndex, 0));
}

void TContourSetup::TableIDBoxChange() {
  TTableForm* form = Form();
  if (form == nullptr || tableId_->currentIndex() < 0) return;
  form->TabIndex = tableId_->currentIndex();
  form->TabControl1Change();
  SetLists();
  SetRows();
  for (int a = 1; a <= 3; ++a) MinMax(a);
}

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
  for (int a = 0; a < 3; ++a)
    if (lists_[a]->count() > a) lists_[a]->setCurrentRow(a);
}

void TContourSetup::SetRows() {
  TTableForm* form = Form();
  std::int32_t rows = 0, cols = 0;
  if (form != nullptr) form->MultipleTableRowsCols(0, rows, cols);
  std::int32_t lowest = 1, highest = std::max(rows, 1);
  rowOffset_ = 0;
  if (kind_ == TableParametric && form != nullptr) {
    if (FirstRun >= 1 && FirstRun < LastRun && LastRun <= rows) {
      lowest = FirstRun;
      highest = LastRun;
    }
  } else if (kind_ == TableArrays) {
    lowest = ArraysFirstIndex;
    highest = rows + ArraysFirstIndex - 1;
    rowOffset_ = 1 - ArraysFirstIndex;
  }
  for (QSpinBox* s : {first_, last_}) s->setRange(std::min(lowest, highest), std::max(lowest, highest));
  first_->setValue(lowest);
  last_->setValue(highest);
}

const TTableColumn* TContourSetup::ChosenColumn(int axis) const {
  const QListWidget* l = lists_[axis - 1];
  const TTableForm* form = Form();
  if (form == nullptr || l->currentRow() < 0 || l->currentItem() == nullptr || !l->currentItem()->isSelected())
    return nullptr;
  return FindColumn(form->FirstColumn, l->currentRow() + 1);
}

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
  if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) MinMax(axis);
}

void TContourSetup::MinMax(int axis) {
  const TTableColumn* c = ChosenColumn(axis);
  if (kind_ == 0 || c == nullptr) return;
  std::vector<Extended> cells;
  std::int32_t rows = 0, cols = 0;
  Form()->MultipleTableRowsCols(0, rows, cols);
  for (std::int32_t r = 1; r <= rows; ++r) cells.push_back(c->HasSlot(r) ? c->Cell(r) : NoValue);
  const bool logScale = axis <= 2 && log_[axis - 1]->isChecked();
  const plots::TScaleSuggestion s =
      plots::ScaleMinMax(cells, logScale, false, TNumberFormat{c->Style, c->Digits});
  const plots::TScaleTexts t = plots::ScaleTexts(s);
  if (s.HasData) {
    axisMin_[axis - 1] = s.Min;
    axisMax_[axis - 1] = s.Max;
  }
  min_[axis - 1]->setText(Q(t.Min));
  max_[axis - 1]->setText(Q(t.Max));
  interval_[axis - 1]->setText(logScale ? QString() : Q(t.Interval));
}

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

std::uint8_t TContourSetup::PlotKind() const {
  if (plot3D_->isChecked()) return 6;
  return bandsB_->isChecked() ? 5 : 4;
}

void TContourSetup::AbortBtnClick() {
  RateLimitedBeep();
  aborted_ = true;
  progressPanel_->hide();
}

void TContourSetup::OKBtnClick() {
  refused_ = nullptr;
  if (running_) return;
  if (plot3D_->isChecked() && !plots::TPlotForm::Show3DView) {
    // without the 3-D view a surface cannot be shown: no plot is made
    plots::TPlotForm::ReportNotBuilt("The 3-D view of X-Y-Z plots");
    return;
  }
  TTableForm* form = Form();
  const TTableColumn* cx = ChosenColumn(1);
  const TTableColumn* cy = ChosenColumn(2);
  const TTableColumn* cz = ChosenColumn(3);
  if (form == nullptr || cx == nullptr || cy == nullptr || cz == nullptr) {
    RateLimitedBeep();
    return;
  }
  std::int32_t rows = 0, cols = 0;
  form->MultipleTableRowsCols(0, rows, cols);
  // rows as the table shows them, then as table rows
  const std::int32_t firstRow = first_->value() + rowOffset_;
  if (firstRow < 1 || firstRow > rows) return RejectEntry(first_);
  if (last_->value() < first_->value()) return RejectEntry(last_);
  const std::int32_t lastRow = std::min(last_->value() + rowOffset_, rows);
  if (!(lastRow > firstRow)) return RejectEntry(last_);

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
  curve.XName = S(lists_[0]->currentItem()->text());
  curve.YName = S(lists_[1]->currentItem()->text());
  curve.ZName = S(lists_[2]->currentItem()->text());
  curve.ColorName = curve.ZName;
  curve.ZChoice = static_cast<std::int16_t>(lists_[2]->currentRow() + 1);
  Extended zLow = 0, zHigh = 0, zStep = 0;
  for (int a = 0; a < 2; ++a) {
    Extended lo = 0, hi = 0;
    if (!ReadNumber(min_[a], lo)) return;
    const bool logAxis = log_[a]->isChecked();
    if (logAxis && lo <= 0) return RejectEntry(min_[a]);
    if (!ReadNumber(max_[a], hi)) return;
    if (hi <= lo || (logAxis && hi <= 0)) return RejectEntry(max_[a]);
    (a == 0 ? curve.XMin : curve.YMin) = lo;
    (a == 0 ? curve.XMax : curve.YMax) = hi;
    // the axis intervals: five when the box holds no usable interval
    Extended interval = 0;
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
  if (kind != 6 && plots::ContourLevelCount(zLow, zHigh, zStep) > plots::ContourLevelLimit(kind == 5)) {
    MessageParams[1] =
        FormatNumber(TNumberFormat{StyleAutomatic, 4}, plots::SmallestContourStep(zLow, zHigh, kind == 5));
    ShowMessageBox(MessageTextOf(msg::IntervalTooSmallSpecifed), MsgWarning, false);
    return;
  }
  FirstRun = firstRow;
  LastRun = lastRow;

  // the points
  auto reader = [](const TTableColumn* c) {
    return [c](std::int32_t row) { return c->HasSlot(row) ? c->Cell(row) : NoValue; };
  };
  plots::TScatteredData data;
  const plots::TGatherOutcome gathered =
      plots::CollectColumnData({reader(cx), reader(cy), reader(cz)}, firstRow, lastRow, rowOffset_, data);
  if (gathered.Message != 0) {
    MessageParams[1] = gathered.Param;
    ShowMessageBox(MessageTextOf(gathered.Message), MsgError, false);
    return;
  }
  if (kind == 6) plots::TakeDecimalLogs(curve, data);

  if (RecordingMacro) {
    std::string table = kind_ == TableParametric ? "PAR" : kind_ == TableLookup ? "LOOK" : kind_ == TableArrays ? "ARR" : "INT";
    if (kind_ != TableArrays) table += std::to_string(std::max(form->CurrentTable, 1));
    RecordMacroLine("NEWCONTOURPLOT  TABLE=" + table + "  X=" + curve.XName + "  Y=" + curve.YName +
                    "  Z=" + curve.ZName);
  }

  // a new plot with its defaults, added to the plot list only once it has been built
  TPlotRecord plot = CreatePlotRecord();
  PlotList.pop_back();
  plot.Curves = {curve};
  plots::TXyzBuildRequest request;
  request.Resolution = resolution_->value();
  request.Smoothing = smoothing_->value();
  request.ZLow = zLow;
  request.ZHigh = zHigh;
  request.ZStep = zStep;
  request.ZMin = axisMin_[2];
  request.ZMax = axisMax_[2];
  request.ColorMin = axisMin_[2];
  request.ColorMax = axisMax_[2];
  request.ColourIsZ = true;
  request.Labels = legend_->isChecked();
  request.Place = {plot.Settings.Frame.Left, plot.Settings.Frame.Right, plot.Settings.Frame.Bottom,
                   plot.Settings.Frame.Top, 10, 0};

  aborted_ = false;
  running_ = true;
  progress_->setValue(0);
  progressPanel_->show();
  okBtn_->setEnabled(false);
  const plots::TXyzBuildOutcome built =
      plots::BuildXyzPlot(plot, std::move(data), request, [this](std::int32_t position) {
        progress_->setValue(position);
        QCoreApplication::processEvents();
        return !aborted_;
      });
  running_ = false;
  progressPanel_->hide();
  okBtn_->setEnabled(true);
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
  plot.Caption = S(title_->text()).substr(0, 80);
  PlotList.push_back(std::move(plot));
  ProblemUnchanged = false;
  if (plots::TPlotForm* window = plots::PlotWindow()) {
    window->SyncTabs();
    window->SelectPlot(static_cast<int>(PlotList.size()));
    window->ShowWindow();
    window->update();
  }
  if (kind == 6) plots::TPlotForm::Show3DView(static_cast<int>(PlotList.size()));
  accept();
}

}  // namespace qor::plot_dialogs
