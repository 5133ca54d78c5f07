// Unit definitions: reading UNITS.TXT and the units block, lookup by name, dimension text.

#include "core/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/text_helpers.h"

namespace qor {

namespace {

// Characters of a line beyond this length are dropped; reading goes on at the next line end, so
// the rest is not taken for a new line.
constexpr std::size_t MaxLineLength = 255;
constexpr std::int32_t UnknownUnitHelpContext = 182;

constexpr const char* MissingUnitsFileNotice =
    "The UNITS.TXT file was not found.  The Unit Conversions Info command and Convert function will be "
    "disabled. Be sure that the UNITS.TXT file is in the QOR directory.";

// Read-beyond-end code of the file routines, shown when a units block does not fit its file.
constexpr int ReadPastEndIOCode = 100;

// The exponents of a section line: the text after its "(".
TDimensionVector SectionExponents(std::string_view text) {
  // A letter counts with the current sign, and each "/" flips that sign for the letters after it.
  // "M/L-T^2)" gives M = 1, then after the slash L = -1 and T = -2.
  TDimensionVector exps{};
  std::string upper = UpperCaseName(text);
  std::string_view s = upper;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  Extended sign = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '/') {
      sign = -sign;
      continue;
    }
    const char* letter = std::strchr(DimensionLetters, c);
    // strchr also finds the terminating zero of DimensionLetters, so a zero character has to be
    // excluded; it would give index 8, one past the end of the vector.
    if (c == '\0' || letter == nullptr) continue;  // ")", "-", "*", blanks, stray digits
    Extended e = 1;
    if (i + 1 < s.size() && s[i + 1] == '^') {
      // Only the one character after "^" is read: a digit gives its value, anything else 0.
      e = 0;
      if (i + 2 < s.size() && s[i + 2] >= '0' && s[i + 2] <= '9') e = s[i + 2] - '0';
      // Steps over the "^" and the character after it, so that a letter standing there is not
      // counted as a dimension of its own.
      i += (i + 2 < s.size()) ? 2 : 1;
    }
    // Adding rather than assigning lets a letter occur more than once: "L-L" gives L = 2.
    exps[static_cast<std::size_t>(letter - DimensionLetters)] += sign * e;
  }
  return exps;
}

// Shows a message of the units file in an error box; ErrorNumber is left as it is.
void ShowUnitsFileMessage(TMessageId id) {
  GetMessageText(0, id, MessageText);
  ShowMessageBox(MessageText, MsgError, true);
}

std::string ParamText(std::string_view s) { return std::string(s.substr(0, MessageParamLength)); }

// Pascal-style short string of at most 40 characters: a length byte and the characters.
void WriteShortString(const std::string& text, std::uint8_t* out) {
  const std::size_t n = std::min(text.size(), UnitNameLength);
  out[0] = static_cast<std::uint8_t>(n);
  // The unused tail is zeroed, so equal names always give equal bytes in the record.
  std::memset(out + 1, 0, UnitNameLength);
  std::memcpy(out + 1, text.data(), n);
}

std::string ReadShortString(const std::uint8_t* in) {
  // A length byte above 40, as in a damaged file, is cut so that the read stays inside the name
  // field.
  const std::size_t n = std::min<std::size_t>(in[0], UnitNameLength);
  return std::string(reinterpret_cast<const char*>(in + 1), n);
}

std::int16_t ReadInt16(const std::uint8_t* p) {
  // Low byte first. The value is signed: the bytes FF FF give -1, which the block readers refuse
  // as a count.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

// ---- The list -------------------------------------------------------------------------------------

void TUnitList::Append(TUnitDefinition unit) {
  const std::size_t position = items_.size();
  // The index holds positions, not pointers, because items_ may move its elements when it grows.
  // An existing entry keeps its First and only Last moves on, so for a name defined at 3 and 9 the
  // entry is {3, 9}. The key is formed before the unit is moved into the list.
  auto [it, inserted] = index_.try_emplace(UpperCaseName(unit.Name), FirstLast{position, position});
  if (!inserted) it->second.Last = position;
  items_.push_back(std::move(unit));
}

void TUnitList::Clear() {
  items_.clear();
  index_.clear();
}

// The pointer returned is valid only until the next Append or Clear. The caller must pass the name
// already in upper case, since the index keys are stored that way and are compared exactly.
const TUnitDefinition* TUnitList::Find(std::string_view upperName, bool backward) const {
  auto it = index_.find(upperName);
  if (it == index_.end()) return nullptr;
  return &items_[backward ? it->second.Last : it->second.First];
}

std::string UpperCaseName(std::string_view text) { return UpperCase1252(std::string(text)); }

void DeleteLeadingBlanks(std::string& text) {
  const std::size_t n = text.find_first_not_of(' ');
  text.erase(0, n == std::string::npos ? text.size() : n);
}

// ---- UNITS.TXT ------------------------------------------------------------------------------------

bool ReadUnitsText(std::string_view text, TUnitList& list) {
  // The list is emptied before anything is read, and units are appended as their lines are
  // accepted. A bad line therefore ends the reading with the earlier units still in the list.
  list.Clear();
  bool sectionOpen = false;
  std::string sectionName;
  TDimensionVector sectionExponents{};

  std::size_t pos = 0;
  while (pos < text.size()) {
    // One line: up to CR LF, LF or CR.
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string raw(text.substr(pos, std::min(end - pos, MaxLineLength)));
    pos = end;
    // Taking a CR and then an LF makes the pair CR LF one line end, while either character alone
    // also ends a line.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    std::string line = raw;
    DeleteLeadingBlanks(line);
    if (line.empty()) continue;

    if (line[0] == '$') {
      const std::size_t paren = line.find('(');
      // The name runs from after the "$" up to the "(". Without a "(" the whole rest of the line
      // is the name and the units of the section have no dimension.
      sectionName = line.substr(1, paren == std::string::npos ? std::string::npos : paren - 1);
      if (sectionName.size() > UnitNameLength) sectionName.resize(UnitNameLength);
      sectionExponents = paren == std::string::npos ? TDimensionVector{}
                                                    : SectionExponents(std::string_view(line).substr(paren + 1));
      sectionOpen = true;
      continue;
    }

    // "#$" stands for "$" (a leading "$" would open a section).
    for (std::size_t p = line.find("#$"); p != std::string::npos; p = line.find("#$", p + 1)) line.erase(p, 1);
    // Lines before the first section have no dimension to take and are skipped, as are lines
    // starting with "}". The line cannot be empty here, because "#$" loses only its "#".
    if (!sectionOpen || line[0] == '}') continue;

    // The first blank ends the unit name, so a name cannot contain one; further blanks before the
    // factor are allowed.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
      MessageParams[1] = ParamText(line);
      ShowUnitsFileMessage(msg::ImproperFormatConversionsFiles);
      return false;
    }
    std::string factorText = line.substr(blank + 1);
    DeleteLeadingBlanks(factorText);
    bool ok = false;
    const Extended factor = ParseReal(factorText, ok);
    // A factor is a positive finite number: 0, a negative value or INF would make every conversion
    // with the unit meaningless (convert(ft,m) = 0).
    if (!ok || !(factor > 0) || factor >= Infinity) {
      MessageParams[1] = ParamText(factorText);
      MessageParams[2] = ParamText(raw);
      ShowUnitsFileMessage(msg::NotConvertedNumberCheck);
      return false;
    }
    TUnitDefinition unit;
    unit.Name = line.substr(0, std::min(blank, UnitNameLength));
    unit.Factor = factor;
    unit.Exponents = sectionExponents;
    unit.DimensionName = sectionName;
    list.Append(std::move(unit));
  }
  return true;
}

bool LoadUnitsFile(const std::string& path) {
  // Cleared before the checks, so a missing or unreadable file leaves an empty list rather than
  // the units of an earlier load.
  UnitList.Clear();
  std::error_code ec;
  if (path.empty() || std::filesystem::is_directory(path, ec) || !std::filesystem::exists(path, ec)) {
    ShowMessageBox(MissingUnitsFileNotice, MsgError, true);
    return false;
  }
  std::string data;
  if (const int code = ReadFileText(path, data); code != 0) {
    ShowFileReadError(code, path);
    return false;
  }
  return ReadUnitsText(data, UnitList);
}

std::string FindUnitsFile(const std::string& folder) {
  const std::string path = FindFileNoCase(folder, "UNITS.TXT");
  // The name search may hit something other than a plain file, such as a folder called UNITS.TXT;
  // that counts as not found.
  return !path.empty() && std::filesystem::is_regular_file(path) ? path : std::string();
}

void ReadUnitsFile() {
  if (DistributableMode) {
    ReadUnitsBlockFile(UnitsBlockFile, UnitsBlockOffset);
    return;
  }
  const std::string path = FindUnitsFile(ProgramFolder);
  if (path.empty()) {
    UnitList.Clear();
    ShowMessageBox(MissingUnitsFileNotice, MsgError, true);
    return;
  }
  LoadUnitsFile(path);
}

void DisposeUnitList() { UnitList.Clear(); }

// ---- Lookup ---------------------------------------------------------------------------------------

Extended FindUnit(std::string_view upperName, TDimensionVector& exponents, bool lastDefinition) {
  upperName = TrimBlanksView(upperName);
  // Zeroed first, so both the DIMENSIONLESS case and a failed lookup return without a dimension.
  exponents.fill(0.0L);
  if (const TUnitDefinition* unit = UnitList.Find(upperName, lastDefinition)) {
    exponents = unit->Exponents;
    return unit->Factor;
  }
  // Tested only after the list, so a definition of this name in the units file takes precedence.
  if (upperName == "DIMENSIONLESS") return 1.0L;
  const std::string name(upperName);
  SetError(name.find('*') != std::string::npos ? 347 : 346, name);
  MessageHelpContext = UnknownUnitHelpContext;
  return 1.0L;
}

// Writes the positive exponents, then "/" and the negative ones with their sign removed. Each
// letter is followed by "-", and the last one is taken off again. For L = 1, M = 1, T = -2 the
// text grows as "L-M-", "L-M", "L-M/", "L-M/T^2-" and ends as "(L-M/T^2)". With T = -1 alone the
// result is "(/T)".
std::string DimensionText(const TDimensionVector& exponents) {
  auto appendPower = [](std::string& text, Extended e) {
    // The exponent rounded to the nearest whole number, halves to even.
    char buf[64];
    // An exponent of 2.5 is therefore written as "^2" and 3.5 as "^4".
    const Extended r = std::nearbyint(e);
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 0);
    text += '^';
    text.append(buf, res.ec == std::errc() ? static_cast<std::size_t>(res.ptr - buf) : 0);
  };
  std::string text;
  for (int i = 0; i < DimensionCount; ++i) {
    const Extended e = exponents[static_cast<std::size_t>(i)];
    if (!(e > 0)) continue;
    text += DimensionLetters[i];
    if (e > 1) appendPower(text, e);
    text += '-';
  }
  const bool anyNegative = std::any_of(exponents.begin(), exponents.end(), [](Extended e) { return e < 0; });
  if (anyNegative) {
    if (!text.empty() && text.back() == '-') text.pop_back();
    text += '/';
    for (int i = 0; i < DimensionCount; ++i) {
      const Extended e = exponents[static_cast<std::size_t>(i)];
      if (!(e < 0)) continue;
      text += DimensionLetters[i];
      if (e < -1) appendPower(text, -e);
      text += '-';
    }
  }
  if (!text.empty() && text.back() == '-') text.pop_back();
  return "(" + text + ")";
}

// ---- Units block ----------------------------------------------------------------------------------

void WriteUnitRecord(const TUnitDefinition& unit, std::uint8_t record[UnitRecordSize]) {
  std::memset(record, 0, UnitRecordSize);
  WriteShortString(unit.Name, record + UnitRecordNameOffset);
  WriteExtended10(unit.Factor, record + UnitRecordFactorOffset);
  // Exponent i starts at 51 + 10 * i, so the last one, i = 7, fills bytes 121 to 130 and the
  // dimension name follows at 131.
  for (int i = 0; i < DimensionCount; ++i)
    WriteExtended10(unit.Exponents[static_cast<std::size_t>(i)], record + UnitRecordExponentsOffset + 10 * i);
  WriteShortString(unit.DimensionName, record + UnitRecordDimensionOffset);
  // The two link fields stay zero.
}

TUnitDefinition ReadUnitRecord(const std::uint8_t record[UnitRecordSize]) {
  TUnitDefinition unit;
  unit.Name = ReadShortString(record + UnitRecordNameOffset);
  unit.Factor = ReadExtended10(record + UnitRecordFactorOffset);
  for (int i = 0; i < DimensionCount; ++i)
    unit.Exponents[static_cast<std::size_t>(i)] = ReadExtended10(record + UnitRecordExponentsOffset + 10 * i);
  unit.DimensionName = ReadShortString(record + UnitRecordDimensionOffset);
  return unit;
}

std::vector<std::uint8_t> WriteUnitsBlock(const TUnitList& list) {
  // The count is stored as a signed 16-bit number; a larger one would read back as negative and
  // the whole block would be refused.
  const std::size_t n = std::min<std::size_t>(list.Count(), INT16_MAX);
  std::vector<std::uint8_t> block(2 + UnitRecordSize * n);
  block[0] = static_cast<std::uint8_t>(n & 0xFF);
  block[1] = static_cast<std::uint8_t>(n >> 8);
  for (std::size_t k = 0; k < n; ++k) WriteUnitRecord(list.Items()[k], block.data() + 2 + UnitRecordSize * k);
  return block;
}

bool ReadUnitsBlock(const std::uint8_t* data, std::size_t size, TUnitList& list) {
  list.Clear();
  if (data == nullptr || size < 2) return false;
  const std::int16_t count = ReadInt16(data);
  if (count < 0) return false;
  const std::size_t n = static_cast<std::size_t>(count);
  // Dividing the space instead of multiplying the count rules out an overflow. With 362 bytes
  // there is room for (362 - 2) / 180 = 2 records, so a count of 3 is refused.
  if (n > (size - 2) / UnitRecordSize) return false;
  // Going through Append rebuilds the name index in list order, so first and last definitions are
  // found as they were before the block was written.
  for (std::size_t k = 0; k < n; ++k) list.Append(ReadUnitRecord(data + 2 + UnitRecordSize * k));
  return true;
}

bool ReadUnitsBlockFile(const std::string& path, std::int64_t offset) {
  UnitList.Clear();
  std::ifstream file;
  if (!path.empty() && !std::filesystem::is_directory(path)) file.open(path, std::ios::binary);
  if (!file.is_open()) {
    RateLimitedBeep();
    return false;
  }
  file.seekg(0, std::ios::end);
  const std::streamoff fileSize = file.tellg();
  // An offset equal to the file size passes here, but the read of the two count bytes then fails.
  if (offset < 0 || fileSize < 0 || offset > fileSize) {
    RateLimitedBeep();
    return false;
  }
  file.seekg(offset);
  std::uint8_t head[2];
  if (!file.read(reinterpret_cast<char*>(head), 2)) return false;
  const std::int16_t count = ReadInt16(head);
  // Cannot be negative, because the two count bytes have just been read. That matters as the value
  // is converted to an unsigned type.
  const std::uint64_t available = static_cast<std::uint64_t>(fileSize - offset - 2);
  // The sign is tested first, since a negative count would turn into a huge unsigned number. The
  // check also comes before the buffer is allocated.
  if (count < 0 || static_cast<std::uint64_t>(count) * UnitRecordSize > available) {
    // The count does not fit the file: refuse the block rather than read past its end.
    ShowIOError(ReadPastEndIOCode);
    return false;
  }
  std::vector<std::uint8_t> block(2 + UnitRecordSize * static_cast<std::size_t>(count));
  // The count bytes go back in front of the records, giving ReadUnitsBlock the layout it expects.
  // A count of 0 reads no records and succeeds with an empty list.
  block[0] = head[0];
  block[1] = head[1];
  if (!file.read(reinterpret_cast<char*>(block.data() + 2), static_cast<std::streamsize>(block.size() - 2))) {
    ShowIOError(ReadPastEndIOCode);
    return false;
  }
  return ReadUnitsBlock(block.data(), block.size(), UnitList);
}

}  // namespace qor
