/*
 * Builds curves for the plot macro commands and hands those commands a set of callbacks that work
 * on PlotList and the Plot window. A curve request is turned into a setup state whose template
 * curve carries columns, rows, style and scales, and NewPlotLine then makes the curve from that
 * state. The callbacks take plot numbers counted from 1. Adding a curve and resizing change only
 * the plot record, so the window shows the result once Refresh is called.
 */
#include "plots/plot_macro_service.h"

#include <vector>

#include "core/globals.h"
#include "plots/plot_editing.h"
#include "plots/plot_setup.h"
#include "plots/plot_window.h"

namespace qor::plots {

namespace {

// The Plot window's layout resolution (the Modify Plot dialog measures the frame at it too).
constexpr int LayoutPixelsPerInch = 96;

// Returns the zero-based position of the key in the columns, or -1 when no column has it; the -1
// goes on to ScaleMinMax unchecked.
std::int32_t PositionOfKey(const std::vector<TSetupColumn>& columns, std::int32_t key) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Key == key) return static_cast<std::int32_t>(i);
  return -1;
}

// Plot n sits at index n - 1; zero, negative and too large numbers give nullptr.
TPlotRecord* PlotAt(int n) {
  return n >= 1 && n <= static_cast<int>(PlotList.size()) ? &PlotList[static_cast<std::size_t>(n - 1)] : nullptr;
}

}  // namespace

bool AddMacroCurve(const commands::TPlotMacroCurve& m, TPlotRecord& plot) {
  TPlotSetupState s;
  s.TableKind = m.TableKind;
  s.Overlay = m.Overlay && !plot.Curves.empty();
  s.NewPlot = !m.Overlay;
  s.RowOffset = SetupRowOffset(m.TableKind);
  TPlotRecord copy = plot;
  ReadExistingScales(s, copy);
  TPlotCurve& t = s.Template;
  // The reset comes after ReadExistingScales, so nothing that call left in the template survives;
  // t refers to s.Template, so the fields set below reach NewPlotLine through s.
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
    // A right-axis curve shares the scale of the first curve already on that axis; with none
    // there, yOwner stays null and the proposed range is used.
    if (t.YAxis == 2) {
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
  // The proposed count divides the range actually used: 0 to 10 with 5 intervals gives steps of 2.
  // A count of zero gives 0 instead of a division by zero.
  t.XInterval = px.IntervalCount > 0 ? (t.XMax - t.XMin) / px.IntervalCount : 0;
  t.YInterval = py.IntervalCount > 0 ? (t.YMax - t.YMin) / py.IntervalCount : 0;
  t.CurveNumber = static_cast<std::int16_t>(s.Overlay ? plot.Curves.size() + 1 : 1);
  // On failure the problem is not marked as changed.
  if (!NewPlotLine(s, plot)) return false;
  ProblemUnchanged = false;
  return true;
}

void InstallPlotMacroService() {
  commands::TPlotMacroService service;
  service.AddCurve = [](const commands::TPlotMacroCurve& curve, int n) {
    TPlotRecord* plot = PlotAt(n);
    return plot != nullptr && AddMacroCurve(curve, *plot);
  };
  service.ResizeFrame = [](int n, std::int32_t right, std::int32_t bottom) {
    if (TPlotRecord* plot = PlotAt(n)) ResizeFrame(*plot, right, bottom, false);
  };
  service.DeletePlot = [](int n) {
    if (TPlotForm* form = PlotWindow())
      form->DisposePlot(n);
    else
      DisposePlot(PlotList, n);
  };
  service.Refresh = [](int n, bool bringToFront) {
    TPlotForm* form = PlotWindow();
    if (form == nullptr) return;
    // The tabs are matched to PlotList before plot n is selected among them.
    form->SyncTabs();
    if (PlotAt(n) != nullptr) form->SelectPlot(n);
    if (bringToFront) form->ShowWindow();
    form->update();
  };
  service.PixelsPerInch = [] { return LayoutPixelsPerInch; };
  commands::SetPlotMacroService(std::move(service));
}

}  // namespace qor::plots
