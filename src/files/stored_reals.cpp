/*
 * Searches the reals just read from a problem file for an infinity or a NaN and turns the first
 * one found into a read failure. FirstNonFinite goes through the module variables, then, for the
 * full form only, the letter defaults, settings, tables and plots, and returns a phrase that
 * locates the bad real. StoredRealsFinite puts that phrase into the message, shows it and records
 * the failure in the reader. The search works on the program's global state, so the sections must
 * already have been read into it.
 */
#include "files/stored_reals.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/diagnostics.h"
#include "core/messages.h"
#include "core/plot_records.h"
#include "core/problem_model.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// The first real of the problem that is not a finite number, described as the message names it.
std::optional<std::string> FirstNonFinite(bool fullForm) {
  const auto bad = [](Extended v) { return !std::isfinite(v); };
  for (const std::unique_ptr<TModuleRecord>& unit : ModuleList) {
    // When a library is read, the main program is skipped, since its reals do not come from that
    // file.
    if (unit == nullptr || (!fullForm && unit.get() == MainModule)) continue;
    // A variable of the main program is named alone, as in "the value of X"; one of a unit F reads
    // "the value of X of F".
    const std::string where = unit.get() == MainModule ? std::string() : " of " + unit->Name;
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
      const TVariableInfo* v = unit->Variable(k);
      if (v == nullptr) continue;
      if (bad(v->Value)) return "the value of " + v->Name + where;
      if (bad(v->Guess)) return "the guess value of " + v->Name + where;
      if (bad(v->Lower)) return "the lower limit of " + v->Name + where;
      if (bad(v->Upper)) return "the upper limit of " + v->Name + where;
      if (bad(v->Uncertainty)) return "the uncertainty of " + v->Name + where;
    }
  }
  if (!fullForm) return std::nullopt;
  // Slot 1 belongs to 'A', so slot 3 is reported as 'C'; slot 0 is not checked.
  for (std::size_t letter = 1; letter < DefaultVarInfo.size(); ++letter) {
    const TDefaultVarInfo& d = DefaultVarInfo[letter];
    if (bad(d.Guess) || bad(d.Lower) || bad(d.Upper))
      return std::string("the default guess or limits of the letter ") + static_cast<char>('A' + letter - 1);
  }
  if (bad(StopCriteria.MaxResidual) || bad(StopCriteria.MaxChange)) return std::string("a stop criterion");
  if (bad(MinMaxSettings.Tolerance)) return std::string("the tolerance of the Min/Max settings");
  for (const Extended v : {IntegrationSettings.MinStepFraction, IntegrationSettings.MaxStepFraction,
                           IntegrationSettings.ReduceStepError, IntegrationSettings.IncreaseStepError,
                           IntegrationSettings.FixedStepFraction})
    if (bad(v)) return std::string("an integration setting");
  // Indexed by table kind, so the order must match the kind constants; the empty text fills slot
  // 0.
  static const char* const kinds[] = {"", "Parametric", "Lookup", "Arrays", "Integral"};
  // Follows the chain from c to its end, checking a column's cells before its settings. Cells
  // start at slot 1, so the index is also the row number reported. The table text brings its own
  // leading blank.
  const auto column = [&](const TTableColumn* c, std::int32_t kind, const std::string& table) -> std::optional<std::string> {
    for (; c != nullptr; c = c->Next.get()) {
      for (std::size_t r = 1; r < c->Values.size(); ++r)
        if (bad(c->Values[r]))
          return std::string("row ") + std::to_string(r) + " of column " + std::to_string(c->Number) + " of the " +
                 kinds[kind] + " table" + table;
      if (bad(c->PatternFirst) || bad(c->PatternSecond) || bad(c->SumUncertainty))
        return std::string("the settings of column ") + std::to_string(c->Number) + " of the " + kinds[kind] + " table" + table;
    }
    return std::nullopt;
  };
  for (std::int32_t kind = TableParametric; kind <= TableIntegral; ++kind) {
    // Parametric and Lookup tables are taken from their lists, so tables not on display are
    // checked too; the other kinds have a single table, reached through its form.
    if (kind <= TableLookup && TableLists[static_cast<std::size_t>(kind)]) {
      for (const std::unique_ptr<TTableRecord>& record : *TableLists[static_cast<std::size_t>(kind)])
        if (record != nullptr)
          if (auto found = column(record->FirstColumn.get(), kind, " " + record->Title)) return found;
    } else if (const TTableForm* form = TableForm(kind); form != nullptr && kind > TableLookup) {
      if (auto found = column(form->FirstColumn, kind, std::string())) return found;
    }
  }
  // Plots are counted from 1 in the message: index 0 is "plot 1".
  for (std::size_t p = 0; p < PlotList.size(); ++p)
    for (const TPlotCurve& c : PlotList[p].Curves)
      for (const Extended v : {c.XMin, c.XMax, c.YMin, c.YMax, c.XInterval, c.YInterval})
        if (bad(v)) return "a scale of plot " + std::to_string(p + 1);
  return std::nullopt;
}

}  // namespace

bool StoredRealsFinite(TProblemFileReader& r) {
  const std::optional<std::string> found = FirstNonFinite(r.FullForm);
  if (!found) return true;
  ProblemUnchanged = false;
  // A bad cell gives, for example, "(row 3 of column 2 of the Lookup table Steam is not a number:
  // the file is damaged)".
  const TDiagnostic damaged = DiagnosticOf(MsgReadError, "(" + *found + " is not a number: the file is damaged)", r.FileName);
  r.Reported = true;
  ShowMessageBox(damaged.Text, MsgError, false);
  return r.Fail(damaged);
}

}  // namespace qor
