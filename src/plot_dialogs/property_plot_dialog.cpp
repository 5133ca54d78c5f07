/*
 * Runs the dialog that picks a substance, a plot kind and up to two families of six lines, then
 * builds the plot. A change of substance, kind or reference state goes through ListBox1Click,
 * which asks PropertyPlotDefaults for captions, units and values and refills the controls;
 * filling_ keeps the signal handlers quiet meanwhile. On OK the controls are copied into a form,
 * checked by ReadPropertyPlotForm and drawn by BuildPropertyPlot, and the result joins the shared
 * PlotList. A refusal or failure leaves the dialog open. The PropPlot settings carry the choices
 * from one opening to the next.
 */
#include "plot_dialogs/property_plot_dialog.h"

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
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "commands/program_mode.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/property_caches.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_reset.h"
#include "core/substance_table.h"
#include "platform/text_codec.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {

namespace {

// The table and plot code keep text as Windows-1252 bytes while the controls hold QString, so text
// crosses between them through this pair.
QString Q(const std::string& s) { return platform::FromWindows1252(s); }
std::string S(const QString& s) { return platform::ToWindows1252(s); }

// For a text that is empty or all blanks, find_first_not_of gives npos and the erase removes
// everything, so the result is empty. Callers use that as the test for a blank field.
std::string LeftTrimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

}  // namespace

// Builds the controls and connects them but loads no data; FormActivate does that on the first
// show. Line controls are kept by tag: 1 to 6 for the first family, 11 to 16 for the second, with
// 7 to 10 unused.
TPropPlotDlg::TPropPlotDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Property Plot Information"));
  setObjectName(QStringLiteral("PropPlotDlg"));
  auto* top = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->setMinimumWidth(150);
  left->addWidget(list_, 1);
  fluidInfo_ = new QPushButton(QStringLiteral("Fluid Info"), this);
  fluidInfo_->setObjectName(QStringLiteral("FluidInfo"));
  left->addWidget(fluidInfo_);
  referenceBox_ = new QGroupBox(QStringLiteral("Reference"), this);
  referenceList_ = new QComboBox(referenceBox_);
  referenceList_->setObjectName(QStringLiteral("ReferenceList"));
  referenceList_->addItems({QStringLiteral("DFT"), QStringLiteral("NBP"), QStringLiteral("ASH"), QStringLiteral("IIR")});
  (new QVBoxLayout(referenceBox_))->addWidget(referenceList_);
  left->addWidget(referenceBox_);
  top->addLayout(left);

  auto* right = new QVBoxLayout;
  typeGroup_ = new QGroupBox(QStringLiteral("Type"), this);
  auto* typeLayout = new QGridLayout(typeGroup_);
  // Both tables are indexed by plot kind. The empty entry holds the place of the psychrometric
  // kind, which gets no button because the substance decides it.
  const char* const captions[] = {"T - s", "T - v", "P - v", "P - h", "", "h - s", "T - h"};
  const char* const names[] = {"TSB", "TVB", "PVB", "PHB", "", "HSB", "THB"};
  int place = 0;
  for (int k = 0; k <= PlotTh; ++k) {
    if (k == PlotPsychrometric) continue;
    auto* b = new QRadioButton(QString::fromLatin1(captions[k]), typeGroup_);
    b->setObjectName(QString::fromLatin1(names[k]));
    types_[static_cast<std::size_t>(k)] = b;
    // Fills columns downwards, three buttons each: T - s, T - v and P - v in column 0, then P - h,
    // h - s and T - h in column 1. place counts buttons rather than kinds, so the skipped kind
    // leaves no gap.
    typeLayout->addWidget(b, place % 3, place / 3);
    ++place;
    connect(b, &QRadioButton::toggled, this, [this, k](bool on) {
      // A change of kind toggles two buttons, one off and one on; only the one going on acts.
      // filling_ stops the setChecked calls in ListBox1Click from coming back here.
      if (on && !filling_) SetPlotKind(k);
    });
  }
  right->addWidget(typeGroup_);

  // Makes one family of six rows, each a check box, a value and its units. group is a reference to
  // the member, so the call also sets group1_ or group2_. The inner connection captures t by value
  // because it outlives this constructor.
  const auto family = [&](QGroupBox*& group, int firstTag, const char* name) {
    group = new QGroupBox(QStringLiteral("[X] Include lines of "), this);
    group->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(group);
    for (int t = firstTag; t < firstTag + 6; ++t) {
      auto* box = new QCheckBox(group);
      auto* edit = new QLineEdit(group);
      auto* units = new QLabel(group);
      box->setObjectName(QStringLiteral("CheckBox%1").arg(t));
      edit->setObjectName(QStringLiteral("Edit%1").arg(t));
      edit->setMaximumWidth(90);
      boxes_[static_cast<std::size_t>(t)] = box;
      edits_[static_cast<std::size_t>(t)] = edit;
      units_[static_cast<std::size_t>(t)] = units;
      const int r = t - firstTag;
      grid->addWidget(box, r, 0);
      grid->addWidget(edit, r, 1);
      grid->addWidget(units, r, 2);
      edit->installEventFilter(this);
      // Leaving a field blank switches its line off. editingFinished comes only from the user's
      // editing, not from setText, so code that fills a field must set the box itself.
      connect(edit, &QLineEdit::editingFinished, this, [this, t] {
        if (LeftTrimmed(S(edits_[static_cast<std::size_t>(t)]->text())).empty())
          boxes_[static_cast<std::size_t>(t)]->setChecked(false);
      });
    }
    group->installEventFilter(this);
  };
  auto* families = new QHBoxLayout;
  family(group1_, 1, "GroupBox1");
  family(group2_, 11, "GroupBox2");
  families->addWidget(group1_);
  families->addWidget(group2_);
  right->addLayout(families);

  quality_ = new QCheckBox(QStringLiteral("Show lines of constant quality"), this);
  quality_->setObjectName(QStringLiteral("doQualityB"));
  connect(quality_, &QCheckBox::toggled, this, [this](bool on) {
    // Only a user's click for substance class 2 changes the shared setting. Class 3 shows the box
    // checked without that being a stored choice.
    if (!filling_ && substanceClass_ == 2) PropPlotQualityLines = on;
  });
  right->addWidget(quality_);

  auto* chart = new QHBoxLayout;
  pressureGroup_ = new QGroupBox(QStringLiteral("Pressure"), this);
  auto* pl = new QHBoxLayout(pressureGroup_);
  pressure_ = new QLineEdit(pressureGroup_);
  pressure_->setObjectName(QStringLiteral("PressureV"));
  pressureUnits_ = new QLabel(pressureGroup_);
  pl->addWidget(pressure_);
  pl->addWidget(pressureUnits_);
  temperatureGroup_ = new QGroupBox(QStringLiteral("Temperature"), this);
  auto* tl = new QHBoxLayout(temperatureGroup_);
  tLow_ = new QLineEdit(temperatureGroup_);
  tLow_->setObjectName(QStringLiteral("TLowEB"));
  tHigh_ = new QLineEdit(temperatureGroup_);
  tHigh_->setObjectName(QStringLiteral("THighEB"));
  tUnits1_ = new QLabel(temperatureGroup_);
  tUnits2_ = new QLabel(temperatureGroup_);
  tl->addWidget(new QLabel(QStringLiteral("from"), temperatureGroup_));
  tl->addWidget(tLow_);
  tl->addWidget(tUnits1_);
  tl->addWidget(new QLabel(QStringLiteral("to"), temperatureGroup_));
  tl->addWidget(tHigh_);
  tl->addWidget(tUnits2_);
  chart->addWidget(pressureGroup_);
  chart->addWidget(temperatureGroup_);
  right->addLayout(chart);
  mollier_ = new QCheckBox(QStringLiteral("Mollier format"), this);
  mollier_->setObjectName(QStringLiteral("MollierCB"));
  right->addWidget(mollier_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  right->addWidget(buttons);
  top->addLayout(right);

  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The dialog closes only when OKBtnClick returns true; after a refusal it stays open with the
    // entries kept.
    if (OKBtnClick()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int) {
    if (!filling_) ListBox1Click();
  });
  connect(fluidInfo_, &QPushButton::clicked, this, [this] { FluidInfoClick(); });
  // activated is sent for a user's choice only, so the setCurrentIndex call in ListBox1Click does
  // not discard the compiled problem.
  connect(referenceList_, &QComboBox::activated, this, [this](int index) { ReferenceChanged(index); });
}

// Gives nullptr for a kind out of range, and the psychrometric kind has no button either, so
// callers must test the result.
QRadioButton* TPropPlotDlg::TypeButton(int plotKind) const {
  return plotKind >= 0 && plotKind <= PlotTh ? types_[static_cast<std::size_t>(plotKind)] : nullptr;
}
// Takes the tag, not a row: the third line of the second family is tag 13. Tags 7 to 10 pass the
// range test but have no control, so test for nullptr.
QCheckBox* TPropPlotDlg::LineBox(int tag) const {
  return tag >= 1 && tag <= 16 ? boxes_[static_cast<std::size_t>(tag)] : nullptr;
}
QLineEdit* TPropPlotDlg::LineEdit(int tag) const {
  return tag >= 1 && tag <= 16 ? edits_[static_cast<std::size_t>(tag)] : nullptr;
}
QLabel* TPropPlotDlg::LineUnits(int tag) const {
  return tag >= 1 && tag <= 16 ? units_[static_cast<std::size_t>(tag)] : nullptr;
}

// List rows count from 0 and ranks from 1, so list row 4 is rank 5. The result is a row of
// SubstanceTable; callers treat 0 or less as no substance.
int TPropPlotDlg::CurrentRow() const { return SubstanceRowOfRank(list_->currentRow() + 1); }

void TPropPlotDlg::showEvent(QShowEvent* event) {
  // Loads the data once. Later shows of the same dialog keep what the user entered.
  if (!activated_) FormActivate();
  QDialog::showEvent(event);
}

// Fills the list by rank, restores the remembered substance and kind, loads their defaults and
// last puts back the remembered lines. That order matters, since ListBox1Click overwrites the line
// fields.
void TPropPlotDlg::FormActivate() {
  activated_ = true;
  filling_ = true;
  list_->clear();
  for (std::int32_t n = 1; n <= SubstanceCount; ++n) {
    const std::int32_t row = SubstanceRowOfRank(n);
    list_->addItem(Q(row > 0 ? SubstanceTable[static_cast<std::size_t>(row)].Name : std::string()));
  }
  // A negative or outdated selection falls back to the first substance.
  list_->setCurrentRow(PropPlotSelection >= 0 && PropPlotSelection < list_->count() ? PropPlotSelection : 0);
  plotKind_ = PropPlotType <= PlotTh ? static_cast<int>(PropPlotType) : static_cast<int>(PlotTs);
  if (QRadioButton* b = TypeButton(plotKind_)) b->setChecked(true);
  filling_ = false;
  // The row change above was ignored because filling_ was set, so the defaults are loaded here by
  // hand, once, with both substance and kind known.
  ListBox1Click();
  // A negative selection means there is nothing remembered, and the defaults just loaded stay.
  if (PropPlotSelection >= 0) {
    for (int box = 1; box <= 6; ++box) {
      const bool on = PropPlotLines1On[static_cast<std::size_t>(box - 1)] != 0;
      boxes_[static_cast<std::size_t>(box)]->setChecked(on);
      edits_[static_cast<std::size_t>(box)]->setText(on ? Q(PropPlotLines1[static_cast<std::size_t>(box - 1)]) : QString());
      const bool on2 = PropPlotLines2On[static_cast<std::size_t>(box)] != 0;
      boxes_[static_cast<std::size_t>(box + 10)]->setChecked(on2);
      edits_[static_cast<std::size_t>(box + 10)]->setText(on2 ? Q(PropPlotLines2[static_cast<std::size_t>(box)]) : QString());
    }
  }
}

// Reloads the defaults, so line values typed for the former kind are replaced. ListBox1Click may
// settle on another kind if the substance does not take this one.
void TPropPlotDlg::SetPlotKind(int kind) {
  plotKind_ = kind;
  ListBox1Click();
}

// Brings the whole dialog in line with the current substance and kind. It has two early ends: the
// placeholder row changes no control, and failed defaults leave the line fields and group
// visibility as they were.
void TPropPlotDlg::ListBox1Click() {
  selection_ = list_->currentRow();
  const int row = CurrentRow();
  const TPropertyPlotDefaults d = PropertyPlotDefaults(row, plotKind_);
  if (d.SubstanceClass == 0) return;  // the placeholder row leaves everything as it was
  // From here to the reset below, setChecked must not reach SetPlotKind, which would call this
  // method again, or the quality setting.
  filling_ = true;
  substanceClass_ = d.SubstanceClass;
  // The defaults may answer with another kind than asked for. The member takes it, so that the
  // button, the form and the macro agree.
  plotKind_ = d.PlotKind;
  if (QRadioButton* b = TypeButton(plotKind_)) b->setChecked(true);
  types_[PlotTh]->setEnabled(d.ThAllowed);
  quality_->setVisible(d.QualityShown);
  if (d.QualityShown) {
    quality_->setText(Q(d.QualityCaption));
    quality_->setChecked(substanceClass_ == 3 ? true : PropPlotQualityLines);
  }
  referenceBox_->setVisible(d.ReferenceShown);
  // The list has four entries, 0 to 3; the clamp keeps a stored option outside them from clearing
  // the selection.
  if (d.ReferenceShown) referenceList_->setCurrentIndex(std::clamp(d.ReferenceOption, 0, 3));
  filling_ = false;
  if (!d.Ok) {
    RateLimitedBeep();
    // The failure has been signalled by the beep, so the error is cleared and does not surface in
    // a later operation.
    ErrorNumber = 0;
    return;
  }
  // A psychrometric plot swaps the type buttons for the pressure, temperature range and Mollier
  // controls.
  const bool psy = plotKind_ == PlotPsychrometric;
  typeGroup_->setVisible(!psy);
  pressureGroup_->setVisible(psy);
  temperatureGroup_->setVisible(psy);
  mollier_->setVisible(psy);
  group2_->setVisible(d.SecondFamilyShown);
  if (psy) {
    pressureUnits_->setText(Q(d.PressureUnits));
    tUnits1_->setText(Q(d.TemperatureUnits));
    tUnits2_->setText(Q(d.TemperatureUnits));
    tLow_->setText(Q(d.TLowText));
    tHigh_->setText(Q(d.THighText));
    pressure_->setText(Q(d.PressureText));
  }
  for (int i = 0; i < 6; ++i) {
    const auto t1 = static_cast<std::size_t>(i + 1), t2 = static_cast<std::size_t>(i + 11);
    boxes_[t1]->setText(Q(d.FirstCaption));
    units_[t1]->setText(Q(d.FirstUnits));
    boxes_[t2]->setText(Q(d.SecondCaption));
    units_[t2]->setText(Q(d.SecondUnits));
    const std::string& v1 = d.FirstTexts[static_cast<std::size_t>(i)];
    edits_[t1]->setText(Q(v1));
    boxes_[t1]->setChecked(!v1.empty());
    const std::string& v2 = d.SecondTexts[static_cast<std::size_t>(i)];
    edits_[t2]->setText(Q(v2));
    boxes_[t2]->setChecked(!v2.empty());
  }
}

void TPropPlotDlg::CaptionClick(int familyNumber, int y) {
  // Only the top strip of the group box, where the caption stands, acts as the switch.
  if (y > 10) return;
  const int first = familyNumber == 1 ? 1 : 11;
  int found = 0;
  for (int t = first; t < first + 6 && found == 0; ++t)
    if (!LeftTrimmed(S(edits_[static_cast<std::size_t>(t)]->text())).empty()) found = t;
  if (found == 0) return;
  const bool c = boxes_[static_cast<std::size_t>(found)]->isChecked();
  for (int t = first; t < first + 6; ++t) {
    const bool filled = !LeftTrimmed(S(edits_[static_cast<std::size_t>(t)]->text())).empty();
    boxes_[static_cast<std::size_t>(t)]->setChecked(filled && !c);
  }
  QGroupBox* group = familyNumber == 1 ? group1_ : group2_;
  QString title = group->title();
  // Position 1 is the character between the brackets, so titles must keep starting with a
  // bracketed mark.
  if (title.size() >= 2) title[1] = c ? QChar(' ') : QChar('X');
  group->setTitle(title);
}

// Handles presses on the group captions and on the value fields, where a press checks the line's
// box so that a value can be typed straight away. The event is still passed on, so the field gets
// its focus and cursor.
bool TPropPlotDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == group1_ || watched == group2_) {
      CaptionClick(watched == group1_ ? 1 : 2, static_cast<int>(mouse->position().y()));
    } else {
      for (int t = 1; t <= 16; ++t)
        if (edits_[static_cast<std::size_t>(t)] != nullptr && watched == edits_[static_cast<std::size_t>(t)])
          boxes_[static_cast<std::size_t>(t)]->setChecked(true);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Marks an entry as refused and selects its text for retyping. It does not close the dialog,
// unlike QDialog::reject, which differs only in its capital.
void TPropPlotDlg::Reject(QLineEdit* edit) {
  refused_ = edit;
  edit->setFocus();
  edit->selectAll();
  RateLimitedBeep();
}

void TPropPlotDlg::FluidInfoClick() {
  if (selection_ < 0 || selection_ > SubstanceCount) return;
  const int row = SubstanceRowOfRank(selection_ + 1);
  if (row <= 0) return;
  // The sign chooses the source. A negative number counts from 1 into FluidInfoFiles, so -3 shows
  // entry 2; if the list is shorter, nothing is shown. Otherwise the text is written by
  // FluidInfoText.
  const std::int32_t help = SubstanceTable[static_cast<std::size_t>(row)].HelpContext;
  if (help < 0) {
    // the description line of a user property file
    const auto k = static_cast<std::size_t>(-help);
    if (FluidInfoFiles.size() >= k) ShowMessageBox(FluidInfoFiles[k - 1], MsgInfo, false);
    return;
  }
  // the fluid's information page, written from its property routines
  ShowMessageBox(FluidInfoText(row), MsgInfo, false);
}

// Applies to substances of kind -2 only. The new state is stored before the defaults are asked for
// again, because the proposed line values depend on it.
void TPropPlotDlg::ReferenceChanged(int index) {
  const int row = CurrentRow();
  if (row <= 0 || SubstanceTable[static_cast<std::size_t>(row)].Kind != -2) return;
  // property values change with the reference state: the compiled problem is discarded
  ClearCompiledEquations();
  SubstanceTable[static_cast<std::size_t>(row)].ReferenceState = static_cast<std::uint8_t>(std::clamp(index, 0, 3));
  ClearHelmholtzState();
  ListBox1Click();
}

// Copies the controls as they stand, without checking them. Form index i is tag i + 1 in the first
// family and i + 11 in the second, so SecondOn[0] is box 11.
TPropertyPlotForm TPropPlotDlg::Form() const {
  TPropertyPlotForm form;
  form.Selection = list_->currentRow();
  form.Row = CurrentRow();
  form.PlotKind = plotKind_;
  for (std::size_t i = 0; i < 6; ++i) {
    form.FirstOn[i] = boxes_[i + 1]->isChecked();
    form.FirstTexts[i] = S(edits_[i + 1]->text());
    form.SecondOn[i] = boxes_[i + 11]->isChecked();
    form.SecondTexts[i] = S(edits_[i + 11]->text());
  }
  // isVisibleTo tells whether the group would show along with the dialog, so the answer holds even
  // when the dialog itself is not on the screen; isVisible would then be false.
  form.SecondFamilyShown = group2_->isVisibleTo(this);
  form.QualityShown = quality_->isVisibleTo(this);
  form.QualityChecked = quality_->isChecked();
  form.PressureText = S(pressure_->text());
  form.TLowText = S(tLow_->text());
  form.THighText = S(tHigh_->text());
  form.Mollier = mollier_->isChecked();
  return form;
}

// Returns true only when the dialog may close. The shared plot list and the remembered form are
// touched after the checks and the build have passed, so a refused attempt adds no plot.
bool TPropPlotDlg::OKBtnClick() {
  refused_ = nullptr;
  selection_ = list_->currentRow();
  const int row = CurrentRow();
  if (row <= 0) {
    RateLimitedBeep();
    return false;
  }
  TPropertyPlotForm form = Form();
  const TPropertyPlotReading reading = ReadPropertyPlotForm(form);
  if (!reading.Ok) {
    // The three chart fields have codes of their own; other codes are taken as line tags, for
    // which LineEdit gives nullptr when out of range.
    QLineEdit* edit = reading.RefusedField == PropertyFieldPressure ? pressure_
                      : reading.RefusedField == PropertyFieldTLow   ? tLow_
                      : reading.RefusedField == PropertyFieldTHigh  ? tHigh_
                                                                    : LineEdit(reading.RefusedField);
    // a first-family value is refused quietly while a macro plays; the other fields always
    const bool firstFamily = reading.RefusedField >= 1 && reading.RefusedField <= 6;
    if (edit != nullptr && !(firstFamily && (MacroWindowRunning || commands::ProgramMode().Silent))) Reject(edit);
    return false;
  }
  TPropertyPlotMacro macro;
  macro.Substance = SubstanceTable[static_cast<std::size_t>(row)].Name;
  macro.PlotKind = plotKind_;
  macro.FirstTexts = reading.FirstTexts;
  macro.SecondTexts = reading.SecondTexts;
  // The shared setting may be on from another substance, so it counts only while the box is shown.
  macro.QualityLines = PropPlotQualityLines && form.QualityShown;
  if (plotKind_ == PlotPsychrometric) {
    macro.PressureText = form.PressureText;
    macro.Mollier = form.Mollier;
  }

  TPropertyPlotResult result = BuildPropertyPlot(reading.Choice);
  // These numbers run from 1 within the second family: 2 clears box 12 and SecondOn[1]. The form
  // is corrected too, because it is what gets remembered below.
  for (std::int32_t box : result.UncheckedSecond) {
    boxes_[static_cast<std::size_t>(box + 10)]->setChecked(false);
    form.SecondOn[static_cast<std::size_t>(box - 1)] = false;
  }
  if (result.ObjectFailed) {
    // An error left by the property routines says more than the general message, so it is shown
    // when there is one.
    if (HasError())
      ShowPendingError();
    else
      ShowMessageBox("The property routines of " + macro.Substance + " draw no property plot of this kind.",
                     MsgError, true);
    return false;
  }
  // Lines were asked for but nothing was drawn, so the dialog stays open for other values. With no
  // lines asked for, an unmade plot is no failure and the dialog closes.
  if (!result.Made && result.LinesAsked > 0) {
    ShowMessageBox("None of the lines asked for could be drawn for " + macro.Substance +
                       ": the property routines returned no points. Check the line values.",
                   MsgInfo, true);
    return false;
  }
  if (result.Made) {
    // The plot is moved out here, so result.Plot must not be read afterwards; the other members of
    // result are still used below.
    PlotList.push_back(std::move(result.Plot));
    PlotCount = static_cast<std::int32_t>(PlotList.size());
    // Plot numbers count from 1, so the new last plot has the number PlotCount. The copy keeps
    // that number for SelectPlot whatever SyncTabs does to the current one.
    const std::int32_t made = PlotCount;
    CurrentPlotNumber = made;
    ProblemUnchanged = false;
    if (plots::TPlotForm* window = plots::PlotWindow()) {
      window->SyncTabs();  // keeps the tab shown before; the new plot is shown next
      window->SelectPlot(made);
      window->ShowWindow();
    }
  }
  // Remember the dialog for the next time.
  RememberPropertyPlotForm(form);
  // Only a plot really made is recorded, so playing the macro does not repeat an empty attempt.
  if (result.Made) RecordMacroLine(PropertyPlotMacroLine(macro));
  // lines asked for that lie outside the fluid's range are named (a run without a person logs it)
  if (const std::string undrawn = UndrawnPropertyPlotLinesMessage(result, form, macro.Substance); !undrawn.empty())
    ShowListingBox(undrawn, MsgInfo, true);
  return true;
}

// Checks for an empty substance table first, since the dialog would open with nothing to choose.
// The dialog lives on the stack and is gone on return; the plot survives in PlotList.
void RunPropertyPlotDialog(QWidget* parent) {
  if (SubstanceCount <= 0) {
    ShowMessageBox("There is no substance to plot: the substance table is empty.", MsgInfo, true);
    return;
  }
  TPropPlotDlg dialog(parent);
  results::ShowModalDialog(dialog);
}

}  // namespace qor::plot_dialogs
