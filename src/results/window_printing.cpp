/*
 * Prints equation text, a text selection, one tab of the Solution layout and tables on a
 * TPrintJob, which holds the current line, the page number and the stop state. Equation text
 * passes line by line through TEquationPrinter, which carries comment state from one line to the
 * next. A table passes through TTablePrinter, which measures its columns once and then prints them
 * in blocks that fit the page width. Equation lines advance the job before drawing, while a
 * table's heading starts on the current line, which must therefore be free. Text is measured in
 * the target's current font, so the font has to be set before widths are taken.
 */
#include "results/window_printing.h"

#include <algorithm>
#include <vector>

#include "core/extended.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/settings.h"
#include "results/solution_layout.h"
#include "tables/table_model.h"

namespace qor::results {

namespace {

constexpr TRgb Black{0, 0, 0};

// The printed font of a comment style: 2 bold, 3 italic, 4 underlined, any other normal.
TCanvasFont FontOfStyle(std::int32_t style) {
  switch (style) {
    case 2: return ResultFont(FontBold);
    case 3: return ResultFont(FontItalic);
    case 4: {
      TCanvasFont f = ResultFont(FontNormal);
      f.Style |= 4;
      return f;
    }
    default: return ResultFont(FontNormal);
  }
}

// The break character itself moves to the next line when a line wraps on it: "a+b" broken here
// continues with "+b". An opening parenthesis is not in the set, so a function name is not parted
// from its parenthesis at this point.
bool IsBreakChar(char c) {
  switch (c) {
    case '\t': case '\r': case ' ': case ')': case '*': case '+': case ',': case '-': case '/': case ';':
    case '=': case ']': case '^':
      return true;
    default:
      return false;
  }
}

// Draws text with tab expansion from x; returns the width drawn.
std::int32_t DrawTabbed(TPrintJob& job, std::int32_t x, const std::string& text, std::int32_t tabPixels) {
  // Tab stops are multiples of tabPixels counted from the left margin, not from x, so the width of
  // a text with tabs depends on where it starts. tabPixels must be above zero because it divides.
  TCanvas& t = job.Target();
  std::int32_t cx = x;
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    t.Text(cx, job.LineY(), piece);
    cx += t.TextWidth(piece);
    piece.clear();
  };
  for (char c : text) {
    if (c == '\t') {
      flush();
      const std::int32_t rel = cx - job.PrintLeftMargin;
      // Text that ends exactly on a stop moves on to the next one: with stops every 50 pixels,
      // both 50 and 60 go to 100.
      cx = job.PrintLeftMargin + (rel / tabPixels + 1) * tabPixels;
    } else {
      piece += c;
    }
  }
  flush();
  return cx - x;
}

// Computes the width DrawTabbed would return, without drawing. The two must treat tabs alike, or
// lines would wrap at a different place than where their text ends.
std::int32_t TabbedWidth(TPrintJob& job, std::int32_t x, const std::string& text, std::int32_t tabPixels) {
  TCanvas& t = job.Target();
  std::int32_t cx = x;
  std::string piece;
  for (char c : text) {
    if (c == '\t') {
      cx += t.TextWidth(piece);
      piece.clear();
      const std::int32_t rel = cx - job.PrintLeftMargin;
      cx = job.PrintLeftMargin + (rel / tabPixels + 1) * tabPixels;
    } else {
      piece += c;
    }
  }
  return cx + t.TextWidth(piece) - x;
}

// Accepts "\r\n", "\r" and "\n" as line ends. Empty lines within the text are kept, but an end
// mark after the last line adds no further line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct TEquationPrinter {
  TPrintJob& job;
  const TEquationPrintStyle& style;
  std::int32_t tabPixels;
  // Nesting level of comments, 0 outside them. It lives in the printer and not in Line, so a
  // comment left open at the end of one line goes on in the next.
  std::int32_t depth = 0;
  std::int32_t commentKind = 2;
  // What the selected font stands for: 1 equation text, 2 a comment, 3 a comment that starts with
  // '!'. Line also reads it, to ignore a closing brace that stands outside a comment.
  std::int32_t kind = 1;

  // Changes the font for measuring as well as for drawing, so Line draws the pending text before
  // it calls this. Without colour printing, comments keep their font style but are black.
  void Select(std::int32_t k) {
    kind = k;
    TCanvas& t = job.Target();
    if (k == 1) {
      t.SetFont(ResultFont(FontNormal));
      t.SetTextColor(Black);
    } else {
      t.SetFont(FontOfStyle(k == 2 ? style.CommentStyle : style.BangCommentStyle));
      t.SetTextColor(job.PrintInColor ? (k == 2 ? style.CommentColor : style.BangCommentColor) : Black);
    }
  }

  // Prints one source line on as many print lines as it needs. Text from ps up to i is pending: it
  // is drawn in one piece when the font changes, when the line wraps or at the end. When the job
  // stops or aborted returns true, the pending text is left undrawn.
  void Line(const std::string& line, const std::function<bool()>& aborted) {
    job.AdvancePrintLines(1);
    const std::int32_t e = style.IndentLines ? 45 : 0;
    const std::int32_t avail = job.PageWidth - job.PrintLeftMargin - job.PrintRightMargin;
    std::int32_t indent = 0, drawn = 0;
    std::size_t ps = 0;  // start of the pending text
    auto draw = [&](std::size_t from, std::size_t to) {
      if (to > from) drawn += DrawTabbed(job, job.PrintLeftMargin + indent + drawn, line.substr(from, to - from), tabPixels);
    };
    std::size_t i = 0;
    while (i < line.size()) {
      if (aborted && aborted()) return;
      const char c = line[i];
      const char next = i + 1 < line.size() ? line[i + 1] : '\0';
      bool opened = false, closed = false;
      if (c == '{') {
        if (depth == 0) opened = true;
        ++depth;
      } else if (c == '}') {
        if (depth > 0) --depth;
        if (depth == 0 && kind != 1) closed = true;
      } else if (c == '"') {
        if (depth == 0) {
          opened = true;
          depth = 1;
        } else if (depth == 1) {
          depth = 0;
          closed = true;
        }
      }
      // The text before the opening mark is drawn first, in the font it was measured in; the mark
      // itself belongs to the comment and takes its style. The character after the mark decides
      // between the two comment styles.
      if (opened) {
        draw(ps, i);
        ps = i;
        Select(next == '!' ? 3 : 2);
      }
      // The pending text is measured afresh for each character, as one string from its real start
      // position, because a tab in it depends on that position.
      const std::int32_t w = TabbedWidth(job, job.PrintLeftMargin + indent + drawn, line.substr(ps, i + 1 - ps), tabPixels);
      // The test i > ps keeps at least one character on a line, so a character wider than the line
      // cannot make the loop wrap forever.
      if (drawn + w > avail - indent && i > ps) {
        // Wrap at the last break character after the pending text's first character.
        std::size_t at = i;
        // The search stops short of ps: a break character carried over from the previous line
        // would otherwise be found again, with nothing drawn and no progress. If no break
        // character is found, the text is split just before character i.
        for (std::size_t j = i - 1; j > ps; --j)
          if (IsBreakChar(line[j])) {
            at = j;
            break;
          }
        draw(ps, at);
        ps = at;
        // One space at the break is dropped, so that the continued line does not start with it. If
        // nothing follows that space, no new print line is begun.
        if (ps < line.size() && line[ps] == ' ') ++ps;
        if (ps < line.size()) job.AdvancePrintLines(1);
        // Both values count in the drawing position and in the width test, so with IndentLines a
        // continued line starts 2 * 45 = 90 pixels from the margin and has 90 pixels less room.
        indent = drawn = e;
        if (job.Stopped()) return;
        i = std::max(ps, i);
        // the character at i is measured again on the new line; comment state stays as it was
        if (opened) continue;
        continue;
      }
      // The closing mark is drawn with the comment, before the font goes back to that of equation
      // text.
      if (closed) {
        draw(ps, i + 1);
        ps = i + 1;
        Select(1);
      }
      ++i;
    }
    draw(ps, line.size());
  }
};

}  // namespace

TEquationPrintStyle PrintedEquationStyle() {
  TEquationPrintStyle s;
  // the printed comment styles are 0 plain, 1 bold, 2 italic, 3 underline: one less than the font codes
  s.CommentStyle = Preferences.Word(prefs::TextStyles + 4) + 1;
  s.BangCommentStyle = Preferences.Word(prefs::TextStyles + 6) + 1;
  s.CommentColor = RGBColorOfIndex(Preferences.Word(prefs::CommentColors));
  s.BangCommentColor = RGBColorOfIndex(Preferences.Word(prefs::CommentColors + 2));
  s.IndentLines = Preferences.Byte(prefs::PrintIndentLines) != 0;
  s.TabWidth = Preferences.Word(prefs::TabWidth);
  return s;
}

void PrintEquationsText(TPrintJob& job, const std::string& text, const TEquationPrintStyle& style,
                        const std::function<bool()>& aborted) {
  // A tab stop is the Equations window's tab width (24 screen pixels when it is not set) at the
  // printer's resolution.
  const std::int32_t screenTab = style.TabWidth / 100 > 0 ? style.TabWidth / 100 : 24;
  // A positive TabPixels takes precedence. Otherwise a TabWidth of 2400 gives 24 screen pixels,
  // which at 600 pixels per inch is 24 * 600 / 96 = 150. The minimum of 1 keeps the tab division
  // valid.
  const std::int32_t tabPixels = style.TabPixels > 0
                                     ? style.TabPixels
                                     : std::max<std::int32_t>(1, screenTab * job.PrinterPixelsPerInch / 96);
  TEquationPrinter printer{job, style, tabPixels};
  printer.Select(1);
  for (std::string line : SplitLines(text)) {
    if (job.Stopped() || (aborted && aborted())) break;
    if (line.empty()) {
      job.AdvancePrintLines(1);
      job.Target().Text(job.PrintLeftMargin, job.LineY(), " ");
      continue;
    }
    // Characters past the first 2048 are not printed. The limit also bounds the time for a line,
    // since its pending text is measured again for each character.
    if (line.size() >= 2048) line.resize(2048);
    printer.Line(line, aborted);
  }
  printer.Select(1);
}

// Prints without comment styles or tab stops: everything is black in the normal font and a tab
// becomes five spaces. New lines come from '\r' and '\n' is skipped, so "\r\n" counts once.
void PrintEquationsSelection(TPrintJob& job, const std::string& selection) {
  TCanvas& t = job.Target();
  job.AdvancePrintLines(1);
  t.SetFont(ResultFont(FontNormal));
  t.SetTextColor(Black);
  std::int32_t x = job.PrintLeftMargin;
  for (char c : selection) {
    if (job.Stopped()) break;
    if (c == '\n') continue;
    if (c == '\r') {
      job.AdvancePrintLines(1);
      x = job.PrintLeftMargin;
      continue;
    }
    // Wrapping looks forward, not back: once less than two left margins remain, the next break
    // character starts a new line. With a page 5000 wide and a margin of 300, this applies from x
    // above 4400, and a word under way there is finished first.
    if (x + 2 * job.PrintLeftMargin > job.PageWidth && std::string(" +-/*({").find(c) != std::string::npos) {
      job.AdvancePrintLines(1);
      x = job.PrintLeftMargin;
      if (c == ' ') continue;
    }
    const std::string s = c == '\t' ? std::string(5, ' ') : std::string(1, c);
    t.Text(x, job.LineY(), s);
    x += t.TextWidth(s);
  }
}

void PrintSolutionTab(TPrintJob& job, const TSolutionLayout& layout, std::int32_t tabIndex) {
  // The layout draws from a copy, so the tab, the offsets and the counts it changes while printing
  // do not reach the window's own layout.
  TSolutionLayout print = layout;
  // Printing is shared state outside the layout, so its former value is kept and put back after
  // drawing.
  const bool wasPrinting = Printing;
  Printing = true;
  print.Target = &job.Target();
  print.Job = &job;
  print.PrintLine = job.PrintLine;
  print.PreviewCommand = job.PreviewCommand;
  print.TopOffset = 0;
  print.PrintLeftMargin = job.PrintLeftMargin;
  // The minimum of 1 protects the division that turns the usable page width into characters below.
  print.PrintCharWidth = std::max<std::int32_t>(1, job.PrintCharWidth);
  print.PrintLineHeight = job.PrintLineHeight;
  print.PrintPreview = job.PrintPreview;
  print.Scale = job.PrinterPixelsPerInch / 96.0;
  print.TabIndex = tabIndex;
  // without colour the listing draws in the colour the page holds: black, whatever printed before it
  job.Target().SetTextColor(Black);
  print.SelectAllPending = false;
  print.DisplaySolution((job.PageWidth - job.PrintLeftMargin - job.PrintRightMargin) / print.PrintCharWidth);
  // The copy has moved down the page on its own line counter; handing it back lets whatever prints
  // next continue below this tab.
  job.PrintLine = print.PrintLine;
  Printing = wasPrinting;
}

namespace {

// PrintTable fills columns, runs and the row range first, then calls Measure once, then Block
// until nextColumn passes the last column. The column pointers belong to the form, which must keep
// its columns while printing. PrintTable initialises the first five fields by position, so their
// order matters.
struct TTablePrinter {
  TPrintJob& job;
  TTableForm& form;
  std::int32_t tableNo;
  std::vector<TTableColumn*> columns;
  std::vector<std::int32_t> widths;
  std::int32_t gap = 0, labelWidth = 0, usable = 0;
  // Rows count from 1. runs is the table's row count without the Sum row, so in a Parametric table
  // a row number above it means the Sum row.
  std::int32_t firstRow = 1, lastRow = 0, runs = 0;
  // the printed styles (0 plain, 1 bold, 2 italic) and colours of entered and calculated values
  std::int32_t enteredStyle = Preferences.Word(prefs::PrintEnteredStyle);
  std::int32_t calculatedStyle = Preferences.Word(prefs::PrintCalculatedStyle);
  TRgb enteredColour = RGBColorOfIndex(Preferences.Word(prefs::TextStyles + 8));
  TRgb calculatedColour = RGBColorOfIndex(Preferences.Word(prefs::TextStyles + 10));

  std::string RowWord() const {
    switch (form.Kind) {
      case TableParametric: return "Run ";
      case TableArrays: return " ";
      default: return "Row ";
    }
  }
  std::string Title() const {
    const TTableRecord* rec = form.Record(tableNo == 0 ? form.CurrentTable : tableNo);
    const std::string caption = rec != nullptr ? rec->Title : form.TableTitle;
    switch (form.Kind) {
      case TableParametric: return caption.empty() ? "Parametric Table" : "Parametric Table: " + caption;
      case TableLookup: return caption.empty() ? "Lookup Table" : "Lookup Table: " + caption;
      case TableArrays: return "Arrays Table";
      default: return "Integral Table";
    }
  }
  std::string Description() const {
    const TTableRecord* rec = form.Record(tableNo == 0 ? form.CurrentTable : tableNo);
    return rec != nullptr && rec->PrintDescription ? rec->Description : std::string();
  }
  std::string Units(const TTableColumn& c) const {
    std::string name, units;
    form.HeaderInfo(c, name, 30, units, 30);
    return units.empty() ? std::string() : "[" + units + "]";
  }
  // In a string column the cell's number is an index into StringValues: 3 prints StringValues[3],
  // and an index past the end prints nothing. The range test comes before the cast, so a negative
  // or huge value keeps the cell's own text. entered is set for Parametric cells of status 1
  // alone.
  std::string CellText(std::int32_t row, const TTableColumn& c, bool& entered) {
    std::string text;
    std::uint8_t status = 0;
    const Extended v = form.GetMyCell(tableNo, row, c.Number, text, 60, status, CellModeAny);
    entered = form.Kind == TableParametric && status == 1;
    if (c.IsString && !text.empty() && v >= 0 && v < 1e9L) {
      const auto idx = static_cast<std::size_t>(v);
      text = idx < StringValues.size() ? StringValues[idx] : std::string();
    }
    return text;
  }

  // All rows to be printed are measured, not just those of the first page, so columns keep their
  // places across page breaks. The space added to each cell is the same one Block prints.
  void Measure() {
    TCanvas& t = job.Target();
    t.SetFont(ResultFont(FontNormal));
    gap = 4 * job.PrintCharWidth;
    for (TTableColumn* c : columns) {
      std::int32_t w = std::max(t.TextWidth(c->Name()), t.TextWidth(Units(*c)));
      for (std::int32_t r = firstRow; r <= lastRow; ++r) {
        bool entered = false;
        w = std::max(w, t.TextWidth(CellText(r, *c, entered) + " "));
      }
      widths.push_back(w);
    }
    // The number of digits in the row count sizes the label column: 250 rows reserve room for
    // three nines.
    const std::int32_t d = runs < 10 ? 1 : runs < 100 ? 2 : runs < 1000 ? 3 : 4;
    labelWidth = t.TextWidth(RowWord()) + d * t.TextWidth("9") + 2 * gap;
    usable = job.PageWidth - job.PrintLeftMargin - job.PrintRightMargin - labelWidth;
  }

  // Takes the column at first even if it is wider than the page, which guarantees that PrintTable
  // advances. With widths 300, 200 and 400, a gap of 100 and 700 usable, two columns fit (600) and
  // the third (1100) starts the next block.
  std::size_t BlockEnd(std::size_t first) const {
    std::size_t last = first;
    std::int32_t used = widths[first];
    while (last + 1 < columns.size() && used + gap + widths[last + 1] <= usable) used += gap + widths[++last];
    return last;
  }

  // Positions restart at the label column for each block, because only the widths from first up to
  // k are added.
  std::int32_t ColumnX(std::size_t first, std::size_t k) const {
    std::int32_t x = job.PrintLeftMargin + labelWidth;
    for (std::size_t i = first; i < k; ++i) x += widths[i] + gap;
    return x;
  }

  // Rules are one screen pixel wide at the printer's resolution.
  void Rule(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    TCanvas& t = job.Target();
    t.SetPen(TPenStyle::Solid, std::max<std::int32_t>(1, job.PrinterPixelsPerInch / 96), Black);
    t.Line(x1, y1, x2, y2);
  }
  // The rule after the label column stands in the middle of the label's two gaps.
  std::int32_t LabelRuleX() const { return job.PrintLeftMargin + labelWidth - gap; }

  // The font and colour of a cell: the Parametric table's Sum row bold, its entered and calculated
  // values in their printed styles (0 plain, 1 bold, 2 italic) and, printing in colour, in the colours
  // of entered and calculated values; the other tables plain.
  void CellStyle(bool sum, bool entered, TCanvasFont& font, TRgb& colour) const {
    font = ResultFont(FontNormal);
    colour = Black;
    if (form.Kind != TableParametric) return;
    // The Sum row returns before a colour is chosen, so it stays black in colour printing too.
    if (sum) {
      font = ResultFont(FontBold);
      return;
    }
    const std::int32_t style = entered ? enteredStyle : calculatedStyle;
    font = ResultFont(style == 1 ? FontBold : style == 2 ? FontItalic : FontNormal);
    if (job.PrintInColor) colour = entered ? enteredColour : calculatedColour;
  }

  void Header(std::size_t first, std::size_t last, bool afterBreak) {
    TCanvas& t = job.Target();
    // the title bold and underlined
    TCanvasFont title = ResultFont(FontBold);
    title.Style |= 4;
    t.SetFont(title);
    t.SetTextColor(Black);
    t.Text(job.PrintLeftMargin, job.LineY(), Title());
    const std::string desc = Description();
    // A Lookup table repeats its description on every page; the other kinds print it at the start
    // of a block but not after a page break.
    if (!desc.empty() && (form.Kind == TableLookup || !afterBreak)) {
      t.SetFont(ResultFont(FontNormal));
      job.AdvancePrintLines(1);
      t.Text(job.PrintLeftMargin, job.LineY(), desc);
    }
    job.AdvancePrintLines(1);
    const std::int32_t namesTop = job.LineY();
    t.SetFont(ResultFont(FontBold));
    bool anyUnits = false;
    for (std::size_t k = first; k <= last; ++k) {
      const std::string name = columns[k]->Name();
      t.Text(ColumnX(first, k) + (widths[k] - t.TextWidth(name)) / 2, job.LineY(), name);
      anyUnits = anyUnits || !Units(*columns[k]).empty();
    }
    t.SetFont(ResultFont(FontNormal));
    // The units line is left out when no column of this block has units, so the headings of one
    // table's blocks can differ in height.
    if (anyUnits) {
      job.AdvancePrintLines(1);
      for (std::size_t k = first; k <= last; ++k) {
        const std::string u = Units(*columns[k]);
        t.Text(ColumnX(first, k) + (widths[k] - t.TextWidth(u)) / 2, job.LineY(), u);
      }
    }
    // The rule falls halfway down the line after the headings. With a line height of 40 and the
    // last heading line at 1000, it is drawn at 1000 + 40 + 20 = 1060. The advance at the end uses
    // up that line, so the first row starts below the rule.
    const std::int32_t ruleY = job.LineY() + job.PrintLineHeight + job.PrintLineHeight / 2;
    Rule(job.PrintLeftMargin, ruleY, ColumnX(first, last) + widths[last], ruleY);
    Rule(LabelRuleX(), namesTop, LabelRuleX(), ruleY);
    job.AdvancePrintLines(1);
  }

  void Block(std::size_t first) {
    const std::size_t last = BlockEnd(first);
    TCanvas& t = job.Target();
    Header(first, last, false);
    for (std::int32_t r = firstRow; r <= lastRow && !job.Stopped(); ++r) {
      // A changed page number shows that the advance began a new page. The headings are then
      // repeated there, and one more advance moves from the rule's line to the row's own.
      const std::int32_t page = job.PrintPageNumber;
      job.AdvancePrintLines(1);
      if (job.PrintPageNumber != page) {
        Header(first, last, true);
        job.AdvancePrintLines(1);
      }
      const bool sum = form.Kind == TableParametric && r > runs;
      t.SetFont(ResultFont(sum ? FontBold : FontNormal));
      t.SetTextColor(Black);
      // Array rows are labelled by array index: with ArraysFirstIndex 0, row 1 is labelled 0.
      const std::int32_t label = form.Kind == TableArrays ? r + ArraysFirstIndex - 1 : r;
      t.Text(job.PrintLeftMargin, job.LineY(), sum ? std::string("Sum") : RowWord() + std::to_string(label));
      for (std::size_t k = first; k <= last; ++k) {
        bool entered = false;
        const std::string text = CellText(r, *columns[k], entered) + " ";
        TCanvasFont font;
        TRgb colour;
        CellStyle(sum, entered, font, colour);
        t.SetFont(font);
        t.SetTextColor(colour);
        const std::int32_t x = ColumnX(first, k);
        // Right-aligns the cell; its font is set just before, since the width must be that of the
        // style it is drawn in.
        t.Text(x + widths[k] - t.TextWidth(text), job.LineY(), text);
      }
      t.SetTextColor(Black);
      const auto ri = static_cast<std::size_t>(r);
      // RowInfo is indexed by the row number itself and may be shorter than the table, hence the
      // bounds test.
      if (ri < form.RowInfo.size() && form.RowInfo[ri].Border) {
        const std::int32_t y = job.LineY() + job.PrintLineHeight * 9 / 10;
        Rule(job.PrintLeftMargin, y, ColumnX(first, last) + widths[last], y);
      }
      // the rule after the label column goes on beside the row (from half a line above it, where the
      // rule below the header or the row above ends, to its bottom)
      Rule(LabelRuleX(), job.LineY() - job.PrintLineHeight / 2, LabelRuleX(), job.LineY() + job.PrintLineHeight);
    }
    nextColumn = last + 1;
  }
  std::size_t nextColumn = 0;
};

}  // namespace

// Row and column limits count from 1, and zero or less means no limit. Columns are counted by
// their place in the table's list, so 2 to 4 prints three columns. aborted is asked between
// blocks, while a stopped job ends the rows within a block as well.
void PrintTable(TPrintJob& job, TTableForm& form, std::int32_t tableNo, std::int32_t firstRow, std::int32_t lastRow,
                const std::function<bool()>& aborted, std::int32_t firstCol, std::int32_t lastCol) {
  std::int32_t rows = 0, cols = 0;
  form.MultipleTableRowsCols(tableNo, rows, cols);
  TTablePrinter p{job, form, tableNo, {}, {}};
  std::int32_t place = 0;
  for (TTableColumn* c = form.ColumnsOf(tableNo); c != nullptr; c = c->Next.get()) {
    ++place;
    if (firstCol > 0 && place < firstCol) continue;
    if (lastCol > 0 && place > lastCol) break;
    p.columns.push_back(c);
  }
  if (p.columns.empty()) return;
  p.runs = rows;
  const bool sumShown = tableNo == 0 || tableNo == form.CurrentTable
                            ? form.SumRowShown != 0
                            : (form.Record(tableNo) != nullptr && form.Record(tableNo)->SumRowShown != 0);
  p.firstRow = firstRow > 0 ? firstRow : 1;
  // An explicit last row never reaches the Sum row: with 10 rows, a limit of 20 gives 10, while no
  // limit gives 11 when the Sum row is shown.
  p.lastRow = lastRow > 0 ? std::min(lastRow, rows) : rows + (sumShown ? 1 : 0);
  p.Measure();
  while (p.nextColumn < p.columns.size() && !job.Stopped()) {
    p.Block(p.nextColumn);
    job.AdvancePrintLines(1);
    if (aborted && aborted()) break;
  }
  job.Target().SetTextColor(Black);
}

}  // namespace qor::results
