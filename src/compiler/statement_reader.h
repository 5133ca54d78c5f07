// The statement reader: what a statement is and how the compile driver gets one. A physical line of the
// text runs to the next CR LF; lines ending in "&" are joined with the next; a line is cut at the
// statement separator (";", or ":" with the decimal comma); control characters become blanks; comments
// are removed (braces nest and may span lines, double quotes do not nest, and each kind is plain text
// inside the other). The reader keeps the comment list, picks up units written in a comment as "[m]",
// and hands each statement to the parsers in their fixed order.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TCompileState;

// What line assembly produced.
enum class TAssembly { Statement, Skip, Stop };

// The next physical line (or the next queued statement, fromQueue set). A line of 254 characters or more
// is accepted when it has at most 253 characters once its comments are removed (they are removed when
// it is dispatched); otherwise ErrorNumber 42. state.LineLength receives the line's length in the text.
void ReadStatement(bool& fromQueue, std::string& text, TCompileState& state);
// Reads the next statement for the driver's loop: a text line (TextPos, StatementPosition,
// CompileLineCount and the editor's line table kept) or a queued statement, joined with the following
// lines while it ends in "&". Message 42 (reported) ends the loop. The line table (the editor's
// LineStarts, zeroed at the start of a compile): entry n (n from 0) receives the offset just past line
// n's line end, that is where the next line starts; entries before it still negative get the same value;
// the entry after the last line receives StatementEnd + 1 at the end of the compile.
TAssembly AssembleStatement(TCompileState& state, std::string& statement);
// One statement: a generated statement holding "$INCLUDE " reads that text file; anything else goes to
// DispatchStatement.
void ProcessStatement(std::string& text, std::size_t maxLength, TCompileState& state);
// Splits off the rest of the line, removes comments and offers the statement to the parsers.
void DispatchStatement(std::string& text, TCompileState& state);

// The 1-based position of the separator that ends the first statement, 0 when none. With the decimal
// comma a trailing ":" is deleted from the text.
std::size_t FindStatementSeparator(std::string& text);
// The first line feed and the first Ctrl-Z, every tab and every NUL become blanks.
void BlankControlChars(std::string& text);
// Removes the comments of the text, carrying the comment state from statement to statement; each
// complete comment is entered in CommentList (and styled in the editor).
void StripComments(std::string& text, TCompileState& state);
// The length the text would have after StripComments, with nothing changed.
std::size_t StrippedLength(const std::string& text, const TCompileState& state);
// Enters the comment from state.CommentStart to state.CommentEnd (the offsets of its delimiters).
void AddComment(TCompileState& state);
// Units in a comment that begins with "[": the text up to "]" (30 characters kept) becomes the state's
// UnitsComment.
void ReadUnitsComment(std::int32_t start, std::int32_t end, TCompileState& state);
// The sum of the character codes of CompileBuffer from start to end (unsigned 32-bit).
std::int32_t CommentChecksum(std::int32_t start, std::int32_t end, TCompileState& state);
// The placed position of the first comment of the previous compile with the same checksum and length
// (its checksum is cleared so that it matches once); false when none.
bool MatchPreviousComment(std::int32_t start, std::int32_t end, std::int32_t checksum, std::int32_t& x,
                          std::int32_t& y);

}  // namespace qor
