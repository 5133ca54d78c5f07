#include "macros/window_requests.h"

#include <QMdiArea>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <string>

#include "commands/request_commands.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "printing/print_dialog.h"
#include "results/solution_commands.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "tables/table_model.h"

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
  if (w.starts_with("DIAG")) {
    SetText("The macro command SHOW DIAGRAM is not built yet: the Diagram window does not exist.");
    return false;
  }
  if (w.starts_with("PLOT")) {
    SetText("The macro command SHOW PLOT is not built yet: plots cannot be shown by a macro.");
    return false;
  }
  SetError(msg::UnrecognizedCommand, "SHOW " + w);
  return false;
}

bool Copy(QMdiArea* area, const TCommandRequest& q) {
  if (!q.Target.starts_with("SOLUTION")) return commands::RunCopy(q);
  auto* form = area != nullptr ? area->findChild<results::TSolutionForm*>() : nullptr;
  if (form == nullptr || !results::ResultsShowable()) {
    SetText("COPY SOLUTION: there is no solution to copy.");
    return false;
  }
  if (!results::CopySolutionWindow(*form)) {
    if (NoError()) SetText("The Solution window could not be put on the clipboard.");
    return false;
  }
  return true;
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

}  // namespace

void RegisterWindowRequests(TCommandRegistry& registry, QMdiArea* area) {
  TCommandRegistry* r = &registry;
  {
    TCommandRecord record;
    record.Id = "Macros.Show";
    record.Kind = commands::TCommandKind::Show;
    record.Run = [r](const TCommandRequest& q) { return Show(*r, q); };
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
    record.Run = &PrintSetup;
    registry.Register(std::move(record));
  }
}

}  // namespace qor::macros
