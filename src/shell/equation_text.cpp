/*
 * Works on plain strings and offsets for the equation editor: it finds where words end and which
 * parenthesis to mark, puts a selection in braces or takes them off, and trims a name. Nothing is
 * remembered between calls. EquationWordBreak stops at the characters of IsEquationDelimiter,
 * while HintName trims with its own shorter set, so a change to one set does not reach the other.
 */
#include "shell/equation_text.h"

#include <algorithm>

#include <QList>

namespace qor::shell {

bool IsEquationDelimiter(QChar c) {
  static const QString delimiters = QStringLiteral("+-*/^<> ()=:;\t\n\r");
  return delimiters.contains(c);
}

// The depth count keeps a separator inside an index from ending the word. With "," as separator, a
// right scan of "x[1,2]+y" from 0 passes the comma at depth 1 and returns 6, the place of "+"; a
// left scan from 5 starts inside the brackets, meets the comma at depth 0 and returns 4.
int EquationWordBreak(const QString& text, int index, TWordBreakAction action, QChar argumentSeparator) {
  const int length = static_cast<int>(text.size());
  index = std::clamp(index, 0, length);
  switch (action) {
    case TWordBreakAction::Left:
    case TWordBreakAction::LeftBreak:
    case TWordBreakAction::MoveWordLeft: {
      int depth = 0;  // square brackets passed, read from the right
      for (int i = index - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u']') ++depth;
        if (c == u'[') --depth;
        if (IsEquationDelimiter(c) || (c == argumentSeparator && depth <= 0)) return i + 1;
      }
      return 0;
    }
    case TWordBreakAction::Right:
    case TWordBreakAction::RightBreak:
    case TWordBreakAction::MoveWordRight: {
      int depth = 0;
      for (int i = index; i < length; ++i) {
        const QChar c = text[i];
        if (c == u'[') ++depth;
        if (c == u']') --depth;
        if (IsEquationDelimiter(c) || (c == argumentSeparator && depth <= 0) || c.unicode() < 20) return i;
      }
      return length;
    }
    case TWordBreakAction::IsDelimiter:
      return index < length && IsEquationDelimiter(text[index]) ? 1 : 0;
    case TWordBreakAction::Classify:
      return index < length && text[index] != u'\n' && text[index] != u'\r' && IsEquationDelimiter(text[index]) ? 1 : 0;
  }
  return 0;
}

int UnmatchedParenthesis(const QString& line) {
  const int n = std::min<int>(static_cast<int>(line.size()), 255);
  // Positions of the "(" still open, innermost last. For "(a+(b)" the ")" at 5 pops 3, so 0 is
  // returned.
  QList<int> open;
  for (int i = 0; i < n; ++i) {
    if (line[i] == u'(') {
      open.push_back(i);
    } else if (line[i] == u')') {
      if (open.isEmpty()) return i;
      open.pop_back();
    }
  }
  return open.isEmpty() ? -1 : open.back();
}

QString ToggleComment(const QString& text, int start, int& end, bool& commented) {
  QString result = text;
  start = std::clamp(start, 0, static_cast<int>(text.size()));
  end = std::clamp(end, start, static_cast<int>(text.size()));
  commented = false;
  if (end <= start) return result;
  int last = end - 1;  // the last selected character
  if (text[start] == u'{' && text[last] == u'}' && last > start) {
    result.remove(last, 1);
    result.remove(start, 1);
    end -= 2;
    return result;
  }
  // The later brace goes in first so that start stays valid: "a+b*c" with 2..5 becomes "a+{b*c}"
  // and end 7.
  result.insert(end, u'}');
  result.insert(start, u'{');
  end += 2;
  commented = true;
  return result;
}

QString HintName(const QString& selection) {
  static const QString trim = QStringLiteral("+-*/^<>()= ");
  QString name = selection.left(255);
  int first = 0, last = static_cast<int>(name.size()) - 1;
  while (first <= last && trim.contains(name[first])) ++first;
  while (last >= first && trim.contains(name[last])) --last;
  // When everything is trimmed, first is last + 1, so the length is 0 and the name empty.
  return name.mid(first, last - first + 1);
}

}  // namespace qor::shell
