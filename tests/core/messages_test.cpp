/*
 * Checks the path of a message from its id to the box on the screen. SetError stores an id and its
 * parameters in globals, GetMessageText takes the text from the table and fills the placeholders,
 * and ShowPendingError shows the result through ShowMessageBox. The headless platform records
 * boxes, beeps and event pumps and supplies a settable clock, which lets the tests examine what
 * the user would meet. Since the error state is global, the fixture resets it around its tests.
 * One further test scans the program's sources for ids that lack a text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using platform::ButtonAll;
using platform::ButtonCancel;
using platform::ButtonHelp;
using platform::ButtonNo;
using platform::ButtonOK;
using platform::ButtonYes;
using platform::MessageIcon;

// Gives each test an empty error state and a known clock. The globals are cleared both before and
// after, so that neither an earlier test nor a later one sees leftovers.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    // With LastBeepTime at 0 the clock must stand more than 1000 ahead, otherwise the first beep
    // of a test would be suppressed.
    headless_->clock = 100000;
    ErrorNumber = 0;
    for (auto& p : MessageParams) p.clear();
    MessageText.clear();
    MessageHelpContext = 0;
    LastBeepTime = 0;
    ProgramFolder.clear();
  }
  void TearDown() override {
    ErrorNumber = 0;
    for (auto& p : MessageParams) p.clear();
    MessageText.clear();
    MessageHelpContext = 0;
    ProgramFolder.clear();
  }
  // Points at state handed out by StartEngine; the fixture does not own it and never deletes it.
  platform::HeadlessState* headless_ = nullptr;
};

// ---- The table ---------------------------------------------------------------------------------

TEST(MessageTable, IsSortedWithUniqueIdsInRangeAndShortTexts) {
  const auto table = MessageTableEntries();
  ASSERT_FALSE(table.empty());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TMessageEntry& e = table[i];
    SCOPED_TRACE("message " + std::to_string(e.id));
    // Strictly smaller covers both the order and the uniqueness of the ids. The first row has no
    // predecessor to compare with.
    if (i > 0) {
      EXPECT_LT(table[i - 1].id, e.id);
    }
    EXPECT_TRUE((e.id >= 1 && e.id <= 674) || (e.id >= 1001 && e.id <= 1048) || (e.id >= 2001 && e.id <= 2099));
    // This must stop the test, because building a std::string from a null pointer in the next
    // checks is undefined.
    ASSERT_NE(e.text, nullptr);
    EXPECT_GT(std::string(e.text).size(), 0u);
    EXPECT_LE(std::string(e.text).size(), 255u);
    EXPECT_STREQ(MessageTableText(e.id), e.text);
  }
  // Every property-function argument example is present.
  for (TMessageId id = 1001; id <= 1048; ++id) EXPECT_STRNE(MessageTableText(id), "") << id;
}

TEST(MessageTable, UnknownIdsHaveNoText) {
  // The ids 10 and 100 lie inside the permitted range but have no row, while 675, 1000 and 1049
  // lie right beside the ranges. An unknown id gives an empty string and not a null pointer, so
  // callers can use the result directly.
  for (TMessageId id : {-900, -1, 0, 10, 100, 675, 900, 1000, 1049, 2147483647}) {
    EXPECT_STREQ(MessageTableText(id), "") << id;
  }
}

// Walks the sources for the message ids they raise and checks that each has a text.
TEST(MessageTable, EveryRaisedIdHasAText) {
  const fs::path src = fs::path(QOR_SOURCE_DATA_DIR).parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  // Only ids written as digits are found; a call that uses a msg:: constant does not match. The
  // second pattern accepts = and := but rejects ==, so a comparison of ErrorNumber is not taken
  // for raising an error. Matching goes line by line, so the name and the number have to stand on
  // the same line.
  const std::regex patterns[] = {
      std::regex(R"(\bSetError\s*\(\s*(\d+))"),
      std::regex(R"(\bErrorNumber\s*(?::=|=(?!=))\s*(\d+))"),
      std::regex(R"(\bMessageTextOf\s*\(\s*(\d+))"),
      std::regex(R"(\bGetMessageText\s*\([^,()]*,\s*(\d+))"),
  };
  // Ids whose text is not in the table: 100 and 900 carry their text in MessageText, 1000 is the
  // table run's count mismatch, also with its text in MessageText.
  const std::set<long> freeText = {0, 100, 900, 1000};
  std::vector<std::string> missing;
  std::size_t filesRead = 0, idsRaised = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    ++filesRead;
    std::ifstream in(entry.path());
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
      for (const auto& re : patterns) {
        for (std::sregex_iterator it(line.begin(), line.end(), re), end; it != end; ++it) {
          const long id = std::stol((*it)[1].str());
          ++idsRaised;
          // The upper bound keeps the cast to TMessageId from changing the number.
          if (freeText.count(id) || id > 2147483647L) continue;
          if (std::string(MessageTableText(static_cast<TMessageId>(id))).empty()) {
            // Gaps are collected and reported together with file and line, so one run shows the
            // whole list.
            missing.push_back(fs::relative(entry.path(), src).string() + ":" + std::to_string(lineNo) +
                              " raises " + std::to_string(id));
          }
        }
      }
    }
  }
  // Without these two checks a wrong folder or a broken pattern would find nothing and the test
  // would pass.
  EXPECT_GT(filesRead, 0u);
  EXPECT_GT(idsRaised, 0u) << "the patterns found no raised id at all";
  std::ostringstream list;
  for (const auto& m : missing) list << "\n  " << m;
  EXPECT_TRUE(missing.empty()) << "message ids without text:" << list.str();
}

// ---- Placeholders --------------------------------------------------------------------------------

struct TextCase {
  const char* name;
  TMessageId id;
  std::vector<std::string> params;  // elements 1..4
  std::string expected;
};

TEST_F(MessagesTest, GetMessageTextFillsPlaceholders) {
  // The last two rows show that inserted text is not scanned again. With "%%2" as parameter 1 and
  // "X" as parameter 2, the inserted "%%2" stays in the result; replacing one number after the
  // other would have turned it into X.
  const TextCase cases[] = {
      {"one placeholder", 374, {"A.TXT"}, "File A.TXT was not found."},
      {"same placeholder three times", 233, {"SUM"},
       "Syntax error detected:  SUM cannot be used as a variable name.  The SUM function must be of the "
       "following form: SUM(X[i], i=1,5)"},
      {"placeholders out of order", 137, {"[200, 1500] K", "2000 K", " for Air"},
       "Temperature is out of range for Air.  The allowable range is [200, 1500] K. The temperature provided "
       "to this function is 2000 K."},
      {"second before first", 674, {"R134a", "NBP"}, "The NBP reference option is not valid for R134a."},
      {"no placeholders", 3, {"unused"}, "There is a syntax error in this equation."},
      {"parameter never set", 374, {}, "File  was not found."},
      {"id without text", 10, {"A.TXT"}, ""},
      {"parameter holding its own placeholder", 374, {"%%1.TXT"}, "File %%1.TXT was not found."},
      {"parameter holding another placeholder", 674, {"%%2", "X"}, "The X reference option is not valid for %%2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Parameters count from 1. Those a case does not give are emptied, so nothing from the
    // previous case can fill a placeholder.
    for (std::size_t i = 1; i <= 4; ++i) MessageParams[i] = i <= c.params.size() ? c.params[i - 1] : "";
    // The old content must be replaced even when the id has no text and the result is empty.
    std::string text = "left over";
    GetMessageText(1000, c.id, text);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(MessageTextOf(c.id), c.expected);
  }
}

TEST_F(MessagesTest, PlaceholderRuleOnAnyText) {
  MessageParams[1] = "one";
  MessageParams[2] = "two";
  MessageParams[4] = "four";
  // The scan moves on by one character when no placeholder starts at the current one. In "100%%%1"
  // the first two percent signs are followed by a third, so one sign is kept and the rest reads as
  // "%%1", giving "100%one". Parameter 3 was cleared by the fixture, so "%%3" vanishes.
  const std::pair<std::string, std::string> cases[] = {
      {"Only %%2 here.", "Only two here."},
      {"%%1%%2%%3%%4", "onetwofour"},
      {"digit outside 1 to 4: %%5 %%0 %%x, then %%1", "digit outside 1 to 4: %%5 %%0 %%x, then one"},
      {"ends in %%", "ends in %%"},
      {"ends in %", "ends in %"},
      {"100%%%1", "100%one"},
      {"%%%%2", "%%two"},
      {"", ""},
  };
  for (const auto& [in, expected] : cases) {
    std::string text = in;
    FillMessagePlaceholders(text);
    EXPECT_EQ(text, expected) << in;
  }
}

TEST_F(MessagesTest, ResultIsCutTo255Characters) {
  MessageParams[1] = std::string(120, 'a');
  std::string text;
  GetMessageText(0, msg::SyntaxErrorDetectedCannot, text);  // "%%1" three times
  // The text before the first parameter has 24 characters, the parameter 120 and the words up to
  // its second use 41, together 185. The cut therefore falls after 70 characters of the second
  // copy.
  ASSERT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 24), "Syntax error detected:  ");
  EXPECT_EQ(text.substr(24, 120), std::string(120, 'a'));

  // A parameter set longer than its 120 characters contributes only those.
  MessageParams[1] = std::string(200, 'b');
  GetMessageText(0, msg::FileNotFound, text);
  EXPECT_EQ(text, "File " + std::string(120, 'b') + " was not found.");

  // A parameter that is itself a placeholder, repeated up to the limit, ends without looping.
  MessageParams[1] = std::string(120, '%') + "1";
  GetMessageText(0, msg::SyntaxErrorDetectedCannot, text);
  EXPECT_EQ(text.size(), 255u);
}

TEST_F(MessagesTest, SetErrorStoresIdAndParameters) {
  SetError(msg::FileNotFound, "A.TXT");
  EXPECT_EQ(ErrorNumber, msg::FileNotFound);
  EXPECT_EQ(MessageParams[1], "A.TXT");
  EXPECT_EQ(MessageTextOf(ErrorNumber), "File A.TXT was not found.");

  MessageParams[2] = "stale";
  // Parameters are cut to 120 characters when they are stored, here from 150.
  SetError(msg::TemperatureOutRangeAllowable, std::string(150, 'x'), "2", "3", "4");
  EXPECT_EQ(MessageParams[1], std::string(120, 'x'));
  EXPECT_EQ(MessageParams[4], "4");
  SetError(msg::FileNotFound, "B.TXT");
  EXPECT_EQ(MessageParams[2], "") << "parameters not given are emptied";

  // The id alone keeps the parameters the caller filled.
  MessageParams[1] = "C.TXT";
  SetError(msg::FileNotFound);
  EXPECT_EQ(ErrorNumber, msg::FileNotFound);
  EXPECT_EQ(MessageParams[1], "C.TXT");
}

// ---- Message boxes ---------------------------------------------------------------------------

struct KindCase {
  int kind;
  MessageIcon icon;
  unsigned buttons;
};

TEST_F(MessagesTest, KindsChooseIconAndButtons) {
  const KindCase cases[] = {
      {MsgError, MessageIcon::Error, ButtonOK},
      {MsgInfo, MessageIcon::Information, ButtonOK},
      {MsgWarnOKCancel, MessageIcon::Warning, ButtonOK | ButtonCancel},
      {MsgErrorYesNo, MessageIcon::Error, ButtonYes | ButtonNo},
      {MsgWarning, MessageIcon::Warning, ButtonOK},
      {MsgInfoYesNo, MessageIcon::Information, ButtonYes | ButtonNo},
      {MsgWarnYesNo, MessageIcon::Warning, ButtonYes | ButtonNo},
      {MsgInfoYesNoAll, MessageIcon::Information, ButtonYes | ButtonNo | ButtonAll},
      {MsgInfoYesNoCancel, MessageIcon::Information, ButtonYes | ButtonNo | ButtonCancel},
  };
  // A negative kind selects the same icon and buttons as its positive form; the sign only decides
  // about the event pump.
  for (const auto& c : cases) {
    for (int kind : {c.kind, -c.kind}) {
      SCOPED_TRACE("kind " + std::to_string(kind));
      headless_->boxes.clear();
      // The pump counter keeps running through the loop, so the check uses the difference, while
      // the boxes are cleared for each round.
      const long pumps = headless_->processEventsCalls;
      ShowMessageBox("text", kind, false);
      ASSERT_EQ(headless_->boxes.size(), 1u);
      EXPECT_EQ(headless_->boxes[0].text, "text");
      EXPECT_EQ(headless_->boxes[0].icon, c.icon);
      EXPECT_EQ(headless_->boxes[0].buttons, c.buttons);
      EXPECT_EQ(headless_->boxes[0].helpContext, 0);
      // A negative kind (and only that) skips the event pump; kind 0 has no negative form.
      EXPECT_EQ(headless_->processEventsCalls - pumps, kind < 0 ? 0 : 1);
    }
  }
  EXPECT_EQ(headless_->beeps, 0);
}

TEST_F(MessagesTest, ReturnsTheButtonPressed) {
  // The box offers Yes, No and All, yet scripted OK and Cancel come back as well. ShowMessageBox
  // returns the platform's answer without checking it against the buttons shown.
  const int answers[] = {MrOK, MrCancel, MrYes, MrNo, MrAll};
  for (int a : answers) {
    headless_->scriptedAnswers.push_back(a);
    EXPECT_EQ(ShowMessageBox("question", MsgInfoYesNoAll, false), a);
  }
  // Unscripted boxes answer with their first button.
  EXPECT_EQ(ShowMessageBox("q", MsgWarnYesNo, false), MrYes);
  EXPECT_EQ(ShowMessageBox("q", MsgWarnOKCancel, false), MrOK);
}

TEST_F(MessagesTest, HelpButtonExactlyWhenHelpContextIsSet) {
  // The context serves a single box: showing it resets the value to 0, so the next box has no Help
  // button. A negative context adds no button either, but is reset just the same.
  MessageHelpContext = 362;
  ShowMessageBox("with help", -MsgWarning, false);
  EXPECT_EQ(MessageHelpContext, 0);
  ShowMessageBox("without help", MsgInfoYesNo, false);
  MessageHelpContext = -5;
  ShowMessageBox("negative context", MsgError, false);
  EXPECT_EQ(MessageHelpContext, 0);

  ASSERT_EQ(headless_->boxes.size(), 3u);
  EXPECT_EQ(headless_->boxes[0].buttons, ButtonOK | ButtonHelp);
  EXPECT_EQ(headless_->boxes[0].helpContext, 362);
  EXPECT_EQ(headless_->boxes[1].buttons, ButtonYes | ButtonNo);
  EXPECT_EQ(headless_->boxes[1].helpContext, 0);
  EXPECT_EQ(headless_->boxes[2].buttons, ButtonOK);
}

TEST_F(MessagesTest, BeepFlagSoundsTheRateLimitedBeep) {
  ShowMessageBox("a", MsgError, true);
  ShowMessageBox("b", MsgError, true);  // same instant: no second beep
  EXPECT_EQ(headless_->beeps, 1);
}

TEST_F(MessagesTest, ProgramFolderIsCurrentWhileTheBoxShows) {
  const fs::path before = fs::current_path();
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const fs::path folder = fs::temp_directory_path() / ("qor_msg_folder_" + std::to_string(::getpid()));
  fs::create_directories(folder);

  fs::path during;
  platform::Services& services = platform::CurrentServices();
  auto headlessBox = services.showMessageBox;
  // The replacement notes the current folder at the moment the box is up, then calls the original
  // so that the box is still recorded and answered.
  services.showMessageBox = [&](const platform::MessageBoxRequest& r) {
    during = fs::current_path();
    return headlessBox(r);
  };

  ProgramFolder = folder.string();
  ShowMessageBox("in the program folder", MsgInfo, false);
  // Both paths are resolved first because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(fs::canonical(during), fs::canonical(folder));
  EXPECT_EQ(fs::current_path(), before);

  ProgramFolder.clear();
  ShowMessageBox("no program folder", MsgInfo, false);
  EXPECT_EQ(during, before);

  // A program folder that cannot be entered must not cost the user the message: the box appears
  // with the current folder unchanged.
  ProgramFolder = (folder / "missing").string();
  EXPECT_EQ(ShowMessageBox("folder gone", MsgInfo, false), MrOK);
  EXPECT_EQ(during, before);
  EXPECT_EQ(fs::current_path(), before);

  // The replacement holds references to local variables of this test, so it must be taken out
  // before they go.
  services.showMessageBox = headlessBox;
  fs::remove_all(folder);
}

TEST_F(MessagesTest, ShowIOErrorChoosesTheText) {
  // Many codes are the Linux errno numbers, such as 28 for a full disk, but not all of them: 5
  // means access denied here, and 3 stands for a path part that is not a folder. Code 5 has a text
  // without a number, and 0 and 101 share the disk full wording. Codes without a text of their
  // own, such as 103 and -1, fall to the "Unexpected" form.
  const std::pair<int, std::string> cases[] = {
      {5, "File access denied.  Either the file is marked read-only or the drive is write-protected."},
      // what happened, for every code the system reports for a file
      {2, "The file, or a folder of its path, does not exist. (I/O error 2)"},
      {3, "A part of the file's path is not a folder. (I/O error 3)"},
      {21, "The name is that of a folder, not of a file. (I/O error 21)"},
      {1021, "The name is that of a device, a pipe or a socket, not of a regular file. (I/O error 1021)"},
      {28, "The disk is full. (I/O error 28)"},
      {122, "The disk quota is used up. (I/O error 122)"},
      {30, "The file system is read-only. (I/O error 30)"},
      {36, "The file name is too long for the file system. (I/O error 36)"},
      {40, "The path has too many symbolic links, or a loop of them. (I/O error 40)"},
      {24, "Too many files are open. (I/O error 24)"},
      {27, "The file would be larger than the file system allows. (I/O error 27)"},
      {100, "The file could not be read to its end (it is cut short, or its device reported a read error). (I/O error "
            "100)"},
      {103, "Unexpected I/O error: number 103"},
      {-1, "Unexpected I/O error: number -1"},
      {0, "I/O error 0:  Disk full"},
      {101, "I/O error 101:  Disk full"},
  };
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE(code);
    headless_->boxes.clear();
    headless_->clock += 2000;  // far enough from the previous beep
    const long beeps = headless_->beeps;
    ShowIOError(code);
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, expected);
    EXPECT_EQ(headless_->boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(headless_->boxes[0].buttons, ButtonOK);
    EXPECT_EQ(headless_->beeps, beeps + 1);
    // The code is left in parameter 1 even where the text does not show it, as for 5.
    EXPECT_EQ(MessageParams[1], std::to_string(code));
  }
}

TEST_F(MessagesTest, RateLimitedBeepSoundsAtMostOncePerSecond) {
  struct Case {
    std::uint32_t gap;
    long beeps;
  };
  // The gap must be greater than 1000, so exactly 1000 is still silent and 1001 sounds. The first
  // call sounds in each case, as the clock stands at 50000 and the last beep at 0.
  for (const Case c : {Case{500, 1}, Case{1000, 1}, Case{1001, 2}}) {
    SCOPED_TRACE(c.gap);
    headless_->beeps = 0;
    LastBeepTime = 0;
    headless_->clock = 50000;
    RateLimitedBeep();
    headless_->clock += c.gap;
    RateLimitedBeep();
    EXPECT_EQ(headless_->beeps, c.beeps);
  }
  // The difference counts in both directions, and each call reads the clock once.
  headless_->beeps = 0;
  headless_->clockReads = 0;
  LastBeepTime = 50000;
  // The clock now stands before the last beep. A distance of 2000 sounds and stores the earlier
  // time, so a clock that jumps back does not silence the beep until it catches up.
  headless_->clock = 48000;
  RateLimitedBeep();
  EXPECT_EQ(headless_->beeps, 1);
  EXPECT_EQ(LastBeepTime, 48000u);
  EXPECT_EQ(headless_->clockReads, 1);
}

TEST_F(MessagesTest, ShowPendingErrorShowsAndClears) {
  SetError(msg::FileNotFound, "A.TXT");
  MessageHelpContext = 389;
  ShowPendingError();
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(MessageText, "File A.TXT was not found.");
  EXPECT_EQ(MessageHelpContext, 0);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "File A.TXT was not found.");
  EXPECT_EQ(headless_->boxes[0].icon, MessageIcon::Error);
  EXPECT_EQ(headless_->boxes[0].buttons, ButtonOK | ButtonHelp);
  EXPECT_EQ(headless_->beeps, 1);

  // 100 and 1000: the whole text is already in MessageText and is shown unchanged.
  for (int id : {100, 1000}) {
    ErrorNumber = id;
    // The placeholders in this text would be emptied if it went through the filling step, so
    // finding them in the box shows that the step is skipped.
    MessageText = "Error in Run 3: 50%%1 of %%2";
    headless_->boxes.clear();
    ShowPendingError();
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, "Error in Run 3: 50%%1 of %%2");
    EXPECT_EQ(ErrorNumber, 0);
  }

  // 900: a warning text in MessageText.
  ErrorNumber = msg::WarningInMessageText;
  MessageText = "Air property correlations may not be accurate";
  ShowPendingError();
  // One box is left from the round with id 1000, as the list was last cleared there, and the
  // warning is the second.
  ASSERT_EQ(headless_->boxes.size(), 2u);
  EXPECT_EQ(headless_->boxes[1].text, MessageText);
  EXPECT_EQ(headless_->boxes[1].icon, MessageIcon::Warning);

  // Nothing pending, or a notice raised inside a calculation: no box, nothing changed.
  for (int pending : {0, -900}) {
    ErrorNumber = pending;
    ShowPendingError();
    // The notice -900 stays pending and is not cleared, unlike the ids above, so it is still there
    // for other code to read.
    EXPECT_EQ(ErrorNumber, pending);
  }
  EXPECT_EQ(headless_->boxes.size(), 2u);
}

}  // namespace
}  // namespace qor
