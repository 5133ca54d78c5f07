/*
 * Carries out the plot lines of a macro, each handed over whole and in upper case, by cutting it
 * into words, checking them and then changing the shared PlotList and CurrentPlotNumber, whose
 * plot numbers count from 1. A line that draws a curve collects its words in a curve description
 * and hands that to the plot model at the end, while the property plot line fills the remembered
 * state of a dialog and runs that dialog's steps. New and overlay plots leave a refusal pending in
 * ErrorNumber; the axis, size, delete and property lines report theirs through LogError instead.
 * After a change the plot window is told through ShowPlot or PlotDeleted, once the list holds the
 * new state.
 */
#include "commands/plot_macro_commands.h"

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

#include "commands/command_requests.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/variable_lookup.h"
#include "driver/models/plot_editing.h"
#include "driver/models/property_plot_services.h"
#include "tables/table_model.h"

namespace qor::commands {

namespace {

// The position of a name is its colour number, so RED is 2 and WHITE is 16. The order must stay as
// it is, and the loops that search the array end at the fixed index 16, which has to follow when a
// name is added.
const char* const ColorReadNames[] = {"BLACK", "BLUE", "RED", "GREEN", "PURPLE", "MAROON",
                                      "YELLOW", "LIME", "OLIVE", "AQUA", "GRAY", "FUCHSIA",
                                      "NAVY", "TEAL", "SILVER", "LTGRAY", "WHITE"};

// These words go into messages. A kind outside the three cases is called Parametric, so a new
// table kind needs its own case here.
const char* KindName(std::int32_t kind) {
  switch (kind) {
    case TableLookup: return "Lookup";
    case TableArrays: return "Arrays";
    case TableIntegral: return "Integral";
    default: return "Parametric";
  }
}

// The tokens of a plot line: blanks and "=" separate them.
class TTokens {
 public:
  // Turning "=" into a blank makes "X=T" and "X T" the same two tokens. The value is simply the
  // next token, so a reader of a keyword has to take its value at once with Next, or that value is
  // read as a keyword.
  explicit TTokens(std::string line) : rest_(std::move(line)) {
    for (char& c : rest_)
      if (c == '=' || c == '\t') c = ' ';
  }
  std::string Next() {
    std::string token;
    SplitFirstWord(rest_, token);
    return token;
  }
  bool Done() const { return rest_.find_first_not_of(' ') == std::string::npos; }
  const std::string& Rest() const { return rest_; }

 private:
  std::string rest_;
};

// A number that does not fit 32 bits counts as no number at all, so that the narrowing cast below
// cannot turn a huge plot or row number into a valid small one.
std::optional<std::int32_t> Whole(const std::string& text) {
  const auto n = WholeNumber(text);
  if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*n);
}

// A number with "." as the decimal point whatever the locale.
bool PointNumber(const std::string& text, Extended& value) {
  // The whole text has to be the number: "2.5" is taken, while "2,5" stops at the comma before the
  // end of the text and is refused. On a refusal `value` keeps what it held.
  if (text.empty()) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  long double v = 0;
  in >> v;
  if (in.fail() || !in.eof() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The Plot window (or its headless stand-in) shows plot n as it now is.
void ShowPlot(int n, bool bringToFront) { CurrentNeighbours().Plots->ShowPlot(n, bringToFront); }

// Turns a plot number, counted from 1, into a pointer into PlotList, or nullptr for a number
// without a plot. The pointer is meant for use at once, since adding or removing plots can move
// the records.
TPlotRecord* PlotAt(int n) {
  return n >= 1 && n <= static_cast<int>(PlotList.size()) ? &PlotList[static_cast<std::size_t>(n - 1)] : nullptr;
}

// A plot command's error that stops the run: in a file run the message is also a plain log line.
void StopWith(const TPlotMacroLog& log, TMessageId id, const std::string& p1 = {}, const std::string& p2 = {}) {
  // The error stays pending in ErrorNumber and nothing is thrown, so the caller has to return by
  // itself. In MacroNewPlot the pending number also tells TDropEmptyPlot to take back the new
  // plot.
  SetError(id, p1, p2);
  if (!log.WindowRun && log.Line) log.Line(MessageTextOf(id));
}

// For messages made up here and not found under an id of their own: the number TextInMessageText
// sends a reader such as PendingErrorText to MessageText. The text is cut to 255 characters, and
// the log line gets the cut text too.
void StopWithText(const TPlotMacroLog& log, const std::string& text) {
  ErrorNumber = msg::TextInMessageText;
  MessageText = text.substr(0, 255);
  if (!log.WindowRun && log.Line) log.Line(MessageText);
}

// The column of a name for a kind (0 when not found): Parametric and Integral tables take the variable
// of the name; Lookup and Arrays tables the column whose header (up to its units) is the name.
std::int32_t MacroPlotColumn(std::int32_t kind, const std::string& name, std::string& columnName,
                             const TPlotMacroLog& log) {
  if (kind == TableParametric || kind == TableIntegral) {
    // the tables' columns are variables of the main program
    const std::int32_t n = MainModule != nullptr ? LookupVariable(*MainModule, name) : 0;
    // The failed lookup is logged here and its error cleared, whether LookupVariable or this
    // branch set it. The 0 returned then makes MacroNewPlot raise its own NotTable error, which
    // names the table kind and is the one that stays pending.
    if (n == 0) {
      if (ErrorNumber == 0) SetError(msg::NotParametricTable, name);
      if (log.LogError) log.LogError(MessageTextOf(msg::NotParametricTable));
      ErrorNumber = 0;
      return 0;
    }
    const TVariableInfo* v = MainModule->Variable(n);
    columnName = v != nullptr ? v->Name : name;
    return n;
  }
  // A header may hold its units after a carriage return, so the header "Temp\r[C]" is found by the
  // name TEMP and hands back "Temp" in the header's own case. The name has to arrive in upper
  // case, and with equal headers the first column in the chain wins.
  const TTableForm* form = TableForm(kind);
  if (form == nullptr) return 0;
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    const std::string header = c->Header.substr(0, c->Header.find('\r'));
    if (UpperCase1252(header) == name) {
      columnName = header;
      return c->Number;
    }
  }
  return 0;
}

// Makes table n of the kind the one shown (Parametric and Lookup keep several); false when it does not exist.
bool SelectTable(std::int32_t kind, std::int32_t n) {
  // Arrays and Integral tables have no choice of tab here, so for them the number is not looked at
  // and an existing form is enough. For the other two kinds the number counts from 1 and TabIndex
  // from 0. With a count of 0, number 1 is still accepted and no tab is changed.
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return false;
  if (kind != TableParametric && kind != TableLookup) return true;
  const std::int32_t count = TableCount(kind);
  if (count == 0) return n == 1;
  if (n < 1 || n > count) return false;
  if (form->TabIndex == n - 1) return true;
  // The order matters: MultipleTableRefresh runs while TabIndex still names the table shown so
  // far, and TabControl1Change runs once it names the new one. The result of the latter decides
  // whether the switch counts as done.
  form->MultipleTableRefresh();
  form->TabIndex = n - 1;
  return form->TabControl1Change();
}

// A colour a line names: a whole number, or one of the names read; none for any other text.
std::optional<std::int32_t> NamedColor(const std::string& text) {
  // A text that starts with a digit is read as a number and not looked up as a name, so "2" gives
  // 2 and "2X" gives none. The number is not held to the 17 names; callers that store it in 16
  // bits check that range themselves.
  if (!text.empty() && DigitChars.find(text.front()) != std::string::npos) return Whole(text);
  for (std::int32_t i = 0; i <= 16; ++i)
    if (text == ColorReadNames[i]) return i;
  return std::nullopt;
}

}  // namespace

// Reads a colour as NamedColor does, but answers 0 where that one answers none, so an unknown word
// cannot be told from BLACK. MacroModifyAxis can use it because ModifyAxisFault has already
// refused such words.
std::int32_t ColorIndexOfName(const std::string& text) {
  if (!text.empty() && DigitChars.find(text.front()) != std::string::npos) {
    const auto n = Whole(text);
    return n ? *n : 0;
  }
  for (std::int32_t i = 0; i <= 16; ++i)
    if (text == ColorReadNames[i]) return i;
  return 0;
}

// Reads the line word by word into `curve`, then checks the table, the columns and the rows, and
// builds the curve last. "NEWXYPLOT TABLE=PAR2 X=T Y=P 1..10 COLOR=RED" asks for Parametric table
// 2, rows 1 to 10 and colour 2. Once the plot is chosen, each way out calls finish, so the log
// shows the part of the line understood so far.
void MacroNewPlot(const std::string& upperLine, const TPlotMacroLog& log) {
  TTokens tokens(upperLine);
  const std::string first = tokens.Next();
  const bool overlay = first == "OVERLAYPLOT";
  if (!overlay && first != "NEWXYPLOT" && first != "NEWPLOT") return;
  std::string logText;
  int target = 0;
  int before = CurrentPlotNumber;
  if (overlay) {
    const std::string token = tokens.Next();
    const auto n = Whole(token);
    // Number 0 means the current plot. A word that is no whole number becomes -1, which the range
    // test below refuses just like the number of a plot that does not exist.
    target = n && *n == 0 ? CurrentPlotNumber : n.value_or(-1);
    if (target < 1 || target > static_cast<int>(PlotList.size())) {
      StopWith(log, msg::PlotWindowNotCurrently, token);
      return;
    }
    CurrentPlotNumber = target;
    logText = "OVERLAYXYPlot " + std::to_string(target) + " ";
  } else {
    // The new plot is made and shown before the rest of the line is read, and its number is taken
    // from the size of the list, so CreatePlotRecord has to append. `before` keeps the earlier
    // current plot for the case that the line is refused.
    before = CurrentPlotNumber;
    CreatePlotRecord();
    target = static_cast<int>(PlotList.size());
    CurrentPlotNumber = target;
    ShowPlot(target, false);
    logText = "NEWXYPlot ";
  }
  // a new plot that a refused line leaves without its curve goes again: the line changes nothing
  struct TDropEmptyPlot {
    bool Overlay;
    int Target;
    int Current;  // the current plot before the line
    // Runs on each return below, so no refusal has to clean up by itself. The plot goes only if
    // this line made it, an error is pending, it is still the last one and it has no curve. With
    // two plots and plot 1 current, a refused NEWXYPLOT removes plot 3 and makes plot 1 current
    // again.
    ~TDropEmptyPlot() {
      if (Overlay || ErrorNumber == 0 || Target != static_cast<int>(PlotList.size())) return;
      if (!PlotList[static_cast<std::size_t>(Target - 1)].Curves.empty()) return;
      // The number is saved around the removal, so that whatever DisposePlot or the window does to
      // ErrorNumber, the reason for the refusal is still pending afterwards.
      const std::int32_t error = ErrorNumber;
      if (plots::DisposePlot(PlotList, Target)) CurrentNeighbours().Plots->PlotDeleted(Target);
      CurrentPlotNumber = Current;
      ErrorNumber = error;
    }
  } dropEmptyPlot{overlay, target, before};
  TPlotMacroCurve curve;
  curve.Overlay = overlay;
  std::int32_t tableNumber = 1;
  bool rowsSet = false, xSet = false, ySet = false;
  // Looks at curve.TableKind when it is called, not when it is defined, so the count follows a
  // TABLE word read in between.
  const auto rowsOfKind = [&curve] { return TableRows[static_cast<std::size_t>(curve.TableKind)]; };
  std::optional<std::pair<std::int32_t, std::int32_t>> askedRows;
  const auto finish = [&] {
    if (log.Line) log.Line(logText);
  };
  // a word the line does not know, or a value it cannot take, draws nothing: the line says what is wrong
  const auto refuse = [&](const std::string& text) {
    StopWithText(log, text + "; nothing was drawn: " + upperLine);
    finish();
  };
  // The first error ends the reading, and one already pending on entry lets no word be read. X and
  // Y are looked up in the table kind known at that moment, so TABLE belongs before them, while a
  // row range may stand on either side of TABLE.
  while (!tokens.Done() && ErrorNumber == 0) {
    const std::string token = tokens.Next();
    if (token == "TABLE") {
      const std::string word = tokens.Next();
      // The table number is what follows the first letters: PAR2 gives 2 and LOOK3 gives 3, but
      // LOOKUP3 leaves "UP3" and is refused.
      const auto numberAfter = [&word](std::size_t letters) { return Whole(word.substr(letters)); };
      if (word.starts_with("PAR") || word.starts_with("LOOK")) {
        const std::size_t letters = word.starts_with("PAR") ? 3 : 4;
        const auto n = numberAfter(letters);
        if (!n) {
          StopWithText(log, "The table number of TABLE " + word + " is not a whole number: " + upperLine);
          finish();
          return;
        }
        curve.TableKind = letters == 3 ? TableParametric : TableLookup;
        tableNumber = *n;
      } else if (word.starts_with("ARR")) {
        curve.TableKind = TableArrays;
        tableNumber = 1;
      } else if (word.starts_with("INT")) {
        curve.TableKind = TableIntegral;
        // For an Integral table the number may be missing or be other text: INT and INTEGRAL both
        // mean table 1.
        tableNumber = numberAfter(3).value_or(1);
      } else {
        StopWith(log, msg::UnrecognizedPlotOption, upperLine);
        finish();
        return;
      }
      // A kind without a form is let through here and refused after the loop, where the same test
      // also covers a line that has no TABLE word.
      if (TableForm(curve.TableKind) != nullptr && !SelectTable(curve.TableKind, tableNumber)) {
        StopWith(log, msg::NotPlotBecauseTable, std::string(KindName(curve.TableKind)) + " " + std::to_string(tableNumber));
        finish();
        return;
      }
      // TABLE alone means all its rows. A range named anywhere in the line is kept apart in
      // askedRows and replaces these two values later.
      curve.FirstRow = 1;
      curve.LastRow = rowsOfKind();
      rowsSet = true;
      logText += "  TABLE=" + word;
    } else if (token == "X" || token == "Y") {
      const bool x = token == "X";
      const std::string name = tokens.Next();
      std::string columnName;
      const std::int32_t column = MacroPlotColumn(curve.TableKind, name, columnName, log);
      if (column == 0) {
        StopWith(log, msg::NotTable, name, KindName(curve.TableKind));
        finish();
        return;
      }
      (x ? curve.XColumn : curve.YColumn) = column;
      (x ? curve.XName : curve.YName) = columnName;
      (x ? xSet : ySet) = true;
      logText += "  " + token + "=" + name;
    } else if (token.find("..") != std::string::npos) {
      logText += " " + token;
      // In "5..12" the dots are found at position 1, so the ends are "5" and "12". If either is no
      // whole number, the break leaves the loop with the error pending, and the test after the
      // loop writes the log line and returns.
      const std::size_t dots = token.find("..");
      const auto a = Whole(token.substr(0, dots)), b = Whole(token.substr(dots + 2));
      if (!a || !b) {
        StopWith(log, msg::UnrecognizedPlotOption, "");
        break;
      }
      // checked against the table once the line is read (TABLE may follow the range)
      askedRows = {*a, *b};
      rowsSet = true;
      logText += "  " + token.substr(0, dots) + ".." + token.substr(dots + 2);
    } else if (token == "LINE" || token == "SYMBOL") {
      const std::string value = tokens.Next();
      logText += "  " + token + "=" + value;
      const auto n = Whole(value);
      if (!n || *n < INT16_MIN || *n > INT16_MAX) return refuse(first + " " + token + " needs a whole number, not '" + value + "'");
      (token == "LINE" ? curve.LineStyle : curve.Symbol) = static_cast<std::int16_t>(*n);
    } else if (token == "SYMBOLSIZE") {
      const std::string value = tokens.Next();
      const auto n = Whole(value);
      if (!n) return refuse(first + " SYMBOLSIZE needs a whole number, not '" + value + "'");
      // a size outside 4 to 18 leaves the symbol its size
      if (*n >= 4 && *n <= 18) curve.SymbolSize = static_cast<std::int16_t>(*n);
    } else if (token == "COLOR") {
      const std::string value = tokens.Next();
      logText += "  COLOR=" + value;
      const auto color = NamedColor(value);
      if (!color || *color < INT16_MIN || *color > INT16_MAX)
        return refuse(first + " COLOR needs a colour name or number, not '" + value + "'");
      curve.Color = static_cast<std::int16_t>(*color);
    } else if (token == "RIGHT") {
      // RIGHT takes effect for an overlay; on a new plot the word is accepted and the curve stays
      // off the right axis.
      curve.Right = overlay;
    } else if (token != "ROWS") {
      return refuse(first + " does not know '" + token + "' (it takes TABLE, X, Y, rows a..b, LINE, SYMBOL, "
                    "SYMBOLSIZE, COLOR and RIGHT)");
    }
  }
  if (ErrorNumber != 0) {
    finish();
    return;
  }
  if (TableForm(curve.TableKind) == nullptr) {
    StopWith(log, msg::NotPlotBecauseTable, KindName(curve.TableKind));
    finish();
    return;
  }
  if (!xSet || !ySet) {
    StopWithText(log, std::string("The plot line names no ") + (xSet ? "Y" : "X") + " column: " + upperLine);
    finish();
    return;
  }
  if (!rowsSet) {
    curve.FirstRow = 1;
    curve.LastRow = rowsOfKind();
  }
  // rows the table does not have are refused: a plot of fewer rows than the line names is not drawn
  if (askedRows) {
    // Both ends are tested against the table before their order is. With 20 rows, 5..25 is refused
    // for row 25 and 12..5 for its order, while 7..7 passes as a single row.
    const auto [a, b] = *askedRows;
    const std::int32_t rows = rowsOfKind();
    for (const std::int32_t row : {a, b}) {
      if (row < 1 || row > rows) {
        StopWith(log, msg::RowOutsideRangeTable, std::to_string(row), KindName(curve.TableKind));
        finish();
        return;
      }
    }
    if (b < a) {
      StopWithText(log, "The rows " + std::to_string(a) + ".." + std::to_string(b) +
                            " of the plot line are not a range (the last row comes before the first): " + upperLine);
      finish();
      return;
    }
    curve.FirstRow = a;
    curve.LastRow = b;
  }
  // a curve keeps its rows in 16-bit fields (the Plot Setup dialog's limit too)
  if (curve.LastRow > 32767) {
    StopWithText(log, "A plot line can take rows 1 to 32767 of a table: row " + std::to_string(curve.LastRow) +
                          " is beyond them.  Name rows up to 32767 (a..b): " + upperLine);
    finish();
    return;
  }
  // a plot line holds as many points as its record counts (the Plot Setup dialog's limit too)
  if (static_cast<std::int64_t>(curve.LastRow) - curve.FirstRow + 1 > 32767) {
    StopWithText(log, "A plot line holds at most 32767 points: rows " + std::to_string(curve.FirstRow) + ".." +
                          std::to_string(curve.LastRow) + " are more.  Name fewer rows (a..b): " + upperLine);
    finish();
    return;
  }
  // The record is looked up this late because the steps above work with the number alone. A curve
  // that could not be built still gets a ShowPlot, but is not brought to the front. The general
  // message is set only where AddMacroCurve left no error of its own, so that a more exact reason
  // is kept.
  TPlotRecord* plot = PlotAt(target);
  const bool built = plot != nullptr && plots::AddMacroCurve(curve, *plot);
  ShowPlot(target, built && MacroWindowRunning);
  if (!built && ErrorNumber == 0)
    StopWithText(log, "The plot line could not be built from the table: " + upperLine);
  finish();
}

namespace {

// What a MODIFYAXIS line after its axis word holds that the command cannot carry out ("" when nothing):
// a word it does not know, or a value it cannot take. The line is read whole before anything changes.
std::string ModifyAxisFault(TTokens tokens) {
  // The tokens come by value, so this check uses up a copy and MacroModifyAxis then reads the same
  // words again from the start. The two loops must take the same words with the same number of
  // values: a keyword added to one and not to the other is either refused or passed over.
  const auto onOff = [](const std::string& word, const std::string& value) -> std::string {
    if (value == "ON" || value == "OFF") return {};
    return "MODIFYAXIS " + word + " is ON or OFF, not '" + value + "'";
  };
  while (!tokens.Done()) {
    const std::string token = tokens.Next();
    if (token == "PLOT") {
      const std::string value = tokens.Next();
      const auto n = Whole(value);
      if (!n || *n < 1 || *n > static_cast<int>(PlotList.size())) return "PLOT " + value + " is not defined.";
    } else if (token == "MIN" || token == "MAX" || token == "INT") {
      const std::string value = tokens.Next();
      Extended number = 0;
      if (!PointNumber(value, number)) return "Illegal " + token + "=" + value;
    } else if (token == "GRIDS" || token == "SHOWSCALE") {
      if (std::string fault = onOff(token, tokens.Next()); !fault.empty()) return fault;
    } else if (token == "SIZE") {
      const std::string value = tokens.Next();
      const auto n = Whole(value);
      if (!n || *n < 1 || *n > INT16_MAX) return "MODIFYAXIS SIZE needs a whole number from 1 to 32767, not '" + value + "'";
    } else if (token == "COLOR") {
      const std::string value = tokens.Next();
      const auto color = NamedColor(value);
      if (!color || *color < INT16_MIN || *color > INT16_MAX)
        return "MODIFYAXIS COLOR needs a colour name or number, not '" + value + "'";
    } else if (token == "FORMAT") {
      const std::string value = tokens.Next();
      const bool letter = !value.empty() && (value.front() == 'A' || value.front() == 'E' || value.front() == 'F');
      // A letter alone counts as 0 digits here just to pass the check; the default of 3 is set
      // when the line is carried out. "F2" passes, "F2X" and "F-1" do not.
      const auto digits = value.size() > 1 ? Whole(value.substr(1)) : std::optional<std::int32_t>(0);
      if (!letter || !digits || *digits < 0 || *digits > INT16_MAX)
        return "MODIFYAXIS FORMAT needs A, E or F with a digit count or without one, not '" + value + "'";
    } else if (token == "STYLE") {
      const std::string value = tokens.Next();
      if (value != "NONE" && value != "BOLD" && value != "ITALIC" && value != "BOLDITALIC")
        return "MODIFYAXIS STYLE is NONE, BOLD, ITALIC or BOLDITALIC, not '" + value + "'";
    } else if (token != "AUTOSCALE" && token != "GRIDLINES" && token != "LINEAR" && token != "LOG" &&
               token != "TICKS239") {
      return "MODIFYAXIS does not know '" + token + "' (it takes PLOT, AUTOSCALE, MIN, MAX, INT, GRIDS, GRIDLINES, "
             "SHOWSCALE, LINEAR, LOG, TICKS239, SIZE, COLOR, FORMAT and STYLE)";
    }
  }
  return {};
}

}  // namespace

// Works in two steps. AUTOSCALE, SIZE, COLOR and STYLE belong to the axis of a plot and are stored
// as soon as they are read, in the plot named so far, so PLOT goes before them. The other settings
// belong to curves: they are collected in flags and applied after the loop, so that they do not
// depend on the order of the words.
void MacroModifyAxis(const std::string& upperLine, const TPlotMacroLog& log) {
  TTokens tokens(upperLine);
  const std::string first = tokens.Next();
  if (first.find("MODIFYAX") == std::string::npos) return;
  const std::string axisWord = tokens.Next();
  // The number is also the index into the per-axis arrays of the plot's settings: 1 is X, 2 the
  // first Y axis and 3 the second.
  const int axis = axisWord == "X" ? 1 : axisWord == "Y" ? 2 : axisWord == "Y2" ? 3 : 0;
  if (axis == 0) {
    log.LogError("Unrecognized AXIS=" + axisWord);
    return;
  }
  if (const std::string fault = ModifyAxisFault(tokens); !fault.empty()) {
    log.LogError(fault + "; nothing was changed: " + upperLine);
    return;
  }
  int plotNumber = CurrentPlotNumber;
  bool setMin = false, setMax = false, setInt = false, setGrid = false, grid = false, hideScale = false;
  bool linear = false, logScale = false, ticks = false, setFormat = false;
  Extended min = 0, max = 0, interval = 0;
  std::uint8_t style = 3;
  std::int16_t digits = 3;
  // Looks the plot up anew on each call, because a PLOT word changes plotNumber on the way.
  // Without a valid current plot it gives nullptr: the settings are then skipped, and the test
  // after the loop reports the missing plot.
  const auto plot = [&]() -> TPlotRecord* {
    return plotNumber >= 1 && plotNumber <= static_cast<int>(PlotList.size()) ? &PlotList[static_cast<std::size_t>(plotNumber - 1)] : nullptr;
  };
  while (!tokens.Done()) {
    const std::string token = tokens.Next();
    if (token == "PLOT") {
      const std::string value = tokens.Next();
      const auto n = Whole(value);
      if (!n || *n < 1 || *n > static_cast<int>(PlotList.size())) {
        log.LogError("PLOT " + value + " is not defined.");
        return;
      }
      plotNumber = *n;
      CurrentPlotNumber = plotNumber;
      ShowPlot(plotNumber, false);
    } else if (token == "AUTOSCALE") {
      if (TPlotRecord* p = plot()) p->Settings.AutoScale[static_cast<std::size_t>(axis)] = 1;
    } else if (token == "MIN" || token == "MAX" || token == "INT") {
      const std::string value = tokens.Next();
      Extended number = 0;
      if (!PointNumber(value, number)) {
        log.LogError("Illegal " + token + "=" + value);
        return;
      }
      if (token == "MIN") min = number, setMin = true;
      else if (token == "MAX") max = number, setMax = true;
      else interval = number, setInt = true;
    } else if (token == "GRIDS") {
      setGrid = true;
      grid = tokens.Next() == "ON";
    } else if (token == "GRIDLINES") {
      // the form the Modify Axis dialog records for grid lines
      setGrid = true;
      grid = true;
    } else if (token == "SHOWSCALE") {
      hideScale = tokens.Next() != "ON";
    } else if (token == "LINEAR") {
      linear = true;
    } else if (token == "LOG") {
      logScale = true;
    } else if (token == "TICKS239") {
      // TICKS239 counts only after LOG: "LOG TICKS239" turns the ticks on, while "TICKS239 LOG"
      // leaves them as they were.
      ticks = logScale;
    } else if (token == "SIZE") {
      const auto n = Whole(tokens.Next());
      if (n && *n > 0 && *n <= INT16_MAX)
        if (TPlotRecord* p = plot()) p->Settings.LabelSize[static_cast<std::size_t>(axis)] = static_cast<std::int16_t>(*n);
    } else if (token == "COLOR") {
      const std::int32_t color = ColorIndexOfName(tokens.Next());
      if (TPlotRecord* p = plot()) p->Settings.LabelColor[static_cast<std::size_t>(axis)] = static_cast<std::int16_t>(color);
    } else if (token == "FORMAT") {
      const std::string value = tokens.Next();
      setFormat = true;
      const char letter = value.empty() ? 'A' : value.front();
      // The letter becomes the style number kept in the curve: E is 0, F is 1 and A is 3; 2 is the
      // number that SHOWSCALE=OFF stores. "E4" gives style 0 with 4 digits, and "F" alone gives
      // style 1 with 3.
      style = letter == 'E' ? 0 : letter == 'F' ? 1 : 3;
      digits = 3;
      if (value.size() > 1) {
        const auto n = Whole(value.substr(1));
        if (n && *n >= 0 && *n <= INT16_MAX) digits = static_cast<std::int16_t>(*n);
      }
    } else if (token == "STYLE") {
      const std::string value = tokens.Next();
      const bool known = value == "NONE" || value == "BOLD" || value == "ITALIC" || value == "BOLDITALIC";
      if (known)
        if (TPlotRecord* p = plot())
          p->Settings.LabelStyle[static_cast<std::size_t>(axis)] = static_cast<std::int16_t>(
              PackFontStyle(value == "BOLD" || value == "BOLDITALIC", value == "ITALIC" || value == "BOLDITALIC", false));
    }
  }
  TPlotRecord* p = plot();
  if (p == nullptr) {
    log.LogError("PLOT " + std::to_string(plotNumber) + " is not defined.");
    return;
  }
  // Read after the loop, so an AUTOSCALE in this line counts as well as one set earlier. With it
  // on, the values go to the plot's curves whichever Y axis they use; with it off, a Y line
  // reaches just the curves of its own axis. An X line reaches each curve in both cases.
  const bool autoScale = p->Settings.AutoScale[static_cast<std::size_t>(axis)] != 0;
  for (TPlotCurve& c : p->Curves) {
    const bool belongs = axis == 1 || (axis == 2 && c.YAxis != 2) || (axis == 3 && c.YAxis == 2);
    if (!belongs && !autoScale) continue;
    const bool x = axis == 1;
    // References, so that the interval step below works with the limits this line has just stored,
    // or with the curve's old ones where the line gives none.
    Extended& cMin = x ? c.XMin : c.YMin;
    Extended& cMax = x ? c.XMax : c.YMax;
    if (setMin) cMin = min;
    if (setMax) cMax = max;
    // The count follows from the limits, so it has to come after them: MIN=0 MAX=100 INT=20 gives
    // 5 intervals, and INT=30 gives 3, rounded from 3.33. An interval of 0 or less is passed over,
    // which also keeps the division away from zero.
    if (setInt && interval > 0) {
      (x ? c.XIntervalCount : c.YIntervalCount) = static_cast<std::int16_t>(std::lround(static_cast<double>((cMax - cMin) / interval)));
      (x ? c.XInterval : c.YInterval) = interval;
    }
    if (setGrid) (x ? c.XGrid : c.YGrid) = grid ? 1 : 0;
    if (linear) (x ? c.XLog : c.YLog) = 0;
    if (logScale) (x ? c.XLog : c.YLog) = 1;
    if (ticks) (x ? c.XLogEveryDigit : c.YLogEveryDigit) = 1;
    // This comes before the format on purpose of the result: both write the same style field, so a
    // line with SHOWSCALE=OFF and FORMAT ends with the style of FORMAT.
    if (hideScale) (x ? c.XStyle : c.YStyle) = 2;
    if (setFormat) {
      (x ? c.XStyle : c.YStyle) = style;
      (x ? c.XDigits : c.YDigits) = digits;
    }
  }
  ProblemUnchanged = false;
  if (log.Line) log.Line(upperLine);
  ShowPlot(plotNumber, false);
}

void MacroModifyPlot(const std::string& upperLine, const TPlotMacroLog& log) {
  TTokens tokens(upperLine);
  if (tokens.Next() != "MODIFYPLOT") return;
  int plotNumber = CurrentPlotNumber;
  const std::string& rest = tokens.Rest();
  // Looks at the first character without taking the word. A digit means a plot number, as in
  // "MODIFYPLOT 2 WIDTH=10 CM"; anything else is left for the loop, and the current plot is meant.
  const std::size_t start = rest.find_first_not_of(' ');
  if (start != std::string::npos && DigitChars.find(rest[start]) != std::string::npos) {
    const std::string value = tokens.Next();
    const auto n = Whole(value);
    if (!n || *n < 1 || *n > static_cast<int>(PlotList.size())) {
      log.LogError("PLOT " + value + " is not defined");
      return;
    }
    plotNumber = *n;
    CurrentPlotNumber = plotNumber;
  }
  if (plotNumber < 1 || plotNumber > static_cast<int>(PlotList.size())) {
    log.LogError("PLOT " + std::to_string(plotNumber) + " is not defined");
    return;
  }
  bool widthSet = false, heightSet = false;
  Extended width = 0, height = 0;
  bool widthCm = true, heightCm = true;
  while (!tokens.Done()) {
    const std::string token = tokens.Next();
    if (token != "WIDTH" && token != "HEIGHT") {
      log.LogError("MODIFYPLOT does not know '" + token + "' (it takes WIDTH and HEIGHT, each with its size and CM "
                   "or IN); nothing was changed: " + upperLine);
      return;
    }
    const bool w = token == "WIDTH";
    const std::string value = tokens.Next();
    Extended number = 0;
    if (!PointNumber(value, number)) {
      log.LogError(std::string(w ? "Unrecognized Width " : "Unrecognized Height ") + value);
      return;
    }
    // the unit word, when one follows (a size without one is in inches); the next item is never taken for it
    TTokens peek = tokens;
    const std::string unit = peek.Next();
    const bool cm = unit == "CM";
    if (cm || unit == "IN" || unit == "INCH" || unit == "INCHES") tokens = peek;
    (w ? width : height) = number;
    (w ? widthCm : heightCm) = cm;
    (w ? widthSet : heightSet) = true;
  }
  if (!widthSet && !heightSet) {
    log.LogError("MODIFYPLOT names nothing to change (WIDTH or HEIGHT): " + upperLine);
    return;
  }
  TPlotRecord& plot = PlotList[static_cast<std::size_t>(plotNumber - 1)];
  const int ppi = plots::LayoutPixelsPerInch;
  // A size far beyond any frame edge is kept far beyond it (refused below), never rounded past a whole number.
  const auto pixels = [=](Extended value, bool cm) -> std::int64_t {
    // Centimetres become inches first, then both are scaled by 0.875 and by the pixels per inch: 8
    // inches and 20.32 cm both give 7 times ppi.
    const Extended exact = (cm ? value * 0.875L / 2.54L : value * 0.875L) * ppi;
    // Rounding a value beyond the integer range has no defined result, so a huge size becomes 2 to
    // the power 40 with its sign. That fits 64 bits even after the frame's edge is added, and the
    // range test below then refuses it.
    if (!(exact > -1.0E9L && exact < 1.0E9L)) return exact < 0 ? -(std::int64_t{1} << 40) : std::int64_t{1} << 40;
    return std::llround(exact);
  };
  const TPackedRect f = plot.Settings.Frame;
  // A size the line does not give stays as it is.
  const std::int64_t right = widthSet ? f.Left + pixels(width, widthCm) : f.Right;
  // The left and top edges stay where they are, and the size moves the right and bottom ones. The
  // sums stay in 64 bits until the test below has passed, so the casts to 32 bits lose nothing. A
  // negative size puts an edge before its opposite one and is refused there.
  const std::int64_t bottom = heightSet ? f.Top + pixels(height, heightCm) : f.Bottom;
  if (right > INT16_MAX || bottom > INT16_MAX || right < f.Left || bottom < f.Top) {
    log.LogError("The plot size is out of range: " + upperLine);
    return;
  }
  plots::ResizeFrame(plot, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom), false);
  ProblemUnchanged = false;
  if (log.Line) log.Line(upperLine);
  ShowPlot(plotNumber, false);
}

void MacroDeletePlot(const std::string& upperLine, const TPlotMacroLog& log) {
  const std::size_t at = upperLine.find("DELETEPLOT");
  std::string rest = at == std::string::npos ? std::string() : upperLine.substr(at + 10);
  std::string token;
  SplitFirstWord(rest, token);
  if (token.size() > 30) token.resize(30);
  int n = CurrentPlotNumber;
  if (!token.empty()) {
    const auto number = Whole(token);
    if (!number) {
      // Deleting the current plot for a mistyped number would lose it: the line is refused.
      RateLimitedBeep();
      log.LogError("DELETEPLOT " + token + ": the plot number is not a whole number.");
      return;
    }
    // A missing number and 0 both mean the current plot, so n keeps the value it started with.
    if (*number != 0) n = *number;
  }
  if (rest.find_first_not_of(" \t") != std::string::npos) {
    std::string word;
    SplitFirstWord(rest, word);
    log.LogError("DELETEPLOT does not know '" + word + "' (it takes a plot number); nothing was deleted: " + upperLine);
    return;
  }
  if (n < 1 || n > static_cast<int>(PlotList.size())) {
    if (log.LogError) log.LogError("DELETEPLOT " + std::to_string(n) + ": there is no such plot; nothing was deleted.");
    return;
  }
  // The window hears of the deletion after DisposePlot has succeeded. If it fails, neither the
  // window nor ProblemUnchanged is touched.
  if (!plots::DisposePlot(PlotList, n)) return;
  ProblemUnchanged = false;
  CurrentNeighbours().Plots->PlotDeleted(n);
}

namespace {

// The words of a PROPPLOT line: a word ends at a blank ("=" counts as one); a value must be followed by
// one.
class TWords {
 public:
  // Unlike TTokens, this reader can tell whether a word was closed by a blank or by the end of the
  // line. In "300 400" the first word reports a blank after it and the second does not. At the end
  // of the text Next returns an empty word, which the callers take as "nothing more".
  explicit TWords(std::string text) : rest_(std::move(text)) {
    for (char& c : rest_)
      if (c == '=' || c == '\t') c = ' ';
  }
  // The next word; `blankAfter` tells whether a blank followed it.
  std::string Next(bool* blankAfter = nullptr) {
    rest_.erase(0, std::min(rest_.find_first_not_of(' '), rest_.size()));
    const std::size_t end = rest_.find(' ');
    std::string word = rest_.substr(0, end);
    if (blankAfter != nullptr) *blankAfter = end != std::string::npos;
    rest_.erase(0, end == std::string::npos ? rest_.size() : end);
    return word;
  }
  bool Done() const { return rest_.find_first_not_of(' ') == std::string::npos; }

 private:
  std::string rest_;
};

// The text of the error pending in ErrorNumber.
std::string PendingErrorText() {
  if (ErrorNumber == msg::TextInMessageText) return MessageText;
  return MessageTextOf(ErrorNumber);
}

}  // namespace

// The items stand in a fixed order: substance, diagram, a count with its first-family values, a
// count with its second-family values, then the options. "PROPPLOT WATER TS 2 100 200 0 DOQLINES"
// has two values in the first family, none in the second, and quality lines. The words are checked
// before the dialog's remembered state is touched; a failure is reported through LogError, with
// ErrorNumber put back to 0 where the property routines left one.
void MacroPropertyPlot(const std::string& upperLine, const TPlotMacroLog& log) {
  if (!upperLine.starts_with("PROPPLOT")) return;
  TWords words(upperLine.substr(8));
  std::string logText = "PROPPLOT ";
  const auto refuse = [&](const std::string& why) {
    if (log.Line) log.Line(logText);
    if (log.LogError) log.LogError("PROPPLOT draws nothing: " + why);
  };
  const std::string substance = words.Next();
  const std::string type = words.Next();
  static const std::pair<const char*, std::uint8_t> types[] = {{"TS", PlotTs}, {"TV", PlotTv}, {"PV", PlotPv},
                                                               {"PH", PlotPh}, {"HS", PlotHs}, {"TH", PlotTh},
                                                               {"PSY", PlotPsychrometric}};
  std::optional<std::uint8_t> plotKind;
  for (const auto& [word, kind] : types)
    if (type == word) plotKind = kind;
  logText += type + " ";
  if (!plotKind) return refuse("\"" + type + "\" is not a diagram (TS, TV, PV, PH, HS, TH or PSY).");
  std::int32_t row = 0, rank = 0;
  // Two numbers are kept for the substance: `row` is its place in SubstanceTable and gives the
  // name, `rank` its place in the order that SubstanceRowOfRank follows and gives the dialog's
  // selection. Row 0 stands for "not found" and keeps the loop going; substances whose plot class
  // is 0 are passed over.
  for (std::int32_t n = 1; n <= SubstanceCount && row == 0; ++n) {
    const std::int32_t r = SubstanceRowOfRank(n);
    if (PropertyPlotClass(r) != 0 && UpperCase1252(SubstanceTable[static_cast<std::size_t>(r)].Name) == substance) {
      row = r;
      rank = n;
    }
  }
  if (row == 0) return refuse("\"" + substance + "\" is not a substance of the property routines.");

  // The two families of line values, in the boxes from the first on.
  std::array<std::vector<std::string>, 2> values;
  for (std::size_t family = 0; family < 2; ++family) {
    // A missing count is not taken as 0: the next word is then read as the count and refused if it
    // is no number. The limit of 6 also bounds the indexes written into the line boxes further
    // down.
    const std::string countText = words.Next();
    const auto count = Whole(countText);
    if (!count || *count < 0 || *count > 6)
      return refuse("the number of " + std::string(family == 0 ? "first" : "second") +
                    "-family lines \"" + countText + "\" is not a whole number from 0 to 6.");
    logText += std::to_string(*count) + " ";
    for (std::int32_t i = 0; i < *count; ++i) {
      bool blank = false;
      const std::string value = words.Next(&blank);
      if (value.empty() || !blank)
        return refuse(value.empty() ? "the line holds fewer values than its count says."
                                    : "the value " + value + " at the end of the line is not followed by a blank.");
      values[family].push_back(value.substr(0, 30));
      logText += values[family].back() + " ";
    }
  }
  bool quality = false, mollier = false;
  std::string pressure;
  if (*plotKind == PlotPsychrometric) {
    std::string word = words.Next();
    // P comes before MOLLIER when both are given. Next returns an empty word at the end of the
    // line, so each test falls through when its item is missing, and whatever word is left over at
    // the end is refused.
    if (word == "P") {
      pressure = words.Next();
      if (pressure.empty()) return refuse("P is not followed by the pressure.");
      word = words.Next();
    }
    if (word.find("MOLLIER") != std::string::npos) {
      mollier = true;
      word = words.Next();
    }
    if (!word.empty()) return refuse("\"" + word + "\" is not an item of a psychrometric chart (P or MOLLIER).");
  } else {
    const std::string word = words.Next();
    quality = word == "DOQLINES";
    if (quality) logText += "DOQLines";
    if (!words.Done()) return refuse("\"" + words.Next() + "\" follows the last item of the line.");
  }
  if (log.Line) log.Line(logText);

  // The dialog's remembered state, filled from the line; then the dialog's own steps.
  PropPlotType = *plotKind;
  PropPlotSelection = rank - 1;
  if (*plotKind != PlotPsychrometric) PropPlotQualityLines = quality;
  // The switches are cleared first, so lines left on by an earlier use are not drawn again. Texts
  // in boxes the line does not fill stay there, switched off. The first family fills its array
  // from index 0, the second from index 1.
  PropPlotLines1On.fill(0);
  PropPlotLines2On.fill(0);
  for (std::size_t i = 0; i < values[0].size(); ++i) {
    PropPlotLines1[i] = values[0][i];
    PropPlotLines1On[i] = 1;
  }
  for (std::size_t i = 0; i < values[1].size(); ++i) {
    PropPlotLines2[i + 1] = values[1][i];
    PropPlotLines2On[i + 1] = 1;
  }
  TPropertyPlotForm form;
  const std::string name = SubstanceTable[static_cast<std::size_t>(row)].Name;
  if (!ActivatePropertyPlotForm(form)) {
    // The text has to be fetched before ErrorNumber is cleared, since PendingErrorText finds it
    // through that number. Clearing it keeps a failed property routine from staying pending as an
    // error that stops the run.
    const std::string why = HasError() ? PendingErrorText() : std::string("its property routines fail.");
    ErrorNumber = 0;
    return log.LogError("PROPPLOT draws nothing: the property routines of " + name + " cannot be used: " + why);
  }
  // Set after the form has been activated, so that nothing activation puts into the form replaces
  // what the line says. A line without P leaves the form's own pressure.
  form.Mollier = mollier;
  if (!pressure.empty()) form.PressureText = pressure;
  const TPropertyPlotReading reading = ReadPropertyPlotForm(form);
  if (!reading.Ok) {
    // The three named fields are tested first; the other numbers stand for line boxes. From 11 on
    // they belong to the second family and below that to the first, so 12 is SecondTexts[1] and 3
    // is FirstTexts[2].
    const std::int32_t f = reading.RefusedField;
    const std::string text = f == PropertyFieldPressure ? form.PressureText
                             : f == PropertyFieldTLow   ? form.TLowText
                             : f == PropertyFieldTHigh  ? form.THighText
                             : f >= 11                  ? form.SecondTexts[static_cast<std::size_t>(f - 11)]
                                                        : form.FirstTexts[static_cast<std::size_t>(f - 1)];
    // The upper temperature can be refused although it is a number, namely when it is not above
    // the lower one. ParseReal tells the two cases apart, so that the message gives the right
    // reason.
    bool number = false;
    ParseReal(text, number);
    return log.LogError(f == PropertyFieldTHigh && number
                            ? "PROPPLOT draws nothing: the upper temperature " + text +
                                  " is not above the lower one."
                            : "PROPPLOT draws nothing: " + text + " is not a number.");
  }
  TPropertyPlotResult result = BuildPropertyPlot(reading.Choice);
  // The box numbers count from 1 and the form's array from 0. The boxes are switched off before
  // the form is remembered, so the remembered form shows them off too.
  for (std::int32_t box : result.UncheckedSecond) form.SecondOn[static_cast<std::size_t>(box - 1)] = false;
  if (result.ObjectFailed) {
    const std::string why = HasError() ? PendingErrorText() : std::string("no such diagram is drawn for it.");
    ErrorNumber = 0;
    return log.LogError("PROPPLOT draws nothing for " + name + ": " + why);
  }
  // Two cases end without a plot. If lines were asked for, the routines gave no points and the
  // form is not remembered; if none were asked for, the line is reported but the form is
  // remembered all the same.
  if (!result.Made) {
    if (result.LinesAsked > 0)
      return log.LogError("PROPPLOT draws nothing for " + name +
                          ": the property routines returned no points for the lines asked for.");
    if (log.LogError) log.LogError("PROPPLOT: no line was asked for; no plot was made.");
    RememberPropertyPlotForm(form);
    return;
  }
  // Built before the plot is moved into PlotList, because `result` no longer holds a usable plot
  // after the move. The new plot is the last in the list, so its number is the new size, and
  // PlotCount and CurrentPlotNumber are set to it before the window is asked to show it.
  const std::string undrawn = UndrawnPropertyPlotLinesMessage(result, form, name);
  PlotList.push_back(std::move(result.Plot));
  PlotCount = static_cast<std::int32_t>(PlotList.size());
  CurrentPlotNumber = PlotCount;
  ProblemUnchanged = false;
  RememberPropertyPlotForm(form);
  ShowPlot(CurrentPlotNumber, true);
  // the plot made stays; the lines it could not draw are a failure of the line all the same
  if (!undrawn.empty() && log.LogError) log.LogError("PROPPLOT: " + undrawn);
}

}  // namespace qor::commands
