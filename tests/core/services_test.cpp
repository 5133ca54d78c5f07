#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// A clean error state, headless services with a clock far from the last beep, a fresh string list and
// search path, and the current folder put back afterwards.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    state_->clock = 1'000'000;
    LastBeepTime = 0;
    ErrorNumber = 0;
    MessageText.clear();
    for (auto& p : MessageParams) p.clear();
    MemoryError = 0;
    StringValues = {"??"};
    SearchPath.clear();
    ArgumentSeparator = ',';
    savedFolder_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(savedFolder_);
    SimulateAllocationFailures(0);
    if (!tempFolder_.empty()) {
      std::error_code ec;
      fs::remove_all(tempFolder_, ec);
    }
  }

  // A fresh temporary folder, removed after the test.
  fs::path TempFolder() {
    if (tempFolder_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "qor-services-XXXXXX").string();
      char* made = ::mkdtemp(pattern.data());
      EXPECT_NE(made, nullptr);
      tempFolder_ = pattern;
    }
    return tempFolder_;
  }

  static void WriteFile(const fs::path& path, const std::string& content, fs::perms perms = fs::perms(0644)) {
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, perms);
  }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  platform::HeadlessState* state_ = nullptr;
  fs::path savedFolder_;
  fs::path tempFolder_;
};

// ---- Allocation ---------------------------------------------------------------------------------

TEST_F(ServicesTest, AllocBlockFailureShowsMessage75) {
  SimulateAllocationFailures(1);
  EXPECT_EQ(AllocBlock(64), nullptr);
  EXPECT_EQ(ErrorNumber, msg::NotEnoughMemoryComplete);
  ASSERT_EQ(state_->boxes.size(), 1u);
  EXPECT_EQ(state_->boxes[0].text, "There is not enough memory to complete this process.  Sorry...");
  EXPECT_EQ(state_->boxes[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(state_->beeps, 1);

  // Only the one allocation fails.
  ErrorNumber = 0;
  void* block = AllocBlock(64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ErrorNumber, 0);
  FreeBlock(block);
}

TEST_F(ServicesTest, AllocHandleFailureSetsMemoryError) {
  SimulateAllocationFailures(1);
  EXPECT_EQ(AllocHandle(128), nullptr);
  EXPECT_NE(MemoryError, 0);
  EXPECT_EQ(ErrorNumber, msg::NotEnoughMemoryComplete);
  ASSERT_EQ(state_->boxes.size(), 1u);
  EXPECT_EQ(state_->boxes[0].text, MessageTextOf(msg::NotEnoughMemoryComplete));

  // The next allocation succeeds and clears the indicator; the handle reaches a usable block.
  Handle handle = AllocHandle(128);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(MemoryError, 0);
  ASSERT_NE(*handle, nullptr);
  static_cast<char*>(*handle)[127] = 'x';
  FreeHandle(handle, 128);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(state_->beeps, 1);
}

TEST_F(ServicesTest, FreeHandleOfNilBeepsAndStaysNil) {
  Handle handle = nullptr;
  FreeHandle(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(state_->beeps, 1);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(ServicesTest, ValueListIsBuiltAndFreed) {
  TValueNode* head = nullptr;
  for (int i = 0; i < 3; ++i) head = NewValueNode(i + 0.5, head);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->Value, 2.5);
  EXPECT_EQ(head->Next->Next->Value, 0.5);
  FreeValueList(head);
  EXPECT_EQ(head, nullptr);

  SimulateAllocationFailures(1);
  EXPECT_EQ(NewValueNode(1.0), nullptr);
  EXPECT_EQ(ErrorNumber, msg::NotEnoughMemoryComplete);
}

// ---- String values ------------------------------------------------------------------------------

TEST_F(ServicesTest, EqualTextsShareOneIndexAndEachTextKeepsItsCase) {
  long first = StoreStringValue("'abc'");
  EXPECT_EQ(first, 2);
  EXPECT_EQ(StoreStringValue("abc"), first);
  EXPECT_EQ(StringValues.size(), 2u);
  // A text that differs only in letter case is a value of its own; the first keeps its text.
  const long upper = StoreStringValue("ABC");
  EXPECT_NE(upper, first);
  EXPECT_EQ(GetStringValue(first), "abc");
  EXPECT_EQ(GetStringValue(upper), "ABC");

  EXPECT_EQ(StoreStringValue("other"), 4);
  EXPECT_EQ(StoreStringValue("'ABC'"), upper);
  EXPECT_EQ(GetStringValue(first), "abc");
  // File names differ by case on this system.
  const long lower = StoreStringValue("t1.csv");
  EXPECT_NE(StoreStringValue("T1.CSV"), lower);
  EXPECT_EQ(GetStringValue(lower), "t1.csv");
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(ServicesTest, OnlyOneEnclosingPairOfQuotesIsStripped) {
  struct Case {
    const char* stored;
    const char* kept;
  } cases[] = {
      {"''", ""}, {"'", "'"}, {"'a'b'", "a'b"}, {"''x''", "'x'"}, {"a'", "a'"}, {"'a", "'a"},
  };
  for (const Case& c : cases) {
    StringValues = {"??"};
    long n = StoreStringValue(c.stored);
    EXPECT_EQ(GetStringValue(n), c.kept) << c.stored;
  }
}

TEST_F(ServicesTest, GetStringValueOutOfRange) {
  EXPECT_EQ(GetStringValue(1), "??");
  EXPECT_EQ(ErrorNumber, 0);

  for (long n : {0L, -1L, 2L}) {
    ErrorNumber = 0;
    MessageText.clear();
    EXPECT_EQ(GetStringValue(n), "??") << n;
    EXPECT_EQ(ErrorNumber, msg::StringIndexRangeError) << n;
    EXPECT_EQ(MessageText,
              "String index range error.  This error can occur if a string variable (identified with a $ as the "
              "last character in its name) has not been set or it has been set to a non-string value.");
  }
}

TEST_F(ServicesTest, GetStringValueGivesAtMost255Characters) {
  long n = StoreStringValue(std::string(300, 'q'));
  EXPECT_EQ(GetStringValue(n), std::string(255, 'q'));
  EXPECT_EQ(StringValues[static_cast<std::size_t>(n - 1)].size(), 300u);
}

TEST_F(ServicesTest, StringValuesChangedByOthersAreStillFound) {
  StoreStringValue("alpha");
  StoreStringValue("beta");
  // A problem reset starts the list again.
  StringValues = {"??"};
  EXPECT_EQ(StoreStringValue("beta"), 2);
  // A list read from a file replaces the whole list.
  StringValues = std::vector<std::string>{"??", "x", "Gamma", "y"};
  EXPECT_EQ(StoreStringValue("Gamma"), 3);
  // Entries appended directly.
  StringValues.push_back("Delta");
  EXPECT_EQ(StoreStringValue("Delta"), 5);
  // An entry overwritten in place, announced afterwards.
  StringValues[1] = "epsilon";
  RebuildStringValueIndex();
  EXPECT_EQ(StoreStringValue("epsilon"), 2);
  EXPECT_EQ(StoreStringValue("x"), 6);
}

// ---- Clipboard and files ------------------------------------------------------------------------

TEST_F(ServicesTest, CopyTextToClipboard) {
  EXPECT_FALSE(CopyTextToClipboard(""));
  EXPECT_TRUE(CopyTextToClipboard("x = 1\r\ny = 2"));
  EXPECT_EQ(state_->clipboard, "x = 1\r\ny = 2");
  // The text ends at its terminating zero.
  EXPECT_TRUE(CopyTextToClipboard(std::string("ab\0cd", 5)));
  EXPECT_EQ(state_->clipboard, "ab");
  EXPECT_FALSE(CopyTextToClipboard(std::string("\0x", 2)));
  state_->clipboardAvailable = false;
  EXPECT_FALSE(CopyTextToClipboard("abc"));
}

// Sets the file's modification time to the given local time.
void SetLocalModificationTime(const fs::path& path, int year, int month, int day, int hour, int minute,
                              long nanoseconds) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&t);
  times[0].tv_nsec = times[1].tv_nsec = nanoseconds;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(ServicesTest, FileDateTimeIsDaysSince1899WithTimeOfDay) {
  fs::path file = TempFolder() / "data.lkt";
  WriteFile(file, "1 2 3");
  SetLocalModificationTime(file, 2000, 1, 1, 6, 0, 0);
  EXPECT_DOUBLE_EQ(FileDateTime(file.string()), 36526.25);
  SetLocalModificationTime(file, 2024, 2, 29, 18, 0, 500'000'000);
  EXPECT_NEAR(FileDateTime(file.string()), 45351.75 + 0.5 / 86400, 1e-9);

  // A read-only file still gives its date.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_NEAR(FileDateTime(file.string()), 45351.75, 1e-5);

  // A stored path with a backslash and other letter case.
  fs::create_directory(TempFolder() / "Sub");
  WriteFile(TempFolder() / "Sub" / "units.txt", "x");
  SetLocalModificationTime(TempFolder() / "Sub" / "units.txt", 2000, 1, 2, 0, 0, 0);
  EXPECT_DOUBLE_EQ(FileDateTime((TempFolder() / "SUB\\UNITS.TXT").string()), 36527.0);

  EXPECT_EQ(FileDateTime((TempFolder() / "missing.lkt").string()), 0.0);
  EXPECT_EQ(FileDateTime(TempFolder().string()), 0.0);
  EXPECT_EQ(FileDateTime(""), 0.0);
  if (::geteuid() != 0) {
    fs::permissions(file, fs::perms::none);
    EXPECT_EQ(FileDateTime(file.string()), 0.0);
  }
}

// ---- Command tokens -----------------------------------------------------------------------------

TEST_F(ServicesTest, SplitFirstToken) {
  struct Case {
    char separator;
    const char* line;
    const char* token;
    const char* rest;
  } cases[] = {
      {',', "X[1, 2] = 'a b'", "X[1, 2]", "= 'a b'"},
      {',', "   OPEN   C:\\x.qor", "OPEN", "C:\\x.qor"},
      {',', "'a b',c", "'a b'", "c"},
      {',', "A=B", "A", "B"},
      {',', "A,B", "A", "B"},
      {',', "A;B", "A;B", ""},
      {';', "A;B,C", "A", "B,C"},
      {';', "f[1;2];g", "f[1;2]", "g"},
      {',', "tab\tnext", "tab", "next"},
      {',', "line\nnext", "line", "next"},
      {',', "whole", "whole", ""},
      {',', "", "", ""},
      {',', "   ", "", ""},
      {',', "'open quote, then", "'open quote, then", ""},
  };
  for (const Case& c : cases) {
    ArgumentSeparator = c.separator;
    for (auto split : {&SplitFirstToken, &SplitFirstWord}) {
      std::string line = c.line;
      std::string token = "stale";
      split(line, token);
      EXPECT_EQ(token, c.token) << c.line;
      EXPECT_EQ(line, c.rest) << c.line;
    }
  }
}

TEST_F(ServicesTest, SplitFirstTokenCutsTheTokenTo255CharactersAndSplitFirstWordKeepsItWhole) {
  for (const std::string& tail : {std::string(" rest"), std::string()}) {
    std::string line = std::string(300, 'T') + tail;
    std::string token;
    SplitFirstToken(line, token);
    EXPECT_EQ(token, std::string(255, 'T'));
    EXPECT_EQ(line, tail.empty() ? "" : "rest");

    line = "'" + std::string(300, 'W') + "'" + tail;
    SplitFirstWord(line, token);
    EXPECT_EQ(token, "'" + std::string(300, 'W') + "'");
    EXPECT_EQ(line, tail.empty() ? "" : "rest");
  }
}

// ---- Search path --------------------------------------------------------------------------------

TEST_F(ServicesTest, AddSearchDirectory) {
  fs::path lib = TempFolder() / "Lib";
  fs::create_directory(lib);
  AddSearchDirectory("   " + lib.string());
  AddSearchDirectory(lib.string() + "/");
  ASSERT_EQ(SearchPath.size(), 1u);
  EXPECT_EQ(SearchPath[0], lib.string());
  EXPECT_EQ(state_->beeps, 0);

  // Other letter case and backslashes find the same folder.
  AddSearchDirectory((TempFolder() / "LIB").string());
  EXPECT_EQ(SearchPath.size(), 1u);

  AddSearchDirectory("   ");
  EXPECT_EQ(SearchPath.size(), 1u);
  EXPECT_EQ(state_->beeps, 0);

  AddSearchDirectory((TempFolder() / "no such folder").string());
  EXPECT_EQ(SearchPath.size(), 1u);
  EXPECT_EQ(state_->beeps, 1);
}

TEST_F(ServicesTest, FindFileOnPathCountsClipboardWithoutFileAccess) {
  fs::path lib = TempFolder() / "lib";
  fs::create_directory(lib);
  SearchPath = {lib.string()};
  fs::path before = fs::current_path();
  for (const char* name : {"CLIPBOARD", "clipboard", "ClipBoard"}) {
    std::string found;
    EXPECT_TRUE(FindFileOnPath(name, &found)) << name;
    EXPECT_EQ(found, "CLIPBOARD");
  }
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(FindFileOnPath("CLIPBOARD.TXT"));
}

TEST_F(ServicesTest, FindFileOnPathSearchesTheFoldersAndKeepsTheWorkingFolder) {
  fs::path start = TempFolder() / "start";
  fs::path first = TempFolder() / "first";
  fs::path second = TempFolder() / "second";
  for (const auto& f : {start, first, second}) fs::create_directory(f);
  WriteFile(start / "here.txt", "1");
  WriteFile(second / "there.lkt", "2");
  WriteFile(second / "units.txt", "3");
  SearchPath = {first.string(), (TempFolder() / "gone").string(), second.string()};

  fs::current_path(start);
  std::string found;
  EXPECT_TRUE(FindFileOnPath("here.txt", &found));
  EXPECT_EQ(found, "here.txt");
  EXPECT_EQ(fs::current_path(), start);

  // A file found in a search folder comes back with that folder's path; the working folder stays.
  EXPECT_TRUE(FindFileOnPath("there.lkt", &found));
  EXPECT_EQ(fs::path(found), second / "there.lkt");
  EXPECT_EQ(fs::current_path(), start);

  // Letter case of the stored name is ignored; the path found has the case on disk.
  EXPECT_TRUE(FindFileOnPath("UNITS.TXT", &found));
  EXPECT_EQ(fs::path(found), second / "units.txt");
  EXPECT_EQ(fs::current_path(), start);

  EXPECT_FALSE(FindFileOnPath("nowhere.txt"));
  EXPECT_EQ(fs::current_path(), start);

  // A name with a folder part is tried only there.
  fs::current_path(start);
  EXPECT_TRUE(FindFileOnPath((second / "there.lkt").string()));
  EXPECT_TRUE(FindFileOnPath((TempFolder() / "SECOND\\THERE.LKT").string()));
  EXPECT_FALSE(FindFileOnPath((first / "there.lkt").string()));
  EXPECT_EQ(fs::current_path(), start);
  // A folder is not a file.
  EXPECT_FALSE(FindFileOnPath(second.string()));
  EXPECT_FALSE(FindFileOnPath(""));
}

TEST_F(ServicesTest, FindFileNoCaseAndNativePath) {
  fs::path data = TempFolder() / "Data";
  fs::create_directory(data);
  WriteFile(data / "units.txt", "u");
  WriteFile(data / "QOR.DFT", "d");
  const std::string folder = TempFolder().string();

  EXPECT_EQ(FindFileNoCase(data.string(), "UNITS.TXT"), data.string() + "/units.txt");
  EXPECT_EQ(FindFileNoCase(data.string(), "qor.dft"), data.string() + "/QOR.DFT");
  EXPECT_EQ(FindFileNoCase(folder, "DATA\\Units.Txt"), folder + "/Data/units.txt");
  EXPECT_EQ(FindFileNoCase(folder + "/", "data/units.txt"), folder + "/Data/units.txt");
  EXPECT_EQ(FindFileNoCase(data.string(), "missing.txt"), "");
  EXPECT_EQ(FindFileNoCase(data.string(), ""), "");

  EXPECT_EQ(NativePath("LIB\\SUB\\FILE.TXT"), "LIB/SUB/FILE.TXT");
  EXPECT_EQ(NativePath("/already/native"), "/already/native");
}

// ---- Text helpers -------------------------------------------------------------------------------

TEST_F(ServicesTest, ReplaceAll) {
  struct Case {
    const char* oldText;
    const char* newText;
    const char* text;
    std::size_t max;
    const char* result;
  } cases[] = {
      {"a", "b", "banana", 255, "bbnbnb"},
      // The search starts again at the front, so a replacement that forms a new occurrence is caught.
      {"ab", "a", "aabb", 255, "aa"},
      {"x", "", "xaxbx", 255, "ab"},
      {"na", "N", "banana", 255, "baNN"},
      {"a", "xyz", "aaa", 5, "xyzxy"},
      {"q", "r", "banana", 255, "banana"},
      {"", "r", "banana", 255, "banana"},
      // The new text holds the old: each occurrence is replaced once and the routine ends.
      {"a", "aa", "banana", 255, "baanaanaa"},
      {"a", "ba", "aa", 255, "baba"},
      {"a", "ab", "a", 3, "ab"},
      {"ab", "xabx", "abab", 6, "xabxxa"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAll(c.oldText, c.newText, text, c.max);
    EXPECT_EQ(text, c.result) << c.oldText << " -> " << c.newText << " in " << c.text;
  }
}

TEST_F(ServicesTest, ReplaceAllText) {
  struct Case {
    const char* oldText;
    const char* newText;
    const char* text;
    const char* result;
  } cases[] = {
      {"hello", "bye", "Hello hello HELLO!", "bye bye bye!"},
      {"a", "aa", "aAa", "aaaaaa"},
      {"\xE9", "e", "\xC9t\xE9", "ete"},
      {"x", "y", "", ""},
      {"", "y", "abc", "abc"},
      {"abc", "", "xABCy", "xy"},
  };
  for (const Case& c : cases) {
    std::string result = "stale";
    ReplaceAllText(c.oldText, c.newText, c.text, result);
    EXPECT_EQ(result, c.result) << c.text;
  }
  // The output may be the input.
  std::string text(300, 'a');
  ReplaceAllText("a", "bb", text, text);
  EXPECT_EQ(text, std::string(600, 'b'));
}

TEST_F(ServicesTest, RemoveQuoteMarks) {
  struct Case {
    const char* text;
    const char* result;
    int error;
  } cases[] = {
      {"'abc'", "abc", 0},   {"abc", "abc", 0},  {"'a'b'", "ab", 343},
      {"'", "", 343},        {"''''", "", 343},  {"a'b'c", "abc", 0},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    MessageParams[1] = "left over";
    std::string text = c.text;
    RemoveQuoteMarks(text);
    EXPECT_EQ(text, c.result) << c.text;
    EXPECT_EQ(ErrorNumber, c.error) << c.text;
    if (c.error != 0) {
      EXPECT_EQ(MessageParams[1], "") << c.text;
    }
  }
}

TEST_F(ServicesTest, StripQuotes) {
  EXPECT_EQ(StripQuotes("'abc'"), "abc");
  EXPECT_EQ(StripQuotes("''"), "");
  EXPECT_EQ(StripQuotes("'"), "'");
  EXPECT_EQ(StripQuotes("'abc"), "'abc");
  EXPECT_EQ(StripQuotes("abc'"), "abc'");
  EXPECT_EQ(StripQuotes("'a'b'"), "a'b");
  EXPECT_EQ(StripQuotes(""), "");
}

TEST_F(ServicesTest, ProtectQuotedBlank) {
  const std::string original = "s$ = 'a b' + 'c d' x 'open e";
  struct Case {
    std::size_t position;  // 1-based
    bool inside;
  } cases[] = {
      {8, true},    // blank of 'a b'
      {6, true},    // the opening quote itself
      {10, true},   // the closing quote itself
      {11, false},  // blank between the pairs
      {3, false},   // blank before any quote
      {16, true},   // blank of 'c d'
      {21, false},  // blank after the second pair
      {27, false},  // blank after an unpaired quote
      {0, false},
      {999, false},
  };
  for (const Case& c : cases) {
    std::string text = original;
    EXPECT_EQ(ProtectQuotedBlank(text, c.position), c.inside) << c.position;
    if (c.inside) {
      EXPECT_EQ(static_cast<unsigned char>(text[c.position - 1]), 160u) << c.position;
      text[c.position - 1] = original[c.position - 1];
    }
    EXPECT_EQ(text, original) << c.position;
  }
}

TEST_F(ServicesTest, CompareArrayNames) {
  const std::vector<std::string> list = {"X[10]", "X[2]", "Y[1]", "X[3]", "X[a]", "X",
                                         "X[2]", "Z[1]", "\xC9[1]", "X[-1]", "X[1,2]"};
  struct Case {
    int i, j, result;
  } cases[] = {
      {1, 0, -1}, {0, 1, 1},      // X[2] before X[10]
      {3, 2, -1}, {2, 3, 1},      // X[3] before Y[1]
      {9, 1, -1},                 // negative subscripts count
      {1, 6, 1},  {6, 1, 1},      // equal numbers give 1
      {4, 1, 0},  {1, 4, 0},      // a subscript that is not an integer
      {5, 1, 0},                  // no subscript at all
      {10, 1, 0},                 // two subscripts
      {7, 8, -1},                 // character-code order: Z (90) before E-acute (201)
      {1, 1, 0},  {-1, 2, 0}, {2, -1, 0}, {0, 99, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareArrayNames(list, c.i, c.j), c.result) << c.i << " vs " << c.j;
  }
}

// ---- Keys ---------------------------------------------------------------------------------------

TEST_F(ServicesTest, KeyTestsReadTheKeyStateNow) {
  EXPECT_FALSE(ControlKeyDown());
  EXPECT_FALSE(ShiftKeyDown());
  EXPECT_FALSE(EscapeKeyDown());
  state_->controlDown = true;
  EXPECT_TRUE(ControlKeyDown());
  EXPECT_FALSE(ShiftKeyDown());
  state_->shiftDown = true;
  state_->escapeDown = true;
  EXPECT_TRUE(ShiftKeyDown());
  EXPECT_TRUE(EscapeKeyDown());
}

// ---- Running programs and opening documents -----------------------------------------------------

class RunOrOpenFileTest : public ServicesTest {
 protected:
  // A folder whose name holds blanks, quotes and ";", with a script that records its own name and its
  // argument count next to itself.
  fs::path OddFolder() {
    fs::path folder = TempFolder() / "my tools; 'quoted' \"double\"";
    fs::create_directories(folder);
    return folder;
  }
  static void WriteRecordingScript(const fs::path& path, const std::string& extra = "") {
    WriteFile(path,
              "#!/bin/sh\n" + extra +
                  "printf '%s\\n%s\\n' \"$0\" \"$#\" > \"$(dirname \"$0\")/ran.txt\"\n",
              fs::perms(0755));
  }
};

TEST_F(RunOrOpenFileTest, ProgramNameIsOneArgumentAndNothingElseRuns) {
  fs::path folder = OddFolder();
  fs::path script = folder / "run me; touch PWNED 'x' \"y\" && echo";
  WriteRecordingScript(script, "sleep 0.05\n");
  fs::current_path(folder);

  EXPECT_TRUE(RunOrOpenFile(script.string()));
  EXPECT_EQ(ReadFile(folder / "ran.txt"), script.string() + "\n0\n");
  EXPECT_FALSE(fs::exists(folder / "PWNED"));
  EXPECT_FALSE(fs::exists(TempFolder() / "PWNED"));
  ASSERT_EQ(state_->programsRun.size(), 1u);
  EXPECT_EQ(state_->programsRun[0], std::vector<std::string>{script.string()});
  // A program without extension is run directly, not opened as a document, and waited for while
  // window messages run.
  EXPECT_TRUE(state_->openedDocuments.empty());
  EXPECT_GT(state_->processEventsCalls, 0);
  EXPECT_TRUE(state_->boxes.empty());
}

TEST_F(RunOrOpenFileTest, ScriptInTheCurrentFolderRunsByItsBareName) {
  fs::path folder = OddFolder();
  WriteRecordingScript(folder / "tool; x");
  fs::current_path(folder);
  EXPECT_TRUE(RunOrOpenFile("tool; x"));
  EXPECT_EQ(ReadFile(folder / "ran.txt"), "./tool; x\n0\n");
}

TEST_F(RunOrOpenFileTest, DocumentIsOpenedAndNotRun) {
  fs::path folder = OddFolder();
  fs::path document = folder / "notes; 'a'.TXT";
  WriteRecordingScript(document);
  state_->documentOpener = true;
  EXPECT_TRUE(RunOrOpenFile(document.string()));
  EXPECT_EQ(state_->openedDocuments, std::vector<std::string>{document.string()});
  EXPECT_TRUE(state_->programsRun.empty());
  EXPECT_FALSE(fs::exists(folder / "ran.txt"));
}

TEST_F(RunOrOpenFileTest, DocumentThatNoProgramOpensIsRun) {
  fs::path folder = OddFolder();
  fs::path script = folder / "setup 'v2'; go.sh";
  WriteRecordingScript(script);
  state_->documentOpener = false;
  EXPECT_TRUE(RunOrOpenFile(script.string()));
  EXPECT_EQ(state_->openedDocuments.size(), 1u);
  EXPECT_EQ(ReadFile(folder / "ran.txt"), script.string() + "\n0\n");
}

TEST_F(RunOrOpenFileTest, ExeNamesAreNeverOpenedAsDocuments) {
  fs::path folder = OddFolder();
  fs::path program = folder / "Solver.exe";
  WriteFile(program, "not a program", fs::perms(0644));
  state_->documentOpener = true;
  EXPECT_FALSE(RunOrOpenFile(program.string()));
  EXPECT_TRUE(state_->openedDocuments.empty());
  ASSERT_EQ(state_->boxes.size(), 1u);
  EXPECT_EQ(state_->boxes[0].text, "Error " + std::to_string(EACCES) + " encountered while trying to call " +
                                       program.string() + ".  Please check to ensure that the program exists.");
  EXPECT_EQ(state_->boxes[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(state_->beeps, 1);
}

TEST_F(RunOrOpenFileTest, NameWithoutExtensionIsNeverLookedUpOnTheProgramPath) {
  // A program of that name in a folder of PATH, the current folder elsewhere.
  fs::path bin = OddFolder() / "bin";
  fs::create_directories(bin);
  WriteRecordingScript(bin / "qortoolonpath");
  fs::path elsewhere = TempFolder() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::current_path(elsewhere);
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  const bool ran = RunOrOpenFile("qortoolonpath");
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(fs::exists(bin / "ran.txt"));
  EXPECT_TRUE(state_->programsRun.empty());
  ASSERT_EQ(state_->boxes.size(), 1u);
  EXPECT_EQ(state_->boxes[0].text, "File qortoolonpath was not found.");
}

TEST_F(RunOrOpenFileTest, MissingFileGivesMessage374) {
  fs::path folder = OddFolder();
  for (const std::string& name : {(folder / "no such program").string(), (folder / "missing; 'x'.TXT").string(),
                                  std::string("qorvant-no-such-command-anywhere")}) {
    state_->boxes.clear();
    EXPECT_FALSE(RunOrOpenFile(name)) << name;
    ASSERT_EQ(state_->boxes.size(), 1u) << name;
    EXPECT_EQ(state_->boxes[0].text, "File " + name + " was not found.");
    EXPECT_EQ(state_->boxes[0].icon, platform::MessageIcon::Error);
  }
  // A missing document is not handed to a document opener.
  EXPECT_TRUE(state_->openedDocuments.empty());
}

// A whole file is read whatever its size: smaller than a read chunk, larger than several, empty, and a
// file the system reports as empty that has content (as files of /proc do); a limit leaves limit + 1
// bytes so that the caller can refuse the file.
TEST(ReadFileText, ReadsEveryByteAndStopsJustPastTheLimit) {
  const fs::path folder = fs::temp_directory_path() / ("qor_read_text_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct TCase {
    std::size_t size;
    std::size_t limit;
    std::size_t expected;
  };
  const std::size_t noLimit = static_cast<std::size_t>(-1) - 1;
  const TCase cases[] = {
      {0, noLimit, 0},
      {37, noLimit, 37},
      {(std::size_t{5} << 20) / 2 + 3, noLimit, (std::size_t{5} << 20) / 2 + 3},
      {100, 10, 11},
      {100, 100, 100},
      {(std::size_t{3} << 20) + 5, std::size_t{2} << 20, (std::size_t{2} << 20) + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    std::string content(c.size, '\0');
    for (std::size_t k = 0; k < c.size; ++k) content[k] = static_cast<char>('a' + k * 7 % 26);
    const fs::path file = folder / "text.bin";
    std::ofstream(file, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    std::string data = "left over";
    EXPECT_EQ(ReadFileText(file.string(), data, c.limit), 0);
    EXPECT_EQ(data, content.substr(0, c.expected));
  }
  std::string status;
  EXPECT_EQ(ReadFileText("/proc/self/status", status), 0);
  EXPECT_NE(status.find("Pid:"), std::string::npos);
  EXPECT_GT(status.size(), 100u);
  std::string none;
  EXPECT_EQ(ReadFileText(folder.string(), none), IoAccessDenied);
  EXPECT_EQ(ReadFileText("/dev/null", none), IoAccessDenied);
  // the message of such a read tells what stands in the file's place
  EXPECT_EQ(IOReadErrorText(IoAccessDenied, folder.string()),
            "File " + folder.string() + " cannot be read: The name is that of a folder, not of a file.");
  EXPECT_EQ(IOReadErrorText(IoAccessDenied, "/dev/null"),
            "File /dev/null cannot be read: The name is that of a device, a pipe or a socket, not of a regular file.");
  EXPECT_EQ(IOReadErrorText(IoFileNotFound, "gone.txt"), "File gone.txt was not found.");
  EXPECT_EQ(ReadFileText((folder / "missing.txt").string(), none), IoFileNotFound);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qor
