// The JANAF procedure: lookup in any letter case, the range limits and the choice of coefficient set,
// the polynomial values, the messages, corrupt files, and the data file rebuilt from its table.
#include "properties/janaf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "../child_process.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string DataFolder = QOR_SOURCE_DATA_DIR;

// One line of the coefficient table. Both vectors hold seven values, a1 to a7: the first five give
// cp, the sixth enters h only and the seventh s only.
struct Row {
  std::string name;
  double tMin, tMax;
  std::vector<double> high, low;
};

// Reads the table independently of the procedure under test, so the expected values do not pass
// through JANAF.DLP or its decoder.
std::vector<Row> SpeciesTable() {
  std::ifstream in(DataFolder + "/nasa7_species.csv");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Skips blank lines, # comments and the column heading, whose text std::stod could not
    // convert.
    if (line.empty() || line[0] == '#' || line.rfind("name,", 0) == 0) continue;
    std::stringstream split(line);
    std::string field;
    std::vector<std::string> f;
    while (std::getline(split, field, ',')) f.push_back(field);
    // Field 2 is passed over, so the upper limit comes from field 3. Fields 4 to 10 are the high
    // set and 11 to 17 the low set, hence a line needs at least 18 fields.
    Row row{f[0], std::stod(f[1]), std::stod(f[3]), {}, {}};
    for (int i = 0; i < 7; ++i) {
      row.high.push_back(std::stod(f[4 + i]));
      row.low.push_back(std::stod(f[11 + i]));
    }
    rows.push_back(row);
  }
  return rows;
}

// A scratch folder holding a JANAF.DLP made of the given bytes.
class JanafFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from sharing, and deleting,
    // one folder.
    folder_ = fs::temp_directory_path() / ("qor_janaf_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& bytes, const char* name = "JANAF.DLP") {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before a lookup reads them. Truncation lets one test write the same name repeatedly.
    std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Leading text, the records, and the offset of the first record (or the given offset).
  static std::string FileOf(const std::vector<TJanafRecord>& records, std::int64_t offset = -1,
                            const std::string& lead = "leading library part") {
    std::string bytes = lead;
    for (const auto& r : records) {
      const auto b = EncodeJanafRecord(r);
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // A negative argument selects the default, the length of the leading text: 20 for the standard
    // text, so the first record starts right behind it.
    const auto o = static_cast<std::uint32_t>(offset < 0 ? static_cast<std::int64_t>(lead.size()) : offset);
    // The offset goes last, low byte first: 100000 (hex 186A0) is stored as A0 86 01 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(o >> (8 * i)));
    return bytes;
  }
  // Returns the message, empty on success; the three results come back through the references, so
  // a test can preset them and see what a refusal leaves.
  std::string Lookup(const std::string& name, double t, double& cp, double& h, double& s) {
    std::string message;
    JanafLookup(folder_.string(), name, t, cp, h, s, message);
    return message;
  }
  fs::path folder_;
};

// A species whose two sets differ only in a1 (1 below 1000 K, 2 from 1000 K): cp = R a1.
TJanafRecord Step(const std::string& name, double tMin = 300, double tMax = 5000) {
  // With the other coefficients zero, h = R a1 T and s = R a1 ln T, so results can be checked by
  // hand and cp alone tells which set was used.
  TJanafRecord r;
  r.Name = name;
  r.TMin = tMin;
  r.TMax = tMax;
  r.High = {2, 0, 0, 0, 0, 0, 0};
  r.Low = {1, 0, 0, 0, 0, 0, 0};
  return r;
}

TEST_F(JanafFile, ShippedDataGiveThePolynomialOfEverySpeciesInAnyLetterCase) {
  const std::vector<Row> rows = SpeciesTable();
  // Without the count, a table that was cut short or not opened would make the loop below pass
  // with little or nothing checked.
  ASSERT_EQ(rows.size(), 66u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string lower = row.name;
    // std::tolower is undefined for negative values, which a plain char can hold; the cast
    // prevents that.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // 999.999 and 1000 lie on either side of the change of set, and the species' own limits test
    // both ends. Temperatures outside its range are skipped because the lookup would refuse them.
    for (double t : {row.tMin, 298.15, 999.999, 1000.0, 2500.0, row.tMax}) {
      if (t < row.tMin || t > row.tMax) continue;
      double cp = -999, h = -999, s = -999;
      std::string message;
      JanafLookup(DataFolder, lower, t, cp, h, s, message);
      ASSERT_EQ(message, "");
      const std::vector<double>& a = t >= 1000 ? row.high : row.low;
      const double r = 8.314;
      // The absolute part is needed where the wanted value is close to zero, as with the enthalpy
      // of an element near 298.15 K; a purely relative limit would demand almost exact equality
      // there.
      auto near = [](double got, double want) { return std::fabs(got - want) <= 1E-12 * std::fabs(want) + 1E-8; };
      EXPECT_PRED2(near, cp, r * (a[0] + a[1] * t + a[2] * t * t + a[3] * t * t * t + a[4] * t * t * t * t));
      // a6 is divided by T inside the bracket and multiplied by it outside, so it adds the
      // constant R a6 to the enthalpy.
      EXPECT_PRED2(near, h, r * t * (a[0] + a[1] * t / 2 + a[2] * t * t / 3 + a[3] * t * t * t / 4 +
                                   a[4] * t * t * t * t / 5 + a[5] / t));
      EXPECT_PRED2(near, s, r * (a[0] * std::log(t) + a[1] * t + a[2] * t * t / 2 + a[3] * t * t * t / 3 +
                               a[4] * t * t * t * t / 4 + a[6]));
    }
  }
  // Nitrogen at 298.15 K: the tables' 29.12 kJ/kmol-K, h of formation 0, 191.6 kJ/kmol-K at 1 bar.
  double cp = 0, h = 0, s = 0;
  std::string message;
  JanafLookup(DataFolder, "n2", 298.15, cp, h, s, message);
  EXPECT_NEAR(cp, 29.12, 0.01);
  EXPECT_NEAR(h, 0, 1);
  EXPECT_NEAR(s, 191.6, 0.05);
}

TEST_F(JanafFile, RangeLimitsAndTheCoefficientSet) {
  // Two different ranges show that the limits in the message come from the record found, not from
  // fixed text.
  Write(FileOf({Step("AA"), Step("BB", 200, 6000)}));
  double cp = -999, h = -999, s = -999;
  EXPECT_EQ(Lookup("aa", 300, cp, h, s), "");  // the lower limit is accepted
  EXPECT_DOUBLE_EQ(cp, 8.314);
  EXPECT_EQ(Lookup("aa", 999.999, cp, h, s), "");
  EXPECT_DOUBLE_EQ(cp, 8.314);
  EXPECT_EQ(Lookup("aa", 1000, cp, h, s), "");
  EXPECT_DOUBLE_EQ(cp, 2 * 8.314);
  EXPECT_EQ(Lookup("aa", 5000, cp, h, s), "");  // the upper limit too
  // The accepted calls left real values here. Presetting -999 makes the checks at the end fail if
  // a refused call delivers a computed result.
  cp = h = s = -999;
  EXPECT_EQ(Lookup("Aa", 299.999, cp, h, s), "The data for AA are valid for temperatures between  300 and 5000 K");
  EXPECT_EQ(Lookup("bB", 6000.01, cp, h, s), "The data for BB are valid for temperatures between  200 and 6000 K");
  // NaN compares false with both limits, so a test for "below or above" would let it through; it
  // has to be refused like a temperature out of range.
  EXPECT_EQ(Lookup("AA", std::nan(""), cp, h, s), "The data for AA are valid for temperatures between  300 and 5000 K");
  EXPECT_EQ(cp, -999);
  EXPECT_EQ(h, -999);
  EXPECT_EQ(s, -999);
}

TEST_F(JanafFile, NamesNotFound) {
  // Four records and the trailing offset pointing to the first: each is found, nothing else.
  Write(FileOf({Step("CO"), Step("CO2"), Step("H2O"), Step("O")}));
  double cp = 0, h = 0, s = 0;
  for (const char* name : {"CO", "co2", "h2o", "o"}) EXPECT_EQ(Lookup(name, 500, cp, h, s), "") << name;
  // The match must cover the whole name: C is only the start of CO, and CO22 only extends CO2. The
  // message shows the name in capitals.
  EXPECT_EQ(Lookup("c", 500, cp, h, s), "C was not found in the database.");
  EXPECT_EQ(Lookup("CO22", 500, cp, h, s), "CO22 was not found in the database.");
  EXPECT_EQ(Lookup("", 500, cp, h, s), " was not found in the database.");
  // One letter more than the 20 that a record's name can hold; the message must still give all 21.
  const std::string long21 = "ABCDEFGHIJKLMNOPQRSTU";
  EXPECT_EQ(Lookup(long21, 500, cp, h, s), long21 + " was not found in the database.");
}

TEST_F(JanafFile, MissingAndCorruptFiles) {
  double cp = -999, h = -999, s = -999;
  const std::string unreadable = "JANAF.DLP was not found or unreadable. ";
  EXPECT_EQ(Lookup("N2", 500, cp, h, s), unreadable);  // no file
  // The file name is found in any letter case.
  Write(FileOf({Step("N2")}), "janaf.dlp");
  EXPECT_EQ(Lookup("N2", 500, cp, h, s), "");
  fs::remove(folder_ / "janaf.dlp");

  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  std::string truncated = FileOf({Step("N2"), Step("O2")});
  // The file is 20 + 2 * 149 + 4 = 322 bytes. Erasing 60 from position 258 leaves 89 bytes of the
  // O2 record and keeps the final offset intact.
  truncated.erase(truncated.size() - 4 - 60, 60);  // the last record cut short before the offset
  std::string longName = FileOf({Step("N2")});
  longName[std::string("leading library part").size()] = static_cast<char>(200);  // length byte past the field
  // An offset outside the file makes it unreadable, while one pointing at the offset field (20 +
  // 149) just means no records. 0xFFFFFFF0 is -16 as a signed 32-bit number, yet positive as the
  // argument, so FileOf does not take it for the default.
  const Case cases[] = {
      {"too short for the offset", "ab", unreadable},
      {"offset past the end", FileOf({Step("N2")}, 100000), unreadable},
      {"negative offset", FileOf({Step("N2")}, 0xFFFFFFF0LL), unreadable},
      {"offset at the offset field", FileOf({Step("N2")}, 20 + 149), "N2 was not found in the database."},
      {"last record cut short", truncated, "O2 was not found in the database."},
      {"length byte beyond 20", longName, "N2 was not found in the database."},
  };
  for (const Case& c : cases) {
    Write(c.bytes);
    // The cut case asks for O2, the damaged record, since N2 in front of it is still whole.
    EXPECT_EQ(Lookup(c.what == std::string("last record cut short") ? "O2" : "N2", 500, cp, h, s), c.message)
        << c.what;
  }
  // The cut file still gives its whole first record.
  Write(truncated);
  EXPECT_EQ(Lookup("N2", 500, cp, h, s), "");
}

TEST_F(JanafFile, ProcedureEntry) {
  Write(FileOf({Step("N2")}));
  const fs::path saved = fs::current_path();
  // Janaf takes no folder, so the scratch folder is made the current one for the file to be found.
  fs::current_path(folder_);
  std::string text;
  std::vector<double> out(3, 0);
  // Mode -1 asks for the calling form, which replaces the text.
  Janaf(text, -1, {500}, out);
  EXPECT_EQ(text, "CALL JANAF('Substance',T:CP,H,S)");
  // The same string carries the substance in and the message out, so it is set again before each
  // call.
  text = "n2";
  Janaf(text, 1, {500, 1}, out);
  EXPECT_EQ(text, "Wrong number of inputs for JANAF.");
  text = "n2";
  std::vector<double> two(2, 0);
  Janaf(text, 1, {500}, two);
  EXPECT_EQ(text, "Wrong number of outputs for JANAF.");
  text = "n2";
  Janaf(text, 1, {500}, out);
  EXPECT_EQ(text, "");
  EXPECT_DOUBLE_EQ(out[0], 8.314);
  EXPECT_DOUBLE_EQ(out[1], 8.314 * 500);
  EXPECT_DOUBLE_EQ(out[2], 8.314 * std::log(500.0));
  text = "n2";
  Janaf(text, 1, {100}, out);
  EXPECT_EQ(text, "The data for N2 are valid for temperatures between  300 and 5000 K");
  // The outputs still held the 500 K results, so the failing call itself must have written -999 to
  // all three.
  EXPECT_EQ(out, std::vector<double>(3, -999));
  text = "Ar";
  Janaf(text, 1, {500}, out);
  EXPECT_EQ(text, "AR was not found in the database.");
  EXPECT_EQ(out, std::vector<double>(3, -999));
  // Restored before TearDown deletes the folder. The checks above are all EXPECT, so a failed one
  // does not skip this line.
  fs::current_path(saved);
}

TEST_F(JanafFile, DataFileIsRebuiltFromItsTable) {
  const fs::path rebuilt = folder_ / "rebuilt.dlp";
  // The single quotes keep paths with spaces in one piece; a path that itself contains a single
  // quote would break the command.
  const std::string command = std::string("'") + QOR_TOOLS_DIR + "/janaf-dlp' '" + DataFolder +
                              "/nasa7_species.csv' '" + rebuilt.string() + "' > /dev/null";
  ASSERT_EQ(test_support::RunShell(command).status, 0);
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string shipped = bytes(DataFolder + "/JANAF.DLP");
  // A file that cannot be opened reads as an empty string, so two missing files would compare
  // equal without this check.
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(bytes(rebuilt), shipped);
}

}  // namespace
}  // namespace qor
