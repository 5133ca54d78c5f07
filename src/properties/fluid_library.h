// VEZUREZ6: the built-in procedure that hands a property request to an outside fluid-property library.
// The library is a shared library named REFP32.DLL (any letter case) in its folder F, with the entry
// point "REFP32"; it is loaded for each request and unloaded again, also after an error. Beside it, F
// holds FLUIDS/<name>.FLD (one per pure fluid; only tested for existence here), FLUIDS/HMX.BNC (named
// to the library) and MIXTURES/*.MIX (predefined mixtures, read here).
//
// The string argument names one to five fluids joined by "+", or a predefined mixture, optionally
// preceded by the library folder. The folder comes from FluidLibraryFolders (core/program_settings.h): the first
// entry is used when the text names none, and a folder named in the text is loaded only when the user
// has chosen it there; equation text alone never makes the program load a library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

// The library's entry: text, its length, flag (in -1 for set-up, else 0; out 0 or an error code), input
// count, inputs, output count, outputs.
using TFluidLibraryEntry = void (*)(char* text, std::int32_t length, std::int32_t* flag, std::int32_t* inputCount,
                                    double* inputs, std::int32_t* outputCount, double* outputs);

inline constexpr const char* FluidLibraryFileName = "REFP32.DLL";
inline constexpr const char* FluidLibraryEntryName = "REFP32";
// Size of the text buffer handed to the library (a zero-terminated text of up to 255 characters).
inline constexpr std::size_t FluidLibraryTextSize = 256;

// How a request ran. The library runs in a process of its own (qor-routine-host, started for the request
// and ended after it, which unloads the library), so that a library that crashes or never returns ends
// only that process; with ExternalRoutinesInProcess set (core/external_routines.h) it is loaded into the
// program instead.
enum class TFluidLibraryOutcome {
  Answered,   // the request ran to its end: flag and text say how
  Crashed,    // the library ended its process (flag 99, text says so)
  TimedOut,   // the library did not answer within the wait (flag 99, text says so)
  Cancelled   // the caller gave up waiting (flag 99)
};

// The wait for each answer of the library, and the caller's cancel test, asked every few milliseconds
// while it waits (it may let the windows run; true gives up).
struct TFluidLibraryWait {
  std::int64_t Milliseconds = 30000;
  std::function<bool()> Cancelled;
};

// The procedure, in the seven-argument convention: text (in: the fluid string; out: a message, empty or
// unchanged on success), flag (in: -1 asks for the calling template, else 0; out: 0 or the error code),
// inputCount and inputs (the code, V1 and V2 as the code needs them, then the mole fractions of
// components 1..n-1), outputCount and outputs (the outputs wanted; only that many are written). The
// inputs array may be grown by the procedure.
TFluidLibraryOutcome Vezurez6(std::string& text, std::int32_t& flag, std::int32_t& inputCount, std::vector<double>& inputs,
                              std::int32_t& outputCount, std::vector<double>& outputs,
                              const TFluidLibraryWait& wait = {});

// A predefined mixture file's header: its name, component count and mole fractions of components 1..n-1,
// and the component names. False for a file that is too short or whose counts or lengths do not fit
// their fields.
struct TMixtureFile {
  std::string Name;
  std::int16_t Count = 0;
  std::vector<double> Fractions;
  std::vector<std::string> Components;
};
bool ReadMixtureFile(const std::string& path, TMixtureFile& mixture);

}  // namespace qor
