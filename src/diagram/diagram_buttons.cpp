/*
 * Creates and places the push buttons of a diagram form from the model and carries out their
 * clicks. SyncButtons finds the fixed buttons again by object name but rebuilds the added ones,
 * whose clicks hand an index into the model's button list to RunAddedButton. The actions reach the
 * command registry, printer, plot window and macro player through one shared TButtonServices,
 * which InstallButtonServices has to fill first; an empty member is passed over. Errors travel in
 * the globals ErrorNumber and MessageParams, so a message that has been shown is followed by
 * setting ErrorNumber back to 0.
 */
#include "diagram/diagram_buttons.h"

#include <QFont>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "commands/program_mode.h"
#include "commands/command_registry.h"
#include "commands/command_requests.h"
#include "commands/macro_interpreter.h"
#include "core/file_dialogs.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/replace_file.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_children.h"
#include "diagram/diagram_printing.h"
#include "diagram/diagram_window.h"
#include "driver/table_runs.h"
#include "files/var_info_file.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "plots/plot_window.h"
#include "printing/print_dialog.h"
#include "window_kit/modal_dialog.h"
#include "printing/print_run.h"
#include "printing/printer_device.h"
#include "table_windows/table_menu_commands.h"
#include "tables/table_model.h"
#include "window_kit/print_job.h"

namespace qor::diagram {

namespace {

std::string Upper(std::string s) { return UpperCase1252(std::move(s)); }

// Fixed buttons the form carries beside the Calculate button, by name.
QPushButton* FixedButton(TDiagramForm& form, const char* name, const std::function<void()>& action) {
  // The object name is the button's identity, so repeated calls return the same widget. The action
  // is connected only when the button is created; one passed on a later call is dropped, so it
  // must not capture anything that changes between calls.
  const QString objectName = QString::fromLatin1(name);
  auto* button = form.findChild<QPushButton*>(objectName, Qt::FindDirectChildrenOnly);
  if (button == nullptr) {
    button = new QPushButton(&form);
    button->setObjectName(objectName);
    button->setFont(ButtonFont());
    // With the form as context object the connection ends when the form is destroyed, so a
    // captured form pointer is not used after that.
    QObject::connect(button, &QPushButton::clicked, &form, [action] { action(); });
  }
  return button;
}

void Place(TDiagramForm& form, QPushButton* button, const TFixedButton& b, std::int32_t defaultWidth, std::int32_t height,
           const QIcon& glyph = QIcon()) {
  button->setText(platform::FromWindows1252(b.Caption));
  button->setIcon(b.NoPicture ? QIcon() : glyph);
  const TIntRect r = PackedRectToRect(b.Bounds);
  // Stored bounds count only when they span something. Left 10 and Right 90 give 80; with Left and
  // Right both 0, a default of 60 and a caption needing 45, the width is 60. The height follows
  // the same rule.
  const int width = r.Right > r.Left ? r.Right - r.Left
                                     : std::max(defaultWidth, SizeButtonCaption(b.Caption, !b.NoPicture && !glyph.isNull()));
  const int h = r.Bottom > r.Top ? r.Bottom - r.Top : height;
  // Negative stored positions are raised to 0 before ClientPoint converts them.
  button->setGeometry(QRect(form.ClientPoint(std::max(0, r.Left), std::max(0, r.Top)), QSize(width, h)));
  button->setVisible(!b.Hidden);
}

// A navigation button without a place of its own stands at the window's bottom-right corner (the Up a
// Level button to the left of the Home button).
void PlaceNavigation(TDiagramForm& form, QPushButton* button, const TFixedButton& b, int slot, bool visible) {
  button->setText(platform::FromWindows1252(b.Caption));
  const TIntRect r = PackedRectToRect(b.Bounds);
  const int width = std::max(23, SizeButtonCaption(b.Caption, false));
  // Only a Left above 0 counts as a stored place, so a button stored at Left 0 goes to the corner.
  if (r.Left > 0) {
    button->setGeometry(QRect(form.ClientPoint(r.Left, r.Top),
                              QSize(r.Right > r.Left ? r.Right - r.Left : width, r.Bottom > r.Top ? r.Bottom - r.Top : 22)));
  } else {
    // Slots count from the right edge. In a form 600 wide with a button width of 50, slot 0 spans
    // 545 to 595 and slot 1 spans 491 to 541, which leaves a gap of 4. The minimums of 400 and 200
    // keep the position sensible while the form is still small.
    const int right = std::max(form.width(), 400) - 5 - slot * (width + 4);
    button->setGeometry(right - width, std::max(form.height(), 200) - 27, width, 22);
  }
  button->setVisible(visible);
}

std::string ProblemFile() {
  // Without a provider the name is empty, which the callers treat like an untitled problem.
  const TButtonServices& s = ButtonServices();
  return s.ProblemFileName ? s.ProblemFileName() : std::string();
}

// Shows a message as an error and then clears the error state, so that no later check reports it
// again. MessageParams must be filled before the call.
void Show(std::int32_t id) {
  ShowMessageBox(MessageTextOf(id), MsgError, true);
  ErrorNumber = 0;
}

void RunCommandId(const std::string& id) {
  if (ButtonServices().Registry != nullptr) ButtonServices().Registry->Trigger(id);
}

// The Parametric tables run one after another without their dialog (table 0: all of them).
void RunTablesWithoutDialog(std::int32_t tableNumber, bool minMax) {
  // The flag stays up for the whole loop, across all the tables run, and is lowered once after it.
  DiagramCalcButton = true;
  const std::int32_t count = TableCount(TableParametric);
  // The loop ends at the first table that leaves a positive ErrorNumber. With three tables,
  // tableNumber 2 skips 1 and 3, and a number above the count runs nothing.
  for (std::int32_t n = 1; n <= count && ErrorNumber <= 0; ++n) {
    if (tableNumber != 0 && tableNumber != n) continue;
    ErrorNumber = 0;
    AbortRequested = false;
    // A plain table run is made to use the diagram's inputs; a Min/Max run keeps the current
    // setting. The old value is put back after each table, so the switch does not outlast the run.
    const bool savedUse = UseDiagramInput;
    if (!minMax) UseDiagramInput = true;
    const TTableRunOutcome outcome = SolveTableCommand(n, 1, 32767, minMax, commands::ProgramRunMode());
    if (!minMax) UseDiagramInput = savedUse;
    // A failure known only from the outcome is copied into ErrorNumber, because that is what the
    // loop condition tests. A number already set is kept.
    if (outcome.Failed() && ErrorNumber <= 0) ErrorNumber = outcome.MessageId;
    table_windows::SyncTableWindows();
  }
  // Later calculations from the menus are not the button's, and the results shown are no search's.
  DiagramCalcButton = false;
  OpenProblemSolution.MinMaxResult = false;
  // The error that stopped the runs was shown by the table run (or the compile) itself.
  ErrorNumber = 0;
}

bool ParametricTableExists() { return TableForm(TableParametric) != nullptr && TableCount(TableParametric) > 0; }

}  // namespace

TPlotButton::TPlotButton(QWidget* parent, std::int32_t record) : QPushButton(parent), Record(record) {
  setFont(ButtonFont());
}

TButtonServices& ButtonServices() {
  // One instance is made on first use and returned by reference, so a member replaced by a caller
  // takes effect for every later click.
  static TButtonServices services;
  return services;
}

void InstallButtonServices(commands::TCommandRegistry& registry) {
  TButtonServices& s = ButtonServices();
  // The registry is kept by address here and in the RunMacro lambda below, so it must outlive the
  // last button click.
  s.Registry = &registry;
  s.ProblemFileName = [] {
    const printing::TPrintSources& sources = printing::ProgramPrintSources();
    return sources.FileName ? sources.FileName() : std::string();
  };
  s.ChoosePrinter = [](QPrinter& printer) {
    QPrintDialog dialog(&printer, DiagramWindow());
    return dialog.exec() == QDialog::Accepted;
  };
  s.PrintWindow = [](std::int32_t level, const std::string& title) {
    QPrinter& printer = printing::ProgramPrinter();
    // A printer goes straight to print. No printer set up (none installed, or none chosen yet), or a file
    // as the printer: the user picks the printer or the file each time, so that a click never writes over
    // a file unasked.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
    // A file target never counts as set up, so it leads to the chooser on every click. A printer
    // needs to be valid and to have a name as well.
    const bool setUp = !toFile && printer.isValid() && !printer.printerName().isEmpty();
    if (!setUp) {
      // the file beside the problem is proposed, as File > Print proposes it
      TButtonServices& services = ButtonServices();
      if (!services.ChoosePrinter || !printing::ChoosePrinterFor(printer, ProblemFile(), DiagramWindow(), services.ChoosePrinter))
        return true;  // cancelled: nothing to report
    }
    printing::TPrinterDevice device(printer);
    results::TPrintJob job(device);
    // the page header of the Print dialog's pages: the date and the program's version
    job.DateText = printing::PrintDateText;
    job.ProgramVersion = ProgramVersion;
    // False is kept for a job that could not be opened; RunAddedButton answers it with the printer
    // message. A cancelled choice returns true above and stays silent.
    if (!job.BeginPrintJob(title, 1)) return false;
    job.AdvancePrintLines(1);
    PrintDiagram(job, device.Painter(), DiagramModel(), level, SolutionCurrent);
    job.EndPrintJob();
    return true;
  };
  s.ShowPlot = [](std::int32_t plot, QWidget* returnTo) {
    plots::TPlotForm* window = plots::PlotWindow();
    if (window == nullptr) return false;
    window->SyncTabs();
    window->SelectPlot(plot);
    window->ShowWindow();
    window->SetReturnDiagram(returnTo);
    return true;
  };
  s.OpenDocument = [](const std::string& path) { return RunOrOpenFile(path); };
  s.RunMacro = [&registry](const std::string& file, const std::vector<std::string>& parameters, std::string& failure) {
    commands::TMacroRun run;
    run.SourceName = file;
    // The run holds only the address of the parameter list, which is enough because RunMacroFile
    // finishes before this lambda returns.
    run.Parameters = &parameters;
    run.Registry = &registry;
    // relative names of its lines are taken in the macro file's folder, as in a command-line run
    std::error_code error;
    // The error_code overload reports a failed path lookup without throwing; the folder is then
    // empty.
    run.Folder = std::filesystem::absolute(file, error).parent_path().string();
    // the log goes beside the macro, where its user looks for it (the program's folder may be read only)
    const commands::TMacroOutcome outcome = commands::RunMacroFile(file, run.Folder, run);
    if (commands::MacroExitStatus(outcome) == 0) return true;
    const std::string what = !outcome.Message.empty()       ? outcome.Message
                             : !outcome.LoggedErrors.empty() ? outcome.LoggedErrors.front()
                                                             : std::string("it was stopped.");
    failure = DiagnosticOf(msg::MacroNotRunEnd, file,
                           outcome.ErrorLine >= 0 ? "line " + std::to_string(outcome.ErrorLine + 1) + ": " + what : what,
                           (std::filesystem::path(run.Folder) / "QORMacro.log").string())
                  .Text;
    return false;
  };
}

void SyncButtons(TDiagramForm& form) {
  TDiagram& d = DiagramModel();
  const std::int32_t level = form.WindowLevel();
  TDiagramWindowState* win = DiagramWindowOfLevel(d, level);
  // Without a window record for the level the existing buttons are left as they are.
  if (win == nullptr) return;
  TDiagramForm* f = &form;
  Place(form, FixedButton(form, "HelpButton", [f] { RunHelpAction(*f); }), win->Help, 60, DiagramButtonHeight,
        ButtonGlyph(TButtonGlyph::Help));
  if (level == 0) {
    Place(form, FixedButton(form, "SaveButton", [] { RunSaveInputsAction(); }), d.Save, 60, DiagramButtonHeight);
    Place(form, FixedButton(form, "LoadButton", [] { RunLoadInputsAction(); }), d.Load, 60, DiagramButtonHeight);
  } else {
    PlaceNavigation(form, FixedButton(form, "GotoDBtn", [f] { RunHomeAction(*f); }), win->GotoMain, 0, true);
    // Up a Level is hidden when the parent is the main window, because Home already leads there.
    PlaceNavigation(form, FixedButton(form, "UpaLevelBtn", [f] { RunUpALevelAction(*f); }), win->UpLevel, 1,
                    form.ParentLevel != 0);
  }
  // The old controls go once their events are done: a button's own right click may rebuild the list.
  for (TPlotButton* old : form.findChildren<TPlotButton*>(Qt::FindDirectChildrenOnly)) {
    old->hide();
    // Detaching takes the old button out of the form's children at once, so the next findChildren
    // no longer meets it, although the object lives on until the event loop deletes it.
    old->setParent(nullptr);
    old->deleteLater();
  }
  // The index k counts through the whole model list, not just this window's buttons, and is stored
  // in both the button and its click handler. After the list is reordered or shortened the buttons
  // must be synced again, or a click would run another record.
  for (std::size_t k = 0; k < d.Buttons.size(); ++k) {
    const TDiagramButtonRecord& b = d.Buttons[k];
    if (b.Level != level) continue;
    auto* button = new TPlotButton(&form, static_cast<std::int32_t>(k));
    button->setObjectName(QStringLiteral("PlotButton%1").arg(k));
    button->setText(platform::FromWindows1252(b.Caption));
    button->setIcon(AddedButtonGlyph(b));
    const TIntRect r = PackedRectToRect(b.Bounds);
    const bool glyph = b.Picture > 0;
    const int width = r.Right > r.Left ? r.Right - r.Left : SizeButtonCaption(b.Caption, glyph);
    const int height = r.Bottom > r.Top ? r.Bottom - r.Top : DiagramButtonHeight;
    // Left and Right both 0 mean unplaced and give 10, while Left 0 with Right 80 is a real place
    // at the edge and stays 0. Negative values become 0. Top and Bottom work alike.
    button->setGeometry(QRect(form.ClientPoint(r.Left < 0 ? 0 : (r.Left == 0 && r.Right == 0 ? 10 : r.Left),
                                               r.Top < 0 ? 0 : (r.Top == 0 && r.Bottom == 0 ? 10 : r.Top)),
                              QSize(width, height)));
    const auto record = static_cast<std::int32_t>(k);
    QObject::connect(button, &QPushButton::clicked, &form, [f, record] { RunAddedButton(*f, record); });
    // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
    button->setVisible(b.Visible);
  }
}

void RunCalculateAction(TDiagramForm& form) {
  // In edit mode a click on the button must not start a calculation.
  if (form.EditMode()) return;
  ErrorNumber = 0;
  MessageHelpContext = 0;
  const TDiagramWindowState* win = DiagramWindowOfLevel(DiagramModel(), form.WindowLevel());
  if (win == nullptr) return;
  const bool skip = win->CalcSkipConfirm;
  switch (win->CalcCommand) {
    case CalcSolveTable:
      // The tables run directly only when confirmations are skipped and a table exists. Otherwise
      // the menu command takes over with the button flag down, so that it behaves as if chosen
      // from the menu.
      if (skip && ParametricTableExists()) {
        RunTablesWithoutDialog(win->CalcTableNumber, false);
      } else {
        DiagramCalcButton = false;
        RunCommandId("Calculate.SolveTable");
      }
      break;
    case CalcMinMax:
      // The flag is up only while the command runs; left standing, it would mark later menu
      // calculations as the button's.
      DiagramCalcButton = skip;
      RunCommandId("Calculate.MinMax");
      DiagramCalcButton = false;
      break;
    case CalcMinMaxTable:
      if (skip && ParametricTableExists()) {
        RunTablesWithoutDialog(win->CalcTableNumber, true);
      } else {
        DiagramCalcButton = false;
        RunCommandId("Calculate.MinMaxTable");
      }
      break;
    default:
      DiagramCalcButton = skip;
      RunCommandId("Calculate.Solve");
      DiagramCalcButton = false;
      // Solve has shown its error itself, as from the menu (a cancel shows nothing): a second box
      // would repeat it and leave its bare text in MessageText for later reports.
      ErrorNumber = 0;
      break;
  }
  // The direct table runs and Solve leave ErrorNumber at 0, so only an error left by the other
  // registry commands is shown here.
  if (ErrorNumber > 0) ShowPendingError();
  ErrorNumber = 0;
}

void RunHelpAction(TDiagramForm& form) {
  if (form.EditMode()) return;
  const TDiagramWindowState* win = DiagramWindowOfLevel(DiagramModel(), form.WindowLevel());
  if (win == nullptr) return;
  // The lookup changes a copy; the window record keeps the name as entered, which is the one the
  // message below quotes.
  std::string name = win->HelpFileName;
  for (char& c : name)
    if (c == '\\') c = '/';
  // A name without a folder is looked for in the folder of the program (distributable) or the problem.
  if (name.find('/') == std::string::npos) {
    // For example "guide\intro.txt" has become "guide/intro.txt" and skips this step, while
    // "intro.txt" is tried in the base folder. If it is not a regular file there, the bare name
    // goes on to FindFileOnPath.
    const std::string base = DistributableMode ? ProgramFolder : std::filesystem::path(ProblemFile()).parent_path().string();
    std::error_code ec;
    if (!base.empty() && std::filesystem::is_regular_file(std::filesystem::path(base) / name, ec))
      name = (std::filesystem::path(base) / name).string();
  }
  std::string found;
  // An empty name is reported as not found too, instead of being searched for.
  if (name.empty() || !FindFileOnPath(name, &found)) {
    MessageParams[1] = win->HelpFileName.substr(0, 120);
    Show(msg::FileNotFound);
    return;
  }
  TButtonServices& services = ButtonServices();
  // Without a ShowHelpFile service even a text or HTML file goes on to OpenDocument.
  if (HelpFileShownInHelpWindow(found) && services.ShowHelpFile) {
    const QString caption = form.Frame() != nullptr ? form.Frame()->windowTitle() : form.windowTitle();
    services.ShowHelpFile(found, platform::ToWindows1252(caption));
    return;
  }
  if (services.OpenDocument) services.OpenDocument(found);
}

bool HelpFileShownInHelpWindow(const std::string& path) {
  // Upper-casing makes the test independent of letter case: "manual.Html" gives ".HTML" and is
  // shown in the help window, "manual.pdf" is not.
  const std::string extension = Upper(std::filesystem::path(path).extension().string());
  return extension.empty() || extension == ".TXT" || extension == ".TEXT" || extension == ".HTM" ||
         extension == ".HTML";
}

std::vector<std::string> SaveInputsLines(const std::string& problemFile) {
  std::vector<std::string> lines;
  if (MainModule == nullptr) return lines;
  const std::string upper = Upper(problemFile);
  const bool named = upper.find(".QOR") != std::string::npos;
  // SortedVariables is read from index 1, so three variables need a vector of four entries. The
  // second test stops the loop if the count runs past the vector.
  for (std::int32_t i = 1; i <= MainModule->SortedCount && static_cast<std::size_t>(i) < MainModule->SortedVariables.size(); ++i)
    if (const TVariableInfo* v = MainModule->Variable(MainModule->SortedVariables[static_cast<std::size_t>(i)]))
      lines.push_back(VarInfoLine(*MainModule, *v));
  std::sort(lines.begin(), lines.end());
  // Inserted after the sort, so that the heading stays first whatever the variable lines begin
  // with. "pump.qor" gives "//PUMP.QOR".
  if (named) lines.insert(lines.begin(), "//" + upper);
  return lines;
}

bool RunSaveInputsAction() {
  if (MainModule == nullptr) return false;
  // the value being typed is the one saved
  if (!commands::ReadBackTypedInputFor("Diagram.SaveInputs")) return false;
  // Has to run before the loop below, so that the values shown in the input boxes have the last
  // word on the guesses.
  UpdateGuesses(-1);
  // an input's value is the one its box shows, whatever the last calculation left in the variable
  for (const TDiagramItem& item : DiagramModel().TextItems)
    if (item.Kind == DiagramInput && !item.HasDropDown && item.Value != NoValue)
      if (TVariableInfo* v = MainModule->Variable(item.VarIndex); v != nullptr && v->IsString == 0) v->Guess = item.Value;
  const std::string problem = ProblemFile();
  std::string proposed = Upper(std::filesystem::path(problem).filename().string());
  // "PUMP.QOR" is proposed as "PUMP.VAR". An untitled problem proposes an empty name.
  if (const std::size_t at = proposed.find(".QOR"); at != std::string::npos) proposed = proposed.substr(0, at) + ".VAR";
  TFileDialogRequest request;
  request.Title = "Save Diagram Inputs";
  request.Filter = "Variable Input file (*.VAR)|*.VAR";
  request.DefaultExtension = "VAR";
  request.InitialName = proposed;
  request.Save = true;
  const std::string chosen = FileDialogs().Choose(request);
  // Cancel writes no file, but the guesses updated above stay changed.
  if (chosen.empty()) return false;
  AddSearchDirectory(std::filesystem::path(chosen).parent_path().string());
  std::string text;
  for (const std::string& line : SaveInputsLines(problem)) text += line + "\r\n";
  // The result is 0 on success; any other code is put into the message together with the chosen
  // path.
  if (const int code = WriteFileReplacing(chosen, text); code != 0) {
    MessageParams[1] = std::to_string(code);
    MessageParams[2] = chosen;
    Show(msg::UnexpectedErrorOccurredWhile);
    return false;
  }
  return true;
}

void UpdateInputs() {
  TDiagram& d = DiagramModel();
  DiagramInputUpdate = false;
  for (TDiagramItem& item : d.TextItems) {
    if (item.Kind != DiagramInput && item.Kind != DiagramOutput) continue;
    TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(item.VarIndex) : nullptr;
    if (v == nullptr) continue;
    // A string variable shows its value. A number takes its guess, and the guess also replaces the
    // value: with guess 25 and a solved value of 31.7, both the variable and the box end at 25.
    if (v->IsString != 0) {
      item.Value = v->Value;
    } else {
      item.Value = v->Guess;
      v->Value = v->Guess;
    }
    // Only typed inputs get new text here; drop-down inputs and outputs have just their Value set.
    if (item.Kind == DiagramInput && !item.HasDropDown) item.Text = InputTextOfVariable(item);
  }
  // The variables no longer hold the results of the last calculation, so the solution must not
  // pass as current.
  SolutionCurrent = false;
}

bool RunLoadInputsAction() {
  TFileDialogRequest request;
  request.Title = "Load Diagram Inputs";
  request.Filter = "Variable Input File (*.VAR)|*.VAR";
  request.DefaultExtension = "VAR";
  const std::string chosen = FileDialogs().Choose(request);
  std::string found;
  // Cancel and a file that cannot be found both end here without a message.
  if (chosen.empty() || !FindFileOnPath(chosen, &found)) return false;
  AddSearchDirectory(std::filesystem::path(found).parent_path().string());
  if (TDiagramForm* main = DiagramWindow()) main->UnloadHide();
  ErrorNumber = 0;
  LeavePending(ReadVarInfoFile(MainModule, found, true, true, ProblemFile()));
  // The result is taken before ErrorNumber is cleared, since it is returned only after the windows
  // have been refreshed.
  const bool ok = ErrorNumber <= 0;
  if (!ok) ShowPendingError();
  ErrorNumber = 0;
  // Runs after a failed read as well, so the boxes agree with whatever guesses the variables now
  // hold.
  UpdateInputs();
  if (TDiagramForm* main = DiagramWindow()) {
    main->FormActivate();
    main->update();
  }
  return ok;
}

void RunHomeAction(TDiagramForm& form) { GoHome(form); }

void RunUpALevelAction(TDiagramForm& form) { GoUpALevel(form); }

std::int32_t ParseMacroCall(const std::string& target, TMacroCall& call) {
  call = TMacroCall{};
  // Positions found in this upper-case copy are applied to target as well, so Upper has to keep
  // the length of the text. The first ".QMF" ends the file name.
  const std::string text = Upper(target);
  const std::size_t qmf = text.find(".QMF");
  if (qmf == std::string::npos) return msg::MacroFileNameQMF;
  // The file name keeps its letter case (folders of this system tell cases apart).
  std::string file = target.substr(0, qmf + 4);
  file.erase(0, file.find_first_not_of(' ') == std::string::npos ? file.size() : file.find_first_not_of(' '));
  std::string found;
  if (!FindFileOnPath(file, &found)) {
    MessageParams[1] = file.substr(0, 120);
    return msg::FileNotFound;
  }
  call.File = found;
  // The rest, trimmed; a colon after the file name introduces the parameters.
  std::string rest = text.substr(qmf + 4);
  const auto trim = [](std::string& s) {
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    while (!s.empty() && s.back() == ' ') s.pop_back();
  };
  trim(rest);
  if (!rest.empty() && rest.front() == ':') rest.erase(0, 1);
  // Each pass cuts one parameter off the front of rest. With a comma as separator, ": X[1, 2], 7"
  // first loses its colon, then yields "X[1, 2]", because the comma and blank inside the brackets
  // do not split, and then "7".
  while (true) {
    trim(rest);
    if (rest.empty()) break;
    std::size_t k = 0;
    int brackets = 0;
    std::string parameter;
    for (; k < rest.size(); ++k) {
      const char c = rest[k];
      // A parenthesis refuses the whole call, even inside square brackets, and the parameters
      // collected so far are dropped. This refusal also sets ErrorNumber, which RunAddedButton
      // clears after showing the message.
      if (c == '(' || c == ')') {
        MessageParams[1] = rest;
        ErrorNumber = msg::IllegalVariableNameVariable;
        call.Parameters.clear();
        return msg::IllegalVariableNameVariable;
      }
      if (c == '[') ++brackets;
      if (c == ']') --brackets;
      if (c == ' ' && brackets <= 0) break;
      if (c == ArgumentSeparator && brackets <= 0) break;
      parameter += c;
    }
    // Removes the parameter together with the blank or separator that ended it; at the end of the
    // text there is none to remove.
    rest.erase(0, k < rest.size() ? k + 1 : k);
    trim(parameter);
    // "A , B" breaks at the blank and then again at the separator, which gives an empty piece in
    // between. Skipping it keeps two parameters, and it also means that an empty parameter cannot
    // be passed: "A,,B" gives just A and B.
    if (parameter.empty()) continue;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(parameter[0])));
    // Only text beginning with a letter is looked up as a variable, so a number such as "7" is
    // passed on as it stands.
    const std::int32_t variable = first >= 'A' && first <= 'Z' && MainModule != nullptr ? LookupVariable(*MainModule, parameter) : 0;
    if (variable > 0) {
      const TVariableInfo* v = MainModule->Variable(variable);
      // A variable without a value is not handed on as the placeholder's digits.
      if (v->Value == NoValue) {
        MessageParams[1] = v->Name;
        call.Parameters.clear();
        return msg::ValueNotSetValue;
      }
      call.Parameters.push_back(TrimBlanks(FormatNumber(v->Format, v->Value)));
    } else {
      call.Parameters.push_back(parameter);
    }
  }
  return 0;
}

void RunAddedButton(TDiagramForm& form, std::int32_t record) {
  TDiagram& d = DiagramModel();
  if (form.EditMode() || record < 0 || record >= static_cast<std::int32_t>(d.Buttons.size())) return;
  // the button acts on the value being typed
  if (!commands::ReadBackTypedInputFor("Diagram.Button")) return;
  // Works on a copy, because an action such as opening another problem may change the model's list
  // while the record is still being read.
  const TDiagramButtonRecord b = d.Buttons[static_cast<std::size_t>(record)];
  TButtonServices& s = ButtonServices();
  switch (b.Type) {
    case PrintButton: {
      // the keyboard goes back to the diagram window once the printer dialog and the job are done
      const results::TFocusReturn focus;
      const std::string file = ProblemFile();
      Printing = true;
      // An absent service counts as printed, so the printer message appears only when a job really
      // failed to open.
      const bool printed = !s.PrintWindow || s.PrintWindow(b.Level, file.empty() ? std::string("(Untitled)") : file);
      Printing = false;
      if (!printed) ShowMessageBox(MessageTextOf(msg::PrinterExceptionEncounteredCheck), MsgError, true);
      form.update();
      break;
    }
    case PlotAccessButton:
      // Plot numbers start at 1; a button whose plot is not in the list does nothing.
      if (b.PlotNumber >= 1 && b.PlotNumber <= static_cast<std::int32_t>(PlotList.size()) && s.ShowPlot)
        s.ShowPlot(b.PlotNumber, &form);
      break;
    case LinkButton:
      switch (b.LinkKind) {
        case 1:
          if (s.OpenDocument) s.OpenDocument(b.Target);
          break;
        case 2: {
          std::string found;
          if (!FindFileOnPath(b.Target, &found)) {
            MessageParams[1] = b.Target.substr(0, 120);
            ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
            ErrorNumber = 0;
            break;
          }
          if (s.Registry != nullptr) {
            commands::TCommandRequest open;
            open.Kind = commands::TCommandKind::Open;
            open.File = found;
            s.Registry->Run(open);
          }
          break;
        }
        case 3: {
          const std::string number = TrimBlanks(b.Target);
          // Embedded problems open only in a distributable program; elsewhere the click just shows
          // a warning with the number. There, a target of "3" triggers the command
          // "File.Embedded3".
          if (!DistributableMode) {
            MessageParams[1] = number;
            ShowMessageBox(MessageTextOf(msg::ClickingButtonStartFile), MsgWarning, true);
            ErrorNumber = 0;
            break;
          }
          RunCommandId("File.Embedded" + number);
          break;
        }
        case 4: {
          const std::string number = TrimBlanks(b.Target);
          // Only plain digits make a window number. "4" opens child window 4, while "2a" or an
          // empty target becomes -1, which OpenHotArea refuses without a message.
          const int n = number.empty() || number.find_first_not_of("0123456789") != std::string::npos
                            ? -1
                            : std::atoi(number.c_str());
          OpenHotArea(n, form.WindowLevel());
          break;
        }
        case 5: {
          TMacroCall call;
          if (const std::int32_t id = ParseMacroCall(b.Target, call); id != 0) {
            ShowMessageBox(MessageTextOf(id), MsgError, true);
            ErrorNumber = 0;
            break;
          }
          // The macro runs without boxes; once it has ended, the person who clicked is told that it failed.
          std::string failure;
          bool ran = true;
          {
            // The scope sits in a block of its own so that silent mode has ended before the
            // failure box below is shown.
            const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);
            if (s.RunMacro) ran = s.RunMacro(call.File, call.Parameters, failure);
          }
          if (!ran) {
            ShowMessageBox(failure.empty() ? DiagnosticOf(msg::MacroNotRunEnd, call.File, "it failed.", "beside it").Text
                                           : failure,
                           MsgError, true);
            ErrorNumber = 0;
          }
          break;
        }
        default:
          break;
      }
      break;
  }
}

}  // namespace qor::diagram
