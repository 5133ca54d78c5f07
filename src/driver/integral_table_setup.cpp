/*
 * Turns the stored directive text into the columns of the Integral table. The text is split into
 * integration variable, optional output step and variable list; the names become variable indexes
 * in the integration slot of that variable, and the table is built from the slot. ErrorNumber is
 * the signal between the steps: a positive value stops the list and keeps the table from being
 * built.
 */
#include "driver/integral_table_setup.h"

#include <cmath>
#include <string>

#include "compiler/compile_state.h"
#include "compiler/directives.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/solver_interface.h"
#include "core/variable_lookup.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Any answer but OK cancels the calculation and drops the stored argument. The caller puts the
// step text into MessageParams[1] first.
void StepWarning(TResultsRequests& requests) {
  if (ShowMessageBox(MessageTextOf(msg::NotLegalIntegrationTable), MsgWarning, true) != MrOK) {
    ErrorNumber = msg::CalculationsCancelledUser;
    requests.IntegralTableArgument.clear();
  }
}

// Adds one listed variable to the slot. Failures are reported only through ErrorNumber, which ends
// the caller's loop over the list.
void AddColumn(TIntegrationSlot& slot, const std::string& rawName) {
  std::string name = rawName.substr(0, 30);
  if (name.find_first_of("+-*/") != std::string::npos) {
    MessageParams[1] = "$IntegralTable";
    ShowMessageBox(MessageTextOf(msg::SyntaxErrorDirective), MsgError, true);
    ErrorNumber = msg::CalculationsCancelledUser;
    return;
  }
  // An element may be written with blanks, as X[1, 2]; they are taken out before the lookup.
  if (name.find('[') != std::string::npos) RemoveBlanks(name);
  const std::int32_t index = LookupVariable(*MainModule, name);
  if (index > 0) {
    if (slot.TableVarCount >= MaxIntegralTableColumns) {
      MessageText = "The Integral table has room for " + std::to_string(MaxIntegralTableColumns) +
                    " variables; " + name + " and the variables after it are left out.";
      if (ShowMessageBox(MessageText, MsgWarnOKCancel, true) != MrOK) ErrorNumber = msg::CalculationsCancelledUser;
      else ErrorNumber = msg::NeverShown;  // ends the list without building more columns
      return;
    }
    // Counting up first puts the first listed variable at entry 1, since entry 0 holds the
    // integration variable. A variable listed twice gets two columns.
    ++slot.TableVarCount;
    slot.TableVars[static_cast<std::size_t>(slot.TableVarCount)] = static_cast<std::int16_t>(index);
    slot.TableDone = 0;
    return;
  }
  // With OK the unknown name is only skipped and the rest of the list is still read.
  MessageParams[1] = name;
  if (ShowMessageBox(MessageTextOf(msg::VariableNotFoundVariable), MsgWarnOKCancel, true) != MrOK)
    ErrorNumber = msg::CalculationsCancelledUser;
}

}  // namespace

void SetupIntegralTable(TCompileState& state) { SetupIntegralTable(state.Requests); }

void SetupIntegralTable(TResultsRequests& requests) {
  if (requests.IntegralTableArgument.empty() || MainModule == nullptr) return;
  const std::string argument = requests.IntegralTableArgument;
  Extended step = 0;
  std::string name;
  std::string list;
  // With a comma as separator, "t:0.5, x, y" gives name t, step text 0.5 and list "x, y".
  // FindListSeparator counts from 1, so end is 4 here: the step is the 3 characters before it and
  // the list starts after it. A result beyond the length means an empty list.
  if (const std::size_t colon = argument.find(':'); colon != std::string::npos) {
    name = TrimBlanks(argument.substr(0, colon)).substr(0, 30);
    std::string rest = TrimLeadingBlanks(argument.substr(colon + 1));
    const std::size_t end = FindListSeparator(rest);
    const std::string stepText = TrimBlanks(rest.substr(0, end - 1)).substr(0, 30);
    list = end <= rest.size() ? TrimLeadingBlanks(rest.substr(end)) : std::string();
    // A step followed by a blank and then the separator leaves that separator in front of the
    // list; it is dropped here.
    if (!list.empty() && list[0] == ArgumentSeparator) list = TrimLeadingBlanks(list.substr(1));
    MessageParams[1] = stepText.empty() ? "?" : stepText;
    bool ok = !stepText.empty();
    if (ok && IsAsciiLetter(stepText[0])) {
      // A step given by name is read once, here: OutputInterval keeps this value even if the
      // variable changes later.
      const std::int32_t index = LookupVariable(*MainModule, stepText);
      const TVariableInfo* v = index > 0 ? MainModule->Variable(index) : nullptr;
      ok = v != nullptr && v->UnknownNo == -1;
      if (ok) step = v->Value;
    } else if (ok) {
      step = ParseReal(stepText, ok);
    }
    if (!ok) {
      StepWarning(requests);
      return;
    }
  } else {
    // Without a colon the first item is the integration variable and the step stays 0.
    const std::size_t end = FindListSeparator(argument);
    name = TrimBlanks(argument.substr(0, end - 1)).substr(0, 30);
    list = end <= argument.size() ? TrimLeadingBlanks(argument.substr(end)) : std::string();
  }

  // The slots must be assigned before the search below, which goes through them from 1 and stops
  // at the first match.
  SolverInterface().AssignIntegrationSlots(*MainModule);
  const std::int32_t variable = LookupVariable(*MainModule, name);
  TIntegrationSlot* slot = nullptr;
  for (std::int32_t s = 1; s <= MainModule->IntegrationCount && s <= MaxIntegrationSlots && slot == nullptr; ++s)
    if (variable > 0 && MainModule->IntegrationSlots[static_cast<std::size_t>(s)].VarIndex == variable)
      slot = &MainModule->IntegrationSlots[static_cast<std::size_t>(s)];
  // This covers both an unknown name and a variable that has no integration slot. The argument is
  // cleared whatever the answer.
  if (slot == nullptr) {
    MessageParams[1] = name;
    ShowMessageBox(MessageTextOf(msg::IntegrationVariableBasedIntegral), MsgWarning, true);
    requests.IntegralTableArgument.clear();
    return;
  }
  // Columns left in the slot by an earlier setup are discarded.
  slot->TableVarCount = 0;
  slot->TableVars[0] = static_cast<std::int16_t>(variable);
  slot->OutputInterval = step;
  while (!TrimBlanks(list).empty() && ErrorNumber <= 0) {
    const std::string item = TakeListItem(list).substr(0, 30);
    // An empty item is passed over once a column exists, but before the first column it is a
    // syntax error that ends the list.
    if (item.empty()) {
      if (slot->TableVarCount == 0) {
        MessageParams[1] = "$IntegralTable";
        ShowMessageBox(MessageTextOf(msg::SyntaxErrorDirective), MsgWarning, true);
        ErrorNumber = msg::CalculationsCancelledUser;
      }
      continue;
    }
    if (item.find("..") != std::string::npos) {
      ForEachArrayElement(MainModule, item, [slot](const std::string& element) { AddColumn(*slot, element); }, true);
    } else {
      AddColumn(*slot, item);
    }
  }
  // A full table is no failure: the columns that found room are still built.
  if (ErrorNumber == msg::NeverShown) ErrorNumber = 0;
  // The old table is released only when there is something to replace it with. The extra column is
  // for the integration variable.
  if (slot->TableVarCount > 0 && ErrorNumber <= 0) {
    ReleaseTableForm(TableIntegral);
    TTableForm* form = NewTable(TableIntegral, 21, slot->TableVarCount + 1);
    std::int32_t i = 0;
    // The column list and TableVars are walked in step; a missing variable leaves its column as
    // created, without shifting those after it.
    for (TTableColumn* c = form != nullptr ? form->FirstColumn : nullptr; c != nullptr && i <= slot->TableVarCount;
         c = c->Next.get(), ++i) {
      const TVariableInfo* v = MainModule->Variable(slot->TableVars[static_cast<std::size_t>(i)]);
      if (v == nullptr) continue;
      c->Header = v->Name.substr(0, 30);
      c->VarNo = slot->TableVars[static_cast<std::size_t>(i)];
      c->Style = v->Format.Style;
      c->Digits = v->Format.Digits;
    }
  }
}

}  // namespace qor
