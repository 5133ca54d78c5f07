// The lines of the Residuals window, computed from the solved problem: each program unit's equations in
// the order the solver worked through them (fixed at compile time, solved one at a time in solving order,
// not assigned to a block, then the simultaneous blocks in order), each with its block number, relative
// and absolute residual, unit-check state and its text with the variables its block determines marked
// bold (chr(1) toggles) and integration variables marked red (chr(3) toggles). The first block in this
// order that uses a variable claims it, so the variable is bold in that block's equations only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/problem_model.h"

namespace qor {

inline constexpr char BoldMark = '\x01';
inline constexpr char RedMark = '\x03';

// Unit column of one line: no column (automatic unit checking off), " OK", " ?" or " X" (checking off).
enum class TUnitState : std::uint8_t { None, Ok, Problem, Off };

struct TResidualEntry {
  TEquationRecord* Equation = nullptr;
  std::int32_t Block = 0;  // as shown: the block number, 0 for every equation outside a block
  Extended Relative = NoValue;
  Extended Absolute = NoValue;
  bool AboveTolerance = false;
  TUnitState Units = TUnitState::None;
  std::string Text;  // decorated with the marks above
};

struct TResidualSection {
  TModuleRecord* Unit = nullptr;
  std::string Summary;  // "There are a total of 12 equations in 5 blocks in the Main program."
  std::vector<TResidualEntry> Entries;
  bool AboveTolerance = false;
  bool RedUsed = false;
};

// The sections of the called, non-library SUBPROGRAMs in list order, then the main program's. Equations
// whose unit check is pending are checked while AutoCheckUnits is set.
std::vector<TResidualSection> BuildResidualListing();

// Marks the unit check of every equation of every program unit pending (made again at the next listing).
void MarkUnitChecksPending();
// Checks the units of one equation (of the main program or of the unit it belongs to), leaving the
// problem's text in MessageText; the result (0 none, else the problem's message id; ErrorNumber is left 0).
std::int32_t CheckUnitsOf(TEquationRecord& equation);

// Marks every whole-word occurrence of name in text (without regard to case) with mark before and after.
void MarkWholeWord(std::string& text, const std::string& name, char mark);

}  // namespace qor
