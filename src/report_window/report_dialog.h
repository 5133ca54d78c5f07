// The Create LaTeX/PDF Report dialog and the command that opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "report/report_options.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qor::results {
class TSolutionLayout;
}

namespace qor {

class TMakeLatexDlg : public QDialog {
 public:
  // solution: the Solution window's layout, whose tabs and print marks choose the Solution tables.
  // diagramEnabled: the Diagram window holds something to report (options.IncludeDiagram starts its box).
  TMakeLatexDlg(QWidget* parent, const report::TReportOptions& options, bool solutionEnabled, bool arraysEnabled,
                results::TSolutionLayout* solution = nullptr, bool diagramEnabled = false);

  // The options as the controls show them.
  report::TReportOptions Options() const;
  // Create: writes the report, runs pdflatex, opens the PDF; the dialog closes when it succeeded.
  void CreateBClick();
  // The margin unit toggles between "in" and "cm", converting the four values that are numbers.
  void IncmPClick();
  // The choices of items: the Solution window's tabs, the Parametric and Lookup tables (kind 1 or 2), the
  // Integral table's run tabs. A kind of one item toggles it; more open the print-selection chooser.
  void SolutionTabsClick();
  void TableBoxClick(std::int32_t kind);
  void IntegralTabsClick();
  // The plots (their print marks): one plot toggles it, more open the print-selection chooser.
  void PlotsBoxClick();
  QPushButton* PlotsButton() const { return plots_; }
  QPushButton* SolutionTabsButton() const { return solutionTabs_; }
  QPushButton* TableButton(std::int32_t kind) const { return kind == 1 ? parametric_ : lookup_; }
  QPushButton* IntegralTabsButton() const { return integralTabs_; }

 private:
  report::TReportOptions base_;
  QLineEdit* fileName_ = nullptr;
  QLineEdit* title_ = nullptr;
  QGroupBox* equations_ = nullptr;
  QCheckBox* lineNumbers_ = nullptr;
  QCheckBox* oneEquation_ = nullptr;
  QCheckBox* commentsSeparate_ = nullptr;
  QRadioButton* left_ = nullptr;
  QRadioButton* center_ = nullptr;
  QGroupBox* solution_ = nullptr;
  QSpinBox* solutionColumns_ = nullptr;
  QGroupBox* arrays_ = nullptr;
  QSpinBox* arrayColumns_ = nullptr;
  QSpinBox* parametricColumns_ = nullptr;
  QSpinBox* lookupColumns_ = nullptr;
  QGroupBox* integral_ = nullptr;
  QSpinBox* integralColumns_ = nullptr;
  QSpinBox* fontSize_ = nullptr;
  QSpinBox* jpgQuality_ = nullptr;
  QCheckBox* color_ = nullptr;
  QCheckBox* pageNumbers_ = nullptr;
  QLineEdit* textWidth_ = nullptr;
  QLineEdit* textHeight_ = nullptr;
  QLineEdit* leftMargin_ = nullptr;
  QLineEdit* topMargin_ = nullptr;
  QPushButton* marginUnit_ = nullptr;
  QCheckBox* doPdf_ = nullptr;
  QCheckBox* showPdf_ = nullptr;
  QCheckBox* deleteTex_ = nullptr;
  std::string pdfLatexPath_;
  results::TSolutionLayout* solutionLayout_ = nullptr;
  QPushButton* solutionTabs_ = nullptr;
  QPushButton* parametric_ = nullptr;
  QPushButton* lookup_ = nullptr;
  QPushButton* integralTabs_ = nullptr;
  QGroupBox* diagram_ = nullptr;
  QLineEdit* diagramWidth_ = nullptr;
  QPushButton* diagramUnit_ = nullptr;
  QPushButton* plots_ = nullptr;
  QLineEdit* plotWidth_ = nullptr;
  QPushButton* plotUnit_ = nullptr;
  // The tables' and the plots' print marks when the dialog opened; Cancel puts them back.
  std::vector<std::uint8_t> savedMarks_[3];
  std::vector<std::uint8_t> savedPlotMarks_;
  void ShowPlotsCaption();
  bool SolutionByTabs() const;
  std::int32_t IntegralTabCount() const;
  void ShowSolutionCaption();
  void ShowTableCaption(std::int32_t kind);
  void ShowIntegralCaption();
};

// The Create LaTeX/PDF Report command: the equations are checked (a failed check opens no dialog), the
// autosave copy of a named problem is written, the dialog opens with the settings file applied and the
// Diagram box set from the main diagram's print mark.
void RunCreateLatexReportCommand(QWidget* parent, const std::string& problemFileName,
                                 results::TSolutionLayout* solution = nullptr);

}  // namespace qor
