// Distributable programs: a copy of the program file with the unit definitions, up to five problem files,
// the defaults record and an information record appended, closed by the number 123456789. The builder
// writes such a file; the start-up code reads the block back from the running program's own file.
//
// Layout after the copied program (absolute little-endian positions): the units block (UnitsOffset), the
// problem files whole in order (EmbeddedOffset[n]), the defaults record (DefaultsOffset), the 6,729-byte
// information record, the int32 DistributableMagic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"
#include "core/standalone_info.h"

namespace qor {

// The appended block ends with the record and the closing number.
inline constexpr std::size_t StandAloneTailSize = StandAloneInfoSize + 4;

// The record's 6,729 bytes.
std::string StandAloneInfoBytes(const TStandAloneInfo& info);
// Reads a record from size bytes; false when fewer than 6,729 bytes are given.
bool ReadStandAloneInfo(const std::uint8_t* data, std::size_t size, TStandAloneInfo& info);

// One page of the setup: a problem file with its menu text, help file and nine options.
struct TEmbeddedProblem {
  std::string Path;  // empty: the page is skipped
  std::string MenuText;
  std::string Help;
  std::array<bool, StandAloneOptionCount> Options{true, true, true, false, false, false, false, false, false};
};

struct TDistributableSetup {
  std::string ExeName;
  bool ShowStartupMsg = false;
  std::string StartupText;
  std::array<std::string, 3> SplashLines;
  bool ForceUS = false;
  std::array<TEmbeddedProblem, MaxEmbeddedFiles> Pages;
};

// The help path as stored: empty stays empty; a path that begins with "..\" or "../" is kept; any other
// path keeps its file name after "../" (the help file is looked for beside the program).
std::string RelativeHelpPath(const std::string& path);

// The most characters the record and .MDI files keep of a name, a help path, a menu text or a splash
// line; the startup message keeps one less than its 1,024 bytes (its terminating zero).
inline constexpr std::size_t DistributableNameLimit = 255;
inline constexpr std::size_t DistributableStartupTextLimit = 1023;

// The target name of the setup's ExeName: the name as typed (trailing blanks removed), whatever its
// extension. Fails with 2076 for an empty name or one that names a folder, and for a name longer than
// DistributableNameLimit (a name is never cut to another one).
TResult DistributableTarget(const std::string& exeName, std::string& target);

// The first field of the setup that holds more than the record keeps (the failure names the field and
// its length; nothing is cut to fit). forMdi: as an .MDI file keeps the pages (paths and help files as typed)
// rather than as the build stores them (file names, help paths in their relative form).
TResult CheckSetupFits(const TDistributableSetup& setup, bool forMdi);

// The files a build of setup from programPath would write over: the target when a file stands under
// its name, and the routine host beside it when one of other content stands there.
std::vector<std::string> DistributableFilesReplaced(const TDistributableSetup& setup, const std::string& programPath);

// The process the external routine libraries run in, written beside a distributable program.
inline constexpr const char* RoutineHostProgramName = "qor-routine-host";

// The refusals of a build that need nothing written (the target's name, the fields' lengths, a target
// that is the running program, the program copied, a problem file or the routine host's name), with the
// failure BuildDistributableProgram would give.
TResult CheckDistributableSetup(const TDistributableSetup& setup, const std::string& programPath,
                                const std::string& runningProgram);

// Builds the program file: a copy of programPath with the units (UnitList), the problem files of the
// filled pages (renumbered without gaps), the current defaults and the record appended, then made
// a program (mode 0777 less the user's file-creation mask). runningProgram names the program that runs the
// build: a target that is that file is refused. The file is written whole through a temporary file and
// renamed into place, so a build that fails leaves no part of a program and any earlier file as it was.
// A file the build would write over (DistributableFilesReplaced) is replaced only with replaceExisting
// (the user agreed); else the build fails naming the file and writes nothing. Failures: no file name
// 2076; a field longer than the record keeps; the running program as target 2094; a problem file or the
// routine host's name as target; a missing problem file 374 (nothing written); a file that cannot be read
// or written 355.
TResult BuildDistributableProgram(const TDistributableSetup& setup, const std::string& programPath,
                               const std::string& runningProgram, TStandAloneInfo* built = nullptr,
                               bool replaceExisting = false);

// What a program file carries at its end.
enum class TDistributableState { Ordinary, Distributable, Damaged };

struct TDistributableBlock {
  TStandAloneInfo Info;
  std::string Damage;  // what is wrong with a damaged block
};

// Reads the block of a program file. A file whose last 4 bytes are not the closing number is Ordinary.
// Otherwise every position of the record is checked against the layout the builder writes (the program
// part, the units block, each problem file, the defaults record and the record follow each other without
// gaps and inside the file), so a cut or damaged block is reported as Damaged, with Damage saying what.
TDistributableState ReadDistributableBlock(const std::string& programPath, TDistributableBlock& block);
// The same check over the bytes of a whole program file.
TDistributableState ReadDistributableBlockOf(std::string_view bytes, TDistributableBlock& block);

// The number of the embedded problem a command line selects: the first parameter that begins with "/"
// and whose second character is 1 to 5 gives it; without one, 1.
std::int16_t VariantOfCommandLine(const std::vector<std::string>& parameters);

// The embedded problem in use (DistributableFileIndex, stepped down while above 1 and its offset is 0,
// and the index kept) read from the program's own file, as a problem file whose bytes run from its
// offset to the next piece. After a read: when the embedded name holds ".QOR", the .VAR file of the same
// name on the search path fills the main program's variables. Fails when the program holds no problem
// (nothing is read; 374 names the missing problem) or the read failed (its message shown).
TResult OpenEmbeddedProblem();

// The name of the program file without its folder, up to its first "." (the application title of a
// distributable program).
std::string DistributableTitle(const std::string& programFile);

// ---- .MDI files: a setup kept for later use ----------------------------------------------------------
// A string[255] of 256 bytes with the EXE name as typed, then a record: version 3 and above the
// 6,729-byte record; version 1 or 2 the older 3,342-byte record (shorter strings; option 9 only from 2).
// In an .MDI file slot n is page n as typed: its path, menu text, help file and options; FileCount 5.
inline constexpr std::size_t OldStandAloneInfoSize = 3342;

// The record of a setup as an .MDI file keeps it (paths as typed, pages not renumbered).
TStandAloneInfo MdiRecordOf(const TDistributableSetup& setup);
// The setup a record of an .MDI file gives. A record below version 2 leaves every page's option 9 as
// it stands in setup.
void ApplyMdiRecord(const TStandAloneInfo& info, TDistributableSetup& setup);
// The bytes of an .MDI file.
std::string MdiFileBytes(const TDistributableSetup& setup);
// Writes an .MDI file; fails (nothing written) when a field holds more than the file keeps, and with 355
// when it cannot be written.
TResult WriteMdiFile(const std::string& path, const TDistributableSetup& setup);
// Reads an .MDI file of any version into setup; fails with 374 (no such file) or 355 (a file too short
// for the record its version gives), setup then unchanged.
TResult ReadMdiFile(const std::string& path, TDistributableSetup& setup);
TResult ReadMdiBytes(std::string_view bytes, TDistributableSetup& setup, const std::string& path = {});

}  // namespace qor
