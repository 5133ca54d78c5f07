#include "diagram/diagram_button_editing.h"

#include <QInputDialog>
#include <QPushButton>

#include <algorithm>
#include <map>

#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/text_helpers.h"
#include "diagram/diagram_button_dialogs.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_window.h"
#include "platform/text_codec.h"
#include "window_kit/modal_dialog.h"

namespace qor::diagram {

std::function<std::optional<std::string>(QWidget*, const std::string&, const std::string&, const std::string&)>
    AskButtonCaption = [](QWidget* parent, const std::string& title, const std::string& prompt,
                          const std::string& caption) -> std::optional<std::string> {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, platform::FromWindows1252(title), platform::FromWindows1252(prompt),
                                               QLineEdit::Normal, platform::FromWindows1252(caption), &ok);
  if (!ok) return std::nullopt;
  return platform::ToWindows1252(answer);
};

namespace {

bool Overlap(const TIntRect& a, const TIntRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

namespace {

// The places the items and the shown buttons of a level take (the items measured first, so that an item
// read from a file has its true extent).
std::vector<TIntRect> TakenPlaces(std::int32_t level) {
  MeasureWindowContent(DiagramModel(), level, nullptr);
  const TDiagram& d = DiagramModel();
  std::vector<TIntRect> taken;
  for (const TDiagramItem& i : d.TextItems)
    if (i.Level == level && i.Hidden == 0) taken.push_back(PackedRectToRect(i.Bounds));
  for (const TDiagramButtonRecord& b : d.Buttons)
    if (b.Level == level) taken.push_back(PackedRectToRect(b.Bounds));
  const auto fixed = [&taken](const TFixedButton& b) {
    if (!b.Hidden) taken.push_back(PackedRectToRect(b.Bounds));
  };
  if (const TDiagramWindowState* w = DiagramWindowOfLevel(DiagramModel(), level)) {
    fixed(w->Calculate);
    fixed(w->Help);
    if (level != 0) {
      fixed(w->GotoMain);
      fixed(w->UpLevel);
    }
  }
  if (level == 0) {
    fixed(d.Save);
    fixed(d.Load);
  }
  return taken;
}

constexpr int PlaceGap = 5;

bool FreeOf(const std::vector<TIntRect>& taken, const TIntRect& place) {
  const TIntRect spaced{place.Left - PlaceGap, place.Top - PlaceGap, place.Right + PlaceGap, place.Bottom + PlaceGap};
  return std::none_of(taken.begin(), taken.end(), [&](const TIntRect& r) { return Overlap(spaced, r); });
}

}  // namespace

bool ButtonPlaceFree(std::int32_t level, const TIntRect& place) {
  return place.Left >= 0 && place.Top >= 0 && FreeOf(TakenPlaces(level), place);
}

TIntPoint FreeButtonPlace(std::int32_t level, std::int32_t width, std::int32_t height) {
  const std::vector<TIntRect> taken = TakenPlaces(level);
  // down the left edge first, then column by column to the right, 5 pixels apart
  constexpr int margin = 10, reach = 2000;
  for (int x = margin; x + width <= reach; x += width + PlaceGap)
    for (int y = margin; y + height <= reach; y += height + PlaceGap)
      if (FreeOf(taken, {x, y, x + width, y + height})) return {x, y};
  return {margin, margin};
}

void KeepButtonFree(std::int32_t level, TFixedButton& b, std::int32_t width, std::int32_t height) {
  // the button itself takes no place while its own is sought
  const bool hidden = b.Hidden;
  b.Hidden = true;
  const TIntRect r = PackedRectToRect(b.Bounds);
  TIntRect place{r.Left, r.Top, r.Left + width, r.Top + height};
  if (!ButtonPlaceFree(level, place)) {
    const TIntPoint at = FreeButtonPlace(level, width, height);
    place = {at.X, at.Y, at.X + width, at.Y + height};
  }
  b.Hidden = hidden;
  b.Bounds = RectToPackedRect(place);
}

namespace {

// Where a hidden print button of a level is shown again, and its caption.
struct TPrintPlace {
  std::int32_t Left = 0, Top = 0;
  std::string Caption = "Print";
};
std::map<std::int32_t, TPrintPlace>& PrintPlaces() {
  static std::map<std::int32_t, TPrintPlace> places;
  return places;
}

TDiagramWindowState* WindowState(TDiagramForm& form) { return DiagramWindowOfLevel(DiagramModel(), form.WindowLevel()); }

TFixedButton* FixedRecord(TDiagramForm& form, TButtonRole role) {
  TDiagramWindowState* w = WindowState(form);
  TDiagram& d = DiagramModel();
  switch (role) {
    case TButtonRole::Calculate: return w != nullptr ? &w->Calculate : nullptr;
    case TButtonRole::Help: return w != nullptr ? &w->Help : nullptr;
    case TButtonRole::Save: return &d.Save;
    case TButtonRole::Load: return &d.Load;
    case TButtonRole::Home: return w != nullptr ? &w->GotoMain : nullptr;
    case TButtonRole::UpLevel: return w != nullptr ? &w->UpLevel : nullptr;
    default: return nullptr;
  }
}

// The place of a control in diagram coordinates, with another width (the height kept).
TPackedRect PlaceOf(const QPushButton* button, int width) {
  const QRect g = button->geometry();
  const auto* form = qobject_cast<const TDiagramForm*>(button->parentWidget());
  const TIntPoint at = form != nullptr ? form->DiagramPoint(g.topLeft()) : TIntPoint{g.left(), g.top()};
  return RectToPackedRect(TIntRect{at.X, at.Y, at.X + width, at.Y + g.height()});
}

int Width(const TPackedRect& r) { return r.Right - r.Left; }

// The record's width follows its caption; with grow only, it never gets narrower.
void SizeFromCaption(TFixedButton& b, const QPushButton* button, bool glyph, bool growOnly) {
  const int wanted = SizeButtonCaption(b.Caption, glyph);
  const int current = button != nullptr ? button->width() : Width(b.Bounds);
  const int width = growOnly ? std::max(wanted, current) : wanted;
  if (button != nullptr) {
    b.Bounds = PlaceOf(button, width);
  } else {
    b.Bounds.Right = static_cast<std::int16_t>(b.Bounds.Left + width);
    if (b.Bounds.Bottom <= b.Bounds.Top) b.Bounds.Bottom = static_cast<std::int16_t>(b.Bounds.Top + DiagramButtonHeight);
  }
}

QPushButton* Control(TDiagramForm& form, const char* name) {
  return form.findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// A fixed button of the form's level being shown or grown keeps off the items and the other buttons.
void KeepFree(TDiagramForm& form, TFixedButton& b) {
  const TIntRect r = PackedRectToRect(b.Bounds);
  const int width = r.Right > r.Left ? r.Right - r.Left : std::max(60, SizeButtonCaption(b.Caption, false));
  const int height = r.Bottom > r.Top ? r.Bottom - r.Top : DiagramButtonHeight;
  KeepButtonFree(form.WindowLevel(), b, width, height);
}

// A negative left or top of a button being shown becomes 0.
void NotNegative(TFixedButton& b) {
  const int width = std::max(0, Width(b.Bounds)), height = std::max(0, b.Bounds.Bottom - b.Bounds.Top);
  if (b.Bounds.Left < 0) b.Bounds.Left = 0, b.Bounds.Right = static_cast<std::int16_t>(width);
  if (b.Bounds.Top < 0) b.Bounds.Top = 0, b.Bounds.Bottom = static_cast<std::int16_t>(height);
}

std::vector<std::string> HotAreaNames() {
  std::vector<std::string> names;
  for (const THotAreaInfo& h : DiagramModel().HotAreas) names.push_back(h.Name);
  return names;
}

// A caption prompt; false when cancelled.
bool Prompt(TDiagramForm& form, std::int32_t title, const std::string& caption, std::string& answer) {
  const std::optional<std::string> a = AskButtonCaption(&form, MessageTextOf(title), MessageTextOf(msg::Caption), caption);
  if (!a) return false;
  answer = a->substr(0, 255);
  return true;
}

// The deleting answer of a dialog that offers no Delete.
constexpr int NoDeleteAnswer = -1;

// Carries out what a button's properties dialog answered for its record: deletedResult removes the
// button, OK stores the edited copy with the width its caption needs, anything else leaves the record.
// False when the record was left as it was.
bool StoreButtonDialogResult(std::int32_t record, const TDiagramButtonRecord& edited, int result, int deletedResult) {
  TDiagram& d = DiagramModel();
  // the button list may have changed while the dialog was open
  if (record < 0 || record >= static_cast<std::int32_t>(d.Buttons.size())) return false;
  if (result == deletedResult) {
    d.Buttons.erase(d.Buttons.begin() + record);
    return true;
  }
  if (result != QDialog::Accepted) return false;
  TDiagramButtonRecord& b = d.Buttons[static_cast<std::size_t>(record)];
  b = edited;
  const int width = SizeButtonCaption(b.Caption, b.Picture > 0);
  const int height = b.Bounds.Bottom > b.Bounds.Top ? b.Bounds.Bottom - b.Bounds.Top : DiagramButtonHeight;
  b.Bounds.Right = static_cast<std::int16_t>(b.Bounds.Left + width);
  // a longer caption that makes it cover an item or another button moves it to a free place
  const TPackedRect grown = b.Bounds;
  b.Bounds = {-30000, -30000, -30000, -30000};  // takes no place while its own is sought
  const TIntRect r = PackedRectToRect(grown);
  if (ButtonPlaceFree(b.Level, r)) {
    b.Bounds = grown;
  } else {
    const TIntPoint at = FreeButtonPlace(b.Level, width, height);
    b.Bounds = RectToPackedRect(TIntRect{at.X, at.Y, at.X + width, at.Y + height});
  }
  return true;
}

void AddedButtonProperties(TDiagramForm& form, std::int32_t record) {
  TDiagram& d = DiagramModel();
  if (record < 0 || record >= static_cast<std::int32_t>(d.Buttons.size())) return;
  TDiagramButtonRecord copy = d.Buttons[static_cast<std::size_t>(record)];
  bool changed = false;
  switch (copy.Type) {
    case PlotAccessButton: {
      if (PlotList.empty()) return;
      TDiagPlotButtonDlg dialog(copy, &form);
      changed = StoreButtonDialogResult(record, copy, results::ShowModalDialog(dialog), TDiagPlotButtonDlg::Deleted);
      break;
    }
    case LinkButton: {
      TDiagLinkButtonDlg dialog(copy, HotAreaNames(), &form);
      changed = StoreButtonDialogResult(record, copy, results::ShowModalDialog(dialog), TDiagLinkButtonDlg::Deleted);
      break;
    }
    default: {
      std::string answer;
      if (!Prompt(form, msg::PrintButtonCaption, copy.Caption, answer)) return;
      copy.Caption = answer;
      // a caption prompt has no Delete
      changed = StoreButtonDialogResult(record, copy, QDialog::Accepted, NoDeleteAnswer);
      break;
    }
  }
  if (changed) ProblemUnchanged = false;
}

}  // namespace

TButtonRole RoleOfButton(const TDiagramForm& form, const QPushButton* button) {
  if (button == nullptr || button->parentWidget() != &form) return TButtonRole::None;
  if (button == form.CalculateButton()) return TButtonRole::Calculate;
  if (qobject_cast<const TPlotButton*>(button) != nullptr) return TButtonRole::Added;
  const QString name = button->objectName();
  if (name == QStringLiteral("HelpButton")) return TButtonRole::Help;
  if (name == QStringLiteral("SaveButton")) return TButtonRole::Save;
  if (name == QStringLiteral("LoadButton")) return TButtonRole::Load;
  if (name == QStringLiteral("GotoDBtn")) return TButtonRole::Home;
  if (name == QStringLiteral("UpaLevelBtn")) return TButtonRole::UpLevel;
  return TButtonRole::None;
}

void StoreButtonPlace(TDiagramForm& form, QPushButton* button) {
  const TButtonRole role = RoleOfButton(form, button);
  if (role == TButtonRole::None) return;
  const TPackedRect place = PlaceOf(button, button->width());
  if (role == TButtonRole::Added) {
    TDiagram& d = DiagramModel();
    const std::int32_t record = static_cast<TPlotButton*>(button)->Record;
    if (record < 0 || record >= static_cast<std::int32_t>(d.Buttons.size())) return;
    d.Buttons[static_cast<std::size_t>(record)].Bounds = place;
  } else if (TFixedButton* b = FixedRecord(form, role)) {
    b->Bounds = place;
  }
  ProblemUnchanged = false;
}

bool HelpButtonSetup(TDiagramForm& form, bool keepWidth) {
  TDiagramWindowState* w = WindowState(form);
  if (w == nullptr) return false;
  THelpButtonInfoDlg dialog(*w, &form);
  const bool ok = results::ShowModalDialog(dialog) == QDialog::Accepted;
  if (ok) {
    w->HelpFileName = TrimBlanks(w->HelpFileName);
    w->Help.Hidden = w->HelpFileName.empty();
    ProblemUnchanged = false;
  }
  SizeFromCaption(w->Help, Control(form, "HelpButton"), !w->Help.NoPicture, keepWidth);
  if (!w->Help.Hidden) KeepFree(form, w->Help);
  return ok;
}

void ButtonProperties(TDiagramForm& form, QPushButton* button) {
  if (DistributableMode) return;
  const TButtonRole role = RoleOfButton(form, button);
  TDiagram& d = DiagramModel();
  std::string answer;
  switch (role) {
    case TButtonRole::Calculate: {
      // The Calculate dialog belongs to the editor, which opens it itself.
      return;
    }
    case TButtonRole::Help:
      HelpButtonSetup(form, true);
      break;
    case TButtonRole::Save:
      if (!Prompt(form, msg::SaveInputsButtonCaption, d.Save.Caption, answer)) return;
      if (answer.empty()) {
        d.Save.Hidden = true;
      } else {
        d.Save.Caption = answer;
        SizeFromCaption(d.Save, button, false, true);
        KeepFree(form, d.Save);
      }
      ProblemUnchanged = false;
      break;
    case TButtonRole::Load:
      if (!Prompt(form, msg::LoadInputsButtonCaption, d.Load.Caption, answer)) return;
      d.Load.Caption = answer;
      SizeFromCaption(d.Load, button, false, true);
      KeepFree(form, d.Load);
      ProblemUnchanged = false;
      break;
    case TButtonRole::Home:
    case TButtonRole::UpLevel: {
      TFixedButton* b = FixedRecord(form, role);
      if (b == nullptr || !Prompt(form, role == TButtonRole::Home ? msg::EnterCaptionHomeButton : msg::EnterCaptionUpLevel, b->Caption, answer)) return;
      b->Caption = answer;
      // The button keeps its place once it has a caption of its own.
      b->Bounds = PlaceOf(button, std::max(23, SizeButtonCaption(answer, false)));
      ProblemUnchanged = false;
      break;
    }
    case TButtonRole::Added:
      AddedButtonProperties(form, static_cast<TPlotButton*>(button)->Record);
      break;
    case TButtonRole::None:
      return;
  }
  form.SyncControls();
  form.update();
}

void MakeCalcButtonClick(TDiagramForm& form) {
  TDiagramWindowState* w = WindowState(form);
  if (w == nullptr) return;
  TFixedButton& b = w->Calculate;
  b.Hidden = !b.Hidden;
  if (!b.Hidden) {
    TIntRect r = PackedRectToRect(b.Bounds);
    int width = r.Right > r.Left ? r.Right - r.Left : std::max(91, SizeButtonCaption(b.Caption, !b.NoPicture));
    if (r.Left > form.width()) {
      width = SizeButtonCaption(b.Caption, !b.NoPicture);
      r.Left = form.width() - width;
    }
    if (r.Top > form.height()) r.Top = form.height() - DiagramButtonHeight;
    r.Left = std::max(0, r.Left);
    r.Top = std::max(0, r.Top);
    b.Bounds = RectToPackedRect(TIntRect{r.Left, r.Top, r.Left + width, r.Top + DiagramButtonHeight});
    // the button as the window draws it (at least 60 x 25) covers no item and no other button
    KeepButtonFree(form.WindowLevel(), b, std::max(60, width), std::max<int>(25, DiagramButtonHeight));
    b.Bounds.Right = static_cast<std::int16_t>(b.Bounds.Left + width);
    b.Bounds.Bottom = static_cast<std::int16_t>(b.Bounds.Top + DiagramButtonHeight);
  }
  ProblemUnchanged = false;
  form.SyncControls();
  form.update();
}

namespace {

// Shows or hides one of the main window's Save and Load buttons.
void ToggleMainWindowButton(TDiagramForm& form, TFixedButton& b) {
  b.Hidden = !b.Hidden;
  if (!b.Hidden) {
    NotNegative(b);
    KeepFree(form, b);
  }
  ProblemUnchanged = false;
  if (TDiagramForm* main = DiagramWindow()) main->SyncControls();
  form.update();
}

// A new plot or link button whose dialog answered OK goes to the first free place from the window's top
// left corner, as wide as its caption needs; false when the dialog was left.
bool AddDialogButton(TDiagramForm& form, TDiagramButtonRecord& b, int result) {
  if (result != QDialog::Accepted) return false;
  const int width = SizeButtonCaption(b.Caption, b.Picture > 0);
  const TIntPoint at = FreeButtonPlace(form.WindowLevel(), width, DiagramButtonHeight);
  b.Bounds = RectToPackedRect(TIntRect{at.X, at.Y, at.X + width, at.Y + DiagramButtonHeight});
  DiagramModel().Buttons.push_back(b);
  ProblemUnchanged = false;
  form.SyncControls();
  form.update();
  return true;
}

}  // namespace

void MakeSaveButtonClick(TDiagramForm& form) { ToggleMainWindowButton(form, DiagramModel().Save); }

void MakeLoadButtonClick(TDiagramForm& form) { ToggleMainWindowButton(form, DiagramModel().Load); }

void AddHelpBtnClick(TDiagramForm& form) {
  TDiagramWindowState* w = WindowState(form);
  if (w == nullptr) return;
  w->Help.Hidden = !w->Help.Hidden;
  ProblemUnchanged = false;
  if (!w->Help.Hidden) {
    NotNegative(w->Help);
    KeepFree(form, w->Help);
    if (!HelpButtonSetup(form, false)) {
      // Without a help file the button cannot act: Cancel leaves it hidden.
      if (TrimBlanks(w->HelpFileName).empty()) w->Help.Hidden = true;
    }
  }
  form.SyncControls();
  form.update();
}

void MakePrintButtonClick(TDiagramForm& form) {
  TDiagram& d = DiagramModel();
  const std::int32_t level = form.WindowLevel();
  TPrintPlace& place = PrintPlaces()[level];
  const auto existing = std::find_if(d.Buttons.begin(), d.Buttons.end(),
                                     [level](const TDiagramButtonRecord& b) { return b.Type == PrintButton && b.Level == level; });
  if (existing != d.Buttons.end()) {
    place.Left = existing->Bounds.Left;
    place.Top = existing->Bounds.Top;
    place.Caption = existing->Caption.substr(0, 30);
    d.Buttons.erase(existing);
  } else {
    TDiagramButtonRecord b;
    b.Type = PrintButton;
    b.Level = static_cast<std::int16_t>(level);
    b.Caption = place.Caption;
    b.Picture = 1;
    const int width = SizeButtonCaption(b.Caption, true);
    const TIntPoint free = FreeButtonPlace(level, width, DiagramButtonHeight);
    int left = free.X, top = free.Y;
    if (place.Left >= 1 && place.Top >= 1) {
      const int l = std::max(0, std::min(place.Left, form.width() - 25));
      const int t = std::max(0, std::min(place.Top, form.height() - 15));
      // its old place, unless something else took it meanwhile
      if (ButtonPlaceFree(level, {l, t, l + width, t + DiagramButtonHeight})) left = l, top = t;
    }
    b.Bounds = RectToPackedRect(TIntRect{left, top, left + width, top + DiagramButtonHeight});
    d.Buttons.push_back(b);
  }
  ProblemUnchanged = false;
  form.SyncControls();
  form.update();
}

bool PlotButtonClick(TDiagramForm& form) {
  if (PlotList.empty()) {
    // There is no plot a button could show.
    RateLimitedBeep();
    return false;
  }
  TDiagramButtonRecord b;
  b.Type = PlotAccessButton;
  b.Level = static_cast<std::int16_t>(form.WindowLevel());
  b.PlotNumber = 0;
  b.Picture = 1;
  TDiagPlotButtonDlg dialog(b, &form);
  return AddDialogButton(form, b, results::ShowModalDialog(dialog));
}

bool QORLinkClick(TDiagramForm& form) {
  TDiagramButtonRecord b;
  b.Type = LinkButton;
  b.Level = static_cast<std::int16_t>(form.WindowLevel());
  b.LinkKind = -1;
  TDiagLinkButtonDlg dialog(b, HotAreaNames(), &form);
  return AddDialogButton(form, b, results::ShowModalDialog(dialog));
}

}  // namespace qor::diagram
