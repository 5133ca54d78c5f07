// The numerical core of Interpolate2D: a radial-basis interpolation of scattered points (x, y, z) with
// the distance itself as basis function, over the N points nearest to the requested point, and the
// dense LU solver it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"

namespace qor {

// The data of one call: three columns of equal length (row r at index r - 1; an empty cell holds
// NoValue) and the names of the x and y columns for messages.
struct TScatteredPoints {
  std::vector<Extended> X, Y, Z;
  std::string XName, YName;
};

// The interpolated z at (x0, y0) from the `requested` nearest points (at least 8; fewer give warning 476
// and 8 are used). On failure ErrorNumber is set (476, 429, 330, 75, 384, 301) and the result is -999.
// The interpolant passes through every point it uses.
Extended InterpolateScattered2D(TScatteredPoints points, std::int64_t requested, Extended x0, Extended y0);

// LU factorisation of a[1..n][1..n] in place with implicit partial pivoting (Crout's method); pivot[1..n]
// receives the pivot rows. Message 384 for a row of zeros, 301 for a zero pivot. False on failure.
bool LUDecompose(std::vector<std::vector<Extended>>& a, std::int32_t n, std::vector<std::int32_t>& pivot);
// Solves with the factors of LUDecompose; b[1..n] holds the right-hand side and receives the solution.
void LUBackSubstitute(const std::vector<std::vector<Extended>>& a, std::int32_t n,
                      const std::vector<std::int32_t>& pivot, std::vector<Extended>& b);

// The largest number of points one call may use: the distance matrix grows with its square.
inline constexpr std::int64_t MaxScatteredPoints = 4096;
inline constexpr std::int32_t MinScatteredPoints = 8;

}  // namespace qor
