/*
 * Carries out statements that begin with "$" while the text is compiled. ParseDirective matches
 * the start of the keyword and passes the trimmed statement to a handler, which changes
 * preferences, tables or the compile state at once, or queues a request in state.Requests for
 * later. Failures mostly travel through the shared ErrorNumber and not through return values, so
 * callers have to test HasError afterwards. The array helpers build on each other in the same way:
 * ForEachArrayElement gets its bounds from ParseArrayRange, which reads each index with
 * ArrayIndexValue, and an error set further down ends the work above it.
 */
#include "compiler/directives.h"

#include <cmath>
#include <optional>

#include "compiler/compile_state.h"
#include "compiler/import_values.h"
#include "compiler/statement_hooks.h"
#include "compiler/variable_table.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/variable_lookup.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Preference bytes that only directives and the Preferences dialog write.
constexpr std::size_t PrefUseArraysWindow = 14;
constexpr std::size_t PrefShowRoutineValues = 15;
constexpr std::size_t PrefTabWidth = 164;

const char* const LookupFileFilter =
    "QOR Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|CSV data files (*.CSV)|*.CSV|All types (*.*)|*.*";

// ON or OFF after the first blank, blanks removed; anything else (or no blank) is no answer.
std::optional<bool> OnOff(const std::string& text) {
  // Only the text after the first blank counts, and its blanks are dropped before the comparison:
  // "$Warnings  on " gives ON, while "$Warnings on off" becomes "ONOFF" and is no answer.
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  std::string argument = UpperText(text.substr(blank + 1));
  RemoveBlanks(argument);
  if (argument == "ON") return true;
  if (argument == "OFF") return false;
  return std::nullopt;
}

// The argument of a directive that takes ON or OFF. Anything else (another word, a word more, or none) is
// a syntax error of the directive, named as typed: the directive would otherwise change nothing without a
// word, and the problem fail elsewhere.
std::optional<bool> OnOffArgument(const std::string& text) {
  const auto on = OnOff(text);
  // Without a blank, find gives npos and substr(0, npos) is the whole text, so a bare "$WARNINGS"
  // is still named in the message.
  if (!on) SetError(msg::SyntaxErrorDirective, TrimBlanks(text.substr(0, text.find(' '))));
  return on;
}

// Accepts a plain string variable such as "A$" and an element of a string array such as "A$[2]",
// whose last character is "]"; "A[2]" is refused.
bool IsStringVariableName(const std::string& name) {
  return !name.empty() && (name.back() == '$' || name.find("$[") != std::string::npos);
}

bool InsideRoutine(const TCompileState& state) { return state.CurrentRoutine > 0; }

// ---- UNITS ------------------------------------------------------------------------------------------

void UnitsDirective(const std::string& upper) {
  TUnitSettings& u = UnitSettings;
  std::size_t position = upper.find(' ');  // the rest of the keyword is the first word: it matches nothing
  // Words act one by one in text order, so of two words for the same setting the later wins. A
  // word that matches nothing is passed over without an error. With no blank in the statement the
  // loop does not run at all.
  while (position != std::string::npos) {
    const std::size_t start = upper.find_first_not_of(' ', position);
    if (start == std::string::npos) break;
    position = upper.find(' ', start);
    const std::string word = upper.substr(start, position == std::string::npos ? std::string::npos : position - start);
    const auto begins = [&word](const char* prefix) { return word.rfind(prefix, 0) == 0; };
    if (word == "SI") {
      u.UnitSystem = 0;
    } else if (begins("ENG")) {
      u.UnitSystem = 1;
    } else if (word == "MASS") {
      u.MolarUnits = 0;
    } else if (begins("MOL")) {
      u.MolarUnits = 1;
    } else if (begins("DEG")) {
      u.AngleUnit = 0;
    } else if (begins("RAD")) {
      u.AngleUnit = 1;
    } else if (word == "KPA" || word == "PSIA") {
      // KPA and PSIA store the same code, as do BAR and ATM, C and F, and K and R below. The code
      // alone therefore does not tell the unit; UnitSystem has to be read with it.
      u.PressureUnit = 0;
    } else if (word == "BAR" || word == "ATM") {
      u.PressureUnit = 1;
    } else if (word == "PA" && u.UnitSystem == 0) {
      // PA, MPA, J and KJ count only if the system is SI at this point of the text. Coming from
      // the other system, "SI PA" sets code 2, but "PA SI" leaves the pressure unit as it was
      // because PA is read first.
      u.PressureUnit = 2;
    } else if (word == "MPA" && u.UnitSystem == 0) {
      u.PressureUnit = 3;
    } else if (word == "C" || word == "F") {
      u.TemperatureUnit = 0;
    } else if (word == "K" || word == "R") {
      u.TemperatureUnit = 1;
    } else if (word == "J" && u.UnitSystem == 0) {
      u.EnergyUnit = 0;
    } else if (word == "KJ" && u.UnitSystem == 0) {
      u.EnergyUnit = 1;
    }
  }
  // Recomputed on every call, even when no angle word was given, so that the factor cannot drift
  // from AngleUnit. It turns an angle into radians: 180 degrees times the factor is pi, and
  // radians are multiplied by 1.
  u.AngleFactor = u.AngleUnit == 0 ? 3.14159265359L / 180.0L : 1.0L;
}

// ---- REFERENCE --------------------------------------------------------------------------------------

void ReferenceDirective(const std::string& text, TCompileState& state) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return;
  const std::string argument = TrimLeadingBlanks(text.substr(blank + 1));
  const std::size_t second = argument.find(' ');
  if (second == std::string::npos) {
    MessageHelpContext = 409;
    ErrorNumber = msg::UnrecognizedFormatREFERENCEDirective;
    return;
  }
  // The name is cut to 30 characters, and this cut upper-case form is also the key under which the
  // directive is recorded below.
  const std::string name = UpperText(argument.substr(0, second)).substr(0, 30);
  std::int32_t row = 0;
  // The search starts at row 1, which leaves row 0 free to mean "not found". The second bound
  // keeps the index inside the table whatever SubstanceCount holds.
  for (std::int32_t r = 1; r <= SubstanceCount && r < SubstanceTableRows && row == 0; ++r)
    if (UpperText(SubstanceTable[static_cast<std::size_t>(r)].Name) == name) row = r;
  if (row == 0) {
    MessageHelpContext = 360;
    SetError(msg::NotRecognizedSubstanceName, name);
    return;
  }
  TSubstanceInfo& substance = SubstanceTable[static_cast<std::size_t>(row)];
  // Only substances of Kind -2 let their reference state be changed; the check comes before the
  // code is read, so for any other kind this error is the one reported.
  if (substance.Kind != -2) {
    SetError(msg::ReferenceStateCannotChanged, substance.Name);
    return;
  }
  const std::string code = UpperText(TrimBlanks(argument.substr(second + 1)));
  std::int32_t value = -1;
  // ASH is matched as a prefix, so "ASHRAE" gives 2 as well, while the other three codes must
  // match exactly. The -1 set above survives when nothing matches and is the mark of an unknown
  // code.
  if (code == "DFT") value = 0;
  else if (code == "NBP") value = 1;
  else if (code.rfind("ASH", 0) == 0) value = 2;
  else if (code == "IIR") value = 3;
  if (value < 0) {
    SetError(msg::NotRecognizedReferenceDesignation, code);
    return;
  }
  substance.ReferenceState = static_cast<std::uint8_t>(value);
  // The records remember the code given for each name. Repeating the recorded code only confirms
  // it; another code, say 3 where 1 was recorded, or a name not recorded yet also asks for a
  // recompile, since the state in force before was a different one or not known here.
  for (TReferenceDirective& directive : state.Records->ReferenceDirectives)
    if (directive.Name == name) {
      if (directive.Code != value) state.RecompileAfterReset = true;
      directive.Code = value;
      directive.Confirmed = true;
      return;
    }
  state.Records->ReferenceDirectives.push_back(TReferenceDirective{name, value, true});
  state.RecompileAfterReset = true;
}

// ---- TABWIDTH ---------------------------------------------------------------------------------------

void TabWidthDirective(const std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return;
  const std::string argument = TrimBlanks(text.substr(blank + 1));
  // The unit is the last two characters, so "1.5cm" and "1.5 cm" read alike: the rest is trimmed
  // to "1.5". An argument shorter than two characters leaves both parts empty and fails below.
  const std::string unit = argument.size() >= 2 ? UpperText(argument.substr(argument.size() - 2)) : std::string();
  long double factor = 0;
  if (unit == "CM") factor = 0.3937007874L;
  if (unit == "IN") factor = 1;
  std::string number = argument.size() >= 2 ? TrimBlanks(argument.substr(0, argument.size() - 2)) : std::string();
  if (DecimalSeparator == ',')
    if (const std::size_t comma = number.find(','); comma != std::string::npos) number[comma] = '.';
  Extended value = 0;
  // Any other unit has no factor: that is a syntax error of the directive as much as a bad number.
  bool ok = factor > 0 && !number.empty();
  if (ok) {
    // A decimal comma was turned into a point above, so the separator is set to a point just for
    // ParseReal. It is shared by the whole program and must be put back before anything else reads
    // or writes numbers.
    const char saved = DecimalSeparator;
    DecimalSeparator = '.';
    value = ParseReal(number, ok);
    DecimalSeparator = saved;
  }
  // The width is kept in hundredths of a pixel. At 96 pixels per inch, "1 in" gives 1 * 96 * 100 =
  // 9600 and "1 cm" gives 3779.53, rounded to 3780. The limit of 32767 is what the 16-bit
  // preference can hold, about 3.41 inches at that resolution.
  const long double width = ok ? std::round(value * factor * ScreenPixelsPerInch * 100.0L) : 0;
  if (!ok || width < 0 || width > 32767) {
    // A bad width is reported in a message box and the old one stays; unlike the other handlers,
    // this one does not set ErrorNumber itself.
    MessageParams[1] = "TABWIDTH";
    ShowMessageBox(MessageTextOf(msg::SyntaxErrorDirective), MsgWarning, true);
    return;
  }
  const auto tabWidth = static_cast<std::int16_t>(width);
  // The editor is told only of a real change, so compiling the same text again does not set its
  // font information anew each time.
  if (Preferences.Word(PrefTabWidth) != tabWidth) {
    Preferences.SetWord(PrefTabWidth, tabWidth);
    if (TEquationEditor* editor = CurrentNeighbours().Editor) editor->SetFontInfo();
  }
}

// ---- SAVELOOKUP -------------------------------------------------------------------------------------

void SaveLookupDirective(const std::string& text, TCompileState& state) {
  if (InsideRoutine(state)) {
    SetError(msg::DirectivePlacedMainBody, "$SaveLookup");
    return;
  }
  TTableForm* form = TableForm(TableLookup);
  const std::size_t blank = text.find(' ');
  if (form == nullptr || blank == std::string::npos) {
    ErrorNumber = msg::ErrorEncounteredWhileTryingImplement;
    return;
  }
  std::string rest = TrimLeadingBlanks(text.substr(blank + 1));
  // One number holds either kind of table reference. Zero and above is a tab counted from 0, so
  // tab 3 is stored as 2; below zero is the negated index of a string variable, so variable 7 is
  // stored as -7. Variable indices start at 1, which keeps the two ranges apart.
  std::int32_t table = 0;
  if (!rest.empty() && rest[0] == '\'') {
    // A quoted name is taken up to its closing quote before anything is split at blanks, because
    // the name may contain blanks itself.
    const std::size_t close = rest.find('\'', 1);
    if (close == std::string::npos) {
      ErrorNumber = msg::ErrorEncounteredWhileTryingImplement;
      return;
    }
    const std::string name = rest.substr(1, close - 1);
    rest = TrimLeadingBlanks(rest.substr(close + 1));
    std::int32_t tab = 0;
    // Two quotes with nothing between them are accepted only when there is exactly one lookup
    // table, as only then is it clear which one is meant.
    if (name.empty() && TableCount(TableLookup) == 1) {
      table = 0;
    } else if (!name.empty() && form->ExistingName(name, tab)) {
      table = tab - 1;
    } else {
      SetError(msg::LookupTableNotExist, name);
      return;
    }
  } else {
    const std::size_t end = rest.find(' ');
    const std::string word = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : TrimLeadingBlanks(rest.substr(end + 1));
    std::int32_t index = 0;
    if (!word.empty() && word.back() == '$') index = FindOrAddVariable(word, state.StatementPosition, state);
    if (index <= 0) {
      // FindOrAddVariable may have set an error of its own; that one is kept, and the general
      // message is used only when there is none.
      if (!HasError()) SetError(msg::ProvidedSavelookupDirectiveEither, "Lookup table name", word);
      return;
    }
    table = -index;
  }
  std::string file = TrimBlanks(rest);
  if (!file.empty() && file[0] == '?') {
    // The question mark is stored together with the line count, for example "?12", and whatever
    // follows it in the statement is dropped. No dialog is opened here.
    file = "?" + std::to_string(state.CompileLineCount);
  } else if (!file.empty() && file[0] == '\'') {
    const std::size_t close = file.find('\'', 1);
    file = file.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    const std::size_t slash = file.find_last_of("/\\");
    const std::size_t dot = file.rfind('.');
    // A point counts as the start of an extension only after the last slash: "runs.1/data" becomes
    // "runs.1/data.LKT", while "data.csv" keeps its own extension and has it checked.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      file += ".LKT";
    } else {
      const std::string extension = UpperText(file.substr(dot));
      if (extension != ".LKT" && extension != ".TXT" && extension != ".CSV") {
        ErrorNumber = msg::FilenameSuppliedSavelookupDirective;
        return;
      }
    }
    // An empty quoted name has already become ".LKT" by now, so it is the leading point that gives
    // it away.
    if (file.empty() || file.front() == '.') {
      ErrorNumber = msg::ErrorEncounteredWhileTryingImplement;
      return;
    }
  } else if (!file.empty() && file.back() == '$') {
    // a string variable read when the tables are saved
  } else if (file.empty()) {
    ErrorNumber = msg::ErrorEncounteredWhileTryingImplement;
    return;
  } else {
    SetError(msg::FilenameProvidedEitherString, "$SaveLookup directive");
    return;
  }
  // Nothing is saved during the compile. The requests are queued in text order, each with its file
  // and its table number, and the flag tells that there are some.
  state.Requests.SaveLookupPending = true;
  state.Requests.SaveLookupDirectives.emplace_back(file, table);
}

// ---- OPENLOOKUP -------------------------------------------------------------------------------------

// Replaces the first " ?" of the statement's line (when the line has no "??") by the chosen name, so
// that the next compile does not ask again.
void WriteChosenNameIntoLine(const std::string& chosen, const TCompileState& state) {
  TEquationEditor* editor = CurrentNeighbours().Editor;
  // Text that was generated or comes from an include file has no line of its own in the editor, so
  // rewriting the line at StatementPosition would change some other statement.
  if (editor == nullptr || state.GeneratedStatement || state.CompilingInclude || state.CompileLineCount < 1) return;
  const std::int32_t line = editor->LineFromChar(state.StatementPosition);
  std::string source = editor->Line(line);
  const std::size_t mark = source.find(" ?");
  if (mark == std::string::npos || source.find("??") != std::string::npos) return;
  // Replacing from mark + 1 keeps the blank before the question mark. The quotes are needed
  // because the chosen path may contain blanks, at which the next compile would split it:
  // "$OpenLookup ? T$" becomes "$OpenLookup 'my data.lkt' T$".
  source.replace(mark + 1, 1, "'" + chosen + "'");
  editor->ReplaceLine(line, source);
  ProblemUnchanged = false;
}

void OpenLookupDirective(const std::string& text, TCompileState& state) {
  if (InsideRoutine(state)) {
    SetError(msg::DirectivePlacedMainBody, "$OpenLookup");
    return;
  }
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return;
  const std::string argument = TrimLeadingBlanks(text.substr(blank + 1));
  // The first blank outside single quotes splits the file from the target variable.
  bool quoted = false;
  std::size_t split = std::string::npos;
  for (std::size_t i = 0; i < argument.size() && split == std::string::npos; ++i) {
    if (argument[i] == '\'') quoted = !quoted;
    if (argument[i] == ' ' && !quoted) split = i;
  }
  std::string file = argument.substr(0, split);
  std::string target = split == std::string::npos ? std::string() : TrimBlanks(argument.substr(split + 1));
  // A target that is not a string variable name is dropped without an error: the file is still
  // opened, but no variable receives the table name.
  if (!IsStringVariableName(target)) target.clear();

  if (!file.empty() && file[0] == '?') {
    // While the diagram input is being updated no dialog may come up, so the directive does
    // nothing in that case.
    if (DiagramInputUpdate) return;
    TFileDialogRequest request{"Open Lookup File", LookupFileFilter, 1, "LKT", {}, false};
    const std::string chosen = FileDialogs().Choose(request);
    if (chosen.empty()) {
      ErrorNumber = msg::CalculationsCancelledUser;
      return;
    }
    const std::size_t slash = chosen.find_last_of("/\\");
    if (slash != std::string::npos) AddSearchDirectory(chosen.substr(0, slash));
    // Done before the file is looked for, so the choice stays in the text even if reading the file
    // fails later.
    WriteChosenNameIntoLine(chosen, state);
    file = chosen;
  } else if (!file.empty() && file[0] == '\'') {
    const std::size_t close = file.find('\'', 1);
    file = file.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else if (IsStringVariableName(file)) {
    // The variable is one of the main program's, also in a unit.
    TModuleRecord* saved = state.Unit;
    state.Unit = MainModule;
    const std::int32_t index = FindOrAddVariable(file, state.StatementPosition, state);
    const TVariableInfo* v = index > 0 ? MainModule->Variable(index) : nullptr;
    // The value of a string variable is a number under which GetStringValue finds the text. A
    // variable that has no value yet gives an empty file name.
    file = v != nullptr && v->Value != NoValue ? GetStringValue(std::lround(static_cast<double>(v->Value))) : std::string();
    // The unit is put back before the error test; otherwise the early return would leave the main
    // module as the current unit for the statements that follow.
    state.Unit = saved;
    if (HasError()) return;
  }
  // An empty name, such as that of a string variable without a value, ends the directive without
  // an error.
  if (file.empty()) return;

  TTableForm* form = TableForm(TableLookup);
  std::string tableName;
  // An argument equal to the form's TableTitle, ignoring case, means that table: no file is
  // searched for or read, and the title goes straight to the target variable.
  if (form != nullptr && UpperText(form->TableTitle) == UpperText(file)) {
    tableName = form->TableTitle;
  } else {
    std::string path;
    if (!FindFileOnPath(file, &path)) {
      // A silent run asks nothing: the missing file is the error, as for $INCLUDE and $IMPORT.
      if (state.Mode.Silent) {
        SetError(msg::FileNotFound, file);
        return;
      }
      MessageParams[1] = file;
      MessageText = MessageTextOf(msg::FileNotFoundWant);
      if (ShowMessageBox(MessageText, MsgWarnYesNo, true) != MrYes) {
        ErrorNumber = msg::CalculationsCancelledUser;
        return;
      }
      TFileDialogRequest request{"Open Lookup File",
                                 "Text files (.TXT)|*.TXT|QOR Lookup files (.LKT)|*.LKT|all files(*.*)|*.*", 1,
                                 "LKT", file, false};
      path = FileDialogs().Choose(request);
      if (path.empty()) {
        ErrorNumber = msg::CalculationsCancelledUser;
        return;
      }
      if (TEquationEditor* editor = CurrentNeighbours().Editor; editor != nullptr && !state.GeneratedStatement) {
        std::string body = editor->Text();
        // The search starts at the statement, so the same name earlier in the text is left alone.
        // The max keeps a negative position from turning into a huge unsigned offset. When the
        // name came from a string variable it may not occur in the text, and then no line is
        // changed.
        const std::size_t at = body.find(file, static_cast<std::size_t>(std::max(state.StatementPosition, 0)));
        if (at != std::string::npos) {
          const std::int32_t line = editor->LineFromChar(static_cast<std::int32_t>(at));
          std::string source = editor->Line(line);
          const std::size_t inLine = source.find(file);
          if (inLine != std::string::npos) {
            source.replace(inLine, file.size(), path);
            editor->ReplaceLine(line, source);
          }
        }
      }
      ProblemUnchanged = false;
    }
    // A table already read from that file stays while the file is unchanged.
    bool current = false;
    if (form != nullptr) {
      for (std::int32_t n = 1; n <= TableCount(TableLookup) && !current; ++n) {
        TTableRecord* record = form->Record(n);
        if (record == nullptr || record->SourcePath.empty() || record->SourcePath != path) continue;
        // The same path with another file date means the table is out of date: it is deleted and
        // the file is read again below. The loop must end there, because n and the count refer to
        // a list that has just changed.
        if (record->SourceDate == FileDateTime(path)) {
          tableName = record->Title;
          current = true;
        } else {
          form->DeleteSingleTable(n);
          break;
        }
      }
    }
    if (!current) {
      if (OpenLookupFileHook == nullptr) {
        MessageText = "Reading a lookup file into the Lookup table ($OpenLookup) is not available in this build.";
        ErrorNumber = msg::TextInMessageText;
        return;
      }
      const std::size_t slash = path.find_last_of("/\\");
      if (slash != std::string::npos) AddSearchDirectory(path.substr(0, slash));
      LeavePending(OpenLookupFileHook(path));
      if (HasError()) return;
      // The form is fetched again because it may have been null until the hook read the file.
      form = TableForm(TableLookup);
      if (form != nullptr) tableName = form->TableTitle;
    }
  }
  if (!target.empty() && NoError()) {
    // The variable is one of the main program's, also in a unit.
    TModuleRecord* saved = state.Unit;
    state.Unit = MainModule;
    const std::int32_t index = FindOrAddVariable(target, state.StatementPosition, state);
    if (TVariableInfo* v = index > 0 ? MainModule->Variable(index) : nullptr) {
      // Stores the name the way the file argument is read above, as the number of a stored string.
      // UnknownNo -1 is the mark of a known value that ArrayIndexValue tests for, and
      // RemoveUnknown takes the variable off the main module's unknowns, so it is not solved for.
      v->Value = static_cast<Extended>(StoreStringValue(tableName));
      v->UnknownNo = -1;
      v->IsString = 1;
      RemoveUnknown(*MainModule, index);
    }
    state.Unit = saved;
  }
}

// ---- COMPLEX and SUMROW ----------------------------------------------------------------------------

void ComplexDirective(bool on, TCompileState& state) {
  TReusableEquations& reusable = state.Records->ReusableEquations;
  // Must be read before the next line overwrites the preference, or a change would never be seen.
  const bool changed = Preferences.ComplexMode() != on;
  Preferences.SetComplexMode(on);
  if (MainModule != nullptr) MainModule->ComplexMode = on ? 1 : 0;
  if (!changed) return;
  // With no equation in the main module and no reusable records, nothing was translated in the old
  // mode, and the switch needs neither clearing nor a warning.
  const bool compiled = (MainModule != nullptr && MainModule->FirstEquation) || !reusable.Empty();
  if (!compiled) return;
  // Records of the previous compile were translated in the other mode: none may be reused.
  reusable.Clear();
  // With warnings switched off and nothing of this compile translated yet, the compile goes on in the
  // new mode without the warning. Equations already translated in the old mode still stop it.
  if (!Preferences.WarningsEnabled() && (MainModule == nullptr || !MainModule->FirstEquation)) return;
  MessageText = MessageTextOf(msg::ChangedComplexNumberMode);
  ErrorNumber = msg::WarningInMessageText;
  AbortRequested = true;
}

void SumRowDirective(bool on) {
  // Compared before the setting is overwritten, so that a repeated directive neither refills the
  // columns nor repaints the table.
  const bool changed = TableSumRow() != on;
  SetTableSumRow(on);
  TTableForm* form = TableForm(TableParametric);
  if (!changed || form == nullptr) return;
  form->SumRowShown = on ? 1 : 0;
  // Switching on fills the sum of every column, since the row is about to be shown; switching off
  // only hides it.
  if (on)
    for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) form->FillSumAvg(c->Number);
  form->Repaint();
}

}  // namespace

// ---- Argument parsers --------------------------------------------------------------------------------

std::string TakeListItem(std::string& list) {
  const std::size_t end = FindListSeparator(list);
  // FindListSeparator counts from 1, so the item has end - 1 characters and the rest starts at the
  // 0-based index end, just past the separator. With a comma as separator "a[1,2], b" gives end 7,
  // item "a[1,2]" and rest "b". The last item gives end = size + 1 and empties the list, which is
  // how a loop over the items knows it is done.
  std::string item = TrimBlanks(list.substr(0, end - 1));
  list = end <= list.size() ? TrimLeadingBlanks(list.substr(end)) : std::string();
  return item;
}

bool DirectiveFileName(const TModuleRecord* unit, std::string& file, const std::string& directive) {
  // The test for empty comes first because file[0] and back() need at least one character. A
  // quoted name ending in "$" is taken as a file name and not as a variable.
  if (file.empty() || file[0] == '\'' || file.back() != '$') {
    file = StripQuotes(file);
    return true;
  }
  const std::int32_t index = unit != nullptr ? LookupVariable(*unit, file) : 0;
  const TVariableInfo* v = index > 0 ? unit->Variable(index) : nullptr;
  if (v == nullptr) {
    SetError(msg::NotValidFilenameDirective, file, directive);
    return false;
  }
  // A variable that exists but has no value gives an empty name and still returns true, so the
  // caller has to deal with an empty file itself.
  file = v->Value == NoValue ? std::string() : GetStringValue(std::lround(static_cast<double>(v->Value)));
  return true;
}

std::size_t FindListSeparator(const std::string& text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') --depth;
    // Brackets are counted first, so the separators inside them are passed over: in "x[1,2],y" the
    // comma at position 4 is at depth 1, and the result is 7.
    if (depth == 0 && (text[i] == ArgumentSeparator || text[i] == ' ')) return i + 1;
  }
  return text.size() + 1;
}

std::int32_t ArrayIndexValue(const TModuleRecord* unit, const std::string& text) {
  const std::string item = TrimBlanks(text);
  if (item.empty()) {
    ErrorNumber = msg::ErrorEncounteredInterpretingArray;
    return 0;
  }
  if (IsDigitChar(item[0]) || item[0] == '-' || item[0] == '+') {
    std::int32_t value = 0;
    // The character test refuses "2.5" and "1e3" before ParseInteger sees them, so a written index
    // is a whole number or an error and is never rounded. Only the value of a variable is rounded,
    // below.
    bool ok = item.find_first_not_of("+-0123456789") == std::string::npos;
    if (ok) ParseInteger(item, value, ok);
    if (!ok) ErrorNumber = msg::ErrorEncounteredInterpretingArray;
    return ok ? value : 0;
  }
  const std::int32_t index = unit != nullptr ? LookupVariable(*unit, item) : 0;
  // An unknown name gives 0 without setting an error, so the caller cannot tell it from an index
  // that really is 0.
  if (index <= 0) return 0;
  const TVariableInfo* v = unit->Variable(index);
  // The value must be fixed already (UnknownNo -1). A variable still to be solved for has no
  // usable value during the compile, and the range needs its bounds now.
  if (v == nullptr || v->UnknownNo != -1 || v->Value == NoValue) {
    ErrorNumber = msg::ErrorEncounteredInterpretingArray;
    return 0;
  }
  return static_cast<std::int32_t>(std::lround(static_cast<double>(v->Value)));
}

void ParseArrayRange(const TModuleRecord* unit, const std::string& text, std::int32_t& dimensions, std::array<std::int32_t, 3>& low,
                     std::array<std::int32_t, 3>& high) {
  // The results are cleared first, so they hold nothing from an earlier call when an error ends
  // the parse early.
  dimensions = 0;
  low.fill(0);
  high.fill(0);
  std::string body = text;
  if (const std::size_t close = body.find(']'); close != std::string::npos) body.resize(close);
  if (body.find("..") == std::string::npos) {
    ErrorNumber = msg::SyntaxError;
    return;
  }
  std::size_t start = 0;
  // The <= matters for a trailing separator: "1..3," leaves start equal to the size, and one more
  // pass reads an empty range, which ArrayIndexValue reports as an error. Without one, end is the
  // size, start becomes size + 1 and the loop ends.
  while (start <= body.size() && !HasError()) {
    std::size_t end = body.find(ArgumentSeparator, start);
    if (end == std::string::npos) end = body.size();
    const std::string range = body.substr(start, end - start);
    const std::size_t dots = range.find("..");
    std::int32_t first = 0, last = 0;
    if (dots == std::string::npos) {
      // A dimension without ".." is a single index and is stored as a range of one: "1..3,2" gives
      // low 1, 2 and high 3, 2.
      first = last = ArrayIndexValue(unit, range);
    } else {
      first = ArrayIndexValue(unit, range.substr(0, dots));
      if (!HasError()) last = ArrayIndexValue(unit, range.substr(dots + 2));
    }
    // The arrays have three entries, so a fourth range is counted but not stored. The count still
    // rises, which lets ForEachArrayElement refuse the range.
    if (dimensions < 3) {
      low[static_cast<std::size_t>(dimensions)] = first;
      high[static_cast<std::size_t>(dimensions)] = last;
    }
    ++dimensions;
    start = end + 1;
  }
}

void ForEachArrayElement(const TModuleRecord* unit, const std::string& text,
                         const std::function<void(const std::string&)>& element, bool stopOnError) {
  const std::size_t open = text.find('[');
  if (open == std::string::npos) {
    ErrorNumber = msg::SyntaxError;
    return;
  }
  const std::string name = text.substr(0, open).substr(0, 30);
  std::int32_t dimensions = 0;
  std::array<std::int32_t, 3> low{}, high{};
  ParseArrayRange(unit, text.substr(open + 1), dimensions, low, high);
  if (HasError()) return;
  if (dimensions < 1 || dimensions > 3) {
    ErrorNumber = msg::ImplementationLimitThreeDimensional;
    return;
  }
  const std::string sep(1, ArgumentSeparator);
  // HasError is false when the loops begin, so an error seen here was left by the callback.
  // Without stopOnError the walk goes on, and the caller finds the error at the end.
  const auto stop = [stopOnError] { return stopOnError && HasError(); };
  // The last index runs fastest: "b[1..2,0..1]" gives b[1,0], b[1,1], b[2,0], b[2,1] with a comma
  // as separator. A low bound above its high bound, as in "a[3..1]", gives no element and no
  // error.
  for (std::int32_t i = low[0]; i <= high[0] && !stop(); ++i) {
    if (dimensions == 1) {
      element(name + "[" + std::to_string(i) + "]");
      continue;
    }
    for (std::int32_t j = low[1]; j <= high[1] && !stop(); ++j) {
      if (dimensions == 2) {
        element(name + "[" + std::to_string(i) + sep + std::to_string(j) + "]");
        continue;
      }
      for (std::int32_t k = low[2]; k <= high[2] && !stop(); ++k)
        element(name + "[" + std::to_string(i) + sep + std::to_string(j) + sep + std::to_string(k) + "]");
    }
  }
}

// ---- The directive parser --------------------------------------------------------------------------

void ParseDirective(std::string& statement, bool& handled, TCompileState& state) {
  // Set to true below as soon as a keyword is recognized, even if its handler then fails, so the
  // caller needs both this flag and the error state. It stays false for an ordinary statement and
  // for a "$" keyword not matched here.
  handled = false;
  if (const std::string_view head = TrimBlanksView(statement); head.empty() || head[0] != '$') return;
  const std::string text = TrimBlanks(statement);
  // The upper-case copy, without the "$", serves to match keywords; handlers that need names or
  // paths get the text as typed.
  const std::string upper = UpperText(text.substr(1));
  // Only the start of the keyword is compared, so WARN also accepts $WARNINGS and ARRAY also
  // accepts $ARRAYS. "CHECKUNITS" is not taken for "UNITS", because the match has to begin at the
  // first character.
  const auto is = [&upper](const char* keyword) { return upper.rfind(keyword, 0) == 0; };
  const auto afterKeyword = [&text](std::size_t keywordLength) { return TrimLeadingBlanks(text.substr(1 + keywordLength)); };

  if (is("WARN")) {
    handled = true;
    if (const auto on = OnOffArgument(text)) Preferences.SetWarningsEnabled(*on);
  } else if (is("REFERENCE")) {
    handled = true;
    ReferenceDirective(text, state);
  } else if (is("LOCAL")) {
    handled = true;
    if (const auto on = OnOffArgument(text)) Preferences.SetByte(PrefShowRoutineValues, *on ? 1 : 0);
  } else if (is("CHECKUNITS")) {
    handled = true;
    if (const auto on = OnOffArgument(text)) Preferences.SetAutoCheckUnits(*on);
  } else if (is("UNITS")) {
    handled = true;
    UnitsDirective(upper);
  } else if (is("PRIVATE")) {
    handled = true;
    // Inside a routine the mark goes to that routine, otherwise to the unit being compiled. Module
    // index 0 is left out, so outside a routine the directive has no effect there.
    if (state.CurrentRoutine > 0 && state.CurrentRoutine <= MaxRoutines) {
      if (TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(state.CurrentRoutine)].get()) routine->IsPrivate = 1;
    } else if (state.CurrentModuleIndex > 0 && static_cast<std::size_t>(state.CurrentModuleIndex) < ModuleList.size()) {
      if (TModuleRecord* unit = ModuleList[static_cast<std::size_t>(state.CurrentModuleIndex)].get()) unit->IsPrivate = 1;
    }
  } else if (is("TABWIDTH")) {
    handled = true;
    TabWidthDirective(text);
  } else if (is("SAVELOOK")) {
    handled = true;
    SaveLookupDirective(text, state);
  } else if (is("INTEGRAL")) {
    handled = true;
    const std::size_t blank = text.find(' ');
    // One argument is kept, of at most 255 characters: a second directive of this kind replaces
    // the first, while the export directives below are all collected.
    if (blank != std::string::npos) state.Requests.IntegralTableArgument = TrimLeadingBlanks(text.substr(blank + 1)).substr(0, 255);
  } else if (is("EXPORT")) {
    handled = true;
    state.Requests.ExportDirectives.push_back(afterKeyword(6));
  } else if (is("IMPORT")) {
    handled = true;
    // The import runs at once, so its values are there for the statements that follow; an export
    // is only queued.
    ImportVariables(afterKeyword(6), state);
  }
  if (handled) return;

  if (is("OPENLOOK")) {
    handled = true;
    OpenLookupDirective(text, state);
  } else if (is("ARRAY")) {
    handled = true;
    if (const auto on = OnOffArgument(text)) {
      Preferences.SetByte(PrefUseArraysWindow, *on ? 1 : 0);
      // Switching off also releases the arrays table form; switching on only records the
      // preference here.
      if (!*on) ReleaseTableForm(TableArrays);
    }
  } else if (is("COMPLEX")) {
    handled = true;
    if (const auto on = OnOffArgument(text)) ComplexDirective(*on, state);
  } else if (is("SUMROW")) {
    handled = true;
    if (const auto on = OnOffArgument(text)) SumRowDirective(*on);
  }
}

}  // namespace qor
