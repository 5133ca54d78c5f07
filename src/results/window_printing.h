// What the windows print into an open print job (print_job.h): the Equations text with its comment
// styles and wrapped long lines, a tab of the Solution window through its own layout, and a table in
// blocks of columns that fit the page with the title and headers repeated after every page break.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "window_kit/print_job.h"

namespace qor {
class TTableForm;
}

namespace qor::results {

class TSolutionLayout;

// Font styles of the printed comments: 1 normal, 2 bold, 3 italic, 4 underline, any other normal.
struct TEquationPrintStyle {
  std::int32_t CommentStyle = 3;      // brace and quote comments
  std::int32_t BangCommentStyle = 2;  // comments whose first character is "!"
  TRgb CommentColor{0, 0, 255};
  TRgb BangCommentColor{255, 0, 0};
  bool IndentLines = false;           // continuation lines start 2 x 45 pixels right of the margin
  std::int32_t TabPixels = 0;         // tab stop distance in printer pixels; 0: from TabWidth
  std::int32_t TabWidth = 0;          // the Equations window's tab width, hundredths of a screen pixel; 0: 24 pixels
};

// The printed Equations as the printer page of the preferences sets them: the printed styles and the
// colours of the two kinds of comments, "Indent equations", and the tab width of the Equations window.
TEquationPrintStyle PrintedEquationStyle();

// Prints the whole Equations text (lines end with CR LF, CR or LF) into the open job. Stops when the
// preview is cancelled or aborted() answers true.
void PrintEquationsText(TPrintJob& job, const std::string& text, const TEquationPrintStyle& style,
                        const std::function<bool()>& aborted = {});

// Prints the selection of the Equations window character by character (the popup's Print Selection).
void PrintEquationsSelection(TPrintJob& job, const std::string& selection);

// Prints tab tabIndex of the Solution window from a copy of its layout, so the window's own state stays.
void PrintSolutionTab(TPrintJob& job, const TSolutionLayout& layout, std::int32_t tabIndex);

// Prints table tableNo of a table form (0: its current table). Rows first..last (0, 0: every run and the
// Sum row when it is shown). Stops between blocks when aborted() answers true. Columns firstCol..lastCol
// (1-based places; 0, 0: all; the last is cut at the table's column count).
void PrintTable(TPrintJob& job, TTableForm& form, std::int32_t tableNo, std::int32_t firstRow = 0,
                std::int32_t lastRow = 0, const std::function<bool()>& aborted = {}, std::int32_t firstCol = 0,
                std::int32_t lastCol = 0);

}  // namespace qor::results
