/*
 * Turns one plot macro request into a finished curve of a plot. The request fills the template
 * curve of a setup state, with ranges proposed from the table data or taken over from curves
 * already in the plot, and NewPlotLine then builds from that state. The plot itself is handed on
 * for change only in that last call, so the steps before it just read it.
 */
#include "driver/models/plot_macro_curve.h"

#include <vector>

#include "core/problem_state.h"
#include "driver/models/plot_setup.h"

namespace qor::plots {

namespace {

// The macro names a column by key while ScaleMinMax is given a position in the SetupColumns list;
// -1 stands for a key that is not in it.
std::int32_t PositionOfKey(const std::vector<TSetupColumn>& columns, std::int32_t key) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Key == key) return static_cast<std::int32_t>(i);
  return -1;
}

}  // namespace

bool AddMacroCurve(const TPlotMacroCurve& m, TPlotRecord& plot) {
  TPlotSetupState s;
  s.TableKind = m.TableKind;
  // An overlay on a plot without curves counts as neither overlay nor new plot here, and its
  // ranges then come from the data.
  s.Overlay = m.Overlay && !plot.Curves.empty();
  s.NewPlot = !m.Overlay;
  s.RowOffset = SetupRowOffset(m.TableKind);
  TPlotRecord copy = plot;
  ReadExistingScales(s, copy);
  TPlotCurve& t = s.Template;
  // Has to follow ReadExistingScales, so that nothing that call may leave in the template reaches
  // the curve.
  t = TPlotCurve{};
  t.TableKind = static_cast<std::int16_t>(m.TableKind);
  t.FirstRow = static_cast<std::int16_t>(m.FirstRow);
  t.LastRow = static_cast<std::int16_t>(m.LastRow);
  t.XColumn = static_cast<std::int16_t>(m.XColumn);
  t.YColumn = static_cast<std::int16_t>(m.YColumn);
  t.XName = m.XName.substr(0, 30);
  t.YName = m.YName.substr(0, 30);
  t.LineCode = m.LineStyle;
  t.Symbol = m.Symbol;
  t.SymbolSize = m.SymbolSize;
  t.SymbolStep = 1;
  t.Color = m.Color;
  t.XGrid = t.YGrid = 0;
  t.XStyle = t.YStyle = StyleAutomatic;
  t.XDigits = t.YDigits = 3;
  t.XLogEveryDigit = t.YLogEveryDigit = 0;
  t.XMinorTicks = t.YMinorTicks = 1;
  t.XAxis = 1;
  t.YAxis = s.Overlay && m.Right ? 2 : 1;
  const TPlotCurve* first = s.Overlay ? &plot.Curves.front() : nullptr;
  t.XLog = first != nullptr ? first->XLog : 0;
  t.YLog = first != nullptr ? first->YLog : 0;
  const std::vector<TSetupColumn> columns = SetupColumns(m.TableKind);
  const TScaleProposal px = ScaleMinMax(m.TableKind, {PositionOfKey(columns, m.XColumn)}, t.XLog != 0);
  const TScaleProposal py = ScaleMinMax(m.TableKind, {PositionOfKey(columns, m.YColumn)}, t.YLog != 0);
  if (first == nullptr) {
    t.XMin = px.Min;
    t.XMax = px.Max;
    t.YMin = py.Min;
    t.YMax = py.Max;
  } else {
    t.XMin = first->XMin;
    t.XMax = first->XMax;
    const TPlotCurve* yOwner = first;
    if (t.YAxis == 2) {
      // Without an earlier right-axis curve the pointer stays null and the proposed y range is
      // used.
      yOwner = nullptr;
      for (const TPlotCurve& c : plot.Curves)
        if (c.YAxis == 2) {
          yOwner = &c;
          break;
        }
    }
    t.YMin = yOwner != nullptr ? yOwner->YMin : py.Min;
    t.YMax = yOwner != nullptr ? yOwner->YMax : py.Max;
    if (yOwner != nullptr) t.YLog = yOwner->YLog;
  }
  t.XIntervalCount = static_cast<std::int16_t>(px.IntervalCount);
  t.YIntervalCount = static_cast<std::int16_t>(py.IntervalCount);
  // The range may be an existing curve's while the count is the new data's: 0 to 100 with a count
  // of 5 gives 20. A count of 0 gives 0 instead of a division by zero.
  t.XInterval = px.IntervalCount > 0 ? (t.XMax - t.XMin) / px.IntervalCount : 0;
  t.YInterval = py.IntervalCount > 0 ? (t.YMax - t.YMin) / py.IntervalCount : 0;
  t.CurveNumber = static_cast<std::int16_t>(s.Overlay ? plot.Curves.size() + 1 : 1);
  if (!NewPlotLine(s, plot)) return false;
  ProblemUnchanged = false;
  return true;
}

}  // namespace qor::plots
