// The manual maker run as a process: the PDF holds a title sheet and one sheet (or more) per help page,
// takes the pages in the order of the index, and a folder without pages gives an error and no PDF.
#include <gtest/gtest.h>

#include "run_command.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string Maker = std::string(QOR_TOOLS_DIR) + "/qor-make-manual";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number of page objects of a PDF ("/Type /Page", not "/Type /Pages").
int PageCount(const std::string& pdf) {
  static const std::regex page(R"(/Type\s*/Page(?![a-zA-Z]))");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

class MakeManual : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Maker)) GTEST_SKIP() << "the manual maker is built with the windows only";
    folder_ = fs::temp_directory_path() / ("qor_manual_" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "help");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  RunResult Make(const fs::path& help, const fs::path& pdf) {
    return RunCommand("'" + Maker + "' '" + help.string() + "' '" + pdf.string() + "' 2>&1");
  }
  fs::path folder_;
};

TEST_F(MakeManual, EveryPageOnItsOwnSheetAfterTheTitle) {
  const fs::path help = folder_ / "help";
  std::ofstream(help / "index.html") << "<html><body><h1>Contents</h1><a href=\"zeta.html\">Z</a></body></html>";
  std::ofstream(help / "alpha.html") << "<html><head><title>A</title></head><body><p>Alpha page</p></body></html>";
  std::ofstream(help / "zeta.html") << "<html><body><p>Zeta page</p></body></html>";
  const fs::path pdf = folder_ / "QOR_MANUAL.PDF";
  const RunResult r = Make(help, pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string text = ReadAll(pdf);
  EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(PageCount(text), 4);  // title, index, zeta (linked from the index), alpha
  EXPECT_FALSE(fs::exists(folder_ / "QOR_MANUAL.PDF.part"));

  // a page added later is in the next manual
  std::ofstream(help / "diagram.html") << "<html><body><p>Diagram page</p></body></html>";
  ASSERT_EQ(Make(help, pdf).status, 0);
  EXPECT_EQ(PageCount(ReadAll(pdf)), 5);
}

TEST_F(MakeManual, NoPagesOrNoFolderIsAnErrorAndLeavesNoPdf) {
  const fs::path pdf = folder_ / "QOR_MANUAL.PDF";
  RunResult r = Make(folder_ / "help", pdf);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no help page"), std::string::npos) << r.out;
  r = Make(folder_ / "missing", pdf);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("does not exist"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(pdf));
  // an output folder that cannot be written
  std::ofstream(folder_ / "help" / "index.html") << "<html><body>Contents</body></html>";
  r = Make(folder_ / "help", folder_ / "no_such_folder" / "QOR_MANUAL.PDF");
  EXPECT_EQ(r.status, 1) << r.out;
}

TEST_F(MakeManual, TheBuildMadeTheManualFromTheShippedPages) {
  const fs::path pdf = fs::path(QOR_TOOLS_DIR) / "QOR_MANUAL.PDF";
  ASSERT_TRUE(fs::exists(pdf));
  int pages = 0;
  for (const auto& e : fs::directory_iterator(fs::path(QOR_SOURCE_DIR) / "resources" / "help"))
    if (e.path().extension() == ".html") ++pages;
  ASSERT_GT(pages, 0);
  EXPECT_GT(PageCount(ReadAll(pdf)), pages);  // the title sheet and at least one sheet per page
}

}  // namespace
