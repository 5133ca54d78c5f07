// The defaults file QOR.DFT (the user's own in UserStateFolder, else the one shipped in the program
// folder): the stored unit system, stop criteria, default
// variable information (A to Z), preferences and start-up flags. ReadDefaults reads it at start-up,
// converts the blocks of older versions and makes the stored values current; WriteDefaultsFile writes
// it when a settings dialog stores defaults. QOR_DFLT.DVI, when present, then replaces the default
// variable information in force (ReadDefaultVarInfo).
//
// Version 13 layout (little-endian, 2020 bytes): 0 the first 15 bytes of the unit settings, 15 stop
// criteria (28), 43 default variable information (26 x 64), 1707 version, 1708 unit settings (32),
// 1740 preferences (254), 1994 reserved (0), 1995 program folder writable, 1996 start-up notice count
// (int16), 1998 start-up notice ids (11 x int16).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

class TByteWriter;

inline constexpr std::uint8_t DefaultsVersion = 13;
inline constexpr std::size_t DefaultsRecordSize = 2020;
inline constexpr std::size_t DefaultsReservedOffset = 1994;
inline constexpr std::size_t DvidHeaderSize = 11;
inline constexpr std::int32_t DistributableMagic = 123456789;

// The defaults this program ships with (the values of data/QOR.DFT): SI with degrees C, kPa, kJ, mass
// basis and angles in degrees; the stop criteria 1E-6, 1E-9, 250 iterations, 3600 s; guess 1 and
// unbounded limits for every letter; the preferences the program starts with and the integration
// settings 5, 0.0005, 0.02, 0.001, 1E-5, -0.004 with Richardson extrapolation. Sets the stored copies
// (DefaultUnitSettings, DefaultStopCriteria, StoredDefaultVarInfo, DefaultPreferences, the start-up
// flags).
void SetShippedDefaults();

// The version-13 record of the stored copies.
void WriteDefaultsRecord(TByteWriter& w);
std::string DefaultsRecord();

// Writes the record: at the end of `embedded` (a distributable program being built) when given, else to
// the user's own QOR.DFT in UserStateFolder (created anew; the shipped one is never written). A failure is
// shown with ShowIOError; returns false then.
bool WriteDefaultsFile(std::string* embedded = nullptr);

// Reads a defaults record from bytes, converting older versions, into the stored copies (nothing is made
// current). exactSize: the bytes are a whole QOR.DFT file, whose size must be the size of its version.
// Returns false for a truncated record, an unknown version or a wrong size (the stored copies are then
// unchanged); the version read goes to version.
bool ReadDefaultsRecord(const std::uint8_t* data, std::size_t size, bool exactSize, std::uint8_t& version);

// The file name of the defaults in the program folder.
inline constexpr const char* DefaultsFileName = "QOR.DFT";

// Makes the stored copies of a record of version `version` current and applies the conversions that
// act on the current copies.
void MakeDefaultsCurrent(std::uint8_t version);
// Settles the default file mode once the defaults at path have been read: read/write when the program
// folder is writable, else path is test-opened for writing and a failure makes files read-only.
void SettleFileMode(const std::string& path);

// QOR_DFLT.DVI, when it exists, replaces DefaultVarInfo (StoredDefaultVarInfo keeps the rows of QOR.DFT):
// the user's own copy in the configuration folder when there is one, else the one of ProgramFolder. A file
// too short for its block is shown with ShowIOError and changes nothing.
void ReadDefaultVarInfo();
// Where Store writes the default variable information: the user's QOR_DFLT.DVI in the configuration
// folder (read at the next start), or ProgramFolder's when the user has no configuration folder.
std::string DefaultVarInfoStoreName();

}  // namespace qor
