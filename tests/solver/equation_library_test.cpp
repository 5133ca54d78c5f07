// Equation libraries: routines and units of a library file compiled into the routine table and the module
// list as library routines, the reload question, help files, and the start-up scan of USERLIB.
#include "driver/problem_records.h"
#include "driver/equation_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "platform/services.h"
#include "text_problem.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using testing_support::Lines;

// TWICE doubles its argument; SPLIT gives a quarter of a in b and three quarters in c. A call with
// 8 therefore gives 2 and 6, the numbers the solve below checks.
const std::string LibraryText = Lines({"FUNCTION TWICE(x)", "  TWICE := 2*x", "END", "",
                                       "PROCEDURE SPLIT(a : b, c)", "  b := a/4", "  c := 3*a/4", "END"});

// The library list and the two origin tables are globals that outlive a test, so they are emptied
// both before and after each one. Library files go into a temporary folder that belongs to the
// running process.
class EquationLibrary : public testing_support::TTextProblemTest {
 protected:
  void SetUp() override {
    TTextProblemTest::SetUp();
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    // Remembered so that TearDown can tell whether a load or a scan left the process in another
    // working folder.
    folder_ = fs::current_path();
    // The process id keeps test programs running at the same time out of each other's files. An id
    // can come round again, so whatever an earlier run left under this name is removed first.
    dir_ = fs::temp_directory_path() / ("qor_equation_library_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    EXPECT_EQ(fs::current_path(), folder_);  // the working folder is restored
    fs::remove_all(dir_);
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    ReleaseExternalRoutines();
    TTextProblemTest::TearDown();
  }
  // Returns the full path, which the tests compare with the file recorded for a routine. The
  // stream is a temporary, closed at the end of its statement, so the text is in the file before
  // any load reads it.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  // Entries are counted from 1 to RoutineCount, and empty ones are skipped. The name must be given
  // in upper case, since it is compared with UpperName. The table keeps ownership of the record;
  // the result is nullptr when no entry matches.
  static TRoutineRecord* Routine(const std::string& upperName) {
    for (std::int32_t n = 1; n <= RoutineCount; ++n)
      if (RoutineTable[static_cast<std::size_t>(n)] && RoutineTable[static_cast<std::size_t>(n)]->UpperName == upperName)
        return RoutineTable[static_cast<std::size_t>(n)].get();
    return nullptr;
  }
  fs::path folder_;
  fs::path dir_;
};

// A library with an error is not loaded; its error is left once, naming the library and its line, and
// the compile of the library shows no box of its own.
TEST_F(EquationLibrary, ALibraryWithASyntaxErrorNamesItselfAndTheLine) {
  // The bad operator pair stands in the sixth line, counted from 1 with the blank line included;
  // that is the number the message must carry.
  const std::string library =
      Write("Broken.lib", Lines({"FUNCTION TWICE(x)", "  TWICE := 2*x", "END", "", "PROCEDURE SPLIT(a : b, c)",
                                 "  b := a/4 +* 2", "  c := 3*a/4", "END"}));
  headless_->boxes.clear();
  ErrorNumber = 0;
  LoadLibraryFile(library, false);
  // A box fails the test with its own text, which tells more than a wrong count would.
  for (const auto& box : headless_->boxes) ADD_FAILURE() << box.text;
  ASSERT_EQ(ErrorNumber, msg::TextInMessageText);
  // rfind from position 0 tests the beginning only: the text must open with the library and the
  // line, while the reason after the colon is left free.
  EXPECT_EQ(MessageText.rfind("The library " + library + " (line 6) was not loaded: ", 0), 0u) << MessageText;
  ErrorNumber = 0;
}

TEST_F(EquationLibrary, RoutinesComeFromTheLibraryAndTheEditorIsLeftAsItWas) {
  const std::string library = Write("Halves.lib", LibraryText);
  const std::string userText = Lines({"y = 3", "z = y + 1"});
  neighbours_->Editor.SetText(userText);
  // A start and a length that differ from each other and from 0, so that a selection reset or
  // mixed up by the load would show.
  neighbours_->Editor.SetSelection(2, 3);
  ProblemUnchanged = false;
  ErrorNumber = 0;
  LoadLibraryFile(library, false);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  EXPECT_EQ(neighbours_->Editor.Text(), userText);
  EXPECT_EQ(neighbours_->Editor.SelStart(), 2);
  EXPECT_EQ(neighbours_->Editor.SelLength(), 3);
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_FALSE(EquationLibraryLoading());
  for (const char* name : {"TWICE", "SPLIT"}) {
    const TRoutineRecord* routine = Routine(name);
    ASSERT_NE(routine, nullptr) << name;
    EXPECT_NE(routine->FromLibrary, 0) << name;
    // Counted before the entry is read, because indexing a map with a missing name would insert an
    // empty entry.
    ASSERT_EQ(LibraryRoutineOrigins.count(name), 1u) << name;
    EXPECT_EQ(LibraryRoutineOrigins[name].LibraryFile, library) << name;
    EXPECT_EQ(LibraryRoutineOrigins[name].HelpFile, "$") << name;  // no help file beside it
  }
  // Two routines: the library is listed for the function information, without a help file.
  ASSERT_EQ(LibraryFileList.size(), 1u);
  EXPECT_EQ(LibraryFileList[0], library);
  // The user's equations call them; the library stays across compiles.
  ASSERT_EQ(Solve(Lines({"u = TWICE(4)", "CALL SPLIT(u : p, q)"})), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("u"), 8);  // exactly: the library function's value itself
  EXPECT_NEAR(static_cast<double>(Value("p")), 2, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("q")), 6, 1e-9);
  // A new problem text without another load: TWICE must have survived the compile that replaced
  // the first problem.
  ASSERT_EQ(Solve("v = TWICE(5)"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("v"), 10);
}

TEST_F(EquationLibrary, ALibraryLoadedAgainAsksToReload) {
  const std::string library = Write("Halves.LIB", LibraryText);
  LoadLibraryFile(library, false);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_TRUE(EquationLibraryLoaded(library));

  struct TCase {
    bool noReloadPrompt;
    int answer;
    std::size_t boxes;
  };
  // With the prompt turned off no box may appear; otherwise exactly one does, whether the answer
  // is Cancel or OK. In all three cases the load ends without an error and TWICE is still in the
  // table afterwards.
  for (const TCase c : {TCase{true, platform::ResultOK, 0}, TCase{false, platform::ResultCancel, 1},
                        TCase{false, platform::ResultOK, 1}}) {
    headless_->boxes.clear();
    headless_->scriptedAnswers = {c.answer};
    ErrorNumber = 0;
    LoadLibraryFile(library, c.noReloadPrompt);
    EXPECT_EQ(ErrorNumber, 0) << MessageText;
    // Must be an ASSERT, as the text of the first box is read next.
    ASSERT_EQ(headless_->boxes.size(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(headless_->boxes[0].text, "Library file Halves.LIB has been previously loaded.  Reload?");
    }
    // In the first case no box takes the scripted answer, and it must not wait there for a later
    // one.
    headless_->scriptedAnswers.clear();
    ASSERT_NE(Routine("TWICE"), nullptr);
  }
  EXPECT_EQ(LibraryFileList.size(), 1u);  // listed once
}

TEST_F(EquationLibrary, HelpFileBesideTheLibrary) {
  const std::string library = Write("Halves.lib", LibraryText);
  // The help file has the library's folder and stem, differing only in its extension, and is in
  // place before the load.
  const std::string help = Write("Halves.htm", "<html><body>Halves</body></html>");
  LoadLibraryFile(library, false);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  ASSERT_NE(Routine("TWICE"), nullptr);
  EXPECT_EQ(LibraryRoutineOrigins["TWICE"].HelpFile, help);
  ASSERT_EQ(LibraryFileList.size(), 1u);
  // With a help file the list entry is the library's path, a character of code 1 and the help
  // file's path; without one it is the library's path alone.
  EXPECT_EQ(LibraryFileList[0], library + '\x01' + help);
}

TEST_F(EquationLibrary, FailuresLeaveTheEditorAndReportTheError) {
  const std::string userText = "y = 3\r\n";
  neighbours_->Editor.SetText(userText);
  struct TCase {
    const char* file;
    const char* text;  // nullptr: the file is not there
  };
  // One file is there but does not compile, the other is never written. Both must set an error,
  // leave the editor's text alone and end the loading state.
  for (const TCase c : {TCase{"Broken.lib", "FUNCTION BAD(x)\r\n  BAD := x +* 2\r\nEND\r\n"}, TCase{"Missing.lib", nullptr}}) {
    const std::string library = c.text != nullptr ? Write(c.file, c.text) : (dir_ / c.file).string();
    // Cleared for each case, so that the check for an error cannot pass on the one before.
    ErrorNumber = 0;
    LoadLibraryFile(library, false);
    EXPECT_GT(ErrorNumber, 0) << c.file;
    EXPECT_EQ(neighbours_->Editor.Text(), userText) << c.file;
    EXPECT_FALSE(EquationLibraryLoading());
    ErrorNumber = 0;
  }
}

TEST_F(EquationLibrary, TheStartUpScanLoadsEquationLibrariesOfUserlib) {
  // The library lies one folder below USERLIB, so the scan has to go into subfolders to find it.
  const fs::path program = dir_ / "program";
  fs::create_directories(program / "USERLIB" / "more");
  std::ofstream(program / "USERLIB" / "more" / "Halves.lib", std::ios::binary) << LibraryText;
  // the scan writes its list into the user's configuration folder, here one of the test's own
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string, because the pointer from getenv may no longer be valid once setenv
  // changes the variable. The optional keeps an unset variable apart from an empty one, so that it
  // can be unset again.
  const std::optional<std::string> savedConfig = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", (program / "config").c_str(), 1);
  const std::string saved = ProgramFolder;
  ProgramFolder = program.string();
  ReadExternals();
  // The folder and the environment are put back before the first check, since a failed ASSERT
  // leaves the test at once and would pass the changed settings on to later tests.
  ProgramFolder = saved;
  if (savedConfig) ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(headless_->boxes.empty());
  ASSERT_NE(Routine("TWICE"), nullptr);
  // Nothing here calls LoadLibraryFile, so a TWICE that solves can only have come from the scan.
  ASSERT_EQ(Solve("w = TWICE(21)"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("w")), 42, 1e-9);
  // The scan's line for the new file.
  EXPECT_FALSE(fs::exists(program / "USERLIB" / "LibraryManager.txt"));
  std::ifstream in(program / "config" / "qorvant" / "LibraryManager.txt", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The list names the file in upper case although it was written as Halves.lib, and its line ends
  // with CR LF.
  EXPECT_NE(list.find("HALVES.LIB Y\r\n"), std::string::npos) << list;
}

}  // namespace
}  // namespace qor
