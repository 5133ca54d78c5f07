#include "diagram/diagram_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <memory>
#include <vector>

#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/neighbours.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_children.h"
#include "diagram/diagram_fit.h"
#include "diagram/diagram_printing.h"
#include "diagram/diagram_window.h"

namespace qor::diagram {

namespace {

// The engine's view of the window. Calls that change the problem's diagram go on to the service that
// was in place before (the headless form keeps its record of them).
class TDiagramWindowService final : public TDiagramService {
 public:
  explicit TDiagramWindowService(TDiagramService* previous) : previous_(previous) {}
  bool IsShown() const override {
    const TDiagramForm* form = DiagramWindow();
    return form != nullptr && form->Shown();
  }
  std::int32_t InputItemCount() const override { return IsShown() ? DiagramInputCount(DiagramModel()) : 0; }
  std::int32_t UnloadHide() override {
    TDiagramForm* form = DiagramWindow();
    return form != nullptr ? form->UnloadHide() : 0;
  }
  void ActivateCalculateButton() override { forward([](TDiagramService& s) { s.ActivateCalculateButton(); }); }
  void Hide() override {
    if (TDiagramForm* form = DiagramWindow()) form->Hide();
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
  // Windows > Diagram Window keeps its menu place, shortcut and tool button; it now shows the window.
  if (const commands::TCommandRecord* existing = registry.Find("Windows.Diagram")) {
    commands::TCommandRecord r = *existing;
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
      if (form == nullptr) return false;
      form->Show();
      form->FormActivate();
      return true;
    };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::diagram
