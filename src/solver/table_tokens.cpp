/*
 * Evaluates the table functions of the equation evaluator: cell lookup, searches along a row or
 * column, interpolation and differentiation in one or two variables, and reads of the Parametric
 * table. A handler takes its arguments from the run's value stack, resolves the table argument,
 * turns column arguments into column numbers, reads cells and leaves one result in the entry that
 * remains. Failures travel through the shared error state, so code tests it after a read before
 * trusting the value. Arguments have to be taken before the stack is cut back to the result entry.
 * Assignment to a Lookup cell works differently: it walks the compiled code of the left side and
 * reads constants and variables itself. The handlers take effect once the install function at the
 * end has registered them.
 */
#include "solver/table_tokens.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/warnings.h"
#include "solver/evaluator.h"
#include "solver/function_tokens.h"
#include "solver/interpolate_2d.h"
#include "solver/math_tokens.h"

namespace qor {

namespace {

using namespace tokens;

constexpr Extended FractionFloor = 1E-9L;
// Two cell values no further apart than this count as equal, which keeps the linear step between
// them from dividing by zero.
constexpr Extended FlatCells = 1E-20L;

// Cuts toward zero. A value that is not finite becomes 0, so callers that must tell it from a real
// 0 test for it first.
Extended Truncated(Extended v) { return std::isfinite(v) ? std::trunc(v) : 0; }

// Brings the value into range before the cast, because converting an out-of-range floating value
// to an integer is undefined. The fraction is dropped: 7.9 gives 7 and 1E12 gives 2147483647.
std::int32_t ClampInt(Extended v) {
  if (!std::isfinite(v)) return 0;
  if (v > 2147483647.0L) return INT32_MAX;
  if (v < -2147483647.0L) return -INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// Zero counts as positive, so a cell equal to the value sought lies on the same side as the larger
// ones. The searches look for a change between negative and not negative.
int Sign(Extended x) { return x >= 0 ? 1 : -1; }

bool WarningsOn() { return Preferences.WarningsEnabled(); }

std::string Written(Extended v) { return FormatNumber(TNumberFormat{StyleAutomatic, static_cast<std::int16_t>(AutoFormatDigits)}, v); }

// A point as the messages name it: a number written as the Warnings window writes one, or what a value
// that is no number is.
std::string PointText(Extended v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  return Written(v);
}

// A row or column asked for: its whole number, or the value itself when no whole number of a table holds it.
std::string WholeText(Extended asked, std::int32_t truncated) {
  // With 12.7 asked and 12 truncated the text is "12". With 1E12 asked the clamped integer is
  // 2147483647, the two differ, and the message shows the value really asked for.
  const Extended whole = Truncated(asked);
  return whole == static_cast<Extended>(truncated) ? std::to_string(truncated) : PointText(asked);
}

// The smallest and largest value of a column's cells (false when none holds a number).
bool ColumnRange(const TTableRef& table, std::int32_t col, std::int32_t rows, Extended& low, Extended& high) {
  // The first number found sets both ends, so what the caller put in low and high does not matter.
  // Without a number both stay untouched.
  bool any = false;
  for (std::int32_t r = 1; r <= rows; ++r) {
    const Extended v = table.Raw(r, col);
    if (v == NoValue || !std::isfinite(v)) continue;
    if (!any || v < low) low = v;
    if (!any || v > high) high = v;
    any = true;
  }
  return any;
}

// Whether a point is so far from the values low..high that, seen from it, they cannot be told apart (or is
// no number at all): a polynomial or the distances through those values mean nothing there.
bool BeyondReach(Extended point, Extended low, Extended high) {
  if (!std::isfinite(point)) return true;
  // With values from 1 to 2 and a point of 1E30, both differences round to the same number and the
  // answer is true. A column holding a single value has low equal to high and is not judged by
  // this test.
  return low != high && low - point == high - point;
}

// The failure of a call whose point lies outside the table, too far to extrapolate to.
void PointOutsideTable(const std::string& function, const std::string& point, const std::string& table,
                       const std::string& holds) {
  // The sentence is composed here and stored directly, with the error number that says the text is
  // already in MessageText. It is cut to the longest text allowed.
  MessageText = (function + " cannot reach " + point + ": the point is outside Lookup " + table + (holds.empty() ? "" : " (" + holds + ")") +
                 " and too far from it to extrapolate.")
                    .substr(0, MaxTextLength);
  ErrorNumber = msg::TextInMessageText;
}

// The empty string for a column without numbers makes PointOutsideTable leave out the parentheses.
std::string HoldsText(const std::string& name, bool any, Extended low, Extended high) {
  return any ? "which holds " + name + " from " + Written(low) + " to " + Written(high) : std::string();
}

// Whether the statement being evaluated is a cell assignment inside a routine.
bool IsCellAssignment(const TEvaluation& run) {
  // The decision rests on the statement's text: inside a routine, it has to begin with a Lookup
  // call in any letter case.
  if (run.Routine <= 0 || run.Equation == nullptr) return false;
  std::string text = UpperCase1252(run.Equation->Text);
  // One leading '~' is dropped before the comparison, so a statement that begins "~Lookup(" counts
  // too.
  if (!text.empty() && text.front() == '~') text.erase(0, 1);
  return text.rfind("LOOKUP(", 0) == 0;
}

// Ends the call with -999 in the entry that receives the result.
void Fail(TEvaluation& run, std::int32_t words) {
  // The stack is cut back first, because Entry(run, 0) means the result entry only after that. The
  // caller has set the error and must have read its arguments already.
  KeepDeepest(run, words);
  Entry(run, 0) = NotAvailable;
  run.SetRealResult();
  EndRunAtOnce(run);
}

// The counterpart of Fail for a good result: the same cut and store, but the run goes on.
void Finish(TEvaluation& run, std::int32_t words, Extended result) {
  KeepDeepest(run, words);
  Entry(run, 0) = result;
  run.SetRealResult();
}

// Takes an argument by its index in the call's layout. This holds only while the call's words are
// still on the stack, before Fail or Finish.
Extended Word(TEvaluation& run, std::int32_t words, std::int32_t index) {
  return Entry(run, layout::DepthFromTop(words, index));
}

// ---- 244: Lookup, Lookup$, LookupCellEmpty ------------------------------------------------------------

void LookupToken(TEvaluation& run, std::int32_t) {
  using L = layout::Lookup;
  if (!NeedWords(run, L::Words)) return;
  // Above zero, the column word is a string index and not a number. It can be turned into a column
  // only once the table is known, hence the later step.
  const bool byName = Word(run, L::Words, L::ByName) > 0;
  Extended C = Word(run, L::Words, L::Column);
  const Extended R = Word(run, L::Words, L::Row);
  const std::int32_t mode = static_cast<std::int32_t>(RoundedWord(Word(run, L::Words, L::Mode)));
  TTableRef table;
  if (!ResolveTableArgument(Word(run, L::Words, L::Table), run.Routine, run.Context.Unit, table)) return Fail(run, L::Words);

  // A row that is no number is outside the table with or without the warnings.
  if (!std::isfinite(R)) {
    SetError(msg::RowOutsideRangeTable, PointText(R), "Lookup");
    return Fail(run, L::Words);
  }
  std::int32_t row = ClampInt(Truncated(R));
  // In a table of 10 rows, row 12 is an error while warnings are on. With warnings off row 10 is
  // read instead, and row 0 becomes row 1.
  if (row < 1 || row > table.Rows) {
    // The text is made before row is moved to the edge, so that the message names the row asked
    // for.
    const std::string asked = WholeText(R, row);
    row = row < 1 ? 1 : table.Rows;
    if (WarningsOn() && NoError()) {
      SetError(msg::RowOutsideRangeTable, asked, "Lookup");
      return Fail(run, L::Words);
    }
  }
  // From here C is a column number in both cases, and the range tests and the interpolation need
  // not know how the column was given.
  if (byName) {
    C = ColumnOfArgument(C, table);
    if (HasError()) return Fail(run, L::Words);
  }
  if (!std::isfinite(C)) {
    SetError(msg::ColumnOutsideRangeTable, PointText(C), "Lookup");
    return Fail(run, L::Words);
  }
  std::int32_t col = ClampInt(Truncated(C));
  if (col < 1) {
    const std::string asked = WholeText(C, col);
    col = 1;
    if (WarningsOn() && NoError()) {
      SetError(msg::ColumnOutsideRangeTable, asked, "Lookup");
      return Fail(run, L::Words);
    }
  } else if (col > table.Cols) {
    // Past the right edge the last column is used even with warnings on, and a warning is added. A
    // column below 1 is an error in that setting.
    const std::string asked = WholeText(C, col);
    col = table.Cols;
    if (WarningsOn() && NoError())
      AddWarning(MessageWithParams(msg::ColumnOutsideRangeTable, asked, "Lookup"));
  }
  const bool assignment = IsCellAssignment(run);
  Extended y0 = ReadCell(table, row, col, mode, assignment);
  if (HasError()) return Fail(run, L::Words);
  // Interpolates between up to four cells. With 10 and 20 in row 2, 30 and 40 in row 3, R = 2.5
  // and C = 1.25, row 2 gives 12.5, row 3 gives 32.5 and the result is 22.5. Texts, empty tests
  // and assignments return the single cell.
  if (mode == ReadNumber && !assignment) {
    // After a move to the first row or column these can be negative (R = 0.4 gives dr = -0.6). The
    // tests against FractionFloor then skip the interpolation.
    const Extended dc = C - col, dr = R - row;
    const bool acrossColumns = dc > FractionFloor && col < table.Cols;
    if (acrossColumns) y0 += (ReadCell(table, row, col + 1, ReadNumber) - y0) * dc;
    // Starting from y0 makes the last step add nothing when there is no row below to interpolate
    // with.
    Extended y1 = y0;
    if (dr > FractionFloor && row < table.Rows) {
      y1 = ReadCell(table, row + 1, col, ReadNumber);
      if (acrossColumns) y1 += (ReadCell(table, row + 1, col + 1, ReadNumber) - y1) * dc;
    }
    // One test serves all the neighbour reads above: whatever was computed from a failed read is
    // dropped here.
    if (HasError()) return Fail(run, L::Words);
    // The condition is repeated because dr can be large after a move to the last row. With R = 12
    // and 10 rows dr is 2, and the factor has to be 0.
    y0 += (y1 - y0) * (dr > FractionFloor && row < table.Rows ? dr : 0);
  }
  Finish(run, L::Words, y0);
}

// ---- 245, 246: LookupCol, LookupRow, Lookup$Row ---------------------------------------------------------

// The fractional position at which the cells 1..N (read by `cell`) reach W: bisection when the ends
// bracket W, else the nearer end.
template <class Cell>
Extended BisectPosition(std::int32_t N, Extended W, Cell cell) {
  std::int32_t lo = 1, hi = N;
  Extended vlo = cell(1), vhi = cell(N);
  // Both ends are read before the test, so vlo and vhi may hold the value of a failed read until
  // this line.
  if (HasError()) return NotAvailable;
  Extended dlo = vlo - W, dhi = vhi - W;
  // Both ends lie on the same side of W, so the range closes on the end nearer to W, or on N when
  // they are equally near. For cells from 10 to 50 and W = 60 the distances are 50 and 10, and the
  // answer is N.
  if (Sign(dlo) == Sign(dhi)) {
    if (std::fabs(dlo) >= std::fabs(dhi)) {
      lo = N;
      vlo = vhi;
    } else {
      hi = 1;
      vhi = vlo;
    }
  } else {
    // Keeps cell lo on the side of the first cell and cell hi on the other, which works for rising
    // and falling values alike. For 10, 20, 30, 40 and W = 25, the middle 2 moves lo to 2, the
    // middle 3 moves hi to 3, and the result is 2.5.
    while (hi - lo > 1) {
      const std::int32_t mid = lo + (hi - lo) / 2;
      const Extended v = cell(mid);
      if (HasError()) return NotAvailable;
      const Extended d = v - W;
      if (Sign(d) == Sign(dlo)) {
        lo = mid;
        dlo = d;
        vlo = v;
      } else {
        hi = mid;
        dhi = d;
        vhi = v;
      }
    }
  }
  Extended result = lo;
  // Places W linearly between the two neighbours. Cells that are practically equal give no slope,
  // and the position stays at lo, as it does when the range was closed on one end.
  if (std::fabs(vhi - vlo) > FlatCells) result = lo + (hi - lo) * (W - vlo) / (vhi - vlo);
  // Holds the result within 1..N even if the division rounds slightly past an end.
  if (result < 1) result = 1;
  if (result > N) result = N;
  return result;
}

// Serves LookupRow and LookupCol. LookupRow searches down a fixed column and LookupCol across a
// fixed row. The mode, the table and the fixed index sit in the same first three words of both
// layouts, and the value sought is on top of the stack.
void LookupColRowToken(TEvaluation& run, std::int32_t token) {
  const bool isRow = token == TokenLookupRow;
  const std::int32_t words = isRow ? layout::LookupRow::Words : layout::LookupCol::Words;
  if (!NeedWords(run, words)) return;
  const Extended W = Entry(run, 0);
  const std::int32_t mode = static_cast<std::int32_t>(RoundedWord(Word(run, words, 0)));
  TTableRef table;
  if (!ResolveTableArgument(Word(run, words, 1), run.Routine, run.Context.Unit, table)) return Fail(run, words);
  Extended where = Word(run, words, 2);
  if (isRow && Word(run, words, layout::LookupRow::ByName) > 0) {
    where = ColumnOfArgument(where, table);
    if (HasError()) return Fail(run, words);
  }
  const std::int64_t k = RoundedWord(where);
  const std::int32_t N = isRow ? table.Rows : table.Cols;
  const std::int32_t limit = isRow ? table.Cols : table.Rows;
  // Tested in 64 bits, before the index is narrowed. A table with nothing to search along is
  // refused too, because the search reads its first and last cells at once.
  if (k < 1 || k > limit || N < 1) {
    SetError(msg::RowColumnReferredLookupcol);
    return Fail(run, words);
  }
  const std::int32_t fixed = static_cast<std::int32_t>(k);
  // Every comparison with NaN is false, so the search would close on the first cell and return 1
  // as if it had found something.
  if (std::isnan(W)) {
    MessageText = std::string(isRow ? "LookupRow" : "LookupCol") + " cannot search for NaN: the value sought is not a number.";
    ErrorNumber = msg::TextInMessageText;
    return Fail(run, words);
  }
  // Texts are searched one by one from the top, since bisection needs numbers to compare. The
  // first matching row is the result.
  if (isRow && mode == ReadString) {
    const std::int64_t wanted = RoundedWord(W);
    for (std::int32_t r = 1; r <= N; ++r) {
      // an empty cell holds no text to find: the search goes on below it
      if (ReadCell(table, r, fixed, ReadEmptyTest) == 0) continue;
      const Extended v = ReadCell(table, r, fixed, ReadString);
      if (HasError()) return Fail(run, words);
      const std::int64_t index = RoundedWord(v);
      // Equal indices settle it at once. Otherwise the texts are compared, because the same text
      // can be held under two different indices.
      if (index == wanted || (IsStringIndex(index) && IsStringIndex(wanted) && StringText(index) == StringText(wanted)))
        return Finish(run, words, r);
    }
    // A text that is not found gives -1, in the result entry as well as in AtOnceValue, where
    // other failures of this function give -999.
    SetError(msg::StringNotFoundColumn, StringText(wanted), std::to_string(fixed));
    KeepDeepest(run, words);
    Entry(run, 0) = -1;
    EndRunAtOnce(run);
    run.AtOnceValue = -1;
    return;
  }
  // Hides the direction from BisectPosition: the running index is a row for LookupRow and a column
  // for LookupCol.
  auto cell = [&](std::int32_t i) {
    return isRow ? ReadCell(table, i, fixed, ReadNumber) : ReadCell(table, fixed, i, ReadNumber);
  };
  const Extended result = BisectPosition(N, W, cell);
  if (HasError()) return Fail(run, words);
  Finish(run, words, result);
}

// ---- 241: Interpolate and Differentiate -----------------------------------------------------------------

void NevilleOrError(std::int32_t n, const std::array<Extended, 5>& xa, const std::array<Extended, 5>& ya, Extended X,
                    Extended& y) {
  // Neville's scheme: starts from the value of the point nearest to X and adds one correction per
  // pass. The arrays are used from index 1. For (1, 10), (2, 20) and X = 1.25 it starts at 10, the
  // correction c is 2.5, and y becomes 12.5.
  std::array<Extended, 5> c{}, d{};
  std::int32_t ns = 1;
  Extended dif = std::fabs(X - xa[1]);
  for (std::int32_t i = 1; i <= n; ++i) {
    const Extended dift = std::fabs(X - xa[i]);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i] = d[i] = ya[i];
  }
  y = ya[ns--];
  for (std::int32_t m = 1; m < n; ++m) {
    for (std::int32_t i = 1; i <= n - m; ++i) {
      const Extended ho = xa[i] - X, hp = xa[i + m] - X;
      const Extended w = c[i + 1] - d[i];
      Extended den = ho - hp;
      // The difference is zero when two points share an x, and no polynomial passes through both.
      if (den == 0) {
        SetError(msg::EvaluationResultedDivisionZero);
        y = 0;
        return;
      }
      den = w / den;
      d[i] = hp * den;
      c[i] = ho * den;
    }
    // Takes the correction from c or d depending on where the nearest point lies, which keeps the
    // path through the differences close to X. ns goes down only when d is used.
    y += 2 * ns < n - m ? c[ns + 1] : d[ns--];
  }
}

// Finds the coefficients of the polynomial through the points, cof[0] being the constant term.
// First s receives the coefficients of the product of all (x - xa[i]), whose leading 1 is not
// stored. For x values 1 and 3 that is x*x - 4x + 3, so s holds 3 and -4.
bool PolynomialCoefficients(std::int32_t n, const std::array<Extended, 5>& xa, const std::array<Extended, 5>& ya,
                            std::array<Extended, 4>& cof) {
  std::array<Extended, 4> s{};
  cof = {};
  s[static_cast<std::size_t>(n - 1)] = -xa[1];
  for (std::int32_t i = 2; i <= n; ++i) {
    for (std::int32_t j = n - i; j <= n - 2; ++j) s[j] -= xa[i] * s[j + 1];
    s[n - 1] -= xa[i];
  }
  for (std::int32_t j = 1; j <= n; ++j) {
    Extended phi = n;
    // Evaluates the derivative of that product at xa[j], which equals the product of the distances
    // to the other points. For x values 1 and 3 it is -2 at the first point. Zero means that an x
    // occurs twice.
    for (std::int32_t k = n - 1; k >= 1; --k) phi = k * s[k] + xa[j] * phi;
    if (phi == 0) {
      SetError(msg::EvaluationResultedDivisionZero);
      return false;
    }
    const Extended f = ya[j] / phi;
    Extended b = 1;
    // Divides the product by (x - xa[j]) from the highest power down and adds the share of point j
    // on the way. For (1, 10) and (3, 20) the two shares sum to 5 + 5x.
    for (std::int32_t k = n - 1; k >= 0; --k) {
      cof[k] += b * f;
      b = s[k] + xa[j] * b;
    }
  }
  return true;
}

// outside: set when X lies so far from the points that the polynomial through them means nothing there
// (no error is set then: the caller names the point and the table).
Extended TablePolynomial(const TTableRef& table, std::int32_t r, std::int32_t n, std::int32_t ycol, std::int32_t swap,
                         Extended X, std::int32_t t, std::int32_t xcol, bool& outside) {
  outside = false;
  if (n < 5 && (t == 3 || t == 6)) {
    // Turns 3 into 1 and 6 into 4, the linear form of the same function, so the test t > 3 in the
    // warning still tells the two functions apart.
    t -= 2;
    AddWarning(MessageWithParams(msg::LinearInterpolationUsedEvaluating, t > 3 ? "Differentiate" : "Interpolate"));
  }
  // Linear (1, 4): rows r and r + 1 (r - 1 and r at the last row). Quadratic (2, 5) and cubic (3, 6): from
  // the row before r, moved back so that the points end at the last row near the end of the data.
  std::int32_t d = 1, points = 2;
  if (t == 1 || t == 4) {
    d = r == n ? r - 1 : r;
  } else if (t == 2 || t == 5 || t == 3 || t == 6) {
    points = t == 2 || t == 5 ? 3 : 4;
    // A cubic fit with r = 5 uses rows 4 to 7, which puts the bracket 5 to 6 in the middle. With r
    // = 9 and 10 rows the start moves back from 8 to 7, and rows 7 to 10 are used.
    d = r < 2 ? 1 : r - 1;
    if (n - r < points - 1 && n > points) d = n - points + 1;
  }
  // Never reach past the data: the points end at the last data row when there are enough of them.
  if (d + points - 1 > n) d = n - points + 1;
  if (d < 1) d = 1;
  std::array<Extended, 5> xa{}, ya{};
  for (std::int32_t i = 1; i <= points; ++i) {
    const std::int32_t row = d + i - 1;
    xa[i] = ReadCell(table, row, xcol, ReadNumber);
    // The y cell is read only after a good x, so that the error of the x stays the one reported.
    if (NoError()) ya[i] = ReadCell(table, row, ycol, ReadNumber);
    // The general complaint about a non-numeric cell is replaced by one that says which column
    // lacks data and at which x, or in which row when the x itself is missing.
    if (ErrorNumber == msg::NonNumericValueEncountered) {
      // A point without its x is named by its row.
      const Extended x = table.Raw(row, xcol);
      if (x == NoValue)
        SetError(msg::DataNotProvided, table.Header(ycol), "row", std::to_string(row), table.Word());
      else
        SetError(msg::DataNotProvided, table.Header(ycol), table.Header(xcol), Written(x), table.Word());
      return 0;
    }
    if (HasError()) return NotAvailable;
  }
  Extended low = xa[1], high = xa[1];
  for (std::int32_t i = 2; i <= points; ++i) {
    low = std::min(low, xa[i]);
    high = std::max(high, xa[i]);
  }
  // Has to come before the arithmetic: for such a point the differences inside the polynomial
  // steps vanish. The test looks at the chosen points, not at the whole column.
  if (BeyondReach(X, low, high)) {
    outside = true;
    return NotAvailable;
  }
  const auto result = [&](Extended y) {
    // a value the arithmetic cannot hold, at a point beyond the points: too far to extrapolate
    if (!std::isfinite(y) && (X < low || X > high)) {
      outside = true;
      return NotAvailable;
    }
    return y;
  };
  // Differentiation builds the coefficients and sums k * c[k] * X^(k-1). For the points (1, 1),
  // (2, 4), (3, 9) the polynomial is x*x, and at X = 2.5 the sum is 5.
  if (t > 3) {
    std::array<Extended, 4> c{};
    if (!PolynomialCoefficients(points, xa, ya, c)) return 0;
    Extended derivative = 0, power = 1;
    for (std::int32_t k = 1; k < points; ++k) {
      derivative += k * c[static_cast<std::size_t>(k)] * power;
      power *= X;
    }
    // A negative swap asks for the slope the other way round, dx/dy, which is the reciprocal of
    // the one found. A slope of zero has none.
    if (swap < 0) {
      if (derivative == 0) {
        SetError(msg::EvaluationResultedDivisionZero);
        return 0;
      }
      return result(1 / derivative);
    }
    return result(derivative);
  }
  Extended y = 0;
  NevilleOrError(points, xa, ya, X, y);
  // After an error y is the 0 that NevilleOrError left. The outside test is skipped so that the
  // error stands.
  return HasError() ? y : result(y);
}

void InterpolateToken(TEvaluation& run, std::int32_t) {
  using L = layout::Interpolate;
  if (!NeedWords(run, L::Words)) return;
  const Extended X = Word(run, L::Words, L::Value);
  const std::int32_t swap = static_cast<std::int32_t>(RoundedWord(Word(run, L::Words, L::Swap)));
  TTableRef table;
  if (!ResolveTableArgument(Word(run, L::Words, L::Table), run.Routine, run.Context.Unit, table)) return Fail(run, L::Words);
  const Extended xc = ColumnOfArgument(Word(run, L::Words, L::IndependentColumn), table);
  // The second column is looked up only if the first was found, which keeps the first message.
  const Extended yc = HasError() ? 0 : ColumnOfArgument(Word(run, L::Words, L::DependentColumn), table);
  if (HasError()) return Fail(run, L::Words);
  const std::int32_t t = static_cast<std::int32_t>(RoundedWord(Word(run, L::Words, L::SubCode)));
  const std::int32_t ycol = ClampInt(yc), xcol = ClampInt(xc);
  if (ycol < 1 || ycol > table.Cols || xcol < 1 || xcol > table.Cols) {
    SetError(msg::RowColumnReferredLookupcol);
    return Fail(run, L::Words);
  }
  static const char* const names[] = {"Interpolate", "Interpolate1", "Interpolate2", "Interpolate",
                                      "Differentiate1", "Differentiate2", "Differentiate"};
  const char* const name = names[t >= 1 && t <= 6 ? t : 0];
  // A point that is no number, or lies too far outside the table for its x values to be told apart from
  // it, is outside the table (the polynomial steps would divide by zero or give a value of nothing).
  const std::int32_t warned = WarningLineCount();
  // Called before the bracket search, when there are no new warnings to remove, or after it, when
  // TablePolynomial finds the point out of reach.
  const auto outsideTable = [&]() {
    // no extrapolation took place: the bracket search's warning of one goes again
    if (WarningLineCount() > warned) ClearWarningsAfter(warned);
    Extended low = 0, high = 0;
    const bool any = ColumnRange(table, xcol, table.Rows, low, high);
    PointOutsideTable(name, table.Header(xcol) + "=" + PointText(X), table.Word(),
                      HoldsText(table.Header(xcol), any, low, high));
    Fail(run, L::Words);
  };
  if (!std::isfinite(X)) return outsideTable();
  // The search lowers this copy to the last row it found filled. The steps after it must use rows
  // and not table.Rows, or the polynomial could run into empty cells at the end.
  std::int32_t rows = table.Rows;
  const std::int32_t r = FindBracketRow(table, xcol, X, t, rows, ycol);
  if (HasError()) return Fail(run, L::Words);
  // The polynomial goes through two points (linear, and cubic where it falls back to linear) or three
  // (quadratic): a table with fewer rows has nothing to interpolate between.
  // The rows with an x are counted until there are enough (the first few rows of a filled table).
  const std::int32_t needed = (t == 2 || t == 5) ? 3 : 2;
  std::int32_t filled = 0;
  for (std::int32_t i = 1; i <= rows && filled < needed; ++i)
    if (ReadCell(table, i, xcol, ReadEmptyTest) == 1) ++filled;
  if (HasError()) return Fail(run, L::Words);
  // A cubic fit passes with two filled rows, because TablePolynomial falls back to the linear form
  // when there are fewer than five rows.
  if (filled < needed) {
    SetError(msg::NeedsDataLeastRows, name, std::to_string(needed), table.Word(),
             filled == 1 ? "only one row" : filled < 1 ? "no row" : std::to_string(filled) + " rows");
    return Fail(run, L::Words);
  }
  bool outside = false;
  const Extended result = TablePolynomial(table, r, rows, ycol, swap, X, t, xcol, outside);
  if (outside && NoError()) return outsideTable();
  // Not handed to Fail, which would store -999: the value that TablePolynomial chose is kept, 0
  // after a division by zero for example, and also becomes the run's final value.
  if (HasError()) {
    KeepDeepest(run, L::Words);
    Entry(run, 0) = result;
    EndRunAtOnce(run);
    run.AtOnceValue = result;
    return;
  }
  Finish(run, L::Words, result);
}

// ---- 242: Interpolate2D ---------------------------------------------------------------------------------

bool ColumnValues(const TTableRef& table, std::int32_t col, std::vector<Extended>& values) {
  if (!table.HasColumn(col)) {
    SetError(msg::ColumnOutsideRangeTable, std::to_string(col), table.Title());
    return false;
  }
  // A negative row count would turn into a huge size when converted to an unsigned type.
  values.resize(static_cast<std::size_t>(std::max(table.Rows, 0)));
  // An empty cell keeps its place as NoValue. Entry i of the three columns must come from the same
  // table row for the points to fit together.
  for (std::int32_t r = 1; r <= table.Rows; ++r) values[static_cast<std::size_t>(r - 1)] = table.Raw(r, col);
  return true;
}

void Interpolate2DToken(TEvaluation& run, std::int32_t) {
  using L = layout::Interpolate2D;
  if (!NeedWords(run, L::Words)) return;
  const std::int64_t points = RoundedWord(Word(run, L::Words, L::Points));
  const Extended v1 = Word(run, L::Words, L::FirstValue), v2 = Word(run, L::Words, L::SecondValue);
  const std::int64_t p1 = RoundedWord(Word(run, L::Words, L::FirstPosition));
  const std::int64_t p2 = RoundedWord(Word(run, L::Words, L::SecondPosition));
  TTableRef table;
  if (!ResolveTableArgument(Word(run, L::Words, L::Table), run.Routine, run.Context.Unit, table)) return Fail(run, L::Words);
  // Slot 0 stays unused, so the positions 1 to 3 from the call index the array directly.
  std::array<std::int32_t, 4> cols{};
  for (std::int32_t j = 1; j <= 3; ++j) {
    cols[static_cast<std::size_t>(j)] = ClampInt(ColumnOfArgument(Word(run, L::Words, L::ColumnX + j - 1), table));
    if (HasError()) return Fail(run, L::Words);
  }
  // Must precede the next step: only two different positions from 1 to 3 leave exactly one column
  // over. With 1 and 3 the remainder is 6 - 1 - 3 = 2.
  if (p1 < 1 || p1 > 3 || p2 < 1 || p2 > 3 || p1 == p2) {
    SetError(msg::SyntaxErrorErrorOccur);
    return Fail(run, L::Words);
  }
  const std::int64_t k = 6 - p1 - p2;  // the remaining column is the output
  TScatteredPoints data;
  if (!ColumnValues(table, cols[static_cast<std::size_t>(p1)], data.X) ||
      !ColumnValues(table, cols[static_cast<std::size_t>(p2)], data.Y) ||
      !ColumnValues(table, cols[static_cast<std::size_t>(k)], data.Z))
    return Fail(run, L::Words);
  data.XName = table.Header(cols[static_cast<std::size_t>(p1)]);
  data.YName = table.Header(cols[static_cast<std::size_t>(p2)]);
  // A point that is no number, or so far outside that the data's coordinates cannot be told apart from
  // it, is outside the table: the distances to the data points would all be alike, or no numbers.
  {
    Extended xl = 0, xh = 0, yl = 0, yh = 0;
    const bool xs = ColumnRange(table, cols[static_cast<std::size_t>(p1)], table.Rows, xl, xh);
    const bool ys = ColumnRange(table, cols[static_cast<std::size_t>(p2)], table.Rows, yl, yh);
    // A coordinate column without numbers has no range to judge the point by, so it is skipped
    // here. A point that is not finite is refused in any case.
    if ((xs && BeyondReach(v1, xl, xh)) || (ys && BeyondReach(v2, yl, yh)) || !std::isfinite(v1) || !std::isfinite(v2)) {
      std::string holds;
      if (xs && ys)
        holds = HoldsText(data.XName, true, xl, xh) + " and " + data.YName + " from " + Written(yl) + " to " + Written(yh);
      PointOutsideTable("Interpolate2D", data.XName + "=" + PointText(v1) + ", " + data.YName + "=" + PointText(v2),
                        table.Word(), holds);
      return Fail(run, L::Words);
    }
  }
  // The data is moved into the call, so its names and values must not be used after this line.
  const Extended result = InterpolateScattered2D(std::move(data), points, v1, v2);
  if (ErrorNumber > 0) return Fail(run, L::Words);
  Finish(run, L::Words, result);
}

// ---- 252: TableValue --------------------------------------------------------------------------------------

void TableValueToken(TEvaluation& run, std::int32_t) {
  using L = layout::TableValue;
  // With too few words there is no entry to put a result in, so the stack is emptied and the run
  // ended.
  if (run.RealTop < L::Words) {
    SetError(msg::SyntaxError);
    run.RealTop = 0;
    return EndRunAtOnce(run);
  }
  const std::string name = StringText(RoundedWord(Word(run, L::Words, L::Table)));
  const Extended cw = Word(run, L::Words, L::Column);
  const Extended rw = Word(run, L::Words, L::Row);
  KeepDeepest(run, L::Words);
  // The arguments are already copied, because the cut reuses their place. With -999 stored first,
  // the early returns below need only set their error.
  Extended& result = Entry(run, 0);
  result = NotAvailable;
  run.SetRealResult();
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) {
    SetError(msg::TableExistUseCommand, "Parametric");
    MessageHelpContext = 6;
    return;
  }
  std::int32_t tab = 0;
  if (!form->ExistingName(name, tab)) {
    SetError(msg::ParametricTableNotExist, name);
    MessageHelpContext = 6;
    return;
  }
  std::int32_t rows = 0, cols = 0;
  form->MultipleTableRowsCols(tab, rows, cols);
  std::int64_t c = RoundedWord(cw);
  std::string written = std::to_string(c);
  // Values above this offset carry a column name: the rest is a string index. The text replaces
  // the number in written, so the error message shows what the user gave.
  if (c > layout::RaiseTableValueColumn) {
    written = StringText(c - layout::RaiseTableValueColumn);
    const std::string upper = UpperCase1252(written);
    // An unknown name leaves -1, which the range test below rejects together with bad numbers.
    // Names are compared without regard to letter case.
    c = -1;
    for (const TTableColumn* col = form->ColumnsOf(tab); col != nullptr; col = col->Next.get())
      if (UpperCase1252(col->Name()) == upper) {
        c = col->Number;
        break;
      }
  }
  if (c < 1 || c > cols) {
    SetError(msg::LastArgumentTablevalueFunction, written);
    return;
  }
  const std::int64_t r = RoundedWord(rw);
  if (r < 1 || r > rows) {
    SetError(msg::FirstArgumentTablevalueFunction);
    MessageHelpContext = 124;
    return;
  }
  std::string text;
  std::uint8_t status = 0;
  const Extended v = form->GetMyCell(tab, static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), text,
                                     CellTextLength, status, CellModeAny);
  // An empty cell is an error and the result stays at -999.
  if (v == NoValue) {
    SetError(msg::CellReferencedTablevalueFunction);
    MessageHelpContext = 124;
    return;
  }
  result = v;
}

// ---- Cell assignment ----------------------------------------------------------------------------------------

struct TCodeCursor {
  // Walks the compiled left side of a cell assignment from position 1. Constant and IntOperand
  // count the operands already taken from their pools, and they are raised before use, so the
  // pools also start at 1. Reading past the code yields CodeEnd. The record is held by reference
  // and has to outlive the cursor.
  const TEquationRecord& S;
  TModuleRecord* Unit;  // whose variables the code reads
  std::int32_t Position = 1;
  std::int32_t Constant = 0;
  std::int32_t IntOperand = 0;
  std::int32_t Word(std::int32_t at) const { return at <= S.CodeCount ? S.Code[at] : CodeEnd; }
  // Steps over the separator that follows an argument.
  void SkipSeparator() {
    if (Word(Position) == OpArgumentSeparator) ++Position;
  }
};

enum class TArgKind { Bad, Constant, Local, Variable };

// One argument of the Lookup call on the left side: a constant (with its sign), a local or a variable.
TArgKind TakeArgument(TCodeCursor& c, std::int32_t routine, Extended& value, std::string& name, bool& isString) {
  // Moves the cursor past what it takes, so the calls must follow the order of the arguments in
  // the code. It accepts a single value; other code gives Bad.
  isString = false;
  c.SkipSeparator();
  const std::int32_t w = c.Word(c.Position);
  if (w == CodeIntOperand) {
    if (c.IntOperand >= c.S.IntOperandCount) return TArgKind::Bad;
    value = static_cast<Extended>(c.S.IntOperands[++c.IntOperand]);
    ++c.Position;
    // Integer operands are string indices, so the caller treats such a column as a name.
    isString = true;
    return TArgKind::Constant;
  }
  if (w == CodeConstant) {
    if (c.Constant >= c.S.ConstantCount) return TArgKind::Bad;
    value = c.S.Constants[++c.Constant];
    ++c.Position;
    // In postfix code the sign comes after the number: -3 is stored as 3 followed by the negation.
    if (c.Word(c.Position) == OpNegate) {
      value = -value;
      ++c.Position;
    }
    return TArgKind::Constant;
  }
  if (w == CodeLocal || w == CodeVariable) {
    const std::int32_t operand = c.Word(c.Position + 1);
    c.Position += 2;
    // An operand of zero or more is matched with the Link of the routine's locals. A negative one
    // stands for a variable of the main module, so operand -12 means its variable 12. Other
    // variables come from the cursor's unit.
    if (w == CodeLocal && operand >= 0) {
      const TRoutineRecord* r = routine > 0 && routine <= MaxRoutines ? RoutineTable[static_cast<std::size_t>(routine)].get() : nullptr;
      for (const TLocalVariable* l = r != nullptr ? r->FirstLocal.get() : nullptr; l != nullptr; l = l->Next.get())
        if (l->Link == operand) {
          value = l->Value;
          name = l->Name;
          isString = l->IsString != 0;
          return TArgKind::Local;
        }
      return TArgKind::Bad;
    }
    TModuleRecord* unit = w == CodeLocal ? MainModule : c.Unit;
    const TVariableInfo* v = unit != nullptr ? unit->Variable(w == CodeLocal ? -operand : operand) : nullptr;
    if (v == nullptr) return TArgKind::Bad;
    value = v->Value;
    name = v->Name;
    isString = v->IsString != 0;
    return TArgKind::Variable;
  }
  return TArgKind::Bad;
}

void AlgebraicArgument() { SetError(msg::AlgebraicExpressionsNotAllowed); }

}  // namespace

// ---- Shared searches ------------------------------------------------------------------------------------------

std::int32_t FindBracketRow(const TTableRef& table, std::int32_t col, Extended X, std::int32_t t, std::int32_t& rows,
                            std::int32_t ycol) {
  std::int32_t N = rows;
  // Empty cells are skipped from the top and then from the bottom, as long as at least t + 2 rows
  // remain between the ends. With t = 1 and 10 rows, lo goes no further than row 8. An end cell
  // that is still empty then fails in the numeric read.
  std::int32_t lo = 1;
  while (ReadCell(table, lo, col, ReadEmptyTest) != 1 && N - lo >= t + 2) ++lo;
  Extended vlo = ReadCell(table, lo, col, ReadNumber);
  if (HasError()) return 0;
  Extended dlo = vlo - X;
  std::int32_t hi = N;
  while (ReadCell(table, hi, col, ReadEmptyTest) != 1 && hi - lo >= t + 2) --hi;
  // Passed back before the exact hits return, so the caller has the shortened count in those cases
  // too.
  rows = N = hi;
  if (dlo == 0) return lo;
  Extended vhi = ReadCell(table, hi, col, ReadNumber);
  if (HasError()) return 0;
  Extended dhi = vhi - X;
  if (dhi == 0) return hi;
  // Ends on the same side of X do not prove that X is outside, since the column may rise and fall
  // again. The rows between are scanned for the first change of side.
  if (Sign(dlo) == Sign(dhi)) {
    std::int32_t c = lo + 1;
    bool changed = false;
    for (; c <= hi; ++c) {
      const Extended v = ReadCell(table, c, col, ReadNumber);
      if (HasError()) return 0;
      if (Sign(v - X) != Sign(dlo)) {
        changed = true;
        break;
      }
    }
    if (changed) {
      lo = c - 1;
      hi = c;
    } else {
      // No cell lies on the other side, so the range closes on the end nearer to X and the
      // polynomial will extrapolate from there. The warning records that.
      if (std::fabs(dlo) >= std::fabs(dhi)) lo = hi;
      else hi = lo;
      AddWarning(MessageWithParams(msg::ExtrapolationRequiredLookup, table.Header(ycol), table.Word(),
                                   table.Header(col), Written(X)));
    }
  } else {
    // The same halving as in BisectPosition: lo stays on the side of the first filled cell and hi
    // on the other.
    while (hi - lo > 1) {
      const std::int32_t mid = lo + (hi - lo) / 2;
      const Extended v = ReadCell(table, mid, col, ReadNumber);
      if (HasError()) return 0;
      if (Sign(v - X) == Sign(dlo)) {
        lo = mid;
        dlo = v - X;
        vlo = v;
      } else {
        hi = mid;
        vhi = v;
      }
    }
  }
  Extended E = lo;
  if (std::fabs(vhi - vlo) > FlatCells) E = lo + (hi - lo) * (X - vlo) / (vhi - vlo);
  // Written as a negation so that NaN also ends at lo and does not reach the integer conversion
  // below.
  if (!(E >= lo)) E = lo;
  if (E > hi) E = hi;
  return static_cast<std::int32_t>(E);
}

// The numeric search of LookupRow for other callers: a fractional row from 1 to the last, or
// NotAvailable with the error set when a read fails.
Extended SearchColumn(const TTableRef& table, std::int32_t col, Extended W) {
  return BisectPosition(table.Rows, W, [&](std::int32_t i) { return ReadCell(table, i, col, ReadNumber); });
}

bool LookupRowCount(const std::string& upperName, std::int32_t routine, const TModuleRecord* unit, Extended& rows) {
  rows = 0;
  TLookupFile* file = nullptr;
  const std::int32_t id = FindLookupTable(unit, upperName, routine, nullptr, file);
  // An identifier of 0 means no table was found. The message about the name is set only if the
  // search has not reported something itself.
  if (HasError() || id == 0) {
    if (NoError()) SetError(msg::LookupTableFileName, upperName);
    return false;
  }
  if (file != nullptr) {
    rows = file->Rows;
    return true;
  }
  std::int32_t r = 0, c = 0;
  // The Parametric table is asked for as number 0, while a Lookup table's number is its identifier
  // with the sign reversed: -3 is table 3. Without the window form the count stays 0.
  if (id == ParametricTableId) {
    if (const TTableForm* form = TableForm(TableParametric)) form->MultipleTableRowsCols(0, r, c);
  } else if (const TTableForm* form = TableForm(TableLookup)) {
    form->MultipleTableRowsCols(-id, r, c);
  }
  rows = r;
  return true;
}

// Takes mode, table, row, column and name flag from the code in this order and expects the Lookup
// token right after them. For a row written i + 1, i is taken as the row and 1 as the column, and
// the operator then fails as the flag, which gives the message about expressions.
void AssignLookupCell(const TEquationRecord& s, std::int32_t routine, TModuleRecord* unit, Extended value) {
  TCodeCursor c{s, unit};
  Extended number = 0;
  std::string name;
  bool isString = false;
  // The read mode, then the table.
  if (TakeArgument(c, routine, number, name, isString) != TArgKind::Constant ||
      TakeArgument(c, routine, number, name, isString) != TArgKind::Constant) {
    return AlgebraicArgument();
  }
  // number now holds the table, as the second call overwrote the mode. Below 10000 either sign
  // means a numbered Lookup table, so 3 and -3 both resolve as -3. Larger values pass unchanged,
  // since they identify string variables.
  const std::int64_t magnitude = std::llabs(RoundedWord(number));
  TTableRef table;
  if (!ResolveTableArgument(magnitude < 10000 ? -static_cast<Extended>(magnitude) : number, routine, unit, table)) return;
  // Only numbered tables of the Lookup window can be written to: files, the current table and the
  // Parametric table are refused.
  if (table.IsFile() || table.Id == 0 || table.Form == nullptr || table.Id == ParametricTableId) {
    SetError(msg::ErrorEncounteredReadingLookup);
    return;
  }
  Extended rowValue = 0;
  const TArgKind rowKind = TakeArgument(c, routine, rowValue, name, isString);
  if (rowKind == TArgKind::Bad) return AlgebraicArgument();
  // A variable that still holds the unset mark is reported by name. Constants are exempt from the
  // test.
  if (rowKind != TArgKind::Constant && rowValue == LocalUnset) {
    SetError(msg::NotDefined378, name);
    return;
  }
  Extended colValue = 0;
  std::string colName;
  bool colString = false;
  const TArgKind colKind = TakeArgument(c, routine, colValue, colName, colString);
  Extended flag = 0;
  std::string ignored;
  bool flagString = false;
  if (colKind == TArgKind::Bad || TakeArgument(c, routine, flag, ignored, flagString) != TArgKind::Constant)
    return AlgebraicArgument();
  c.SkipSeparator();
  // Anything but the Lookup token here means that an argument was more than a single value.
  if (c.Word(c.Position) != TokenLookup)
    return AlgebraicArgument();
  if (colKind != TArgKind::Constant && colValue == LocalUnset) {
    SetError(msg::NotDefined378, colName);
    return;
  }
  // Writing needs one exact cell: the row is rounded, not interpolated, and a row outside the
  // table is an error whether warnings are on or off.
  const std::int64_t row = RoundedWord(rowValue);
  if (row < 1 || row > table.Rows) {
    SetError(msg::RowOutsideRangeTable, std::to_string(row), "Lookup");
    return;
  }
  Extended column = colValue;
  // The column is a name if the flag says so or if the argument itself is a string, such as a
  // string variable.
  if (flag > 0 || colString) {
    column = ColumnOfArgument(colValue, table);
    if (HasError()) return;
  }
  const std::int64_t col = RoundedWord(column);
  if (col < 1 || col > table.Cols) {
    SetError(msg::ColumnOutsideRangeTable, std::to_string(col), "Lookup");
    return;
  }
  // The cell is changed only after all the checks have passed, so a failed assignment leaves the
  // table as it was.
  table.Form->SetmyCell(table.TableNo, 0, value, static_cast<std::int32_t>(row), static_cast<std::int32_t>(col), 0);
  table.Form->Repaint();
}

// Must run before equations with these functions are evaluated. LookupCol and LookupRow share a
// handler that tells them apart by the token, and the row count is offered to other code through
// its own hook.
void InstallTableTokens() {
  SetTokenHandler(TokenLookup, LookupToken);
  SetTokenHandler(TokenLookupCol, LookupColRowToken);
  SetTokenHandler(TokenLookupRow, LookupColRowToken);
  SetTokenHandler(TokenInterpolate, InterpolateToken);
  SetTokenHandler(TokenInterpolate2D, Interpolate2DToken);
  SetTokenHandler(TokenTableValue, TableValueToken);
  SetLookupRowCountSource(&LookupRowCount);
}

}  // namespace qor
