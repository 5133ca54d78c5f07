// The page of the Formatted Equations window: the include-file names, the user routines with their
// headers and End lines, the MODULEs and SUBPROGRAMs, and the main program's equations, each laid out
// from its compiled code and drawn on the target, with the comments of the Equations window between
// them. The same composition paints the window and draws the clipboard picture. Equations far below the
// visible band are not laid out until they come into view (their height is estimated until then), so a
// long problem never blocks the window.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/models/equation_layout.h"

namespace qor::formatted {

// One item drawn on the page: an equation (Equation set), a routine header or End line (Routine
// positive, negated for the End line) or a unit header or END line (Module positive, negated for END).
struct TFormatSelRec {
  TIntRect Rect;  // on the page, without the item's drag offset
  const TEquationRecord* Equation = nullptr;
  std::int32_t Routine = 0;
  std::int32_t Module = 0;
};

// Where a comment was drawn.
struct TCommentPlacement {
  std::size_t Index = 0;  // in CommentList
  TIntRect Rect;
};

class TFormattedPage : public TEquationLayout {
 public:
  // Output of one composition.
  TCanvas* Output = nullptr;
  std::int32_t PrintLine = 5;  // current y
  std::int32_t MaxX = 0;       // rightmost x drawn
  // The visible band; everything is laid out when DrawAll is set.
  TIntRect Band{0, 0, 100000, 100000};
  bool DrawAll = true;
  // Copying: only selected items are drawn, without highlight; ClearMarks clears their selection.
  bool MeasureOnly = false;
  bool ClearMarks = false;
  // The Equations window's text (for comments and the copied text).
  std::string SourceText;
  // The include files to name at the top of the page.
  std::vector<std::string> IncludeNames;
  // Comments are drawn in the colours of their kinds (off while printing in black).
  bool ColorOutput = true;
  // The width of the page and its margins for comments, which wrap at the right margin (the window's
  // client width on the screen, the printable width on paper); equations break at PageWidth while Printing.
  std::int32_t PageWidth = 999999;
  std::int32_t LeftMargin = 0, RightMargin = 40;
  bool Printing = false;

  std::vector<TFormatSelRec> SelRecs;
  std::vector<TCommentPlacement> Comments;

  // Composes the page on Output. False with Error set when an equation cannot be laid out; FailedEquation
  // names it.
  bool DrawFormatEqns();
  const TEquationRecord* FailedEquation = nullptr;
  // Forgets the stored boxes of the equations (after a compile).
  void ForgetBoxes() { stored_.clear(); }
  // The stored box of an equation drawn (or skipped) by the last composition.
  bool StoredBox(const TEquationRecord* e, TIntRect& box) const;

  // Drawing one laid-out equation at x (plus the equation's drag offset); returns the drawn rectangle.
  TIntRect DrawFormattedEqn(TBoxList& list, std::int32_t x, const TEquationRecord* e, std::int32_t dy = 0);
  // Drawing an equation wider than the page in rows that fit (while Printing); continuation rows start at
  // ContinuationIndent.
  TIntRect DrawWrappedEqn(TBoxList& list, std::int32_t x, const TEquationRecord* e);
  std::int32_t ContinuationIndent = 40;
  // Draws a name or text with its markup at the pen.
  void DrawUnderScoreString(const std::string& s, std::int32_t size, std::int32_t style, std::int32_t kind,
                            bool greek1, bool greek2, bool opsInSub);

  // Selection and drag offsets kept in the equation records (FormatWords: x and y offset; FormatLong:
  // selected), and in the page for headers and End lines.
  static bool Selected(const TEquationRecord& e) { return (e.FormatLong & 1) != 0; }
  static void SetSelected(TEquationRecord& e, bool on) { e.FormatLong = on ? (e.FormatLong | 1) : (e.FormatLong & ~1); }
  static TIntPoint Offset(const TEquationRecord& e) { return {e.FormatWords[0], e.FormatWords[1]}; }
  bool HeaderSelected(std::int32_t routine, std::int32_t module) const;
  void SetHeaderSelected(std::int32_t routine, std::int32_t module, bool on);
  TIntPoint HeaderOffset(std::int32_t routine, std::int32_t module) const;
  void MoveHeader(std::int32_t routine, std::int32_t module, std::int32_t dx, std::int32_t dy);
  void ClearHeaderMarks() { headers_.clear(); }

 private:
  struct THeaderState {
    bool Selected = false;
    TIntPoint Offset;
  };
  struct TRow {
    bool Open = false;
    const TEquationRecord* Previous = nullptr;
    TIntRect PreviousBox;
    std::int32_t CommentWidth = 0;  // taken by a comment at the start of the row
    std::int32_t BesideWidth = 0;   // taken by comments after the previous equation of the row
    TIntRect LastComment{9999, 9999, 0, 0};  // the comment drawn last on the row
  };
  // Draws a comment's text with its markup at (x, y); the rectangle it took. lineBreaks receives the
  // number of line breaks drawn and endsWithBreak whether the text ended with one.
  TIntRect DrawCommentText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t shift,
                           std::int32_t style, std::int32_t& lineBreaks, bool& endsWithBreak);
  void AdvanceFormatLine(std::int32_t n) { PrintLine += n; }
  void MoveTo(std::int32_t x, std::int32_t y) {
    penX_ = x;
    penY_ = y;
  }
  void DrawString(const std::string& s);
  void LineToSK(std::int32_t dx, std::int32_t dy);
  // A black line one pixel wide, and the left or right half of the ellipse in a rectangle.
  void Stroke(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void HalfEllipse(const TIntRect& rect, bool left);
  void DrawFuncName(const std::string& name, std::int32_t style);
  void DrawFuncHeader(bool isHeader, std::int32_t x, std::int32_t routine);
  void DrawBlockHeader(bool isHeader, std::int32_t x, std::int32_t y, std::int32_t module);
  void HeaderRecord(TIntRect rect, std::int32_t routine, std::int32_t module);
  bool DrawEquationList(const TEquationRecord* first, std::int32_t routine, std::int32_t module, TRow& row);
  void DrawPendingComments(std::int32_t upTo, TRow& row);
  std::int32_t LineOf(std::int32_t offset) const;
  std::int32_t EquationStart(const TEquationRecord& e) const;

  std::int32_t penX_ = 0, penY_ = 0;
  std::int32_t x0_ = 10;
  std::size_t commentCursor_ = 0;
  std::vector<std::int32_t> lineStarts_;
  std::unordered_map<const TEquationRecord*, TIntRect> stored_;
  std::unordered_map<std::int64_t, THeaderState> headers_;
};

}  // namespace qor::formatted
