/*
 * Builds the boxes of a typeset equation and measures, moves and groups lists of them. A new box
 * starts at x 0 and the current Top, sized from text measured on Target; the list functions then
 * shift boxes into place and wrap them under a leading group node whose rectangle spans the
 * members. Measuring goes through the font selected last, which is state shared by the whole
 * metrics object, so a size and style must be selected before a width or height is asked for.
 */
#include "driver/models/format_boxes.h"

#include <algorithm>

namespace qor::formatted {

TCanvasFont EquationFont(std::int32_t size, std::int32_t style) {
  TCanvasFont f;
  f.Face = 1;  // Arial
  f.Size = size;
  // Style holds a single style, so a combined value such as 3 falls back to 0. The Symbol style
  // also leaves 0 here and is carried by Glyphs, which is where EquationStyle looks first to
  // recover it.
  f.Style = style == StyleBold || style == StyleItalic || style == StyleUnderline ? style : 0;
  f.Unit = TFontUnit::Pixels;
  f.Glyphs = style == StyleSymbol ? TGlyphs::EquationSymbols : TGlyphs::Text;
  return f;
}

std::int32_t EquationStyle(const TCanvasFont& font) {
  return font.Glyphs == TGlyphs::EquationSymbols ? StyleSymbol : font.Style;
}

void TFormatMetrics::SetupFonts(std::int32_t points) {
  // Integer arithmetic: 10 points give 960 / 72 = 13 pixels, and from 21 points on the size stays
  // at 28.
  BaseSize = std::min(28, points * 96 / 72);
  TextSizeStyle(BaseSize, StylePlain);
  LineHeight = FontHeight("Hg");
  // A line height of 16 gives a unit of 13. Without a target the height measures 0 and the unit is
  // still 1.
  FormatLineUnit = LineHeight * 3 / 4 + 1;
}

void TFormatMetrics::TextSizeStyle(std::int32_t size, std::int32_t style) {
  size = std::clamp(size, SmallestFontSize, LargestFontSize);
  CurSize = size;
  CurStyle = style;
  if (Target != nullptr) Target->SetFont(EquationFont(size, style));
}

std::int32_t TFormatMetrics::StringWidth(const std::string& s) {
  return Target != nullptr ? Target->TextWidth(s) : 0;
}

std::int32_t TFormatMetrics::FontHeight(const std::string& s) {
  return Target != nullptr ? Target->TextHeight(s) : 0;
}

TFormatNode TFormatMetrics::NewTextNode(const std::string& text, std::int32_t size, std::int32_t style) {
  TFormatNode n;
  std::string t = text.substr(0, 30);
  std::int32_t dashes = 0;
  for (char& c : t) {
    if (c == '-') {
      // Replaced before measuring, so the width is that of the en dash; each one also gets two
      // x-units of extra room below.
      c = EnDash;
      ++dashes;
    }
  }
  n.Text = t;
  n.Size = size;
  n.Style = style;
  TextSizeStyle(size, style);
  n.Height = FontHeight("Hg");
  if (n.Height == 15) n.Height = 16;
  std::string plain;
  for (const char c : t)
    if (c != RaisedStart && c != RaisedEnd) plain += c;
  n.Width = StringWidth(plain) + 2 * dashes * UnitX;
  // With a subscript the width is rebuilt from two parts: the text before "_" at full size and the
  // rest two pixels smaller, plus one x-unit. The "_" itself adds no width, and the full size is
  // selected again afterwards.
  const std::size_t p = SubscriptMarkup ? t.find('_') : std::string::npos;
  if (p != std::string::npos) {
    n.Width = StringWidth(t.substr(0, p));
    if (t.find('@') != std::string::npos) {
      n.Width -= StringWidth("@");
      n.Height = FontHeight("D");
    }
    if (t.find(SubscriptEnd) != std::string::npos) n.Width -= StringWidth(std::string(1, SubscriptEnd));
    TextSizeStyle(size - 2, style);
    n.Width += StringWidth(t.substr(p + 1)) + UnitX;
    TextSizeStyle(size, style);
  }
  // The pair "\." takes no room at all, while "\*", "\_" and "\^" lose just the backslash.
  if (t.find("\\.") != std::string::npos) n.Width -= StringWidth("\\.");
  for (const char* pair : {"\\*", "\\_", "\\^"})
    if (t.find(pair) != std::string::npos) n.Width -= StringWidth("\\");
  n.Box = {0, Top, n.Width, Top + n.Height};
  return n;
}

std::string ArrayRangeText(std::string text, bool subscriptsShown) {
  const std::size_t dots = text.find("..");
  if (dots == std::string::npos) return text;
  // The range in brackets first.
  const std::size_t end = text.find(SubscriptEnd, dots);
  if (end != std::string::npos && text.find('[') == std::string::npos) {
    // Searching backwards from the dots leaves underscores within the name alone: a_b_1..4 becomes
    // a_b[1..4].
    const std::size_t open = text.rfind('_', dots);
    if (open == std::string::npos) return text;
    text[open] = '[';
    text[end] = ']';
  }
  if (!subscriptsShown) return text;
  const std::size_t open = text.find('[');
  if (open != std::string::npos && !text.empty() && text.back() == ']') {
    text[open] = '_';
    text.back() = SubscriptEnd;
  }
  return text;
}

TFormatNode TFormatMetrics::NewGroupNode() {
  TFormatNode n;
  n.Size = -1;
  n.Box = {0, Top, 0, Top};
  return n;
}

void ShiftH(TBoxList& list, std::int32_t dx) {
  for (TFormatNode& n : list) {
    n.Box.Left += dx;
    n.Box.Right += dx;
  }
}

void ShiftV(TBoxList& list, std::int32_t dy) {
  for (TFormatNode& n : list) {
    n.Box.Top += dy;
    n.Box.Bottom += dy;
  }
}

TIntRect UnionRect(const TIntRect& a, const TIntRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TIntRect Bounds(const TBoxList& list) {
  if (list.empty()) return {};
  // The group's rectangle is taken as it stands, so after members move or are added GroupList must
  // run before this is relied on.
  if (list.front().IsGroup()) return list.front().Box;
  TIntRect r = list.front().Box;
  for (const TFormatNode& n : list)
    if (n.Size > 0) r = UnionRect(r, n.Box);
  return r;
}

// Measures from the left edge of the first box to the furthest right edge of the sized boxes. A
// text ending in "_" counts a third of that character less, and measuring it leaves that box's
// font selected.
std::int32_t GetWidth(TFormatMetrics& m, const TBoxList& list) {
  if (list.empty()) return 0;
  std::int32_t right = list.front().Box.Left;
  for (const TFormatNode& n : list) {
    if (n.Size <= 0) continue;
    std::int32_t r = n.Box.Left + n.Width;
    if (!n.Text.empty() && n.Text.back() == '_') {
      m.TextSizeStyle(n.Size, n.Style);
      r -= m.StringWidth("_") / 3;
    }
    right = std::max(right, r);
  }
  return right - list.front().Box.Left;
}

namespace {

// Calls visit(box) for every box that is not inside an exponent.
template <class F>
void ForEachOutsideExponents(const TBoxList& list, F visit) {
  bool inExponent = false;
  for (const TFormatNode& n : list) {
    if (!inExponent && (n.Op == OpExponentFirst || n.Op == -OpExponentFirst)) inExponent = true;
    if (!inExponent) visit(n);
    if (inExponent && n.Op == -OpExponentFirst) inExponent = false;
  }
}

}  // namespace

std::int32_t GetHeight(const TBoxList& list) {
  if (list.empty()) return 0;
  bool found = false;
  TIntRect r{};
  // Exponents are left out, so a base with a raised power is as high as the base alone. A list
  // with nothing else to measure falls back to its first box.
  ForEachOutsideExponents(list, [&](const TFormatNode& n) {
    if (n.Size <= 0) return;
    r = found ? UnionRect(r, n.Box) : n.Box;
    found = true;
  });
  if (!found) r = list.front().Box;
  return r.Bottom - r.Top;
}

// Finds the height at which neighbours line up: the middle of a single box, a point set from the
// widest fraction bar, or else the middle of the boxes outside exponents. Of equally wide bars the
// first one counts.
std::int32_t ListAxis(TFormatMetrics& m, const TBoxList& list) {
  if (list.empty()) return 0;
  if (list.size() == 1) return (list.front().Box.Top + list.front().Box.Bottom) / 2;
  bool found = false;
  TIntRect r{};
  const TFormatNode* bar = nullptr;
  ForEachOutsideExponents(list, [&](const TFormatNode& n) {
    if (n.Width <= 0) return;
    r = found ? UnionRect(r, n.Box) : n.Box;
    found = true;
    if (n.Kind == KindFractionBar && (bar == nullptr || n.Width > bar->Width)) bar = &n;
  });
  if (bar != nullptr) return bar->Box.Top + 9 * m.UnitY;
  if (!found) r = list.front().Box;
  return (r.Top + r.Bottom) / 2;
}

void AlignAxis(TFormatMetrics& m, const TBoxList& a, TBoxList& b) {
  if (a.empty() || b.empty()) return;
  // Only b moves: with a's axis at 40 and b's at 33, b goes down by 7.
  ShiftV(b, ListAxis(m, a) - ListAxis(m, b));
}

void GroupList(TFormatMetrics& m, TBoxList& list) {
  if (list.empty()) return;
  // Starting from the first box means an existing group's rectangle can grow here but not shrink.
  TIntRect r = list.front().Box;
  for (const TFormatNode& n : list)
    if (n.Size > 0) r = UnionRect(r, n.Box);
  // Inserting in front moves every member up one index and invalidates pointers and iterators into
  // the list.
  if (!list.front().IsGroup()) list.insert(list.begin(), m.NewGroupNode());
  list.front().Box = r;
}

void ClearBreakMarks(TBoxList& list) {
  for (TFormatNode& n : list)
    if (n.Kind == KindBreak) n.Kind = KindText;
}

// A group node leading b is copied along and a's own rectangle stays unchanged, so the result
// needs GroupList. The two must be different lists, since a vector cannot insert a range of
// itself.
void Append(TBoxList& a, const TBoxList& b) { a.insert(a.end(), b.begin(), b.end()); }

}  // namespace qor::formatted
