// The solution records of the open problem: what the results shown came from, left by the run that gave
// them when it ends and read by the windows that show the results later (the Solution window's min/max
// line and calculation time). They describe the results until the next run ends; the problem reset
// clears what they say of a search.
#pragma once

#include <cstdint>

#include "core/settings.h"

namespace qor {

struct TProblemSolutionRecords {
  // The results are the solution a Min/Max search ended with: the Solution window shows the search's
  // min/max line. A solve command sets it when it ends (only a search that ended with a solution leaves
  // it set); Solve Table, Min/Max Table, Uncertainty Propagation and the problem reset clear it.
  bool MinMaxResult = false;
  // The results are an uncertainty propagation's: the Solution window shows the uncertainty table beside
  // the Solution tab, its copy and the report take the table, array variables are listed with the others,
  // and the calculator line's UNCERTAINTYOF gives the uncertainties. Set when Uncertainty Propagation or
  // Uncertainty Propagation Table compiles (and by qor-solve's propagation); cleared by Solve, Check,
  // Min/Max, a failed or cancelled Uncertainty Propagation Table and the problem reset.
  bool UncertaintyResult = false;
  // The Parametric table shows the uncertainties its runs propagated (the cells' plus-minus texts and the
  // Sum row's): set when an Uncertainty Propagation Table run starts, cleared when any other table run
  // starts, by Solve, Check, Min/Max, Uncertainty Propagation and the problem reset.
  bool UncertaintyTableResult = false;
  // The Parametric table run whose values the variables hold (the Solution window's heading names it);
  // 0 when they come from no table run. A table run sets it to the last run it tried when it ends; Solve,
  // Min/Max and the uncertainty commands clear it when they start solving.
  std::int32_t TableRun = 0;
  // The calculation time of the results, in milliseconds (driver/calculation_time.h notes it).
  std::uint32_t CalculationMilliseconds = 0;
  // The automatic unit check the Solution window last ran on the compiled equations: the number of
  // potential unit problems it found and the unit settings it ran under (UnitCheckProblems -1: none was
  // run for this problem). Once the equations are let go (a change of the unit settings drops them),
  // this is what is known of the check of the values shown. The problem reset clears it.
  std::int32_t UnitCheckProblems = -1;
  TUnitSettings UnitCheckSettings;
};

// The records of the problem open now.
extern TProblemSolutionRecords OpenProblemSolution;

}  // namespace qor
