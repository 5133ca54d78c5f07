#include "compiler/statement_hooks.h"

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

void ParseModuleHeader(std::string& statement, bool& handled, TCompileState& /*state*/) {
  if (BeginsWithKeyword(statement, "MODULE") || BeginsWithKeyword(statement, "SUBPROGRAM")) {
    handled = true;
    NotHandledYet("MODULE and SUBPROGRAM units cannot be compiled yet.");
  }
}

}  // namespace qor
