// The engine interfaces that the windows of a running calculation implement and install: the compile
// driver's Compiling window display and the solver's progress dialog. The windows take them from here
// and never from the compiler or the solver themselves.
#pragma once

#include "compiler/compiling_window.h"
#include "solver/progress.h"
