// The engine interfaces that the windows of a running calculation implement and install: the Compiling
// window's display and the progress dialog of a calculation. Both are contracts of core/, so that the
// windows see neither the compiler nor the solver.
#pragma once

#include "core/compiling_display.h"
#include "core/progress_dialog.h"
