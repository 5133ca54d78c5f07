// Constructors of the user-file substance classes.
#include "properties/substance_classes.h"

namespace qor {


TMHEFileFluid::TMHEFileFluid(std::int32_t row) : SetNumber(row) {}

}  // namespace qor
