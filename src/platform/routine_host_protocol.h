// The messages between the program and qor-routine-host. Each request is a TRoutineRequest, the routine's
// name (NameLength bytes), the text buffer (QOR_TEXT_SIZE bytes) and InputCount doubles; each reply is a
// TRoutineReply, the text buffer and OutputCount doubles (the request's count). Both sides run on the
// same machine from the same build, so the structures travel as they lie in memory.
#pragma once

#include <cstdint>

#include "qor_external.h"

namespace qor::platform {

// Lookup and NameList run no routine: they tell the loader what the library exports. Lookup answers
// Done when the library exports the name (an empty name: when the library loaded at all). NameList
// calls the name list function of that name; its text (zero-terminated, at most QOR_NAME_LIST_SIZE
// bytes) comes back in the place of the outputs, OutputCount doubles long.
enum class TRoutineKind : std::uint32_t { Function = 1, ListProcedure = 2, ArrayProcedure = 3, Lookup = 4, NameList = 5 };

enum class TReplyStatus : std::uint32_t {
  Done = 0,
  Thrown = 1,     // an exception left the routine
  NoEntry = 2,    // the library does not export the name
  NotLoaded = 3,  // the library could not be loaded; the text buffer holds the loader's reason
};

struct TRoutineRequest {
  TRoutineKind Kind;
  std::int32_t Mode;        // functions and list procedures
  std::int32_t TextLength;  // array procedures: the length argument
  std::int32_t Flag;        // array procedures: the flag on entry
  std::uint32_t NameLength;
  std::uint32_t InputCount;
  std::uint32_t OutputCount;
};

struct TRoutineReply {
  TReplyStatus Status;
  std::int32_t Flag;
  std::int32_t InputCount;   // array procedures: the counts as the routine left them
  std::int32_t OutputCount;
  double Result;             // functions
};

// Names, inputs and outputs beyond these are refused by both sides.
inline constexpr std::uint32_t MaxRoutineNameLength = 255;
inline constexpr std::uint32_t MaxRoutineValues = 100000;

}  // namespace qor::platform
