// Compile state of user routines that lives only while one compile runs: the open multi-line IF blocks
// and the IF whose continuation is still open, the main program's reusable records kept aside while a
// routine is compiled, and the open DUPLICATE loops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_state.h"
#include "core/problem_model.h"

namespace qor {

// One open multi-line IF block of the routine being compiled.
struct TIfBlock {
  std::int32_t Number = 0;
  bool HasElse = false;
};
inline std::vector<TIfBlock> IfBlockStack;
inline std::int32_t IfBlockCount = 0;
// The jump record of the IF compiled last whose continuation is still open, and whether it had ELSE.
inline TJumpTargets* PendingJump = nullptr;
inline bool ElsePresent = false;
// The main program's reusable records while a routine's own records are offered for reuse.
inline TReusableEquations SavedReusableEquations;

// One statement collected in the body of a DUPLICATE loop.
struct TDuplicateStatement {
  std::string Text;
  std::int32_t Position = 0;
  std::int32_t End = 0;
  std::int32_t Line = 0;
};
// One open DUPLICATE loop; Loops[k + 1] is nested in Loops[k].
struct TOpenDuplicate {
  std::string IndexName;
  std::string LowText;
  std::string HighText;
  std::int32_t Current = -999;
  std::int32_t Low = -999;
  std::int32_t High = -999;
  bool IndexOccurs = false;
  std::vector<TDuplicateStatement> Body;  // a nested loop is the statement "DUPLICATE"
  std::int32_t Position = 0;
  std::int32_t End = 0;
  std::int32_t Line = 0;
};
inline std::vector<TOpenDuplicate> DuplicateLoops;
// Index in DuplicateLoops of the loop that receives statements (-1 when none).
inline std::int32_t CurrentDuplicate = -1;
// An END closed a nested loop of the open outermost loop.
inline bool DuplicateClosed = false;
// Set while an outermost DUPLICATE loop is being expanded (its body statements are compiled then).
inline bool DuplicateRunning = false;

// Resets the state above at the start of a compile; every routine loses its call snapshot and is
// marked as not met yet.
void ResetRoutineCompileState();

}  // namespace qor
