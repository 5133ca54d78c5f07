// The list of named constants and its editing steps, as the Constants window uses them (the list is the
// compiler's: named constants are resolved while the equations compile).
#pragma once

#include "compiler/constants_list.h"
