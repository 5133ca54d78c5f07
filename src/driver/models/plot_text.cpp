// Text items: measuring and drawing one item with its markup (subscripts, superscripts, the Symbol
// font, bold, italic and underline toggles, line breaks, bars, hats and dots over a span).

#include <algorithm>
#include <cmath>

#include "driver/models/plot_painting.h"

namespace qor::plots {

namespace {

constexpr Extended DegreesToRadians = 3.14159265358979323846264338327950288L / 180.0L;

// Looks at overlapping pairs of characters, so it tests i + 1 against the size, which also copes
// with an empty text. "a\mb\Mc" gives 2.
std::int32_t CountLineBreaks(const std::string& text) {
  std::int32_t n = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\\' && (text[i + 1] == 'm' || text[i + 1] == 'M')) ++n;
  return n;
}

// Drops each backslash together with the character after it, and each underscore, so "T_sat"
// becomes "Tsat". A backslash at the very end steps past the text and simply ends the loop.
std::string WithoutMarkup(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] != '_') out += text[i];
  }
  return out;
}

// Whether a character after a backslash makes a markup code (rather than only ending a sub- or
// superscript).
bool IsCode(char c) {
  // Only m, b and i are codes in both cases; the other letters count in lower case alone.
  switch (c) {
    case '\x01': case '_': case '^': case '.': case 'm': case 'M': case 'b': case 'B': case 'i': case 'I':
    case '-': case 'u': case 'd': case 's': case 'n':
      return true;
    default:
      return false;
  }
}

// The markup scan of one horizontal or vertical item. Vertical text (turned by 90 degrees) runs up
// from the item's bottom; its sub- and superscripts move right and left.
class TMarkup {
 public:
  TMarkup(TCanvas& t, TPlotTextItem& item, bool draw, const TPlotDrawOptions& o, std::int32_t lineHeight)
      : t_(t), item_(item), draw_(draw), o_(o), h_(lineHeight) {
    // Orientation 1 is vertical. Put then moves y_ upwards from the bottom of the bounds instead
    // of x_ to the right.
    vertical_ = item.Orientation == 1;
    base_ = TPlotFont{item.Font, item.Size, item.Style, vertical_ ? 90 : 0};
    font_ = base_;
    y_ = item.Bounds.Bottom;
    x_ = item.Bounds.Left;
    top_ = item.Bounds.Top;
    lineTop_ = top_;
    widest_ = x_;
  }

  // Runs the scan; returns the widest x reached (vertical text: the topmost y).
  std::int32_t Run(const std::string& text);

 private:
  // Draws the run in the current font and moves the position by its width. The position moves even
  // when draw_ is off, so measuring and drawing follow the same path and end at the same place.
  void Put(const std::string& run) {
    if (run.empty()) return;
    t_.SetFont(font_);
    if (vertical_) {
      // across the line a subscript moves right and a superscript left, by 3/8 of the line height
      const std::int32_t across = shift_ > 0 ? 3 * h_ / 8 : shift_ < 0 ? -(3 * h_ / 8) : 0;
      if (draw_) t_.Text(item_.Bounds.Left + across, y_, run, color_);
      y_ -= t_.TextWidth(run);
      return;
    }
    if (draw_) t_.Text(x_, lineTop_ + shift_, run, color_);
    x_ += t_.TextWidth(run);
    widest_ = std::max(widest_, x_);
  }
  // Restores size and offset only. The flag that tells which kind of script was open is cleared by
  // the caller.
  void EndScript() {
    font_.Size = item_.Size;
    shift_ = 0;
  }
  // Goes back to base_, not to the item's own font, so a switch to the Symbol font outlives the
  // reset.
  void ResetAll() {
    underscore_ = subscript_ = superscript_ = false;
    font_ = base_;
    font_.Style = item_.Style;
    shift_ = 0;
  }
  // Bits are 1 for bold, 2 for italic and 4 for underline. The style is written to the item, to
  // font_ and to base_ alike, because ResetAll takes it from the item again.
  void Toggle(std::int32_t bit) {
    toggles_ ^= bit;
    item_.Style = static_cast<std::int16_t>((item_.Style & ~bit) | (toggles_ & bit));
    font_.Style = item_.Style;
    base_.Style = item_.Style;
  }
  // Height of the marks over a span: the top of the line if the item begins with a capital A to Z,
  // one pixel lower otherwise. The item's first character decides, not the first one of the span.
  std::int32_t MarkY() const {
    const char first = item_.Text.empty() ? 'A' : item_.Text[0];
    return lineTop_ + (first >= 'A' && first <= 'Z' ? 0 : 1);
  }

  // The references must stay above color_, which is initialised from o_ and item_; members are
  // initialised in the order of their declaration.
  TCanvas& t_;
  TPlotTextItem& item_;
  bool draw_;
  const TPlotDrawOptions& o_;
  std::int32_t h_;
  TPlotFont base_, font_;
  // printed or copied without colour: black
  TRgb color_ = o_.Grey ? TRgb{0, 0, 0} : RGBColorOfIndex(item_.Color);
  bool vertical_ = false;
  std::int32_t x_ = 0, y_ = 0, top_ = 0, lineTop_ = 0, shift_ = 0, widest_ = 0;
  // -999 means that no span start is marked; a bar, hat or dot then reaches back to the start of
  // the line.
  std::int32_t spanStart_ = -999;
  std::int32_t toggles_ = 0;
  bool underscore_ = false, subscript_ = false, superscript_ = false;
};

// Collects characters of one format in run and hands them to Put whenever a code changes the
// format. Codes therefore act only on the text after them.
std::int32_t TMarkup::Run(const std::string& text) {
  std::string run;
  auto flush = [&] {
    Put(run);
    run.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ' || ch == '=') {
      if (underscore_) {
        flush();
        underscore_ = false;
        EndScript();
      }
      run += ch;
      continue;
    }
    if (ch == '_') {
      // A further underscore inside such a subscript stands for the separator, so "h_1_2" shows
      // "1,2" as the subscript when the separator is a comma.
      if (underscore_) {
        run += o_.ArgumentSeparator;
        continue;
      }
      flush();
      underscore_ = true;
      // Small fonts lose 2, larger ones a quarter: 12 becomes 10 and 20 becomes 15.
      font_.Size = item_.Size < 16 ? item_.Size - 2 : item_.Size * 3 / 4;
      shift_ = 3 * h_ / 8;
      continue;
    }
    if (ch != '\\') {
      run += ch;
      continue;
    }
    // Pending text has to go out before the code is read, since it belongs to the old font, and x_
    // or y_ must be up to date for span marks.
    flush();
    if (i + 1 >= text.size()) {
      ResetAll();
      break;
    }
    const char c = text[++i];
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Inside a script b, i and - are no toggles. They reach the last branch, which closes the
    // script and draws the character.
    const bool scripted = underscore_ || subscript_ || superscript_;
    const std::int32_t from = spanStart_ != -999 ? spanStart_ : vertical_ ? item_.Bounds.Bottom : item_.Bounds.Left;
    if (c == '\x01') {
      spanStart_ = vertical_ ? y_ : x_;
    } else if (vertical_ && (c == '_' || c == '^' || c == '.')) {
      // over a vertical span: a line along the left edge
      if (draw_ && c != '.') {
        t_.SetPen(TPenStyle::Solid, std::max(RoundHalfEven(o_.DrawScale), 1), color_);
        t_.Line(item_.Bounds.Left, from, item_.Bounds.Left, y_);
      }
      spanStart_ = -999;
    } else if (c == '_') {
      if (draw_) {
        t_.SetPen(TPenStyle::Solid, std::max(RoundHalfEven(o_.DrawScale), 1), color_);
        t_.Line(from, MarkY(), x_, MarkY());
      }
      spanStart_ = -999;
    } else if (c == '^') {
      if (draw_) {
        t_.SetPen(TPenStyle::Solid, 1, color_);
        const std::int32_t mid = (from + x_) / 2;
        t_.Line(from, MarkY() + 2, mid, MarkY() - 1);
        t_.Line(mid, MarkY() - 1, x_, MarkY() + 2);
      }
      spanStart_ = -999;
    } else if (c == '.') {
      if (draw_) {
        // The radius grows with the font but stays at least 1 pixel, so the dot remains visible:
        // size 24 at scale 1 gives 2.
        const std::int32_t r = std::max(RoundHalfEven(item_.Size * o_.DrawScale / 12), 1);
        const std::int32_t mid = (from + x_) / 2;
        t_.SetPen(TPenStyle::Solid, 1, color_);
        t_.SetBrush(TBrushStyle::Solid, color_);
        t_.Ellipse(TIntRect{mid - r, MarkY() - r, mid + r, MarkY() + r});
      }
      spanStart_ = -999;
    } else if (lower == 'm') {
      // Only x_ and lineTop_ change; widest_ keeps the longest line so far, which is what Run
      // returns.
      x_ = item_.Bounds.Left;
      lineTop_ += h_;
    } else if (lower == 'b' && !scripted) {
      Toggle(1);
    } else if (lower == 'i' && !scripted) {
      Toggle(2);
    } else if (c == '-' && !scripted) {
      Toggle(4);
    } else if (c == 'u') {
      superscript_ = true;
      font_.Size = item_.Size < 15 ? item_.Size - 2 : item_.Size * 3 / 4;
      shift_ = -(3 * h_ / 12);
    } else if (c == 'd') {
      subscript_ = true;
      font_.Size = item_.Size < 16 ? item_.Size - 2 : item_.Size * 3 / 4;
      shift_ = 3 * h_ / 8;
    } else if (c == 's') {
      font_.Face = SymbolFace;
      base_.Face = SymbolFace;
    } else if (c == 'n') {
      font_.Face = item_.Font;
      base_.Face = item_.Font;
    } else {
      if (underscore_) underscore_ = false;
      else if (subscript_) subscript_ = false;
      else if (superscript_) superscript_ = false;
      else ResetAll();
      EndScript();
      // A closing backslash right before a code ("T_sat\\b": the subscript ends, then bold ends) only
      // closes; a backslash before anything else is drawn.
      if (c == '\\' && i + 1 < text.size() && IsCode(text[i + 1])) {
        // Stepping back lets the loop read this second backslash again, now as the start of the
        // code that follows.
        --i;
        continue;
      }
      run += c;
    }
  }
  flush();
  return vertical_ ? y_ : widest_;
}

}  // namespace

void LayoutText(TCanvas& t, TPlotTextItem& item, bool draw, const TPlotDrawOptions& o) {
  const std::string& text = item.Text;
  TPlotFont font{item.Font, item.Size, item.Style, 0};
  if (item.Orientation == 1) font.Angle = 90;
  if (item.Orientation == 2) font.Angle = item.Angle;
  // Measured without rotation; the turned cases below derive their box from this width and line
  // height.
  t.SetFont(TPlotFont{item.Font, item.Size, item.Style, 0});
  const std::int32_t w = t.TextWidth(text), h = t.TextHeight(text.empty() ? std::string("X") : text);
  std::int32_t width = w, height = h;
  if (item.Orientation == 1) {
    width = h;
    height = t.TextWidth(WithoutMarkup(text));
  } else if (item.Orientation == 2) {
    // The box of slanted text is estimated from width plus height, with 1 percent to spare. Width
    // 110, height 20 and 30 degrees give 130 * 0.5 * 1.01, so 66 high, and 114 wide.
    const Extended a = item.Angle * DegreesToRadians;
    const Extended W = w + h;
    height = std::max(RoundHalfEven(std::fabs(std::sin(a)) * W * 1.01L), h);
    width = std::max(RoundHalfEven(std::cos(a) * W * 1.01L), t.TextWidth("X"));
  }
  TPackedRect& b = item.Bounds;
  if (b.Left < 0) {
    b.Right = static_cast<std::int16_t>(b.Right - b.Left);
    b.Left = 0;
  }
  if (b.Top < o.TabRowBottom) {
    b.Bottom = static_cast<std::int16_t>(b.Bottom + o.TabRowBottom - b.Top);
    b.Top = static_cast<std::int16_t>(o.TabRowBottom);
  }
  b.Right = static_cast<std::int16_t>(b.Left + width + 1);
  const bool markup = o.DisplaySubscripts && text.find_first_of("_\\") != std::string::npos;
  // A bottom above 998 marks a box not measured yet, as new items are made with 999. A smaller
  // bottom is kept as it is.
  if (b.Bottom > 998)
    b.Bottom = static_cast<std::int16_t>(b.Top + height + 1 + (markup ? CountLineBreaks(text) * h : 0));
  const TRgb color = o.Grey ? TRgb{0, 0, 0} : RGBColorOfIndex(item.Color);
  if (!markup || item.Orientation == 2) {
    if (draw) {
      t.SetFont(font);
      const std::string shown = markup ? WithoutMarkup(text) : text;
      // Vertical text starts at the bottom because it runs upwards; text with a negative angle
      // starts one line height further right.
      if (item.Orientation == 1) t.Text(b.Left, b.Bottom, shown, color);
      else if (item.Orientation == 2 && item.Angle < 0) t.Text(b.Left + h, b.Top, shown, color);
      else t.Text(b.Left, b.Top, shown, color);
    }
    return;
  }
  TMarkup scan(t, item, draw, o, h);
  const std::int32_t end = scan.Run(text);
  if (item.Orientation == 1) {
    // the top is where the text ended
    b.Top = static_cast<std::int16_t>(std::min<std::int32_t>(end, b.Bottom - 1));
    return;
  }
  // Replaces the width measured above, which still counted the markup characters, by the widest
  // line really reached.
  b.Right = static_cast<std::int16_t>(std::max<std::int32_t>(end + 1, b.Left + 1));
}

}  // namespace qor::plots
