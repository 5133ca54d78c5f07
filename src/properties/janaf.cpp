// The JANAF procedure and its data file.
#include "properties/janaf.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/services.h"
#include "core/text_helpers.h"

namespace qor {

namespace {

constexpr double GasConstant = 8.314;  // kJ/kmol-K
// Exactly 1000 K belongs to the high-temperature set, as the selection uses >=.
constexpr double CommonTemperature = 1000;

void PutDouble(std::uint8_t* out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Inverse of PutDouble. Each byte is widened to 64 bits before the shift, because shifting a
// promoted int by 32 or more would be undefined.
double GetDouble(const std::uint8_t* in) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A limit written with no decimals, right-aligned in at least 4 characters.
std::string LimitText(double value) {
  // Rounds halves away from zero, then pads: 298.15 becomes " 298" and 1000 stays "1000". Longer
  // numbers are not cut.
  std::string text = std::to_string(static_cast<long long>(std::llround(value)));
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

}  // namespace

// Byte 0 is the name length, the name starts at 1, the limits at 21 and 29, the high set at 37 and
// the low set at 93, whose last double ends at 93 + 56 = 149. A name over 20 characters is
// truncated and the unused name bytes stay zero. The name is stored as given, so it must already
// be upper case for JanafLookup to match it.
std::array<std::uint8_t, JanafRecordSize> EncodeJanafRecord(const TJanafRecord& record) {
  std::array<std::uint8_t, JanafRecordSize> bytes{};
  const std::size_t length = std::min(record.Name.size(), JanafNameLength);
  bytes[0] = static_cast<std::uint8_t>(length);
  std::memcpy(bytes.data() + 1, record.Name.data(), length);
  PutDouble(bytes.data() + 21, record.TMin);
  PutDouble(bytes.data() + 29, record.TMax);
  for (std::size_t i = 0; i < 7; ++i) {
    PutDouble(bytes.data() + 37 + 8 * i, record.High[i]);
    PutDouble(bytes.data() + 93 + 8 * i, record.Low[i]);
  }
  return bytes;
}

namespace {

// The data block of an open JANAF.DLP: its first record's offset and the file's size. False when the
// file is too short or the offset field points outside it.
bool FindDataBlock(std::ifstream& file, std::streamoff& offset, std::streamoff& size) {
  file.seekg(0, std::ios::end);
  size = file.tellg();
  std::uint8_t tail[4] = {};
  // The size test comes first, so a file under four bytes, or a failed tellg returning -1, never
  // leads to a seek before the start.
  if (size < 4 || !file.seekg(size - 4) || !file.read(reinterpret_cast<char*>(tail), 4)) return false;
  const auto first = static_cast<std::int32_t>(static_cast<std::uint32_t>(tail[0]) | (static_cast<std::uint32_t>(tail[1]) << 8) |
                                               (static_cast<std::uint32_t>(tail[2]) << 16) |
                                               (static_cast<std::uint32_t>(tail[3]) << 24));
  // The first record lies inside the file, before the offset field.
  if (first < 0 || first > size - 4 || !file.seekg(first)) return false;
  offset = first;
  return true;
}

}  // namespace

// Walks the block in fixed strides and collects names and limits. A read error returns false with
// the species gathered so far still in the list, so callers should use the list only after true.
bool ReadJanafSpecies(const std::string& folder, std::vector<TJanafRecord>& species) {
  species.clear();
  const std::string path = FindFileNoCase(folder, JanafFileName);
  std::ifstream file;
  if (!path.empty()) file.open(path, std::ios::binary);
  std::streamoff offset = 0, size = 0;
  if (!file || !FindDataBlock(file, offset, size)) return false;
  std::array<std::uint8_t, JanafRecordSize> record{};
  // The last four bytes are the offset field and are kept out of the walk. With a 312-byte file
  // and offset 10, records start at 10 and 159, and the second ends exactly at 308.
  for (std::streamoff at = offset; at + static_cast<std::streamoff>(JanafRecordSize) <= size - 4; at += JanafRecordSize) {
    if (!file.seekg(at) || !file.read(reinterpret_cast<char*>(record.data()), JanafRecordSize)) return false;
    const std::size_t length = record[0];
    // The stride does not depend on the length byte, so skipping one bad record leaves the
    // following ones aligned.
    if (length == 0 || length > JanafNameLength) continue;
    TJanafRecord entry;
    entry.Name.assign(reinterpret_cast<const char*>(record.data() + 1), length);
    entry.TMin = GetDouble(record.data() + 21);
    entry.TMax = GetDouble(record.data() + 29);
    species.push_back(std::move(entry));
  }
  // A block that yields no usable name counts as a failure too.
  return !species.empty();
}

std::string JanafHelpHtml(const std::string& folder) {
  std::string html =
      "<h3>JANAF</h3>"
      "<p><code>CALL JANAF('Substance', T : Cp, H, S)</code></p>"
      "<p>The ideal-gas specific heat, enthalpy and entropy of a chemical species from the NASA "
      "seven-coefficient fits that accompany the JANAF thermochemical tables. The results are on a "
      "<b>molar</b> basis, in SI units whatever the unit system:</p>"
      "<table border=\"1\" cellpadding=\"3\">"
      "<tr><th>argument</th><th>meaning</th><th>units</th></tr>"
      "<tr><td>'Substance'</td><td>the species, as listed below (any letter case)</td><td></td></tr>"
      "<tr><td>T</td><td>temperature (input)</td><td>K</td></tr>"
      "<tr><td>Cp</td><td>molar specific heat</td><td>kJ/kmol-K</td></tr>"
      "<tr><td>H</td><td>molar enthalpy, including the enthalpy of formation</td><td>kJ/kmol</td></tr>"
      "<tr><td>S</td><td>molar entropy at 1 bar</td><td>kJ/kmol-K</td></tr>"
      "</table>"
      "<p>Divide by the molar mass (kg/kmol) for values per kilogram. A temperature outside the range of "
      "the species is an error.</p>";
  std::vector<TJanafRecord> species;
  // The general description is already in html, so a failed read still gives a usable page, with a
  // notice in place of the table.
  if (!ReadJanafSpecies(folder, species)) {
    html += "<p>" + std::string(JanafFileName) + " was not found or unreadable, so no species can be listed.</p>";
    return html;
  }
  html += "<h4>Species (" + std::to_string(species.size()) + ")</h4>";
  html += "<table border=\"1\" cellpadding=\"3\"><tr><th>Substance</th><th>T from [K]</th><th>T to [K]</th></tr>";
  // Names come from the file and are escaped so that characters such as < or & cannot break the
  // table.
  for (const TJanafRecord& s : species)
    html += "<tr><td>" + EscapeHtml(s.Name) + "</td><td>" + LimitText(s.TMin) + "</td><td>" + LimitText(s.TMax) +
            "</td></tr>";
  html += "</table>";
  return html;
}

// Finds the record by a linear search, checks the temperature against its limits, picks a
// coefficient set and evaluates the polynomials. cp, h and s are assigned only in the last three
// statements, so every earlier return leaves them alone, which Janaf relies on for its failure
// values.
void JanafLookup(const std::string& folder, const std::string& name, double t, double& cp, double& h, double& s,
                 std::string& message) {
  message.clear();
  const std::string unreadable = std::string(JanafFileName) + " was not found or unreadable. ";
  const std::string path = FindFileNoCase(folder, JanafFileName);
  std::ifstream file;
  if (!path.empty()) file.open(path, std::ios::binary);
  if (!file) {
    message = unreadable;
    return;
  }
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  std::uint8_t tail[4] = {};
  if (size < 4 || !file.seekg(size - 4) || !file.read(reinterpret_cast<char*>(tail), 4)) {
    message = unreadable;
    return;
  }
  const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(tail[0]) | (static_cast<std::uint32_t>(tail[1]) << 8) |
                                                (static_cast<std::uint32_t>(tail[2]) << 16) |
                                                (static_cast<std::uint32_t>(tail[3]) << 24));
  // The first record lies inside the file, before the offset field.
  if (offset < 0 || offset > size - 4 || !file.seekg(offset)) {
    message = unreadable;
    return;
  }

  // Stored names are compared byte for byte, so letter case is evened out here, once, before the
  // search.
  const std::string wanted = UpperCase1252(name);
  std::array<std::uint8_t, JanafRecordSize> record{};
  bool found = false;
  for (std::streamoff at = offset; at + static_cast<std::streamoff>(JanafRecordSize) <= size; at += JanafRecordSize) {
    if (!file.read(reinterpret_cast<char*>(record.data()), JanafRecordSize)) {
      message = "Error while reading JANAF.DAT";
      // seekg does nothing while the stream's fail bit is set, so the state is cleared first. The
      // seek then puts the stream where the next value of at expects it.
      file.clear();
      file.seekg(at + static_cast<std::streamoff>(JanafRecordSize));
      continue;
    }
    const std::size_t length = record[0];
    // Comparing lengths first keeps a short name from matching a longer one that begins with it,
    // such as CO and CO2, and bounds the memcmp to the name field.
    if (length > JanafNameLength || length != wanted.size()) continue;  // a longer length byte never matches
    if (std::memcmp(record.data() + 1, wanted.data(), length) == 0) {
      found = true;
      break;
    }
  }
  file.close();
  if (!found) {
    message = wanted + " was not found in the database.";
    return;
  }

  const double tMin = GetDouble(record.data() + 21);
  const double tMax = GetDouble(record.data() + 29);
  // Both limits are inclusive. Written as a negated range test, it also refuses a NaN temperature,
  // which t < tMin || t > tMax would let through.
  if (!(t >= tMin && t <= tMax)) {
    message = "The data for " + wanted + " are valid for temperatures between " + LimitText(tMin) + " and " +
              LimitText(tMax) + " K";
    return;
  }
  const std::uint8_t* set = record.data() + (t >= CommonTemperature ? 37 : 93);
  double a[7];
  for (int i = 0; i < 7; ++i) a[i] = GetDouble(set + 8 * i);
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  cp = GasConstant * (a[0] + a[1] * t + a[2] * t2 + a[3] * t3 + a[4] * t4);
  // The a[5] / t term times t leaves a constant, the integration constant of the enthalpy; a[6]
  // plays that part for the entropy. With a[0] = 3.5 and the rest zero at 300 K, cp is 29.099, h
  // is 8729.7 and s is about 165.97. Both the division and the logarithm need t above zero.
  h = GasConstant * t * (a[0] + a[1] * t / 2 + a[2] * t2 / 3 + a[3] * t3 / 4 + a[4] * t4 / 5 + a[5] / t);
  s = GasConstant * (a[0] * std::log(t) + a[1] * t + a[2] * t2 / 2 + a[3] * t3 / 3 + a[4] * t4 / 4 + a[6]);
}

// Any mode other than -1 is treated as a calculation. Wrong argument counts are reported through
// text before the file is touched, and outputs then keeps what the caller put there.
void Janaf(std::string& text, std::int32_t mode, const std::vector<double>& inputs, std::vector<double>& outputs) {
  if (mode == -1) {
    text = "CALL JANAF('Substance',T:CP,H,S)";
    return;
  }
  if (inputs.size() != 1) {
    text = "Wrong number of inputs for JANAF.";
    return;
  }
  if (outputs.size() != 3) {
    text = "Wrong number of outputs for JANAF.";
    return;
  }
  // text carries the name in and the message out, so the name is copied before the buffer is
  // cleared and handed to JanafLookup.
  const std::string name = text;
  text.clear();
  double cp = -999, h = -999, s = -999;
  // With an error code argument current_path reports failure by an empty path and does not throw a
  // filesystem error.
  std::error_code ignored;
  const std::string folder = std::filesystem::current_path(ignored).string();
  JanafLookup(folder, name, inputs[0], cp, h, s, text);
  outputs = {cp, h, s};
}

}  // namespace qor
