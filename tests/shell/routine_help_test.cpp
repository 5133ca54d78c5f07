/*
 * Writes small files to disk and checks what RoutineHelp and RoutineListing make of them: caption,
 * text, selection and whether the file was shown externally. The fixture starts the engine
 * headless for each test and gives it a folder that is deleted afterwards. Message boxes and
 * opened documents pile up in the headless state, so a test clears the boxes before it counts them
 * again.
 */
#include "shell/routine_help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver/engine.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

namespace qor {
namespace {

class RoutineHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
    folder_ = fs::temp_directory_path() / ("qor_help_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // before the path is returned. Binary mode keeps each \r\n as given.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return (folder_ / name).string();
  }
  platform::HeadlessState* headless_ = nullptr;
  fs::path folder_;
};

TEST_F(RoutineHelpTest, SectionsJoinSentencesAndKeepParagraphs) {
  const std::string file = Write("pumps.lib",
                                 "FUNCTION Head(Q)\r\n{$HEAD Head of the pump.\r\nIt takes the flow\r\n\r\nin m^3/s. }\r\n"
                                 "Head = 10 - Q^2\r\nEND\r\n");
  THelpRequest request{file, "HEAD", true, true, ""};  // lines joined
  THelpResult help = RoutineHelp(request);
  EXPECT_EQ(help.Caption, "Help for HEAD");
  // The first help line runs straight into the second, the second gains a space, and the blank
  // line becomes \r\n\r\n.
  EXPECT_EQ(help.Text, "Head of the pump.It takes the flow \r\n\r\nin m^3/s. ");
  request.JoinLines = false;  // each line ends with a line break
  EXPECT_EQ(RoutineHelp(request).Text, "Head of the pump.It takes the flow \r\n\r\n\r\n\r\nin m^3/s. \r\n");
  request.Subject = "FLOW";
  EXPECT_EQ(RoutineHelp(request).Text, "Help has not been provided for FLOW.");
  request.FileName = (folder_ / "missing.lib").string();
  EXPECT_EQ(RoutineHelp(request).Text.rfind("Help information is not available for FLOW in file ", 0), 0u);
}

TEST_F(RoutineHelpTest, PlainHtmlWindowsHelpAndTooLargeFiles) {
  THelpRequest request{Write("head.txt", "Head in m.\r\n"), "HEAD", false, false, ""};
  EXPECT_EQ(RoutineHelp(request).Text, "Head in m.\r\n");

  request.FileName = Write("head.htm", "\r\n  <html><body>Head</body></html>\r\n");
  headless_->documentOpener = true;
  const THelpResult html = RoutineHelp(request);
  EXPECT_TRUE(html.ShownExternally);
  ASSERT_EQ(headless_->openedDocuments.size(), 1u);
  EXPECT_EQ(headless_->openedDocuments[0], request.FileName);

  // The length 4 keeps the zero byte, where a plain literal would end. The word is added
  // separately because its b is a hex digit and would be read into the \x00 escape.
  request.FileName = Write("head.hlp", std::string("?_\x03\x00", 4) + "binary");
  EXPECT_TRUE(RoutineHelp(request).ShownExternally);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("cannot show"), std::string::npos);

  headless_->boxes.clear();
  request.FileName = Write("big.txt", std::string(HelpTextLimit + 1, 'x'));
  EXPECT_TRUE(RoutineHelp(request).Text.empty());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "This file contains 196609 characters.  The maximum is 196608 characters.  Sorry...");
}

TEST_F(RoutineHelpTest, ListingsSkipTheirHeaderAndSelectTheRoutine) {
  const std::string body = "{$DS} FUNCTION A(x)\r\nA = x\r\nEND\r\nFUNCTION Head(Q)\r\n";
  std::string file(31, '\0');
  file[0] = 4;
  file.replace(1, 4, "$SB1");
  const auto n = static_cast<std::uint32_t>(body.size());
  file.append(reinterpret_cast<const char*>(&n), 4);
  file += body + "trailing bytes of the stored file";
  THelpRequest request{Write("lib.lib", file), "HEAD", false, false, "FUNCTION Head"};
  const THelpResult listing = RoutineListing(request);
  EXPECT_EQ(listing.Caption, "Listing of HEAD");
  EXPECT_EQ(listing.Text, body.substr(6));
  // The {$DS} mark and its space take 6 characters, so FUNCTION Head, at 33 in the body, is at 27
  // in the listing.
  EXPECT_EQ(listing.SelectStart, static_cast<std::int32_t>(body.find("FUNCTION Head") - 6));

  // a header that claims more text than the file holds is refused
  std::string broken = file.substr(0, 40);
  // The 40 bytes are the 31-byte header, the 4-byte count and 5 characters of text, while the
  // count still says 51.
  request.FileName = Write("broken.lib", broken);
  EXPECT_TRUE(RoutineListing(request).Text.empty());
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes.back().text, "Error in reading " + request.FileName);
}

}  // namespace
}  // namespace qor
