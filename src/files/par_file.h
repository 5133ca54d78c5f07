// Stored Parametric tables (.PAR): the program version, the problem file's name, the window rectangle,
// the table block of the Parametric window's current table and forty reserved bytes.
#pragma once

#include <cstdint>
#include <string>

#include "core/diagnostics.h"
#include "files/byte_io.h"

namespace qor {

inline constexpr std::size_t ParHeaderSize = 288;
inline constexpr std::size_t ParReservedSize = 40;

struct TParWindow {
  std::int32_t Top = 0, Left = 0, Width = 0, Height = 0;
};

// The bytes of a .PAR file for the Parametric window's current table; problemFile is the problem's file
// name (folder dropped, upper-cased; empty for an untitled problem).
std::string ParFileBytes(const std::string& problemFile, const TParWindow& window);
// Writes them to fileName (StoreTable). Input/output errors are not reported; false when the file could
// not be written.
bool StoreTable(const std::string& fileName, const std::string& problemFile, const TParWindow& window);
// Reads the table of a .PAR file back as a new Parametric table whose columns are bound to variables by
// their headers. A file too short for its header, or whose block does not fit, is refused with 368.
// The table is named title (when one is given); a table of that name (letter case ignored) is replaced by
// it, so that no two tabs share a name.
TResult RetrieveParametricTable(const std::uint8_t* data, std::size_t size, TParWindow* window = nullptr,
                                const std::string& title = {});
// The name of the table a .PAR file holds: the file's name without its folder, cut before ".PAR".
std::string ParTableName(const std::string& path);

}  // namespace qor
