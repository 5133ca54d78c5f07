#include "compiler/statement_hooks.h"

#include <array>
#include <cstring>

#include "compiler/compile_state.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/problem_model.h"

namespace qor {

namespace {

void NotHandledYet(const std::string& text) {
  MessageText = text.substr(0, MaxTextLength);
  ErrorNumber = msg::TextInMessageText;
}

// True when the upper-cased statement begins with the keyword followed by a blank or "(" (or ends there).
bool BeginsWithKeyword(const std::string& statement, const char* keyword) {
  const std::string upper = UpperText(TrimBlanks(statement));
  const std::size_t n = std::strlen(keyword);
  if (upper.compare(0, n, keyword) != 0) return false;
  return upper.size() == n || upper[n] == ' ' || upper[n] == '(';
}

}  // namespace

void ParseDirective(std::string& statement, bool& handled, TCompileState& /*state*/) {
  handled = false;
  const std::string text = TrimBlanks(statement);
  if (text.empty() || text[0] != '$') return;
  const std::string upper = UpperText(text.substr(1));
  static constexpr std::array<const char*, 15> Keywords = {
      "WARN", "REFERENCE", "LOCAL", "CHECKUNITS", "UNITS", "PRIVATE", "TABWIDTH", "SAVELOOK",
      "INTEGRAL", "EXPORT", "IMPORT", "OPENLOOK", "ARRAY", "COMPLEX", "SUMROW"};
  for (const char* keyword : Keywords)
    if (upper.compare(0, std::strlen(keyword), keyword) == 0) {
      // The directives are recognised but not carried out yet: saying so beats compiling the problem
      // as if the directive had done its work (a unit system left as it was, an export never written).
      handled = true;
      std::size_t end = 1;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
      NotHandledYet("The " + text.substr(0, end) + " directive cannot be carried out yet.");
      return;
    }
}

void ParseCommonStatement(std::string& statement, bool& handled, TCompileState& /*state*/) {
  if (BeginsWithKeyword(statement, "$COMMON")) {
    handled = true;
    NotHandledYet("$COMMON statements cannot be compiled yet.");
  }
}

void IncludeFileStatement(const std::string& /*statement*/, TCompileState& /*state*/) {
  NotHandledYet("$INCLUDE files cannot be compiled yet.");
}

}  // namespace qor
