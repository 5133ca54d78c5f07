// Gridding of scattered X-Y-Z data: dense data are thinned to at most one point per cell of a coarse
// raster, a multiquadric radial-basis function is fitted through the remaining points (the dense system
// factorised once by LU decomposition with implicit partial pivoting) and evaluated at every node of a
// regular grid. A second quantity (the colour of a 3-D surface) can be fitted through the same points and
// factorisation. Qt-free.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/extended.h"

namespace qor::plots {

// Scattered points: x, y, z and, for a coloured surface, one colour value per point (else empty).
struct TScatteredData {
  std::vector<Extended> X, Y, Z, Color;
  std::size_t Count() const { return X.size(); }
};

// The axis ranges the grid spans, whatever the extent of the data.
struct TGridRange {
  Extended XMin = 0, XMax = 1, YMin = 0, YMax = 1;
};

// The highest raster size of the thinning (the Resolution bar reaches 41, the raster stops at 40).
inline constexpr std::int32_t MaxThinningRaster = 40;
// The fewest points a plot is gridded from.
inline constexpr std::size_t MinGriddingPoints = 20;

// Thins the points in place to at most one per cell of an m x m raster over the range, m being the
// resolution cut to 40. Nothing is done when m * m - 6 exceeds the point count. A point outside the
// raster (also one exactly on the upper end of a range) or in a cell already taken is dropped; the kept
// points follow in cell order (raster column 1..m, and within a column row 1..m). Returns 0, or the
// message id of "not enough data" when fewer than 20 points are kept (the data are then left thinned).
std::int32_t ThinScatteredData(TScatteredData& data, std::int32_t resolution, const TGridRange& range);

// The multiquadric basis function sqrt(c + s) of a squared distance s.
inline Extended Multiquadric(Extended c, Extended squaredDistance) { return std::sqrt(c + squaredDistance); }

// A dense square matrix of doubles, one row vector per row.
using TDenseRows = std::vector<std::vector<double>>;

// Progress of a gridding: called with a position 0..100; returns false to abort.
using TGridProgress = std::function<bool(std::int32_t)>;

// Crout-order LU decomposition with implicit partial pivoting (each row scaled by its largest element;
// the last row of the largest scaled pivot wins on ties; an exactly zero pivot becomes 1E-20). On return
// the rows hold L (unit diagonal, not stored) and U, and `pivot` the row swapped in at each step. Returns
// 0, the message id of "Singularity encountered." for a row of zeros, or -1 when aborted.
std::int32_t LUDecompose(TDenseRows& a, std::vector<std::int32_t>& pivot, const TGridProgress& progress,
                         std::int32_t& tick);
// Solves with the factors in place of the right-hand side. Returns false when aborted.
bool LUBackSubstitute(const TDenseRows& a, const std::vector<std::int32_t>& pivot, std::vector<double>& b,
                      const TGridProgress& progress, std::int32_t& tick);

// The value grid: node (i, j), i = 0..n along x and j = 0..n along y, in Values[i][j].
struct TValueGrid {
  std::int32_t Cells = 0;
  std::vector<std::vector<Extended>> Values;
};

struct TGridRequest {
  TGridRange Range;
  std::int32_t Cells = 50;        // n cells along each axis (at most 100)
  Extended ShapeConstant = 0;     // c of the multiquadric: the Smoothing position / 50
  bool WithColor = false;         // fit the colour values too (3-D surfaces)
  Extended ColorMin = 0, ColorMax = 0;  // the colour range; the z range serves when there are no colour values
};

enum class TGridStatus { Done, Failed, Aborted };

struct TGridOutcome {
  TGridStatus Status = TGridStatus::Done;
  std::int32_t Message = 0;  // the message id of a failure
};

// Fits and evaluates: fills `values` (z) and, with WithColor, `colors` (on the colour range's scale
// 0..1; 0.5 everywhere when the range has equal ends). The points are normalised to the unit square of
// the range; points outside the range are kept and fitted. The colour range is changed to the z range
// passed in when the data carry no colour values.
TGridOutcome GridScatteredData(const TScatteredData& data, TGridRequest& request, Extended zMin, Extended zMax,
                               TValueGrid& values, TValueGrid& colors, const TGridProgress& progress = {});

// The fitted function of normalised points with their weights, at one normalised point; summed in
// double precision.
double EvaluateRBF(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& w,
                   Extended c, double px, double py);

}  // namespace qor::plots
