// The scanners of argument lists in which an argument may be an array range: X[1..3] stands for X[1],
// X[2] and X[3], and Y[1..2,1..3] for the six elements of a block (the last subscript running fastest).
// ExtractNextArgument hands out one argument name at a time with ranges expanded; CountCallArguments
// counts the inputs and outputs of a CALL argument list and records one group mark per element.
//
// Group marks (appended to a TArgumentList with AddArgument): 0 an argument that is not part of a range;
// a positive number for the first element of a range: the StringValues index of the range's text with
// ".." restored, its first "[" written as "_" and its first "]" as the character 11; -1 for every further
// element of the same range.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/problem_model.h"

namespace qor {

struct TCompileState;

// Element names of the range being handed out, taken from the front.
using TNameList = std::deque<std::string>;

// Ranges expand to at most this many elements (a unit holds no more variables).
inline constexpr std::size_t MaxRangeElements = 10000;

// Writes every ".." of the text as the range mark (character 255).
void MarkRanges(std::string& text);
// Writes every range mark of the text as ".." again.
std::string RestoreRanges(std::string text);
// The first ":" of a CALL text outside quotes and square brackets (npos when none).
std::size_t FindCallColon(const std::string& text);
// The stored form of a range text (see the group marks above).
std::string RangeText(const std::string& name);

// The next argument name (at most 30 characters) with its group mark: a pending element of a range when
// there is one (mark -1, the text untouched); otherwise the text up to the first ":" outside brackets,
// argument separator outside brackets and parentheses, or ")" that ends the text, which is removed from
// the text with that terminator. A name holding a range is expanded into the pending list and its first
// element is returned. A text without a terminator loses its last character from the name. A reversed
// range gives no element (an empty name); failures set ErrorNumber (14).
void ExtractNextArgument(TNameList& pending, std::string& name, std::string& text, std::int32_t& groupMark,
                         std::size_t maxLength, TCompileState& state);
// Appends the element names of the range in name (its range mark at 0-based position mark) to the list;
// ranges in later subscripts are expanded in turn. Message 14 for a bound that cannot be read or more
// than MaxRangeElements elements.
void ExpandRange(const std::string& name, std::size_t mark, TNameList& pending, TCompileState& state);
// Empties the list.
void FreeNameList(TNameList& pending);

// Counts a CALL argument list. start is the 1-based position of the "(" after the routine name; the
// input part runs to a ":" outside quotes or the closing parenthesis, the output part from the ":" to
// the closing parenthesis. Ranges count one argument per element. With a list, one group mark per
// element is appended and ArgumentCount := the expanded inputs, Reserved := the expanded outputs.
// scanPosition: the 1-based position where the scan stopped. splitPosition: the position of the input
// separator after which splitCount expanded inputs lie (0 when none). Messages: 1 (the list does not
// close), 3 (a bracket without an array name, a bound that is missing), 14 (a reversed range, a bound
// that is not a compile-time integer, more than 300 groups), 162 (the text ends inside quotes).
void CountCallArguments(std::string& text, std::size_t maxLength, std::size_t start, TArgumentList* list,
                        std::size_t& scanPosition, std::int32_t& outputsWritten, std::int32_t& inputsWritten,
                        std::int32_t& outputs, std::int32_t& inputs, std::int32_t splitCount,
                        std::int32_t& splitPosition, TCompileState& state);

// ---- Argument lists of built-in calls -------------------------------------------------------------
// The argument scanning shared by the built-in call handlers and the table-function handlers. The
// handlers work on the argument list of a call as a list of argument texts (split at the argument
// separators at parenthesis depth 1 outside brackets and quotes) and write the list back in one step.

// One call being compiled. Positions are 0-based indices of the working text.
struct TCallFrame {
  std::string Written;  // the name as written (at most 30 characters)
  std::string Upper;    // the name upper-cased
  std::size_t Start = 0;  // the name's first character
  std::size_t Open = 0;   // the "(" after the name
  std::size_t Close = 0;  // the call's closing ")"
  std::int32_t ArgumentCount = 0;  // n, the written arguments (array ranges count one per element
                                   // only where a list is kept: the MIN/MAX family)
  std::size_t MaxLength = 255;     // longest working text
  std::int32_t Window = 0;         // the name's offset in the Equations window (close to it)
};

// The arguments of a call as texts.
using TArgumentTexts = std::vector<std::string>;

// ---- Argument scanning ----------------------------------------------------------------------------

// Splits the argument list of the call whose "(" is at index open. close receives the index of the
// call's ")". Quoted text is skipped. Messages 1 (the list does not close) and 162 (a quote without its
// partner); false then.
bool SplitArguments(const std::string& text, std::size_t open, std::size_t& close, TArgumentTexts& arguments);
// The scan SplitArguments makes, handing each argument to add(sink, argument) as a view into text (valid
// while text is) instead of copying it into a list.
bool ScanArguments(const std::string& text, std::size_t open, std::size_t& close,
                   void (*add)(void* sink, std::string_view argument), void* sink);
// Replaces the text between the call's "(" and ")" by the arguments joined with the argument separator
// and updates frame.Close. Message 42 (text unchanged) when the result would be longer than
// frame.MaxLength.
bool RewriteArguments(std::string& text, TCallFrame& frame, const TArgumentTexts& arguments);

// Scans one call's argument list (frame.Open must be set): n := the written argument count, with the
// group marks of every argument appended to list when one is given (an array range X[1..3] gives one
// entry per element and counts as that many arguments). Mode 0 leaves quoted text alone; mode 1 takes
// every argument that is one quoted text out of the list: its text is stored (StoreStringValue) and
// textArgument receives its index. textArgument is -1 when the first argument is a string variable (ends
// in "$"), else 0. Errors: 1, 3 (a subscript without an array name), 14 (a range that cannot be
// expanded, more than 300 groups), 162, 42.
void ArgumentScan(std::string& text, TCallFrame& frame, int mode, std::int32_t& n, TArgumentList* list,
                  std::int32_t& textArgument, TCompileState& state);

// An integer as it is written into the working text: a negative value with the unary minus character.
std::string CompiledIntegerText(std::int64_t value);
// A number as it is written into the working text so that it scans back to the same value (the decimal
// separator of the settings, exponent "E").
std::string CompiledNumberText(Extended value);

// True when the text ends in "$".
bool EndsWithDollar(const std::string& text);
// True when the argument is one quoted text: it begins with a quote and its first closing quote is its
// last character.
bool IsQuotedArgument(const std::string& argument);

}  // namespace qor
