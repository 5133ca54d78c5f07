// The table sections of the report and the example problems written and typeset whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "driver/engine.h"
#include "report/latex_report.h"
#include "report/latex_tables.h"
#include "report/pdf_run.h"
#include "tables/print_marks.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"

namespace qor::report {
namespace {

// The tests build table windows in the program-wide table lists, have LatexTables or
// WriteLatexReport turn them into LaTeX, and compare the text they get. Where pdflatex is
// installed, some go on to typeset the report with RunPdfLatex and read the pages back through
// PdfText. Because the windows, ErrorNumber and the print marks outlive a single test, the fixture
// clears the windows and the error number before and after each one. The last test takes a longer
// path: editor text, CompileAndSolve, report, PDF, then a search for a solved value.
class LatexTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    // LookupTable marks entry 0 of the Lookup list, so a window left by an earlier test would take
    // the mark meant for the new table.
    DisposeAllTableWindows();
    test_support::SetProgramSilent(true);
    ErrorNumber = 0;
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Tests within one process reuse the name, since TearDown removes the folder.
    folder_ = std::filesystem::temp_directory_path() / ("qor_report_tables_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    DisposeAllTableWindows();
    std::filesystem::remove_all(folder_);
    test_support::SetProgramSilent(false);
    ErrorNumber = 0;
  }
  // A Lookup table of rows x cols whose cell (r, c) holds r + c / 100, the first cell 1.2E-05.
  static TTableForm* LookupTable(std::int32_t rows, std::int32_t cols) {
    TTableForm* form = NewTable(TableLookup, rows, cols);
    // Each value names its own place: 3.17 is row 3, column 17. Column 20 of that row is 3.20,
    // which prints as 3.2.
    for (std::int32_t c = 1; c <= cols; ++c)
      for (std::int32_t r = 1; r <= rows; ++r) form->SetmyCell(0, 0, r + c / 100.0L, r, c, 0);
    form->SetmyCell(0, 0, 1.2E-05L, 1, 1, 0);
    // The empty cell shows how a missing value is printed. It needs a table of at least two rows.
    form->SetmyCell(0, 0, NoValue, 2, 1, 0);
    (*TableLists[TableLookup])[0]->PrintMark = 1;
    // The title holds an underscore and an ampersand, so the heading has to make a subscript and
    // escape a special character.
    form->TableTitle = "Data_in & out";
    // Column 1 alone is set to exponential style with one digit, which turns 1.2E-05 into
    // 1.2\mbox{E-5}; the other columns keep their default format.
    TTableColumn* first = FindColumn(form->FirstColumn, 1);
    first->Style = StyleExponential;
    first->Digits = 1;
    return form;
  }

  // Borrowed from the engine in SetUp and not deleted here. It gives access to the editor whose
  // text is compiled.
  THeadlessNeighbours* neighbours_ = nullptr;
  std::filesystem::path folder_;
};

TEST_F(LatexTablesTest, AWideTableIsCutIntoBlocksOfColumns) {
  ASSERT_NE(LookupTable(3, 20), nullptr);
  TReportOptions o;
  // Twenty columns at eight to a block make blocks of 8, 8 and 4, hence the three longtables
  // counted below.
  o.LookupColumns = 8;
  const std::string section = LatexTables(TableLookup, o);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // section opens with its heading.
  EXPECT_EQ(section.rfind("\\subsection*{Data{$_{in}$} \\& out}\n", 0), 0U) << section;
  std::size_t blocks = 0;
  // Stepping p past each match keeps the next search from finding the same one again.
  for (std::size_t p = 0; (p = section.find("\\begin{longtable}", p)) != std::string::npos; ++p) ++blocks;
  EXPECT_EQ(blocks, 3U);
  // The first argument of \QORcell is the block's column count plus one for the row numbers: 8 + 1
  // = 9 here, and 4 + 1 = 5 in the last block.
  EXPECT_NE(section.find("\\begin{longtable}{c|cccccccc}\nRow & \\QORcell{9}{$\\V{Column1} $} & "), std::string::npos) << section;
  EXPECT_NE(section.find("\\begin{longtable}{c|cccc}\nRow & \\QORcell{5}{$\\V{Column17} $} & "), std::string::npos);
  EXPECT_NE(section.find("\\cline{1-9}\n1 & \\QORcell{9}{1.2\\mbox{E-5}} & \\QORcell{9}{1.02} & "), std::string::npos) << section;
  // The cell without a value prints blank but keeps its separator; otherwise 2.02 would slide into
  // column 1.
  EXPECT_NE(section.find("2 &   & \\QORcell{9}{2.02} & "), std::string::npos);
  // The last row of a block ends without a row separator.
  EXPECT_NE(section.find("3 & \\QORcell{5}{3.17} & \\QORcell{5}{3.18} & \\QORcell{5}{3.19} & \\QORcell{5}{3.2}\n\\end{longtable}\n"), std::string::npos) << section;

  (*TableLists[TableLookup])[0]->PrintMark = 0;
  // With its only table unmarked, the result is an empty string, not a heading without a table.
  EXPECT_EQ(LatexTables(TableLookup, o), "");
}

// The text of a PDF (empty when pdftotext is missing).
std::string PdfText(const std::string& pdf) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return {};
  QProcess p;
  // The "-" sends the text to standard output, so no text file has to be read or removed.
  p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
  // The wait ends after 30 seconds at the latest, so a converter that hangs does not hold up the
  // whole run.
  p.waitForFinished(30000);
  return p.readAllStandardOutput().toStdString();
}

TEST_F(LatexTablesTest, EachMarkedIntegralTabGivesASection) {
  TTableForm* form = NewTable(TableIntegral, 2, 1);
  ASSERT_NE(form, nullptr);
  form->Tabs = {"Run 1", "Run 2", "Run 3"};
  // One list for each run, with slot 0 ahead of the first row. The tens digit gives the run and
  // the ones digit the row: 21 is run 2, row 1.
  form->FirstColumn->RunSnapshots = {{NoValue, 11, 12, NoValue}, {NoValue, 21, 22, NoValue}, {NoValue, 31, 32, NoValue}};
  // Run 2 is put on show although it is not marked for printing, so the checks at the end can tell
  // whether the report put it back.
  form->TabIndex = 1;
  form->TabControl1Change();
  // The marks are program-wide, so a copy is kept for putting them back.
  const auto savedMarks = IntegralPrintMarks;
  IntegralPrintMarks.fill(false);
  IntegralPrintMarks[0] = IntegralPrintMarks[2] = true;
  TReportOptions o;
  const std::string text = LatexTables(TableIntegral, o);
  // Restored before the first ASSERT, because a failed ASSERT leaves the test at once and would
  // carry the changed marks into later tests.
  IntegralPrintMarks = savedMarks;
  const std::size_t first = text.find("\\subsection*{Integral Table: Run 1}");
  const std::size_t third = text.find("\\subsection*{Integral Table: Run 3}");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(third, std::string::npos) << text;
  EXPECT_EQ(text.find("Run 2"), std::string::npos) << text;
  // Each section shows the values of its own run.
  EXPECT_NE(text.substr(first, third - first).find("11"), std::string::npos) << text;
  EXPECT_EQ(text.substr(first, third - first).find("31"), std::string::npos) << text;
  EXPECT_NE(text.substr(third).find("32"), std::string::npos) << text;
  // The tab that was shown is shown again.
  EXPECT_EQ(form->TabIndex, 1);
  std::string cell;
  std::uint8_t status = 0;
  // TabIndex alone could be right while the cells still held run 3. Reading 21 shows that the
  // values of run 2 are back too.
  EXPECT_EQ(form->GetMyCell(0, 1, 1, cell, 30, status, CellModeAny), 21);

  // A window without run tabs gives its one table.
  form->Tabs.clear();
  EXPECT_NE(LatexTables(TableIntegral, o).find("\\subsection*{Integral Table}"), std::string::npos);
}

TEST_F(LatexTablesTest, AFiftyRunTableBreaksAcrossPages) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  ASSERT_NE(LookupTable(50, 3), nullptr);
  TReportOptions o;
  o.LatexFileName = (folder_ / "long.tex").string();
  // Ten numbered equations before the table: it starts low on the first page.
  std::string equations;
  for (int k = 1; k <= 10; ++k) equations += "x" + std::to_string(k) + " = " + std::to_string(k) + "\r\n";
  ASSERT_TRUE(WriteLatexReport(o, equations));
  const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(run.Ok) << run.Message;
  const std::string text = PdfText(run.PdfFileName);
  // The skip comes after run.Ok is checked, so a machine without pdftotext still tests the
  // typesetting.
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  // pdftotext separates pages with a form feed; the rows go on after the first page.
  const std::size_t pageBreak = text.find('\f');
  ASSERT_NE(pageBreak, std::string::npos);
  EXPECT_LT(text.find("Row"), pageBreak);
  // 50.03 is the last cell of the last row, so finding it beyond the form feed shows that the
  // table went on to a later page.
  EXPECT_GT(text.find("50.03"), pageBreak);
}

// A block of columns whose names (or cells) are wider than the page takes the text width: no column of it
// runs off the page, the last column's values are printed.
TEST_F(LatexTablesTest, ABlockOfWideColumnsKeepsToTheTextWidth) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  TTableForm* form = LookupTable(3, 8);
  ASSERT_NE(form, nullptr);
  for (std::int32_t c = 1; c <= 8; ++c)
    FindColumn(form->FirstColumn, c)->Header = "Pressure_of_the_stream_" + std::to_string(c);
  TReportOptions o;
  o.LatexFileName = (folder_ / "wide.tex").string();
  // All eight columns fall into one block, which makes it as wide as these long headers can.
  o.LookupColumns = 8;
  ASSERT_TRUE(WriteLatexReport(o, "x = 1\r\n"));
  const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(run.Ok) << run.Message;
  // TeX logs "Overfull \hbox" when material is wider than the line it must fit, so a log without
  // it means the block kept to the width.
  EXPECT_EQ(run.Log.find("Overfull \\hbox"), std::string::npos) << run.Log;
  const std::string text = PdfText(run.PdfFileName);
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  // Column 8 holds r + 0.08, so these three values are the whole last column, the first to be lost
  // if the table ran off the page.
  for (const char* value : {"1.08", "2.08", "3.08"}) EXPECT_NE(text.find(value), std::string::npos) << value << " not in\n" << text;
}

// Titles typeset whatever marks they hold: a table whose name has a subscript holding "^", "~", "<", ">",
// "|" or "\\" (a Lookup file's name, a Parametric table's typed name), and the report's own title.
TEST_F(LatexTablesTest, TitlesWithMarksTypeset) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  for (const char* title : {"T_a^b", "T_x~y more", "T_1<2", "T_p>q", "T_a|b", "T_a\\b", "T_a#b$c"}) {
    SCOPED_TRACE(title);
    // Each pass starts without windows, so the new table is entry 0 again and earlier titles stay
    // out of the report.
    DisposeAllTableWindows();
    TTableForm* form = LookupTable(2, 2);
    ASSERT_NE(form, nullptr);
    form->TableTitle = title;
    (*TableLists[TableLookup])[0]->Title = title;
    TReportOptions o;
    o.LatexFileName = (folder_ / "titles.tex").string();
    o.Title = std::string("Report of ") + title + " <and> |more|";
    ASSERT_TRUE(WriteLatexReport(o, "x = 1\r\n"));
    const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
    ASSERT_TRUE(run.Ok) << run.Message;
    const std::string text = PdfText(run.PdfFileName);
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
    // In TeX's default text font, bare "<", ">" and "|" print as other glyphs, so this text comes
    // back only if the report wrote the marks in a form that prints them.
    EXPECT_NE(text.find("<and> |more|"), std::string::npos) << text;
  }
}

// Binary mode keeps the line ends as they are stored, which the CR LF step below depends on. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(LatexTablesTest, EveryExampleProblemGivesAReportThatTypesets) {
  const std::string program = FindPdfLatex("pdflatex");
  std::size_t examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QOR_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".eqn") continue;
    ++examples;
    const std::string name = entry.path().stem().string();
    DisposeAllTableWindows();
    // An error left by one example would otherwise make the next one count as unsolved.
    ErrorNumber = 0;
    std::string text = ReadFile(entry.path());
    // The engine takes CR LF line ends.
    std::string crlf;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A CR is added only where the LF has none, so "a\nb\r\n" becomes "a\r\nb\r\n" and files
      // that already use CR LF pass unchanged. The test for i == 0 guards the look back at text[i
      // - 1].
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
      crlf += text[i];
    }
    neighbours_->Editor.SetText(crlf);
    // An example that does not solve is not a failure here: its report is still written and
    // typeset, with a SolutionCount of 0.
    const bool solved = !CompileAndSolve(false, commands::ProgramRunMode()).Failed() && ErrorNumber == 0 && SolutionCurrent;
    TReportOptions o;
    o.LatexFileName = (folder_ / (name + ".tex")).string();
    o.Title = name;
    o.SolutionCount = solved ? 1 : 0;
    ASSERT_TRUE(WriteLatexReport(o, crlf)) << name;
    if (program.empty()) continue;
    const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
    ASSERT_TRUE(run.Ok) << name << ": " << run.Message << "\n" << ReadFile(o.LatexFileName);
    const std::string pdf = PdfText(run.PdfFileName);
    if (pdf.empty() || !solved) continue;
    // A value of the solution as the report writes it.
    const TVariableInfo* shown = nullptr;
    // SortedVariables is read from index 1, and the search stops at the first variable that suits.
    for (std::int32_t s = 1; s <= MainModule->SortedCount && shown == nullptr; ++s) {
      const TVariableInfo* v = MainModule->Variable(MainModule->SortedVariables[static_cast<std::size_t>(s)]);
      // Strings, array elements and names starting with "@" are passed over. The range from 0.001
      // to below a million avoids values likely to need an exponent, which would be typeset
      // differently from the plain text searched for.
      if (v != nullptr && v->IsString == 0 && v->DisplayFormatCode != 0 && v->Name.front() != '@' &&
          v->Name.find('[') == std::string::npos && v->Value >= 1E-3L && v->Value < 1E6L)
        shown = v;
    }
    if (shown == nullptr) continue;
    const std::string value = FormatNumber(shown->Format, shown->Value);
    EXPECT_NE(pdf.find(value), std::string::npos) << name << ": " << shown->Name << " = " << value;
  }
  // A wrong or empty examples folder would run the loop zero times and pass without testing
  // anything.
  EXPECT_GT(examples, 0U);
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base): only the .tex files were written";
}

}  // namespace
}  // namespace qor::report
