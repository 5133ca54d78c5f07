// The text rules of the Equations editor that need no window: word breaks that know the operators of the
// equation language, the parenthesis that a line leaves unmatched, the comment toggle and the name a
// variable hint looks up.
#pragma once

#include <QString>

namespace qor::shell {

// The actions of a word-break query.
enum class TWordBreakAction { Left = 0, Right = 1, IsDelimiter = 2, Classify = 3, MoveWordLeft = 4, MoveWordRight = 5, LeftBreak = 6, RightBreak = 7 };

// True for the word delimiters of the editor: "+-*/^<> ()=:;", TAB, LF and CR.
bool IsEquationDelimiter(QChar c);

// EquationWordBreak: left moves scan from index towards the start and give the index after the first
// delimiter (or argument separator outside square brackets) read, 0 at the start; right moves scan
// towards the end and give the index of the first delimiter, argument separator outside brackets or
// control character, or the length. IsDelimiter gives 1 for a delimiter at index, Classify the same
// except that LF and CR give 0.
int EquationWordBreak(const QString& text, int index, TWordBreakAction action, QChar argumentSeparator);

// The position in line of the parenthesis to mark: the "(" opened last that is still open at the end, or
// a ")" that closes nothing (the scan stops there); -1 when the line is balanced. Only the first 255
// characters are looked at.
int UnmatchedParenthesis(const QString& line);

// The comment toggle on a selection [start, end): the text with the braces removed when the selection
// starts with "{" and ends with "}", or put around it otherwise. commented tells which was done; the new
// selection end is returned through end.
QString ToggleComment(const QString& text, int start, int& end, bool& commented);

// The name a variable hint looks up: the selection without the leading and trailing characters of
// "+-*/^<>()= " (at most 255 characters).
QString HintName(const QString& selection);

}  // namespace qor::shell
