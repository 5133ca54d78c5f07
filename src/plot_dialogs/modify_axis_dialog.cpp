/*
 * Edits the scale and number display of one plot axis at a time, directly in the caller's plot
 * record. SetDefaults loads the current axis into the controls, Entries reads them back, and Apply
 * hands them to the plot model, which may refuse a field. Switching axes applies the entries first
 * and then loads the next axis, so plot_ can change several times before OK. Cancel therefore
 * restores the whole record from the copy made at opening. Axis numbers are 0 upper x, 1 lower x,
 * 2 left y and 3 right y throughout.
 */
#include "plot_dialogs/modify_axis_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "plot_dialogs/plot_dialog_widgets.h"
#include "platform/text_codec.h"

namespace qor::plot_dialogs {

using plots::TAxisEntries;
using plots::TAxisField;

// The plot is held by reference and must outlive the dialog; backup_ is a full copy taken before
// anything can change it.
TModAxisDlg::TModAxisDlg(TPlotRecord& plot, int plotNumber, int selectedAxis, QWidget* parent)
    : QDialog(parent), plot_(plot), backup_(plot), plotNumber_(plotNumber), axis_(selectedAxis) {
  setObjectName(QStringLiteral("ModAxisDlg"));
  setWindowTitle(QStringLiteral("Modify Axis for ") + platform::FromWindows1252(plot.Caption));
  auto* top = new QVBoxLayout(this);

  auto* scale = new QGroupBox(QStringLiteral("Scale"), this);
  auto* scaleRow = new QHBoxLayout(scale);
  const char* captions[4] = {"X-axis (upper)", "X-Axis (lower)", "Y-Axis (left)", "Y-Axis (right)"};
  const char* names[4] = {"XAxis2B", "XAxisB", "YAxis1B", "YAxis2B"};
  // This is only the order on screen, lower x first; a remains the axis number used for the
  // button, its caption and SwitchAxis.
  for (int a : {1, 2, 0, 3}) {
    axisButtons_[a] = new QRadioButton(QString::fromLatin1(captions[a]), scale);
    axisButtons_[a]->setObjectName(QString::fromLatin1(names[a]));
    scaleRow->addWidget(axisButtons_[a]);
    connect(axisButtons_[a], &QRadioButton::clicked, this, [this, a] {
      // The clicked button has already checked itself, so a refused switch has to check the button
      // of the current axis again. setChecked does not emit clicked, so this does not call
      // SwitchAxis a second time.
      if (!SwitchAxis(a)) axisButtons_[axis_]->setChecked(true);
    });
  }
  top->addWidget(scale);

  auto* grid = new QGridLayout;
  auto_ = new QCheckBox(QStringLiteral("Automatic scaling"), this);
  auto_->setObjectName(QStringLiteral("AutoRescaleCB"));
  grid->addWidget(auto_, 0, 0, 1, 2);
  min_ = new QLineEdit(this);
  min_->setObjectName(QStringLiteral("MinEdit"));
  max_ = new QLineEdit(this);
  max_->setObjectName(QStringLiteral("MaxEdit"));
  interval_ = new QLineEdit(this);
  interval_->setObjectName(QStringLiteral("IntervalEdit"));
  intervalLabel_ = new QLabel(QStringLiteral("Interval"), this);
  grid->addWidget(new QLabel(QStringLiteral("Minimum"), this), 1, 0);
  grid->addWidget(min_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Maximum"), this), 2, 0);
  grid->addWidget(max_, 2, 1);
  grid->addWidget(intervalLabel_, 3, 0);
  grid->addWidget(interval_, 3, 1);
  linear_ = new QRadioButton(QStringLiteral("Linear"), this);
  linear_->setObjectName(QStringLiteral("LinearBox"));
  log_ = new QRadioButton(QStringLiteral("Log"), this);
  log_->setObjectName(QStringLiteral("LogBox"));
  // The group makes Linear and Log exclude each other, apart from the axis buttons.
  auto* mapping = new QButtonGroup(this);
  mapping->addButton(linear_);
  mapping->addButton(log_);
  grid->addWidget(linear_, 1, 2);
  grid->addWidget(log_, 2, 2);
  everyDigit_ = new QCheckBox(QStringLiteral("Show ticks at 2,3..9"), this);
  everyDigit_->setObjectName(QStringLiteral("EveryDigitCB"));
  grid->addWidget(everyDigit_, 3, 2);
  grid_ = new QCheckBox(QStringLiteral("Grid lines"), this);
  grid_->setObjectName(QStringLiteral("GridBox"));
  zeroLine_ = new QCheckBox(QStringLiteral("Zero line"), this);
  zeroLine_->setObjectName(QStringLiteral("ZeroLineCB"));
  grid->addWidget(grid_, 4, 0);
  grid->addWidget(zeroLine_, 4, 1);
  divisions_ = new QPushButton(QStringLiteral("# Ticks/Division"), this);
  divisions_->setObjectName(QStringLiteral("GridsorTicksC"));
  minor_ = new QLineEdit(this);
  minor_->setObjectName(QStringLiteral("MinorEdit"));
  grid->addWidget(divisions_, 5, 0);
  grid->addWidget(minor_, 5, 1);
  showScale_ = new QCheckBox(QStringLiteral("Show scale"), this);
  showScale_->setObjectName(QStringLiteral("ShowScaleBox"));
  grid->addWidget(showScale_, 5, 2);
  top->addLayout(grid);

  display_ = new QGroupBox(QStringLiteral("Display"), this);
  display_->setObjectName(QStringLiteral("DisplayGroup"));
  auto* d = new QGridLayout(display_);
  format_ = new QComboBox(display_);
  format_->setObjectName(QStringLiteral("StyleBox"));
  format_->addItems({QStringLiteral("Automatic"), QStringLiteral("Fixed decimal"), QStringLiteral("Exponential")});
  digits_ = new QComboBox(display_);
  digits_->setObjectName(QStringLiteral("DigitBox"));
  // The entries run from 0 to 9 in order, so the index is itself the number of digits.
  for (int i = 0; i <= 9; ++i) digits_->addItem(QString::number(i));
  font_ = NewFontList(display_, QStringLiteral("FontBox"));
  size_ = new QLineEdit(display_);
  size_->setObjectName(QStringLiteral("SizeEdit"));
  color_ = NewColorList(display_, QStringLiteral("ColorBox"));
  bold_ = new QCheckBox(QStringLiteral("Bold"), display_);
  bold_->setObjectName(QStringLiteral("BoldCB"));
  italic_ = new QCheckBox(QStringLiteral("Italic"), display_);
  italic_->setObjectName(QStringLiteral("ItalicCB"));
  d->addWidget(new QLabel(QStringLiteral("Format"), display_), 0, 0);
  d->addWidget(format_, 0, 1);
  d->addWidget(digits_, 0, 2);
  d->addWidget(new QLabel(QStringLiteral("Font"), display_), 1, 0);
  d->addWidget(font_, 1, 1, 1, 2);
  d->addWidget(new QLabel(QStringLiteral("Size"), display_), 2, 0);
  d->addWidget(size_, 2, 1);
  d->addWidget(new QLabel(QStringLiteral("Color"), display_), 3, 0);
  d->addWidget(color_, 3, 1);
  d->addWidget(bold_, 4, 0);
  d->addWidget(italic_, 4, 1);
  top->addWidget(display_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TModAxisDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &TModAxisDlg::reject);

  // the interplay of the controls
  connect(min_, &QLineEdit::textEdited, this, [this] { minEdited_ = true; });
  connect(max_, &QLineEdit::textEdited, this, [this] { maxEdited_ = true; });
  for (QLineEdit* e : {min_, max_, interval_, minor_, size_})
    connect(e, &QLineEdit::textEdited, this, [e] { Unmark(e); });
  // toggled also runs when code changes the box, but not when the state stays the same, which is
  // why SetDefaults sets the enabling again itself.
  connect(auto_, &QCheckBox::toggled, this, [this](bool on) {
    for (QLineEdit* e : {min_, max_, interval_}) e->setEnabled(!on);
  });
  // clicked limits the change to Automatic format to the user's own choice of Log; loading a log
  // axis keeps its stored format.
  connect(log_, &QRadioButton::clicked, this, [this] {
    ShowLogControls(true);
    format_->setCurrentIndex(0);
  });
  connect(linear_, &QRadioButton::clicked, this, [this] { ShowLogControls(false); });
  connect(grid_, &QCheckBox::toggled, this, [this](bool on) {
    divisions_->setEnabled(on);
    // Without grid lines the number can only mean ticks, so the choice returns to ticks and the
    // button is disabled.
    if (!on) ticksPerDivision_ = true;
    UpdateDivisionCaption();
  });
  connect(divisions_, &QPushButton::clicked, this, [this] {
    ticksPerDivision_ = !ticksPerDivision_;
    UpdateDivisionCaption();
  });
  connect(showScale_, &QCheckBox::clicked, this, [this](bool on) {
    display_->setVisible(on);
    // Turning the scale on by hand starts with Fixed decimal; loading an axis does not pass here
    // and keeps its own format.
    if (on) format_->setCurrentIndex(1);
  });
  connect(format_, &QComboBox::currentIndexChanged, this, [this](int i) { digits_->setEnabled(i != 0); });

  // opening: the first curve's ranges are kept for moving the items at OK
  if (!plot_.Curves.empty()) {
    const TPlotCurve& first = plot_.Curves.front();
    oldXMin_ = first.XMin;
    oldXMax_ = first.XMax;
    oldYMin_ = first.YMin;
    oldYMax_ = first.YMax;
    oldXLog_ = first.XLog != 0 ? 1 : 0;
    oldYLog_ = first.YLog != 0 ? 1 : 0;
  }
  axisButtons_[3]->setEnabled(plots::HasRightAxis(plot_));
  axisButtons_[0]->setEnabled(plots::AxisOwnerCurve(plot_, 0) != nullptr);
  // An axis that no curve owns cannot be loaded, so the dialog opens on the lower x-axis instead.
  // This has to come before SetDefaults, which loads axis_.
  if (plots::AxisOwnerCurve(plot_, axis_) == nullptr) axis_ = 1;
  SetDefaults();
}

void TModAxisDlg::UpdateDivisionCaption() {
  divisions_->setText(ticksPerDivision_ ? QStringLiteral("# Ticks/Division") : QStringLiteral("# Grids/Division"));
}

// Linear and log axes use different controls in the same grid. Hidden ones keep their contents,
// and Entries still reads them.
void TModAxisDlg::ShowLogControls(bool log) {
  zeroLine_->setVisible(!log);
  interval_->setVisible(!log);
  intervalLabel_->setVisible(!log);
  divisions_->setVisible(!log);
  minor_->setVisible(!log);
  everyDigit_->setVisible(log);
}

void TModAxisDlg::SetDefaults() {
  TAxisEntries e;
  axisButtons_[axis_]->setChecked(true);
  // On failure the controls keep what they showed, and only the axis button has changed.
  if (!plots::LoadAxisEntries(plot_, axis_, e)) {
    RateLimitedBeep();
    return;
  }
  auto_->setChecked(e.AutoScale);
  min_->setText(platform::FromWindows1252(e.Minimum));
  max_->setText(platform::FromWindows1252(e.Maximum));
  interval_->setText(platform::FromWindows1252(e.Interval));
  // The texts just loaded are not the user's edits, so both flags start again for each axis.
  minEdited_ = maxEdited_ = false;
  // For the upper x-axis the box is left as it was and the loaded value is not shown.
  if (axis_ != 0) everyDigit_->setChecked(e.EveryDigit);
  (e.Log ? log_ : linear_)->setChecked(true);
  ShowLogControls(e.Log);
  ticksPerDivision_ = e.TicksPerDivision;
  grid_->setChecked(e.Grid);
  // Set directly because the grid box's handler does not run when its state is unchanged; the
  // caption below is refreshed for the same reason.
  divisions_->setEnabled(e.Grid);
  UpdateDivisionCaption();
  zeroLine_->setChecked(e.ZeroLine);
  minor_->setText(platform::FromWindows1252(e.MinorDivisions));
  showScale_->setChecked(e.ShowScale);
  display_->setVisible(e.ShowScale);
  // A is Automatic, F Fixed decimal, and any other letter shows as Exponential; Entries turns the
  // index back into A, F or E.
  format_->setCurrentIndex(e.FormatLetter == 'A' ? 0 : e.FormatLetter == 'F' ? 1 : 2);
  // Stored values are brought into the list's range, so 12 digits would show as 9.
  digits_->setCurrentIndex(std::clamp(e.Digits, 0, 9));
  digits_->setEnabled(e.FormatLetter != 'A');
  font_->setCurrentIndex(std::clamp(e.Font, 0, font_->count() - 1));
  size_->setText(platform::FromWindows1252(e.Size));
  bold_->setChecked(e.Bold);
  italic_->setChecked(e.Italic);
  color_->setCurrentIndex(std::clamp(e.Color, 0, color_->count() - 1));
  // For curve kind 5 these controls are hidden. This must follow ShowLogControls, which would
  // otherwise show some of them again.
  if (!plot_.Curves.empty() && plot_.Curves.front().Kind == 5)
    for (QWidget* w : std::initializer_list<QWidget*>{linear_, log_, grid_, zeroLine_, divisions_, minor_}) w->hide();
  for (QLineEdit* ed : {min_, max_, interval_}) ed->setEnabled(!e.AutoScale);
  // Removes marks left by an earlier refusal, since the fields now hold freshly loaded values.
  for (QLineEdit* ed : {min_, max_, interval_, minor_, size_}) Unmark(ed);
}

// The reverse of SetDefaults. Numbers are passed on as typed text; nothing is checked here,
// because ApplyAxisEntries decides what it accepts.
TAxisEntries TModAxisDlg::Entries() const {
  TAxisEntries e;
  e.AutoScale = auto_->isChecked();
  e.Minimum = TextOf(min_);
  e.Maximum = TextOf(max_);
  e.Interval = TextOf(interval_);
  e.MinimumEdited = minEdited_;
  e.MaximumEdited = maxEdited_;
  e.Log = log_->isChecked();
  e.EveryDigit = everyDigit_->isChecked();
  e.Grid = grid_->isChecked();
  e.ZeroLine = zeroLine_->isChecked();
  e.MinorDivisions = TextOf(minor_);
  e.TicksPerDivision = ticksPerDivision_;
  e.ShowScale = showScale_->isChecked();
  e.FormatLetter = format_->currentIndex() == 0 ? 'A' : format_->currentIndex() == 1 ? 'F' : 'E';
  e.Digits = digits_->currentIndex();
  e.Font = font_->currentIndex();
  e.Size = TextOf(size_);
  e.Bold = bold_->isChecked();
  e.Italic = italic_->isChecked();
  e.Color = color_->currentIndex();
  return e;
}

void TModAxisDlg::MarkRefused(TAxisField field) {
  switch (field) {
    // The namespace is needed: this method has the same name as the helper and hides it, so a
    // plain call would not find the version that takes an edit box.
    case TAxisField::Minimum: plot_dialogs::MarkRefused(min_); break;
    case TAxisField::Maximum: plot_dialogs::MarkRefused(max_); break;
    case TAxisField::Interval: plot_dialogs::MarkRefused(interval_); break;
    case TAxisField::MinorDivisions: plot_dialogs::MarkRefused(minor_); break;
    case TAxisField::Size: plot_dialogs::MarkRefused(size_); break;
    case TAxisField::None: break;
  }
}

// Writes the controls into plot_ for the current axis. A refusal marks the field, leaves its name
// in refused_ and returns false, and callers must then stay on this axis. Only OK passes record as
// true, so a macro line is written for the axis shown at that moment.
bool TModAxisDlg::Apply(bool record) {
  const TAxisEntries e = Entries();
  refused_ = plots::ApplyAxisEntries(plot_, axis_, e);
  if (refused_ != TAxisField::None) {
    MarkRefused(refused_);
    return false;
  }
  if (record && RecordingMacro) RecordMacroLine(plots::ModifyAxisMacroLine(plot_, axis_, plotNumber_, e));
  return true;
}

bool TModAxisDlg::SwitchAxis(int axis) {
  // The current axis counts as success with nothing to do, and a number outside 0 to 3 as failure;
  // the test also guards the later use of the number.
  if (axis < 0 || axis > 3 || axis == axis_) return axis == axis_;
  // The entries must be stored before SetDefaults overwrites the controls. They stay in plot_ even
  // when the new axis turns out to have no owner curve below.
  if (!Apply(false)) return false;
  if (plots::AxisOwnerCurve(plot_, axis) == nullptr) {
    RateLimitedBeep();
    axisButtons_[axis_]->setChecked(true);
    return false;
  }
  // Must change before SetDefaults, which loads whatever axis_ names.
  axis_ = axis;
  SetDefaults();
  return true;
}

void TModAxisDlg::OKBtnClick() {
  if (!Apply(true)) return;
  // Runs after Apply, when plot_ holds the new scales, and is given the ranges kept at opening, so
  // one call covers the changes made on all axes visited.
  plots::MapItemsToScales(plot_, oldXMin_, oldXMax_, oldYMin_, oldYMax_, oldXLog_, oldYLog_);
  accept();
}

void TModAxisDlg::reject() {
  // Takes back everything, including axes already applied by SwitchAxis. Escape and the window's
  // close button also come through reject, so they restore the plot as well.
  plot_ = backup_;
  refused_ = TAxisField::None;
  QDialog::reject();
}

}  // namespace qor::plot_dialogs
