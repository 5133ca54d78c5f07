#include "commands/macro_words.h"
#include "commands/program_mode.h"

#include "commands/plot_macro_commands.h"
#include "commands/word_macro_commands.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/variable_lookup.h"
#include "files/solution_file.h"

namespace qor::commands {

namespace {

// UNITS: the unit system's fields, later words overriding earlier ones (the line was read only when
// every word is a unit keyword).
void SetUnits(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    TUnitSettings& u = UnitSettings;
    if (word == "SI" || word == "ENG") {
      u.UnitSystem = word == "SI" ? 0 : 1;
      continue;
    }
    switch (UnitKeywordIndex(word)) {
      case 1: u.UnitSystem = 0; u.TemperatureUnit = 0; break;
      case 2: u.UnitSystem = 1; u.TemperatureUnit = 0; break;
      case 3: u.UnitSystem = 0; u.TemperatureUnit = 1; break;
      case 4: u.UnitSystem = 1; u.TemperatureUnit = 1; break;
      case 5: u.UnitSystem = 0; u.PressureUnit = 0; break;
      case 6: u.UnitSystem = 1; u.PressureUnit = 0; break;
      case 7: u.UnitSystem = 0; u.PressureUnit = 1; break;
      case 8: u.UnitSystem = 1; u.PressureUnit = 1; break;
      case 9: u.MolarUnits = 0; break;
      case 10: u.MolarUnits = 1; break;
      case 11: u.AngleUnit = 1; break;
      case 12: u.AngleUnit = 0; break;
      case 13: u.UnitSystem = 0; u.PressureUnit = 2; break;
      case 14: u.UnitSystem = 0; u.PressureUnit = 3; break;
      case 15: u.UnitSystem = 0; u.EnergyUnit = 0; break;
      case 16: u.UnitSystem = 0; u.EnergyUnit = 1; break;
      default: break;
    }
  }
}

void SetStopCriteria(const TStopCriteriaItems& items) {
  TStopCriteria criteria = StopCriteria;
  if (items.MaxIterations) criteria.MaxIterations = *items.MaxIterations;
  if (items.MaxElapsedTime) criteria.MaxElapsedTime = *items.MaxElapsedTime;
  if (items.MaxResidual) criteria.MaxResidual = *items.MaxResidual;
  if (items.MaxChange) criteria.MaxChange = *items.MaxChange;
  StopCriteria = criteria;
}

// The log of a request that came without one: it writes nowhere, and a message the command reports is
// the command's failure.
class TUnloggedRun final : public TCommandLog {
 public:
  void Line(const std::string&) override {}
  void Error(const std::string& text) override { Failure = TCommandOutcome::FailedText(text); }
  bool WindowRun() const override { return false; }
  TCommandOutcome Failure;
};

TCommandLog& LogOf(const TCommandRequest& request) { return *request.Log; }

TPlotMacroLog PlotLog(const TCommandRequest& request) {
  TCommandLog* log = &LogOf(request);
  return {log->WindowRun(), [log](const std::string& text) { log->Line(text); },
          [log](const std::string& text) { log->Error(text); }};
}

}  // namespace

void RegisterMacroWords(TCommandRegistry& registry) {
  const auto add = [&registry](const char* id, TCommandKind kind, std::function<void(const TCommandRequest&)> run) {
    TCommandRecord record;
    record.Id = id;
    record.Kind = kind;
    record.Run = [run = std::move(run)](const TCommandRequest& q) {
      TUnloggedRun unlogged;
      TCommandRequest request = q;
      if (request.Log == nullptr) request.Log = &unlogged;
      run(request);
      // the steps of the settings, the solution file and the plots leave a failure that stops a run
      // pending; a message reported through the log of a request without one is its failure
      const TCommandOutcome pending = PendingOutcome();
      return pending.Ok ? unlogged.Failure : pending;
    };
    registry.Register(std::move(record));
  };
  // Each reports through the request's log what a run without a person only logs and goes on after.
  add("Macro.Units", TCommandKind::Units, [](const TCommandRequest& q) {
    SetUnits(q.Words);
  });
  add("Macro.StopCriteria", TCommandKind::StopCriteria, [](const TCommandRequest& q) {
    SetStopCriteria(q.Stop);
  });
  add("Macro.UpdateGuesses", TCommandKind::UpdateGuesses, [](const TCommandRequest&) {
    UpdateGuesses(-1);
  });
  add("Macro.SaveSolution", TCommandKind::SaveSolution, [](const TCommandRequest& q) {
    // a problem that was not solved (or whose last solve failed) has no values to write as a solution
    if (!SolutionCurrent) {
      RaiseDiagnostic(DiagnosticOf(msg::NotWrittenProblemNo, q.File));
      return;
    }
    TRunMode mode;
    mode.Silent = q.Silent;
    SaveSolution(q.File, q.Append, mode);
  });
  add("Macro.NewPlot", TCommandKind::NewPlot, [](const TCommandRequest& q) {
    MacroNewPlot(q.Line, PlotLog(q));
  });
  add("Macro.ModifyAxis", TCommandKind::ModifyAxis, [](const TCommandRequest& q) {
    MacroModifyAxis(q.Line, PlotLog(q));
  });
  add("Macro.ModifyPlot", TCommandKind::ModifyPlot, [](const TCommandRequest& q) {
    MacroModifyPlot(q.Line, PlotLog(q));
  });
  add("Macro.PropertyPlot", TCommandKind::PropertyPlot, [](const TCommandRequest& q) {
    MacroPropertyPlot(q.Line, PlotLog(q));
  });
  add("Macro.DeletePlot", TCommandKind::DeletePlot, [](const TCommandRequest& q) {
    MacroDeletePlot(q.Line, PlotLog(q));
  });
  add("Macro.Word", TCommandKind::Word, [](const TCommandRequest& q) {
    TCommandLog* log = &LogOf(q);
    MacroWord(q.Line, {[log](const std::string& text) { log->Line(text); },
                       [log](const std::string& text) { log->Error(text); }, log->Folder()});
  });
}

const TCommandRegistry& MacroCommands() {
  static const TCommandRegistry registry = [] {
    TCommandRegistry made;
    RegisterMacroWords(made);
    return made;
  }();
  return registry;
}

}  // namespace qor::commands
