#include "diagram/diagram_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <memory>
#include <vector>

#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_children.h"
#include "diagram/diagram_fit.h"
#include "diagram/diagram_printing.h"
#include "diagram/diagram_window.h"
#include "platform/widgets/gform.h"
#include "printing/print_run.h"
#include "printing/printer_device.h"
#include "window_kit/print_job.h"

namespace qor::diagram {

namespace {

// The engine's view of the window. Calls that change the problem's diagram go on to the service that
// was in place before (the headless form keeps its record of them).
class TDiagramWindowService final : public TDiagramService {
 public:
  explicit TDiagramWindowService(TDiagramService* previous) : previous_(previous) {}
  // A window not made yet is neither shown nor editing an input: these ask without making it (every
  // compile asks, the silent check at the start among them).
  bool IsShown() const override {
    const TDiagramForm* form = DiagramWindowIfMade();
    return form != nullptr && form->Shown();
  }
  std::int32_t InputItemCount() const override { return DiagramInputCount(DiagramModel()); }
  std::int32_t UnloadHide() override {
    TDiagramForm* form = DiagramWindowIfMade();
    return form != nullptr ? form->UnloadHide() : 0;
  }
  void ActivateCalculateButton() override { forward([](TDiagramService& s) { s.ActivateCalculateButton(); }); }
  void Hide() override {
    if (TDiagramForm* form = DiagramWindowIfMade()) form->Hide();
    forward([](TDiagramService& s) { s.Hide(); });
  }
  void DisposeDiagramText() override { changed([](TDiagramService& s) { s.DisposeDiagramText(); }); }
  void DisposeObjects() override { changed([](TDiagramService& s) { s.DisposeObjects(); }); }
  void DisposeButtons() override { changed([](TDiagramService& s) { s.DisposeButtons(); }); }
  void DisposeMetaFile() override { changed([](TDiagramService& s) { s.DisposeMetaFile(); }); }
  void DisposeHotAreas() override { changed([](TDiagramService& s) { s.DisposeHotAreas(); }); }
  std::int32_t SizeButtonCaption(const std::string& caption, bool hasGlyph) override {
    return previous_ != nullptr ? previous_->SizeButtonCaption(caption, hasGlyph)
                                : static_cast<std::int32_t>(8 * caption.size() + (hasGlyph ? 26 : 10));
  }
  void HideButton(TDiagramButton button) override { changed([button](TDiagramService& s) { s.HideButton(button); }); }
  void PlaceButton(TDiagramButton button, const std::string& caption, std::int32_t left, std::int32_t top,
                   std::int32_t width, bool glyph) override {
    changed([&](TDiagramService& s) { s.PlaceButton(button, caption, left, top, width, glyph); });
  }
  void ResetView() override { changed([](TDiagramService& s) { s.ResetView(); }); }

 private:
  template <typename F>
  void forward(F f) {
    if (previous_ != nullptr) f(*previous_);
  }
  // The model changed under the window: its controls follow once the current command is done.
  template <typename F>
  void changed(F f) {
    forward(f);
    QTimer::singleShot(0, [] {
      if (TDiagramForm* form = DiagramWindow()) form->SyncControls();
    });
  }
  TDiagramService* previous_;
};

TDiagramWindowService* g_service = nullptr;

// The main window's print mark (the child windows keep theirs in their hot areas).
bool g_mainPrintSelected = false;

bool DiagramHoldsSomething() {
  const TDiagram& d = DiagramModel();
  return !d.TextItems.empty() || !d.ObjectItems.empty() || d.Main.Picture.Present;
}

// The diagram window the user works in: the active one, else the main window.
std::int32_t ActiveDiagramLevel(QMdiArea* area) {
  if (area != nullptr && area->activeSubWindow() != nullptr)
    if (auto* form = qobject_cast<TDiagramForm*>(area->activeSubWindow()->widget())) return form->WindowLevel();
  return 0;
}

void InstallDiagramPrinting() {
  printing::TDiagramPrinting& p = printing::DiagramPrinting();
  p.Captions = [] {
    std::vector<std::string> captions{"Diagram Window"};
    for (const THotAreaInfo& h : DiagramModel().HotAreas) captions.push_back(h.Name);
    return captions;
  };
  p.Marks = [] {
    std::vector<bool> marks;
    if (!DiagramHoldsSomething()) return marks;
    marks.push_back(g_mainPrintSelected);
    for (const THotAreaInfo& h : DiagramModel().HotAreas) marks.push_back(h.PrintSelected);
    return marks;
  };
  p.SetMarks = [](const std::vector<bool>& marks) {
    if (!marks.empty()) g_mainPrintSelected = marks[0];
    std::vector<THotAreaInfo>& hot = DiagramModel().HotAreas;
    for (std::size_t k = 1; k < marks.size() && k - 1 < hot.size(); ++k) hot[k - 1].PrintSelected = marks[k];
  };
  p.Print = [](results::TPrintJob& job) {
    auto* device = dynamic_cast<printing::TPrinterDevice*>(&job.Device());
    if (device == nullptr) return;
    TDiagram& d = DiagramModel();
    bool printed = false;
    const auto print = [&](std::int32_t level) {
      if (printed) job.NewPrintPage();
      PrintDiagram(job, device->Painter(), d, level, SolutionCurrent);
      printed = true;
    };
    if (g_mainPrintSelected) print(0);
    for (std::size_t k = 0; k < d.HotAreas.size(); ++k)
      if (d.HotAreas[k].PrintSelected) print(static_cast<std::int32_t>(k + 1));
  };
}

// File > Save Diagram as JPEG: the active diagram window at three times screen resolution.
bool SaveDiagramPicture(QMdiArea* area, const std::string& given) {
  std::string file = given;
  if (file.empty()) {
    TFileDialogRequest request;
    request.Title = "Save Diagram as JPEG";
    request.Filter = "JPEG files (*.JPG)|*.JPG";
    request.DefaultExtension = "JPG";
    request.Save = true;
    file = FileDialogs().Choose(request);
    if (file.empty()) return false;
  }
  std::string problem;
  const std::int32_t result = MakeJpg(DiagramModel(), ActiveDiagramLevel(area), file, 90, true, SolutionCurrent, &problem);
  // A negative result: the file could not be written (MakeJpg showed the other failures itself).
  if (result < 0) {
    MessageParams[1] = "(" + problem + ")";
    MessageParams[2] = file;
    ShowMessageBox(MessageTextOf(msg::UnexpectedErrorOccurredWhile), MsgError, true);
    ErrorNumber = 0;
  }
  return result == 0;
}

}  // namespace

void RegisterDiagramCommands(commands::TCommandRegistry& registry, QMdiArea* area) {
  InstallDiagramWindow(area, [&registry](const std::string& id) { registry.Trigger(id); });
  InstallButtonServices(registry);
  TDiagramForm::TExtensions& extensions = TDiagramForm::Extensions();
  extensions.SyncControls = [](TDiagramForm& form) {
    SyncButtons(form);
    if (form.WindowLevel() == 0) SyncChildWindows();
  };
  extensions.Press = [](TDiagramForm& form, TIntPoint p) {
    // Over an enabled hot area (either mode) its child window opens.
    const std::int32_t n = HotAreaAt(DiagramModel(), form.WindowLevel(), p);
    return n >= 1 && OpenHotArea(n, form.WindowLevel());
  };
  extensions.Calculate = [](TDiagramForm& form) { RunCalculateAction(form); };
  InstallDiagramPrinting();
  {
    commands::TCommandRecord r;
    r.Id = "File.SaveDiagramPicture";
    r.Menu = "&File";
    r.Group = "File.Print";
    r.Order = 40;
    r.Text = "Save Diagram as &JPEG...";
    r.Enabled = [] { return DiagramHoldsSomething(); };
    r.Trigger = [area] { SaveDiagramPicture(area, {}); };
    registry.Register(std::move(r));
  }
  extensions.BeforePaint = [](TDiagramForm& form) {
    // A distributable program fits a window when it first paints as the active, maximised window.
    QMdiSubWindow* frame = form.Frame();
    if (frame == nullptr || !frame->isMaximized() || frame->mdiArea() == nullptr ||
        frame->mdiArea()->activeSubWindow() != frame || !FitPending(form.WindowLevel()))
      return;
    const std::int32_t level = form.WindowLevel();
    if (FitToScreen(DiagramModel(), level, MeasureDiagram(DiagramModel(), level), form.width(), form.height())) {
      FitDone(level);
      QPointer<TDiagramForm> guarded(&form);
      QTimer::singleShot(0, [guarded] {
        if (!guarded.isNull()) guarded->SyncControls();
      });
    }
  };
  if (CurrentNeighbours().Diagram != g_service || g_service == nullptr) {
    static std::vector<std::unique_ptr<TDiagramWindowService>> services;
    services.push_back(std::make_unique<TDiagramWindowService>(CurrentNeighbours().Diagram));
    g_service = services.back().get();
    CurrentNeighbours().Diagram = g_service;
  }
  {
    // The Options menu's item shows or hides the tool bar of the Diagram window in front; the window's
    // editor gives it that action.
    commands::TCommandRecord r;
    r.Id = "Options.DiagramToolBar";
    r.Menu = "&Options";
    r.Group = "Options.Diagram";
    r.Text = "&Show Diagram Tool Bar";
    // on only with a Diagram window in front (never in a distributable program)
    r.Enabled = [area] {
      const QMdiSubWindow* front = area != nullptr ? area->currentSubWindow() : nullptr;
      const auto* form = front != nullptr && front->isVisible() ? qobject_cast<shell::TGForm*>(front->widget()) : nullptr;
      return form != nullptr && form->Tag() == shell::TagDiagram && !DistributableMode;
    };
    r.EnabledWhileMenuOpen = true;
    r.Trigger = [] {};
    registry.Register(std::move(r));
  }
  // Windows > Diagram Window and its tool button show the window.
  {
    commands::TCommandRecord r;
    if (const commands::TCommandRecord* existing = registry.Find("Windows.Diagram")) r = *existing;
    r.Id = "Windows.Diagram";
    r.Menu = "&Windows";
    r.Group = "Windows.Views";
    r.Order = 100;
    r.Text = "&Diagram Window";
    r.Shortcut = "Ctrl+D";
    r.ButtonName = "DiagramWindowButton1";
    r.Hint = "Diagram Window";
    r.ButtonLabel = "Dg";
    r.ButtonGroup = "window";
    r.Trigger = [] {
      if (TDiagramForm* form = DiagramWindow()) {
        form->UnloadHide();
        form->Show();
        form->BringToFront();
        form->FormActivate();
      }
    };
    r.Run = [](const commands::TCommandRequest&) {
      TDiagramForm* form = DiagramWindow();
      if (form == nullptr) return commands::TCommandOutcome::Refused();
      form->Show();
      form->FormActivate();
      return commands::TCommandOutcome::Done();
    };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::diagram
