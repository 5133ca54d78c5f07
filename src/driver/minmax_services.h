// What the Find Minimum or Maximum dialog calls: the search settings and bounds check, the search
// itself, and the guesses the search starts from.
#pragma once

#include "driver/window_services.h"
#include "solver/block_decomposition.h"
#include "solver/minmax.h"
