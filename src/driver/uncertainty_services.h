// What the Uncertainty Propagation dialogs call: the choice of measured and calculated variables, their
// uncertainty entries and the propagation itself.
#pragma once

#include "driver/window_services.h"
#include "solver/uncertainty.h"
