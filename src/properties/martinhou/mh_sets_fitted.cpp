// Fitted Martin-Hou sets (numbers 9, 10, 15, 20 to 25). A set without fitted coefficients is not built.
#include "properties/martinhou/mh_sets_data.h"

namespace qor::mhdata {

bool FillFittedSet(int /*setNumber*/, TMHCoefficients& /*set*/) { return false; }

}  // namespace qor::mhdata
