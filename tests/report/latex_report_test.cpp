// The report document: preamble, the Equations section and its constructs, the Solution section of a
// solved problem, and real pdflatex runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "core/display_attributes.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "report/latex_equations.h"
#include "report/latex_report.h"
#include "report/pdf_run.h"
#include "../program_mode_for_tests.h"

namespace qor::report {
namespace {

class LatexReport : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    test_support::SetProgramSilent(false);
    ErrorNumber = 0;
    folder_ = std::filesystem::temp_directory_path() / ("qor_report_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder_);
    ErrorNumber = 0;
  }
  bool Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    const TCompileOutcome outcome = CompileAndSolve(false, commands::ProgramRunMode());
    if (outcome.MessageId > 0 || ErrorNumber != 0 || !SolutionCurrent)
      std::fprintf(stderr, "solve failed: %d %d %s\n", outcome.MessageId, ErrorNumber,
                   headless_->boxes.empty() ? "" : headless_->boxes.back().text.c_str());
    return outcome.MessageId <= 0 && ErrorNumber == 0 && SolutionCurrent;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static std::string Math(const std::string& statement) {
    TKeywordState state;
    return LatexStatementMath(statement, state);
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  std::filesystem::path folder_;
};

// The math line of one statement written without a number.
std::string MathLine(const std::string& statement) {
  TReportOptions o;
  o.LineNumbers = false;
  const std::string section = LatexEquationsSection(statement + "\r\n", o);
  const std::string open = "\\begin{displaymath} \n";
  const std::size_t a = section.find(open);
  const std::size_t b = section.find("\n", a + open.size());
  if (a == std::string::npos || b == std::string::npos) return "<no display in " + section + ">";
  return section.substr(a + open.size(), b - a - open.size());
}

TEST_F(LatexReport, EquationConstructsGiveTheirLatex) {
  ArgumentSeparator = ',';
  struct TCase {
    const char* Statement;
    const char* Latex;
  };
  const TCase cases[] = {
      {"r=a/b", "r=a/b"},
      {"r=(a+b)/c", "r=\\frac {a+b}{ c }"},
      {"r=(a+bc)/x", "r=\\frac {a+\\V{bc} }{ x }"},
      {"r=x/(a+bc)", "r=\\frac {x}{ a+bc }"},
      {"y = x^2/3 + sqrt(x)", "y = \\frac {x^{2}}{ 3 } + \\sqrt{ \\left( x \\right) }"},
      {"F=x**2", "F=x^{2}"},
      {"y=sin(x)+Bessel_I0(x)", "y=\\sin{ \\left( x \\right) }+I_{0} { \\left( x \\right) }"},
      {"w=ln(x)/log10(y)", "w=\\frac {\\ln{ \\left( x \\right) }}{ \\log{ \\left( y \\right) } }"},
      {"c=Average(a,b)", "c=\\F{Average}{ \\left( a,\\ b \\right) }"},
      {"z=CONVERT(ft,m)", "z= \\left[0.3048\\ \\frac {m}{ft}\\right]"},
      {"z=CONVERT(foo,m)", "z= \\left[?\\frac {m}{foo}\\right]"},
      {"q=ConvertTemp(C,F,T)", "q=\\V{ConvertTemp}  \\left( C,\\ F,\\ T \\right) "},
      {"h=Enthalpy(Water,T=T1,P=P1)", "h=\\enthalpy \\left(\\F{Water},\\ T=\\V{T1} ,\\ P=\\V{P1}  \\right) "},
      {"I=INTEGRAL(f, x, 0, 1)", "I=\\int_{0}^{1} f\\ \\V{dx}  "},
      {"I=INTEGRAL(f,x)", "I=\\int f\\ \\V{dx}  "},
      {"I=INTEGRAL(a,x,0,1)+INTEGRAL(b,y,0,2)", "I=\\int_{0}^{1} a\\ \\V{dx}  +\\int_{0}^{2} b\\ \\V{dy}  "},
      {"I=INTEGRAL(a,x,0,1)+INTEGRAL(b,y,0,2)+INTEGRAL(c,z,0,3)",
       "I=\\V{INTEGRAL}  \\left( a,\\ x,\\ 0,\\ 1 \\right) +\\int_{0}^{2} b\\ \\V{dy}  +\\int_{0}^{3} c\\ \\V{dz}  "},
      {"s=SUM(x[i],i=1,N)", "s={\\sum \\limits_{i=1}^{N} x_{i} }"},
      {"p=PRODUCT(x[i],i=1,N)", "p={\\prod \\limits_{i=1}^{N} x_{i} }"},
      {"s=SUM(x[1..5])", "s=\\F{Sum}{ \\left( x_{1..5} \\right) }"},
      {"DELTAT=5", "{\\Delta T}=5"},
      {"v_dot=m_dot*v|star", "\\dot {v}=\\dot {m}\\cdot v^{*}"},
      {"x=1.5E-03*y", "x=1.5\\times 10^{-3}\\cdot y"},
      {"A[3]=T_a[2]", "A_{3}=T_{a,2}"},
      {"T_1_2=x", "T_{1,2}=x"},
      {"t$='a%b#c^d_e&f$g~h{i}j|k'", "t\\$=\\SC{a\\%b\\#c\\^{}d\\_e\\&f\\$g\\~{}h\\{i\\}jk}"},
      {"CALL P(x:y)", "\\K{call} P \\left( x:y \\right) "},
      {"e=exp(-x)*abs(y)", "e=\\exp{ \\left( -x \\right) }\\cdot \\V{abs}  \\left( y \\right) "},
  };
  for (const TCase& c : cases) EXPECT_EQ(MathLine(c.Statement), c.Latex) << c.Statement;
}

TEST_F(LatexReport, FactorialNeedsARoutineOfThatName) {
  EXPECT_EQ(MathLine("y=FACTORIAL(n)"), "y=\\V{FACTORIAL}  \\left( n \\right) ");
  ASSERT_TRUE(Solve("FUNCTION FACTORIAL(n)\r\nFACTORIAL:=1\r\nEND\r\nn=3\r\ny=FACTORIAL(n)\r\nz=FACTORIAL(n+1)\r\n"));
  EXPECT_EQ(MathLine("y=FACTORIAL(n)"), "y=n!");
  EXPECT_EQ(MathLine("z=FACTORIAL(n+1)"), "z= \\left( n+1 \\right) !");
}

TEST_F(LatexReport, TheEquationsSectionFollowsTheLayoutOfTheText) {
  const std::string text =
      "PROCEDURE P(a:b)\r\nIF a<1 THEN\r\nb=2\r\nELSE\r\nb=3\r\nENDIF\r\nEND\r\n\"!Bold note\"\r\nx=1 \"inlet\"\r\n"
      "{hidden\r\ncomment}y=2&\r\n+3\r\n$TabStops 1 in\r\na=1;b=2\r\n\"# $ % & ~ _ ^ \\ { } alpha->T_in\"\r\n";
  const std::string expected =
      "\\subsection*{Equations}\n"
      "\\begin{equation}\n\\label{QOR Eqn:1}\n\\K{procedure} P \\left( a:b \\right) \n\\end{equation}\n"
      "\\begin{equation}\n\\I \\label{QOR Eqn:2}\n\\K{If} a <1 \\KS{then}\n\\end{equation}\n"
      "\\begin{equation}\n\\I \\I \\label{QOR Eqn:3}\nb=2\n\\end{equation}\n"
      "\\begin{equation}\n\\I \\label{QOR Eqn:4}\n\\K{else}\n\\end{equation}\n"
      "\\begin{equation}\n\\I \\I \\label{QOR Eqn:5}\nb=3\n\\end{equation}\n"
      "\\begin{equation}\n\\I \\label{QOR Eqn:6}\n\\K{endif}\n\\end{equation}\n"
      "\\begin{equation}\n\\label{QOR Eqn:7}\n\\K{end}\n\\end{equation}\n"
      "\\vspace{0.10in}\n\\noindent\n\\vspace{0.1 in}\n\\bf Bold note\n"
      "\\begin{equation}\n\\label{QOR Eqn:8}\nx=1\n\\mbox{\\I inlet}\n\\end{equation}\n"
      "\\begin{displaymath} \ny=2\n\\end{displaymath}\n"
      "\\begin{equation}\n\\I \\label{QOR Eqn:10}\n+3\n\\end{equation}\n"
      "\\begin{verbatim}\n$TabStops 1 in\n\\end{verbatim}  \n"
      "\\begin{equation}\n\\label{QOR Eqn:11}\na=1\n\\end{equation}\n"
      "\\begin{equation}\n\\label{QOR Eqn:12}\nb=2\n\\end{equation}\n"
      "\\vspace{0.10in}\n\\noindent\n"
      "\\rm \\# \\$ \\% \\& \\~{} $^{}$ $\\backslash$ \\{ \\} $\\alpha\\rightarrow$T$_{in}$\n";
  EXPECT_EQ(LatexEquationsSection(text, TReportOptions{}), expected);

  TReportOptions o;
  o.OneEquationPerLine = false;
  o.CommentsSeparate = true;
  EXPECT_EQ(LatexEquationsSection("a=1;b=2\r\nx=1 \"inlet\"\r\n", o),
            "\\subsection*{Equations}\n"
            "\\begin{equation}\n\\label{QOR Eqn:1}\na=1; \\I b=2\n\\end{equation}\n"
            "\\begin{equation}\n\\label{QOR Eqn:2}\nx=1\n\\end{equation}\n\\rm inlet\n");
}

// The END of a DUPLICATE inside a FUNCTION or PROCEDURE is not the routine's END: it stands at its
// DUPLICATE's indentation, inside the routine's body, and the routine goes on after it.
TEST_F(LatexReport, TheEndOfADuplicateInsideARoutineIsIndented) {
  // The indentation steps of each numbered equation, in order.
  const auto steps = [](const std::string& section) {
    std::vector<int> out;
    const std::string open = "\\begin{equation}\n";
    for (std::size_t p = section.find(open); p != std::string::npos; p = section.find(open, p + 1)) {
      int n = 0;
      std::size_t q = p + open.size();
      while (section.compare(q, 3, "\\I ") == 0) {
        ++n;
        q += 3;
      }
      out.push_back(n);
    }
    return out;
  };
  for (const char* routine : {"FUNCTION f(a)", "PROCEDURE f(a : s)"}) {
    SCOPED_TRACE(routine);
    const std::string text = std::string(routine) +
                             "\r\ns := 0\r\nDUPLICATE i=1,3\r\ns := s + a*i\r\nEND\r\nz := s\r\nEND\r\ny = 2\r\n"
                             "DUPLICATE j=1,2\r\nx[j] = j\r\nEND\r\n";
    const std::string section = LatexEquationsSection(text, TReportOptions{});
    // header, s := 0, DUPLICATE, its body, its END, z := s, the routine's END, then the main program:
    // y = 2, DUPLICATE, its body, its END
    EXPECT_EQ(steps(section), (std::vector<int>{0, 1, 1, 2, 1, 1, 0, 0, 0, 1, 0})) << section;
    // the routine ends at its own END: the space after it comes before y = 2
    const std::size_t space = section.find("\\vspace{0.1 in}");
    ASSERT_NE(space, std::string::npos) << section;
    EXPECT_LT(section.find("z := s"), space) << section;
    EXPECT_GT(section.find("y = 2"), space) << section;
  }
}

TEST_F(LatexReport, ThePreambleSetsGeometryAndTitle) {
  TReportOptions o;
  o.Title = "a_b & c";
  const std::string inches = LatexPreamble(o);
  for (const char* line : {"\\documentclass[10pt,fleqn]{article}\n", "\\setlength{\\headsep}{-0.6in}\n",
                           "\\setlength{\\textheight}{9in}\n", "\\setlength{\\oddsidemargin}{-0.2in}\n",
                           "\\setlength{\\evensidemargin}{-0.2in}\n", "\\setlength{\\textwidth}{6.8in}\n",
                           "\\newcommand{\\temperature}{\\mathrm{T}}\n",
                           "\\begin{center}\n\\bf \\mbox{a$\\_$b $\\&$ c}\n\\vspace{0.2 in}\n\\end{center}\n"})
    EXPECT_NE(inches.find(line), std::string::npos) << line;
  EXPECT_EQ(inches.rfind("%LaTeX reported generated by QOR\n", 0), 0U);

  TReportOptions cm = o;
  cm.MarginUnit = "cm";
  cm.LeftMargin = "2.54";
  cm.TopMargin = "nothing";
  const std::string centimetres = LatexPreamble(cm);
  EXPECT_NE(centimetres.find("\\setlength{\\oddsidemargin}{-0.2in}\n"), std::string::npos);
  EXPECT_EQ(centimetres.find("headsep"), std::string::npos);

  TReportOptions centred;
  centred.LeftJustify = false;
  centred.NumberPages = false;
  const std::string plain = LatexPreamble(centred);
  EXPECT_NE(plain.find("\\documentclass[10pt]{article}\n"), std::string::npos);
  EXPECT_EQ(plain.find("pagestyle"), std::string::npos);
  EXPECT_EQ(plain.find("center"), std::string::npos);
  centred.IncludeEquations = false;
  EXPECT_EQ(LatexReportText(centred, "x=1\r\n"), plain + "\\end{document}\n");
}

TEST_F(LatexReport, TheSolutionSectionListsTheShownVariables) {
  ASSERT_TRUE(Solve("x = 1.5\r\ny = x^2/3 + sqrt(x)\r\nname$ = 'a_b'\r\nh=2\r\n"));
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) {
    TVariableInfo* v = MainModule->Variable(k);
    if (v->Name == "x") v->Units = "m";
    if (v->Name == "h") v->DisplayFormatCode = 0;
    if (v->Name == "y") v->DisplayFormatCode = 3;
  }
  TReportOptions o;
  o.SolutionColumns = 2;
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
  EXPECT_EQ(LatexSolutionSection(o),
            "\\subsection*{Solution}\n\\setlength\\LTleft{0pt}\n\\setlength\\LTright{0pt}\n\\begin{longtable}{ll}\n"
            "\\QORcell{2}{${name\\$=\\SC{a\\_b} \\rm}$} & \n\\QORcell{2}{${x=1.5 \\rm\\left[m\\right]}$} \\\\\n"
            "\\QORcell{2}{$\\bf{y=1.975 \\rm}$}\n\\end{longtable}\n");
}

TEST_F(LatexReport, ChosenSolutionTabsGiveOneTableEach) {
  ASSERT_TRUE(Solve("FUNCTION dbl(a)\r\n  b := 2*a\r\n  dbl := b\r\nEND\r\n"
                    "PROCEDURE split(s : p, q)\r\n  p := s/4\r\n  q := s - p\r\nEND\r\n"
                    "MODULE pipe(d : area)\r\n  area = d^2\r\nEND\r\n"
                    "SUBPROGRAM tank(h : v)\r\n  v = 3*h\r\nEND\r\n"
                    "x = dbl(3)\r\nCALL split(8 : u, w)\r\nCALL pipe(2 : a1)\r\nCALL pipe(3 : a2)\r\n"
                    "CALL tank(5 : vol)\r\n"));
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  std::int32_t dbl = 0, split = 0, pipe = 0, tank = 0;
  for (std::int32_t k = 1; k <= RoutineCount; ++k) {
    const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(k)].get();
    if (r != nullptr && r->Name == "dbl") dbl = k;
    if (r != nullptr && r->Name == "split") split = k;
  }
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    if (ModuleList[i]->Name == "pipe") pipe = static_cast<std::int32_t>(i);
    if (ModuleList[i]->Name == "tank") tank = static_cast<std::int32_t>(i);
  }
  ASSERT_GT(dbl, 0);
  ASSERT_GT(split, 0);
  ASSERT_GT(pipe, 0);
  ASSERT_GT(tank, 0);
  TReportOptions o;
  o.SolutionColumns = 4;
  o.SolutionTabs = {0, -dbl, -split, pipe, tank};
  const std::string text = LatexSolutionSection(o);
  // Each chosen tab in its order, under its heading.
  const std::size_t main = text.find("\\subsubsection*{Variables in Main program}");
  const std::size_t function = text.find("\\subsubsection*{Variables in Function dbl}");
  const std::size_t procedure = text.find("\\subsubsection*{Variables in Procedure split}");
  const std::size_t call1 = text.find("\\subsubsection*{Variables in Module pipe:1}");
  const std::size_t call2 = text.find("\\subsubsection*{Variables in Module pipe:2}");
  const std::size_t sub = text.find("\\subsubsection*{Variables in Subprogram tank}");
  ASSERT_NE(main, std::string::npos) << text;
  ASSERT_NE(function, std::string::npos) << text;
  ASSERT_NE(procedure, std::string::npos) << text;
  ASSERT_NE(call1, std::string::npos) << text;
  ASSERT_NE(call2, std::string::npos) << text;
  ASSERT_NE(sub, std::string::npos) << text;
  EXPECT_LT(main, function);
  EXPECT_LT(function, procedure);
  EXPECT_LT(procedure, call1);
  EXPECT_LT(call1, call2);
  EXPECT_LT(call2, sub);
  // The function's locals, its own name first; the procedure's without its first local.
  const std::string functionTable = text.substr(function, procedure - function);
  EXPECT_NE(functionTable.find("{b=6 \\rm}"), std::string::npos) << functionTable;
  const std::string procedureTable = text.substr(procedure, call1 - procedure);
  EXPECT_NE(procedureTable.find("{p=2 \\rm}"), std::string::npos) << procedureTable;
  EXPECT_NE(procedureTable.find("{q=6 \\rm}"), std::string::npos) << procedureTable;
  // A module's calls under the plain names of their variables, absent from the main program's table.
  EXPECT_NE(text.substr(call1, call2 - call1).find("{\\V{area} =4 \\rm}"), std::string::npos) << text;
  EXPECT_NE(text.substr(call2, sub - call2).find("{\\V{area} =9 \\rm}"), std::string::npos) << text;
  EXPECT_EQ(text.substr(main, function - main).find("area"), std::string::npos) << text;
  EXPECT_NE(text.substr(sub).find("{v=15 \\rm}"), std::string::npos) << text;

  // Tabs left out are absent; without routine values shown the main program's table stands alone.
  o.SolutionTabs = {-split};
  const std::string one = LatexSolutionSection(o);
  EXPECT_EQ(one.find("Main program"), std::string::npos) << one;
  EXPECT_NE(one.find("Procedure split"), std::string::npos) << one;
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
  const std::string plain = LatexSolutionSection(o);
  EXPECT_EQ(plain.find("subsubsection"), std::string::npos) << plain;
  EXPECT_NE(plain.find("{x=6 \\rm}"), std::string::npos) << plain;
}

TEST_F(LatexReport, VariableCellsCarryTheirDisplayAttributes) {
  struct TCase {
    std::int32_t Code;
    bool Color;
    const char* Cell;
  };
  const TCase cases[] = {
      {1, false, "${x=1.5 \\rm\\left[m\\right]}$"},
      {2, false, "$\\underline{x=1.5 \\rm\\left[m\\right]}$"},
      {4, false, "\\fbox{$x=1.5 \\rm\\left[m\\right]$}"},
      {231, false, "${x=1.5 \\rm\\left[m\\right]}$"},
      {231, true, "\\colorbox{teal}{${x={\\color{red}1.5} \\rm\\ {\\color{blue} \\left[m\\right]}}$}"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(LatexVariableCell("x", c.Code, false, "m", TNumberFormat{StyleAutomatic, 3}, 1.5L, 0, c.Color),
              c.Cell)
        << c.Code;
  EXPECT_EQ(LatexVariableCell("k", 1, false, "W/m-K", TNumberFormat{StyleExponential, 2}, 1.5E-3L, 0, false),
            "${k=1.50\\times 10^{-3} \\rm\\left[W/m \\mbox{-} K\\right]}$");
  // a value never set shows the not-set text in every style, not the stand-in number
  for (const std::uint8_t style : {StyleAutomatic, StyleFixed, StyleExponential})
    EXPECT_EQ(LatexVariableCell("z", 1, false, "", TNumberFormat{style, 3}, NoValue, 0, false), "${z=???? \\rm}$")
        << int{style};
}

// Runs pdftotext on a PDF; empty when the program is missing.
std::string PdfText(const std::string& pdf) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return {};
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
  p.waitForFinished(30000);
  return p.readAllStandardOutput().toStdString();
}

TEST_F(LatexReport, PdfLatexTurnsTheReportIntoAPdfWithTheSolution) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  const std::string text =
      "\"Pump # $ % & ~ _ ^ \\ { } <-> alpha\"\r\nv_dot = 2.5E-3 \"[m^3/s]  flow & more\"\r\n"
      "DELTAP = 1234.5\r\nW_dot = v_dot*DELTAP/eta\r\neta = 0.62\r\nlabel$ = 'p#1 $%&_^~{}\\'\r\n"
      "y = INTEGRAL(t^2, t, 0, 2)\r\n{note}x[1] = 1\r\nx[2] = 2\r\nx[3] = 4\r\ns = SUM(x[i],i=1,3)\r\n";
  ASSERT_TRUE(Solve(text));
  TReportOptions o;
  o.LatexFileName = Path("pump_report.tex");
  o.Title = "Pump_1 & #2 $ {x}";
  o.SolutionCount = 1;
  ASSERT_TRUE(WriteLatexReport(o, text));
  const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(run.Ok) << run.Message << "\n" << run.Log.substr(0, 3000);
  EXPECT_TRUE(std::filesystem::exists(Path("pump_report.pdf")));
  EXPECT_FALSE(std::filesystem::exists(Path("pump_report.log")));
  const std::string pdf = PdfText(run.PdfFileName);
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  for (const char* value : {"4.978", "1234.5", "0.62", "2.667", "Pump 1 & #2 $ {x}", "Variables in Main program"})
    EXPECT_NE(pdf.find(value), std::string::npos) << value << " not in\n" << pdf;
}

// A string value far wider than its share of the text takes its share (scaled down): the values beside it
// and below it stay on the page, in every program unit's table.
TEST_F(LatexReport, ALongStringValueKeepsItsNeighboursOnThePage) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  std::string words;
  for (int k = 0; k < 9; ++k) words += "a long string value " + std::to_string(k) + " ";
  const std::string text = "a$ = '" + words + "'\r\nb = 41.25\r\nc = 52.5\r\nd = 63.75\r\n"
                           "CALL p(2 : q$, r)\r\n";
  const std::string routine = "PROCEDURE p(x : s$, y)\r\n  s$ := '" + words + "'\r\n  y := x*37.125\r\nEND\r\n";
  ASSERT_TRUE(Solve(routine + text));
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  for (const std::int32_t columns : {1, 2, 3}) {
    SCOPED_TRACE(columns);
    TReportOptions o;
    o.LatexFileName = Path("long_string.tex");
    o.SolutionCount = 1;
    o.SolutionColumns = columns;
    o.SolutionTabs = {0, -1};
    ASSERT_TRUE(WriteLatexReport(o, routine + text));
    const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
    ASSERT_TRUE(run.Ok) << run.Message;
    EXPECT_EQ(run.Log.find("Overfull \\hbox"), std::string::npos) << run.Log;
    const std::string pdf = PdfText(run.PdfFileName);
    if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
    for (const char* value : {"41.25", "52.5", "63.75", "74.25"}) EXPECT_NE(pdf.find(value), std::string::npos) << value << " not in\n" << pdf;
  }
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
}

// A string constant of an equation and a string value of the Solution read as typed in the PDF: the text
// font's "<", ">" and "|" places hold other marks ("¡", "¿", a dash).
TEST_F(LatexReport, StringsWithComparisonMarksReadAsTyped) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  const std::string text = "s$ = 'p<q and r>t'\r\nv$ = concat$(s$, ' u|w')\r\n";
  ASSERT_TRUE(Solve(text));
  TReportOptions o;
  o.LatexFileName = Path("marks.tex");
  o.SolutionCount = 1;
  ASSERT_TRUE(WriteLatexReport(o, text));
  const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(run.Ok) << run.Message;
  const std::string pdf = PdfText(run.PdfFileName);
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  for (const char* shown : {"p<q and r>t", "u|w"}) EXPECT_NE(pdf.find(shown), std::string::npos) << shown << " not in\n" << pdf;
  for (const char* absent : {"\xC2\xA1", "\xC2\xBF"}) EXPECT_EQ(pdf.find(absent), std::string::npos) << pdf;
}

// A table of equations typeset to PDF and read back: subscripts end where a fraction's slash begins, a
// power and a unit with a hyphen read as written, and no brace of the LaTeX source shows as text. In the
// text pdftotext reads back, a subscript that ends before the slash is followed by a blank ("ab /cd");
// one that runs on over the slash is not ("ab/c,d").
TEST_F(LatexReport, ATableOfEquationsTypesetsAsWrittenInThePdf) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  struct TCase {
    const char* equation;
    std::vector<const char*> shown;   // in the text read back
    std::vector<const char*> absent;  // not in the text read back
  };
  const std::vector<TCase> cases{
      {"x = a_b/c_d", {"x = ab /cd"}, {"ab/c", "c,d"}},
      {"C_r = C_min/C_max", {"Cr = Cmin /Cmax"}, {"Cmin/C", "C,max"}},
      {"A = NTU*C_min/U", {"Cmin /U"}, {"Cmin/U"}},
      {"q_dot = m_dot*c_p*(T_out - T_in)/L_tube^2", {"Tout − Tin", "L2tube"}, {"Tin/", "Ttube"}},
      {"y_1 = x^2 + z_2/3", {"y1 = x", "z2 /3"}, {"z2/3"}},
      {"c_p = 4.18 \"[kJ/kg-K]\"", {"[kJ/kg-K]"}, {"{", "}"}},
      {"A = 10.59 \"[m^2]\"", {"A = 10.59", "m2"}, {"{", "}", "m^"}},
  };
  std::string text;
  for (const TCase& c : cases) text += std::string(c.equation) + "\r\n";
  TReportOptions o;
  o.LatexFileName = Path("table.tex");
  o.Title = "Equations";
  o.LineNumbers = false;
  o.SolutionCount = 0;
  o.IncludeDiagram = false;
  ASSERT_TRUE(WriteLatexReport(o, text));
  const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(run.Ok) << run.Message << "\n" << run.Log.substr(0, 3000);
  const std::string pdf = PdfText(run.PdfFileName);
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  // the equations section alone: after its heading
  const std::size_t start = pdf.find("Equations", pdf.find("Equations") + 1);
  ASSERT_NE(start, std::string::npos) << pdf;
  const std::string body = pdf.substr(start);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.equation);
    for (const char* shown : c.shown) EXPECT_NE(body.find(shown), std::string::npos) << shown << " not in\n" << body;
    for (const char* absent : c.absent) EXPECT_EQ(body.find(absent), std::string::npos) << absent << " in\n" << body;
  }
}

// Every construct that typesets into nested scripts (powers of powers, name marks, primes, subscripts and
// array indices under a power, numbers in exponent form, comments) gives one base per script, and an
// equation far wider than the text is brought to the text width: pdflatex makes the PDF with no line
// running off the page.
TEST_F(LatexReport, NestedScriptsAndLongEquationsTypeset) {
  ArgumentSeparator = ',';
  // The grouping itself: each script applies to one base.
  struct TCase {
    const char* Statement;
    const char* Latex;
  };
  const TCase cases[] = {
      {"z = a^b^c", "z = \\left(a^{b}\\right)^{c}"},
      {"y = x|star^(1/2)", "y = {x^{*}}^{1/2}"},
      {"w = alpha|plus^2", "w = {\\alpha^{+}}^{2}"},
      {"p = T`^2^3", "p = \\left(T'^{2}\\right)^{3}"},
      {"e = 2E3^2", "e = \\left(2\\times 10^{3}\\right)^{2}"},
      {"r = x_1|star^2", "r = {x_{1}^{*}}^{2}"},
      {"s = x_1|star[2]", "s = {x_{1}^{*}}_{2}"},
      {"t = T_1`^2", "t = T_{1}'^{2}"},
      // a function's arguments make one base with its name, whether the program typesets the name (a
      // property function) or writes it in italics; an operator before a bracket is no name
      {"h = enthalpy(Water, T=x, P=100)^2^2", "h = \\left(\\enthalpy \\left(\\F{Water},\\ T=x,\\ P=100 \\right) ^{2}\\right)^{2}"},
      {"k = abs(x)^2^3", "k = \\left(\\V{abs}  \\left( x \\right) ^{2}\\right)^{3}"},
      {"m = a*(x)^2^3", "m = a\\cdot  \\left(\\left( x \\right) ^{2}\\right)^{3}"},
      {"v = volume(R134a, T=x, x=1)^2", "v = \\volume \\left(\\F{R134a},\\ T=x,\\ x=1 \\right) ^{2}"},
      // a quotient divided again is the numerator of the next fraction, \frac and all
      {"r = a^2/b/c", "r = \\frac {\\frac {a^{2}}{ b }}{ c }"},
      {"r = a/(b+c)/d^2", "r = \\frac {\\frac {a}{ b+c }}{ d^{2} }"},
      // a DELTA name that ends the equation is the denominator whole
      {"r = a^2/DELTAT", "r = \\frac {a^{2}}{ \\Delta T }"},
      {"r = (a+b)/Deltah", "r = \\frac {a+b}{ \\delta h }"},
      // a power after an integral is the integral's, not its differential's
      {"z = INTEGRAL(t^2, t, 0, 2)^2 + 1", "z = \\left(\\int_{0}^{2} t^{2}\\ \\V{dt}  \\right) ^{2} + 1"},
      {"q = INTEGRAL(t, t)^3", "q = \\left(\\int t\\ \\V{dt}  \\right) ^{3}"},
  };
  for (const TCase& c : cases) EXPECT_EQ(MathLine(c.Statement), c.Latex) << c.Statement;

  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  std::string text =
      "z = a^b^c\r\ny = x|star^(1/2)\r\nw = alpha|plus^2\r\np = T`^2\r\np2 = T``^2^2\r\nq = x_1|star^2\r\n"
      "r = x|star_1^2\r\ns = x|star[2]^2\r\nt = y_1[2]^2\r\nu = x_dot|star^2\r\nv = v|star_dot^2\r\n"
      "e = 2E3^2\r\nf = A[1]^2^2\r\ng = (a+b)^2^3\r\nh = sin(x)^2^2\r\nk = x_1_2^2^2\r\nm = T_a[2]^3^2\r\n"
      "n = sqrt(x)^2^2\r\no = DELTAT^2^2\r\nx_1` = y_1[2]|star\r\nc = x_1|star[2]\r\n"
      "d = enthalpy(Water, T=T_1^2^2, P=P_1)^2^2 + abs(x)^2^2\r\n"
      "q_dot = m_dot^2/rho/A_c^2 + x/(a+b)/(c-d)/e\r\n"
      "i = INTEGRAL(t^2^2, t, 0, 2)^2^2 + CONVERT(m^2, ft^2)*x^-2^3 + Enthalpy(Water, T=T_1^2^2, P=P_1)\r\n"
      "\"comment x^2^3, T_in^2 and x|star^2 and T`^2 and DELTAT^2^3 and alpha^beta^gamma\"\r\n\"!bold T_in^2^3\"\r\n"
      // a mark or a subscript inside a power of a comment
      "\"comment a^b|c, x_1^3|star, x^2|star and DELTAT^2_1\"\r\n\"!bold x_a^b|c and y^2_1_2\"\r\n"
      // marks and accents inside a power or a subscript of a comment
      "\"comment x^a~b, x^a<b, x_1>0, x_1\\y, x_1~, y^x_dot and z^T_bar_1\"\r\n"
      "y = 2 \"inline x^a~b, x^a<b, x_1\\y and y^x_dot\"\r\n"
      "x = 1 \"inline T_in^2^3, x_1_2^2 and T_1`\"\r\n";
  // One equation of some 200 characters without a place to break it.
  std::string sum = "L = sqrt(";
  for (int k = 1; k <= 24; ++k) sum += (k > 1 ? "+" : "") + std::string("alpha_") + std::to_string(k) + "*x";
  text += sum + ")\r\n";
  TReportOptions o;
  o.LatexFileName = Path("scripts.tex");
  o.Title = "Scripts";
  o.SolutionCount = 0;
  ASSERT_TRUE(WriteLatexReport(o, text));
  const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(run.Ok) << run.Message << "\n" << run.Log.substr(run.Log.find("\n!") == std::string::npos ? 0 : run.Log.find("\n!"), 1500);
  EXPECT_EQ(run.Log.find("Overfull \\hbox"), std::string::npos) << run.Log;
  // The same with the equations centred and numbered or not.
  o.LeftJustify = false;
  o.LineNumbers = false;
  ASSERT_TRUE(WriteLatexReport(o, text));
  const TPdfRunResult centred = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(centred.Ok) << centred.Message;
  EXPECT_EQ(centred.Log.find("Overfull \\hbox"), std::string::npos) << centred.Log;
}

// In complex mode the report reads as the Solution window and the Formatted Equations window: the polar
// operator is the angle sign (not a comparison), and each complex variable is one cell holding its value
// as the Solution window writes it (rectangular or polar by its display style), under its own name.
TEST_F(LatexReport, ComplexValuesAndThePolarFormReadAsInTheWindows) {
  ArgumentSeparator = ',';
  const std::string text = "$Complex On\r\nV_s = 10<30deg\r\nZ = 5 + 2*i\r\nI_c = V_s/Z\r\nphi = 3\r\nW = 2<45\r\n";
  EXPECT_EQ(MathLine("V_s = 10<30deg"), "V_{s} = 10\\angle 30^{\\circ}");
  EXPECT_EQ(MathLine("W = 2<(pi/4)"), "W = 2\\angle  \\left( \\pi/4 \\right) ");
  ASSERT_TRUE(Solve(text));
  ASSERT_NE(MainModule->ComplexMode, 0);
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) {
    TVariableInfo* v = MainModule->Variable(k);
    if (v->Name == "W_r") {
      TDisplayAttributes a = UnpackDisplayFormatCode(v->DisplayFormatCode);
      a.ComplexStyle = 1;  // polar, degrees
      v->DisplayFormatCode = static_cast<std::int16_t>(PackDisplayFormatCode(a));
    }
  }
  TReportOptions o;
  o.SolutionColumns = 1;
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
  const std::string section = LatexSolutionSection(o);
  for (const char* cell : {"${I_{c}=1.838 + 0.2648\\,i \\rm}$", "${V_{s}=8.66 + 5\\,i \\rm}$", "${Z=5 + 2\\,i \\rm}$",
                           "${\\phi=3 \\rm}$", "${W=2\\angle 45^{\\circ} \\rm}$"})
    EXPECT_NE(section.find(cell), std::string::npos) << cell << " not in\n" << section;
  // No part of a complex variable has a cell of its own.
  for (const char* part : {"_{r}", "_{i}", "_r", "_i"}) EXPECT_EQ(section.find(part), std::string::npos) << section;

  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  o.LatexFileName = Path("complex.tex");
  o.SolutionCount = 1;
  ASSERT_TRUE(WriteLatexReport(o, text));
  const TPdfRunResult run = RunPdfLatex(program, o.LatexFileName);
  ASSERT_TRUE(run.Ok) << run.Message;
  const std::string pdf = PdfText(run.PdfFileName);
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
  EXPECT_EQ(pdf.find("10 < 30"), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find("10<30"), std::string::npos) << pdf;
}

TEST_F(LatexReport, APdfLatexFailureGivesTheFirstErrorLineAndKeepsTheTex) {
  const std::string program = FindPdfLatex("pdflatex");
  if (program.empty()) GTEST_SKIP() << "pdflatex is not installed (Debian: texlive-latex-base)";
  const std::string tex = Path("broken.tex");
  std::ofstream(tex) << "\\documentclass{article}\n\\usepackage{nosuchpackageatall}\n\\begin{document}\nx\n"
                        "\\end{document}\n";
  const TPdfRunResult run = RunPdfLatex(program, tex);
  EXPECT_FALSE(run.Ok);
  EXPECT_EQ(run.FirstErrorLine.rfind("! LaTeX Error: File `nosuchpackageatall.sty' not found.", 0), 0U)
      << run.FirstErrorLine;
  EXPECT_NE(run.Message.find(run.FirstErrorLine), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(tex));
  EXPECT_FALSE(std::filesystem::exists(Path("broken.pdf")));
  EXPECT_EQ(FirstLatexErrorLine("a\n! Undefined control sequence.\nl.5 \\foo\n! Second\n"),
            "! Undefined control sequence.");
}

TEST_F(LatexReport, AFolderThatCannotBeWrittenGivesTheAccessMessage) {
  // A folder that is a plain file cannot hold the report, whatever the rights of the user.
  std::ofstream(Path("plain")) << "x";
  TReportOptions o;
  o.LatexFileName = Path("plain") + "/r.tex";
  headless_->boxes.clear();
  EXPECT_FALSE(WriteLatexReport(o, "x=1\r\n"));
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_EQ(headless_->boxes[0].text.rfind("File access denied.", 0), 0U);
}

}  // namespace
}  // namespace qor::report

namespace qor::report {
namespace {

// The Solution tabs chosen for a report may still name the uncertainty tab of a problem solved before:
// this problem's report has no uncertainty section unless its own propagation left results.
TEST_F(LatexReport, AnotherProblemsUncertaintyTabGivesNoSection) {
  ASSERT_TRUE(Solve("x = 1.5\r\ny = 2*x\r\n"));
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  OpenProblemSolution.UncertaintyResult = false;
  TReportOptions o;
  o.SolutionTabs = {SolutionUncertaintyTab, 0};
  o.SolutionCount = 2;
  const std::string text = LatexReportText(o, "x = 1.5\r\ny = 2*x\r\n", nullptr, nullptr);
  EXPECT_EQ(text.find("Uncertainty"), std::string::npos) << text;
  EXPECT_NE(text.find("{y=3 \\rm}"), std::string::npos) << text;
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
}

}  // namespace
}  // namespace qor::report
