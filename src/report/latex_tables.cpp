/*
 * Turns the program's tables into LaTeX longtables, one subsection per table. LatexTables picks
 * the form for a table kind and gathers the tables to print. For each it fills a TTableSource,
 * which LatexTableSection cuts into blocks of columns and LatexTableBlock writes out cell by cell.
 * Cell texts come from the form through GetMyCell, so the form must show the right tab when a
 * block is written. The code reads the shared form, list and row-count arrays, and it resets the
 * global ErrorNumber.
 */
#include "report/latex_tables.h"

#include <algorithm>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/text_helpers.h"
#include "report/latex_colours.h"
#include "report/latex_text.h"
#include "tables/print_marks.h"
#include "tables/table_model.h"

namespace qor::report {
namespace {

// The column name of a header in math form.
std::string HeaderName(const std::string& name) {
  // Backslashes of the name itself are replaced first: the steps below insert LaTeX commands,
  // whose own backslashes must stay as they are.
  std::string s = LatexEscapeSpecials(LatexEscapeSpecials(ReplaceAll(name, "\\", "\\backslash "), true, false), false);
  s = LatexDecoration(s, "_dot", "\\dot ", true);
  s = LatexDecoration(s, "_bar", "\\bar ", true);
  s = LatexDecoration(s, "_hat", "\\hat ", true);
  s = LatexSubscripts(s, true);
  s = LatexArrayIndices(s);
  s = LatexScripts(s, '|', true);
  s = LatexGreekNames(s, true);
  s = LatexMultiLetterNames(s);
  // Placeholder characters and the words plus and star become their final signs only after the
  // name rules above have run on them.
  s = ReplaceAll(s, std::string(1, PlaceSeparator), std::string(1, ArgumentSeparator));
  s = ReplaceAll(ReplaceAll(s, "^{plus}", "^{+}"), "^{star}", "^{*}");
  return LatexGroupScripts(ReplaceAll(s, std::string(1, PlaceInfinity), "\\infty"));
}

// Parametric and Integral columns take the units of their main-program variable, other kinds the
// text after the carriage return in the header. A blank is returned when there are none, so no
// empty brackets are printed.
std::string ColumnUnits(std::int32_t kind, const TTableColumn& column) {
  std::string units;
  if (kind == TableParametric || kind == TableIntegral) {
    if (MainModule != nullptr && column.VarNo >= 1 && column.VarNo <= MainModule->VariableCount) {
      if (const TVariableInfo* v = MainModule->Variable(column.VarNo)) units = TrimBlanks(v->Units);
    }
  } else {
    const std::size_t cr = column.Header.find('\r');
    // Skips the return and the character after it, and drops the last character. For "T", return,
    // "[kJ]" the size is 6 and cr is 1, so 2 characters from position 3 give "kJ". The size test
    // keeps the count from going below zero.
    if (cr != std::string::npos && column.Header.size() > cr + 2) units = column.Header.substr(cr + 2, column.Header.size() - cr - 3);
  }
  if (units.empty()) return " ";
  return "\\left[" + LatexUnitsText(units) + "\\right]";
}

// What one table block is read from. The pointers are borrowed from the form or the table record,
// so a source is filled anew for each tab or table.
struct TTableSource {
  std::int32_t Kind = 0;
  std::int32_t TableNo = 0;  // in the kind's list (Parametric, Lookup); 0 for the form's own table
  std::int32_t Rows = 0;
  TTableColumn* First = nullptr;
  const std::vector<TTableRowInfo>* RowInfo = nullptr;
};

// Writes columns firstCol to lastCol (1-based, both included) as one longtable: a name row, a
// units row, a rule, then the data rows. Columns 6 to 10 give c = 5 and the layout "c|ccccc", the
// first column holding the row number.
std::string LatexTableBlock(TTableForm& form, const TTableSource& t, std::int32_t firstCol, std::int32_t lastCol,
                            const TReportOptions& o) {
  const std::int32_t c = lastCol - firstCol + 1;
  std::string out = "\\setlength\\LTleft{0pt}\n\\setlength\\LTright{0pt}\n\\begin{longtable}{c|" +
                    std::string(static_cast<std::size_t>(c), 'c') + "}\n";
  // Each cell takes at most its share of the text width (scaled down when wider): a long name, unit or
  // string would push the columns after it off the page.
  const std::string fit = "\\QORcell{" + std::to_string(c + 1) + "}{";
  out += t.Kind == TableParametric ? "Run & " : "Row & ";
  for (std::int32_t col = firstCol; col <= lastCol; ++col) {
    const TTableColumn* column = FindColumn(t.First, col);
    out += fit + "$" + HeaderName(column != nullptr ? column->Name() : std::string()) + "$}";
    out += col == lastCol ? " \\\\\n" : " & ";
  }
  out += " & ";
  for (std::int32_t col = firstCol; col <= lastCol; ++col) {
    const TTableColumn* column = FindColumn(t.First, col);
    out += fit + "$\\rm " + (column != nullptr ? ColumnUnits(t.Kind, *column) : std::string(" ")) + "$}";
    out += col == lastCol ? " \\\\\n" : " & ";
  }
  out += "\\cline{1-" + std::to_string(c + 1) + "}\n";
  // The sum row is asked from the form as one row past the last: with 10 runs it is row 11.
  const bool sumRow = t.Kind == TableParametric && TableSumRow();
  const std::int32_t last = t.Rows + (sumRow ? 1 : 0);
  for (std::int32_t r = 1; r <= last; ++r) {
    const bool isSum = sumRow && r == last;
    out += isSum ? "Sum &" : std::to_string(r) + " & ";
    for (std::int32_t col = firstCol; col <= lastCol; ++col) {
      std::string text;
      std::uint8_t status = 0;
      // Cleared before and after the call, so that an error number left by one cell reaches
      // neither the next cell nor the caller.
      ErrorNumber = 0;
      const Extended value = form.GetMyCell(t.TableNo, r, col, text, 255, status, CellModeAny);
      ErrorNumber = 0;
      // A single blank marks an empty cell from here on: it gets no text colour, and no \QORcell
      // unless a background is added.
      if (value == NoValue || TrimBlanks(text).empty()) {
        text = " ";
      } else {
        text = LatexENotation(LatexPlainText(text), 1);
        // The plus-minus sign needs math mode, so the whole cell is put in it: 5±0.1 becomes
        // ${5\pm 0.1}$.
        if (text.find("\xB1") != std::string::npos) text = "${" + ReplaceAll(text, "\xB1", "\\pm ") + "}$";
      }
      if (t.Kind == TableParametric && !isSum && text != " " && o.UseColor) {
        text = "{\\color{" + LatexColorName(status == 1 ? 1 : 0) + "} " + text + "}";
      }
      if (o.UseColor) {
        std::int32_t back = 0;
        const TTableColumn* column = FindColumn(t.First, col);
        // A row's background wins over its column's colour. RowInfo is indexed by the 1-based row
        // number, and the size test covers rows without an entry, such as a sum row past its end.
        if (t.RowInfo != nullptr && static_cast<std::size_t>(r) < t.RowInfo->size() && (*t.RowInfo)[static_cast<std::size_t>(r)].Background >= 1)
          back = (*t.RowInfo)[static_cast<std::size_t>(r)].Background;
        else if (column != nullptr)
          back = column->Color;
        if (back >= 1) text = "\\colorbox{" + TableBackgroundName(back) + "}{" + text + "}";
      }
      out += text == " " ? text : fit + text + "}";
      if (col == lastCol) {
        // The last row gets no row end here; the closing lines follow it directly.
        if (r != last) out += " \\\\\n";
      } else {
        out += " & ";
      }
    }
  }
  out += "\n\\end{longtable}\n";
  return out;
}

// Writes the heading and optional description, then the blocks. A table without columns gives the
// heading alone.
std::string LatexTableSection(TTableForm& form, const TTableSource& t, std::int32_t perBlock, const std::string& title,
                              const std::string& description, const TReportOptions& o) {
  std::string out = "\\subsection*{" + LatexTitleText(title) + "}\n";
  if (!TrimBlanks(description).empty()) out += LatexPlainText(description) + "\n\\newline\n";
  const std::int32_t count = CountColumns(t.First);
  // At least 1, since a step of zero would never end the loop below. With 12 columns and 5 per
  // block, the blocks are 1-5, 6-10 and 11-12.
  perBlock = std::clamp(perBlock, 1, 20);
  for (std::int32_t first = 1; first <= count; first += perBlock)
    out += LatexTableBlock(form, t, first, std::min(count, first + perBlock - 1), o);
  return out;
}

}  // namespace

// Returns empty text for a kind out of range or one whose form does not exist.
std::string LatexTables(std::int32_t kind, const TReportOptions& o) {
  TTableForm* form = kind >= 1 && kind <= TableKindCount ? TableForms[static_cast<std::size_t>(kind)].get() : nullptr;
  if (form == nullptr) return {};
  std::string out;
  if (kind == TableIntegral && form->Tabs.size() > 1) {
    // One section per marked run tab (the first 100 carry marks); the tab shown is put back afterwards.
    const std::int32_t shown = form->TabIndex;
    const std::size_t tabs = std::min(form->Tabs.size(), IntegralPrintMarks.size());
    for (std::size_t i = 0; i < tabs; ++i) {
      if (!IntegralPrintMarks[i]) continue;
      form->TabIndex = static_cast<std::int32_t>(i);
      // Must run before the source is filled, because the columns, row count and row info are read
      // from the form's current tab.
      form->TabControl1Change();
      TTableSource t{kind, 0, TableRows[static_cast<std::size_t>(kind)], form->FirstColumn, &form->RowInfo};
      out += LatexTableSection(*form, t, o.IntegralColumns, "Integral Table: " + form->Tabs[i], "", o);
    }
    form->TabIndex = shown;
    form->TabControl1Change();
    return out;
  }
  // These kinds have one table held by the form itself, so no table number or print mark is
  // consulted here.
  if (kind == TableArrays || kind == TableIntegral) {
    TTableSource t{kind, 0, TableRows[static_cast<std::size_t>(kind)], form->FirstColumn, &form->RowInfo};
    const std::int32_t perBlock = kind == TableArrays ? o.ArrayColumns : o.IntegralColumns;
    return LatexTableSection(*form, t, perBlock, kind == TableArrays ? "Arrays" : "Integral Table", "", o);
  }
  const TTableList* list = TableLists[static_cast<std::size_t>(kind)].get();
  if (list == nullptr) return {};
  form->MultipleTableRefresh();
  for (std::size_t n = 0; n < list->size(); ++n) {
    TTableRecord* record = (*list)[n].get();
    // Skipped tables still count: number is the position in the list, so the third table is asked
    // for as 3 even when the first two are unmarked.
    if (record == nullptr || record->PrintMark == 0) continue;
    const std::int32_t number = static_cast<std::int32_t>(n + 1);
    std::int32_t rows = 0, cols = 0;
    form->MultipleTableRowsCols(number, rows, cols);
    TTableSource t{kind, number, rows, form->ColumnsOf(number), &record->RowInfo};
    out += LatexTableSection(*form, t, kind == TableParametric ? o.ParametricColumns : o.LookupColumns,
                             record->Title, record->Description, o);
  }
  return out;
}

}  // namespace qor::report
