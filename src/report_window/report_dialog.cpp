#include "report_window/report_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "driver/report_check.h"
#include "platform/text_codec.h"
#include "report/report_run.h"
#include "tables/table_model.h"

namespace qor {
namespace {

QString Q(const std::string& text) { return platform::FromWindows1252(text); }
std::string S(const QString& text) { return platform::ToWindows1252(text); }

QSpinBox* Spin(int low, int high, int value) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

}  // namespace

TMakeLatexDlg::TMakeLatexDlg(QWidget* parent, const report::TReportOptions& o, bool solutionEnabled,
                             bool arraysEnabled)
    : QDialog(parent), base_(o), pdfLatexPath_(o.PDFLaTeXPath) {
  setWindowTitle(QStringLiteral("Create LaTeX/PDF Report"));
  setObjectName(QStringLiteral("TMakeLatexDlg"));
  auto* layout = new QVBoxLayout(this);

  auto* file = new QHBoxLayout;
  fileName_ = new QLineEdit(Q(o.LatexFileName));
  fileName_->setObjectName(QStringLiteral("LatexFNE"));
  auto* browse = new QPushButton(QStringLiteral("Browse"));
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Select a filename for the LaTeX output"),
                                                      fileName_->text(),
                                                      QStringLiteral("TeX files (*.tex);;LaTeX files (*.ltx);;All files (*)"));
    if (!name.isEmpty()) fileName_->setText(name);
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
  parametricColumns_ = Spin(1, 20, o.ParametricColumns);
  tab->addRow(QStringLiteral("Parametric Tables: columns"), parametricColumns_);
  lookupColumns_ = Spin(1, 20, o.LookupColumns);
  tab->addRow(QStringLiteral("Lookup Tables: columns"), lookupColumns_);
  integral_ = new QGroupBox(QStringLiteral("Integral Tables"));
  integral_->setCheckable(true);
  integral_->setChecked(o.IncludeIntegral);
  auto* in = new QFormLayout(integral_);
  integralColumns_ = Spin(1, 20, o.IntegralColumns);
  in->addRow(QStringLiteral("Columns"), integralColumns_);
  tab->addRow(integral_);
  layout->addWidget(tables);

  auto* page = new QGroupBox(QStringLiteral("Page"));
  auto* pg = new QFormLayout(page);
  fontSize_ = Spin(10, 12, o.FontSize);
  pg->addRow(QStringLiteral("Font size"), fontSize_);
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
  layout->addLayout(buttons);
}

report::TReportOptions TMakeLatexDlg::Options() const {
  report::TReportOptions o = base_;
  o.LatexFileName = S(fileName_->text());
  o.Title = S(title_->text());
  o.PDFLaTeXPath = pdfLatexPath_;
  o.IncludeEquations = equations_->isChecked();
  o.LineNumbers = lineNumbers_->isChecked();
  o.OneEquationPerLine = oneEquation_->isChecked();
  o.CommentsSeparate = commentsSeparate_->isChecked();
  o.LeftJustify = left_->isChecked();
  o.SolutionCount = solution_->isEnabled() && solution_->isChecked() ? 1 : 0;
  o.SolutionColumns = solutionColumns_->value();
  o.IncludeArrays = arrays_->isEnabled() && arrays_->isChecked();
  o.ArrayColumns = arrayColumns_->value();
  o.ParametricColumns = parametricColumns_->value();
  o.LookupColumns = lookupColumns_->value();
  o.IncludeIntegral = integral_->isChecked();
  o.IntegralColumns = integralColumns_->value();
  o.FontSize = fontSize_->value();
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

void TMakeLatexDlg::IncmPClick() {
  const bool toCm = marginUnit_->text() == QStringLiteral("in");
  marginUnit_->setText(toCm ? QStringLiteral("cm") : QStringLiteral("in"));
  for (QLineEdit* edit : {textWidth_, textHeight_, leftMargin_, topMargin_}) {
    Extended value = 0;
    if (!StrToRealOK(S(edit->text()), value)) continue;
    value = toCm ? value * 2.54L : value / 2.54L;
    edit->setText(Q(FormatNumber(TNumberFormat{StyleAutomatic, 2}, value)));
  }
}

void TMakeLatexDlg::CreateBClick() {
  const report::TReportOptions o = Options();
  std::string text;
  if (TEquationEditor* editor = CurrentNeighbours().Editor) text = editor->Text();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const report::TReportRunOutcome outcome = report::CreateLatexReport(o, text);
  QApplication::restoreOverrideCursor();
  if (!outcome.FailureLog.empty()) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), QStringLiteral("The log of the PDF run:"), QMessageBox::Ok, this);
    box.setDetailedText(Q(outcome.FailureLog));
    box.exec();
  }
  if (!outcome.Done) return;
  if (o.ShowPdf && !outcome.PdfFileName.empty())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(outcome.PdfFileName.c_str())));
  accept();
}

void RunCreateLatexReportCommand(QWidget* parent, const std::string& problemFileName) {
  std::string autosave;
  if (!CheckEquationsForReport(problemFileName, autosave)) return;
  report::TReportOptions o = report::InitialReportOptions(problemFileName, SolutionCurrent);
  const bool arraysEnabled = SolutionCurrent && TableForms[TableArrays] != nullptr;
  o.IncludeArrays = arraysEnabled;
  std::vector<std::string> lines;
  if (report::ReadSettingsFile(report::SettingsFilePath(), lines)) report::ApplySettingsLines(lines, arraysEnabled, o);
  TMakeLatexDlg dialog(parent, o, SolutionCurrent, arraysEnabled);
  dialog.exec();
}

}  // namespace qor
