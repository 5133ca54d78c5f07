// The fuzz targets of readers that read into a problem: the engine is started once, headless, and each
// input is read into an empty main program with no tables.
#pragma once

#include "core/error_state.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "driver/engine.h"
#include "tables/table_model.h"

namespace qor::fuzz {

inline void StartWithAnEmptyProblem() {
  static const bool started = [] {
    StartEngine(TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  DisposeAllTableWindows();
  ReleaseProblemModel();
  CreateMainProgramRecord();
  StringValues = {"??"};
  ErrorNumber = 0;
}

}  // namespace qor::fuzz
