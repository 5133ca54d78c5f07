// The list of named constants and its editing steps, as the Constants window uses them (the list lives
// in core/: the compiler resolves named constants from it while the equations compile).
#pragma once

#include "core/constants_list.h"
