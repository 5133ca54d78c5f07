// A Min/Max search and an uncertainty propagation asked for by names, as a command line or a macro gives
// them: the contract between the commands that read them and the solver that carries them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/extended.h"

namespace qor {

// The objective, the independent variables with their bounds (and optionally a guess), the direction and
// the method's settings.
struct TMinMaxRequest {
  struct TIndependent {
    std::string Name;
    Extended Lower = 0, Upper = 0;
    std::optional<Extended> Guess;
  };
  std::string Objective;
  std::vector<TIndependent> Independents;
  bool Maximize = false;
  std::int16_t Method = 2;
  std::optional<Extended> Tolerance;
  std::optional<std::int16_t> MaxFunctionCalls;
};

// The calculated variable and each measured variable with its uncertainty.
struct TUncertaintyRequest {
  struct TMeasured {
    std::string Name;
    std::string Uncertainty;  // a number or the name of a variable
    bool Relative = false;
  };
  std::string Calculated;
  std::vector<TMeasured> Measured;
};

}  // namespace qor
