// Headers and ENDs of user FUNCTION and PROCEDURE blocks: the header statement makes (or keeps) the
// routine's record in RoutineTable with its parameters as the first locals, the statements up to END are
// compiled into it, and END closes it with its final label and its locals index. ParseFunctionHeader and
// ParseProcedureHeader are the dispatcher's entries (declared with the other statement parsers).
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TCompileState;

struct TRoutineRecord;

// Message 387 when the name is taken by a built-in or property function, a library unit or (with
// routines set) a routine of this compile; MessageParams[1] the name, [2] the kind of name. A library unit
// is no clash while the state's compile loads a library.
void CheckRoutineNameClash(const std::string& name, bool routines, const TCompileState& state);
// The slot of the routine whose header text is `headerText`: an unchanged routine keeps its slot
// (isNew false), a changed one is rebuilt in its slot, a new name takes the next free one. 0 after
// message 40 (the table is full).
std::int32_t FindRoutineSlot(const std::string& name, const std::string& headerText, bool& isNew);
// The number of element names an array range of a header's output list stands for (".." already
// written as the range mark at 0-based position mark); a bound that is no number counts 100 elements.
std::int32_t CountRangeElements(const std::string& name, std::size_t mark);
// The locals array (by local number) and the locals hash of the routine; message 75 when they cannot
// be allocated.
void BuildLocalIndex(TRoutineRecord& routine);
// True when the statement is an END (after an optional label): END alone or followed by a blank or "{".
bool IsEndStatement(const std::string& statement);
// Message 38 when a routine calls itself through other routines (the header of one of them is marked).
void CheckRoutineRecursion(TCompileState& state);
// Frees the routines (not from a library) that the compile did not meet and packs the table.
void DisposeRoutinesNotMet();

// Elements an array parameter declared with a variable upper bound stands for.
inline constexpr std::int32_t DefaultArraySize = 100;

}  // namespace qor
