/*
 * Takes the argument text of a call apart and works out how many values each argument stands for
 * when it holds an array range. The CALL scanners turn ".." into a single mark character and walk
 * the text by quotes, brackets and parentheses. The built-in call scanners split the list into
 * separate texts, which handlers edit and write back through a TCallFrame. Failures travel through
 * the global ErrorNumber, so it is tested after each bound and each expansion. Range texts are
 * kept among the stored strings, and their index becomes the group mark of the range's first
 * element.
 */
#include "compiler/argument_lists.h"

#include <array>
#include <charconv>
#include <vector>

#include "compiler/compile_state.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/unit_expressions.h"
#include "core/services.h"

namespace qor {

namespace {

void SubscriptError() {
  ErrorNumber = msg::SubscriptsEnclosedWithinSquare;
  MessageHelpContext = 4;
}

// The value of the subscript expression text[from, to) (0-based); ErrorNumber on failure.
std::int32_t BoundValue(const std::string& text, std::size_t from, std::size_t to, TCompileState& state) {
  // A missing bound, as in X[..3], is refused before the evaluator sees it. The 0 returned here is
  // no bound: callers test ErrorNumber first.
  if (from >= to) {
    SubscriptError();
    return 0;
  }
  // The half-open 0-based range is passed on as 1-based first and last positions: [2, 4), the
  // characters at 2 and 3, becomes 3 and 4.
  const std::int32_t value = EvaluateSubscriptExpression(text, from + 1, to, state);
  if (ErrorNumber == msg::ValueSubscriptNotSet) SubscriptError();
  return value;
}

// Replaces the range around the mark by each of its numbers and calls itself while a later mark
// remains. With Y[1..2,1..3] the first mark gives Y[1,1..3], which is expanded to three names
// before Y[2,1..3] is begun; this makes the last subscript run fastest. A reversed range runs the
// loop zero times and adds nothing, without setting an error.
void ExpandInto(const std::string& name, std::size_t mark, TNameList& pending, TCompileState& state) {
  // The subscript starts after the "[" or the separator before the mark.
  std::size_t start = mark;
  while (start > 0 && name[start - 1] != '[' && name[start - 1] != ArgumentSeparator) --start;
  // No "[" or separator stands before the mark, so it does not belong to a subscript.
  if (start == 0) {
    SubscriptError();
    return;
  }
  std::size_t upperEnd = mark + 1;
  while (upperEnd < name.size() && name[upperEnd] != ']' && name[upperEnd] != ArgumentSeparator) ++upperEnd;
  if (upperEnd >= name.size()) {
    SubscriptError();
    return;
  }
  const std::int32_t low = BoundValue(name, start, mark, state);
  if (ErrorNumber != 0) return;
  const std::int32_t high = BoundValue(name, mark + 1, upperEnd, state);
  if (ErrorNumber != 0) return;
  const std::string head = name.substr(0, start);
  const std::string tail = name.substr(upperEnd);
  // The counter is 64 bits wide, so a range that ends at the largest 32-bit integer still ends
  // instead of overflowing. Testing ErrorNumber here also stops the outer levels once a nested
  // expansion has failed.
  for (std::int64_t k = low; k <= high && ErrorNumber == 0; ++k) {
    const std::string element = head + std::to_string(k) + tail;
    const std::size_t next = element.find(RangeMarkChar);
    if (next != std::string::npos) {
      ExpandInto(element, next, pending, state);
    } else if (pending.size() >= MaxRangeElements) {
      SubscriptError();
    } else {
      pending.push_back(element);
    }
  }
}

}  // namespace

// The search goes on behind the mark just written, so three dots give one mark and a single dot.
// The text gets one character shorter per range, which makes positions taken before the call
// invalid.
void MarkRanges(std::string& text) {
  std::size_t at = text.find("..");
  while (at != std::string::npos) {
    text.replace(at, 2, 1, RangeMarkChar);
    at = text.find("..", at + 1);
  }
}

// Expects marks rather than dots: the name X, "[", 1, mark, 3, "]" is stored as X_1..3 and
// character 11. Brackets after the first pair stay as they are.
std::string RangeText(const std::string& name) {
  std::string text;
  text.reserve(name.size() + 4);
  for (char c : name) {
    if (c == RangeMarkChar) {
      text += "..";
    } else {
      text += c;
    }
  }
  const std::size_t open = text.find('[');
  if (open != std::string::npos) text[open] = '_';
  const std::size_t close = text.find(']');
  if (close != std::string::npos) text[close] = static_cast<char>(11);
  return text;
}

void ExpandRange(const std::string& name, std::size_t mark, TNameList& pending, TCompileState& state) {
  // A find that met no mark passes npos, which is past the end of any text, and is therefore
  // reported here as a subscript error.
  if (mark >= name.size()) {
    SubscriptError();
    return;
  }
  ExpandInto(name, mark, pending, state);
}

void FreeNameList(TNameList& pending) { pending.clear(); }

// Brackets inside quotes are not counted, because the quote test skips the rest of the loop. The
// colon in 'a:b' or in X[1:2] is passed over, but one inside parentheses is found.
std::size_t FindCallColon(const std::string& text) {
  bool quoted = false;
  std::int32_t brackets = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') ++brackets;
    if (c == ']') --brackets;
    if (c == ':' && brackets == 0) return i;
  }
  return std::string::npos;
}

std::string RestoreRanges(std::string text) {
  for (std::size_t at = text.find(RangeMarkChar); at != std::string::npos; at = text.find(RangeMarkChar, at + 2))
    text.replace(at, 1, "..");
  return text;
}

void ExtractNextArgument(TNameList& pending, std::string& name, std::string& text, std::int32_t& groupMark,
                         std::size_t /*maxLength*/, TCompileState& state) {
  groupMark = 0;
  // Elements left over from an earlier range go first. The caller must keep passing the same list
  // until it is empty, or the elements would be mixed with those of another text.
  if (!pending.empty()) {
    name = pending.front();
    pending.pop_front();
    groupMark = -1;
    return;
  }
  // Marking again on later calls does no harm, since text already marked holds no ".." any more.
  MarkRanges(text);
  std::int32_t brackets = 0, parens = 0;
  std::size_t stop = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '(') {
      ++parens;
    } else if (c == ':' && brackets <= 0) {
      stop = i;
      break;
    } else if (c == ArgumentSeparator && brackets <= 0 && parens <= 0) {
      stop = i;
      break;
    } else if (c == ')') {
      // A ")" ends the name only as the last character with no parenthesis open. In "F(2),B)" the
      // first ")" closes F, the separator ends the name "F(2)", and the rest is "B)".
      if (i + 1 == text.size() && brackets <= 0 && parens <= 0) {
        stop = i;
        break;
      }
      --parens;
    }
  }
  if (stop == std::string::npos) {
    // No terminator: the last character is taken as one.
    name = text.empty() ? std::string() : text.substr(0, text.size() - 1);
    text.clear();
  } else {
    name = text.substr(0, stop);
    text.erase(0, stop + 1);
  }
  name = CutName(name);
  const std::size_t mark = name.find(RangeMarkChar);
  if (mark == std::string::npos) return;
  const std::string range = name;
  ExpandRange(range, mark, pending, state);
  // An empty list without an error comes from a reversed range. The name is emptied so that the
  // unexpanded range text is not taken for a variable.
  if (ErrorNumber != 0 || pending.empty()) {
    name.clear();
    return;
  }
  name = pending.front();
  pending.pop_front();
  // The mark is set last, so it stays 0 for a plain name or a failed range. The stored text is the
  // whole range, not the first element that is returned.
  groupMark = static_cast<std::int32_t>(StoreStringValue(RangeText(range)));
}

void CountCallArguments(std::string& text, std::size_t /*maxLength*/, std::size_t start, TArgumentList* list,
                        std::size_t& scanPosition, std::int32_t& outputsWritten, std::int32_t& inputsWritten,
                        std::int32_t& outputs, std::int32_t& inputs, std::int32_t splitCount,
                        std::int32_t& splitPosition, TCompileState& state) {
  // The text is marked in place, so the positions handed back refer to the shortened text.
  MarkRanges(text);
  outputsWritten = inputsWritten = outputs = inputs = 0;
  splitPosition = 0;
  std::size_t i = start;  // 0-based index of the character after "("
  std::int32_t depth = 1;
  bool quote = false;
  bool failed = false;

  // After AddArgument has refused a mark nothing more is appended, and the failed flag ends the
  // scan loops. Without a list the call only counts.
  auto append = [&](std::int32_t mark) {
    if (list != nullptr && !failed && !AddArgument(*list, mark)) failed = true;
  };

  // Scans one part (inputs or outputs) from i; returns the written and expanded separator counts and
  // whether it stopped at a colon.
  auto scanPart = [&](bool inputPart, std::int32_t& written, std::int32_t& expanded) -> bool {
    written = expanded = 0;
    std::int32_t mark = 0;
    std::int32_t brackets = 0;
    std::size_t nameStart = 0, boundStart = 0;
    std::vector<std::int64_t> sizes;
    while (i < text.size() && ErrorNumber == 0 && !failed) {
      const char c = text[i];
      if (c == '\'') {
        quote = !quote;
      } else if (quote) {
        // quoted text is skipped
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        // The closing parenthesis ends the last argument, which no separator follows, so its mark
        // is appended here.
        if (--depth == 0) {
          append(mark);
          return false;
        }
      } else if (c == ':' && inputPart) {
        append(mark);
        ++i;
        return true;
      } else if (c == ArgumentSeparator && brackets == 1) {
        boundStart = i + 1;
      } else if (c == ArgumentSeparator && depth == 1 && brackets == 0) {
        ++written;
        ++expanded;
        // Only an exact match sets the position. With X[1..3],Y and splitCount 3 the separator
        // after the range is taken; with splitCount 2 the count jumps from 0 to 3 and the position
        // stays 0.
        if (inputPart && expanded == splitCount) splitPosition = static_cast<std::int32_t>(i + 1);
        append(mark);
        mark = 0;
      } else if (c == '[') {
        if (brackets == 0) {
          // Walks back from the first "[" to the start of the array name, which the stored range
          // text must include. Nested brackets keep the name found at the outer one.
          std::size_t j = i;
          while (j > 0 && !IsDelimiterChar(text[j - 1])) --j;
          if (j == 0) {
            ErrorNumber = msg::SyntaxError;
            break;
          }
          nameStart = j;
          boundStart = i + 1;
          sizes.clear();
        }
        ++brackets;
      } else if (c == RangeMarkChar && brackets >= 1) {
        std::size_t upperEnd = i + 1;
        while (upperEnd < text.size() && text[upperEnd] != ']' && text[upperEnd] != ArgumentSeparator) ++upperEnd;
        // Refuses a range without a lower bound, without an upper bound, or without a "]" or
        // separator behind it.
        if (upperEnd >= text.size() || boundStart >= i || upperEnd == i + 1) {
          ErrorNumber = msg::SyntaxError;
          break;
        }
        const std::int32_t low = BoundValue(text, boundStart, i, state);
        if (ErrorNumber != 0) break;
        const std::int32_t high = BoundValue(text, i + 1, upperEnd, state);
        if (ErrorNumber != 0) break;
        if (high < low) {
          SubscriptError();
          break;
        }
        // One size is kept per ranged subscript. The scan then resumes on the "]" or separator
        // itself, so that the branches for these characters still see it.
        sizes.push_back(static_cast<std::int64_t>(high) - low + 1);
        i = upperEnd;
        continue;
      } else if (c == ']') {
        if (--brackets == 0 && !sizes.empty()) {
          std::int64_t n = 1;
          // The product is tested after every factor, so it cannot grow far past the limit before
          // the loop stops.
          for (std::int64_t s : sizes) {
            n *= s;
            if (n > static_cast<std::int64_t>(MaxRangeElements)) break;
          }
          if (n > static_cast<std::int64_t>(MaxRangeElements)) {
            SubscriptError();
            break;
          }
          // The argument's own separator, or the final +1, counts one of the elements, so only the
          // others are added. Y[1..2,1..3] has 2 * 3 = 6 elements and adds 5.
          expanded += static_cast<std::int32_t>(n - 1);
          if (list != nullptr) {
            const auto id = static_cast<std::int32_t>(StoreStringValue(RangeText(text.substr(nameStart, i + 1 - nameStart))));
            // The last element's mark is left in mark, for the separator or parenthesis that ends
            // the argument to append. For three elements the index and one -1 are appended here
            // and the second -1 follows there. A range of one element leaves just its index.
            if (n >= 2) {
              append(id);
              for (std::int64_t k = 0; k < n - 2; ++k) append(-1);
              mark = -1;
            } else {
              mark = id;
            }
          }
          sizes.clear();
        }
      }
      ++i;
    }
    return false;
  };

  std::int32_t written = 0, expanded = 0;
  const bool colon = scanPart(true, written, expanded);
  scanPosition = i + 1;
  if (ErrorNumber != 0 || failed) return;
  if (quote) {
    ErrorNumber = msg::MissingSingleQuoteMark;
    return;
  }
  if (!colon && depth > 0) {
    ErrorNumber = msg::UnmatchedParentheses;
    return;
  }
  // Separators are one fewer than arguments, hence the +1. An empty input part therefore counts as
  // one input.
  inputs = expanded + 1;
  inputsWritten = written + 1;
  // The output scan continues right behind the colon with the same depth and quote state. A
  // further colon does not end it, since that branch asks for the input part.
  if (colon) {
    std::int32_t outWritten = 0, outExpanded = 0;
    scanPart(false, outWritten, outExpanded);
    scanPosition = i + 1;
    if (ErrorNumber != 0 || failed) return;
    if (quote) {
      ErrorNumber = msg::MissingSingleQuoteMark;
      return;
    }
    if (depth > 0) {
      ErrorNumber = msg::UnmatchedParentheses;
      return;
    }
    outputs = outExpanded + 1;
    outputsWritten = outWritten + 1;
  }
  if (list != nullptr) {
    list->ArgumentCount = inputs;
    list->Reserved = outputs;
  }
}

// ---- Argument lists of built-in calls -------------------------------------------------------------

namespace {

std::string JoinArguments(const TArgumentTexts& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ArgumentSeparator;
    joined += arguments[i];
  }
  return joined;
}

// ---- Group marks of a MIN/MAX-family list ----------------------------------------------------------

// Appends the group marks of one argument to the list; returns how many values the argument stands for
// (the elements of an array range, else 1), 0 after an error.
std::int32_t AddArgumentMarks(const std::string& argument, TArgumentList& list, TCompileState& state) {
  const std::size_t open = argument.find('[');
  const std::size_t range = argument.find("..");
  // An argument without a bracketed range stands for one value with mark 0. Built-in lists still
  // hold the written "..", so that is what is searched for.
  if (open == std::string::npos || range == std::string::npos || range < open) {
    return AddArgument(list, 0) ? 1 : 0;
  }
  // The array name runs back from "[" to the nearest delimiter.
  std::size_t nameStart = open;
  while (nameStart > 0 && !IsDelimiterChar(argument[nameStart - 1])) --nameStart;
  // A "[" right behind a delimiter, or at the start of the argument, has no array name.
  if (nameStart == open) {
    ErrorNumber = msg::SyntaxError;
    return 0;
  }
  std::int32_t depth = 0;
  std::size_t close = open;
  for (; close < argument.size(); ++close) {
    if (argument[close] == '[') ++depth;
    if (argument[close] == ']' && --depth == 0) break;
  }
  if (close >= argument.size()) {
    ErrorNumber = msg::UnmatchedSubscriptBrackets;
    return 0;
  }
  // Only the name and its bracket pair are marked and expanded; text around them in the argument
  // plays no part in the count.
  std::string marked = argument.substr(nameStart, close - nameStart + 1);
  MarkRanges(marked);
  TNameList elements;
  ExpandRange(marked, marked.find(RangeMarkChar), elements, state);
  if (HasError()) return 0;
  if (elements.empty()) {
    // A reversed range stands for no element.
    ErrorNumber = msg::SubscriptsEnclosedWithinSquare;
    MessageHelpContext = 4;
    return 0;
  }
  if (!AddArgument(list, static_cast<std::int32_t>(StoreStringValue(RangeText(marked))))) return 0;
  for (std::size_t k = 1; k < elements.size(); ++k)
    if (!AddArgument(list, -1)) return 0;
  return static_cast<std::int32_t>(elements.size());
}

}  // namespace

bool EndsWithDollar(const std::string& text) { return !text.empty() && text.back() == '$'; }

// True when the argument is one quoted text: it begins with a quote and its first closing quote is its
// last character.
bool IsQuotedArgument(const std::string& argument) {
  return argument.size() >= 2 && argument.front() == '\'' && argument.find('\'', 1) == argument.size() - 1;
}

std::string CompiledIntegerText(std::int64_t value) {
  if (value < 0) return std::string(1, NegateChar) + std::to_string(-value);
  return std::to_string(value);
}

std::string CompiledNumberText(Extended value) {
  // The short form when it reads back exactly, else every digit that makes the value.
  std::string text = FactorText(value);
  bool ok = false;
  // The comparison reads the text back as a number, so a rounded short form is noticed. The longer
  // form from to_chars reads back to the same value, but uses "." and "e", which are changed to
  // the program's own characters.
  if (!(ParseReal(text, ok) == value && ok)) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    text.assign(buffer.data(), result.ptr);
    for (char& c : text) {
      if (c == '.') c = DecimalSeparator;
      if (c == 'e') c = 'E';
    }
  }
  // Only the sign of the number is changed. A minus in the exponent stays an ordinary one.
  if (!text.empty() && text.front() == '-') text.front() = NegateChar;
  return text;
}

// ---- Argument scanning ----------------------------------------------------------------------------------

bool ScanArguments(const std::string& text, std::size_t open, std::size_t& close,
                   void (*add)(void* sink, std::string_view argument), void* sink) {
  // Depth starts at 1 because the scan begins behind the call's "(". An empty list "()" still
  // hands out one empty argument, so callers see one argument and not none.
  const std::string_view all(text);
  std::int32_t depth = 1, brackets = 0;
  std::size_t start = open + 1;
  // The characters that matter, from a table: the rest of a name or number is passed over at once. The
  // table stops at both separators the program uses and at the text's closing zero, so the loop that
  // passes over needs no other test; a stop that is none of the marks is passed over below.
  static constexpr std::array<bool, 256> stops = [] {
    std::array<bool, 256> table{};
    for (const char c : {'\'', '(', ')', '[', ']', ',', ';', '\0'}) table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  const char separator = ArgumentSeparator;
  const bool separatorStops = stops[static_cast<unsigned char>(separator)];
  const char* const data = text.c_str();
  const std::size_t size = text.size();
  for (std::size_t i = open + 1; i < size; ++i) {
    if (separatorStops) {
      while (!stops[static_cast<unsigned char>(data[i])]) ++i;
    } else {
      while (i < size && !stops[static_cast<unsigned char>(data[i])] && data[i] != separator) ++i;
    }
    // The inner loop may have stopped on the closing zero, which lies at index size and is not
    // part of the text.
    if (i >= size) break;
    const char c = data[i];
    if (c == '\'') {
      const std::size_t quote = text.find('\'', i + 1);
      if (quote == std::string::npos) {
        ErrorNumber = msg::MissingSingleQuoteMark;
        return false;
      }
      // Jumping to the partner quote hides separators and parentheses in the quoted text.
      i = quote;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        add(sink, all.substr(start, i - start));
        close = i;
        return true;
      }
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets > 0) --brackets;
    } else if (c == separator && depth == 1 && brackets == 0) {
      add(sink, all.substr(start, i - start));
      start = i + 1;
    }
  }
  ErrorNumber = msg::UnmatchedParentheses;
  return false;
}

bool SplitArguments(const std::string& text, std::size_t open, std::size_t& close, TArgumentTexts& arguments) {
  arguments.clear();
  return ScanArguments(
      text, open, close,
      [](void* sink, std::string_view argument) { static_cast<TArgumentTexts*>(sink)->emplace_back(argument); },
      &arguments);
}

bool RewriteArguments(std::string& text, TCallFrame& frame, const TArgumentTexts& arguments) {
  const std::string joined = JoinArguments(arguments);
  // Open and Close must describe the current text. For F(a,b) with Open 1 and Close 5 the old list
  // is 3 characters long; writing "a,b,2" makes it 5 and moves Close to 1 + 1 + 5 = 7.
  const std::size_t oldLength = frame.Close - frame.Open - 1;
  if (text.size() - oldLength + joined.size() > frame.MaxLength) {
    ErrorNumber = msg::EachLineLessCharacters;
    return false;
  }
  text.replace(frame.Open + 1, oldLength, joined);
  frame.Close = frame.Open + 1 + joined.size();
  return true;
}

void ArgumentScan(std::string& text, TCallFrame& frame, int mode, std::int32_t& n, TArgumentList* list,
                  std::int32_t& textArgument, TCompileState& state) {
  n = 0;
  textArgument = 0;
  TArgumentTexts arguments;
  if (!SplitArguments(text, frame.Open, frame.Close, arguments)) return;
  // Quoted arguments leave the list before it is counted, so n covers the remaining ones only.
  // When several are quoted, the index of the last one stays in textArgument.
  if (mode == 1) {
    TArgumentTexts kept;
    for (const std::string& argument : arguments) {
      if (IsQuotedArgument(argument)) {
        textArgument = static_cast<std::int32_t>(StoreStringValue(argument.substr(1, argument.size() - 2)));
      } else {
        kept.push_back(argument);
      }
    }
    if (kept.size() != arguments.size()) {
      arguments = std::move(kept);
      if (!RewriteArguments(text, frame, arguments)) return;
    }
  }
  // A lone argument ending in "$" does not count as a message text; a second argument has to
  // follow. An index already found in mode 1 is kept.
  if (textArgument == 0 && arguments.size() >= 2 && EndsWithDollar(arguments[0])) textArgument = -1;
  if (list == nullptr) {
    n = static_cast<std::int32_t>(arguments.size());
    return;
  }
  for (const std::string& argument : arguments) {
    const std::int32_t values = AddArgumentMarks(argument, *list, state);
    if (HasError() || values == 0) {
      if (ErrorNumber == 0) ErrorNumber = msg::SubscriptsEnclosedWithinSquare;
      return;
    }
    n += values;
  }
}

}  // namespace qor
