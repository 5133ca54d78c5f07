#include "driver/models/diagram_painting.h"

#include <algorithm>
#include <cmath>

#include "core/diagram_outputs.h"
#include "core/display_helpers.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "driver/models/plot_painting.h"

namespace qor::diagram {

namespace {

// Room for the arrow of a drop-down list beside its widest entry.
constexpr std::int32_t DropDownArrowWidth = 30;
constexpr TRgb Black{0, 0, 0}, White{255, 255, 255}, Grey{128, 128, 128}, Red{255, 0, 0};

TRgb Rgb(std::uint32_t c) {
  return TRgb{static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
              static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

struct TExtent {
  TIntRect Rect{};
  bool Empty = true;
  void Add(const TIntRect& r) {
    const TIntRect n{std::max(0, std::min(r.Left, r.Right)), std::max(0, std::min(r.Top, r.Bottom)),
                     std::max(0, std::max(r.Left, r.Right)), std::max(0, std::max(r.Top, r.Bottom))};
    if (Empty) {
      Rect = n;
      Empty = false;
      return;
    }
    Rect.Left = std::min(Rect.Left, n.Left);
    Rect.Top = std::min(Rect.Top, n.Top);
    Rect.Right = std::max(Rect.Right, n.Right);
    Rect.Bottom = std::max(Rect.Bottom, n.Bottom);
  }
};

TIntRect Shift(TIntRect r, TIntPoint s) { return TIntRect{r.Left - s.X, r.Top - s.Y, r.Right - s.X, r.Bottom - s.Y}; }

std::string UnitsPart(const TVariableInfo& v, const char* lead) {
  if (!v.Units.empty()) return std::string(lead) + "[" + v.Units + "]";
  return {};
}

const TVariableInfo* VariableOf(const TDiagramItem& item) {
  return MainModule != nullptr ? MainModule->Variable(item.VarIndex) : nullptr;
}

void DrawArrow(TCanvas& t, TIntPoint tail, TIntPoint head, const TObjectItem& o) {
  if (o.ArrowType == 0) return;
  TIntPoint c1, c2, notch;
  ArrowHeadPoints(tail, head, o.ArrowSize, 1.0, c1, c2, notch);
  t.SetBrush(TBrushStyle::Solid, Rgb(o.LineColor));
  if (o.ArrowType == 4)
    t.Polygon({{head.X, head.Y}, {c1.X, c1.Y}, {notch.X, notch.Y}, {c2.X, c2.Y}});
  else
    t.Polygon({{head.X, head.Y}, {c1.X, c1.Y}, {c2.X, c2.Y}});
  t.SetBrush(TBrushStyle::Hollow, White);
}

TBrushStyle BrushOf(std::uint8_t fill) {
  switch (fill) {
    case 1: return TBrushStyle::Solid;
    case 2: return TBrushStyle::BDiagonal;
    case 3: return TBrushStyle::FDiagonal;
    case 4: return TBrushStyle::Cross;
    case 5: return TBrushStyle::DiagCross;
    case 6: return TBrushStyle::Vertical;
    case 7: return TBrushStyle::Horizontal;
    default: return TBrushStyle::Hollow;
  }
}

// Pictures and rich-text boxes keep the streams of their files; what they hold is not drawn yet, so
// the box says so where the content belongs.
void DrawNotShown(TCanvas& t, const TIntRect& r, const char* what) {
  t.SetPen(TPenStyle::Dotted, 1, Grey);
  t.SetBrush(TBrushStyle::Hollow, White);
  t.Rectangle(r, 0);
  t.SetFont(TCanvasFont{0, 8, 0, 0});
  t.Text(r.Left + 3, r.Top + 3, std::string(what) + " not drawn yet", Grey);
}

void DrawObject(TCanvas& t, const TDiagramObject& d, const TDiagramPaintOptions& o) {
  const TObjectItem& obj = d.Object;
  const TIntRect r = Shift(PackedRectToRect(obj.Bounds), o.Scroll);
  const TPenStyle pen = obj.LineType == 3 ? TPenStyle::Dotted : TPenStyle::Solid;
  t.SetPen(pen, obj.LineType == 2 ? 2 : 1, Rgb(obj.LineColor));
  t.SetBrush(TBrushStyle::Hollow, White);
  switch (obj.Kind) {
    case 0:
      t.Line(r.Left, r.Top, r.Right, r.Bottom);
      DrawArrow(t, {r.Left, r.Top}, {r.Right, r.Bottom}, obj);
      if (obj.SingleHead == 0) DrawArrow(t, {r.Right, r.Bottom}, {r.Left, r.Top}, obj);
      break;
    case 1:
    case 2: {
      const bool white = o.Printing && obj.FillStyle == 1;
      t.SetBrush(BrushOf(obj.FillStyle), white ? White : Rgb(obj.FillColor));
      if (obj.Kind == 1)
        t.Rectangle(r, obj.ArrowSize);
      else
        t.Ellipse(r);
      t.SetBrush(TBrushStyle::Hollow, White);
      break;
    }
    case 3:
      if (d.IsGroup) {
        for (const TDiagramObject& m : d.Members) DrawObject(t, m, o);
      } else if (o.DrawContent) {
        o.DrawContent(d, r);
      } else {
        DrawNotShown(t, r, "Picture");
      }
      break;
    case 5:
      if (o.DrawContent)
        o.DrawContent(d, r);
      else
        DrawNotShown(t, r, "Rich text");
      break;
    default:
      break;
  }
  if (obj.Selected != 0 && o.EditMode && !o.Printing) {
    t.SetPen(TPenStyle::Solid, 1, Black);
    const auto handle = [&t](std::int32_t x, std::int32_t y, TRgb c) { t.FillRect(TIntRect{x - 3, y - 3, x + 3, y + 3}, c); };
    if (obj.Kind == 0) {
      handle(r.Left, r.Top, Rgb(obj.LineColor));
      handle(r.Right, r.Bottom, Rgb(obj.LineColor));
    } else {
      const std::int32_t mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
      for (const TIntPoint p : {TIntPoint{r.Left, r.Top}, TIntPoint{mx, r.Top}, TIntPoint{r.Right, r.Top},
                                TIntPoint{r.Right, my}, TIntPoint{r.Right, r.Bottom}, TIntPoint{mx, r.Bottom},
                                TIntPoint{r.Left, r.Bottom}, TIntPoint{r.Left, my}})
        handle(p.X, p.Y, Black);
    }
  }
}

void FrameSelected(TCanvas& t, TIntRect r) {
  if (r.Right - r.Left < 4) {
    r.Left -= 3;
    r.Right += 3;
  }
  if (r.Bottom - r.Top < 5) r.Bottom += 3;
  t.SetPen(TPenStyle::Dotted, 1, Red);
  t.SetBrush(TBrushStyle::Hollow, White);
  t.Rectangle(r, 0);
}

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// The Greek letter a text begins with (its part before the first "=" or "_"), in the markup of the
// Symbol font; empty when that part is no Greek letter. length: the characters it stands for.
std::string GreekPrefix(const std::string& s, std::size_t& length) {
  length = 0;
  const std::size_t end = std::min(s.find_first_of("=_"), s.size());
  if (end == 0) return {};
  bool greek = false;
  std::string shown = FormatVariableName(s.substr(0, end), 255, greek);
  if (!greek) return {};
  length = end;
  if (const std::size_t at = shown.find("_@"); at != std::string::npos) shown.erase(at);
  return "\\s" + shown + "\\n";
}

// The display string in the markup of the formatted drawing: a leading Greek letter in the Symbol
// font, an array element's index as a subscript (the "[" before the first "=" becomes "_", the first
// "]" goes), "^" of the units raised, and the suffix words as accents ("_DOT" a dot, "_BAR" a bar,
// "_HAT" a hat over what stands before them; "|STAR" a star, "|PLUS" a raised plus), each once.
std::string FormattedString(const std::string& s) {
  std::size_t greekLength = 0;
  const std::string greek = GreekPrefix(s, greekLength);
  std::string out = s.substr(greekLength);
  const std::size_t equals = out.find('=');
  const std::size_t open = out.find('[');
  if (open != std::string::npos && (equals == std::string::npos || open < equals)) {
    out[open] = '_';
    if (const std::size_t close = out.find(']', open); close != std::string::npos) out.erase(close, 1);
  }
  std::string raised;
  for (const char c : out) raised += c == '^' ? std::string("\\u") : std::string(1, c);
  static const std::pair<const char*, const char*> accents[] = {
      {"_DOT", "\\."}, {"_BAR", "\\_"}, {"_HAT", "\\^"}, {"|STAR", "*"}, {"|PLUS", "|+"}};
  for (const auto& [word, markup] : accents)
    if (const std::size_t at = UpperAscii(raised).find(word); at != std::string::npos)
      raised.replace(at, std::char_traits<char>::length(word), markup);
  return greek + raised;
}

// S is drawn formatted when it holds the name notation's markup, or when the shown name of an input
// is a Greek letter.
bool NeedsFormatting(const std::string& s, bool inputName) {
  if (s.find_first_of("_|^\\") != std::string::npos) return true;
  if (s.size() >= 5 && UpperAscii(s.substr(0, 5)) == "DELTA") return true;
  std::size_t greekLength = 0;
  return inputName && !GreekPrefix(s, greekLength).empty();
}

// Draws (or only measures) one item at its bounds; updates Bounds, NameWidth and UnitsWidth.
void DrawItem(TCanvas& t, TDiagramItem& item, const TDiagramPaintOptions& o) {
  t.SetFont(ItemFont(item));
  const TVariableInfo* v = VariableOf(item);
  std::string name, value, units;
  bool stale = false;
  switch (item.Kind) {
    case DiagramInput:
      // An input with a list shows only its label here; the list control stands after it.
      value = item.HasDropDown ? std::string() : item.Text;
      if (v != nullptr) {
        if (item.ShowUnits != 0 && !item.HasDropDown) units = UnitsPart(*v, "  ");
        if (item.ShowName != 0) name = v->Name + "= ";
      }
      break;
    case DiagramOutput:
      value = OutputText(item, o.SolutionCurrent, stale);
      break;
    default:
      value = item.Text;
      break;
  }
  item.NameWidth = static_cast<std::int16_t>(name.empty() ? 0 : t.TextWidth(name));
  item.UnitsWidth = static_cast<std::int16_t>(units.empty() ? 0 : t.TextWidth(units));
  const std::string whole = name + value + units;
  const std::int32_t w = t.TextWidth(whole), h = t.TextHeight(whole.empty() ? std::string("g") : whole);
  const bool vertical = item.Orientation == 1 && item.Kind == DiagramText;
  const std::int32_t left = item.Bounds.Left, top = item.Bounds.Top;
  std::int32_t listWidth = 0;
  if (item.Kind == DiagramInput && item.HasDropDown) {
    // The list is as wide as its longest entry (the part before "//") and its arrow.
    for (const std::string& entry : item.DropDown.Entries)
      listWidth = std::max(listWidth, t.TextWidth(entry.substr(0, entry.find("//"))) + DropDownArrowWidth);
  }
  const std::int32_t right = left + (vertical ? h : w) + 2 + listWidth, bottom = top + (vertical ? w : h) + 2;
  item.Bounds.Right = static_cast<std::int16_t>(right);
  item.Bounds.Bottom = static_cast<std::int16_t>(bottom);
  if (o.MeasureOnly) return;
  const TIntRect r = Shift(TIntRect{left, top, right, bottom}, o.Scroll);
  if (item.Opaque != 0)
    t.FillRect(TIntRect{r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2},
               o.Printing ? White : Rgb(item.FillColor));
  const TRgb color = stale ? Grey : Rgb(item.TextColor);
  const bool stringVariable = v != nullptr && v->IsString != 0;
  if (o.FormattedNames && !vertical && !(item.Kind == DiagramInput && (item.HasDropDown || stringVariable)) &&
      NeedsFormatting(whole, item.Kind == DiagramInput && !name.empty())) {
    // The name notation, drawn by the markup of plot texts; grey stale values through its grey toggle.
    TPlotTextItem formatted;
    formatted.Text = FormattedString(whole);
    if (stale) formatted.Text = "\\\x01" + formatted.Text;
    formatted.Bounds = TPackedRect{static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top), 999, 999};
    formatted.Size = ItemFont(item).Size;
    formatted.Font = item.FontIndex;
    formatted.Style = item.FontStyle;
    formatted.Color = item.ColorIndex;
    plots::TPlotDrawOptions po;
    po.DisplaySubscripts = true;
    po.ArgumentSeparator = ArgumentSeparator;
    plots::LayoutText(t, formatted, true, po);
  } else if (vertical) {
    TCanvasFont f = ItemFont(item);
    f.Angle = 90;
    t.SetFont(f);
    t.Text(r.Left, r.Bottom, whole, color);
  } else {
    t.Text(r.Left, r.Top, whole, color);
  }
  if (item.Kind == DiagramInput && !item.HasDropDown) {
    // The typed-in part is framed.
    t.SetPen(TPenStyle::Solid, 1, Black);
    t.SetBrush(TBrushStyle::Hollow, White);
    const std::int32_t vx = r.Left + item.NameWidth;
    t.Rectangle(TIntRect{vx - 3, r.Top - 3, vx + t.TextWidth(value) + 3, r.Top + t.TextHeight("g") + 3}, 0);
  }
  if (item.Framed != 0) {
    t.SetPen(TPenStyle::Solid, 1, Black);
    t.SetBrush(TBrushStyle::Hollow, White);
    t.Rectangle(TIntRect{r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, 0);
  }
}

// The items of a group are drawn over its objects (members of nested groups too).
void DrawMemberItems(TCanvas& t, TDiagramObject& group, const TDiagramPaintOptions& o) {
  for (TDiagramObject& m : group.Members) DrawMemberItems(t, m, o);
  for (TDiagramItem& item : group.MemberItems) DrawItem(t, item, o);
}

}  // namespace

TCanvasFont ItemFont(const TDiagramItem& item) {
  return TCanvasFont{item.FontIndex, item.FontSize > 0 ? item.FontSize : 12, item.FontStyle, 0};
}

std::string OutputText(const TDiagramItem& item, bool solutionCurrent, bool& stale) {
  stale = false;
  const TVariableInfo* v = VariableOf(item);
  // after a table run: the value of the solution the Diagram's inputs produced. The Solution window then
  // shows the table's last run, so that value is never part of the solution shown: always grey.
  if (const TDiagramOutputPin* pin = v != nullptr ? DiagramOutputPin(item.VarIndex) : nullptr) {
    std::string s = DisplayNumber(v->Format, pin->Value);
    stale = true;
    if (item.ShowUnits != 0) s += UnitsPart(*v, " ");
    if (item.ShowName != 0) s = v->Name + "=" + s;
    return s;
  }
  if (v == nullptr || (solutionCurrent && v->UnknownNo == 0)) return NotSetText;
  std::string s = DisplayNumber(v->Format, v->Value);
  stale = !solutionCurrent;
  if (item.ShowUnits != 0) s += UnitsPart(*v, " ");
  if (item.ShowName != 0) s = v->Name + "=" + s;
  return s;
}

TIntRect InputValueRect(TCanvas& target, const TDiagramItem& item) {
  target.SetFont(ItemFont(item));
  const std::int32_t x = item.Bounds.Left + item.NameWidth;
  return TIntRect{x, item.Bounds.Top, x + target.TextWidth(item.Text) + 5, item.Bounds.Top + target.TextHeight("g")};
}

std::int32_t InputItemAt(const TDiagram& diagram, std::int32_t level, TIntPoint p) {
  for (std::size_t k = 0; k < diagram.TextItems.size(); ++k) {
    const TDiagramItem& i = diagram.TextItems[k];
    if (i.Kind != DiagramInput || i.Level != level || i.Hidden != 0) continue;
    if (p.X >= i.Bounds.Left && p.X <= i.Bounds.Right && p.Y >= i.Bounds.Top && p.Y <= i.Bounds.Bottom)
      return static_cast<std::int32_t>(k);
  }
  return -1;
}

TIntRect PaintDiagram(TCanvas& t, TDiagram& d, const TDiagramPaintOptions& o) {
  TExtent extent;
  const bool empty = d.TextItems.empty() && d.ObjectItems.empty();
  if (o.Level == 0 && empty && !o.Distributable && !o.MeasureOnly) {
    t.SetFont(TCanvasFont{0, 10, 0, 0});
    const TMessageId help[] = {msg::SeeLineHelpUnder, msg::InstructionsHowCreateDiagram, msg::UseDiagramWindow};
    for (int k = 0; k < 3; ++k) t.Text(0, 20 * k, MessageTextOf(help[k]), Black);
    return TIntRect{};
  }
  if (TDiagramWindowState* win = DiagramWindowOfLevel(d, o.Level); win != nullptr && win->Picture.Present) {
    const TDiagramPicture& p = win->Picture;
    const TIntRect r{p.OriginX, p.OriginY, p.OriginX + std::abs(p.XExtent) / 25, p.OriginY + std::abs(p.YExtent) / 25};
    if (!o.MeasureOnly) {
      if (o.DrawBackground)
        o.DrawBackground(p, Shift(r, o.Scroll));
      else
        DrawNotShown(t, Shift(r, o.Scroll), "Windows metafile picture");
    }
    extent.Add(r);
  }
  for (TDiagramObject& obj : d.ObjectItems) {
    if (obj.Object.Level != o.Level) continue;
    if (!o.MeasureOnly) DrawObject(t, obj, o);
    if (obj.IsGroup) DrawMemberItems(t, obj, o);
    extent.Add(PackedRectToRect(obj.Object.Bounds));
  }
  for (TDiagramItem& item : d.TextItems) {
    if (item.Level != o.Level || item.Hidden != 0) continue;
    DrawItem(t, item, o);
    const TIntRect r = PackedRectToRect(item.Bounds);
    if (item.Selected != 0 && !o.Printing && !o.MeasureOnly) FrameSelected(t, Shift(r, o.Scroll));
    extent.Add(r);
  }
  return extent.Rect;
}

}  // namespace qor::diagram
