// The after-compile solve: what a Solve (or Min/Max) does once the equations compiled. It decides from
// the degrees of freedom whether to report an under- or over-specified problem and offer the Debug
// window, to run Min/Max, or to solve; then it runs the results steps ($SaveLookup, the warnings
// question, $Export, the Arrays table). The compile driver calls it through the solver interface.
#pragma once

namespace qor {

struct TCompileState;

void SolveCompiled(TCompileState& state);

}  // namespace qor
