// The JANAF procedure and its data file.
#include "properties/janaf.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/services.h"

namespace qor {

namespace {

constexpr double GasConstant = 8.314;  // kJ/kmol-K
constexpr double CommonTemperature = 1000;

void PutDouble(std::uint8_t* out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double GetDouble(const std::uint8_t* in) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A limit written with no decimals, right-aligned in at least 4 characters.
std::string LimitText(double value) {
  std::string text = std::to_string(static_cast<long long>(std::llround(value)));
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

}  // namespace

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

  const std::string wanted = UpperCase1252(name);
  std::array<std::uint8_t, JanafRecordSize> record{};
  bool found = false;
  for (std::streamoff at = offset; at + static_cast<std::streamoff>(JanafRecordSize) <= size; at += JanafRecordSize) {
    if (!file.read(reinterpret_cast<char*>(record.data()), JanafRecordSize)) {
      message = "Error while reading JANAF.DAT";
      file.clear();
      file.seekg(at + static_cast<std::streamoff>(JanafRecordSize));
      continue;
    }
    const std::size_t length = record[0];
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
  h = GasConstant * t * (a[0] + a[1] * t / 2 + a[2] * t2 / 3 + a[3] * t3 / 4 + a[4] * t4 / 5 + a[5] / t);
  s = GasConstant * (a[0] * std::log(t) + a[1] * t + a[2] * t2 / 2 + a[3] * t3 / 3 + a[4] * t4 / 4 + a[6]);
}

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
  const std::string name = text;
  text.clear();
  double cp = -999, h = -999, s = -999;
  std::error_code ignored;
  const std::string folder = std::filesystem::current_path(ignored).string();
  JanafLookup(folder, name, inputs[0], cp, h, s, text);
  outputs = {cp, h, s};
}

}  // namespace qor
