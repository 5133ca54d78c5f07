// The report dialog's choices and their settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "report/report_options.h"

namespace qor::report {
namespace {

// Pins down the text layout of the report settings and how tolerant their reader is. SettingsLines
// turns options into lines, WriteSettingsFile and ReadSettingsFile carry them through a disk file,
// and ApplySettingsLines lays them over an options object. That object needs its LatexFileName
// first, because the stored title is taken only when the names agree. The last test covers the
// options derived from a problem's path instead.
TEST(ReportSettings, DefaultsGiveTheFifteenLinesOfTheFile) {
  TReportOptions o;
  o.PDFLaTeXPath = "/usr/bin/pdflatex";
  o.LatexFileName = "/home/u/pump.tex";
  o.Title = "pump";
  o.SolutionCount = 1;
  o.IncludeArrays = true;
  // Compared as exact text, so the blank that ends the two flag lines counts. Fields not set above
  // show their defaults, such as 10 0 1 75 for font size, colour, page numbers and JPEG quality.
  const std::vector<std::string> expected{
      "1   //Version number: do not change", "/usr/bin/pdflatex", "/home/u/pump.tex", "pump", "5.0 in",
      "1 1 1 0 1 ", "1 2", "1 8", "8", "8", "0 8", "5.0 in", "10 0 1 75", "in 6.5 9 1.0 1.0", "1 1 0 "};
  EXPECT_EQ(SettingsLines(o), expected);
}

TEST(ReportSettings, EveryChoiceComesBackFromTheFile) {
  TReportOptions o;
  o.LatexFileName = "r.tex";
  o.Title = "My title";
  o.DiagramWidth = "4.5";
  o.DiagramUnit = "cm";
  o.LineNumbers = false;
  o.CommentsSeparate = true;
  o.LeftJustify = false;
  o.SolutionColumns = 3;
  o.IncludeArrays = true;
  o.ArrayColumns = 12;
  o.ParametricColumns = 5;
  o.LookupColumns = 6;
  o.IntegralColumns = 7;
  o.PlotWidth = "9";
  o.PlotUnit = "cm";
  o.FontSize = 12;
  o.UseColor = true;
  o.NumberPages = false;
  o.JpgQuality = 90;
  o.MarginUnit = "cm";
  o.TextWidth = "16.51";
  o.TextHeight = "22.86";
  o.LeftMargin = "2.54";
  o.TopMargin = "3.1";
  o.DoPdf = true;
  o.ShowPdf = false;
  o.DeleteTex = false;
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("qor_report_ini_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "QOR_TEX.ini").string();
  ASSERT_TRUE(WriteSettingsFile(path, SettingsLines(o)));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSettingsFile(path, lines));
  // The lines are in memory by now, so the folder can go before a failed count ends the test.
  std::filesystem::remove_all(folder);
  ASSERT_EQ(lines.size(), 15U);

  TReportOptions back;
  // Must match the stored name before the lines are applied, or the title would not come back.
  back.LatexFileName = "r.tex";
  ApplySettingsLines(lines, true, back);
  EXPECT_EQ(SettingsLines(back), SettingsLines(o));
  EXPECT_EQ(back.Title, "My title");
  EXPECT_EQ(back.TopMargin, "3.1");
  EXPECT_EQ(back.MarginUnit, "cm");

  // The stored title belongs to the stored file name only; the Arrays flag needs an enabled box.
  TReportOptions other;
  other.LatexFileName = "other.tex";
  other.Title = "other";
  ApplySettingsLines(lines, false, other);
  EXPECT_EQ(other.Title, "other");
  EXPECT_FALSE(other.IncludeArrays);
  EXPECT_EQ(other.ArrayColumns, 12);
}

TEST(ReportSettings, LongLinesComeBackWhole) {
  // an output file in a deep folder and a long title: every line of the file is read whole
  TReportOptions o;
  // 1 + 120 + 1 + 120 + 1 + 40 + 4 = 287 characters, kept as text only; the test creates no such
  // path.
  o.LatexFileName = "/" + std::string(120, 'f') + "/" + std::string(120, 'g') + "/" + std::string(40, 'r') + ".tex";
  o.Title = std::string(280, 't');
  const auto folder = std::filesystem::temp_directory_path() / ("qor_report_long_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "QOR_TEX.ini").string();
  ASSERT_TRUE(WriteSettingsFile(path, SettingsLines(o)));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSettingsFile(path, lines));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(lines, SettingsLines(o));
  TReportOptions back;
  back.LatexFileName = o.LatexFileName;
  ApplySettingsLines(lines, true, back);
  EXPECT_EQ(back.Title, o.Title);
  EXPECT_EQ(SettingsLines(back), SettingsLines(o));
}

TEST(ReportSettings, ShortAndDamagedLinesKeepTheirDefaults) {
  TReportOptions o;
  // The lines stay in file order, so each damaged entry hits a known field.
  ApplySettingsLines({"1 //", "", "", "", "7", "0", "x", "", "99", "abc", "1", "", "11", "in", "0"}, true, o);
  EXPECT_FALSE(o.IncludeEquations);
  EXPECT_FALSE(o.LineNumbers);
  EXPECT_FALSE(o.LeftJustify);
  EXPECT_EQ(o.DiagramWidth, "7");
  EXPECT_EQ(o.DiagramUnit, "in");
  // The stored 99 is cut to 20, whereas abc, which is no number, leaves LookupColumns at 8.
  EXPECT_EQ(o.ParametricColumns, 20);
  EXPECT_EQ(o.LookupColumns, 8);
  EXPECT_EQ(o.FontSize, 11);
  // The line holds only 11, so the font size changes and the three values after it stay at 10 0 1
  // 75's last three.
  EXPECT_FALSE(o.UseColor);
  EXPECT_TRUE(o.NumberPages);
  EXPECT_EQ(o.JpgQuality, 75);
  EXPECT_EQ(o.TextWidth, "6.5");
  EXPECT_FALSE(o.DoPdf);
  // Off after a lone 0, although untouched options write this flag as 1.
  EXPECT_FALSE(o.ShowPdf);
  // a flag line without the third flag keeps the default: the .tex file is kept
  EXPECT_FALSE(o.DeleteTex);
}

TEST(ReportSettings, TheProblemNameGivesFileAndTitle) {
  struct TCase {
    const char* Problem;
    const char* Tex;
    const char* Title;
  };
  // Only the .QOR ending is dropped from the title; notes.txt keeps its ending there while its
  // file name still changes to .tex.
  const TCase cases[] = {{"/home/u/pump.QOR", "/home/u/pump.tex", "pump"},
                         {"/home/u/notes.txt", "/home/u/notes.tex", "notes.txt"},
                         {"", "", ""}};
  for (const TCase& c : cases) {
    const TReportOptions o = InitialReportOptions(c.Problem, true);
    EXPECT_EQ(o.LatexFileName, c.Tex) << c.Problem;
    EXPECT_EQ(o.Title, c.Title) << c.Problem;
  }
  // With false as the second argument no solution is counted.
  EXPECT_EQ(InitialReportOptions("a.qor", false).SolutionCount, 0);
}

}  // namespace
}  // namespace qor::report
