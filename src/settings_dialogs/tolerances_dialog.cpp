/*
 * Lets the user edit the solver's stop criteria and the integration step settings through a
 * two-page dialog. The constructor copies the shared StopCriteria into saved_ and then fills the
 * widgets from ToleranceEntriesOf. OK and Store both go through GetV, which gathers the widgets
 * into one TToleranceEntries and hands it to TakeToleranceEntries. Only when that succeeds are the
 * macro line recorded, the problem marked as changed and the dialog closed. The page on show is
 * remembered between uses in a variable that outlives the dialog.
 */
#include "settings_dialogs/tolerances_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/macro_recording.h"
#include "commands/settings_changes.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "platform/text_codec.h"

namespace qor::settings_dialogs {

namespace {

// The page shown when the dialog was last closed (for as long as the program runs).
int StopCritTabIndex = 0;

// The box is made without a parent; adding it to a layout that sits on a widget gives it one, and
// with it an owner.
QSpinBox* Spin(int low, int high, int step) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  box->setSingleStep(step);
  return box;
}

// Settings text is held as Windows-1252 bytes while the edits hold Unicode, so text passes through
// Text on the way in and through Bytes on the way out.
QString Text(const std::string& text) { return platform::FromWindows1252(text); }
std::string Bytes(const QLineEdit* edit) { return platform::ToWindows1252(edit->text()); }

}  // namespace

// saved_ is copied in the initializer list, before any entry can change StopCriteria, because
// reject puts exactly this copy back.
TStopCritDlg::TStopCritDlg(QWidget* parent) : QDialog(parent), saved_(StopCriteria) {
  setWindowTitle(QStringLiteral("Tolerances"));
  setObjectName(QStringLiteral("StopCritDlg"));
  Pages = new QTabWidget;
  Pages->setTabPosition(QTabWidget::South);

  auto* stop = new QWidget;
  auto* stopForm = new QFormLayout(stop);
  IterationsEdit = new QLineEdit;
  ResidualEdit = new QLineEdit;
  ChangeEdit = new QLineEdit;
  TimeEdit = new QLineEdit;
  stopForm->addRow(QStringLiteral("No. of Iterations > "), IterationsEdit);
  stopForm->addRow(QStringLiteral("Relative Residuals < "), ResidualEdit);
  stopForm->addRow(QStringLiteral("Change in Variables < "), ChangeEdit);
  stopForm->addRow(QStringLiteral("Elapsed Time (sec) > "), TimeEdit);
  Pages->addTab(stop, QStringLiteral("Stop Criteria"));

  auto* integration = new QWidget;
  auto* integ = new QVBoxLayout(integration);
  FixedRB = new QRadioButton(QStringLiteral("Use fixed step size with"));
  FixedEdit = Spin(10, 1000, 10);
  auto* fixedRow = new QHBoxLayout;
  fixedRow->addWidget(FixedRB);
  fixedRow->addWidget(FixedEdit);
  fixedRow->addWidget(new QLabel(QStringLiteral("steps")));
  integ->addLayout(fixedRow);
  VariableRB = new QRadioButton(QStringLiteral("Vary step at intervals of "));
  IntervalEdit = Spin(1, 24, 1);
  auto* variableRow = new QHBoxLayout;
  variableRow->addWidget(VariableRB);
  variableRow->addWidget(IntervalEdit);
  variableRow->addWidget(new QLabel(QStringLiteral("steps")));
  integ->addLayout(variableRow);
  VariableGB = new QGroupBox;
  auto* variableForm = new QFormLayout(VariableGB);
  MinEdit = Spin(5, 1000, 5);
  MaxEdit = Spin(50, 99999, 25);
  HalveEdit = new QLineEdit;
  DoubleEdit = new QLineEdit;
  variableForm->addRow(QStringLiteral("Minimum number of steps"), MinEdit);
  variableForm->addRow(QStringLiteral("Maximum number of steps"), MaxEdit);
  variableForm->addRow(QStringLiteral("Reduce step if rel. error >"), HalveEdit);
  variableForm->addRow(QStringLiteral("Increase step if rel. error <"), DoubleEdit);
  integ->addWidget(VariableGB);
  RichardsonCB = new QCheckBox(QStringLiteral("Use Richardson Extrapolation"));
  integ->addWidget(RichardsonCB);
  Pages->addTab(integration, QStringLiteral("Integration"));

  auto* buttons = new QVBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  StoreBtn = new QPushButton(QStringLiteral("Store"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  OKBtn->setDefault(true);
  for (QPushButton* b : {OKBtn, StoreBtn, CancelBtn}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Pages);
  layout->addLayout(buttons);

  const commands::TToleranceEntries e = commands::ToleranceEntriesOf(StopCriteria, IntegrationSettings);
  IterationsEdit->setText(Text(e.Iterations));
  ResidualEdit->setText(Text(e.Residual));
  ChangeEdit->setText(Text(e.Change));
  TimeEdit->setText(Text(e.ElapsedTime));
  // The boxes show what is stored even outside their stepping ranges.
  FixedEdit->setMinimum(std::min(10, e.FixedSteps));
  // The limit has to be moved before setValue, which clamps to the range: a stored minimum of 1500
  // raises the upper limit from 1000 to 1500, while a stored 200 leaves it at 1000.
  MinEdit->setMaximum(std::max(1000, e.MinSteps));
  // In the same way a stored maximum of 20 lowers this box's lower limit from 50 to 20.
  MaxEdit->setMinimum(std::min(50, e.MaxSteps));
  FixedEdit->setValue(e.FixedSteps);
  MinEdit->setValue(e.MinSteps);
  MaxEdit->setValue(e.MaxSteps);
  IntervalEdit->setValue(e.Interval);
  HalveEdit->setText(Text(e.ReduceError));
  DoubleEdit->setText(Text(e.IncreaseError));
  RichardsonCB->setChecked(e.Richardson);
  (e.VariableStep ? VariableRB : FixedRB)->setChecked(true);
  // The radio buttons were set before their signal was connected, so the enabled and visible
  // states must be worked out once by hand.
  MethodChanged();
  Pages->setCurrentIndex(StopCritTabIndex);

  // One connection is enough: the two radio buttons share a parent and exclude each other, so
  // choosing either one toggles FixedRB.
  connect(FixedRB, &QRadioButton::toggled, this, [this] { MethodChanged(); });
  // Waiting for editingFinished keeps half-typed numbers from clearing the Richardson box; a
  // finished interval of 1 leaves it as it is, a finished 4 clears it.
  connect(IntervalEdit, &QSpinBox::editingFinished, this, [this] {
    if (IntervalEdit->value() != 1) RichardsonCB->setChecked(false);
  });
  connect(OKBtn, &QPushButton::clicked, this, &TStopCritDlg::accept);
  connect(StoreBtn, &QPushButton::clicked, this, &TStopCritDlg::StoreClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TStopCritDlg::reject);
  // QDialog emits finished after accept and after reject alike, so the page is remembered however
  // the user leaves.
  connect(this, &QDialog::finished, this, [this] { StopCritTabIndex = Pages->currentIndex(); });
}

// Derives the state of both step methods from FixedRB alone. The values of the disabled or hidden
// boxes stay in place, and GetV still reads them.
void TStopCritDlg::MethodChanged() {
  const bool fixed = FixedRB->isChecked();
  FixedEdit->setEnabled(fixed);
  IntervalEdit->setEnabled(!fixed);
  VariableGB->setVisible(!fixed);
}

// Collects both pages, whichever one is showing, and leaves conversion and storing to
// TakeToleranceEntries. A negative result means success; otherwise the result is the index of the
// entry that failed.
bool TStopCritDlg::GetV() {
  commands::TToleranceEntries e;
  e.Iterations = Bytes(IterationsEdit);
  e.Residual = Bytes(ResidualEdit);
  e.Change = Bytes(ChangeEdit);
  e.ElapsedTime = Bytes(TimeEdit);
  e.FixedSteps = FixedEdit->value();
  e.MinSteps = MinEdit->value();
  e.MaxSteps = MaxEdit->value();
  e.Interval = IntervalEdit->value();
  e.ReduceError = Bytes(HalveEdit);
  e.IncreaseError = Bytes(DoubleEdit);
  e.VariableStep = VariableRB->isChecked();
  e.Richardson = RichardsonCB->isChecked();
  const int failed = commands::TakeToleranceEntries(e);
  if (failed < 0) return true;
  RateLimitedBeep();
  // The order must match the numbering used by TakeToleranceEntries: a result of 2, for example,
  // selects ChangeEdit.
  QLineEdit* edits[] = {IterationsEdit, ResidualEdit, ChangeEdit, TimeEdit};
  // These edits are on the first page, which must be in front before one of them can take the
  // focus.
  Pages->setCurrentIndex(0);
  edits[failed]->selectAll();
  edits[failed]->setFocus();
  return false;
}

// A failed entry returns before QDialog::accept, so the dialog stays open with nothing recorded.
// The macro line is built after GetV because it is made from the StopCriteria that GetV has just
// updated.
void TStopCritDlg::accept() {
  if (!GetV()) return;
  RecordMacroLine(commands::StopCriteriaMacroLine(StopCriteria));
  ProblemUnchanged = false;
  EquationsChecked = false;
  QDialog::accept();
}

void TStopCritDlg::reject() {
  StopCriteria = saved_;
  QDialog::reject();
}

// Takes the entries as OK does and also makes them the defaults. It ends in QDialog::accept rather
// than this class's accept, which would run GetV again and record a second macro line.
void TStopCritDlg::StoreClick() {
  if (!GetV()) return;
  RecordMacroLine(commands::StopCriteriaMacroLine(StopCriteria));
  commands::StoreTolerancesAsDefaults();
  ProblemUnchanged = false;
  QDialog::accept();
}

}  // namespace qor::settings_dialogs
