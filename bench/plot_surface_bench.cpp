// The 3-D view of a 100 x 100-cell surface (z = sin(x) cos(y)): building the depth-sorted scene at the
// initial resolution (50: 134 x 134 samples) and at the finest (100: 401 x 401), and drawing the
// initial scene into a 634 x 384 image through QPainter (goal: under 100 ms, so that turning the
// surface with the mouse follows the pointer).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "driver/models/plot3d_model.h"
#include "driver/models/plot_xyz.h"

namespace {

using namespace qor;

TPlotCurve Surface() {
  const int n = 100;
  TPlotCurve c;
  c.Kind = 6;
  // Slots 0 to 19 form a header and the 101 x 101 node values follow, 10,221 slots in all; both
  // arrays have this layout.
  c.XValues.assign(static_cast<std::size_t>((n + 1) * (n + 1) + 20), 0);
  c.YValues = c.XValues;
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[2] = c.YValues[2] = 1;
  c.YValues[3] = 1;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double x = -3 + 6.0 * i / n, y = -3 + 6.0 * j / n;
      // GridElement is given 21 as the element of the first node and counts from one, hence the -
      // 1 for the vector index.
      const std::size_t e = static_cast<std::size_t>(plots::GridElement(21, n, i, j)) - 1;
      // Shifts sin(x) cos(y) from -1..1 into 0..1; at x = 0 the value is 0.5.
      c.XValues[e] = c.YValues[e] = (std::sin(x) * std::cos(y) + 1) / 2;
    }
  // The count has to fit 16 bits: 10,221 does, and n could grow to 179 (32,420 slots) but not to
  // 180 (32,781).
  c.PointCount = static_cast<std::int16_t>(c.XValues.size());
  return c;
}

void BM_SurfaceScene(benchmark::State& state) {
  const TPlotCurve curve = Surface();
  plots::TView3DState view = plots::InitialViewState(curve);
  view.ResolutionBar = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const plots::TScene scene = plots::BuildScene(curve, view, 634, 384);
    benchmark::DoNotOptimize(scene.Primitives.data());
  }
}
BENCHMARK(BM_SurfaceScene)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SurfacePaint(benchmark::State& state) {
  // The application object is made once and left alive for later calls. Qt keeps references to
  // argc and argv as long as it lives, so they are static.
  if (QGuiApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "plot_surface_bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  const TPlotCurve curve = Surface();
  const plots::TView3DState view = plots::InitialViewState(curve);
  QImage image(634, 384, QImage::Format_RGB32);
  for (auto _ : state) {
    // Building the scene lies inside the timed loop, so the reported time covers building and
    // painting together.
    const plots::TScene scene = plots::BuildScene(curve, view, image.width(), image.height());
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    // Primitives are painted in stored order, so later ones cover earlier ones; the depth sorting
    // of the scene is what hides the far side.
    for (const plots::TScenePrimitive& p : scene.Primitives) {
      const QColor colour = QColor::fromRgbF(static_cast<float>(p.Red), static_cast<float>(p.Green),
                                             static_cast<float>(p.Blue));
      // Width 0 gives a cosmetic pen, one pixel wide under any transform.
      painter.setPen(QPen(colour, 0));
      if (p.Corners == 4) {
        QPointF corners[4];
        for (std::size_t k = 0; k < 4; ++k) corners[k] = QPointF(p.Points[k].X, p.Points[k].Y);
        painter.setBrush(colour);
        painter.drawPolygon(corners, 4);
      } else {
        painter.drawLine(QPointF(p.Points[0].X, p.Points[0].Y), QPointF(p.Points[1].X, p.Points[1].Y));
      }
    }
  }
}
BENCHMARK(BM_SurfacePaint)->Unit(benchmark::kMillisecond);

}  // namespace
