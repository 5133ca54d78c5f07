/*
 * Builds the residual listing: a section per program unit with a summary sentence and its
 * equations, each with residuals, unit state and marked text. BuildResidualListing picks the units
 * and AddSection does the work: it sorts the equations by block number, then walks them in that
 * order and marks the variables each block determines. That order matters, because the first block
 * to show a variable claims it. CheckUnitsOf and MarkUnitChecksPending work on the same equation
 * records for single checks and resets.
 */
#include "driver/residual_listing.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "compiler/unit_check.h"
#include "core/diagram_outputs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/numeric.h"
#include "core/postfix_code.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "driver/debug_diagnosis.h"

namespace qor {

namespace {

// Stands in the claims table for a variable that no equation has marked yet, so it must not equal
// a block number in use.
constexpr std::int32_t Unclaimed = 32766;

// Marks already inserted count as delimiters, so a name beside a marked word is still recognised
// as whole.
bool IsDelimiter(char c) { return c == BoldMark || c == RedMark || DelimiterChars.find(c) != std::string::npos; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares without regard to ASCII case; a name that would run past the end of the text does not
// match.
bool SameAt(const std::string& text, std::size_t at, const std::string& name) {
  if (at + name.size() > text.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (Upper(text[at + i]) != Upper(name[i])) return false;
  return true;
}

// A CALL statement's text comes from its line in the Equations window.
std::string CallStatementText(const TEquationRecord& e) {
  // Without an editor, or for a record with no line of its own, the stored text is used. Line
  // counts from 1 while the editor counts from 0.
  TEquationEditor* editor = CurrentNeighbours().Editor;
  if (editor == nullptr || e.Line < 1) return e.Text;
  std::string line = editor->Line(e.Line - 1);
  // Drops what precedes the first "CALL" on the line; if there is none, the line is kept from its
  // start.
  for (std::size_t i = 0; i + 4 <= line.size(); ++i) {
    if (SameAt(line, i, "CALL")) {
      line = line.substr(i);
      break;
    }
  }
  // A semicolon ends the statement, so whatever follows it on the line is cut off.
  if (const std::size_t semi = line.find(';'); semi != std::string::npos) line.erase(semi);
  return line;
}

// Equations with a block number below 1 count together as one extra block. The sentence is built
// in the plural and then corrected: one equation in one block gives "There is a total of 1
// equation in 1 block", followed by the unit's name or a full stop.
std::string Summary(const TModuleRecord& m, std::int32_t n, bool anyOutside) {
  const std::int32_t blocks = m.BlockCount + (anyOutside ? 1 : 0);
  std::string text = "There are a total of " + std::to_string(n) + " equations in " + std::to_string(blocks) + " blocks";
  if (blocks == 1) {
    text.pop_back();
  } else if (m.BlockCount < 1) {
    text.back() = ' ';
  }
  if (n == 1) {
    text.replace(text.find("are"), 3, "is");
    text.replace(text.find(" equations in "), 14, " equation in ");
  }
  if (!m.IsMainProgram()) {
    text += (m.IsSubprogram != 0 ? " in Subprogram " : " in Module ") + m.Name + ".";
  } else {
    text += ModuleList.size() > 1 ? " in the Main program." : ".";
  }
  return text;
}

// Equations are listed as those solved at compile time, then the negative numbers from -1
// downward, then block 0, then blocks 1 to BlockCount.
void AddSection(TModuleRecord& m, std::vector<TResidualSection>& out) {
  TResidualSection section;
  section.Unit = &m;
  // Variables are numbered from 1, so entry 0 is unused here and in the integration table.
  std::vector<std::int32_t> claims(static_cast<std::size_t>(m.VariableCount) + 1, Unclaimed);
  std::vector<TEquationRecord*> fixed, outside;
  std::unordered_map<std::int32_t, TEquationRecord*> single;
  std::vector<std::vector<TEquationRecord*>> blocks(static_cast<std::size_t>(std::max<std::int32_t>(m.BlockCount, 0)) + 1);
  std::int32_t n = 0;
  bool anyOutside = false;
  for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    ++n;
    if (e->BlockNo < 1) anyOutside = true;
    // Tested before the sign of the number, so these equations come first in the list whatever
    // value the constant has.
    if (e->BlockNo == SolvedAtCompileBlock) fixed.push_back(e);
    else if (e->BlockNo < 0) single.emplace(e->BlockNo, e);
    else if (e->BlockNo == 0) outside.push_back(e);
    else if (e->BlockNo <= m.BlockCount) blocks[static_cast<std::size_t>(e->BlockNo)].push_back(e);
  }
  section.Summary = Summary(m, n, anyOutside);
  std::vector<TEquationRecord*> order = fixed;
  // Walks -1, -2, -3 and so on, and ends at the first number with no equation.
  for (std::int32_t b = -1;; --b) {
    const auto hit = single.find(b);
    if (hit == single.end()) break;
    order.push_back(hit->second);
  }
  order.insert(order.end(), outside.begin(), outside.end());
  for (const auto& block : blocks) order.insert(order.end(), block.begin(), block.end());

  std::vector<std::int32_t> integration(static_cast<std::size_t>(m.VariableCount) + 1, 0);
  for (std::int32_t s = 1; s <= MaxIntegrationSlots; ++s)
    if (const std::int32_t v = m.IntegrationSlots[static_cast<std::size_t>(s)].VarIndex; v >= 1 && v <= m.VariableCount)
      integration[static_cast<std::size_t>(v)] = 1;
  const bool autoCheck = Preferences.AutoCheckUnits();
  const bool complex = m.ComplexMode != 0;
  for (TEquationRecord* e : order) {
    TResidualEntry entry;
    entry.Equation = e;
    entry.Block = std::max<std::int32_t>(e->BlockNo, 0);
    Extended rel = e->RelResidual, abs = e->Residual;
    // An invalid residual and a missing one both become NoValue, which the tolerance test below
    // then leaves out.
    entry.Relative = ValidateReal(rel) && rel != NoValue ? rel : NoValue;
    entry.Absolute = ValidateReal(abs) && abs != NoValue ? abs : NoValue;
    entry.AboveTolerance = entry.Relative != NoValue && std::fabs(entry.Relative) > StopCriteria.MaxResidual;
    section.AboveTolerance = section.AboveTolerance || entry.AboveTolerance;
    // With automatic checking off, the entry keeps its default unit state and no check is run.
    if (autoCheck)
      entry.Units = e->CheckUnits == 0                   ? TUnitState::Off
                    : IsUnitProblem(UnitCheckOf(m, *e, 0)) ? TUnitState::Problem
                                                           : TUnitState::Ok;
    std::string text = e->Text.find('\xFE') != std::string::npos ? CallStatementText(*e) : e->Text;
    if (complex) text = (e->ComplexPart == 1 ? "(i)  " : "(r)  ") + text;
    // When the text is nothing but "~", find_first_not_of returns npos; the min turns that into
    // the full length and the text becomes empty.
    text.erase(0, std::min(text.find_first_not_of('~'), text.size()));
    text = ReplaceModuleNumbers(text);
    for (const TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get())
      if (const TVariableInfo* v = m.Variable(t->VarIndex)) {
        // The name gets the same module number replacement as the text above, otherwise the two
        // would not match.
        MarkWholeWord(text, ReplaceModuleNumbers(v->Name), RedMark);
        section.RedUsed = true;
      }
    for (const std::int32_t k : EquationVariables(*e)) {
      const TVariableInfo* v = m.Variable(k);
      if (v == nullptr) continue;
      // a value the run was given (a table run's input, a Diagram input) is determined by no equation
      if (v->UnknownNo == -2 || (v->UnknownNo == -1 && m.IsMainProgram() && UseDiagramInput && DiagramInputOf(DiagramModel(), k)))
        continue;
      std::int32_t& claim = claims[static_cast<std::size_t>(k)];
      const bool integrationVariable = integration[static_cast<std::size_t>(k)] != 0 || v->UnknownNo == -3;
      // A variable is marked only in the block that claimed it. If X first appears in block 2, it
      // is bold in the block 2 equations containing it and plain in block 3. Integration variables
      // bypass this and are marked wherever they occur.
      if (claim != e->BlockNo && claim != Unclaimed && !integrationVariable) continue;
      std::string name = ReplaceModuleNumbers(v->Name);
      // In complex mode the part suffix is removed before the search, so "Z_R" and "Z_I" both look
      // for "Z". The length test keeps a two-character name from becoming empty.
      if (complex && name.size() > 2 && (name.ends_with("_R") || name.ends_with("_r") || name.ends_with("_I") || name.ends_with("_i")))
        name.erase(name.size() - 2);
      MarkWholeWord(text, name, integrationVariable ? RedMark : BoldMark);
      // Integration variables use the red mark and claim nothing; any other variable now belongs
      // to this block.
      if (integrationVariable) section.RedUsed = true;
      else claim = e->BlockNo;
    }
    text.erase(0, std::min(text.find_first_not_of('~'), text.size()));
    entry.Text = std::move(text);
    section.Entries.push_back(std::move(entry));
  }
  out.push_back(std::move(section));
}

}  // namespace

// Puts the mark on both sides of each whole-word occurrence, ignoring case; an empty name is
// refused because it would match everywhere.
void MarkWholeWord(std::string& text, const std::string& name, char mark) {
  if (name.empty()) return;
  std::size_t at = 0;
  while (at + name.size() <= text.size()) {
    if (SameAt(text, at, name) && (at == 0 || IsDelimiter(text[at - 1])) &&
        (at + name.size() == text.size() || IsDelimiter(text[at + name.size()]))) {
      // The closing mark goes in first, since inserting the opening one shifts the rest. The
      // position then skips the name and both marks: a two-letter name found at 0 continues at 4,
      // so the same occurrence is not matched again.
      text.insert(at + name.size(), 1, mark);
      text.insert(at, 1, mark);
      at += name.size() + 2;
    } else {
      ++at;
    }
  }
}

// Only resets the stored results of the equations in every unit; no check runs here.
void MarkUnitChecksPending() {
  for (const auto& unit : ModuleList)
    if (unit)
      for (TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get()) e->UnitCheckResult = UnitCheckNotDone;
}

// The owner is found by the record's address, so the equation must be the stored record itself,
// not a copy. One found in no unit is checked among the main program's variables.
std::int32_t CheckUnitsOf(TEquationRecord& equation) {
  // the equation is checked among the variables of the unit it belongs to
  TModuleRecord* owner = MainModule;
  for (const auto& unit : ModuleList)
    if (unit)
      for (const TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get())
        if (e == &equation) owner = unit.get();
  if (owner == nullptr) return 0;
  const std::int32_t result = UnitCheckOf(*owner, equation, 0, true);
  // The outcome is passed on through the result alone; an error number set by the check is
  // dropped.
  ErrorNumber = 0;
  return result;
}

// The main program's section comes last, after the units that qualify in list order. Without a
// main program the listing is empty.
std::vector<TResidualSection> BuildResidualListing() {
  std::vector<TResidualSection> out;
  if (MainModule == nullptr) return out;
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    TModuleRecord* m = ModuleList[i].get();
    // a unit called in the problem whose calls are not expanded into the caller's equations
    if (m == nullptr || m->FromLibrary != 0 || m->Defined == 0 || m->CalledByCall != 0 || m->HeaderRead == 0) continue;
    AddSection(*m, out);
  }
  AddSection(*MainModule, out);
  return out;
}

}  // namespace qor
