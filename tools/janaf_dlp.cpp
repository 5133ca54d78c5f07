// janaf-dlp: builds the JANAF procedure's data file from the seven-coefficient species table.
//
//   janaf-dlp SPECIES.CSV JANAF.DLP
//
// The CSV: comment lines beginning "#" (the first one, "# source: ...", is the data's citation), the
// header "name,Tmin,Tcommon,Tmax,a1_high..a7_high,a1_low..a7_low" and one row per species with
// Tcommon = 1000 K. The output starts with a short text naming the data and its source, followed by one
// 149-byte record per row in the order of the table and the offset of the first record in the last four
// bytes. The same table always gives the same bytes.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "properties/janaf.h"

namespace {

bool ParseDouble(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "janaf-dlp: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: janaf-dlp SPECIES.CSV JANAF.DLP");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);

  std::string source;
  std::vector<qor::TJanafRecord> records;
  std::string line;
  int lineNumber = 0;
  bool header = false;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (source.empty() && line.rfind("# source: ", 0) == 0) source = line.substr(10);
      continue;
    }
    if (!header) {
      if (line.rfind("name,Tmin,Tcommon,Tmax,", 0) != 0) return Fail("no header line");
      header = true;
      continue;
    }
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, ',')) fields.push_back(field);
    if (fields.size() != 18) return Fail("line " + std::to_string(lineNumber) + ": expected 18 fields");
    qor::TJanafRecord record;
    record.Name = fields[0];
    if (record.Name.empty() || record.Name.size() > qor::JanafNameLength)
      return Fail("line " + std::to_string(lineNumber) + ": name of 1 to 20 characters expected");
    for (char& c : record.Name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    double common = 0;
    bool ok = ParseDouble(fields[1], record.TMin) && ParseDouble(fields[2], common) &&
              ParseDouble(fields[3], record.TMax);
    for (std::size_t i = 0; i < 7 && ok; ++i)
      ok = ParseDouble(fields[4 + i], record.High[i]) && ParseDouble(fields[11 + i], record.Low[i]);
    if (!ok) return Fail("line " + std::to_string(lineNumber) + ": a number cannot be read");
    if (common != 1000) return Fail("line " + std::to_string(lineNumber) + ": Tcommon must be 1000 K");
    records.push_back(record);
  }
  if (records.empty()) return Fail("no species");

  std::string lead = "JANAF.DLP: NASA seven-coefficient ideal-gas data of " + std::to_string(records.size()) +
                     " species.\r\nSource: " + source + "\r\n\x1A";
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(lead.data(), static_cast<std::streamsize>(lead.size()));
  for (const qor::TJanafRecord& record : records) {
    const auto bytes = qor::EncodeJanafRecord(record);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const auto offset = static_cast<std::uint32_t>(lead.size());
  const char tail[4] = {static_cast<char>(offset), static_cast<char>(offset >> 8), static_cast<char>(offset >> 16),
                        static_cast<char>(offset >> 24)};
  out.write(tail, 4);
  out.close();
  if (!out) return Fail(std::string("cannot write ") + argv[2]);
  std::printf("%zu species written to %s\n", records.size(), argv[2]);
  return 0;
}
