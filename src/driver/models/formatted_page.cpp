/*
 * Lays out and draws the formatted view of a program: equations as two-dimensional maths, their
 * comments, and header and End lines around routines and modules. DrawFormatEqns drives a pass: it
 * resets the results, then takes the user routines, the modules by header position and the main
 * program. For each equation the comments standing before it are drawn first, then its boxes are
 * formatted, drawn at PrintLine and recorded for selection. The steps share a pen, the PrintLine
 * cursor and a comment cursor that only advances during a pass, so they depend on being run in
 * this order.
 */
#include "driver/models/formatted_page.h"

#include <cctype>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/text_helpers.h"

namespace qor::formatted {

namespace {

// Packs the pair into one map key, routine in the upper 32 bits and module in the lower. The
// unsigned cast keeps a negative module from spreading its sign into the upper half: (0, -3) gives
// 0x00000000FFFFFFFD. Negative numbers do occur, because they stand for End lines.
std::int64_t HeaderKey(std::int32_t routine, std::int32_t module) {
  return (static_cast<std::int64_t>(routine) << 32) ^ static_cast<std::uint32_t>(module);
}

// Preferences of the comments: two colour indexes, the text styles (screen and printed) and the tab width.
constexpr std::size_t PrefCommentColors = 124;
constexpr std::size_t PrefTextStyles = 128;
constexpr std::size_t PrefTabWidth = 164;

TIntRect Inflate(TIntRect r, std::int32_t dx, std::int32_t dy) { return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }
TIntRect Moved(TIntRect r, TIntPoint d) { return {r.Left + d.X, r.Top + d.Y, r.Right + d.X, r.Bottom + d.Y}; }

}  // namespace

bool TFormattedPage::StoredBox(const TEquationRecord* e, TIntRect& box) const {
  // The box is written only when an entry is found; on false the caller's variable keeps its
  // former value.
  const auto it = stored_.find(e);
  if (it == stored_.end()) return false;
  box = it->second;
  return true;
}

bool TFormattedPage::HeaderSelected(std::int32_t routine, std::int32_t module) const {
  const auto it = headers_.find(HeaderKey(routine, module));
  return it != headers_.end() && it->second.Selected;
}
void TFormattedPage::SetHeaderSelected(std::int32_t routine, std::int32_t module, bool on) {
  headers_[HeaderKey(routine, module)].Selected = on;
}
TIntPoint TFormattedPage::HeaderOffset(std::int32_t routine, std::int32_t module) const {
  // Uses find rather than [], so asking about a header that was never moved or selected adds no
  // entry and yields a zero offset.
  const auto it = headers_.find(HeaderKey(routine, module));
  return it != headers_.end() ? it->second.Offset : TIntPoint{};
}
void TFormattedPage::MoveHeader(std::int32_t routine, std::int32_t module, std::int32_t dx, std::int32_t dy) {
  // The first move creates the entry and later moves add to it, so the offset is the total
  // displacement from the laid-out position.
  THeaderState& h = headers_[HeaderKey(routine, module)];
  h.Offset.X += dx;
  h.Offset.Y += dy;
}

// ---- Drawing one equation ---------------------------------------------------------------------------

void TFormattedPage::DrawString(const std::string& s) {
  if (s.empty()) return;
  // Draws in the current font and leaves the pen at the end of the text, so successive runs join
  // up. MaxX keeps the furthest point reached. The empty case lets the flush helpers call this
  // without a test.
  Output->Text(penX_, penY_, s);
  penX_ += StringWidth(s);
  MaxX = std::max(MaxX, penX_);
}

void TFormattedPage::Stroke(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Output->SetPen(TPenStyle::Solid, 1, TRgb{0, 0, 0});
  Output->Line(x1, y1, x2, y2);
}

void TFormattedPage::HalfEllipse(const TIntRect& rect, bool left) {
  Output->SetPen(TPenStyle::Solid, 1, TRgb{0, 0, 0});
  // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
  Output->Arc(rect, left ? 90 * 16 : -90 * 16, 180 * 16);
}

void TFormattedPage::LineToSK(std::int32_t dx, std::int32_t dy) {
  // The stroke lies three quarters of a line below the pen: with LineHeight 16 and penY_ 100 it
  // starts at 112. Callers that want another height shift penY_ first, hence the "- LineHeight"
  // corrections in DrawFormattedEqn.
  const std::int32_t c = LineHeight * 3 / 4 + penY_;
  Stroke(penX_, c, penX_ + dx, c + dy);
  penX_ += dx;
  penY_ += dy;
  MaxX = std::max(MaxX, penX_);
}

// Draws a name or number whose layout is coded by marks inside the text. Plain characters gather
// in a run; each mark draws the run, then changes font or pen height. The pen height is not put
// back at the end, so a caller that goes on along the same line must save and restore penY_.
void TFormattedPage::DrawUnderScoreString(const std::string& s, std::int32_t size, std::int32_t style,
                                          std::int32_t kind, bool greek1, bool greek2, bool opsInSub) {
  const std::int32_t startX = penX_;
  TextSizeStyle(size, style);
  // With subscripts off the text is drawn as it stands, marks included, in the one font set above.
  if (!DisplaySubscripts) {
    DrawString(s);
    return;
  }
  bool inSub = false, inSide = false, subSeen = false;
  std::int32_t sideX = 0;
  std::int32_t current = style;
  std::string run;
  // A run must be drawn before the font or the pen height changes, otherwise its characters would
  // appear in the style of the part that follows.
  const auto flush = [&] {
    DrawString(run);
    run.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '_' && !inSub && i + 1 < s.size() && s[i + 1] == '@') {
      // A Greek base written out (DELTAT): the first character in the box's style, the rest plain.
      flush();
      ++i;
      current = greek1 ? StyleSymbol : StylePlain;
      TextSizeStyle(size, current);
      continue;
    }
    if (c == '_') {
      flush();
      // A subscript after a "|" part goes below that part, not after it: the pen returns to the x
      // where the raised part began and drops the third of a line it had risen.
      if (inSide) {
        penX_ = sideX;
        penY_ += LineHeight / 3;
        inSide = false;
      }
      if (inSub) {
        // An underscore inside an open subscript separates two indexes, so "A_1_2" shows the
        // subscript 1 and 2 with ArgumentSeparator between them. A trailing underscore draws no
        // separator.
        if (i + 1 < s.size()) DrawString(std::string(1, ArgumentSeparator));
        current = greek2 ? StyleSymbol : StylePlain;
        TextSizeStyle(size - 2, current);
      } else {
        current = greek1 ? StyleSymbol : StylePlain;
        inSub = true;
        subSeen = true;
        TextSizeStyle(size - 2, current);
        penX_ += UnitX;
        penY_ += LineHeight / 3;
      }
      continue;
    }
    if (c == '|') {
      flush();
      TextSizeStyle(size - 2, StylePlain);
      penX_ += UnitX;
      penY_ -= LineHeight / 3;
      sideX = penX_;
      inSide = true;
      continue;
    }
    if (c == SubscriptEndRaised || c == SubscriptEnd) {
      flush();
      // The pen rises only if a subscript is open, so an end mark without one leaves the height
      // alone.
      if (inSub) penY_ -= LineHeight / 3;
      current = style;
      TextSizeStyle(size, current);
      inSub = false;
      continue;
    }
    if (c == RaisedStart) {
      flush();
      TextSizeStyle(size - 2, current);
      // Rises by an amount that grows with the font, and RaisedEnd takes back exactly as much: at
      // size 12 this is 4 - 6 = -2 units, and the end mark adds 6 - 4 = 2.
      penY_ += (4 - size / 2) * UnitY;
      continue;
    }
    if (c == RaisedEnd) {
      flush();
      penY_ += (size / 2 - 4) * UnitY;
      TextSizeStyle(size, current);
      continue;
    }
    // Unless operators belong to the subscript, one of them ends it: in "x_1+y" the plus is drawn
    // on the line in the base style. The operator opens the next run, so it is not lost.
    if (inSub && !opsInSub && (c == '*' || c == '+' || c == '-' || c == '/' || c == EnDash)) {
      flush();
      penY_ -= LineHeight / 3;
      inSub = false;
      current = style;
      TextSizeStyle(size, current);
      run += c;
      continue;
    }
    if (c == SymbolInfinity && style != StyleSymbol) {
      flush();
      // The sign needs the symbol font, but keeps the size in force, so it also fits inside a
      // subscript; afterwards the current style comes back.
      TextSizeStyle(CurSize, StyleSymbol);
      DrawString(std::string(1, c));
      TextSizeStyle(CurSize, current);
      continue;
    }
    if ((c == 'E' || c == 'e') && kind == KindExponentNumber) {
      // Turns the E of a number into a power of ten: "1.5E6" becomes 1.5, a small x, 10, and then
      // 6 as a small raised exponent. The font and height stay changed, so the rest of the text,
      // sign included, is the exponent.
      flush();
      TextSizeStyle(size - 2, current);
      penX_ += 3 * UnitX;
      penY_ += UnitY;
      DrawString("x");
      penX_ += 3 * UnitX;
      penY_ -= UnitY;
      TextSizeStyle(size, current);
      DrawString("10");
      TextSizeStyle(size - 3, current);
      penX_ += 2 * UnitX;
      penY_ += (3 - size / 2) * UnitY;
      continue;
    }
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '_' || s[i + 1] == '^' || s[i + 1] == '.')) {
      flush();
      const char accent = s[i + 1];
      ++i;
      // The height of a bar or hat depends on the first letter of the text: over a name that does
      // not start with a capital A to Z it sits one pixel lower.
      const bool capital = !s.empty() && s[0] >= 'A' && s[0] <= 'Z';
      if (accent == '_') {
        const std::int32_t y = penY_ + (capital ? 0 : 1);
        Stroke(startX, y, penX_, y);
      } else if (accent == '^') {
        const std::int32_t y = penY_ - 1 + (capital ? 0 : 1);
        // Two strokes meeting above the middle of everything drawn since startX: for text from 100
        // to 110 the peak is at 105, three pixels above the ends.
        const std::int32_t mid = startX + (penX_ - startX) / 2;
        Stroke(startX, y + 3, mid, y);
        Stroke(mid, y, penX_, y + 3);
      } else {
        Output->Dot(startX + (penX_ - startX) / 2, penY_, 1);
      }
      if (inSub) penY_ -= LineHeight / 3;
      inSub = false;
      continue;
    }
    run += c;
  }
  flush();
  (void)subSeen;
}

// Draws the boxes of one equation with x and dy added to their own coordinates. The result is the
// first box, widened by a margin of 3 across and 1 down and extended to the rightmost box. It is
// also stored in the first node, where DrawEquationList reads it, and is still relative to x.
TIntRect TFormattedPage::DrawFormattedEqn(TBoxList& list, std::int32_t x, const TEquationRecord* e,
                                          std::int32_t dy) {
  if (list.empty()) return {};
  TIntRect r = Inflate(list.front().Box, 3, 1);
  std::int32_t y = dy;
  // The equation's own displacement moves the drawing only; the returned rectangle does not
  // include it. Without a record there is no displacement.
  if (e != nullptr) {
    x += e->FormatWords[0];
    y += e->FormatWords[1];
  }
  std::int32_t depth = 0;
  for (const TFormatNode& n : list) {
    // The pen is set anew for each box, so whatever height or position the previous box left
    // behind has no effect.
    MoveTo(x + n.Box.Left, y + n.Box.Top);
    switch (n.Kind) {
      case KindExponentNumber:
        penY_ += 2 * UnitY;
        [[fallthrough]];
      case KindText:
      case KindBreak:
        if (n.Size > 0) {
          TextSizeStyle(n.Size, n.Style);
          // This one-character text keeps its place in the layout but is not drawn.
          if (n.Kind == KindText && n.Text.size() == 1 && static_cast<unsigned char>(n.Text[0]) == 227) break;
          DrawUnderScoreString(n.Text, n.Size, n.Style, n.Kind, n.Greek1, n.Greek2, n.OpsInSub);
        }
        break;
      case KindFractionBar:
        penY_ -= 3 * UnitY;
        LineToSK(n.Width, 0);
        break;
      case KindRadical: {
        // Drawn from the right end of the bar back to the tail. With w = 60 and h = 24 the pen
        // goes from 60 left to 12, down 24 to x = 6, up 12 to x = 2, and down 3 to x = -1, so the
        // sign ends near the left edge of its box.
        const std::int32_t w = n.Box.Right - n.Box.Left, h = n.Box.Bottom - n.Box.Top;
        penX_ += w;
        penY_ += 4 * UnitY - LineHeight;
        LineToSK(h / 2 - w, 0);
        LineToSK((-h) / 4, h);
        LineToSK((-h) / 6, (-h) / 2);
        LineToSK((-h) / 8, h / 8);
        break;
      }
      case KindOpenBracket:
        ++depth;
        // Bracket shapes alternate with nesting: odd levels are square, even levels are half
        // ellipses. In a doubly nested term the outer pair is square and the inner pair curved.
        if (depth % 2 == 1) {
          penX_ += 4 * UnitX;
          penY_ += 5 * UnitY - LineHeight;
          LineToSK(-3 * UnitX, 0);
          LineToSK(0, n.Height);
          LineToSK(3 * UnitX, 0);
        } else {
          HalfEllipse({x + n.Box.Left + 2 * UnitX, y + n.Box.Top, x + n.Box.Right + 2 * UnitX, y + n.Box.Bottom},
                                  true);
        }
        break;
      case KindCloseBracket:
        // The level is tested before it is lowered, so a closing bracket gets the shape of the
        // opening bracket of the same level.
        if (depth % 2 == 1) {
          penX_ += UnitX;
          penY_ += 5 * UnitY - LineHeight;
          LineToSK(3 * UnitX, 0);
          LineToSK(0, n.Height);
          LineToSK(-3 * UnitX, 0);
        } else {
          HalfEllipse({x + n.Box.Left - UnitX, y + n.Box.Top, x + n.Box.Right - UnitX, y + n.Box.Bottom},
                                  false);
        }
        --depth;
        break;
      case KindAbsBar:
        penX_ += 3 * UnitX;
        penY_ += 2 * UnitY - LineHeight;
        LineToSK(0, n.Height);
        break;
      case KindIntegralSign:
      case KindSumSign:
      case KindProductSign:
      case KindPi: {
        // These signs are letters and codes of the Symbol font, where "S" is a capital sigma and
        // "P" a capital pi. The former font is restored for the boxes that follow.
        const std::int32_t size = CurSize, style = CurStyle;
        TextSizeStyle(n.Kind == KindPi ? n.Size : n.Size, StyleSymbol);
        if (n.Kind == KindIntegralSign) {
          penY_ -= 2 * UnitY;
          DrawString(std::string(1, static_cast<char>(242)));
        } else if (n.Kind == KindSumSign) {
          DrawString("S");
        } else if (n.Kind == KindProductSign) {
          DrawString("P");
        } else {
          penY_ -= UnitY;
          DrawString("p");
        }
        TextSizeStyle(size, style);
        break;
      }
      default:
        break;
    }
    r.Right = std::max(r.Right, n.Box.Right);
  }
  MaxX = std::max(MaxX, x + r.Right);
  list.front().Box = r;
  return r;
}

// Draws an equation in rows, each a slice of the box list passed to DrawFormattedEqn. The list
// must not be empty. As there, the result is relative to x and is stored in the first node, so the
// caller treats both cases alike.
TIntRect TFormattedPage::DrawWrappedEqn(TBoxList& list, std::int32_t x, const TEquationRecord* e) {
  // An equation wider than the page is cut before a break-point box (an operator, an argument
  // separator) into pieces that fit; the continuation rows are indented.
  const std::int32_t limit = PageWidth - RightMargin / 2;
  const auto extent = [&](std::size_t from, std::size_t to) {
    TIntRect r{0, 0, 0, 0};
    bool any = false;
    for (std::size_t k = from; k < to; ++k) {
      const TFormatNode& n = list[k];
      // Group boxes are left out because they cover boxes on other rows and would make the slice
      // look too wide.
      if (n.IsGroup()) continue;
      r = any ? UnionRect(r, n.Box) : n.Box;
      any = true;
    }
    return r;
  };
  TIntRect drawn;
  bool first = true;
  std::size_t from = list.front().IsGroup() ? 1 : 0;
  std::int32_t xCur = x, dy = 0;
  while (from < list.size()) {
    const TIntRect rest = extent(from, list.size());
    std::size_t cut = list.size();
    // Only a remainder that passes the limit is cut; otherwise it is drawn whole as the last row.
    if (xCur + rest.Right - rest.Left > limit) {
      std::size_t remembered = 0;
      for (std::size_t k = from + 1; k < list.size(); ++k) {
        if (list[k].Kind != KindBreak && k + 1 != list.size()) continue;
        const TIntRect before = extent(from, k);
        // Remembers the last break whose preceding boxes still fit. With limit 500, xCur 20,
        // rest.Left 0 and breaks preceded by right edges 200, 450 and 600, the first two fit (220
        // and 470), the third does not (620), and the cut falls at the second.
        if (xCur + before.Right - rest.Left < limit) {
          remembered = k;
          continue;
        }
        // If not even the first candidate fits, the cut is made there all the same. The search
        // starts at from + 1, so a row takes at least one box and the loop ends.
        cut = remembered != 0 ? remembered : k;
        break;
      }
    }
    TBoxList piece;
    TFormatNode head = NewGroupNode();
    const TIntRect pieceBox = extent(from, cut);
    head.Box = pieceBox;
    piece.push_back(head);
    // The groups of the whole equation span the other rows: only the piece's own boxes are drawn.
    for (std::size_t k = from; k < cut; ++k)
      if (!list[k].IsGroup()) piece.push_back(list[k]);
    // Subtracting the slice's left edge puts its first box at xCur, although the boxes keep the
    // positions they had in the unbroken equation.
    DrawFormattedEqn(piece, xCur - pieceBox.Left, e, dy);
    // DrawEquationList adds x to the result, so the row's shift is expressed relative to x.
    const std::int32_t dx = xCur - pieceBox.Left - x;
    const TIntRect moved = Inflate({pieceBox.Left + dx, pieceBox.Top + dy, pieceBox.Right + dx, pieceBox.Bottom + dy}, 3, 1);
    drawn = first ? moved : UnionRect(drawn, moved);
    first = false;
    if (cut >= list.size()) break;
    const std::int32_t rowHeight = pieceBox.Bottom - pieceBox.Top;
    // The caller has already advanced by the height of the whole equation; each further row adds
    // its own share here, and dy lowers the boxes by the same amount.
    AdvanceFormatLine(rowHeight);
    dy += rowHeight;
    from = cut;
    xCur = ContinuationIndent;
  }
  list.front().Box = drawn;
  return drawn;
}

// ---- Headers ----------------------------------------------------------------------------------------

void TFormattedPage::DrawFuncName(const std::string& name, std::int32_t style) {
  // Brackets become the marks DrawUnderScoreString knows, so "T[1]" shows 1 as a subscript. Only
  // the first "]" is turned into an end mark. At most 30 characters of the name are shown.
  std::string n = name.substr(0, 30);
  if (DisplaySubscripts) {
    bool first = true;
    for (char& c : n) {
      if (c == '[') c = '_';
      if (c == ']' && first) {
        c = SubscriptEnd;
        first = false;
      }
    }
  }
  // A name whose subscript is never closed would leave the pen lowered, so the height is restored
  // for the text that follows on the header line.
  const std::int32_t y = penY_;
  DrawUnderScoreString(n, BaseSize, style, KindText, false, false, false);
  penY_ = y;
  TextSizeStyle(BaseSize, StylePlain);
}

// Records a header for selection and marks it if selected. The rectangle must be given without the
// header's displacement; only the inverted area is moved by it.
void TFormattedPage::HeaderRecord(TIntRect rect, std::int32_t routine, std::int32_t module) {
  TFormatSelRec rec;
  rec.Rect = Inflate(rect, 3, 4);
  rec.Routine = routine;
  rec.Module = module;
  SelRecs.push_back(rec);
  if (HeaderSelected(routine, module)) {
    if (!MeasureOnly) Output->InvertRect(Moved(rec.Rect, HeaderOffset(routine, module)));
    // With ClearMarks the selection lasts for one drawing: it is shown, then dropped.
    if (ClearMarks) SetHeaderSelected(routine, module, false);
  }
}

void TFormattedPage::DrawFuncHeader(bool isHeader, std::int32_t x, std::int32_t routine) {
  const TRoutineRecord& r = *RoutineTable[routine];
  // The End line has the negated number as its key, so it is selected and moved independently of
  // the header line.
  const std::int32_t key = isHeader ? routine : -routine;
  const TIntPoint d = HeaderOffset(key, 0);
  MoveTo(x + d.X, penY_ + d.Y);
  TextSizeStyle(BaseSize, StylePlain);
  // The displacement is taken off again because HeaderRecord expects the undisplaced place. The
  // height comes from penY_, which the caller must set beforehand.
  const TIntRect start{penX_ - d.X, penY_ - d.Y, 0, 0};
  DrawString(isHeader ? (r.OutputCount == 0 ? "Function" : "Procedure") : "End");
  penX_ += 10 * UnitX;
  DrawFuncName(r.Name, StyleBold);
  if (isHeader) {
    DrawString(" (");
    // The parameters by position, inputs first. An array passed as a range is one parameter of several
    // locals: the routine's argument record shows the range in place of its first element (a positive
    // entry, the range's text) and hides the other elements (-1).
    const TArgumentList* record = r.ArgumentList.get();
    // The record is used only if it covers at least the declared parameters; then its Count, which
    // includes the array elements, sets the number of positions.
    const bool grouped = record != nullptr && record->Count >= r.InputCount + r.OutputCount;
    const std::int32_t count = grouped ? record->Count : r.InputCount + r.OutputCount;
    std::int32_t inputs = r.InputCount;
    // Finds at which position the outputs begin. Each input group counts for its elements, at
    // least one: with two inputs of sizes 3 and 1, inputs is 4 and the colon comes before the
    // fifth position.
    if (grouped && record->GroupCount >= r.InputCount) {
      inputs = 0;
      for (std::int32_t g = 1; g <= r.InputCount && g <= MaxArgumentGroups; ++g)
        inputs += std::max<std::int32_t>(1, record->GroupSizes[static_cast<std::size_t>(g)]);
    }
    std::vector<const TLocalVariable*> params(static_cast<std::size_t>(std::max(0, count)));
    // Link is a position counted from 1. Locals with a link outside the parameter range are not
    // parameters and are passed over.
    for (const TLocalVariable* l = r.FirstLocal.get(); l != nullptr; l = l->Next.get())
      if (l->Link >= 1 && l->Link <= static_cast<std::int32_t>(params.size())) params[static_cast<std::size_t>(l->Link - 1)] = l;
    bool shownBefore = false;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t entry = grouped ? record->Entries[k + 1] : 0;
      // The colon stands in for the separator, so shownBefore is cleared and the first output gets
      // no separator in front.
      if (k == inputs && k > 0) {
        DrawString(" : ");
        shownBefore = false;
      }
      if (entry < 0 || (entry == 0 && params[static_cast<std::size_t>(k)] == nullptr)) continue;
      if (shownBefore) DrawString(std::string(1, ArgumentSeparator) + " ");
      shownBefore = true;
      if (entry > 0) {
        const std::string range = ArrayRangeText(GetStringValue(entry), DisplaySubscripts);
        const std::int32_t y = penY_;
        DrawUnderScoreString(range, BaseSize, StylePlain, KindText, false, false, false);
        penY_ = y;
        TextSizeStyle(BaseSize, StylePlain);
        continue;
      }
      bool greek = false;
      const std::string shown = FormatVariableName(params[static_cast<std::size_t>(k)]->Name, 30, greek);
      DrawFuncName(shown, greek ? StyleSymbol : StylePlain);
    }
    DrawString(")");
  }
  const TIntRect rect{start.Left, start.Top, penX_ - d.X, start.Top + LineHeight};
  HeaderRecord(rect, key, 0);
}

void TFormattedPage::DrawBlockHeader(bool isHeader, std::int32_t x, std::int32_t y, std::int32_t module) {
  const TModuleRecord& u = *ModuleList[static_cast<std::size_t>(module)];
  // As with routines, the negated number is the key of the END line; routine 0 keeps these keys
  // apart from those of the routines.
  const std::int32_t key = isHeader ? module : -module;
  const TIntPoint d = HeaderOffset(0, key);
  MoveTo(x + d.X, y + d.Y);
  TextSizeStyle(BaseSize, StylePlain);
  DrawString(isHeader ? (u.IsSubprogram != 0 ? "SUBPROGRAM" : "MODULE") : "END");
  penX_ += 10 * UnitX;
  DrawFuncName(u.Name, StyleBold);
  if (isHeader) {
    DrawString(" (");
    const std::int32_t count = u.InputCount + u.OutputCount;
    for (std::int32_t k = 1; k <= count; ++k) {
      // For k > 1 a separator precedes the parameter. With two inputs and HasColon set, k = 3 is
      // the first output and gets the colon.
      if (k > 1) DrawString(k - 1 == u.InputCount && u.HasColon != 0 ? " : " : std::string(1, ArgumentSeparator) + " ");
      const TVariableInfo* v = u.Variable(u.ParameterVariables[static_cast<std::size_t>(k)]);
      if (v == nullptr) continue;
      bool greek = false;
      const std::string shown = FormatVariableName(v->Name, 30, greek);
      DrawFuncName(shown, greek ? StyleSymbol : StylePlain);
    }
    DrawString(")");
  }
  HeaderRecord({x, y, penX_ - d.X, y + LineHeight}, 0, key);
}

// ---- Comments -------------------------------------------------------------------------------------

std::int32_t TFormattedPage::LineOf(std::int32_t offset) const {
  const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<std::int32_t>(it - lineStarts_.begin());
}

// Draws a comment character by character, handling line ends, wrapping, tabs, scripts and accents,
// and returns the rectangle it covers. lineStart is used after a line end in the text, while
// wrapped lines start at x0_ + shift. The font is plain again on return.
TIntRect TFormattedPage::DrawCommentText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t shift,
                                         std::int32_t style, std::int32_t& lineBreaks, bool& endsWithBreak) {
  lineBreaks = 0;
  endsWithBreak = false;
  // Tab stops every TabWidth (hundredths of a pixel) from the left margin, else every three eighths of an
  // inch.
  std::int32_t tab = Preferences.Word(PrefTabWidth) / 100;
  if (tab < 1) tab = 36 * UnitX;
  const std::int32_t normal = BaseSize, small = BaseSize * 4 / 5;
  const std::int32_t drop = static_cast<std::int32_t>(std::lround(UnitY * BaseSize * 5 / 12.0));
  const std::int32_t rise = static_cast<std::int32_t>(std::lround(BaseSize * UnitY / 5.0));
  // A wrapped line goes four thirds of a line unit down: the unit is three quarters of the font's
  // height, and the page is composed in screen units for paper too (then scaled to the printer), so a
  // single unit would set the lines on one another.
  const std::int32_t step = FormatLineUnit * 4 / 3;
  const std::int32_t lineStart = x;
  TIntRect rect{x, y, x, y + LineHeight};
  std::int32_t lineY = y;
  // The raised or lowered part in progress: 0 none, 1 subscript, 2 superscript.
  std::int32_t script = 0;
  std::int32_t depth = 0;
  std::int32_t nameStart = x;
  bool wrapPending = false;
  MoveTo(x, y);
  TextSizeStyle(normal, style);
  // Characters of one font and baseline are drawn together.
  std::string run;
  const auto flush = [&] {
    DrawString(run);
    run.clear();
  };
  // The run is not drawn yet, so its width must be added to know where the next character would
  // fall.
  const auto pen = [&] { return penX_ + (run.empty() ? 0 : StringWidth(run)); };
  const auto endScript = [&] {
    if (script == 0) return;
    // The run has to go out while the small font and shifted height are still set; only then are
    // the normal font and the line's own height restored.
    flush();
    script = 0;
    penY_ = lineY;
    TextSizeStyle(normal, style);
  };
  const auto newLine = [&](std::int32_t to) {
    endScript();
    flush();
    rect.Right = std::max(rect.Right, penX_);
    lineY += step;
    ++lineBreaks;
    MoveTo(to, lineY);
    nameStart = to;
  };
  // Only blanks, tabs and line feeds (at most 10 checked) up to the end of the line.
  const auto blankToLineEnd = [&](std::size_t from) {
    for (std::size_t k = from; k < text.size() && k < from + 10; ++k) {
      if (text[k] == '\r' || text[k] == '\n') return true;
      if (text[k] != ' ' && text[k] != '\t') return false;
    }
    return from + 10 > text.size();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    endsWithBreak = false;
    // Wrapping at the right margin.
    if (!wrapPending && pen() > PageWidth - 5 * RightMargin / 2 &&
        StringWidth(text.substr(i)) > RightMargin) {
      // Past this softer limit the text wraps at the next suitable character, provided the rest is
      // wider than the margin. With PageWidth 800 and RightMargin 40 the soft limit is 700 and the
      // hard one 760.
      wrapPending = true;
      // A comment that already starts beyond the limit has no earlier place to break, so it moves
      // to a fresh line at once.
      if (i == 0) {
        newLine(LeftMargin + x0_);
        wrapPending = false;
      }
    }
    if ((wrapPending || pen() > PageWidth - RightMargin) &&
        (c == '\t' || c == '\r' || c == ' ' || c == '*' || c == '+' || c == '-') && !blankToLineEnd(i + 1)) {
      // An operator stays at the end of the line it closes, while a blank, tab or carriage return
      // used as the break is swallowed. No break is made if only blanks remain, as that would add
      // an empty line.
      if (c == '*' || c == '+' || c == '-') run += c;
      newLine(x0_ + shift);
      wrapPending = false;
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;  // CR LF is one break
      newLine(lineStart);
      endsWithBreak = true;
      continue;
    }
    if (c == '\t') {
      endScript();
      flush();
      const std::int32_t from = penX_ - LeftMargin;
      // Goes to the next stop strictly to the right: with stops every 48, a pen 50 past the margin
      // moves to 96, and so does one standing exactly on 48.
      MoveTo(LeftMargin + (from / tab + 1) * tab, lineY);
      nameStart = penX_;
      continue;
    }
    // "[" after a name (a letter, digit, "_" or ")") opens a subscript; after anything else, as the
    // quote of a unit string, it is a bracket and is drawn.
    const unsigned char before = i > 0 ? static_cast<unsigned char>(text[i - 1]) : ' ';
    if (c == '[' && (script == 1 || std::isalnum(before) != 0 || before == '_' || before == ')' || before >= 0x80)) {
      if (script == 1) {
        run += ',';
      } else {
        endScript();
        flush();
        script = 1;
        TextSizeStyle(small, style);
        penY_ = lineY + drop;
        if (!Printing) penX_ += UnitX;
      }
      continue;
    }
    if (c == ']' && script != 0) {
      // The bracket that closes a subscript is not drawn, as the one that opened it; one that ends a
      // superscript ("[m^2]") closes a bracket drawn before it and is drawn on the line.
      const bool drawn = script == 2;
      endScript();
      if (drawn) run += c;
      continue;
    }
    if (c == '^' && script != 2) {
      endScript();
      flush();
      script = 2;
      TextSizeStyle(small, style);
      penY_ = lineY - rise;
      continue;
    }
    if (c == '_' && i + 3 < text.size()) {
      // An accent is drawn over the text since nameStart, in either case of letters: "m_dot" shows
      // m with a dot above it. The three letters are skipped, and any other underscore is drawn as
      // it is.
      const std::string accent = UpperAscii(text.substr(i + 1, 3));
      if (accent == "DOT" || accent == "BAR" || accent == "HAT") {
        flush();
        const std::int32_t top = penY_;
        if (accent == "DOT") {
          Output->Dot(nameStart + (penX_ - nameStart) / 2, top, std::max(1, UnitX));
        } else if (accent == "BAR") {
          Stroke(nameStart, top, penX_, top);
        } else {
          const std::int32_t mid = nameStart + (penX_ - nameStart) / 2;
          Stroke(nameStart, top + 3, mid, top);
          Stroke(mid, top, penX_, top + 3);
        }
        i += 3;
        continue;
      }
    }
    // The depth keeps a bracketed script together: in "x^(a+b)" the plus is met at depth 1 and
    // stays raised, and the ")" brings the depth to 0 and ends the script. In "x^2+1" the plus
    // ends it at once.
    if (c == '(') ++depth;
    if (c == ' ' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '=') {
      if (c == ')') {
        run += ')';
        --depth;
      }
      if (depth <= 0) endScript();
      if (c != ')') run += c;
      nameStart = pen();
    } else {
      run += c;
    }
  }
  endScript();
  flush();
  rect.Right = std::max(rect.Right, penX_);
  // The 2 extra pixels are part of the contract: DrawPendingComments subtracts LineHeight + 2 to
  // find the top of the last line.
  rect.Bottom = lineY + LineHeight + 2;
  TextSizeStyle(BaseSize, StylePlain);
  return rect;
}

// Draws the comments that begin at or before offset upTo, going on from where the last call
// stopped. It ends at the first later comment, so CommentList has to be in order of position. The
// row tells where the previous equation stands, and is updated so that the next one makes room.
void TFormattedPage::DrawPendingComments(std::int32_t upTo, TRow& row) {
  for (; commentCursor_ < CommentList.size(); ++commentCursor_) {
    TCommentItem& c = CommentList[commentCursor_];
    if (c.StartOffset - 1 > upTo) break;
    // When only measuring, comments that are not selected take no space at all.
    if (MeasureOnly && c.Selected == 0) continue;
    // Offsets outside the source are clamped, and the end is never before the start, so the
    // substring is valid and at worst empty.
    const std::int32_t start = std::clamp(c.StartOffset, 0, static_cast<std::int32_t>(SourceText.size()));
    const std::int32_t end = std::clamp(c.EndOffset, start, static_cast<std::int32_t>(SourceText.size()));
    std::string text = SourceText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // Only the comment's own closing mark goes: the brace of a braced comment, the quote of a quoted one
    // (a unit string inside a braced comment keeps its quotes).
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty() && text.back() == (c.Kind == 1 ? '"' : '}')) text.pop_back();
    while (!text.empty() && text.front() == '!') text.erase(0, 1);
    // The colour and style of the comment's kind: braced comments first, "!" and quoted ones second.
    const std::size_t kind = c.Kind == 0 && c.BangMark == 0 ? 0 : 1;
    // The entries are two apart, screen styles first: a "!" comment has kind 1, so it reads entry
    // 130 on screen and 134 when printing. Codes 1 and 2 swap italic and bold between the two.
    const std::int32_t styleCode = Preferences.Word(PrefTextStyles + 2 * (kind + (Printing ? 2 : 0)));
    std::int32_t style = StylePlain;
    switch (styleCode) {
      case 1: style = Printing ? StyleBold : StyleItalic; break;
      case 2: style = Printing ? StyleItalic : StyleBold; break;
      case 3: style = StyleUnderline; break;
      default: break;
    }
    if (ColorOutput) Output->SetTextColor(RGBColorOfIndex(Preferences.Word(PrefCommentColors + 2 * kind)));
    TextSizeStyle(BaseSize, style);
    const std::int32_t width = text.empty() ? 0 : StringWidth(text);
    // Where it stands: on the line of the equation that follows, before it; on the line of the equation
    // before it, after it; or on lines of its own.
    const std::int32_t line = LineOf(start);
    // (No equation follows a comment at the end of the text.)
    const std::int32_t nextLine =
        upTo + 1 >= static_cast<std::int32_t>(SourceText.size()) ? std::numeric_limits<std::int32_t>::max() : LineOf(upTo + 1);
    const std::int32_t prevLine = row.Previous != nullptr ? LineOf(std::max(0, row.Previous->TextEnd - 1)) : -1;
    // Taken before the branches change CommentWidth: it is the indent left by an earlier comment,
    // and also the one for wrapped lines.
    const std::int32_t shift = row.CommentWidth;
    std::int32_t x = x0_, y = PrintLine;
    bool ownLines = false;
    if (row.Open && line == prevLine) {
      x = row.PreviousBox.Right + 10 * UnitX;
      y = (row.PreviousBox.Top + row.PreviousBox.Bottom) / 2 - LineHeight / 4 - UnitY - 3;
      if (y < PrintLine - (row.PreviousBox.Bottom - row.PreviousBox.Top)) y = PrintLine;
      // A second comment on the row follows the first.
      if (row.LastComment.Top == y && row.LastComment.Right >= x) x = row.LastComment.Right + 10 * UnitX;
      // Room the next equation on this row must leave. With UnitX 1, a box ending at 200 and a
      // comment 100 wide at 210, this is 130; the equation then starts at 200 + 10 + 130 = 340, 30
      // beyond the comment.
      row.BesideWidth = width == 0 ? 0 : x - (row.PreviousBox.Right + 10 * UnitX) + width + 30 * UnitX;
      if (Printing && x + width > PageWidth - RightMargin) {
        // It does not fit beside the equation: a line of its own at the left margin.
        AdvanceFormatLine(FormatLineUnit);
        x = LeftMargin + x0_ + shift;
        y = PrintLine;
        row.Open = false;
        row.CommentWidth = 0;
        ownLines = true;
      }
    } else if (line >= nextLine && line != prevLine) {
      // At the start of the next equation's row: the equation follows it.
      if (row.Open) AdvanceFormatLine(FormatLineUnit);
      row.Open = false;
      y = PrintLine;
      // Pushes the following equation to the right of this comment; an empty comment takes no
      // room.
      row.CommentWidth = width == 0 ? 0 : width + 15 * UnitX;
    } else {
      if (row.Open) AdvanceFormatLine(FormatLineUnit);
      row.Open = false;
      row.CommentWidth = 0;
      y = PrintLine;
      ownLines = true;
    }
    std::int32_t breaks = 0;
    bool endsWithBreak = false;
    const TIntRect rect = DrawCommentText(text, x, y, shift, style, breaks, endsWithBreak);
    if (ownLines) {
      // Moves down to the top of the last line drawn, since a comment may span several; the two
      // units below then separate it from what follows, unless the text ended with a line break.
      PrintLine = std::max(PrintLine, rect.Bottom - LineHeight - 2);
      if (!endsWithBreak) AdvanceFormatLine(2 * FormatLineUnit);
    }
    if (ColorOutput) Output->SetTextColor({0, 0, 0});
    c.DrawnRect = {rect.Left, rect.Top, rect.Right, rect.Bottom};
    // The 9999 rectangle means that there is no comment to continue after: its right edge of 0 is
    // left of where a new comment would start.
    row.LastComment = ownLines ? TIntRect{9999, 9999, 0, 0} : rect;
    Comments.push_back({commentCursor_, rect});
    if (c.Selected != 0) {
      if (!MeasureOnly) Output->InvertRect(Moved(Inflate(rect, 2, 1), {c.PlacedX, c.PlacedY}));
      if (ClearMarks) c.Selected = 0;
    }
  }
  TextSizeStyle(BaseSize, StylePlain);
}

// Where an equation's own text begins: its statement may start with comments, which stand before it.
std::int32_t TFormattedPage::EquationStart(const TEquationRecord& e) const {
  const auto size = static_cast<std::int32_t>(SourceText.size());
  std::int32_t p = e.TextStart;
  for (std::size_t k = commentCursor_; k < CommentList.size(); ++k) {
    while (p >= 0 && p < size && (SourceText[static_cast<std::size_t>(p)] == ' ' || SourceText[static_cast<std::size_t>(p)] == '\t')) ++p;
    const TCommentItem& c = CommentList[k];
    // A comment counts only if it opens exactly where the scan stands. With TextStart 10 and a
    // comment from StartOffset 11 to EndOffset 20, the scan jumps to 21; without one at 10 it
    // stops there.
    if (c.StartOffset - 1 != p || c.EndOffset < p) break;
    p = c.EndOffset + 1;
  }
  // Comments cannot carry the start beyond the equation's own text.
  return std::min(p, std::max(e.TextStart, e.TextEnd));
}

// ---- The page ----------------------------------------------------------------------------------

bool TFormattedPage::DrawEquationList(const TEquationRecord* first, std::int32_t routine, std::int32_t module,
                                      TRow& row) {
  // The caller must have set Unit to the module these equations belong to. False is returned when
  // an equation cannot be laid out, with FailedEquation naming it; the rest of the page is then
  // not drawn.
  const TModuleRecord* unit = Unit;
  const TEquationRecord* previous = nullptr;
  for (const TEquationRecord* e = first; e != nullptr; e = e->Next.get()) {
    if (MeasureOnly && !Selected(*e)) continue;
    if (e->FromInclude != 0) continue;
    // The equations a unit call puts into the main program ("@" names) are shown as the call itself,
    // on the statement that carries it.
    if (module == 0 && routine == 0 && !e->Text.empty() && e->Text[0] == '@' && e->CalledModule >= 0) continue;
    if (unit != nullptr && unit->ComplexMode != 0 && e->LhsIsImagPart != 0 && e->DuplicateFlag == 0) continue;
    // A complex equation is kept as its real part and its imaginary part, two records of one
    // statement: it is shown once, by the first.
    if (unit != nullptr && unit->ComplexMode != 0 && e->ComplexPart != 0 && e->DuplicateInfo == nullptr &&
        previous != nullptr && previous->ComplexPart == 0 && previous->Line == e->Line && previous->Text == e->Text) {
      previous = e;
      continue;
    }
    previous = e;
    // Goes before any change to the row, because a comment may close the row or claim space that
    // decides where this equation stands.
    DrawPendingComments(EquationStart(*e) - 1, row);
    const std::int32_t lineBefore = PrintLine;
    bool sharedRow = row.Open && row.Previous != nullptr && row.Previous->Line == e->Line && e->Line > 0;
    if (sharedRow) {
      // Equations from one source line stand side by side, so PrintLine goes back to the top of
      // the row. lineBefore keeps the line below in case this equation shows nothing.
      PrintLine = row.PreviousBox.Top;
    } else if (row.Open) {
      AdvanceFormatLine(FormatLineUnit);
      row.Open = false;
      row.CommentWidth = 0;
    }
    if (!sharedRow) row.LastComment = {9999, 9999, 0, 0};
    // Equations far outside the band keep their stored box (or an estimate) and are not laid out.
    TIntRect stored;
    const bool known = StoredBox(e, stored);
    const bool inBand = PrintLine <= Band.Bottom + 64 && PrintLine + (known ? stored.Bottom - stored.Top : LineHeight) >= Band.Top - 64;
    if (!DrawAll && !inBand) {
      // An estimate serves until the equation has been drawn once; its box has no width. The
      // height still advances the page and a selection record is still made, so later equations
      // keep their places.
      const std::int32_t h = known ? stored.Bottom - stored.Top : LineHeight + FormatLineUnit / 2;
      const std::int32_t x = routine > 0 || module > 0 ? x0_ + 15 * UnitX : x0_;
      stored = {x, PrintLine, x + (known ? stored.Right - stored.Left : 0), PrintLine + h};
      if (!known) stored_[e] = stored;
      else stored_[e] = stored;
      AdvanceFormatLine(h);
      SelRecs.push_back({Inflate(stored, 3, 1), e, routine, module});
      row.Open = true;
      row.Previous = e;
      row.PreviousBox = stored;
      continue;
    }
    const std::int32_t rowTop = PrintLine;
    TBoxList list = FormatEquation(*e, PrintLine, routine);
    if (Error != LayoutOk) {
      FailedEquation = e;
      return false;
    }
    if (list.empty()) {
      // Nothing shown (another copy of a DUPLICATE body): a row shared with the equation before keeps
      // the line below it, which the next row starts from.
      if (sharedRow) PrintLine = lineBefore;
      else if (PrintLine - rowTop < 16000) PrintLine = rowTop;
      continue;
    }
    // Brings the top of the whole equation to PrintLine, which makes the vertical box coordinates
    // page coordinates; the horizontal ones stay relative to x.
    ShiftV(list, PrintLine - list.front().Box.Top);
    if (sharedRow && list.front().Box.Bottom < row.PreviousBox.Bottom)
      ShiftV(list, 0);
    const std::int32_t height = list.front().Box.Bottom - list.front().Box.Top;
    std::int32_t x = (routine > 0 || module > 0 ? x0_ + 15 * UnitX + list.front().Indent : x0_) + row.CommentWidth;
    if (sharedRow) x = row.PreviousBox.Right + 10 * UnitX + row.BesideWidth;
    // The room beside a comment applies to one equation only, so it is cleared once used.
    row.BesideWidth = 0;
    const std::int32_t width = list.front().Box.Right - list.front().Box.Left;
    if (Printing && sharedRow && x + width > PageWidth - RightMargin) {
      // The second equation of a row that would pass the right margin starts a new row.
      ShiftV(list, row.PreviousBox.Bottom + FormatLineUnit - list.front().Box.Top);
      PrintLine = list.front().Box.Top;
      x = x0_ + row.CommentWidth;
      sharedRow = false;
    }
    // On a shared row the advance is measured from the row's top, where PrintLine was put back:
    // with the top at 100 and this equation's bottom at 130 it is 30. Otherwise it is the
    // equation's height.
    AdvanceFormatLine(sharedRow ? std::max(0, list.front().Box.Bottom - row.PreviousBox.Top) : height);
    const TIntRect drawn = Printing && x + width > PageWidth - RightMargin / 2 ? DrawWrappedEqn(list, x, e)
                                                                             : DrawFormattedEqn(list, x, e);
    // x is added to the sides only, since the vertical values are page coordinates already. The 3
    // and 1 take off the margin the drawing methods put round their result.
    const TIntRect pageBox{x + list.front().Box.Left + 3, drawn.Top + 1, x + drawn.Right - 3, drawn.Bottom - 1};
    stored_[e] = pageBox;
    TFormatSelRec rec{Inflate({x + drawn.Left + 3, drawn.Top + 1, x + drawn.Right, drawn.Bottom - 1}, 3, 1), e, routine,
                      module};
    SelRecs.push_back(rec);
    if (Selected(*e)) {
      if (!MeasureOnly) Output->InvertRect(Moved(rec.Rect, Offset(*e)));
      if (ClearMarks) SetSelected(const_cast<TEquationRecord&>(*e), false);
    }
    row.Open = true;
    row.Previous = e;
    // Removes the selection margin again, so that spacing to the next equation or comment is
    // measured from the equation itself.
    row.PreviousBox = {rec.Rect.Left + 3, rec.Rect.Top + 1, rec.Rect.Right - 3, rec.Rect.Bottom - 1};
  }
  return true;
}

// Runs one complete pass, for display, printing or, with MeasureOnly, for the selected items
// alone. It returns false as soon as an equation cannot be laid out; the records made up to then
// stay in SelRecs and Comments, and Unit stays on the module being drawn.
bool TFormattedPage::DrawFormatEqns() {
  Error = LayoutOk;
  ErrorText.clear();
  FailedEquation = nullptr;
  SelRecs.clear();
  Comments.clear();
  ResetBlocks();
  commentCursor_ = 0;
  x0_ = 10 * UnitX;
  lineStarts_.clear();
  // Scanning forward leaves the starts in ascending order, which the binary search in LineOf
  // needs.
  for (std::size_t i = 0; i < SourceText.size(); ++i)
    if (SourceText[i] == '\n') lineStarts_.push_back(static_cast<std::int32_t>(i + 1));
  Target = Output;
  TextSizeStyle(BaseSize, StylePlain);
  AdvanceFormatLine(FormatLineUnit);
  TRow row;
  // Include files, in green.
  for (const std::string& name : IncludeNames) {
    Output->SetTextColor({0, 128, 0});
    AdvanceFormatLine(FormatLineUnit);
    MoveTo(x0_, PrintLine - FormatLineUnit);
    DrawString(name);
    Output->SetTextColor({0, 0, 0});
  }
  // User routines.
  bool firstRoutine = true;
  for (std::int32_t r = 1; r <= RoutineCount && r <= MaxRoutines; ++r) {
    const TRoutineRecord* routine = RoutineTable[r].get();
    if (routine == nullptr || routine->FromLibrary != 0) continue;
    if (routine->FirstStatement != nullptr && routine->FirstStatement->FromInclude != 0) continue;
    if (firstRoutine) {
      // Comments above the first routine's header are drawn here; those further on wait for the
      // next call that reaches their position.
      DrawPendingComments(routine->HeaderPositions[0] - 1, row);
      firstRoutine = false;
    }
    if (row.Open) {
      AdvanceFormatLine(FormatLineUnit);
      row = TRow{};
    }
    Unit = MainModule;
    if (!MeasureOnly || HeaderSelected(r, 0)) {
      AdvanceFormatLine(FormatLineUnit);
      // The line is reserved first and the header is then drawn at its top. DrawFuncHeader takes
      // its height from penY_, so it must be set here.
      penY_ = PrintLine - FormatLineUnit;
      DrawFuncHeader(true, x0_, r);
    }
    BlockIndentLevel = 0;
    AdvanceFormatLine(FormatLineUnit);
    TRow inner;
    if (!DrawEquationList(routine->FirstStatement.get(), r, 0, inner)) return false;
    if (inner.Open) AdvanceFormatLine(FormatLineUnit);
    if (!MeasureOnly || HeaderSelected(-r, 0)) {
      AdvanceFormatLine(FormatLineUnit);
      penY_ = PrintLine - FormatLineUnit;
      DrawFuncHeader(false, x0_, r);
      AdvanceFormatLine(2 * FormatLineUnit);
    }
    // The last equation is handed on so that a later comment can tell whether it stands on that
    // equation's source line.
    row.Previous = inner.Previous;
  }
  // MODULEs and SUBPROGRAMs in the order of their headers.
  std::vector<std::int32_t> units;
  for (std::size_t k = 1; k < ModuleList.size(); ++k) {
    const TModuleRecord* u = ModuleList[k].get();
    if (u != nullptr && u->FromLibrary == 0 && u->ModuleIndex != 0 && u->FirstEquation != nullptr)
      units.push_back(static_cast<std::int32_t>(k));
  }
  // The sort is stable, so modules with equal header positions keep their order in the list.
  std::stable_sort(units.begin(), units.end(), [](std::int32_t a, std::int32_t b) {
    return ModuleList[static_cast<std::size_t>(a)]->HeaderPosition < ModuleList[static_cast<std::size_t>(b)]->HeaderPosition;
  });
  for (const std::int32_t k : units) {
    const TModuleRecord& u = *ModuleList[static_cast<std::size_t>(k)];
    if (row.Open) {
      AdvanceFormatLine(FormatLineUnit);
      row.Open = false;
    }
    DrawPendingComments(u.HeaderPosition - 1, row);
    if (!MeasureOnly || HeaderSelected(0, k)) {
      AdvanceFormatLine(FormatLineUnit);
      DrawBlockHeader(true, x0_, PrintLine - FormatLineUnit, k);
    }
    AdvanceFormatLine(FormatLineUnit);
    // The equation loop reads complex mode from Unit, so it must point to this module before the
    // call; it goes back to MainModule after the loop.
    Unit = &u;
    TRow inner;
    inner.Previous = row.Previous;
    if (!DrawEquationList(u.FirstEquation.get(), 0, k, inner)) return false;
    if (inner.Open) AdvanceFormatLine(FormatLineUnit);
    if (!MeasureOnly || HeaderSelected(0, -k)) {
      AdvanceFormatLine(FormatLineUnit);
      DrawBlockHeader(false, x0_, PrintLine - FormatLineUnit, k);
      AdvanceFormatLine(2 * FormatLineUnit);
    }
    row.Previous = inner.Previous;
  }
  // The main program.
  Unit = MainModule;
  if (MainModule != nullptr) {
    TRow main;
    main.Previous = row.Previous;
    if (!DrawEquationList(MainModule->FirstEquation.get(), 0, 0, main)) return false;
    // The limit lies past the end of the source, so all the remaining comments are drawn, and none
    // is taken to stand before a following equation.
    DrawPendingComments(static_cast<std::int32_t>(SourceText.size()) + 1, main);
    if (main.Open && !MeasureOnly) AdvanceFormatLine(FormatLineUnit);
  }
  // The closing space is left out when measuring, so that it does not add to the height of the
  // selection.
  if (!MeasureOnly) AdvanceFormatLine(FormatLineUnit);
  return true;
}

}  // namespace qor::formatted
