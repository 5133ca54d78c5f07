/*
 * Shows the report choices in a dialog, collects them into a TReportOptions and hands them to
 * CreateLatexReport. The command at the end checks the equations, merges the problem's defaults
 * with the saved settings and opens the dialog; the constructor fills the controls from these
 * options and Options() reads them back. Which tables, plots and tabs are printed is not held in
 * the controls but in print marks on the shared records, which the selection buttons change at
 * once and the captions count again. The dialog stays open after a failed run and closes after a
 * successful one, when the PDF is shown or its place is told.
 */
#include "report_window/report_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QProcess>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/file_dialogs.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/plot_records.h"
#include "driver/report_check.h"
#include "platform/text_codec.h"
#include "printing/print_select.h"
#include "report/report_run.h"
#include "report_window/report_figures.h"
#include "results/solution_layout.h"
#include "tables/print_marks.h"
#include "tables/table_model.h"

namespace qor {
namespace {

// Option strings are Windows-1252 and widget texts are Unicode, so text passes through Q on its
// way into a control and through S on its way out.
QString Q(const std::string& text) { return platform::FromWindows1252(text); }
std::string S(const QString& text) { return platform::ToWindows1252(text); }

QSpinBox* Spin(int low, int high, int value) {
  auto* box = new QSpinBox;
  // The range comes first, because a new spin box has its own default range and would clamp the
  // value to that.
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

}  // namespace

// base_ keeps the options as given, as the ground on which Options() builds its result. The
// solution layout is only pointed to, may be null, and must outlive the dialog.
TMakeLatexDlg::TMakeLatexDlg(QWidget* parent, const report::TReportOptions& o, bool solutionEnabled,
                             bool arraysEnabled, results::TSolutionLayout* solution, bool diagramEnabled)
    : QDialog(parent), base_(o), pdfLatexPath_(o.PDFLaTeXPath), solutionLayout_(solution) {
  setWindowTitle(QStringLiteral("Create LaTeX/PDF Report"));
  setObjectName(QStringLiteral("TMakeLatexDlg"));
  // The choices scroll in their own area and the buttons stay below it, so that Create and Cancel are
  // on a screen of any height.
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ChoicesArea"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With no horizontal bar the content has to fit in width, which the minimum width set near the
  // end provides for.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* file = new QHBoxLayout;
  fileName_ = new QLineEdit(Q(o.LatexFileName));
  fileName_->setObjectName(QStringLiteral("LatexFNE"));
  auto* browse = new QPushButton(QStringLiteral("Browse"));
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Select a filename for the LaTeX output"),
                                                      fileName_->text().isEmpty() ? QString::fromLocal8Bit(DialogStartFolder()) : fileName_->text(),
                                                      QStringLiteral("TeX files (*.tex);;LaTeX files (*.ltx);;All files (*)"));
    if (!name.isEmpty()) fileName_->setText(name);
    RememberDialogChoice(name.toLocal8Bit().toStdString());
  });
  file->addWidget(new QLabel(QStringLiteral("File name")));
  file->addWidget(fileName_);
  file->addWidget(browse);
  layout->addLayout(file);
  title_ = new QLineEdit(Q(o.Title));
  title_->setObjectName(QStringLiteral("TitleE"));
  auto* titleRow = new QFormLayout;
  titleRow->addRow(QStringLiteral("Title"), title_);
  layout->addLayout(titleRow);

  // A width with its unit panel: a click toggles "in" and "cm" without converting the number.
  const auto widthRow = [](QFormLayout* form, const std::string& width, const std::string& unit, const char* name,
                           QLineEdit*& edit, QPushButton*& button) {
    edit = new QLineEdit(Q(width));
    edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("WidthE"));
    button = new QPushButton(Q(unit));
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Unit"));
    // The handler keeps its own copy of the pointer, so it does not depend on the reference
    // parameter, which ends with this call.
    QPushButton* b = button;
    connect(button, &QPushButton::clicked, button,
            [b] { b->setText(b->text() == QStringLiteral("in") ? QStringLiteral("cm") : QStringLiteral("in")); });
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(button);
    form->addRow(QStringLiteral("Width"), row);
  };
  diagram_ = new QGroupBox(QStringLiteral("Diagram"));
  diagram_->setObjectName(QStringLiteral("DiagramBox"));
  diagram_->setCheckable(true);
  // A diagram that is not available shows as unchecked and disabled, whatever the options say;
  // Options() tests both states again.
  diagram_->setChecked(diagramEnabled && o.IncludeDiagram);
  diagram_->setEnabled(diagramEnabled);
  widthRow(new QFormLayout(diagram_), o.DiagramWidth, o.DiagramUnit, "Diagram", diagramWidth_, diagramUnit_);
  layout->addWidget(diagram_);

  equations_ = new QGroupBox(QStringLiteral("Equations"));
  equations_->setObjectName(QStringLiteral("EquationsBox"));
  equations_->setCheckable(true);
  equations_->setChecked(o.IncludeEquations);
  auto* eq = new QVBoxLayout(equations_);
  lineNumbers_ = new QCheckBox(QStringLiteral("Include line numbers"));
  lineNumbers_->setChecked(o.LineNumbers);
  oneEquation_ = new QCheckBox(QStringLiteral("One equation per line"));
  oneEquation_->setChecked(o.OneEquationPerLine);
  commentsSeparate_ = new QCheckBox(QStringLiteral("Comments on new line"));
  commentsSeparate_->setChecked(o.CommentsSeparate);
  left_ = new QRadioButton(QStringLiteral("Left"));
  center_ = new QRadioButton(QStringLiteral("Center"));
  (o.LeftJustify ? left_ : center_)->setChecked(true);
  // Adding the two radio buttons to this layout gives them the same parent, which is what makes
  // Left and Center exclude each other. The check boxes are not affected.
  for (QWidget* w : std::initializer_list<QWidget*>{lineNumbers_, oneEquation_, commentsSeparate_, left_, center_})
    eq->addWidget(w);
  layout->addWidget(equations_);

  solution_ = new QGroupBox(QStringLiteral("Solution"));
  solution_->setObjectName(QStringLiteral("SolutionBox"));
  solution_->setCheckable(true);
  solution_->setChecked(solutionEnabled && o.SolutionCount > 0);
  solution_->setEnabled(solutionEnabled);
  auto* sol = new QFormLayout(solution_);
  solutionColumns_ = Spin(1, 8, o.SolutionColumns);
  sol->addRow(QStringLiteral("Variables per row"), solutionColumns_);
  solutionTabs_ = new QPushButton;
  solutionTabs_->setObjectName(QStringLiteral("SolutionTabs"));
  sol->addRow(solutionTabs_);
  connect(solutionTabs_, &QPushButton::clicked, this, [this] { SolutionTabsClick(); });
  // The button appears only when there are several tabs to choose from; otherwise the check box of
  // the group alone decides.
  solutionTabs_->setVisible(solutionEnabled && SolutionByTabs());
  if (solutionEnabled && SolutionByTabs()) ShowSolutionCaption();
  layout->addWidget(solution_);

  auto* tables = new QGroupBox(QStringLiteral("Tables"));
  auto* tab = new QFormLayout(tables);
  arrays_ = new QGroupBox(QStringLiteral("Arrays"));
  arrays_->setCheckable(true);
  arrays_->setChecked(arraysEnabled && o.IncludeArrays);
  arrays_->setEnabled(arraysEnabled);
  auto* arr = new QFormLayout(arrays_);
  arrayColumns_ = Spin(1, 20, o.ArrayColumns);
  arr->addRow(QStringLiteral("Columns"), arrayColumns_);
  tab->addRow(arrays_);
  parametric_ = new QPushButton;
  parametric_->setObjectName(QStringLiteral("ParTableBox"));
  tab->addRow(parametric_);
  parametricColumns_ = Spin(1, 20, o.ParametricColumns);
  tab->addRow(QStringLiteral("Parametric Tables: columns"), parametricColumns_);
  lookup_ = new QPushButton;
  lookup_->setObjectName(QStringLiteral("LookupTableBox"));
  tab->addRow(lookup_);
  lookupColumns_ = Spin(1, 20, o.LookupColumns);
  tab->addRow(QStringLiteral("Lookup Tables: columns"), lookupColumns_);
  // The marks are copied here because the buttons change the table records directly. Both buttons
  // must exist before this loop, which connects them and sets their captions.
  for (const std::int32_t kind : {TableParametric, TableLookup}) {
    TTableForm* form = TableForm(kind);
    if (form != nullptr)
      for (std::int32_t i = 1; i <= TableCount(kind); ++i)
        if (TTableRecord* rec = form->Record(i)) savedMarks_[kind].push_back(rec->PrintMark);
    connect(TableButton(kind), &QPushButton::clicked, this, [this, kind] { TableBoxClick(kind); });
    ShowTableCaption(kind);
  }
  // Cancel puts the table marks back. Records count from 1 and the saved marks from 0, so saved
  // mark 0 belongs to record 1. The form is looked up again, and a null form or record is passed
  // over.
  connect(this, &QDialog::rejected, this, [this] {
    for (const std::int32_t kind : {TableParametric, TableLookup}) {
      TTableForm* form = TableForm(kind);
      const auto& saved = savedMarks_[kind];
      for (std::size_t i = 0; form != nullptr && i < saved.size(); ++i)
        if (TTableRecord* rec = form->Record(static_cast<std::int32_t>(i) + 1)) rec->PrintMark = saved[i];
    }
  });
  integral_ = new QGroupBox(QStringLiteral("Integral Tables"));
  integral_->setCheckable(true);
  integral_->setChecked(o.IncludeIntegral);
  auto* in = new QFormLayout(integral_);
  integralColumns_ = Spin(1, 20, o.IntegralColumns);
  in->addRow(QStringLiteral("Columns"), integralColumns_);
  integralTabs_ = new QPushButton;
  integralTabs_->setObjectName(QStringLiteral("IntegralTabs"));
  in->addRow(integralTabs_);
  integralTabs_->setVisible(IntegralTabCount() > 1);
  connect(integralTabs_, &QPushButton::clicked, this, [this] { IntegralTabsClick(); });
  // The clicked signal comes from the user's action and not from setChecked, so filling in the box
  // leaves the mark alone.
  connect(integral_, &QGroupBox::clicked, this, [this](bool on) {
    // Without run tabs the one Integral table's mark follows the box.
    if (IntegralTabCount() <= 1) IntegralPrintMarks[0] = on;
  });
  if (IntegralTabCount() > 1) ShowIntegralCaption();
  tab->addRow(integral_);
  layout->addWidget(tables);

  auto* plotsBox = new QGroupBox(QStringLiteral("Plots"));
  auto* pl = new QFormLayout(plotsBox);
  plots_ = new QPushButton;
  plots_->setObjectName(QStringLiteral("PlotsBox"));
  pl->addRow(plots_);
  widthRow(pl, o.PlotWidth, o.PlotUnit, "Plot", plotWidth_, plotUnit_);
  // Plots follow the same scheme as the tables: their marks are copied now and written back on
  // Cancel. The second bound in the loop below covers a plot list that has become shorter.
  for (const TPlotRecord& plot : PlotList) savedPlotMarks_.push_back(plot.PrintMark);
  connect(plots_, &QPushButton::clicked, this, [this] { PlotsBoxClick(); });
  connect(this, &QDialog::rejected, this, [this] {
    for (std::size_t i = 0; i < savedPlotMarks_.size() && i < PlotList.size(); ++i)
      PlotList[i].PrintMark = savedPlotMarks_[i];
  });
  ShowPlotsCaption();
  layout->addWidget(plotsBox);

  auto* page = new QGroupBox(QStringLiteral("Page"));
  auto* pg = new QFormLayout(page);
  fontSize_ = Spin(10, 12, o.FontSize);
  pg->addRow(QStringLiteral("Font size"), fontSize_);
  jpgQuality_ = Spin(1, 99, o.JpgQuality);
  jpgQuality_->setObjectName(QStringLiteral("JPGQual"));
  pg->addRow(QStringLiteral("JPG quality"), jpgQuality_);
  pageNumbers_ = new QCheckBox(QStringLiteral("Number pages"));
  pageNumbers_->setChecked(o.NumberPages);
  color_ = new QCheckBox(QStringLiteral("Color"));
  color_->setChecked(o.UseColor);
  pg->addRow(pageNumbers_);
  pg->addRow(color_);
  textWidth_ = new QLineEdit(Q(o.TextWidth));
  textHeight_ = new QLineEdit(Q(o.TextHeight));
  leftMargin_ = new QLineEdit(Q(o.LeftMargin));
  topMargin_ = new QLineEdit(Q(o.TopMargin));
  marginUnit_ = new QPushButton(Q(o.MarginUnit));
  marginUnit_->setObjectName(QStringLiteral("incmP"));
  connect(marginUnit_, &QPushButton::clicked, this, [this] { IncmPClick(); });
  pg->addRow(QStringLiteral("Margins in"), marginUnit_);
  pg->addRow(QStringLiteral("Text width"), textWidth_);
  pg->addRow(QStringLiteral("Text height"), textHeight_);
  pg->addRow(QStringLiteral("Left margin"), leftMargin_);
  pg->addRow(QStringLiteral("Top margin"), topMargin_);
  layout->addWidget(page);

  doPdf_ = new QCheckBox(QStringLiteral("Create PDF document"));
  doPdf_->setChecked(o.DoPdf);
  showPdf_ = new QCheckBox(QStringLiteral("Display PDF document"));
  showPdf_->setChecked(o.DoPdf && o.ShowPdf);
  showPdf_->setEnabled(o.DoPdf);
  deleteTex_ = new QCheckBox(QStringLiteral("Delete TEX and JPG files"));
  deleteTex_->setChecked(o.DeleteTex);
  // Switching the PDF off also clears the display box, so the two can never ask to show a PDF that
  // is not made. Switching it on again only enables the box and does not check it.
  connect(doPdf_, &QCheckBox::toggled, this, [this](bool on) {
    showPdf_->setEnabled(on);
    if (!on) showPdf_->setChecked(false);
  });
  layout->addWidget(doPdf_);
  layout->addWidget(showPdf_);
  layout->addWidget(deleteTex_);

  auto* buttons = new QHBoxLayout;
  auto* setup = new QPushButton(QStringLiteral("Setup"));
  connect(setup, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Select the PDFLaTeX application"),
                                                      QStringLiteral("/usr/bin/pdflatex"));
    // The chosen path has no control of its own; it waits in pdfLatexPath_ until Options() picks
    // it up. A cancelled file dialog leaves it unchanged.
    if (!name.isEmpty()) pdfLatexPath_ = S(name);
  });
  auto* create = new QPushButton(QStringLiteral("Create"));
  create->setObjectName(QStringLiteral("CreateB"));
  create->setDefault(true);
  connect(create, &QPushButton::clicked, this, [this] { CreateBClick(); });
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(setup);
  buttons->addStretch();
  buttons->addWidget(create);
  buttons->addWidget(cancel);
  // The content is handed over after its layout is set, as QScrollArea requires, and belongs to
  // the scroll area from then on.
  scroll->setWidget(content);
  outer->addWidget(scroll);
  outer->addLayout(buttons);
  // As tall as the choices need, but never taller than the screen leaves room for.
  const QSize wanted = content->sizeHint();
  // The width of the vertical bar is added so that the bar does not cover the controls when it
  // appears.
  scroll->setMinimumWidth(wanted.width() + scroll->verticalScrollBar()->sizeHint().width());
  // This height is used when no screen is known; otherwise it is the free height of the parent's
  // screen, or of the primary one without a parent, less 80 pixels.
  int room = 700;
  if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
    room = screen->availableGeometry().height() - 80;
  const int buttonsHeight = create->sizeHint().height() + 3 * outer->spacing() + 2 * outer->contentsMargins().top();
  // With room 688, buttons 60 and content 1100 the area gets 628 and the dialog 688 in height. On
  // a very low screen the area still asks for 200, unless the content itself needs less.
  scroll->setMinimumHeight(std::min(wanted.height(), std::max(200, room - buttonsHeight)));
  resize(sizeHint().width(), std::min(wanted.height(), std::max(200, room - buttonsHeight)) + buttonsHeight);
}

// Starts from base_ and overwrites what the controls show. It changes neither the dialog nor the
// print marks, so it can be called at any time after construction.
report::TReportOptions TMakeLatexDlg::Options() const {
  report::TReportOptions o = base_;
  o.LatexFileName = S(fileName_->text());
  o.Title = S(title_->text());
  o.PDFLaTeXPath = pdfLatexPath_;
  o.IncludeDiagram = diagram_->isEnabled() && diagram_->isChecked();
  o.DiagramWidth = S(diagramWidth_->text());
  o.DiagramUnit = S(diagramUnit_->text());
  o.PlotWidth = S(plotWidth_->text());
  o.PlotUnit = S(plotUnit_->text());
  o.IncludeEquations = equations_->isChecked();
  o.LineNumbers = lineNumbers_->isChecked();
  o.OneEquationPerLine = oneEquation_->isChecked();
  o.CommentsSeparate = commentsSeparate_->isChecked();
  o.LeftJustify = left_->isChecked();
  // Without tabs the count is simply 1 or 0. With tabs it is replaced below by the number of
  // marked ones.
  o.SolutionCount = solution_->isEnabled() && solution_->isChecked() ? 1 : 0;
  o.SolutionTabs.clear();
  // For three tabs marked yes, no, yes the list gets the first and third Object and the count
  // becomes 2. A checked box with no marked tab gives 0, the same as an unchecked box.
  if (o.SolutionCount > 0 && SolutionByTabs()) {
    for (std::size_t i = 0; i < solutionLayout_->Tabs.size() && i < solutionLayout_->PrintMarks.size(); ++i)
      if (solutionLayout_->PrintMarks[i]) o.SolutionTabs.push_back(solutionLayout_->Tabs[i].Object);
    o.SolutionCount = static_cast<std::int32_t>(o.SolutionTabs.size());
  }
  o.SolutionColumns = solutionColumns_->value();
  o.IncludeArrays = arrays_->isEnabled() && arrays_->isChecked();
  o.ArrayColumns = arrayColumns_->value();
  o.ParametricColumns = parametricColumns_->value();
  o.LookupColumns = lookupColumns_->value();
  o.IncludeIntegral = integral_->isChecked();
  o.IntegralColumns = integralColumns_->value();
  o.FontSize = fontSize_->value();
  o.JpgQuality = jpgQuality_->value();
  o.UseColor = color_->isChecked();
  o.NumberPages = pageNumbers_->isChecked();
  o.MarginUnit = S(marginUnit_->text());
  o.TextWidth = S(textWidth_->text());
  o.TextHeight = S(textHeight_->text());
  o.LeftMargin = S(leftMargin_->text());
  o.TopMargin = S(topMargin_->text());
  o.DoPdf = doPdf_->isChecked();
  o.ShowPdf = showPdf_->isChecked();
  o.DeleteTex = deleteTex_->isChecked();
  return o;
}

// True only with a layout whose tabs are visible and number more than one, while routine values
// are switched on. The null test comes first, and callers rely on it before they use
// solutionLayout_.
bool TMakeLatexDlg::SolutionByTabs() const {
  return solutionLayout_ != nullptr && solutionLayout_->TabsVisible && solutionLayout_->Tabs.size() > 1 &&
         results::ShowRoutineValuesOn();
}

// A form that does not exist counts as no tabs, so callers need no null test of their own.
std::int32_t TMakeLatexDlg::IntegralTabCount() const {
  const TTableForm* form = TableForm(TableIntegral);
  return form == nullptr ? 0 : static_cast<std::int32_t>(form->Tabs.size());
}

namespace {
// "[n] Name" with an "s" for more than one; "[X] Name" or "[ ] Name" when the kind has a single item.
QString CountCaption(std::int32_t marked, std::int32_t items, const char* name) {
  // Three marked of five plots give "[3] Plots", one of five "[1] Plot", and a single marked plot
  // "[X] Plot". None of five gives "[0] Plot", without the "s".
  const QString count = items == 1 ? (marked > 0 ? QStringLiteral("X") : QStringLiteral(" ")) : QString::number(marked);
  return QStringLiteral("[%1] %2%3").arg(count, QLatin1String(name), marked > 1 ? QStringLiteral("s") : QString());
}
}  // namespace

// Needs a layout, so it is called only where SolutionByTabs() holds. The loop stops at the shorter
// of the two lists, because tabs and marks are separate containers.
void TMakeLatexDlg::ShowSolutionCaption() {
  std::int32_t n = 0;
  for (std::size_t i = 0; i < solutionLayout_->Tabs.size() && i < solutionLayout_->PrintMarks.size(); ++i)
    n += solutionLayout_->PrintMarks[i] ? 1 : 0;
  // The 2 stands for "more than one item" and forces the number form even when one tab is marked.
  // No marks at all are handled first, to get an empty box instead of "[0]".
  solutionTabs_->setText(n == 0 ? QStringLiteral("[ ] Solution") : CountCaption(n, 2, "Solution Window"));
}

void TMakeLatexDlg::SolutionTabsClick() {
  if (!SolutionByTabs()) return;
  // The selection works on the layout itself, so the caption is counted anew from its marks
  // afterwards.
  printing::ChooseItems(this, printing::TPrintSelectDlg::ModeSolution, solutionLayout_);
  ShowSolutionCaption();
}

void TMakeLatexDlg::ShowTableCaption(std::int32_t kind) {
  QPushButton* button = TableButton(kind);
  TTableForm* form = TableForm(kind);
  // A kind without a form has no items and returns below, which is why the counting loop may use
  // form without a test.
  const std::int32_t items = form == nullptr ? 0 : TableCount(kind);
  button->setEnabled(items > 0);
  if (items == 0) {
    button->setText(kind == TableParametric ? QStringLiteral("[ ] Parametric Tables") : QStringLiteral("[ ] Lookup Table"));
    return;
  }
  std::int32_t n = 0;
  for (std::int32_t i = 1; i <= items; ++i)
    if (TTableRecord* rec = form->Record(i); rec != nullptr && rec->PrintMark != 0) ++n;
  button->setText(CountCaption(n, items, kind == TableParametric ? "Parametric Table" : "Lookup Table"));
}

// A single table is switched on or off by the click itself; from two tables on the selection
// dialog opens. Either way the caption is refreshed from the records.
void TMakeLatexDlg::TableBoxClick(std::int32_t kind) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return;
  if (TableCount(kind) < 2) {
    if (TTableRecord* rec = form->Record(1)) rec->PrintMark = rec->PrintMark != 0 ? 0 : 1;
  } else {
    printing::ChooseItems(this, kind == TableParametric ? printing::TPrintSelectDlg::ModeParametric
                                                        : printing::TPrintSelectDlg::ModeLookup,
                          nullptr);
  }
  ShowTableCaption(kind);
}

void TMakeLatexDlg::ShowIntegralCaption() {
  // Tabs and marks are counted separately, so the smaller number bounds the loop.
  const std::size_t tabs = std::min<std::size_t>(static_cast<std::size_t>(IntegralTabCount()), IntegralPrintMarks.size());
  std::int32_t n = 0;
  for (std::size_t i = 0; i < tabs; ++i) n += IntegralPrintMarks[i] ? 1 : 0;
  integralTabs_->setText(n == 0 ? QStringLiteral("[ ] Integral Table") : CountCaption(n, 2, "Integral Table"));
}

void TMakeLatexDlg::IntegralTabsClick() {
  if (IntegralTabCount() <= 1) return;
  printing::ChooseItems(this, printing::TPrintSelectDlg::ModeIntegral, nullptr);
  ShowIntegralCaption();
}

// Called once by the constructor and again after each click, so that the caption follows the marks
// in PlotList. With no plots the button is disabled.
void TMakeLatexDlg::ShowPlotsCaption() {
  const std::int32_t items = static_cast<std::int32_t>(PlotList.size());
  plots_->setEnabled(items > 0);
  if (items == 0) {
    plots_->setText(QStringLiteral("[ ] Plots"));
    return;
  }
  std::int32_t n = 0;
  for (const TPlotRecord& plot : PlotList) n += plot.PrintMark != 0 ? 1 : 0;
  plots_->setText(CountCaption(n, items, "Plot"));
}

// Works as the table buttons do: one plot is toggled directly, several open the selection dialog.
void TMakeLatexDlg::PlotsBoxClick() {
  if (PlotList.empty()) return;
  if (PlotList.size() < 2)
    PlotList.front().PrintMark = PlotList.front().PrintMark != 0 ? 0 : 1;
  else
    printing::ChooseItems(this, printing::TPrintSelectDlg::ModePlots, nullptr);
  ShowPlotsCaption();
}

// Unlike the unit buttons of the diagram and plot widths, this one converts the numbers: 6.5 in
// becomes 16.51 cm, and 22.86 cm becomes 9 in. The direction is taken from the caption before it
// is changed.
void TMakeLatexDlg::IncmPClick() {
  const bool toCm = marginUnit_->text() == QStringLiteral("in");
  marginUnit_->setText(toCm ? QStringLiteral("cm") : QStringLiteral("in"));
  for (QLineEdit* edit : {textWidth_, textHeight_, leftMargin_, topMargin_}) {
    Extended value = 0;
    // Text that is not a number stays as typed while the other fields are converted.
    if (!StrToRealOK(S(edit->text()), value)) continue;
    value = toCm ? value * 2.54L : value / 2.54L;
    edit->setText(Q(FormatNumber(TNumberFormat{StyleAutomatic, 2}, value)));
  }
}

namespace {

void SayWhereThePdfIs(const std::string& pdf) {
  ShowMessageBox("The PDF document was written to " + pdf + ".", MsgInfo, false);
}

// Opens the file in the desktop's viewer through xdg-open. Whether the viewer showed it is known only
// from how xdg-open ends, however long that takes: an end with a failure (no viewer for the file, or the
// viewer failed), a crash, or no xdg-open to start tells the user where the PDF is; an end without failure,
// or a viewer still running, says nothing. The dialog does not wait for it.
void ShowInViewerOrSayWhere(const std::string& pdf) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    SayWhereThePdfIs(pdf);
    return;
  }
  // The application owns the process, because the dialog may close while the viewer is still
  // running.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  process->setArguments({QString::fromLocal8Bit(pdf.c_str())});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::errorOccurred, process, [process, pdf](QProcess::ProcessError error) {
    // Only a failed start is handled here, since finished is not emitted then. Handling other
    // errors too would give the message twice.
    if (error != QProcess::FailedToStart) return;  // a crash also ends with finished
    SayWhereThePdfIs(pdf);
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, process, [process, pdf](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) SayWhereThePdfIs(pdf);
    // The object is inside its own signal here, so it is deleted later from the event loop and not
    // at once.
    process->deleteLater();
  });
  process->start();
}

}  // namespace

// Reads the controls once and uses that copy throughout, so the run, the diagram mark and the
// display step all work from the same choices.
void TMakeLatexDlg::CreateBClick() {
  const report::TReportOptions o = Options();
  std::string text;
  // Without an open editor the report is made with an empty equations text.
  if (TEquationEditor* editor = CurrentNeighbours().Editor) text = editor->Text();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const report::TFigureWriters figures = ReportFigureWriters();
  const report::TReportRunOutcome outcome = report::CreateLatexReport(o, text, &figures);
  // the report's Diagram choice is the main diagram's print mark from now on
  if (ReportDiagramAvailable()) SetReportDiagramMark(o.IncludeDiagram);
  // Undoes the wait cursor set above before the log box opens; override cursors stack, so each set
  // needs one restore.
  QApplication::restoreOverrideCursor();
  // The log is filled only by a failed pdflatex run, whose message has been shown by now. It goes
  // into the expandable details of the box.
  if (!outcome.FailureLog.empty()) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), QStringLiteral("The log of the PDF run:"), QMessageBox::Ok, this);
    box.setDetailedText(Q(outcome.FailureLog));
    box.exec();
  }
  // After a failure the dialog stays open with its choices, so the user can change them and try
  // again.
  if (!outcome.Done) return;
  // The PDF opens in the desktop's viewer when asked; when it is not shown, the user is told where it is.
  if (!outcome.PdfFileName.empty()) {
    if (o.ShowPdf)
      ShowInViewerOrSayWhere(outcome.PdfFileName);
    else
      SayWhereThePdfIs(outcome.PdfFileName);
  }
  accept();
}

// The order matters: the equations are checked first, then defaults are built from the problem,
// then saved settings are laid over them, and the diagram choice is set last.
void RunCreateLatexReportCommand(QWidget* parent, const std::string& problemFileName,
                                 results::TSolutionLayout* solution) {
  std::string autosave;
  bool copyIsNew = false;
  if (!CheckEquationsForReport(problemFileName, autosave, &copyIsNew)) return;
  // the copy made for the report is not left beside the problem
  struct TCopyRemover {
    // The reference is valid because autosave is declared earlier and outlives the remover. The
    // destructor runs on every way out from here, after the dialog is gone.
    const std::string& name;
    bool remove;
    ~TCopyRemover() { RemoveReportCopy(name, remove); }
  } remover{autosave, copyIsNew};
  report::TReportOptions o = report::InitialReportOptions(problemFileName, SolutionCurrent);
  const bool arraysEnabled = SolutionCurrent && TableForms[TableArrays] != nullptr;
  // Arrays start switched on whenever they are available; the saved flag may then switch them off.
  o.IncludeArrays = arraysEnabled;
  std::vector<std::string> lines;
  if (report::ReadSettingsFile(report::SettingsFileToRead(), lines)) report::ApplySettingsLines(lines, arraysEnabled, o);
  const bool diagramEnabled = ReportDiagramAvailable();
  // This choice comes from the diagram's own mark and not from the settings file, which does not
  // hold it.
  o.IncludeDiagram = ReportDiagramMarked();
  TMakeLatexDlg dialog(parent, o, SolutionCurrent, arraysEnabled, solution, diagramEnabled);
  // The result is not needed, because the Create button has done all the work before the dialog
  // closes.
  dialog.exec();
}

}  // namespace qor
