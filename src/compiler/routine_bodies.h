// The statements of FUNCTION and PROCEDURE bodies: multi-line IF blocks are rewritten into generated
// IFNOT ... THEN GOTO statements and labels, REPEAT ... UNTIL into a label and an IFNOT statement, and a
// one-line IF is compiled into a condition statement whose jump record names the statement to continue
// with when the condition holds and when it does not. TranslateStatement and ParseIfStatement are the
// dispatcher's entries (declared with the other statement parsers).
#pragma once

#include <string>

namespace qor {

struct TCompileState;

// Wraps a condition in parentheses, with "=1" appended when it holds no comparison.
void WrapCondition(std::string& condition);
// Rewrites the comparisons and AND / OR of a wrapped condition into calls of the condition function
// (character 199, arguments: code, first operand, second operand) and appends "=0". negated gives the
// codes of the negated condition. Message 89 when an operator has no opening parenthesis before it.
void TranslateCondition(std::string& condition, bool negated);
// Closes the IF compiled last with the current equation record: without ELSE its fails-target, and the
// successor of its THEN statement. Called after every statement compiled in a routine body.
void LinkPendingJump(TCompileState& state);

}  // namespace qor
