// The Format Selected Variables dialog.
#include "results/format_dialog.h"

#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cstdlib>

#include "core/display_attributes.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/settings.h"
#include "platform/text_codec.h"
#include "window_kit/modal_dialog.h"

namespace qor::results {
namespace {

// Written into an equation's UnitCheckResult to replace the previous result once units or formats
// may have changed.
constexpr std::int16_t PendingUnitCheck = -9;

QColor ToQColor(TRgb c) { return QColor(c.Red, c.Green, c.Blue); }

QLabel* MakePanel(QWidget* parent, int x, int y, int width) {
  auto* panel = new QLabel(parent);
  panel->setGeometry(x, y, width, 19);
  panel->setFrameStyle(QFrame::Box | QFrame::Plain);
  panel->setLineWidth(1);
  panel->setAlignment(Qt::AlignCenter);
  panel->setAutoFillBackground(true);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, Qt::white);
  panel->setPalette(p);
  return panel;
}

// A panel enabled in black or disabled in gray.
void SetPanelState(QWidget* panel, bool enabled) {
  panel->setEnabled(enabled);
  QPalette p = panel->palette();
  p.setColor(QPalette::WindowText, enabled ? QColor(Qt::black) : QColor(Qt::gray));
  panel->setPalette(p);
}

// Item i shows palette entry i, so the box's current index is itself the colour number that goes
// into the display format code. The palette function is called for 0 to 9.
QComboBox* MakeColourBox(QWidget* parent, int x, int y, TRgb (*palette)(std::int32_t)) {
  auto* box = new QComboBox(parent);
  box->setGeometry(x, y, 37, 20);
  for (int i = 0; i < 10; ++i) {
    QPixmap swatch(16, 12);
    swatch.fill(ToQColor(palette(i)));
    QPainter painter(&swatch);
    painter.setPen(Qt::white);
    painter.drawRect(0, 0, 15, 11);
    // The painter must let go of the pixmap before the icon is made from it.
    painter.end();
    box->addItem(QIcon(swatch), QString::number(i));
  }
  return box;
}

void SetUnitCheckPending(TEquationRecord* first) {
  for (TEquationRecord* e = first; e != nullptr; e = e->Next.get()) e->UnitCheckResult = PendingUnitCheck;
}

// The cut comes after the conversion, because MaxNameLength limits the stored single-byte text and
// not the QString.
std::string UnitsText(const QString& text) { return platform::ToWindows1252(text).substr(0, MaxNameLength); }

}  // namespace

// The undo list is held by reference and belongs to the caller, so it must outlive the dialog. The
// constructor only builds the controls; the target fields (Unit, VarIndex, RoutineNo, LocalVar)
// are set afterwards and read by FormActivate.
TFormatSolnDlg::TFormatSolnDlg(QWidget* parent, TFormatUndoList& undo) : QDialog(parent), undo_(undo) {
  setWindowTitle(QStringLiteral("Format Selected Variables"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(295, 146);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  font.setBold(true);
  setFont(font);

  GroupBox = new QGroupBox(this);
  GroupBox->setGeometry(8, 4, 279, 100);
  FormatLabel = new QLabel(QStringLiteral("Format:"), GroupBox);
  FormatLabel->setGeometry(8, 14, 44, 19);
  Stylebox = MakePanel(GroupBox, 54, 14, 95);
  DigitBox = MakePanel(GroupBox, 152, 14, 22);
  ComplexStyleBox = MakePanel(GroupBox, 178, 14, 83);
  auto* hiliteLabel = new QLabel(QStringLiteral("Hilite:"), GroupBox);
  hiliteLabel->setGeometry(8, 42, 44, 19);
  HiliteBox = MakePanel(GroupBox, 54, 42, 65);
  auto* fgLabel = new QLabel(QStringLiteral("FG:"), GroupBox);
  fgLabel->setGeometry(126, 42, 20, 19);
  FColorBox = MakeColourBox(GroupBox, 146, 42, SolutionTextColor);
  auto* bgLabel = new QLabel(QStringLiteral("BG:"), GroupBox);
  bgLabel->setGeometry(190, 42, 22, 19);
  BColorBox = MakeColourBox(GroupBox, 212, 42, SolutionBackColor);
  auto* unitsLabel = new QLabel(QStringLiteral("Units:"), GroupBox);
  unitsLabel->setGeometry(8, 70, 44, 19);
  Unitstr = new QLineEdit(GroupBox);
  Unitstr->setGeometry(54, 70, 217, 21);
  Unitstr->setMaxLength(static_cast<int>(MaxNameLength));

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setGeometry(56, 113, 75, 25);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(164, 113, 75, 25);

  // Each menu action carries its value as data. The handlers and CheckCurrent go by that value and
  // not by position, so entries can be reordered, as Hidden is, which stands last here but first
  // in Update's table of names.
  StylePopUp = new QMenu(this);
  StylePopUp->addAction(QStringLiteral("Auto format"))->setData(StyleAutomatic);
  StylePopUp->addAction(QStringLiteral("&Fixed decimal"))->setData(StyleFixed);
  StylePopUp->addAction(QStringLiteral("&Exponential"))->setData(StyleExponential);
  DigitPopUp = new QMenu(this);
  for (int d = 0; d <= 9; ++d) DigitPopUp->addAction(QString::number(d))->setData(d);
  HilitePopup = new QMenu(this);
  HilitePopup->addAction(QStringLiteral("Normal"))->setData(HighlightNormal);
  HilitePopup->addAction(QStringLiteral("Underline"))->setData(HighlightUnderline);
  HilitePopup->addAction(QStringLiteral("Bold"))->setData(HighlightBold);
  HilitePopup->addAction(QStringLiteral("Box"))->setData(HighlightBox);
  HilitePopup->addSeparator();
  HilitePopup->addAction(QStringLiteral("Hidden"))->setData(HighlightHidden);
  ComplexStylePopUp = new QMenu(this);
  ComplexStylePopUp->addAction(QStringLiteral("Rectangular"))->setData(ComplexRectangular);
  ComplexStylePopUp->addAction(QStringLiteral("Polar (degrees)"))->setData(ComplexPolarDegrees);
  ComplexStylePopUp->addAction(QStringLiteral("Polar (radians)"))->setData(ComplexPolarRadians);
  for (QMenu* menu : {StylePopUp, DigitPopUp, HilitePopup, ComplexStylePopUp})
    for (QAction* action : menu->actions()) action->setCheckable(!action->isSeparator());

  connect(StylePopUp, &QMenu::aboutToShow, this, [this] { CheckCurrent(StylePopUp, Style); });
  connect(DigitPopUp, &QMenu::aboutToShow, this, [this] { CheckCurrent(DigitPopUp, Digits); });
  connect(HilitePopup, &QMenu::aboutToShow, this, [this] { CheckCurrent(HilitePopup, Highlight); });
  connect(ComplexStylePopUp, &QMenu::aboutToShow, this, [this] { CheckCurrent(ComplexStylePopUp, ComplexStyle); });
  connect(StylePopUp, &QMenu::triggered, this,
          [this](QAction* a) { ChooseStyle(static_cast<std::uint8_t>(a->data().toInt())); });
  connect(DigitPopUp, &QMenu::triggered, this,
          [this](QAction* a) { ChooseDigits(static_cast<std::int16_t>(a->data().toInt())); });
  connect(HilitePopup, &QMenu::triggered, this, [this](QAction* a) { ChooseHighlight(a->data().toInt()); });
  connect(ComplexStylePopUp, &QMenu::triggered, this, [this](QAction* a) { ChooseComplexStyle(a->data().toInt()); });
  // Connected after the boxes were filled, so adding the items doesn't run these handlers. An
  // index of -1, meaning no selection, is taken as colour 0.
  connect(FColorBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    TextColour = i < 0 ? 0 : i;
    ShowExample();
  });
  connect(BColorBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    BackColour = i < 0 ? 0 : i;
    ShowExample();
  });
  connect(Unitstr, &QLineEdit::textEdited, this, [this] { ShowExample(); });
  connect(OKBtn, &QPushButton::clicked, this, &TFormatSolnDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // A QLabel has no click signal, so the panels act as drop-down buttons through eventFilter.
  for (QLabel* panel : {Stylebox, DigitBox, HiliteBox, ComplexStyleBox}) panel->installEventFilter(this);
}

void TFormatSolnDlg::showEvent(QShowEvent* event) {
  // OpenFormatDialog has already called FormActivate before the dialog is shown. Loading again
  // here would take the opening values a second time and discard what the controls hold, so the
  // flag allows it only when nobody has done it yet.
  if (!activated_) FormActivate();
  QDialog::showEvent(event);
}

// Loads the target into the controls and the state fields. A nonzero RoutineNo means a local
// variable of a routine, taken from LocalVar; zero means variable VarIndex of Unit, or of the main
// module when Unit is null. If the target is missing, it returns early and leaves the controls
// unloaded, and Apply makes the same test before it changes anything.
void TFormatSolnDlg::FormActivate() {
  activated_ = true;
  setProperty("helpContext", 170);
  if (RoutineNo != 0) {
    if (LocalVar == nullptr) return;
    Style = LocalVar->IsString != 0 ? static_cast<std::uint8_t>(StyleString) : LocalVar->Format.Style;
    Digits = LocalVar->Format.Digits;
    Unitstr->setText(platform::FromWindows1252(LocalVar->Units));
    UnpackDisplayFormatCode(LocalVar->DisplayFormatCode, TextColour, BackColour, Highlight, ComplexStyle);
    ComplexStyleBox->hide();
    // Locals are given the rectangular style whatever their code held, as the box to choose
    // another is hidden.
    ComplexStyle = ComplexRectangular;
    FColorBox->setCurrentIndex(TextColour);
    BColorBox->setCurrentIndex(BackColour);
    Update();
  } else {
    unit_ = Unit != nullptr ? Unit : MainModule;
    TVariableInfo* v = unit_ != nullptr ? unit_->Variable(VarIndex) : nullptr;
    if (v == nullptr) return;
    // a string variable has the string style, whatever its record was given
    Style = v->IsString != 0 ? static_cast<std::uint8_t>(StyleString) : v->Format.Style;
    Digits = v->Format.Digits;
    // The selection mark is taken off the clicked variable in its record, not just in a copy.
    // ApplyToVariables relies on this: it adds the clicked variable to the undo list by itself,
    // and one still marked would be listed twice.
    v->DisplayFormatCode = SelectedCode(v->DisplayFormatCode, false);
    UnpackDisplayFormatCode(v->DisplayFormatCode, TextColour, BackColour, Highlight, ComplexStyle);
    // The colour boxes report their selection into the state as they change.
    const std::int32_t text = TextColour, back = BackColour;
    FColorBox->setCurrentIndex(text);
    BColorBox->setCurrentIndex(back);
    TextColour = text;
    BackColour = back;
    // These three are the baseline for ApplyToVariables, which passes on to the other selected
    // variables only what differs from them. They must be taken before the user can change a
    // control.
    openingFormat_ = v->Format;
    openingUnits_ = v->Units;
    openingCode_ = v->DisplayFormatCode;
    Unitstr->setText(platform::FromWindows1252(v->Units));
    Update();
    if (!Preferences.ComplexMode()) {
      ComplexStyleBox->hide();
      ComplexStyle = ComplexRectangular;
    }
  }
  ShowExample();
  Unitstr->setFocus();
}

// Writes the state fields into the panels. It enables the style and digit panels by Style alone,
// without regard to a hidden highlight, so ShowExample has to run after it to settle what is
// greyed.
void TFormatSolnDlg::Update() {
  static const char* const Highlights[] = {"Hidden", "Normal", "Underline", "Bold", "Box"};
  // The names stand in the order of the highlight values 0 to 4. A value outside that range leaves
  // the panel's text as it was.
  if (Highlight >= 0 && Highlight <= 4) HiliteBox->setText(QString::fromLatin1(Highlights[Highlight]));
  switch (Style) {
    case StyleFixed:
      SetPanelState(Stylebox, true);
      Stylebox->setText(QStringLiteral("Fixed decimal"));
      SetPanelState(DigitBox, true);
      break;
    case StyleAutomatic:
      SetPanelState(Stylebox, true);
      Stylebox->setText(QStringLiteral("Auto format"));
      SetPanelState(DigitBox, false);
      break;
    case StyleString:
      Stylebox->setText(QStringLiteral("String Var"));
      SetPanelState(Stylebox, false);
      SetPanelState(DigitBox, false);
      break;
    default:
      SetPanelState(Stylebox, true);
      Stylebox->setText(QStringLiteral("Exponential"));
      SetPanelState(DigitBox, true);
      break;
  }
  DigitBox->setText(QString::number(Digits));
  static const char* const Complex[] = {"Rectangular", "Polar (deg)", "Polar (rad)"};
  if (ComplexStyle >= 0 && ComplexStyle <= 2) ComplexStyleBox->setText(QString::fromLatin1(Complex[ComplexStyle]));
}

// Decides which panels can be used, from Highlight, Style and the complex mode. A hidden variable
// has no visible format, so its style, digits and complex style are greyed, while the highlight
// panel stays usable as the way back.
void TFormatSolnDlg::ShowExample() {
  if (Highlight != HighlightHidden) {
    // A string's style panel stays as Update greyed it, even when the highlight goes from Hidden
    // back to Bold.
    if (Style != StyleString) SetPanelState(Stylebox, true);
    FormatLabel->setEnabled(true);
    SetPanelState(ComplexStyleBox, Preferences.ComplexMode());
    SetPanelState(DigitBox, Style != StyleAutomatic && Style != StyleString);
  } else {
    SetPanelState(Stylebox, false);
    FormatLabel->setEnabled(false);
    SetPanelState(ComplexStyleBox, false);
    SetPanelState(DigitBox, false);
  }
}

void TFormatSolnDlg::ChooseStyle(std::uint8_t style) {
  Style = style;
  // The order matters. With a hidden highlight, choosing the fixed style makes Update enable the
  // digit panel, and ShowExample then greys it again.
  Update();
  ShowExample();
}

void TFormatSolnDlg::ChooseDigits(std::int16_t digits) {
  Digits = digits;
  DigitBox->setText(QString::number(digits));
  ShowExample();
}

void TFormatSolnDlg::ChooseHighlight(std::int32_t highlight) {
  Highlight = highlight;
  Update();
  ShowExample();
}

void TFormatSolnDlg::ChooseComplexStyle(std::int32_t style) {
  ComplexStyle = style;
  Update();
  ShowExample();
}

// Runs each time a menu is about to open, so exactly the actions whose data equals the current
// value are ticked. A value with no entry, such as StyleString in the style menu, leaves nothing
// ticked.
void TFormatSolnDlg::CheckCurrent(QMenu* menu, int value) {
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) action->setChecked(action->data().toInt() == value);
}

bool TFormatSolnDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    QMenu* menu = nullptr;
    if (watched == Stylebox) menu = StylePopUp;
    else if (watched == DigitBox) menu = DigitPopUp;
    else if (watched == HiliteBox) menu = HilitePopup;
    else if (watched == ComplexStyleBox) menu = ComplexStylePopUp;
    // a greyed box offers no choice (a string variable's style, the digits of the automatic style, a
    // hidden variable's format)
    auto* panel = static_cast<QWidget*>(watched);
    // Returning true consumes the press, so a click on a greyed panel ends here and opens no menu.
    // Presses on anything other than the four panels leave menu null and go on to QDialog.
    if (menu != nullptr && !panel->isEnabled()) return true;
    if (menu != nullptr) {
      menu->popup(panel->mapToGlobal(QPoint(0, panel->height())));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormatSolnDlg::OKBtnClick() {
  Apply();
  accept();
}

// Writes the dialog's state into the records and marks the problem as changed. The undo list is
// rebuilt in the process, so it holds the state before this one OK and nothing from earlier ones.
void TFormatSolnDlg::Apply() {
  if (RoutineNo != 0) {
    if (LocalVar == nullptr) return;
    ApplyToLocals();
  } else {
    if (unit_ == nullptr || unit_->Variable(VarIndex) == nullptr) return;
    ApplyToVariables();
  }
  ProblemUnchanged = false;
}

// Gives the clicked local and each selected local of the routine the same units, format and
// display code, all of them whether or not the user changed them. This differs from
// ApplyToVariables, where the other selected variables get only the changed parts.
void TFormatSolnDlg::ApplyToLocals() {
  undo_.clear();
  // Routine numbers start at 1 and must lie within both the number in use and the table's limit
  // before the table is indexed.
  if (RoutineNo < 1 || RoutineNo > RoutineCount || RoutineNo > MaxRoutines) return;
  TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(RoutineNo)].get();
  if (routine == nullptr) return;
  const std::int32_t code = PackDisplayFormatCode(TextColour, BackColour, Highlight, ComplexStyle);
  const std::string units = UnitsText(Unitstr->text());
  std::int32_t position = 0;
  for (TLocalVariable* local = routine->FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    // Counts unselected locals too, so the number in the undo entry is the local's place in the
    // whole chain. If the third and fifth locals are selected, the entries carry 3 and 5.
    ++position;
    if (!local->Selected && local != LocalVar) continue;
    // Must be saved before the assignments below overwrite the record. The code is stored as its
    // absolute value.
    undo_.push_back({nullptr, position, RoutineNo, std::abs(static_cast<std::int32_t>(local->DisplayFormatCode)),
                     local->Format, local->Units});
    local->Units = units;
    // a number format never reaches a string
    local->Format = TNumberFormat{local->IsString != 0 ? static_cast<std::uint8_t>(StyleString) : Style, Digits};
    local->UnitsUnset = 0;
    local->KeptFlag = 1;
    local->DisplayFormatCode = static_cast<std::int16_t>(code);
  }
  SetUnitCheckPending(routine->FirstStatement.get());
}

// Works in three steps whose order matters: save the old state of the selected variables and the
// clicked one, overwrite the clicked one in full, then pass the changed parts on to the other
// selected variables. Saving later would put new values into the undo list.
void TFormatSolnDlg::ApplyToVariables() {
  // The undo list: every selected variable of every unit, then the clicked one.
  undo_.clear();
  for (const std::unique_ptr<TModuleRecord>& unit : ModuleList) {
    if (!unit) continue;
    for (std::int32_t i = 1; i <= unit->VariableCount; ++i) {
      const TVariableInfo* v = unit->Variable(i);
      if (v != nullptr && IsSelectedCode(v->DisplayFormatCode))
        undo_.push_back({unit.get(), i, 0, std::abs(static_cast<std::int32_t>(v->DisplayFormatCode)), v->Format,
                         v->Units});
    }
  }
  TVariableInfo* clicked = unit_->Variable(VarIndex);
  undo_.push_back({unit_, VarIndex, 0, std::abs(static_cast<std::int32_t>(clicked->DisplayFormatCode)),
                   clicked->Format, clicked->Units});

  const TNumberFormat format{Style, Digits};
  const std::int32_t code = PackDisplayFormatCode(TextColour, BackColour, Highlight, ComplexStyle);
  const std::string units = UnitsText(Unitstr->text());
  // a number format never reaches a string variable (the clicked one, or one selected with it)
  clicked->Format = clicked->IsString != 0 ? TNumberFormat{StyleString, Digits} : format;
  clicked->DisplayFormatCode = static_cast<std::int16_t>(code);
  clicked->Units = units;
  clicked->UnitsAutomatic = 0;

  // Compared with the values from FormActivate, since the clicked record already holds the new
  // ones. If the user edits only the units, to kPa say, the other selected variables get kPa and
  // keep their own formats and colours.
  const bool unitsChanged = units != openingUnits_;
  const bool formatChanged = format.Style != openingFormat_.Style || format.Digits != openingFormat_.Digits;
  const bool codeChanged = code != openingCode_;
  for (const std::unique_ptr<TModuleRecord>& unit : ModuleList) {
    if (!unit) continue;
    // Sorted positions start at 1, and the second test keeps the loop inside the vector if
    // SortedCount is larger than it.
    for (std::int32_t s = 1; s <= unit->SortedCount && static_cast<std::size_t>(s) < unit->SortedVariables.size(); ++s) {
      const std::int32_t index = unit->SortedVariables[static_cast<std::size_t>(s)];
      TVariableInfo* v = unit->Variable(index);
      if (v == nullptr) continue;
      // The clicked variable was written above, so only its complex partner is left to do here. In
      // complex mode the two parts of one value share format and display code; the partner's units
      // aren't touched.
      if (unit.get() == unit_ && index == VarIndex) {
        if (Preferences.ComplexMode() && v->PartnerIndex != 0) {
          if (TVariableInfo* partner = unit->Variable(v->PartnerIndex)) {
            partner->Format = format;
            partner->DisplayFormatCode = static_cast<std::int16_t>(code);
          }
        }
      } else if (IsSelectedCode(v->DisplayFormatCode)) {
        if (unitsChanged) {
          v->Units = units;
          v->UnitsAutomatic = 0;
        }
        // Guards both directions: a string among the selected keeps its format, and when the
        // clicked variable is itself a string, its string style doesn't reach numbers.
        if (formatChanged && v->IsString == 0 && format.Style != StyleString) v->Format = format;
        if (codeChanged) v->DisplayFormatCode = static_cast<std::int16_t>(code);
      }
    }
    // Done for every unit in the list, including those where no variable was selected.
    SetUnitCheckPending(unit->FirstEquation.get());
  }
}

// Returns the result of the modal dialog. With a nonzero routineNo the target is local, and unit
// and varIndex aren't used; otherwise local isn't, and a null unit means the main module.
int OpenFormatDialog(QWidget* parent, TFormatUndoList& undo, TModuleRecord* unit, std::int32_t varIndex,
                     std::int32_t routineNo, TLocalVariable* local) {
  TFormatSolnDlg dialog(parent, undo);
  dialog.Unit = unit;
  dialog.VarIndex = varIndex;
  dialog.RoutineNo = routineNo;
  dialog.LocalVar = local;
  // The four fields above must be set first, as this call reads them to load the controls.
  dialog.FormActivate();
  return ShowModalDialog(dialog);
}

}  // namespace qor::results
