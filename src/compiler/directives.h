// Directives: statements beginning with "$" that act while the Equations text is compiled, in text order
// ($WARNINGS, $REFERENCE, $LOCAL, $CHECKUNITS, $UNITSYSTEM, $PRIVATE, $TABWIDTH, $SAVELOOKUP,
// $INTEGRALTABLE, $EXPORT, $IMPORT, $OPENLOOKUP, $ARRAYS, $COMPLEX, $SUMROW), and the small argument
// parsers that the directive code shares (list separators, array indices and ranges). $INCLUDE and
// $COMMON are in include_files.cpp; $IMPORT is carried out in import_values.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/diagnostics.h"

namespace qor {

struct TCompileState;
struct TModuleRecord;

// Screen resolution used by $TABWIDTH (the windows library sets the real one).
inline std::int32_t ScreenPixelsPerInch = 96;

// What the directives need of the table subsystem that is not in the table model: reading a lookup
// file into a new table of the Lookup window ($OPENLOOKUP): done, or the failure. Nil: the directive is
// refused with a message that says so.
using TOpenLookupFile = TResult (*)(const std::string& path);
inline TOpenLookupFile OpenLookupFileHook = nullptr;

// The 1-based position of the first ArgumentSeparator or blank outside square brackets; length + 1 when
// there is none.
std::size_t FindListSeparator(const std::string& text);
// Splits the next item of a list (up to FindListSeparator, trimmed) off its front; the rest is trimmed
// on the left.
std::string TakeListItem(std::string& list);
// The file of an $EXPORT or $IMPORT directive: an unquoted name ending in "$" is a string variable of
// the unit whose text is the file (a variable that does not exist, or no unit: ErrorNumber 566 naming
// the directive, false); a quoted name loses its quotes.
bool DirectiveFileName(const TModuleRecord* unit, std::string& file, const std::string& directive);
// One array index written in a directive: a number, or a variable of the unit known at compile time (its
// value rounded). Empty, unreadable or not yet known: ErrorNumber 265; a name that is no variable (or no
// unit) gives 0.
std::int32_t ArrayIndexValue(const TModuleRecord* unit, const std::string& text);
// The ranges of "low..high" dimensions separated by ArgumentSeparator (the text after "[", up to "]").
// dimensions counts the ranges read (entries beyond three are counted but not stored). No ".." at all:
// ErrorNumber 3.
void ParseArrayRange(const TModuleRecord* unit, const std::string& text, std::int32_t& dimensions,
                     std::array<std::int32_t, 3>& low, std::array<std::int32_t, 3>& high);
// Every element name of an array range such as "a[1..3]" or "b[1..2,0..1]" (the array name, "[", the
// indices joined by ArgumentSeparator, "]"; the first index outermost), handed to the callback in order.
// No "[": ErrorNumber 3; more than three dimensions: 266. With stopOnError the walk ends at the first
// error the callback leaves (ErrorNumber > 0). Indices named by variables are those of the unit.
void ForEachArrayElement(const TModuleRecord* unit, const std::string& text,
                         const std::function<void(const std::string&)>& element, bool stopOnError);

}  // namespace qor
