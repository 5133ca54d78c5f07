/*
 * Feeds single macro lines to ParseMacroLine and checks what comes back: a status, and then either
 * a filled request or a message id with its problem text. Good lines are compared field by field,
 * because one request type serves every command and its fields take different roles from one
 * command to the next. Bad lines are compared by status and mostly by exact wording, so a changed
 * blank or full stop in a message fails here. Some tests also pass the request to MacroLineOf and
 * compare the line it writes. There is no fixture; the lines are parsed without starting an engine
 * or opening a table.
 */
#include "commands/command_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/extended.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"

namespace qor::commands {
namespace {

using TItem = TVarInfoItem::TItem;
using TStatus = TParsedMacroLine::TStatus;

// One expected item of a VARINFO or DEFVARINFO line. Value defaults to 0 so that a Units entry can
// be written with its text alone; ExpectItems does not look at Value for such an entry.
struct TItemCase {
  TItem Item;
  std::string Text;
  long double Value = 0;
};

void ExpectItems(const TCommandRequest& request, const std::vector<TItemCase>& items, const std::string& line) {
  // The size must match before the loop indexes both lists. A failed ASSERT leaves only this
  // helper, so the calling test goes on to its next line; the macro also requires the helper to
  // return void.
  ASSERT_EQ(request.Items.size(), items.size()) << line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(request.Items[i].Item, items[i].Item) << line << " item " << i;
    EXPECT_EQ(request.Items[i].Text, items[i].Text) << line << " item " << i;
    // Only these three items carry a number. The expected values are whole numbers or Infinity, so
    // they are compared exactly, with no tolerance.
    if (items[i].Item == TItem::Guess || items[i].Item == TItem::Lower || items[i].Item == TItem::Upper) {
      EXPECT_EQ(request.Items[i].Value, items[i].Value) << line << " item " << i;
    }
  }
}

TEST(VariableInfoLines, ItemsAreReadInLineOrder) {
  struct Case {
    std::string line;
    TCommandKind kind;
    // The name is split at the slash: Sub/T_1 gives unit Sub and variable T_1, and a name without
    // a slash gives an empty unit. VARINFO keeps the case of the variable (p stays p), while
    // DEFVARINFO upper-cases it (t becomes T).
    std::string unit, variable;
    std::vector<TItemCase> items;
  };
  // Text holds the value as the line spells it, without quotes, and Value holds the number: 1E3
  // gives the text "1E3" and the value 1000. Repeated items are not merged, so the second case
  // must yield two guesses, 3 and then 2, with the bounds and units between them. Keywords match
  // in either case, and the "=" may be left out.
  const std::vector<Case> cases = {
      {"VARINFO X GUESS=5 LOWER=0 UPPER=INF", TCommandKind::VarInfo, "", "X",
       {{TItem::Guess, "5", 5}, {TItem::Lower, "0", 0}, {TItem::Upper, "INF", Infinity}}},
      // the recorded form: two blanks, the units quoted; a bare value is a guess
      {"VARINFO  Sub/T_1  3 lower=-inf UNITS='kJ / kg' GUESS=2", TCommandKind::VarInfo, "Sub", "T_1",
       {{TItem::Guess, "3", 3}, {TItem::Lower, "-inf", -Infinity}, {TItem::Units, "kJ / kg"}, {TItem::Guess, "2", 2}}},
      // unquoted units take the rest of the line
      {"VARINFO p UNITS kPa abs", TCommandKind::VarInfo, "", "p", {{TItem::Units, "kPa abs"}}},
      // every line whose first three letters are VAR is a VARINFO line
      {"Variable Z 1E3", TCommandKind::VarInfo, "", "Z", {{TItem::Guess, "1E3", 1000}}},
      {"DEFVARINFO t   GUESS=300  UPPER=1E4  UNITS='K'", TCommandKind::DefVarInfo, "", "T",
       {{TItem::Guess, "300", 300}, {TItem::Upper, "1E4", 10000}, {TItem::Units, "K"}}},
  };
  for (const Case& c : cases) {
    const TParsedMacroLine parsed = ParseMacroLine(c.line);
    // The request is meaningful only for a parsed line, so a failure ends the test here and prints
    // the parser's own problem text.
    ASSERT_EQ(parsed.Status, TStatus::Parsed) << c.line << ": " << parsed.Problem;
    EXPECT_EQ(parsed.Request.Kind, c.kind) << c.line;
    EXPECT_EQ(parsed.Request.Unit, c.unit) << c.line;
    EXPECT_EQ(parsed.Request.Variable, c.variable) << c.line;
    ExpectItems(parsed.Request, c.items, c.line);
  }
}

TEST(VariableInfoLines, DisplayFormats) {
  struct Case {
    const char* word;
    std::uint8_t style;
    std::int16_t digits;
  };
  // A letter without digits gives -1, as E and H show, so -1 means that the line named no digit
  // count. A is different: it yields 3 although the word has no digit.
  const Case cases[] = {
      {"F3", StyleFixed, 3}, {"E", StyleExponential, -1}, {"e5", StyleExponential, 5},
      {"H", StyleHidden, -1}, {"A", StyleAutomatic, 3},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("VARINFO X DISPLAY=") + c.word;
    const TParsedMacroLine parsed = ParseMacroLine(line);
    ASSERT_TRUE(parsed.Parsed()) << line;
    // Stops the test before Items[0] is read from an empty list.
    ASSERT_EQ(parsed.Request.Items.size(), 1u) << line;
    EXPECT_EQ(parsed.Request.Items[0].Style, c.style) << line;
    EXPECT_EQ(parsed.Request.Items[0].Digits, c.digits) << line;
  }
  // a style the line does not name, a keyword without its value, or nothing to set: the line sets nothing
  for (const char* line : {"VARINFO X DISPLAY=Fx", "VARINFO X DISPLAY=Q", "VARINFO X DISPLAY", "VARINFO X GUESS",
                           "VARINFO X GUESS 2 LOWER", "VARINFO X", "DEFVARINFO T UPPER", "DEFVARINFO T"}) {
    // In "VARINFO X GUESS 2 LOWER" the guess is complete, yet the bare LOWER after it makes the
    // whole line malformed.
    const TParsedMacroLine parsed = ParseMacroLine(line);
    EXPECT_EQ(parsed.Status, TStatus::Malformed) << line;
    // Only the presence of a message is checked here; exact wording is the business of the fault
    // tables.
    EXPECT_FALSE(parsed.Problem.empty()) << line;
  }
}

// Each fault of a line gives its command's message, and the line is refused whole.
TEST(MacroLineFaults, EachFaultGivesItsMessage) {
  struct Case {
    std::string line;
    TMessageId id;
    std::string problem;
  };
  // The expected texts are complete, with their uneven punctuation: some put the line in brackets,
  // some end in a full stop and some do not. A missing name leaves its place empty, so LOADLIB
  // alone gives "file ." and OPENLOOK alone gives two blanks before "was". A message that quotes
  // the line keeps its case, but one that quotes a single word shows it upper-cased, as x becomes
  // 'X'.
  const std::vector<Case> cases = {
      {"VARINFO X GUESS=abc", msg::NumericalConversionErrorVarinfo,
       "Numerical conversion error in VarInfo statement: VARINFO X GUESS=abc."},
      {"VARINFO X GUESS=1 LOWER 2 zz", msg::UnrecognizedInstructionVarinfoCommand,
       "Unrecognized instruction in VarInfo command: VARINFO X GUESS=1 LOWER 2 zz."},
      {"VARINFO X UNITS='kPa", msg::UnmatchedQuoteMarks, "Unmatched quote marks. (VARINFO X UNITS='kPa)"},
      {"VARINFO", msg::UnrecognizedInstructionVarinfoCommand, "Unrecognized instruction in VarInfo command: VARINFO."},
      {"DEFVARINFO 1 GUESS=2", msg::UnrecognizedCommand, "Unrecognized command: DEFVARINFO 1 GUESS=2."},
      {"DEFVARINFO A UPPER=x", msg::NumericalConversionErrorVarinfoStatement,
       "Numerical conversion error in VarInfo statement: DEFVARINFO A UPPER=x."},
      {"DEFVARINFO A what", msg::UnrecognizedInstructionDEFVARINFOCommand,
       "Unrecognized instruction in DEFVARINFO command: DEFVARINFO A what"},
      {"DEFVARINFO A UNITS='m", msg::UnmatchedQuoteMarks, "Unmatched quote marks. DEFVARINFO A UNITS='m"},
      {"LOADLIB", msg::NotLoadLibraryFile, "Could not load library file ."},
      {"NEWTABLE", msg::ErrorNEWTABLECommandCheck, "Error in NEWTABLE command.  Check the format."},
      {"NEWTABLE 'T' RUNS many x", msg::ErrorNEWTABLECommandCheck, "Error in NEWTABLE command.  Check the format."},
      {"NEWTABLE 'T' 5", msg::ErrorNEWTABLECommandCheck, "Error in NEWTABLE command.  Check the format."},
      {"ALTERVAL 'T' x FIRST ten", msg::UnrecognizedCommand, "Unrecognized command: ALTERVAL 'T' x FIRST ten."},
      {"ALTERVAL 'T' x 1..z FIRST 1", msg::UnrecognizedCommand, "Unrecognized command: ALTERVAL 'T' x 1..z FIRST 1."},
      {"ALTERVAL 'T' x FIRST 1 MULT 1.5x", msg::UnrecognizedCommand,
       "Unrecognized command: ALTERVAL 'T' x FIRST 1 MULT 1.5x."},
      {"NEWLOOK 'L' ROWS 3", msg::TextInMessageText, "NEWLOOK needs a table name, ROWS and COLS"},
      {"NEWLOOK 'L' ROWS 3 COLS x", msg::TextInMessageText, "NEWLOOK COLS needs a whole number of at least 1, not 'X'"},
      {"OPENLOOK", msg::LookupTableFileName, "A Lookup table or file with name  was not found."},
      {"SAVETABLE 'T out.txt", msg::UnmatchedQuoteMarks, "Unmatched quote marks. "},
  };
  // These are EXPECT checks, so one wrong message does not hide the cases that follow it.
  for (const Case& c : cases) {
    const TParsedMacroLine parsed = ParseMacroLine(c.line);
    EXPECT_EQ(parsed.Status, TStatus::Malformed) << c.line;
    EXPECT_EQ(parsed.MessageId, c.id) << c.line;
    EXPECT_EQ(parsed.Problem, c.problem) << c.line;
  }
}

TEST(TableLines, ArgumentsAreRead) {
  {
    const TParsedMacroLine p = ParseMacroLine("NewTable 'Run one'  Runs=5 a b1 ");
    ASSERT_TRUE(p.Parsed()) << p.Problem;
    EXPECT_EQ(p.Request.Kind, TCommandKind::NewTable);
    EXPECT_EQ(p.Request.Table, "RUN ONE");  // the table name is upper-cased
    // The RUNS count of a new table is stored in Rows.
    EXPECT_EQ(p.Request.Rows, 5);
    // the variables keep the case they are written in: a new one is named as the line names it
    EXPECT_EQ(p.Request.Variables, (std::vector<std::string>{"a", "b1"}));
  }
  {
    const TParsedMacroLine p = ParseMacroLine("AlterValues  'T1'  x  Rows=2..6  First=10 Last=20");
    ASSERT_TRUE(p.Parsed()) << p.Problem;
    EXPECT_EQ(p.Request.Kind, TCommandKind::AlterValues);
    EXPECT_EQ(p.Request.Table, "T1");
    // Unlike the variables of NEWTABLE, the variable of ALTERVAL is upper-cased.
    EXPECT_EQ(p.Request.Variable, "X");
    EXPECT_EQ(p.Request.FirstRow, 2);
    EXPECT_EQ(p.Request.LastRow, 6);
    EXPECT_EQ(p.Request.Action, TAlterAction::Add);
    EXPECT_TRUE(p.Request.StepFromLast);
    // LAST takes over what was read before it: the value 10 from FIRST and row 2 from the range
    // 2..6. The order of the arguments therefore matters, as the next block shows.
    EXPECT_EQ(p.Request.LastFrom, 10);
    EXPECT_EQ(p.Request.LastFromRow, 2);
    EXPECT_EQ(p.Request.LastValue, 20);
    // The log text starts after the variable and keeps the written case, but puts two blanks after
    // each argument, the last one included. The single blank between First=10 and Last=20 thus
    // becomes two.
    EXPECT_EQ(p.Request.LogText, "2..6  First=10  Last=20  ");
  }
  {
    // a range after LAST leaves the step to the default rows
    const TParsedMacroLine p = ParseMacroLine("ALTERVAL 'T1' x FIRST 10 LAST 20 2..6");
    ASSERT_TRUE(p.Parsed());
    // Zero means that no rows were known when LAST was read. The later 2..6 still sets FirstRow.
    EXPECT_EQ(p.Request.LastFromRow, 0);
    EXPECT_EQ(p.Request.LastToRow, 0);
    EXPECT_EQ(p.Request.FirstRow, 2);
  }
  {
    const TParsedMacroLine p = ParseMacroLine("ALTERVAL 'T1' x CLEAR");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.Action, TAlterAction::Clear);
    // CLEAR carries no number, so FirstValue must hold NoValue and not a zero that could pass for
    // a real value.
    EXPECT_EQ(p.Request.FirstValue, NoValue);
  }
  {
    const TParsedMacroLine p = ParseMacroLine("Parametric['T1',2,3]=5");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.Kind, TCommandKind::SetCell);
    EXPECT_EQ(p.Request.TableKind, TRequestTable::Parametric);
    EXPECT_EQ(p.Request.Table, "T1");
    // For a cell assignment Rows and Columns are the position of one cell, not sizes: [‘T1’,2,3]
    // is row 2, column 3.
    EXPECT_EQ(p.Request.Rows, 2);
    EXPECT_EQ(p.Request.Columns, 3);
    // The value stays text, so nothing is lost to a number conversion at this stage.
    EXPECT_EQ(p.Request.CellText, "5");
  }
  // blanks around the separators and the "=" leave the value as written; a line whose "=" has nothing
  // after it empties the cell
  for (const auto& [line, value] : std::vector<std::pair<std::string, std::string>>{
           {"Lookup['L',1,2] =7", "7"},
           {"LOOKUP['L1', 1, 1] = 1", "1"},
           {"Parametric[ 'T1' , 2 , 3 ]  =  -4.5", "-4.5"},
           {"Lookup['L',1,2]= 8", "8"},
           {"Lookup['L',1,2] =", ""},
       }) {
    // Adds the line to the failure messages of this pass, which the checks below do not print
    // themselves.
    SCOPED_TRACE(line);
    const TParsedMacroLine p = ParseMacroLine(line);
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.Kind, TCommandKind::SetCell);
    // The expected row comes from the first word: the Parametric case above uses row 2 and the
    // Lookup cases row 1. A case added to the list must fit this rule, and starts_with is
    // case-sensitive.
    EXPECT_EQ(p.Request.Rows, line.starts_with("Parametric") ? 2 : 1);
    EXPECT_EQ(p.Request.CellText, value);
  }
  // These resemble cell assignments but have a row that is no number, too few arguments, or none.
  // They must come back as Foreign, which is a different status from Malformed.
  for (const char* foreign : {"Parametric[T1,x,3]=5", "Parametric['T1',2]=5", "Lookup[]=1"})
    EXPECT_EQ(ParseMacroLine(foreign).Status, TStatus::Foreign) << foreign;
  // a new Lookup table keeps the New Lookup Table dialog's sizes: 1 to 9000 rows, 1 to 1000 columns
  for (const auto& [line, made] : std::vector<std::pair<std::string, bool>>{
           {"NEWLOOK 'LL' ROWS 9000 COLS 1000", true},
           {"NEWLOOK 'LL' ROWS 1 COLS 1", true},
           {"NEWLOOK 'LL' ROWS 30000000 COLS 10", false},
           {"NEWLOOK 'LL' ROWS 2000000000 COLS 2000", false},
           {"NEWLOOK 'LL' ROWS 9001 COLS 2", false},
           {"NEWLOOK 'LL' ROWS 20 COLS 1001", false},
       }) {
    SCOPED_TRACE(line);
    const TParsedMacroLine p = ParseMacroLine(line);
    // Both edges are covered: 9000 rows and 1000 columns pass, 9001 or 1001 do not. In the case of
    // 2000000000 by 2000 each number fits a signed 32-bit integer but their product does not, and
    // the line must still be refused with the size message.
    EXPECT_EQ(p.Parsed(), made);
    if (!made) {
      EXPECT_EQ(p.MessageId, msg::LookupTableRowsColumns);
      EXPECT_NE(p.Problem.find("from 1 to 9000 rows"), std::string::npos) << p.Problem;
    }
  }
  {
    const TParsedMacroLine p = ParseMacroLine("NewLookup 'Steel'  Rows=4  Cols=2");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.Table, "STEEL");
    EXPECT_EQ(p.Request.Rows, 4);
    EXPECT_EQ(p.Request.Columns, 2);
  }
  {
    const TParsedMacroLine p = ParseMacroLine("SaveTable 'Runs' Out.txt  /append");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.TableKind, TRequestTable::Parametric);
    // SAVETABLE keeps the case of the table name, whereas NEWTABLE and NEWLOOKUP upper-case
    // theirs.
    EXPECT_EQ(p.Request.Table, "Runs");
    EXPECT_EQ(p.Request.File, "Out.txt");
    EXPECT_TRUE(p.Request.Append);
  }
  {
    // SAVEARRAYS takes no table name, so its first argument is already the file.
    const TParsedMacroLine p = ParseMacroLine("SaveArrays arr.txt");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.TableKind, TRequestTable::Arrays);
    EXPECT_EQ(p.Request.File, "arr.txt");
    EXPECT_FALSE(p.Request.Append);
  }
  EXPECT_EQ(ParseMacroLine("ResetGuesses").Request.Kind, TCommandKind::ResetGuesses);
  EXPECT_EQ(ParseMacroLine("LoadLib Lib/My.dlf").Request.File, "Lib/My.dlf");
  // OPENLOOKUP upper-cases the file name, while LOADLIB in the line above keeps it as written.
  EXPECT_EQ(ParseMacroLine("OpenLookup data.lkt").Request.File, "DATA.LKT");
}

TEST(WindowLines, CopyShowAndPasteArgumentsAreRead) {
  {
    // The colon parts the two corners: R2 C1 gives the first row and column, R4 C3 the last.
    const TParsedMacroLine p = ParseMacroLine("Copy ParametricTable 'T1' R2 C1:R4 C3");
    ASSERT_TRUE(p.Parsed()) << p.Problem;
    EXPECT_EQ(p.Request.Kind, TCommandKind::Copy);
    EXPECT_EQ(p.Request.TableKind, TRequestTable::Parametric);
    EXPECT_EQ(p.Request.Table, "T1");
    EXPECT_EQ(p.Request.FirstRow, 2);
    EXPECT_EQ(p.Request.LastRow, 4);
    EXPECT_EQ(p.Request.FirstColumn, 1);
    EXPECT_EQ(p.Request.LastColumn, 3);
  }
  {
    const TParsedMacroLine p = ParseMacroLine("COPY ArraysTable C2");
    ASSERT_TRUE(p.Parsed()) << p.Problem;
    EXPECT_EQ(p.Request.TableKind, TRequestTable::Arrays);
    EXPECT_EQ(p.Request.FirstColumn, 2);
    // Zero stands for a last column that the line did not give; it is not filled in from the
    // first.
    EXPECT_EQ(p.Request.LastColumn, 0);
  }
  // For the Equations window the range is kept as text with its blanks removed, not split into row
  // and column fields.
  EXPECT_EQ(ParseMacroLine("COPY Equations L2 C1:L3 C5").Request.CellText, "L2C1:L3C5");
  // Here Rows carries the plot number.
  EXPECT_EQ(ParseMacroLine("Copy PlotWindow 2").Request.Rows, 2);
  EXPECT_EQ(ParseMacroLine("COPY SolutionWindow").Request.Target, "SOLUTIONWINDOW");
  {
    const TParsedMacroLine p = ParseMacroLine("Show Parametric 'Runs'");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.Kind, TCommandKind::Show);
    EXPECT_EQ(p.Request.Target, "PARAMETRIC");
    EXPECT_EQ(p.Request.Table, "RUNS");
  }
  {
    const TParsedMacroLine p = ParseMacroLine("Paste Parametric 'T1' R2 C3");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.Request.Kind, TCommandKind::PasteTable);
    EXPECT_EQ(p.Request.TableKind, TRequestTable::Parametric);
    EXPECT_EQ(p.Request.Table, "T1");
    // For a paste, Rows and Columns hold the R and C position given in the line.
    EXPECT_EQ(p.Request.Rows, 2);
    EXPECT_EQ(p.Request.Columns, 3);
    EXPECT_EQ(MacroLineOf(p.Request), "Paste Parametric 'T1' R2 C3");
  }
  struct Fault {
    const char* line;
    const char* problem;
  };
  // The quoted part is what remains after the keyword letter, upper-cased: Rx gives 'X' and R0
  // gives '0'. An unknown command word quotes the whole line as written instead.
  const Fault faults[] = {
      {"COPY PLOT x", "COPY PLOT needs a plot number, not 'X'"},
      {"COPY ParametricTable 'T' R2 Rx", "COPY R needs a whole number, not 'X'"},
      {"COPY ParametricTable 'T' R1 R2 R3", "COPY takes a first and a last row only"},
      {"COPY ParametricTable 'T' X5", "COPY does not know the range 'X5'"},
      {"COPY Banana", "Unrecognized command: COPY Banana."},
      {"SHOW", "SHOW needs the name of a window"},
      {"PASTE R2", "PASTE needs PARAMETRIC or LOOKUP"},
      {"PASTE LOOKUP R0", "PASTE R needs a whole number of at least 1, not '0'"},
  };
  for (const Fault& f : faults) {
    const TParsedMacroLine p = ParseMacroLine(f.line);
    EXPECT_EQ(p.Status, TStatus::Malformed) << f.line;
    EXPECT_EQ(p.Problem, f.problem) << f.line;
  }
}

TEST(WindowLines, PrintSetupReadsPrinterOrientationAndCopies) {
  const TParsedMacroLine p = ParseMacroLine("PRINTSETUP  PRINTER='Office Laser on lp0'  ORIENTATION=LANDSCAPE  COPIES=2");
  ASSERT_TRUE(p.Parsed()) << p.Problem;
  EXPECT_EQ(p.Request.Kind, TCommandKind::PrintSetup);
  EXPECT_TRUE(p.Request.PrinterGiven);
  EXPECT_EQ(p.Request.Printer, "Office Laser");  // the port after " on " is not part of the name
  EXPECT_EQ(p.Request.Landscape, true);
  EXPECT_EQ(p.Request.Copies, 2);
  // The port is not stored, so the written line differs from the one read: it names 'Office Laser'
  // without " on lp0".
  EXPECT_EQ(MacroLineOf(p.Request), "PRINTSETUP  PRINTER='Office Laser'  ORIENTATION=LANDSCAPE  COPIES=2");
  const TParsedMacroLine portrait = ParseMacroLine("PrintSetup Orientation=Portrait");
  ASSERT_TRUE(portrait.Parsed());
  EXPECT_EQ(portrait.Request.Landscape, false);
  // PrinterGiven separates a line that names no printer from one that does, so a caller need not
  // judge by the Printer text.
  EXPECT_FALSE(portrait.Request.PrinterGiven);
  struct Fault {
    const char* line;
    const char* problem;
  };
  const Fault faults[] = {
      {"PRINTSETUP COPIES many", "PRINTSETUP COPIES needs a whole number from 1 to 999, not 'MANY'"},
      {"PRINTSETUP ORIENTATION sideways", "PRINTSETUP ORIENTATION is PORTRAIT or LANDSCAPE, not 'SIDEWAYS'"},
      {"PRINTSETUP PRINTER='Laser", "Unmatched quote marks. (PRINTSETUP PRINTER='Laser)"},
  };
  for (const Fault& f : faults) {
    const TParsedMacroLine fault = ParseMacroLine(f.line);
    EXPECT_EQ(fault.Status, TStatus::Malformed) << f.line;
    EXPECT_EQ(fault.Problem, f.problem) << f.line;
  }
}

TEST(WindowLines, PrintReadsTheWindowWordsInTheirOrder) {
  const TParsedMacroLine p = ParseMacroLine("Print Sol Equations par2 PLOT12 Look1 arr Format Resid");
  ASSERT_TRUE(p.Parsed()) << p.Problem;
  EXPECT_EQ(p.Request.Kind, TCommandKind::Print);
  // Short forms are upper-cased but not expanded, so Sol stays SOL, and a number stays attached to
  // its word, as in PAR2.
  EXPECT_EQ(p.Request.Words,
            (std::vector<std::string>{"SOL", "EQUATIONS", "PAR2", "PLOT12", "LOOK1", "ARR", "FORMAT", "RESID"}));
  EXPECT_EQ(MacroLineOf(p.Request), "PRINT SOL EQUATIONS PAR2 PLOT12 LOOK1 ARR FORMAT RESID");
  // the diagram is a word of the command (the run refuses it while the window is not built)
  EXPECT_TRUE(ParseMacroLine("PRINT DIAGRAM").Parsed());
  struct Fault {
    const char* line;
    const char* problem;
  };
  // One unknown word refuses the whole line, even between words that are accepted: EQU XYZ SOL
  // reports XYZ. PLOT needs a number joined to it, and PLOT0 shows that zero is not accepted.
  const Fault faults[] = {
      {"PRINT EQU XYZ SOL",
       "Error encountered while attempting to print the XYZ.  Perhaps the XYZ does not exist."},
      {"PRINT PLOT", "PRINT PLOT needs a plot number from 1 to 9 after PLOT, not 'PLOT'"},
      {"PRINT PLOTX", "PRINT PLOT needs a plot number from 1 to 9 after PLOT, not 'PLOTX'"},
      {"PRINT PLOT0", "PRINT PLOT needs a plot number from 1 to 9 after PLOT, not 'PLOT0'"},
      {"PRINT", "PRINT needs the words of the windows to print"},
  };
  for (const Fault& f : faults) {
    const TParsedMacroLine fault = ParseMacroLine(f.line);
    EXPECT_EQ(fault.Status, TStatus::Malformed) << f.line;
    EXPECT_EQ(fault.Problem, f.problem) << f.line;
  }
  // The Fault table holds texts only, so the id of the unknown-word message is checked separately.
  EXPECT_EQ(ParseMacroLine("PRINT EQU XYZ").MessageId, 367);
}

// A request written as its macro line reads back as the same request.
TEST(MacroLines, RequestsOfVariablesAndTablesReadBack) {
  // The comparison is of text, so each line must already be in the exact form MacroLineOf writes,
  // including double blanks and the blank that ends the NewTable line. Names must also survive the
  // parser's change of case: NewTable needs 'RUNS', since 'Runs' would come back upper-cased, but
  // SaveTable can use 'Runs'.
  const std::vector<std::string> lines = {
      "VARINFO  Sub/X   GUESS=5 LOWER=-INF UPPER=1E3 DISPLAY=F3 UNITS='kJ / kg'",
      "DEFVARINFO T  GUESS=300  UNITS='K'",
      "ResetGuesses",
      "LoadLib lib.dlf",
      "NewTable 'RUNS'  Runs=5 A B ",
      "NewLookup 'L'  Rows=3  Cols=2",
      "SaveTable 'Runs' out.txt  /APPEND",
      "SaveArrays arr.txt",
  };
  for (const std::string& line : lines) {
    const TParsedMacroLine parsed = ParseMacroLine(line);
    ASSERT_TRUE(parsed.Parsed()) << line << ": " << parsed.Problem;
    // The result is optional and may hold no line, so it is tested before it is dereferenced.
    const auto written = MacroLineOf(parsed.Request);
    ASSERT_TRUE(written.has_value()) << line;
    EXPECT_EQ(*written, line);
  }
}

}  // namespace
}  // namespace qor::commands
