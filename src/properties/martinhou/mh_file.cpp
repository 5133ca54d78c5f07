// User Martin-Hou fluid files (.MHE): reading a file's coefficient set into MHCoefficientTable.
//
// Layout (one value per line; text after a line's number is ignored): "//" comment lines, the name line,
// the molar mass, a format marker (400: blend format), then
//   pure-fluid format: slots 1..45, the viscosity block (slots 66..78), the conductivity block (82..94);
//   blend format: slots 1..7, six lines "bubble dew" (slots 8+i and 48+i), slots 14..44, a count n of
//   glide values and n values (slots 55..54+n, at most 11 stored), the two transport blocks.
// Each transport block: form code, gas range (K) and four coefficients, liquid range and four
// coefficients; a negative lower temperature marks a correlation that is not available.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "properties/martinhou/mh_fluid.h"
#include "properties/property_file_reader.h"

namespace qor {

namespace {

// The largest glide-value count accepted; a larger count is a malformed file.
constexpr long MaxGlideCount = 1000;
// The largest form code a transport block may hold (the correlations take it as an int).
constexpr Extended MaxFormCode = 32767;
// Values beyond this magnitude are not coefficients of any fluid; they are refused like text.
constexpr Extended MaxFieldMagnitude = 1.0E300L;

// The number at pos of a line (a "+" before it allowed); pos moves past it. False when there is none or
// it is not finite.
bool NumberAt(const std::string& line, std::size_t& pos, Extended& value) {
  if (pos < line.size() && line[pos] == '+') ++pos;
  if (pos >= line.size()) return false;
  const char first = line[pos];
  if (!((first >= '0' && first <= '9') || first == '.' || first == '-')) return false;
  Extended parsed = 0;
  const auto [end, error] = std::from_chars(line.data() + pos, line.data() + line.size(), parsed);
  if (error != std::errc() || !std::isfinite(parsed) || std::fabs(parsed) > MaxFieldMagnitude) return false;
  pos = static_cast<std::size_t>(end - line.data());
  value = parsed;
  return true;
}

// The number that starts a line (blanks before it allowed); false when there is none or it is not
// finite.
bool LeadingNumber(const std::string& line, Extended& value) {
  std::size_t pos = line.find_first_not_of(" \t");
  return pos != std::string::npos && NumberAt(line, pos, value);
}

// Two numbers at the start of a line, separated by blanks or a comma.
bool LeadingPair(const std::string& line, Extended& a, Extended& b) {
  std::size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string::npos) return false;
  auto one = [&line, &pos](Extended& value) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == ',')) ++pos;
    return NumberAt(line, pos, value);
  };
  return one(a) && one(b);
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

class TMHEReader {
 public:
  TMHEReader(std::FILE* file, TMHCoefficients& set) : reader_(file), set_(set) {}

  // Comment lines, then the name line; false when the file has no name line.
  bool ReadHeader() {
    std::string line;
    while (reader_.ReadLine(line)) {
      if (line.rfind("//", 0) == 0) continue;
      nameLine_ = line.substr(0, 255);
      return true;
    }
    return false;
  }

  // One value line; false (with message 336 naming this line) when it is missing or not a number.
  bool Value(Extended& value) {
    ++lineNumber_;
    std::string line;
    if (!reader_.ReadLine(line) || !LeadingNumber(line, value)) return Fail(lineNumber_);
    return true;
  }
  bool Pair(Extended& a, Extended& b) {
    ++lineNumber_;
    std::string line;
    if (!reader_.ReadLine(line) || !LeadingPair(line, a, b)) return Fail(lineNumber_);
    return true;
  }
  bool Slots(int first, int last) {
    for (int i = first; i <= last; ++i) {
      if (!Value(set_[i])) return false;
    }
    return true;
  }
  // A transport block of 13 values; a form code outside 1..3 is refused unless the block has no data,
  // and even then it must be a number the correlations can take as a whole number.
  bool TransportBlock(int first) {
    const int formLine = lineNumber_ + 1;
    if (!Slots(first, first + 12)) return false;
    const Extended form = set_[first];
    const bool known = form == 1 || form == 2 || form == 3;
    if (!known && (set_[first + 1] >= 0 || set_[first + 7] >= 0)) return Fail(formLine);
    if (!(std::fabs(form) <= MaxFormCode)) return Fail(formLine);
    return true;
  }
  // The count line of the blend format (not counted); a malformed count is reported at the next line.
  bool Count(long& n) {
    std::string line;
    Extended value = 0;
    if (!reader_.ReadLine(line) || !LeadingNumber(line, value) || value < 0 || value > MaxGlideCount ||
        value != std::floor(value)) {
      return Fail(lineNumber_ + 1);
    }
    n = static_cast<long>(value);
    return true;
  }
  bool Fail(int line) {
    SetError(msg::ErrorReadingLine, nameLine_, std::to_string(line));
    return false;
  }
  int LineNumber() const { return lineNumber_; }

 private:
  TLineReader reader_;
  TMHCoefficients& set_;
  std::string nameLine_;
  int lineNumber_ = 1;
};

}  // namespace

void ReadMHEFile(const std::string& fileName, std::int32_t row, Extended& molarMass, bool& blend) {
  molarMass = 0;
  blend = false;
  if (row < 1 || row >= static_cast<std::int32_t>(MHCoefficientTable.size())) {
    SetError(msg::ErrorOccurredWhileAllocating);
    return;
  }
  TMHCoefficients*& entry = MHCoefficientTable[static_cast<std::size_t>(row)];
  if (entry != nullptr) {
    molarMass = (*entry)[0];
    blend = (*entry)[mhslot::Glide] > 0;
    return;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) {
    const int code = errno != 0 ? errno : 2;
    SetError(msg::IOErrorEncounteredWhile, std::to_string(code), fileName);
    GetMessageText(0, msg::IOErrorEncounteredWhile, MessageText);
    return;
  }
  auto set = std::unique_ptr<TMHCoefficients>(new (std::nothrow) TMHCoefficients);
  if (!set) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return;
  }
  TMHEReader reader(file.get(), *set);
  if (!reader.ReadHeader()) {
    reader.Fail(msg::UnmatchedParentheses);
    return;
  }
  Extended mw = 0, marker = 0;
  if (!reader.Value(mw)) return;
  // A molar mass must be positive: every specific property divides by it.
  if (!(mw > 0)) {
    reader.Fail(reader.LineNumber());
    return;
  }
  if (!reader.Value(marker)) return;
  const bool isBlend = std::fabs(marker - 400) < 0.001L;
  if (!isBlend) {
    if (!reader.Slots(1, 45)) return;
  } else {
    if (!reader.Slots(1, 7)) return;
    for (int i = 0; i <= 5; ++i) {
      if (!reader.Pair((*set)[8 + i], (*set)[48 + i])) return;
    }
    if (!reader.Slots(14, 44)) return;
    long n = 0;
    if (!reader.Count(n)) return;
    for (long i = 0; i < n; ++i) {
      Extended value = 0;
      if (!reader.Value(value)) return;
      if (i < 11) (*set)[55 + static_cast<int>(i)] = value;
    }
    (*set)[mhslot::Glide] = 1;
    (*set)[46] = 0;
    (*set)[47] = 0;
  }
  if (!reader.TransportBlock(66) || !reader.TransportBlock(82)) return;
  (*set)[0] = mw;
  entry = set.release();
  molarMass = mw;
  blend = isBlend;
}

}  // namespace qor
