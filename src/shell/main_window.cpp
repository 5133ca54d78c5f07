/*
 * Builds the main frame and ties its parts together: the MDI area, the Equations window, the
 * search, the problem-file commands, the command registry and the services attached to the engine.
 * The constructor creates the parts in the order in which they need each other, and the destructor
 * takes back what was installed outside the window. Windows other than Equations are reached
 * through functions that either make them on demand or return null when they do not exist yet. The
 * Closing flag links the problem-file commands with the close event.
 */
#include "shell/main_window.h"

#include <QApplication>
#include <QIcon>

#include <QAction>
#include <algorithm>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "driver/engine.h"
#include "driver/solve_dispatch.h"
#include "files/distributable.h"
#include "formatted/formatted_form.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "results/solution_form.h"
#include "shell/calculation_commands.h"
#include "shell/calculation_windows.h"
#include "shell/command_actions.h"
#include "shell/constants_window.h"
#include "shell/equation_form.h"
#include "shell/find_replace.h"
#include "shell/modal_runner.h"
#include "shell/save_dialog.h"
#include "shell/unit_info_dialog.h"
#include "shell/window_places.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"
#include "window_kit/svg_picture.h"

namespace qor::shell {

// The order matters: the search and the problem-file commands take the Equations window,
// BuildCommands hands the File menu to problemFile_, the engine is attached once the services are
// filled in, and SetCaption reads problemFile_'s file name.
TQOR_D::TQOR_D() {
  setWindowTitle(QStringLiteral("QOR"));
  // The program's own icon on the frame, its document windows and its dialogs.
  QApplication::setWindowIcon(window_kit::SvgPicture(QStringLiteral(":/qorvant.svg")));
  setWindowIcon(QApplication::windowIcon());
  area_ = new QMdiArea(this);
  area_->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(area_);
  equations_ = new TEquationForm(area_);
  compiling_ = std::make_unique<TCompilingOnDemand>(this);
  warnings_ = std::make_unique<TWarningsOnDemand>(this);
  equations_->CloseResultWindows = [this] { CloseResultWindows(); };
  windowServices_.Shell = this;
  windowServices_.Editor = equations_->Memo();
  windowServices_.FileDialogs = &fileDialogs_;
  // The search gets functions instead of dialogs, so Find and Replace are not made until a search
  // asks for them.
  search_ = std::make_unique<TSearchCommands>(*equations_, [this]() -> TFindDialog& { return *FindDialog(); },
                                              [this]() -> TReplaceDialog& { return *ReplaceDialog(); });
  search_->ResidualsInFront = [this] {
    QMdiSubWindow* active = area_->activeSubWindow();
    // The residuals window may not exist; the null test has to come before its frame is asked for.
    return active != nullptr && debug::ResidualsWindow() != nullptr && active == debug::ResidualsWindow()->Frame();
  };
  TProblemFileCommands::TFrame frame;
  frame.DialogParent = this;
  frame.Equations = equations_;
  frame.Shell = this;
  frame.BeginClose = [this] { Closing = true; };
  frame.Close = [this] { close(); };
  problemFile_ = std::make_unique<TProblemFileCommands>(std::move(frame));
  BuildCommands();
  InstallEngineHooks();
  CreateSpeedbar();
  attachment_ = Engine().Attach(windowServices_);
  resize(1000, 700);
  equations_->Frame()->resize(640, 420);
  SetCaption(problemFile_->FileName);
}

TQOR_D::~TQOR_D() {
  RemoveWindowHooks();
  // The earlier registry comes back only if this window's registry is still the current one;
  // otherwise a registry set later would be pushed out.
  if (&commands::Commands() == &registry_) commands::SetCurrentCommands(previousRegistry_);
  Engine().Detach(attachment_);
}

void TQOR_D::InstallCalculationWindows() {
  // A filled Compiling entry means the windows are already installed, which makes a second call
  // harmless.
  if (windowServices_.Compiling != nullptr) return;
  windowServices_.Compiling = compiling_.get();
  windowServices_.Warnings = warnings_.get();
  windowServices_.Progress = &TProgressForm::Make;
  AddDispatchWindows(windowServices_);
  AddCalculationDialogs(windowServices_);
  // the window's services stay one attachment to the engine, now with the calculation windows
  TEngine& engine = Engine();
  engine.Detach(attachment_);
  attachment_ = engine.Attach(windowServices_);
}

void TQOR_D::ShowWarnings() {
  if (WarningsIssued) WarningsForm()->exec();
}

TSolutionForm* TQOR_D::Solution() { return &results::SolutionWindow(*area_); }

TSolutionForm* TQOR_D::SolutionIfMade() const { return results::MadeSolutionWindow(*area_); }

void TQOR_D::MakeSearchDialogs() {
  // find_ stands for both dialogs, as they are made together and then linked to each other.
  if (find_ != nullptr) return;
  find_ = new TFindDialog(this, *equations_);
  replace_ = new TReplaceDialog(this, *equations_);
  find_->Replace = replace_;
  replace_->Find = find_;
}

TFindDialog* TQOR_D::FindDialog() {
  MakeSearchDialogs();
  return find_;
}

TReplaceDialog* TQOR_D::ReplaceDialog() {
  MakeSearchDialogs();
  return replace_;
}

TCompilingForm* TQOR_D::CompilingForm() { return &compiling_->Form(); }

TWarningsForm* TQOR_D::WarningsForm() { return &warnings_->Form(); }

TGForm* TQOR_D::WindowTable(int tag) const {
  switch (tag) {
    case TagEquations: return equations_;
    // Looks the window up without making it, so a query by tag has no side effect.
    case TagSolution: return SolutionIfMade();
    default: return nullptr;
  }
}

void TQOR_D::BuildCommands() {
  // Registration comes first because the menu bar is built from the registry, and the actions
  // looked up below exist only after that.
  RegisterShellCommands(registry_, *this);
  previousRegistry_ = commands::SetCurrentCommands(&registry_);
  BuildMenuBar(*menuBar(), registry_);
  AddKeyOnlyCommands(*this, registry_);
  fileMenu_ = TopMenu(*menuBar(), QStringLiteral("&File"));
  // The number of actions now in the menu is passed as the position just behind the last of them.
  problemFile_->SetFileMenu(fileMenu_, static_cast<int>(fileMenu_->actions().size()));
  saveAction_ = MenuAction(*menuBar(), "File.Save");
  constantsAction_ = MenuAction(*menuBar(), "Options.Constants");
}

// ---- Shell services --------------------------------------------------------------------------------

void TQOR_D::SetCaption(const std::string& /*fileName*/) {
  // A distributable program names itself and the menu text of its problem in use.
  const std::size_t slot = static_cast<std::size_t>(std::clamp<int>(DistributableFileIndex, 1, MaxEmbeddedFiles) - 1);
  // The slot turns the 1-based file index into a 0-based one after clamping: index 1 gives slot 0,
  // and so does an index of 0.
  std::string caption = DistributableMode ? DistributableTitle(DistributableProgramFile) + " - Distributable Program:  " +
                                                DistributableInfo.EmbeddedMenuText[slot]
                                          : "Qorvant:  " + problemFile_->FileName;
  if (Preferences.ComplexMode()) caption += " - " + MessageTextOf(msg::ComplexMode);
  const QString text = platform::FromWindows1252(caption).left(255);
  // The idle pass refreshes the caption often; an unchanged text leaves the window title alone.
  if (text == CaptionText) return;
  CaptionText = text;
  setWindowTitle(text);
}

void TQOR_D::SetSaveItemCaption(const std::string& caption) {
  if (saveAction_ != nullptr) saveAction_->setText(platform::FromWindows1252(caption));
}

void TQOR_D::ActivateEquationsWindow() {
  // A distributable program whose problem keeps its equations hidden never shows them.
  if (DistributableMode && !DistributableInfo.Option(OptionEquationsVisible, DistributableFileIndex)) return;
  equations_->BringToFront();
}

void TQOR_D::RecordWindowPlaces() { shell::RecordWindowPlaces(*area_); }

// Works on windows that exist and are shown, and hides them rather than destroying them, so they
// can be shown again.
void TQOR_D::CloseResultWindows() {
  if (TSolutionForm* solution = SolutionIfMade(); solution != nullptr && solution->Shown()) solution->Hide();
  if (auto* residuals = area_->findChild<debug::TResidualForm*>(); residuals != nullptr && residuals->Shown())
    residuals->Hide();
  for (const std::int32_t kind : {TableArrays, TableIntegral})
    if (table_windows::TTableWindow* table = table_windows::TableWindow(kind, false); table != nullptr && table->Shown())
      table->Hide();
  if (auto* formatted = area_->findChild<formatted::TFormattedForm*>(); formatted != nullptr && formatted->Shown())
    formatted->Hide();
}

void TQOR_D::closeEvent(QCloseEvent* event) {
  // Exit can set Closing through the BeginClose function given to it in the constructor. That is
  // why the flag is tested again below: the close is accepted if it was set and ignored if it was
  // not.
  if (!Closing) problemFile_->Exit();
  if (Closing) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace qor::shell
