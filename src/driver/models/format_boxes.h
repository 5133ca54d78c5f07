// The boxes of a typeset equation and the measuring primitives that place them. An equation is laid
// out as a list of boxes (text, fraction bars, radicals, brackets, integral and summation signs) in
// layout coordinates; by convention every finished sub-expression is a list whose first box is a group
// node (no text, size -1) whose rectangle is the union of its members. Horizontal constants are in
// x-units and vertical ones in y-units, one device pixel each on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/models/canvas.h"

namespace qor::formatted {

// Styles of the typeset text: 0 plain, 1 bold, 2 italic, 4 underlined, 5 the Symbol font (Greek letters
// and the integral, summation and product signs).
inline constexpr std::int32_t StylePlain = 0, StyleBold = 1, StyleItalic = 2, StyleUnderline = 4,
                              StyleSymbol = 5;
// Font sizes are pixel heights at 96 pixels per inch, clamped to this range when a font is selected.
inline constexpr std::int32_t SmallestFontSize = 6, LargestFontSize = 28;

// The font of typeset text of a pixel size and a style: Arial (a sans-serif face where it is missing),
// one style at a time, the Symbol style reading its text as Greek letters and operator signs.
TCanvasFont EquationFont(std::int32_t size, std::int32_t style);
// The style of a font EquationFont made.
std::int32_t EquationStyle(const TCanvasFont& font);

// How a box is drawn.
enum TBoxKind : std::int32_t {
  KindText = 0,
  KindFractionBar = 1,
  KindRadical = 2,
  KindOpenBracket = 3,   // tall opening bracket
  KindCloseBracket = 4,  // tall closing bracket
  KindAbsBar = 7,
  KindIntegralSign = 8,
  KindSumSign = 9,
  KindProductSign = 10,
  KindPi = 13,
  KindExponentNumber = 19,  // a number written with a power of ten
  KindBreak = 20,           // text at which a long line may be broken
};

// The operator that joined a box to its neighbours, or a marker.
enum TBoxOp : std::int32_t {
  OpNone = 0,
  OpBar = 1,
  OpSeparator = 4,
  OpAdd = 5,
  OpSubtract = 6,
  OpAssign = 7,
  OpMultiply = 8,
  OpInlineDivide = 11,
  OpExponentFirst = 12,  // -12 on the last box of an exponent (a one-box exponent carries only -12)
};

// Markup characters of box texts and names.
inline constexpr char EnDash = static_cast<char>(150);
inline constexpr char MiddleDot = static_cast<char>(183);
inline constexpr char SubscriptEnd = static_cast<char>(11);
inline constexpr char SubscriptEndRaised = static_cast<char>(160);
inline constexpr char RaisedStart = static_cast<char>(5);
inline constexpr char RaisedEnd = static_cast<char>(6);

// An array range as a call shows it (x[1..4] as the compiler keeps it: x_1..4 and the subscript end
// mark): with subscripts shown, the name with the range as its subscript, closed by SubscriptEnd; else
// the range as written, x[1..4]. A text without a range comes back unchanged.
std::string ArrayRangeText(std::string text, bool subscriptsShown);

struct TFormatNode {
  std::string Text;  // at most 30 characters, may hold markup
  std::int32_t Size = 0;  // -1 marks a group node
  std::int32_t Style = 0;
  bool Greek1 = false, Greek2 = false;
  std::int32_t Kind = KindText;
  std::int32_t Op = OpNone;
  TIntRect Box;
  std::int32_t Width = 0, Height = 0;
  bool IsFuncName = false;
  bool IsBlockLine = false;
  std::int32_t Indent = 0;
  bool OpsInSub = false;

  bool IsGroup() const { return Size == -1 && Text.empty(); }
};

using TBoxList = std::vector<TFormatNode>;

// The fonts and units of one output, and the primitives shared by the layout and the drawing.
class TFormatMetrics {
 public:
  TCanvas* Target = nullptr;
  std::int32_t BaseSize = 13;
  std::int32_t LineHeight = 16;
  std::int32_t FormatLineUnit = 13;
  std::int32_t UnitX = 1, UnitY = 1;
  std::int32_t CurSize = 13, CurStyle = 0;
  // Names carry subscript markup ("_" lowers what follows); off, they are measured and drawn as written.
  bool SubscriptMarkup = true;
  // The top of the equation being laid out (every new box starts there).
  std::int32_t Top = 0;

  // Chooses the base size from the screen font-size setting (points 10 at the default) and measures
  // the line height.
  void SetupFonts(std::int32_t points);
  void TextSizeStyle(std::int32_t size, std::int32_t style);
  std::int32_t StringWidth(const std::string& s);
  std::int32_t FontHeight(const std::string& s);

  TFormatNode NewTextNode(const std::string& text, std::int32_t size, std::int32_t style);
  TFormatNode NewGroupNode();
};

void ShiftH(TBoxList& list, std::int32_t dx);
void ShiftV(TBoxList& list, std::int32_t dy);
// The rectangle of a list: its group node's, else the union of its visible boxes.
TIntRect Bounds(const TBoxList& list);
std::int32_t GetWidth(TFormatMetrics& m, const TBoxList& list);
std::int32_t GetHeight(const TBoxList& list);
std::int32_t ListAxis(TFormatMetrics& m, const TBoxList& list);
void AlignAxis(TFormatMetrics& m, const TBoxList& a, TBoxList& b);
void GroupList(TFormatMetrics& m, TBoxList& list);
void ClearBreakMarks(TBoxList& list);
void Append(TBoxList& a, const TBoxList& b);
TIntRect UnionRect(const TIntRect& a, const TIntRect& b);

}  // namespace qor::formatted
