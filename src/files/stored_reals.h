// The reals a problem file stores that must be numbers: a value that is no finite number (an infinity or
// a NaN, which nothing the program does leaves in them) marks a damaged file.
#pragma once

#include <string>

#include "files/problem_file.h"

namespace qor {

// After the sections of a problem file were read (the full form, or the module records of a library):
// every stored real that must be a finite number is one. Otherwise message 368 naming the first real
// that is not is shown and kept as r's failure, and false is returned. The infinity of a limit or of an
// empty cell is the program's own sentinel (a finite number), never a stored infinity.
bool StoredRealsFinite(TProblemFileReader& r);

}  // namespace qor
