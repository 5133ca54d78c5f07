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

#include "core/problem_model.h"

namespace qor {

// Element names of the range being handed out, taken from the front.
using TNameList = std::deque<std::string>;

// Ranges expand to at most this many elements (a unit holds no more variables).
inline constexpr std::size_t MaxRangeElements = 10000;

// Writes every ".." of the text as the range mark (character 255).
void MarkRanges(std::string& text);
// The stored form of a range text (see the group marks above).
std::string RangeText(const std::string& name);

// The next argument name (at most 30 characters) with its group mark: a pending element of a range when
// there is one (mark -1, the text untouched); otherwise the text up to the first ":" outside brackets,
// argument separator outside brackets and parentheses, or ")" that ends the text, which is removed from
// the text with that terminator. A name holding a range is expanded into the pending list and its first
// element is returned. A text without a terminator loses its last character from the name. A reversed
// range gives no element (an empty name); failures set ErrorNumber (14).
void ExtractNextArgument(TNameList& pending, std::string& name, std::string& text, std::int32_t& groupMark,
                         std::size_t maxLength);
// Appends the element names of the range in name (its range mark at 0-based position mark) to the list;
// ranges in later subscripts are expanded in turn. Message 14 for a bound that cannot be read or more
// than MaxRangeElements elements.
void ExpandRange(const std::string& name, std::size_t mark, TNameList& pending);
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
                        std::int32_t& splitPosition);

}  // namespace qor
