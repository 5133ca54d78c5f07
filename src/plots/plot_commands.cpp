#include "plots/plot_commands.h"

#include <QMdiSubWindow>
#include <QTimer>

#include <memory>
#include <string_view>
#include <vector>

#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "plots/plot_save.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"

namespace qor::plots {

namespace {

// The plot part of the problem reset: the window releases every plot; the plots of a file read next
// are shown once the current command is done. A window that the file's window places have shown
// already keeps its place among the others (it is not brought to the front over the window that was
// active when the file was saved).
class TPlotWindowService final : public TPlotService {
 public:
  explicit TPlotWindowService(TPlotService* previous) : previous_(previous) {}
  void DisposeAll() override {
    if (TPlotForm* form = PlotWindow()) {
      form->DisposeAll();
    } else {
      PlotList.clear();
    }
    QTimer::singleShot(0, [] {
      if (!PlotList.empty())
        if (TPlotForm* form = PlotWindow()) {
          // the tabs filled anew start on the plot the problem names current
          const int current = CurrentPlotNumber;
          form->SyncTabs(form->Frame()->isHidden());
          if (current >= 1 && current <= static_cast<int>(PlotList.size())) form->SelectPlot(current);
          // a surface plot shown comes back in its 3-D view, at the size it keeps
          form->ShowCurrent3DView();
        }
    });
    if (previous_ != nullptr) previous_->DisposeAll();
  }
  void ClearCurrentPlot() override {
    CurrentPlotNumber = 0;
    if (previous_ != nullptr) previous_->ClearCurrentPlot();
  }
  void CloseWindow() override {
    if (TPlotForm* form = PlotWindow()) form->Frame()->close();
    if (previous_ != nullptr) previous_->CloseWindow();
  }
  void ShowPlot(int n, bool bringToFront) override {
    if (TPlotForm* form = PlotWindow()) {
      form->SyncTabs();
      if (n >= 1 && n <= static_cast<int>(PlotList.size())) form->SelectPlot(n);
      if (bringToFront) form->ShowWindow();
      form->update();
    }
    if (previous_ != nullptr) previous_->ShowPlot(n, bringToFront);
  }
  void PlotDeleted(int n) override {
    if (TPlotForm* form = PlotWindow()) form->RemovePlotTab(n);
    if (previous_ != nullptr) previous_->PlotDeleted(n);
  }
  TPlotService* previous_;
};

TPlotWindowService* g_service = nullptr;

void NotBuilt(const char* what) { TPlotForm::ReportNotBuilt(what); }

}  // namespace

void RegisterPlotCommands(commands::TCommandRegistry& registry, QMdiArea* area) {
  using commands::TCommandRecord;
  InstallPlotWindow(area);
  if (CurrentNeighbours().Plots != g_service || g_service == nullptr) {
    static std::vector<std::unique_ptr<TPlotWindowService>> services;
    services.push_back(std::make_unique<TPlotWindowService>(CurrentNeighbours().Plots));
    g_service = services.back().get();
    CurrentNeighbours().Plots = g_service;
  }
  const auto havePlots = [] { return !PlotList.empty(); };
  // a data table: a Parametric, Lookup, Arrays or Integral table
  const auto haveTable = [] {
    return TableForm(TableParametric) != nullptr || TableForm(TableLookup) != nullptr || TableForm(TableArrays) != nullptr ||
         TableForm(TableIntegral) != nullptr;
  };
  {
    TCommandRecord r;
    r.Id = "Windows.PlotWindows";
    r.Menu = "&Windows";
    r.Group = "Windows.Views";
    r.Order = 80;
    r.Text = "&Plot Windows";
    r.Shortcut = "Ctrl+Alt+P";
    r.ButtonName = "PlotWindowButton";
    r.Hint = "Plot Window";
    r.ButtonLabel = "Pl";
    r.ButtonGroup = "window";
    // the menu item and the button are off without plots; the key still reaches the command
    r.Enabled = havePlots;
    r.EnabledWhileMenuOpen = true;
    r.Trigger = [] { ShowPlotWindow(); };
    registry.Register(std::move(r));
  }
  // The Plots menu's items (New Plot Window is the tool button; the menu's submenu of that name holds
  // the plot kinds the plot dialogs register).
  struct TItem {
    const char* Id;
    const char* Group;
    int Order;
    const char* Text;
    const char* Button;
    const char* Hint;
    const char* Label;
    const char* What;
  };
  static const TItem items[] = {
      {"Plots.New", "", 0, "", "NewPlotButton1", "New Plot Window", "NP", "The New Plot dialog"},
      {"Plots.Overlay", "Plots.Edit", 10, "&Overlay Plot", "OverlayPlotButton1", "Overlay Plot", "OP",
       "The Overlay Plot dialog"},
      {"Plots.Modify", "Plots.Edit", 20, "&Modify Plot", "", "", "", "The Modify Plot dialog"},
      {"Plots.ShowToolBar", "Plots.ToolBar", 10, "Show &Tool Bar", "AddPlotTextButton1", "Show/Hide Tool Bar", "PT",
       "The plot tool bar"},
      {"Plots.Delete", "Plots.Delete", 10, "&Delete Plot Window", "", "", "", "The Delete Plot Window dialog"},
      {"Plots.Property", "Plots.Property", 10, "&Property Plot", "PropertyPlotButton1", "Property Plot", "PP",
       "The Property Plot dialog"},
  };
  for (const TItem& item : items) {
    TCommandRecord r;
    r.Id = item.Id;
    r.Menu = *item.Group ? "&Plots" : "";
    r.Group = item.Group;
    r.Order = item.Order;
    r.Text = item.Text;
    r.ButtonName = item.Button;
    r.Hint = item.Hint;
    r.ButtonLabel = item.Label;
    r.ButtonGroup = *item.Button ? "plot" : "";
    const char* what = item.What;
    // New Plot Window and Overlay Plot need a data table to plot from; the others a plot
    r.Enabled = havePlots;
    if (std::string_view(item.Id) == "Plots.New") r.Enabled = haveTable;
    if (std::string_view(item.Id) == "Plots.Overlay") r.Enabled = [havePlots, haveTable] { return havePlots() && haveTable(); };
    if (std::string_view(item.Id) == "Plots.Property") r.Enabled = nullptr;
    r.EnabledWhileMenuOpen = true;
    if (std::string_view(item.Id) == "Plots.ShowToolBar") {
      r.Trigger = [] {
        if (TPlotForm* form = PlotWindow(); form != nullptr && !PlotList.empty()) {
          if (form->Frame()->isHidden()) form->SyncTabs();
          form->ToggleToolBar();
        }
      };
    } else {
      r.Trigger = [what] { NotBuilt(what); };
    }
    registry.Register(std::move(r));
  }
  {
    // The plot shown, as a picture file (the same as Save in its tab's information dialog).
    TCommandRecord r;
    r.Id = "Plots.SavePicture";
    r.Menu = "&Plots";
    r.Group = "Plots.Edit";
    r.Order = 40;
    r.Text = "Save &Picture...";
    r.Enabled = havePlots;
    r.Trigger = [] {
      TPlotForm* form = PlotWindow();
      if (form == nullptr || PlotList.empty()) return;
      if (form->Frame()->isHidden()) form->SyncTabs();
      if (TPlotRecord* plot = form->Current()) {
        std::string name = plot->Caption;
        SavePlotAs(form, *plot, name);
      }
    };
    registry.Register(std::move(r));
  }
}

}  // namespace qor::plots
