// The Create LaTeX/PDF Report dialog and the command that opens it.
#pragma once

#include <string>

#include <QDialog>

#include "report/report_options.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qor {

class TMakeLatexDlg : public QDialog {
 public:
  TMakeLatexDlg(QWidget* parent, const report::TReportOptions& options, bool solutionEnabled, bool arraysEnabled);

  // The options as the controls show them.
  report::TReportOptions Options() const;
  // Create: writes the report, runs pdflatex, opens the PDF; the dialog closes when it succeeded.
  void CreateBClick();
  // The margin unit toggles between "in" and "cm", converting the four values that are numbers.
  void IncmPClick();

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
};

// The Create LaTeX/PDF Report command: the equations are checked (a failed check opens no dialog), the
// autosave copy of a named problem is written, the dialog opens with the settings file applied.
void RunCreateLatexReportCommand(QWidget* parent, const std::string& problemFileName);

}  // namespace qor
