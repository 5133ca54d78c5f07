#include "macros/window_requests.h"

#include <QMdiArea>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabBar>

#include <optional>
#include <string>

#include "commands/program_mode.h"
#include "commands/request_commands.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "debug/residual_form.h"
#include "driver/window_services.h"
#include "formatted/formatted_form.h"
#include "plots/plot_window.h"
#include "printing/print_dialog.h"
#include "printing/printer_device.h"
#include "results/solution_commands.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "results/solution_layout.h"
#include "results/window_printing.h"
#include "tables/table_model.h"
#include "window_kit/print_job.h"

namespace qor::macros {

namespace {

using commands::TCommandRecord;
using commands::TCommandRegistry;
using commands::TCommandRequest;

void SetText(const std::string& text) {
  ErrorNumber = msg::TextInMessageText;
  MessageText = text.substr(0, 255);
}

// Runs a Windows-menu command when its rule allows it now (a window the menu would not show is left as
// it is, as the menu leaves it).
bool RunWindowCommand(const TCommandRegistry& registry, const char* id, const std::string& word) {
  const TCommandRecord* record = registry.Find(id);
  if (record == nullptr || !record->Trigger) {
    SetText("SHOW " + word + ": the window is not built yet.");
    return false;
  }
  if (record->Enabled && !record->Enabled()) return true;
  record->Trigger();
  return true;
}

// The table of the caption becomes the current one of its window (a caption that is none of its tables
// leaves the current one).
void SelectTable(std::int32_t kind, const std::string& caption) {
  TTableForm* form = TableForm(kind);
  std::int32_t tab = 0;
  if (form == nullptr || caption.empty() || !form->ExistingName(caption, tab) || form->CurrentTable == tab) return;
  form->MultipleTableRefresh();
  form->TabIndex = tab - 1;
  form->TabControl1Change();
}

// SHOW PLOT 'caption': with more than one plot, the plot of that caption (compared upper-cased, as the line
// is) becomes current; the Plot window is shown and brought to the front. Without plots the line only logs.
bool ShowPlot(const TCommandRegistry& registry, const std::string& caption, const std::string& word) {
  if (PlotList.empty()) return true;
  if (PlotList.size() > 1 && !caption.empty()) {
    for (std::size_t k = 0; k < PlotList.size(); ++k) {
      if (UpperCase1252(PlotList[k].Caption) != UpperCase1252(caption)) continue;
      if (plots::TPlotForm* form = plots::PlotWindow()) {
        if (form->Tabs()->count() != static_cast<int>(PlotList.size())) form->SyncTabs();
        form->SelectPlot(static_cast<int>(k) + 1);
      }
      break;
    }
  }
  return RunWindowCommand(registry, "Windows.PlotWindows", word);
}

bool Show(const TCommandRegistry& registry, const TCommandRequest& q) {
  const std::string& w = q.Target;
  if (w.starts_with("EQUATION")) return RunWindowCommand(registry, "Windows.Equations", w);
  if (w.starts_with("FORMAT")) return RunWindowCommand(registry, "Windows.FormattedEquations", w);
  if (w.starts_with("SOLUTION")) return RunWindowCommand(registry, "Windows.Solution", w);
  if (w.starts_with("RESID")) return RunWindowCommand(registry, "Windows.Residuals", w);
  // a table window that does not exist is not shown (the line is in the log)
  const auto table = [&](std::int32_t kind, const char* id) {
    if (TableForm(kind) == nullptr) return true;
    SelectTable(kind, q.Table);
    return RunWindowCommand(registry, id, w);
  };
  if (w.starts_with("PARAM")) return table(TableParametric, "Windows.ParametricTables");
  if (w.starts_with("LOOK")) return table(TableLookup, "Windows.LookupTables");
  if (w.starts_with("ARRAY")) return table(TableArrays, "Windows.Arrays");
  if (w.starts_with("INTEG")) return table(TableIntegral, "Windows.IntegralTables");
  if (w.starts_with("DIAG")) return RunWindowCommand(registry, "Windows.Diagram", w);
  if (w.starts_with("PLOT")) return ShowPlot(registry, q.Table, w);
  SetError(msg::UnrecognizedCommand, "SHOW " + w);
  return false;
}

// COPY PLOT n: plot n becomes current and its picture goes to the clipboard.
bool CopyPlot(std::int32_t n) {
  if (n < 1 || n > static_cast<std::int32_t>(PlotList.size())) {
    SetError(msg::PlotWindowNotCurrently, std::to_string(n));
    return false;
  }
  plots::TPlotForm* form = plots::PlotWindow();
  if (form == nullptr) {
    SetText("COPY PLOT: the Plot window cannot be made here.");
    return false;
  }
  if (form->Tabs()->count() != static_cast<int>(PlotList.size())) form->SyncTabs();
  form->SelectPlot(n);
  if (form->PlotNumber() != n || !form->CopyWholePlot()) {
    SetText("The picture of plot " + std::to_string(n) + " could not be put on the clipboard.");
    return false;
  }
  return true;
}

bool CopySolution(QMdiArea* area) {
  if (area == nullptr || !results::ResultsShowable()) {
    SetText("COPY SOLUTION: there is no solution to copy.");
    return false;
  }
  if (!results::CopySolutionWindow(results::SolutionWindow(*area))) {
    if (NoError()) SetText("The Solution window could not be put on the clipboard.");
    return false;
  }
  return true;
}

commands::TCommandOutcome Copy(QMdiArea* area, const TCommandRequest& q) {
  if (q.Target.starts_with("PLOT")) return commands::PendingOutcome(CopyPlot(q.Rows));
  if (q.Target.starts_with("SOLUTION")) return commands::PendingOutcome(CopySolution(area));
  const commands::TCommandOutcome copied = commands::RunCopy(q);
  return copied.HasMessage() ? copied : commands::PendingOutcome(copied.Ok);
}

// PRINTSETUP: the settings go to the program's printer and hold for later print jobs.
bool PrintSetup(const TCommandRequest& q) {
  QPrinter& printer = printing::ProgramPrinter();
  if (q.PrinterGiven) {
    // the printer whose name, upper-cased, is the one asked for; else the default printer
    QString chosen = QPrinterInfo::defaultPrinterName();
    const std::string wanted = UpperCase1252(q.Printer);
    for (const QString& name : QPrinterInfo::availablePrinterNames())
      if (UpperCase1252(name.toStdString()) == wanted) chosen = name;
    printer.setPrinterName(chosen);
  }
  if (q.Landscape) printer.setPageOrientation(*q.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (q.Copies > 0) printer.setCopyCount(q.Copies);
  return true;
}

// The number after a PAR or LOOK word (nullopt when it is not a whole number).
std::optional<std::int32_t> NumberAfter(const std::string& word, std::size_t prefix) {
  const std::string digits = word.substr(prefix);
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(digits);
}

// Prints the lines of the Residuals window at the job's lines.
void PrintResiduals(results::TPrintJob& job) {
  debug::TResidualLayout layout;
  layout.Build();
  for (const std::string& line : layout.Listing()) {
    if (job.Stopped()) return;
    job.Target().Text(job.PrintLeftMargin, job.LineY(), line);
    job.AdvancePrintLines(1);
  }
}

// PRINT: the windows of the words, in their order, as one print job on the program's printer. A window
// that cannot be printed stops the command with its message; the job is ended however the command ends.
bool Print(QMdiArea* area, const TCommandRequest& q) {
  if (Printing) {
    SetText("PRINT: another print job is running.");
    return false;
  }
  const printing::TPrintSources& sources = printing::ProgramPrintSources();
  printing::TPrinterDevice device(printing::ProgramPrinter());
  results::TPrintJob job(device);
  job.DateText = printing::PrintDateText;
  job.ProgramVersion = ProgramVersion;
  const std::string fileName = sources.FileName ? sources.FileName() : std::string();
  Printing = true;
  if (!job.BeginPrintJob(fileName + " from " + q.File, 1)) {
    Printing = false;
    // a printer that is not there is told as such, not as a fault of a printer
    const QPrinter& printer = printing::ProgramPrinter();
    // (without a printer Qt falls back to its PDF writer, which needs a file the job did not name)
    if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty()) {
      std::string words;
      for (const std::string& w : q.Words) words += " " + w;
      SetError(msg::NotPrintedNoPrinter, "PRINT" + words);
    } else {
      SetError(msg::PrinterExceptionEncounteredCheck);
    }
    return false;
  }
  const auto log = [&q](const std::string& piece) {
    if (q.PrintLog != nullptr) *q.PrintLog += piece;
  };
  bool ok = true;
  for (const std::string& w : q.Words) {
    if (job.Stopped()) break;
    if (w.starts_with("DIAG")) {
      // the main Diagram window, whatever the print marks of the Print dialog say
      printing::TDiagramPrinting& diagram = printing::DiagramPrinting();
      if (!diagram.Print || !diagram.Marks || !diagram.SetMarks) {
        SetError(msg::ErrorEncounteredWhileAttempting, "Diagram Window");
        ok = false;
        break;
      }
      log(" DIAG");
      const std::vector<bool> marks = diagram.Marks();
      std::vector<bool> mainOnly(marks.size(), false);
      if (!mainOnly.empty()) mainOnly.front() = true;
      diagram.SetMarks(mainOnly);
      diagram.Print(job);
      diagram.SetMarks(marks);
    } else if (w.starts_with("EQU")) {
      if (!sources.EquationsText) {
        SetError(msg::ErrorEncounteredWhileAttempting, "Equations Window");
        ok = false;
        break;
      }
      log(" EQU");
      results::PrintEquationsText(job, sources.EquationsText(), printing::EquationStyleOf(sources));
    } else if (w.starts_with("FOR")) {
      if (!SolutionCurrent) {
        ErrorNumber = 0;
        CheckEquationsIfChanged(commands::ProgramRunMode(), true);
        if (!NoError()) {
          ok = false;
          break;
        }
      }
      formatted::TFormattedForm* form = area != nullptr ? formatted::TFormattedForm::Of(area) : nullptr;
      if (form == nullptr) {
        SetError(msg::ErrorEncounteredWhileAttempting, "Formatted Equations Window");
        ok = false;
        break;
      }
      log(" FOR");
      // what a window sets on the painter stays with it: the words printed after it start afresh
      device.Painter().save();
      const bool printed = form->Print(job, device.Painter());
      device.Painter().restore();
      if (!printed) {
        if (NoError()) SetError(msg::ErrorEncounteredWhileAttempting, "Formatted Equations Window");
        ok = false;
        break;
      }
    } else if (w.starts_with("SOL") || w.starts_with("RES")) {
      const bool solution = w.starts_with("SOL");
      results::TSolutionLayout* layout = solution && SolutionCurrent && sources.Solution ? sources.Solution() : nullptr;
      if (!SolutionCurrent || (solution && layout == nullptr)) {
        SetError(msg::ErrorEncounteredWhileAttempting, solution ? "Solution" : "Residuals");
        ok = false;
        break;
      }
      if (solution) {
        log(" SOL");
        results::PrintSolutionTab(job, *layout, 0);
      } else {
        log(" RES");
        PrintResiduals(job);
      }
    } else if (w.starts_with("PAR") || w.starts_with("LOOK")) {
      const bool parametric = w.starts_with("PAR");
      const std::int32_t kind = parametric ? TableParametric : TableLookup;
      TTableForm* form = TableForm(kind);
      if (form == nullptr) {
        SetError(msg::ErrorEncounteredWhileAttempting, parametric ? "Parametric Table Window" : "Lookup Table Window");
        ok = false;
        break;
      }
      const auto n = NumberAfter(w, parametric ? 3 : 4);
      if (!n || *n < 1 || *n > TableCount(kind)) {
        SetText("PRINT " + w + ": there is no " + (parametric ? "Parametric" : "Lookup") + " table of that number.");
        ok = false;
        break;
      }
      log((parametric ? " PAR" : " LOOK") + std::to_string(*n));
      // a table keeps an empty line from what printed above it
      job.AdvancePrintLines(1);
      results::PrintTable(job, *form, *n);
    } else if (w.starts_with("ARR")) {
      TTableForm* form = TableForm(TableArrays);
      if (form == nullptr) {
        SetError(msg::ErrorEncounteredWhileAttempting, "Arrays Table Window");
        ok = false;
        break;
      }
      log(" ARR");
      job.AdvancePrintLines(1);
      results::PrintTable(job, *form, 0);
    } else if (w.starts_with("PLOT")) {
      const std::int32_t n = w[4] - '0';
      if (n < 1 || n > static_cast<std::int32_t>(PlotList.size())) {
        SetText("PRINT " + w + ": there is no plot " + std::to_string(n) + ".");
        ok = false;
        break;
      }
      log(" PLOT" + std::to_string(n));
      device.Painter().save();
      plots::PrintPlotOnPage(job, device.Painter(), n);
      device.Painter().restore();
    } else {
      SetError(msg::ErrorEncounteredWhileAttempting, w);
      ok = false;
      break;
    }
    job.AdvancePrintLines(1);
  }
  job.EndPrintJob();
  Printing = false;
  return ok;
}

}  // namespace

void RegisterWindowRequests(TCommandRegistry& registry, QMdiArea* area) {
  TCommandRegistry* r = &registry;
  {
    TCommandRecord record;
    record.Id = "Macros.Show";
    record.Kind = commands::TCommandKind::Show;
    record.Run = [r](const TCommandRequest& q) { return commands::PendingOutcome(Show(*r, q)); };
    registry.Register(std::move(record));
  }
  {
    TCommandRecord record;
    record.Id = "Macros.Copy";
    record.Kind = commands::TCommandKind::Copy;
    record.Run = [area](const TCommandRequest& q) { return Copy(area, q); };
    registry.Register(std::move(record));
  }
  {
    TCommandRecord record;
    record.Id = "Macros.PrintSetup";
    record.Kind = commands::TCommandKind::PrintSetup;
    record.Run = [](const TCommandRequest& q) { return commands::PendingOutcome(PrintSetup(q)); };
    registry.Register(std::move(record));
  }
  {
    TCommandRecord record;
    record.Id = "Macros.Print";
    record.Kind = commands::TCommandKind::Print;
    record.Run = [area](const TCommandRequest& q) { return commands::PendingOutcome(Print(area, q)); };
    registry.Register(std::move(record));
  }
}

}  // namespace qor::macros
