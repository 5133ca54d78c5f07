// The JANAF procedure: ideal-gas cp, h and s of a chemical species on a molar basis from the NASA
// seven-coefficient fits that accompany the JANAF thermochemical tables, kept in a data block appended
// to the procedure library file JANAF.DLP.
//
// JANAF.DLP: any leading content, then consecutive 149-byte records, then in its last four bytes the
// offset of the first record (little-endian int32). A record: the species name as a length byte (0 to 20)
// and 20 characters, upper case; Tmin and Tmax (K); the high-temperature set a1..a7 (used from 1000 K);
// the low-temperature set a1..a7 (below 1000 K); all little-endian IEEE doubles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

inline constexpr std::size_t JanafRecordSize = 149;
inline constexpr std::size_t JanafNameLength = 20;
inline constexpr const char* JanafFileName = "JANAF.DLP";

// One species of the data block.
struct TJanafRecord {
  std::string Name;  // upper case, at most 20 characters
  double TMin = 0, TMax = 0;
  std::array<double, 7> High{}, Low{};
};

// The 149 bytes of a record.
std::array<std::uint8_t, JanafRecordSize> EncodeJanafRecord(const TJanafRecord& record);

// Looks the species up in the JANAF.DLP of folder (its name found in any letter case) and evaluates the
// fit at t (K): cp in kJ/kmol-K, h in kJ/kmol, s in kJ/kmol-K. message is empty on success; else it is
// the failure's text and the three results are left as they were.
void JanafLookup(const std::string& folder, const std::string& name, double t, double& cp, double& h, double& s,
                 std::string& message);

// The species of the JANAF.DLP of folder, in file order, each with its temperature range (the
// coefficients are left empty). False when the file is missing or holds no readable data block; a record
// with a bad length byte is skipped.
bool ReadJanafSpecies(const std::string& folder, std::vector<TJanafRecord>& species);

// The help page of the procedure (HTML): its call, that it works on a molar basis with the units of its
// input and outputs, and the species of the JANAF.DLP of folder with their ranges (or that the file could
// not be read).
std::string JanafHelpHtml(const std::string& folder);

// The procedure entry, in the text-buffer convention of list-convention external procedures: text holds
// the species name on entry and the message (empty on success) or the calling template on return; mode
// -1 asks for the template. One input (T in K) and three outputs (Cp, H, S, each -999 when the lookup
// fails). JANAF.DLP is read from the current folder, which the caller sets to the procedure's library
// folder.
void Janaf(std::string& text, std::int32_t mode, const std::vector<double>& inputs, std::vector<double>& outputs);

}  // namespace qor
