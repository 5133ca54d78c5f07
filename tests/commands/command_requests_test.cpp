/*
 * Checks how macro lines become command requests, how requests are written back as lines, and how
 * a registry carries them out. ParseMacroLine sorts a line into parsed, malformed (with a reason
 * in Problem) or foreign, and MacroLineOf gives the line for a request, or nothing when no line
 * can hold it. Most round trips parse a line, write its request, parse the result and compare the
 * two requests, so spelling may change but meaning may not. The registry tests use local
 * registries with callbacks that log their calls; one of them swaps the program's current registry
 * and must restore it.
 */
#include "commands/command_requests.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

#include "commands/command_registry.h"

namespace qor::commands {
namespace {

using TStatus = TParsedMacroLine::TStatus;

// The Diagram choice of a Solve Table line: written with the line and read back as the same request; a
// line without it (as recorded before) leaves the open problem's setting in force.
TEST(MacroLines, SolveTableCarriesTheDiagramChoiceThere) {
  struct Case {
    const char* line;
    // Three states: nullopt when the line says nothing about the diagram, otherwise the choice it
    // states. Folding nullopt into false would turn silence into an explicit No.
    std::optional<bool> diagram;
    std::int32_t first, last;
  };
  // The keywords are read in any letter case, with "=" and ".." or with blanks, and Rows and
  // Diagram may come in either order. A line without rows gives 0 and 0 as its first and last run.
  const Case cases[] = {
      {"SolveTable 'Table 1' Rows=1..16", std::nullopt, 1, 16},
      {"SolveTable 'Table 1' Rows=1..16 Diagram=No", false, 1, 16},
      {"SOLVETABLE 'Table 1' ROWS 2 5 DIAGRAM YES", true, 2, 5},
      {"solvetable 'T' diagram=no", false, 0, 0},
      {"SolveTable 'T' Diagram=Yes Rows=3..4", true, 3, 4},
  };
  for (const Case& c : cases) {
    const TParsedMacroLine parsed = ParseMacroLine(c.line);
    ASSERT_TRUE(parsed.Parsed()) << c.line << ": " << parsed.Problem;
    EXPECT_EQ(parsed.Request.UseDiagram, c.diagram) << c.line;
    EXPECT_EQ(parsed.Request.FirstRun, c.first) << c.line;
    EXPECT_EQ(parsed.Request.LastRun, c.last) << c.line;
    const auto written = MacroLineOf(parsed.Request);
    ASSERT_TRUE(written.has_value()) << c.line;
    const TParsedMacroLine again = ParseMacroLine(*written);
    ASSERT_TRUE(again.Parsed()) << *written;
    // The requests are compared, not the texts, since the written line uses one fixed spelling:
    // ROWS 2 5 DIAGRAM YES has to come back as runs 2 to 5 with the diagram on, however it is
    // spelled.
    EXPECT_TRUE(again.Request.SameCommand(parsed.Request)) << c.line << " -> " << *written;
  }
  TCommandRequest q;
  q.Kind = TCommandKind::SolveTable;
  q.Table = "Table 1";
  q.FirstRun = 1;
  q.LastRun = 16;
  q.UseDiagram = false;
  EXPECT_EQ(MacroLineOf(q), "SolveTable 'Table 1' Rows=1..16 Diagram=No");
  q.UseDiagram = true;
  EXPECT_EQ(MacroLineOf(q), "SolveTable 'Table 1' Rows=1..16 Diagram=Yes");
  TCommandRequest other = q;
  other.UseDiagram = std::nullopt;
  // An unstated diagram choice must not count as equal to a stated one, or the round trips above
  // could lose the Diagram part unnoticed.
  EXPECT_FALSE(other.SameCommand(q));
}

TEST(MacroLines, ReadIntoTheirRequests) {
  struct Case {
    const char* line;
    TCommandKind kind;
    std::string file;
    std::string table;
    std::int32_t first, last;
  };
  const std::vector<Case> cases = {
      {"Solve", TCommandKind::Solve, "", "", 0, 0},
      // any line beginning with SOLVE that is not SOLVETABLE is a Solve
      {"SOLVE now", TCommandKind::Solve, "", "", 0, 0},
      {"SolveTable 'Table 1' Rows=2..5", TCommandKind::SolveTable, "", "Table 1", 2, 5},
      {"SOLVETABLE 'T' RUN 3 4", TCommandKind::SolveTable, "", "T", 3, 4},
      {"solvetable", TCommandKind::SolveTable, "", "", 0, 0},
      {"CHECK", TCommandKind::Check, "", "", 0, 0},
      {"NEW", TCommandKind::New, "", "", 0, 0},
      // OPEN keeps the case of the name and its blanks
      {"open My Problems/Pump Cycle.QOR", TCommandKind::Open, "My Problems/Pump Cycle.QOR", "", 0, 0},
      {"SAVE=out.qor", TCommandKind::Save, "out.qor", "", 0, 0},
      {"MERGE parts.txt", TCommandKind::Merge, "parts.txt", "", 0, 0},
  };
  for (const Case& c : cases) {
    const TParsedMacroLine parsed = ParseMacroLine(c.line);
    // Stops at the first line that is not parsed, because the request fields compared below mean
    // something only for a parsed line.
    ASSERT_EQ(parsed.Status, TStatus::Parsed) << c.line << ": " << parsed.Problem;
    EXPECT_EQ(parsed.Request.Kind, c.kind) << c.line;
    EXPECT_EQ(parsed.Request.File, c.file) << c.line;
    EXPECT_EQ(parsed.Request.Table, c.table) << c.line;
    EXPECT_EQ(parsed.Request.FirstRun, c.first) << c.line;
    EXPECT_EQ(parsed.Request.LastRun, c.last) << c.line;
  }
}

TEST(MacroLines, MergePositionAndOptimisationArguments) {
  // The file name may hold blanks, so the slash is what ends it: the name is "lib part.txt",
  // without the two blanks before the slash, and the position is 120.
  const TParsedMacroLine merge = ParseMacroLine("MERGE lib part.txt  /120");
  ASSERT_TRUE(merge.Parsed());
  EXPECT_EQ(merge.Request.File, "lib part.txt");
  ASSERT_TRUE(merge.Request.Position.has_value());
  EXPECT_EQ(*merge.Request.Position, 120);
  // A missing position is nullopt rather than 0, so a caller can tell "not given" from a position
  // of zero.
  EXPECT_FALSE(ParseMacroLine("MERGE parts.txt").Request.Position.has_value());

  const TParsedMacroLine maximize = ParseMacroLine("MAXIMIZE eta T_1 P_2");
  ASSERT_TRUE(maximize.Parsed());
  EXPECT_EQ(maximize.Request.Kind, TCommandKind::MinMax);
  EXPECT_TRUE(maximize.Request.Maximize);
  EXPECT_EQ(maximize.Request.Objective, "eta");
  // The first word after the command is the objective; the rest are the independent variables, in
  // the order and letter case of the line.
  EXPECT_EQ(maximize.Request.Independents, (std::vector<std::string>{"T_1", "P_2"}));
  EXPECT_FALSE(ParseMacroLine("minimize cost x").Request.Maximize);
}

TEST(MacroLines, BadArgumentsAreRefusedWithTheReasonAndOtherLinesAreNotTaken) {
  struct Case {
    const char* line;
    TStatus status;
  };
  // Foreign means that the line is not taken as a command at all; Malformed means that the command
  // was recognised but its arguments cannot be used. The refused run ranges are one that goes
  // backwards (5..2) and one with a single number (3). A second DIAGRAM is refused too, rather
  // than letting the last one win.
  const std::vector<Case> cases = {
      {"OPEN", TStatus::Foreign},  // OPEN is taken only with a blank and a name after it
      {"SAVE", TStatus::Malformed},
      {"MERGE a.txt /x", TStatus::Malformed},
      {"MINIMIZE", TStatus::Malformed},
      {"MAXIMIZE f a b c d e f g h i j k", TStatus::Malformed},  // eleven independent variables
      {"SOLVETABLE 'T' RUNS 5..2", TStatus::Malformed},
      {"SOLVETABLE 'T' RUNS 3", TStatus::Malformed},
      {"SOLVETABLE 'T RUNS 1..2", TStatus::Malformed},
      {"SOLVETABLE 'T' RUNS 1..2 DIAGRAM=MAYBE", TStatus::Malformed},
      {"SOLVETABLE 'T' RUNS 1..2 DIAGRAM", TStatus::Malformed},
      {"SOLVETABLE 'T' DIAGRAM=NO RUNS 1..2 DIAGRAM=YES", TStatus::Malformed},
      {"FROBNICATE 'T' 3 x", TStatus::Foreign},
      {"NEW problem", TStatus::Foreign},  // NEW is the whole line
      {"; a comment", TStatus::Foreign},
      {"", TStatus::Foreign},
  };
  for (const Case& c : cases) {
    const TParsedMacroLine parsed = ParseMacroLine(c.line);
    EXPECT_EQ(parsed.Status, c.status) << c.line;
    // Only a malformed line owes the user a reason, so Problem is not checked for the foreign
    // ones.
    if (c.status == TStatus::Malformed) {
      EXPECT_FALSE(parsed.Problem.empty()) << c.line;
    }
  }
}

TEST(MacroLines, AWrittenRequestReadsBackAsTheSameRequest) {
  // The checks after the loop pick requests 0 and 4 by index, so a new request belongs at the end,
  // with the size raised to match.
  std::vector<TCommandRequest> requests(7);
  requests[0].Kind = TCommandKind::Solve;
  requests[1].Kind = TCommandKind::Check;
  requests[2].Kind = TCommandKind::Open;
  requests[2].File = "C:/Problems/two words.QOR";
  requests[3].Kind = TCommandKind::Merge;
  requests[3].File = "more.txt";
  requests[3].Position = 7;
  requests[4].Kind = TCommandKind::SolveTable;
  requests[4].Table = "Runs of T";
  requests[4].FirstRun = 1;
  requests[4].LastRun = 9;
  requests[5].Kind = TCommandKind::MinMax;
  requests[5].Maximize = true;
  requests[5].Objective = "W";
  requests[5].Independents = {"x", "y"};
  requests[6].Kind = TCommandKind::Save;
  requests[6].File = "OUT.QOR";
  for (const TCommandRequest& request : requests) {
    const auto line = MacroLineOf(request);
    ASSERT_TRUE(line.has_value());
    const TParsedMacroLine parsed = ParseMacroLine(*line);
    ASSERT_TRUE(parsed.Parsed()) << *line;
    // Fields are compared one by one instead of with SameCommand, so that a failure names the
    // field that was lost. A field added to the request needs its own line here to be covered.
    EXPECT_EQ(parsed.Request.Kind, request.Kind) << *line;
    EXPECT_EQ(parsed.Request.File, request.File) << *line;
    EXPECT_EQ(parsed.Request.Position, request.Position) << *line;
    EXPECT_EQ(parsed.Request.Table, request.Table) << *line;
    EXPECT_EQ(parsed.Request.FirstRun, request.FirstRun) << *line;
    EXPECT_EQ(parsed.Request.LastRun, request.LastRun) << *line;
    EXPECT_EQ(parsed.Request.Maximize, request.Maximize) << *line;
    EXPECT_EQ(parsed.Request.Objective, request.Objective) << *line;
    EXPECT_EQ(parsed.Request.Independents, request.Independents) << *line;
  }
  // the recorded forms the commands write today
  EXPECT_EQ(MacroLineOf(requests[0]), "Solve");
  EXPECT_EQ(MacroLineOf(requests[4]), "SolveTable 'Runs of T' Rows=1..9");
  // no line carries these, and none is written for a request its line could not hold
  TCommandRequest none;
  // The same request object is reused, with only its kind changed: the kind alone decides that
  // there is no line.
  for (TCommandKind kind : {TCommandKind::CheckUnits, TCommandKind::Uncertainty, TCommandKind::SaveAs}) {
    none.Kind = kind;
    EXPECT_FALSE(MacroLineOf(none).has_value());
  }
  TCommandRequest blankSave;
  blankSave.Kind = TCommandKind::Save;
  // A blank in the name makes a SAVE request unwritable, although the OPEN request above keeps
  // "two words.QOR" through its round trip. Writing the line anyway would record a command that
  // reads back differently.
  blankSave.File = "two words.qor";
  EXPECT_FALSE(MacroLineOf(blankSave).has_value());
  // ALTERVAL keeps 30 characters of a token: a longer name read unquoted is cut to 30 and has no quoted
  // line, and one of 28 reads back whole
  const std::string name(MaxAlterToken, 'N');
  // The name is MaxAlterToken letters long, so with XYZ it has 33 characters, and the parser keeps
  // the first 30 without calling the line malformed.
  const TParsedMacroLine cut = ParseMacroLine("ALTERVAL " + name + "XYZ T FIRST 1 INC 2");
  ASSERT_TRUE(cut.Parsed());
  EXPECT_EQ(cut.Request.Table, name);
  EXPECT_FALSE(MacroLineOf(cut.Request).has_value());
  // Dropping two letters leaves 28, which together with a pair of quotes makes 30 characters, the
  // length of a token.
  const TParsedMacroLine whole = ParseMacroLine("ALTERVAL " + name.substr(2) + " T FIRST 1 INC 2");
  ASSERT_TRUE(whole.Parsed());
  const auto line = MacroLineOf(whole.Request);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(ParseMacroLine(*line).Request.Table, name.substr(2)) << *line;
}

TEST(CommandRegistry, RunsAMacroLineThroughTheCommandOfItsKindAndReportsWhatItCannotRun) {
  TCommandRegistry registry;
  std::vector<std::string> ran;
  TCommandRecord solve;
  solve.Id = "Calculate.Solve";
  solve.Kind = TCommandKind::Solve;
  solve.Menu = "&Calculate";
  solve.Text = "&Solve";
  // The callbacks hold references to locals of this test, so they may be called only while it
  // runs.
  solve.Run = [&ran](const TCommandRequest&) {
    ran.push_back("solve");
    return TCommandOutcome::Done();
  };
  bool enabled = true;
  // The lambda reads the local flag at each call, so clearing the flag further down disables the
  // command without registering it again.
  solve.Enabled = [&enabled] { return enabled; };
  solve.Trigger = [&ran] { ran.push_back("click"); };
  registry.Register(solve);
  // The record was given no macro text of its own, yet it reports the word of its command.
  EXPECT_EQ(registry.Find("Calculate.Solve")->MacroText(), "SOLVE");

  std::string problem;
  EXPECT_TRUE(registry.RunMacroLine("SOLVE", &problem).Ok);
  // Three ways to fail, each with its own text in problem: CHECK is a valid line but no command of
  // its kind is registered, MINIMIZE lacks its objective, and PLOT x is no command, so the line
  // itself is quoted.
  EXPECT_FALSE(registry.RunMacroLine("CHECK", &problem).Ok);
  EXPECT_NE(problem.find("CHECK"), std::string::npos);
  EXPECT_FALSE(registry.RunMacroLine("MINIMIZE", &problem).Ok);
  EXPECT_NE(problem.find("objective"), std::string::npos);
  EXPECT_FALSE(registry.RunMacroLine("PLOT x", &problem).Ok);
  EXPECT_NE(problem.find("PLOT x"), std::string::npos);

  // Trigger calls the record's Trigger callback, not Run, which is why the log gains "click" and
  // not a second "solve".
  EXPECT_TRUE(registry.Trigger("Calculate.Solve"));
  enabled = false;
  EXPECT_FALSE(registry.Trigger("Calculate.Solve"));
  EXPECT_FALSE(registry.Trigger("No.Such"));
  // Exactly two entries show that neither the failed macro lines nor the disabled trigger reached
  // a callback.
  EXPECT_EQ(ran, (std::vector<std::string>{"solve", "click"}));

  // registering the same id again replaces the record; menus and items keep their declared order
  solve.Text = "Solve again";
  solve.Order = 5;
  registry.Register(solve);
  TCommandRecord check;
  check.Id = "Calculate.Check";
  check.Menu = "&Calculate";
  check.Order = 1;
  registry.Register(check);
  TCommandRecord open;
  open.Id = "File.Open";
  open.Menu = "&File";
  registry.Register(open);
  registry.DeclareMenu("&File", {{"File.Open"}});
  registry.DeclareMenu("&Edit", {{"Edit.Undo"}});
  registry.DeclareMenu("&Calculate", {{"Calculate.Solve"}});
  // Three records and not four: the second registration of Calculate.Solve took the place of the
  // first.
  EXPECT_EQ(registry.Records().size(), 3u);
  // The order is that of the DeclareMenu calls, although a Calculate command was registered first.
  // The Edit menu is declared too, but no registered command belongs to it, so it is left out.
  EXPECT_EQ(registry.Menus(), (std::vector<std::string>{"&File", "&Calculate"}));
  const auto items = registry.MenuItems("&Calculate");
  ASSERT_EQ(items.size(), 2u);
  // Check stands first because its Order 1 is below the 5 of Solve, and it is listed although the
  // declaration names only Calculate.Solve.
  EXPECT_EQ(items[0]->Id, "Calculate.Check");
  EXPECT_EQ(items[1]->Text, "Solve again");
  // Both Calculate commands go at once, which leaves File.Open as the single record.
  registry.RemovePrefix("Calculate.");
  EXPECT_EQ(registry.Records().size(), 1u);
}

TEST(CommandRegistry, TheProgramRegistryIsTheOneMadeCurrent) {
  TCommandRegistry mine;
  TCommandRecord record;
  record.Id = "File.New";
  mine.Register(record);
  TCommandRegistry* previous = SetCurrentCommands(&mine);
  EXPECT_NE(Commands().Find("File.New"), nullptr);
  // The registry made current is a local of this test, so the previous one must be back in force
  // before the test returns; later calls to Commands() would otherwise reach a destroyed object.
  SetCurrentCommands(previous);
  EXPECT_EQ(Commands().Find("File.New"), nullptr);
}

// Every macro word of the language, in the dispatcher's order, with the kind its line is read into.
struct TMacroWordCase {
  const char* line;
  TCommandKind kind;
};

// Several words share a kind: SaveTable, SaveLookup and SaveArrays are all read as
// TCommandKind::SaveTable. Comparing kinds alone would not notice one being written back as
// another; the SameCommand check of the round trip is there for that. The list is static, so the
// returned reference stays valid after the call.
const std::vector<TMacroWordCase>& MacroWordCases() {
  static const std::vector<TMacroWordCase> cases = {
      {"OPEN My Problems/two words.qor", TCommandKind::Open},
      {"UNITS C KPA MASS RAD KJ", TCommandKind::Units},
      {"QUIT", TCommandKind::Quit},
      {"SolveTable 'TABLE 1' Rows=2..5", TCommandKind::SolveTable},
      {"SOLVE", TCommandKind::Solve},
      {"SaveSolution results.txt  /APPEND", TCommandKind::SaveSolution},
      {"SaveTable 'TABLE 1' table.txt  /APPEND", TCommandKind::SaveTable},
      {"SaveLookup 'LOOK 1' look.txt", TCommandKind::SaveTable},
      {"SaveArrays arrays.txt", TCommandKind::SaveTable},
      {"NEWTABLE 'TABLE 1' RUNS 5 T P H", TCommandKind::NewTable},
      {"ALTERVAL 'TABLE 1' T 2..5 FIRST 300 INC 10", TCommandKind::AlterValues},
      {"ALTERVAL 'TABLE 1' P FIRST 100 LAST 500", TCommandKind::AlterValues},
      {"ALTERVAL 'TABLE 1' H MULT 1.5", TCommandKind::AlterValues},
      {"VARINFO  Pump/x_1  GUESS=1.5 LOWER=-INF UPPER=10 DISPLAY=F3 UNITS='kJ/kg'", TCommandKind::VarInfo},
      {"DEFVARINFO T  GUESS=300  UNITS='K'", TCommandKind::DefVarInfo},
      {"LoadLib Library/pumps.lib", TCommandKind::LoadLibrary},
      {"PRINT EQU SOL PAR1 PLOT2", TCommandKind::Print},
      {"SAVE out.qor", TCommandKind::Save},
      {"MERGE more.txt /7", TCommandKind::Merge},
      {"Paste Parametric 'TABLE 1' R2 C1", TCommandKind::PasteTable},
      {"NEW", TCommandKind::New},
      {"UpdateGuesses", TCommandKind::UpdateGuesses},
      {"ResetGuesses", TCommandKind::ResetGuesses},
      {"PRINTSETUP  PRINTER='Office'  ORIENTATION=LANDSCAPE  COPIES=2", TCommandKind::PrintSetup},
      {"STOPCRIT IT 250 TIME 3600 RES 1E-10 VAR 1E-9", TCommandKind::StopCriteria},
      {"NewLookup 'LOOK 1'  Rows=3  Cols=2", TCommandKind::NewLookup},
      {"OpenLookup LOOK.LKT", TCommandKind::OpenLookup},
      {"NEWPLOT PARAMETRIC T P 1 5", TCommandKind::NewPlot},
      {"NEWXYPLOT PARAMETRIC T P 1 5", TCommandKind::NewPlot},
      {"OVERLAYPLOT PARAMETRIC T H 1 5", TCommandKind::NewPlot},
      {"MODIFYAXIS 1 X 0 100 10", TCommandKind::ModifyAxis},
      {"MODIFYPLOT 1 400 300", TCommandKind::ModifyPlot},
      {"PROPPLOT STEAM TS 1 100 0", TCommandKind::PropertyPlot},
      {"DELETEPLOT 2", TCommandKind::DeletePlot},
      {"PARAMETRIC['TABLE 1',2,3]=4.5", TCommandKind::SetCell},
      {"LOOKUP['LOOK 1',1,2]=7", TCommandKind::SetCell},
      {"COPY PARAMETRICTABLE 'TABLE 1' R1 C1 R3 C2", TCommandKind::Copy},
      {"COPY EQUATIONS L2C1:L3C5", TCommandKind::Copy},
      {"COPY PLOT 2", TCommandKind::Copy},
      {"COPY SOLUTION", TCommandKind::Copy},
      {"Show SOLUTIONWINDOW", TCommandKind::Show},
      {"WORD.INSERT('Keep the Case')", TCommandKind::Word},
      {"MAXIMIZE W x y", TCommandKind::MinMax},
      {"MINIMIZE cost d", TCommandKind::MinMax},
      {"CHECK", TCommandKind::Check},
  };
  return cases;
}

TEST(MacroWords, EveryWordIsReadIntoItsKindAndItsWrittenLineReadsBackAsTheSameRequest) {
  // One flag for each kind, indexed by its number. RunProblem sets the size, so a kind numbered
  // above it would fall outside the vector and outside the completeness check below.
  std::vector<bool> seen(static_cast<std::size_t>(TCommandKind::RunProblem) + 1, false);
  for (const TMacroWordCase& c : MacroWordCases()) {
    const TParsedMacroLine parsed = ParseMacroLine(c.line);
    ASSERT_TRUE(parsed.Parsed()) << c.line << ": " << parsed.Problem;
    EXPECT_EQ(parsed.Request.Kind, c.kind) << c.line;
    seen[static_cast<std::size_t>(c.kind)] = true;
    const auto written = MacroLineOf(parsed.Request);
    ASSERT_TRUE(written.has_value()) << c.line;
    const TParsedMacroLine again = ParseMacroLine(*written);
    ASSERT_TRUE(again.Parsed()) << *written << ": " << again.Problem;
    EXPECT_TRUE(again.Request.SameCommand(parsed.Request)) << c.line << " was written as " << *written;
  }
  // every kind a macro line carries is in the table
  for (std::size_t kind = 0; kind < seen.size(); ++kind)
    if (!MacroWordOf(static_cast<TCommandKind>(kind)).empty()) {
      // Kinds without a macro word are skipped, as no line can carry them. Giving a kind a macro
      // word therefore makes this test fail until the table has a line for it.
      EXPECT_TRUE(seen[kind]) << "no line of " << MacroWordOf(static_cast<TCommandKind>(kind));
    }
}

TEST(MacroWords, TheLineStartChoosesTheCommandInTheInterpretersOrder) {
  struct Case {
    const char* line;
    TParsedMacroLine::TStatus status;
    TCommandKind kind;
  };
  // A single blank can change the outcome: "OPEN " is taken as the command and is malformed for
  // want of a name, while the bare "OPEN" tested earlier is foreign. Likewise "NEW " is foreign
  // because only the exact word counts.
  const Case cases[] = {
      // the longer forms the program records are the same words
      {"SaveSolution x.txt", TStatus::Parsed, TCommandKind::SaveSolution},
      {"VARIABLE x 1", TStatus::Parsed, TCommandKind::VarInfo},
      // SOLVETABLE before SOLVE, SAVESOL and SAVETABLE before SAVE, PRINTSETUP is not PRINT
      {"SOLVETABLE", TStatus::Parsed, TCommandKind::SolveTable},
      {"SOLVEIT", TStatus::Parsed, TCommandKind::Solve},
      {"PRINTSETUP COPIES=1", TStatus::Parsed, TCommandKind::PrintSetup},
      // DELETEPLOT anywhere in the line
      {"X DELETEPLOT 1", TStatus::Parsed, TCommandKind::DeletePlot},
      // the words compared at the line's start are not found behind blanks; token words are
      {"  SOLVE", TStatus::Foreign, TCommandKind::Solve},
      {"  CHECK", TStatus::Parsed, TCommandKind::Check},
      {"NEW ", TStatus::Foreign, TCommandKind::Solve},
      {"QUITTING", TStatus::Parsed, TCommandKind::Quit},
      // a cell whose table, row or column cannot be read is no command
      {"PARAMETRIC['T',x,1]=3", TStatus::Foreign, TCommandKind::Solve},
      // a line of a command that cannot be read keeps its command
      {"STOPCRIT IT many", TStatus::Malformed, TCommandKind::StopCriteria},
      {"SAVESOL 'half.txt", TStatus::Malformed, TCommandKind::SaveSolution},
      {"OPEN ", TStatus::Malformed, TCommandKind::Open},
      {"NEWTABLE", TStatus::Malformed, TCommandKind::NewTable},
      {"", TStatus::Foreign, TCommandKind::Solve},
  };
  for (const Case& c : cases) {
    const TParsedMacroLine parsed = ParseMacroLine(c.line);
    EXPECT_EQ(parsed.Status, c.status) << c.line;
    // A foreign line has no command to compare, so the Solve given in those rows is just a filler.
    if (parsed.Status != TStatus::Foreign) {
      EXPECT_EQ(parsed.Request.Kind, c.kind) << c.line;
    }
  }
  // STOPCRIT reads the whole line before it sets anything; UNITS keeps its words and its text as written
  const TParsedMacroLine stop = ParseMacroLine("stopcrit it 5 res 1e-6 time x");
  ASSERT_EQ(stop.Status, TStatus::Malformed);
  // The problem text quotes the line in capitals, whatever case it was typed in. IT 5 and RES 1E-6
  // are readable, yet the bad TIME value after them refuses the line as a whole.
  EXPECT_EQ(stop.Problem, "STOPCRIT TIME needs a whole number, not 'X': STOPCRIT IT 5 RES 1E-6 TIME X");
  const TParsedMacroLine units = ParseMacroLine("Units c kPa mass");
  ASSERT_TRUE(units.Parsed());
  EXPECT_EQ(units.Request.Words, (std::vector<std::string>{"C", "KPA", "MASS"}));
  // Words are held in capitals for comparison, while LogText keeps what follows the command word
  // exactly as typed, including the blank in front.
  EXPECT_EQ(units.Request.LogText, " c kPa mass");
  // a word that is no unit, an unknown word, or none: the line sets nothing and says why
  for (const char* line : {"Units c kPa Foo", "UNITS Q", "UNITS", "STOPCRIT", "STOPCRIT IT 5 MAXIT 3"}) {
    const TParsedMacroLine refused = ParseMacroLine(line);
    EXPECT_EQ(refused.Status, TStatus::Malformed) << line;
    // A refused line still reports which command it belonged to, so the expected kind is chosen
    // from the start of the line: STOP for the stop criteria, otherwise UNITS.
    EXPECT_EQ(refused.Request.Kind, std::string(line).starts_with("STOP") ? TCommandKind::StopCriteria : TCommandKind::Units)
        << line;
  }
  EXPECT_NE(ParseMacroLine("UNITS Q").Problem.find("UNITS does not know the unit word 'Q'"), std::string::npos);
}

}  // namespace
}  // namespace qor::commands

