// Print jobs on a recording page device: the page header, page breaks, the page range, the smallest
// page, and the windows' print routines (Equations text, Solution tab, a long table) across pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "print_test_support.h"
#include "results/window_printing.h"

namespace qor::results {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    ErrorNumber = 0;
    PrepareJob(job_);
  }
  void TearDown() override { ErrorNumber = 0; }
  // Prints n numbered body lines.
  void BodyLines(int n) {
    for (int i = 1; i <= n; ++i) {
      job_.AdvancePrintLines(1);
      job_.Target().Text(job_.PrintLeftMargin, job_.LineY(), "line " + std::to_string(i));
    }
  }
  TRecordingDevice device_;
  TPrintJob job_{device_};
};

TEST_F(PrintJob, HeaderMetricsAndPageBreaks) {
  ASSERT_TRUE(job_.BeginPrintJob("C:/calc/pump.qor", 2));
  EXPECT_EQ(device_.Copies, 2);
  EXPECT_EQ(job_.PrintLineHeight, 18);
  EXPECT_EQ(job_.PrintLinesPerPage, 61);
  EXPECT_EQ(job_.PrintLeftMargin, 50);
  EXPECT_EQ(job_.PrintRightMargin, 50);
  EXPECT_EQ(job_.PrintLine, 4);  // header on lines 2 and 3, the body continues from line 4
  // Lines 5 .. 58 fit on page 1 (54 lines); the 55th starts page 2 below its header.
  BodyLines(55);
  EXPECT_EQ(job_.PrintPageNumber, 2);
  job_.EndPrintJob();
  ASSERT_EQ(device_.Sheets.size(), 2u);
  EXPECT_FALSE(job_.PrintJobOpen);
  const auto* file = device_.Find(0, "File: C:/calc/pump.qor");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->X, 50);
  EXPECT_EQ(file->Y, 2 * 18);
  const auto* page = device_.Find(0, "15.12.2026 10:00:00  Page 1");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->X + 7 * static_cast<int>(page->Text.size()), 850 - 50);  // right-aligned
  const auto* version = device_.Find(0, "QOR Ver. 6.546");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->X, 50 + (750 - 7 * 14) / 2);
  EXPECT_EQ(version->Y, 3 * 18);
  EXPECT_EQ(device_.Find(0, "line 1")->Y, 5 * 18);
  EXPECT_EQ(device_.Find(0, "line 54")->Y, 58 * 18);  // the last body line is 61 - 3
  // After a break the line advance is made once more below the header.
  EXPECT_EQ(device_.Find(1, "line 55")->Y, 6 * 18);
  EXPECT_NE(device_.Find(1, "15.12.2026 10:00:00  Page 2"), nullptr);
}

TEST_F(PrintJob, PageRangeItemsAndErrors) {
  struct TCase {
    const char* Range;
    std::vector<int> Pages;  // pages 1..8 selected
    int Error;
    const char* Named;
  };
  const std::vector<TCase> cases = {
      {"2,4-5", {2, 4, 5}, 0, ""},
      {"4 5;7", {4, 5, 7}, 0, ""},
      {"  3  ", {3}, 0, ""},
      {"", {1, 2, 3, 4, 5, 6, 7, 8}, 0, ""},
      {"6-", {6, 7, 8}, 0, ""},
      {"-2", {1, 2}, 0, ""},
      {"1-2-3", {}, 376, "-"},
      {"1a", {}, 376, "a"},
  };
  for (const TCase& c : cases) {
    job_.PrintAllPages = false;
    job_.PageRangeText = c.Range;
    std::vector<int> got;
    ErrorNumber = 0;
    for (int n = 1; n <= 8; ++n)
      if (job_.PageSelected(n)) got.push_back(n);
    EXPECT_EQ(got, c.Pages) << c.Range;
    EXPECT_EQ(ErrorNumber, c.Error) << c.Range;
    if (c.Error != 0) {
      EXPECT_EQ(MessageParams[1], c.Named);
      EXPECT_THAT(MessageText, HasSubstr("Illegal character " + std::string(c.Named) + " was encountered while evaluating the page range."));
    }
  }
}

TEST_F(PrintJob, PagesOutsideTheRangeAreWipedNotPrinted) {
  job_.PrintAllPages = false;
  job_.PageRangeText = "2,4";
  ASSERT_TRUE(job_.BeginPrintJob("t", 1));
  BodyLines(54 * 4);  // four full pages, then a fifth
  job_.EndPrintJob();
  ASSERT_EQ(device_.Sheets.size(), 2u);
  EXPECT_NE(device_.Find(0, "15.12.2026 10:00:00  Page 2"), nullptr);
  EXPECT_EQ(device_.Find(0, "15.12.2026 10:00:00  Page 1"), nullptr);
  EXPECT_NE(device_.Find(1, "15.12.2026 10:00:00  Page 4"), nullptr);
  EXPECT_NE(device_.Find(0, "line 55"), nullptr);
  EXPECT_NE(device_.Find(1, "line 200"), nullptr);
  EXPECT_EQ(device_.Find(0, "line 1"), nullptr);  // page 1 leaves no trace
  EXPECT_EQ(device_.Find(1, "line 216"), nullptr);  // nor does page 5
  EXPECT_EQ(job_.SheetsOut, 2);
}

TEST_F(PrintJob, SmallPagesSpacingHeaderOffAndRefusal) {
  // A page of three lines is raised to eight: header, one body line per page, and no endless breaks.
  device_.Height = 50;
  ASSERT_TRUE(job_.BeginPrintJob("t", 1));
  EXPECT_EQ(job_.PrintLinesPerPage, MinLinesPerPage);
  BodyLines(5);
  EXPECT_EQ(job_.PrintPageNumber, 5);
  job_.EndPrintJob();
  EXPECT_EQ(device_.Sheets.size(), 5u);

  for (auto [spacing, height] : {std::pair{1, 22}, std::pair{2, 30}}) {
    TRecordingDevice d;
    TPrintJob j(d);
    PrepareJob(j);
    j.PrintLineSpacing = spacing;
    ASSERT_TRUE(j.BeginPrintJob("t", 1));
    EXPECT_EQ(j.PrintLineHeight, height);
    j.EndPrintJob();
  }

  TRecordingDevice d;
  TPrintJob j(d);
  PrepareJob(j);
  j.HeaderOff = true;
  ASSERT_TRUE(j.BeginPrintJob("t", 1));
  EXPECT_EQ(j.PrintPageNumber, 0);
  EXPECT_EQ(j.PrintLine, 4);
  j.EndPrintJob();
  EXPECT_TRUE(d.Lines(0).empty());

  TRecordingDevice refusing;
  refusing.Refuse = true;
  TPrintJob r(refusing);
  EXPECT_FALSE(r.BeginPrintJob("t", 1));
  EXPECT_FALSE(r.PrintJobOpen);
  r.EndPrintJob();
  EXPECT_TRUE(refusing.Sheets.empty());
}

TEST_F(PrintJob, EquationsWrapAtOperatorsAndKeepCommentStyles) {
  ASSERT_TRUE(job_.BeginPrintJob("(Untitled)", 1));
  std::string longEq = "x=a1";
  for (int i = 2; i <= 40; ++i) longEq += "+a" + std::to_string(i) + "*b";  // well over 107 characters
  TEquationPrintStyle style;
  style.IndentLines = true;
  PrintEquationsText(job_, "y = 1 {a comment\nthat goes on} z = 2\n\n" + longEq, style);
  job_.EndPrintJob();
  const auto lines = device_.Lines(0);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[2], "y = 1 {a comment");
  EXPECT_EQ(lines[3], "that goes on} z = 2");
  // Both lines of the comment are printed in the comment style (italic).
  EXPECT_EQ(ResultFontKind(device_.Find(0, "{a comment")->Font), FontItalic);
  EXPECT_EQ(ResultFontKind(device_.Find(0, "that goes on}")->Font), FontItalic);
  EXPECT_EQ(ResultFontKind(device_.Find(0, " z = 2")->Font), FontNormal);
  // The long equation breaks before an operator that begins the next line; every line fits the body.
  std::vector<const TRecordingCanvas::TCall*> parts;
  for (const auto& op : device_.Sheets[0])
    if (op.Kind == "text" && op.Y >= 8 * 18) parts.push_back(&op);
  ASSERT_GE(parts.size(), 3u);
  EXPECT_EQ(parts[0]->X, 50);
  for (std::size_t k = 1; k < parts.size(); ++k) {
    EXPECT_EQ(parts[k]->X, 50 + 90) << parts[k]->Text;  // continuation lines start 90 pixels in
    EXPECT_TRUE(parts[k]->Text[0] == '+' || parts[k]->Text[0] == '*') << parts[k]->Text;
  }
  for (const auto* p : parts) EXPECT_LE(p->X + 7 * static_cast<int>(p->Text.size()), 800) << p->Text;
  std::string joined;
  for (const auto* p : parts) joined += p->Text;
  EXPECT_EQ(joined, longEq);
}

TEST_F(PrintJob, SelectionPrintsCharacterByCharacter) {
  ASSERT_TRUE(job_.BeginPrintJob("(Untitled)", 1));
  PrintEquationsSelection(job_, "a = 1\r\nb\t= 2");
  job_.EndPrintJob();
  EXPECT_THAT(device_.Lines(0), ElementsAre("File: (Untitled)15.12.2026 10:00:00  Page 1", "QOR Ver. 6.546",
                                            "a = 1", "b     = 2"));
}

TEST_F(PrintJob, CancelStopsEquationsAfterTheCurrentLine) {
  ASSERT_TRUE(job_.BeginPrintJob("t", 1));
  int calls = 0;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "v" + std::to_string(i) + " = 1\n";
  PrintEquationsText(job_, text, {}, [&] { return ++calls > 30; });
  job_.EndPrintJob();
  EXPECT_EQ(device_.Sheets.size(), 1u);
  EXPECT_LT(device_.Lines(0).size(), 10u);
}

}  // namespace
}  // namespace qor::results
