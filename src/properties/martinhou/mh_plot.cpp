// Property-plot curves of the Martin-Hou fluids: default line values, saturation lines, isobars,
// isotherms, lines of constant quality, volume and entropy for the T-s, T-v, P-v, P-h and h-s diagrams.
// Every point is a state solved by the family's state solver, in the user's units.
#include <algorithm>
#include <cmath>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/property_caches.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/martinhou/mh_fluid.h"
#include "properties/martinhou/mh_solver.h"

namespace qor {

namespace {

// Short aliases let the calls below name a state pair compactly: solve(P_, P, X_, 0, T_) fixes
// pressure and quality and asks for temperature.
constexpr int T_ = KindTemperature, P_ = KindPressure, H_ = KindEnthalpy, S_ = KindEntropy,
              V_ = KindSpecificVolume, X_ = KindQuality;

// Retries of a saturation point before it is given up (each lowers T by 1 or P by 5 user units).
constexpr int MaxSaturationRetries = 400;

// Reads one property of the state solved last. The next solve overwrites it, so a value needed
// later must be copied first.
Extended Cache(int kind) { return MHStateCache[static_cast<std::size_t>(kind)]; }

// x- and y-axis properties of a diagram (1 T-s, 2 T-v, 3 P-v, 4 P-h, 6 h-s).
void Axes(int diagram, int& xKind, int& yKind) {
  // The default branch serves the h-s diagram. It is also reached by kind 1, which plots nothing
  // and ignores the axes.
  switch (diagram) {
    case 1: xKind = S_; yKind = T_; break;
    case 2: xKind = V_; yKind = T_; break;
    case 3: xKind = V_; yKind = P_; break;
    case 4: xKind = H_; yKind = P_; break;
    default: xKind = S_; yKind = H_; break;
  }
}

Extended RoundTo(Extended value, Extended unit) { return std::round(value / unit) * unit; }

}  // namespace

// Takes kind and value in pairs, while the solver wants both kinds before both values. The result
// is left in the state cache.
void TMartinHouFluid::PlotState(int kind1, Extended value1, int kind2, Extended value2, int outputKind) {
  MHSolveState(SubstanceRow, false, Zeotropic, Mw, PMax, 2, outputKind, kind1, kind2, value1, value2);
}

// status works both ways: on entry it picks, counting from 1, the line value a curve is drawn for;
// the default-value kinds return in it how many values they wrote. Curves report their length in
// pointCount, which the default-value kinds leave alone. A kind that is not handled, or a failed
// Select(), returns with all arguments unchanged.
void TMartinHouFluid::PropertyPlotCurves(std::int32_t kind, std::int32_t& status,
                                         std::span<Extended, PlotLineValueCount> values, std::int32_t& pointCount,
                                         std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) {
  // The tens digit is the diagram and the units digit the curve: 45 means diagram 4 (P-h), curve
  // 5, the default entropy values.
  const int diagram = kind / 10, curve = kind % 10;
  const bool handled = kind == 1 || ((diagram == 1 || diagram == 2 || diagram == 3 || diagram == 4) && curve <= 6) ||
                       (diagram == 6 && curve <= 4);
  if (!handled) return;
  if (!Select()) return;
  // Conversion is forced on so that the unit calls below take effect, and the caller's setting is
  // put back after the switch. A case must therefore leave by break, not by return.
  const bool savedConvert = ConvertPropertyUnits;
  ConvertPropertyUnits = true;

  // ---- common preparation, English units ----
  const Extended Tc = MHWorkCoefficients[mhslot::Tc], Pc = MHWorkCoefficients[mhslot::Pc];
  const Extended vc = MHWorkCoefficients[mhslot::Vc], Rgas = MHWorkCoefficients[mhslot::R];
  // A low temperature within 1 of -999 counts as not given. For R12, with Tc = 693.3, 0.65 Tc is
  // 450.6, so 420 is taken; the fraction wins only when Tc is below about 646.
  const Extended TL = std::fabs(PlotTLow + 999) > 1 ? PlotTLow : std::min<Extended>(420, 0.65L * Tc);
  const Extended TH = Tc;
  // MHSatPressure(TL) needs TL, so the temperature limit is settled first. A low pressure of zero
  // or less counts as not given.
  const Extended PL = PlotPLow > 0 ? PlotPLow : std::min<Extended>(MHSatPressure(TL), 14.7L);
  const Extended PH = Pc;
  // The argument is taken by value because the conversion works in place; the caller's English
  // value stays usable.
  auto toUserT = [this](Extended T) { FromEnglishUnits(T_, T, Mw); return T; };
  auto toUserP = [this](Extended P) { FromEnglishUnits(P_, P, Mw); return P; };
  const Extended PcU = toUserP(Pc);
  Extended vcU = vc;
  FromEnglishUnits(V_, vcU, Mw);
  const Extended TcU = toUserT(Tc);
  auto LinT = [&](Extended i) { return TL + (i / 32) * (TH - TL); };
  // Equal ratios give even spacing on a logarithmic pressure axis. From 14.7 to 596.9, i = 16
  // gives their geometric mean, about 93.7; i = 0 gives PL and i = 32 gives PH.
  auto LogP = [&](Extended i) { return PL * std::pow(PH / PL, i / 32); };
  const bool blend = Zeotropic;
  // The liquid line stops slightly short of Tc, with a wider gap for a zeotropic blend.
  const Extended Tcm = Tc - (blend ? 1.001L : 0.001L);
  // The saturation line of the dome is the one the fluid's calls use: where the set's saturated states
  // end below Tc (its saturation limit), the dome ends there, open, without a critical point on top.
  const Extended satLimit = MHSaturationLimit();
  const bool open = satLimit > 0;
  // (just inside the limit, so that the pressure of the top point gives back a temperature within it)
  const Extended TS = open ? satLimit * (1 - 1.0E-7L) : Tc;
  const Extended PSl = open ? MHSatPressure(TS) : Pc;
  // A zeotropic blend has different bubble and dew pressures at one temperature, so the two sides
  // of an open dome end at different pressures.
  const Extended PSv = open ? (Zeotropic ? MHDewPressure(TS) : PSl) : Pc;
  auto LinTS = [&](Extended i) { return TL + (i / 32) * (TS - TL); };
  auto LogPS = [&](Extended i, Extended top) { return PL * std::pow(top / PL, i / 32); };
  int xKind = S_, yKind = T_;
  Axes(diagram, xKind, yKind);

  // The error state is cleared first, so the result tells of this solve alone and not of an
  // earlier failed point.
  auto solve = [&](int k1, Extended a, int k2, Extended b, int out) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    PlotState(k1, a, k2, b, out);
    return NoError();
  };
  auto select = [this]() { Select(); };
  // The vectors keep this full size even when fewer points are written; the unused tail stays
  // zero, and pointCount says how many to draw.
  auto allocate = [&](std::size_t n) {
    xPoints.assign(n, 0);
    yPoints.assign(n, 0);
  };
  // saturation point at temperature T (English) and quality x into point n (0-based)
  auto satPointT = [&](Extended T, Extended x, std::size_t n) {
    Extended TU = toUserT(T);
    for (int retry = 0; retry < MaxSaturationRetries; ++retry) {
      CheckAbort();
      const bool ok = solve(T_, TU, X_, x, H_);
      // The point is written before success is tested, so after an abort or the last retry it
      // holds the state of the last attempt. After a retry the point lies at the lowered
      // temperature, not the requested one.
      xPoints[n] = Cache(xKind);
      yPoints[n] = Cache(yKind);
      if (ok || AbortRequested) return;
      TU -= 1;
      select();
    }
  };
  // Stores the pressure itself as y, so it fits only the diagrams with a pressure axis, P-v and
  // P-h. The loop also ends once the lowered pressure is no longer positive.
  auto satPointP = [&](Extended P, Extended x, std::size_t n) {
    Extended PU = toUserP(P);
    for (int retry = 0; retry < MaxSaturationRetries && PU > 0; ++retry) {
      CheckAbort();
      const bool ok = solve(P_, PU, X_, x, xKind);
      xPoints[n] = Cache(xKind);
      yPoints[n] = PU;
      if (ok || AbortRequested) return;
      PU -= 5;
      select();
    }
  };
  // points kept only when they solve
  std::size_t kept = 0;
  // Successful points are packed from the front through the shared counter kept: if 3 of 32 fail,
  // the curve has 29 points without a gap. By default any nonzero ErrorNumber rejects the point;
  // acceptWarning applies the looser NoError() test.
  auto keep = [&](int k1, Extended a, int k2, Extended b, bool poll = true, bool acceptWarning = false) {
    if (poll) CheckAbort();
    ErrorNumber = 0;
    MessageHelpContext = 0;
    // Asks for the axis property that is not already an input. On P-h, an isotherm given P and T
    // asks for H; on P-v, one given V and T asks for P.
    PlotState(k1, a, k2, b, k1 == xKind || k2 == xKind ? yKind : xKind);
    const bool ok = acceptWarning ? NoError() : ErrorNumber == 0;
    if (ok && kept < xPoints.size()) {
      xPoints[kept] = Cache(xKind);
      yPoints[kept] = Cache(yKind);
      ++kept;
    }
    select();
  };
  // Writes to a fixed index whether or not the solve succeeded, for curves where certain positions
  // are reserved for the saturated states.
  auto stored = [&](std::size_t n, int k1, Extended a, int k2, Extended b) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    PlotState(k1, a, k2, b, k1 == xKind || k2 == xKind ? yKind : xKind);
    xPoints[n] = Cache(xKind);
    yPoints[n] = Cache(yKind);
    select();
  };
  // the saturated liquid and vapour at a pressure or temperature (user units) into points n and n + 1
  // (output asked of the solver: out); the vapour state is left for the caller to read
  auto domeEnds = [&](int kind, Extended value, int out, std::size_t n) {
    solve(kind, value, X_, 0, out);
    xPoints[n] = Cache(xKind);
    yPoints[n] = Cache(yKind);
    select();
    solve(kind, value, X_, 1, out);
    xPoints[n + 1] = Cache(xKind);
    yPoints[n + 1] = Cache(yKind);
  };
  // The cache is read after select(), so this relies on Select() leaving the solved state in
  // place.
  auto entropyAt = [&](int k1, Extended a, int k2, Extended b) {
    solve(k1, a, k2, b, S_);
    select();
    return Cache(S_);
  };
  // The range is divided by n, not n - 1, so the last line stops short of sn. From 1.63 to 1.98
  // with n = 4, s1 becomes 1.6 and the step 0.095 becomes 0.1, giving 1.6, 1.7, 1.8 and 1.9. A
  // range of 1.6 to 1.72 rounds to a zero step, so the finer rounding gives 0.03.
  auto spacing = [&](Extended s1, Extended sn, int n) {
    s1 = RoundTo(s1, 0.1L);
    Extended step = RoundTo((sn - s1) / n, 0.1L);
    if (step == 0) step = RoundTo((sn - s1) / n, 0.01L);
    for (int j = 1; j <= n; ++j) values[static_cast<std::size_t>(j - 1)] = s1 + (j - 1) * step;
    status = n;
  };
  // Must be read before the switch, since several cases overwrite status. An index outside the
  // array gives 0.
  const Extended lineValue = status >= 1 && status <= static_cast<std::int32_t>(PlotLineValueCount)
                                 ? values[static_cast<std::size_t>(status - 1)]
                                 : 0;

  switch (kind) {
    case 1:
      status = 4;
      values[0] = Mw;
      values[1] = TcU;
      values[2] = PcU;
      // The critical compressibility factor is dimensionless, so it is formed from the English
      // values directly. For R12: 596.9 * 0.0287 / (693.3 * 0.088734) = 0.278.
      values[3] = Pc * vc / (Tc * Rgas);
      break;
    case 10:
    case 20:
      status = 4;
      // Saturation pressures at four evenly spaced temperatures, from a quarter of the span below
      // Tc down to TL itself at k = 4.
      for (int k = 1; k <= 4; ++k) values[static_cast<std::size_t>(k - 1)] = toUserP(MHSatPressure(TH - k * (TH - TL) / 4));
      xPoints.clear();
      yPoints.clear();
      break;
    case 30:
    case 40:
      status = 4;
      for (int k = 1; k <= 4; ++k) {
        // The caller supplies fractions in the first four values, and they are replaced by
        // temperatures. Fraction 0 stands for Pc and 1 for PL, on a logarithmic scale. Within 1 of
        // Pc, Tc is used directly instead of inverting the vapour pressure.
        const Extended f = values[static_cast<std::size_t>(k - 1)];
        const Extended P = Pc * std::pow(PL / Pc, f);
        Extended T = std::fabs(P - Pc) < 1 ? Tc : MHSatTemperature(P);
        values[static_cast<std::size_t>(k - 1)] = toUserT(T);
      }
      xPoints.clear();
      yPoints.clear();
      break;
    case 60: {
      status = 6;
      const Extended v1 = 0.9L * Pc, v6 = std::min<Extended>(1, MHSatPressure(TL));
      values[0] = toUserP(v1);
      for (int k = 1; k <= 4; ++k) values[static_cast<std::size_t>(k)] = toUserP(v1 * std::pow(v6 / v1, k / 5.0L));
      values[5] = toUserP(v6);
      xPoints.clear();
      yPoints.clear();
      break;
    }
    case 15: {
      const Extended TLU = toUserT(TL);
      solve(T_, TLU, X_, 0.01L, V_);
      const Extended vq = Cache(V_);
      select();
      solve(T_, TLU, X_, 1, V_);
      const Extended vg = Cache(V_);
      status = 6;
      // Volumes in equal ratios, ending at vg. With vq = 0.1 and vg = 6.4 the ratio is 2, giving
      // 0.2, 0.4, 0.8, 1.6, 3.2 and 6.4.
      for (int i = 1; i <= 6; ++i) values[static_cast<std::size_t>(i - 1)] = vq * std::pow(vg / vq, i / 6.0L);
      break;
    }
    case 25: {
      const Extended s1 = entropyAt(X_, 0.9L, P_, 0.5L * PcU);
      const Extended s4 = entropyAt(P_, 0.5L * PcU, T_, TcU);
      spacing(s1, s4, 4);
      xPoints.clear();
      yPoints.clear();
      break;
    }
    case 35: {
      const Extended s1 = entropyAt(X_, 1, P_, 0.9L * PcU);
      solve(P_, toUserP(PL), X_, 1, V_);
      const Extended vg = Cache(V_);
      select();
      const Extended s4 = entropyAt(P_, toUserP(PL), V_, 1.2L * vg);
      spacing(s1, s4, 4);
      xPoints.clear();
      yPoints.clear();
      break;
    }
    case 45: {
      Extended s[6]{}, h[6]{}, Pk[6]{};
      for (int k = 1; k <= 5; ++k) {
        // Takes the middle of each of five equal logarithmic pressure intervals, so the exponents
        // run from 0.1 to 0.9 and neither Pc nor PL is hit.
        Pk[k] = toUserP(Pc * std::pow(PL / Pc, (k - 0.5L) / 5));
        solve(X_, 1, P_, Pk[k], S_);
        s[k] = Cache(S_);
        h[k] = Cache(H_);
        select();
      }
      // If saturated vapour has more enthalpy at the highest pressure than at the lowest, the
      // later entropies are taken at enthalpies beyond h[1]. At k = 5 that is h[1] plus 0.8 of the
      // difference.
      if (h[1] > h[5]) {
        for (int k = 2; k <= 5; ++k) s[k] = entropyAt(H_, h[1] + (h[1] - h[5]) * (k - 1) / 5, P_, Pk[k]);
      }
      spacing(s[1], s[5], 5);
      xPoints.clear();
      yPoints.clear();
      break;
    }
    case 11:
    case 61: {
      allocate(35);
      const Extended Tm = (TL + TS) / 2;
      for (int i = 1; i <= 32; ++i) {
        // The h-s line begins above the middle temperature and reaches about 0.957 of the span at
        // i = 32, just short of the 0.96 and 0.98 points that follow.
        const Extended T = kind == 11 ? LinTS(i - 1) : Tm + (i / 35.0L) * (TS - Tm);
        satPointT(T, 0, static_cast<std::size_t>(i - 1));
      }
      satPointT(TL + 0.96L * (TS - TL), 0, 32);
      satPointT(TL + 0.98L * (TS - TL), 0, 33);
      satPointT(open ? TS : Tcm, 0, 34);
      pointCount = 35;
      break;
    }
    case 12:
    case 62: {
      allocate(35);
      if (open) {
        // from the vapour at the limit down, not from the liquid end
        const Extended Tm = (TL + TS) / 2;
        for (int i = 0; i <= 34; ++i) {
          // The T-s line runs down to TL, while the h-s line stops at the middle temperature.
          const Extended T = kind == 12 ? TS - (i / 34.0L) * (TS - TL) : TS - (i / 34.0L) * (TS - Tm);
          satPointT(T, 1, static_cast<std::size_t>(i));
        }
        pointCount = 35;
        break;
      }
      const Extended T1 = Tc - (blend ? 1.0001L : 0.0001L);
      // The vapour line starts from the liquid state just below Tc, which joins the two sides at
      // the top of the dome.
      satPointT(T1, 0, 0);
      if (kind == 12) {
        satPointT(LinT(31), 1, 1);
        const Extended T2 = LinT(31);
        // Two extra points, at a quarter and half of the gap down to LinT(31), refine the strongly
        // curved top before the regular points begin at index 3.
        satPointT(T1 + 0.25L * (T2 - T1), 1, 1);
        satPointT(T1 + 0.5L * (T2 - T1), 1, 2);
      } else {
        satPointT(T1, 1, 1);
        satPointT(T1 - 0.001L, 1, 2);
      }
      for (int i = 1; i <= 32; ++i) satPointT(LinT(32 - i), 1, static_cast<std::size_t>(i + 2));
      pointCount = 35;
      break;
    }
    case 21: {
      allocate(34);
      for (int i = 1; i <= 32; ++i) satPointT(LinTS(i - 1), 0, static_cast<std::size_t>(i - 1));
      if (open) {
        satPointT(TS, 0, 32);
        pointCount = 33;
        break;
      }
      satPointT(0.99L * Tc, 0, 32);
      // The critical point comes from the set's constants and is not solved for.
      xPoints[33] = vcU;
      yPoints[33] = TcU;
      pointCount = 34;
      break;
    }
    case 22: {
      allocate(34);
      if (open) {
        for (int i = 0; i <= 32; ++i) satPointT(LinTS(32 - i), 1, static_cast<std::size_t>(i));
        pointCount = 33;
        break;
      }
      xPoints[0] = vcU;
      yPoints[0] = TcU;
      satPointT(LinT(31), 1, 1);
      // Volume changes fast near the critical point, so one point is placed halfway in volume and
      // its temperature is capped at Tc. If that solve fails, index 1 keeps the LinT(31) state,
      // which the loop writes again at index 2.
      const Extended vMid = (xPoints[1] + vcU) / 2;
      if (solve(X_, 1, V_, vMid, T_)) {
        xPoints[1] = vMid;
        yPoints[1] = std::min(Cache(T_), TcU);
      }
      select();
      for (int i = 1; i <= 32; ++i) satPointT(LinT(32 - i), 1, static_cast<std::size_t>(i + 1));
      pointCount = 34;
      break;
    }
    case 31:
    case 41: {
      allocate(34);
      if (open) {
        for (int i = 1; i <= 32; ++i) satPointP(LogPS(i - 1, PSl), 0, static_cast<std::size_t>(i - 1));
        satPointT(TS, 0, 32);
        pointCount = 33;
        break;
      }
      for (int i = 1; i <= 32; ++i) satPointP(LogP(i - 1), 0, static_cast<std::size_t>(i - 1));
      satPointP(0.985L * Pc, 0, 32);
      if (kind == 31) {
        xPoints[33] = vcU;
        yPoints[33] = PcU;
      } else {
        satPointP(0.995L * Pc, 1, 33);
        // The P-h vapour line (kind 42) starts from this enthalpy, so with a closed dome kind 41
        // must run first on the same values array.
        values[9] = xPoints[33];
      }
      pointCount = 34;
      break;
    }
    case 32:
    case 42: {
      allocate(35);
      if (open) {
        satPointT(TS, 1, 0);
        for (int i = 1; i <= 32; ++i) satPointP(LogPS(32 - i, PSv), 1, static_cast<std::size_t>(i));
        pointCount = 33;
        break;
      }
      xPoints[0] = kind == 32 ? vcU : values[9];
      yPoints[0] = PcU;
      satPointP(LogP(31), 1, 1);
      // The first regular vapour point is saved here because index 1 is reused below for the
      // points inserted between it and the top.
      const Extended x1 = xPoints[0], x2 = xPoints[1], P2 = yPoints[1];
      std::size_t n = 1;
      for (int k = 1; k <= 2; ++k) {
        // Aims at one third and two thirds of the way: for x1 = 90 and x2 = 93 these are 91 and
        // 92. n advances only on success, so a failed point leaves no gap.
        const Extended aim = x1 - (x1 - x2) * k / 3;
        if (kind == 32) {
          if (solve(X_, 1, V_, aim, P_)) {
            xPoints[n] = aim;
            yPoints[n] = std::min(Cache(P_), PcU);
            ++n;
          }
          select();
        } else {
          bool solved = false;
          Extended hLast = 0, PLast = 0;
          for (int j = 1; j <= 1000; ++j) {
            // Steps down by a tenth of the gap until the vapour enthalpy passes the aim. The tenth
            // step would fall below P2 and ends the loop, so there are at most nine solves despite
            // the larger bound. If the aim is not passed, the last pressure tried is used,
            // provided it solved.
            const Extended P = 0.9999L * PcU - j * 0.1L * (PcU - P2);
            if (P <= P2) break;
            solved = solve(X_, 1, P_, P, H_);
            hLast = Cache(H_);
            PLast = P;
            select();
            if (hLast > aim) break;
          }
          if (solved) {
            xPoints[n] = hLast;
            yPoints[n] = PLast;
            ++n;
          }
        }
      }
      for (int i = 1; i <= 32; ++i) satPointP(LogP(32 - i), 1, n + static_cast<std::size_t>(i - 1));
      // n is 1 to 3 here, so the count is 33 to 35 and fits the allocated size.
      pointCount = static_cast<std::int32_t>(n + 32);
      break;
    }
    case 13:
    case 63: {
      allocate(32);
      const Extended P = lineValue;
      const Extended TLU = toUserT(TL);
      if (P <= PcU && kind == 13) {
        domeEnds(P_, P, T_, 0);
        // domeEnds leaves the saturated vapour in the cache, so its entropy must be taken before
        // the next solve. The superheated part starts from it: k = 3 lies one thirtieth of the way
        // to sMax, and k = 32 reaches sMax.
        const Extended sg = Cache(S_);
        select();
        const Extended sMax = std::max(entropyAt(T_, toUserT(Tc + 0.3L * (Tc - TL)), P_, 0.9L * PcU),
                                       entropyAt(T_, TLU, X_, 1));
        for (int k = 3; k <= 32; ++k) stored(static_cast<std::size_t>(k - 1), S_, sg + (k - 2) / 30.0L * (sMax - sg), P_, P);
        pointCount = 32;
      } else {
        // An h-s isobar at or below Pc extends into the wet region to quality 0.4. Above Pc there
        // is no such state, so the line runs towards the vapour just below Tc instead.
        const bool wet = kind == 63 && P <= PcU;
        Extended se = 0;
        if (wet) {
          se = entropyAt(X_, 0.4L, P_, P);
        } else {
          se = entropyAt(T_, toUserT(Tc - 0.0001L), X_, 1);
        }
        const Extended sb = std::max(entropyAt(T_, TLU, X_, wet ? 0.4L : 1), entropyAt(T_, toUserT(Tc + 0.25L * (Tc - TL)), P_, P));
        // Runs from sb towards se and stops one step short of it, at 31/32 of the way.
        for (int k = 0; k <= 31; ++k) keep(S_, sb + (k / 32.0L) * (se - sb), P_, P);
        pointCount = static_cast<std::int32_t>(kept);
      }
      break;
    }
    case 23: {
      allocate(32);
      const Extended P = lineValue;
      const Extended ThU = toUserT(Tc + 0.25L * (Tc - TL));
      if (P <= PcU) {
        domeEnds(P_, P, T_, 0);
        const Extended Ts = Cache(T_);
        select();
        for (int k = 3; k <= 32; ++k) stored(static_cast<std::size_t>(k - 1), T_, Ts + (k - 2) / 30.0L * (ThU - Ts), P_, P);
        pointCount = 32;
      } else {
        for (int k = 0; k <= 31; ++k) {
          // Runs down to 5 above Tc. For R12 with TL = 420 it goes from 766.6 to 698.3.
          const Extended T = Tc + 5 + ((31 - k) / 31.0L) * (0.25L * (Tc - TL));
          keep(T_, toUserT(T), P_, P, true, true);
        }
        pointCount = static_cast<std::int32_t>(kept);
      }
      break;
    }
    case 33:
    case 43: {
      allocate(40);
      const Extended TU = lineValue;
      // Only the comparison with Tc needs the English temperature; the solves use TU in user
      // units.
      Extended TE = TU;
      ToEnglishUnits(T_, TE, Mw);
      if (TE <= Tc) {
        solve(T_, TU, X_, 0, P_);
        Extended Ps = Cache(P_);
        select();
        const Extended Ptop = PMax > 0 ? toUserP(PMax) : 2.5L * PcU;
        // points 17 and 18: the saturated liquid and vapour at T
        domeEnds(T_, TU, H_, 16);
        const Extended PsVapour = Cache(P_);
        select();
        // The compressed liquid runs down from Ptop and ends at 15/16 of the way, because the next
        // position already holds the saturated liquid.
        for (int i = 1; i <= 16; ++i) stored(static_cast<std::size_t>(i - 1), T_, TU, P_, Ptop * std::pow(Ps / Ptop, (i - 1) / 16.0L));
        // For a blend the vapour side must start from the dew pressure, not from the bubble
        // pressure used for the liquid side.
        if (blend) Ps = PsVapour;
        const Extended PLU = toUserP(PL);
        // An extra point at 0.3 of the first step lies close to the saturated vapour, where the
        // curve leaves the dome. The regular steps then end at PL.
        stored(18, T_, TU, P_, Ps * std::pow(PLU / Ps, 0.3L / 21));
        for (int i = 20; i <= 40; ++i) stored(static_cast<std::size_t>(i - 1), T_, TU, P_, Ps * std::pow(PLU / Ps, (i - 19) / 21.0L));
        pointCount = 40;
      } else {
        solve(P_, toUserP(Pc - 1), X_, 1, xKind);
        const Extended a = Cache(xKind);
        select();
        solve(P_, toUserP(PL), X_, 1, xKind);
        const Extended b = Cache(xKind);
        select();
        for (int k = 0; k <= 39; ++k) {
          if (kind == 43) {
            // On P-h the isotherm starts above critical pressure: with PL = 14.7 and Pc = 596.9
            // the exponent 1.2 gives about 1252, falling to PL at k = 39.
            keep(P_, toUserP(PL * std::pow(Pc / PL, 1.2L * (39 - k) / 39)), T_, TU);
          } else {
            // On P-v the volume is the input, rising from that of saturated vapour near Pc to that
            // of saturated vapour at PL.
            keep(V_, b * std::pow(a / b, (39 - k) / 39.0L), T_, TU);
          }
        }
        pointCount = static_cast<std::int32_t>(kept);
      }
      break;
    }
    case 14:
    case 24: {
      allocate(33);
      for (int k = 0; k <= 32; ++k) keep(X_, lineValue, T_, toUserT(0.95L * Tc + (TL - 0.95L * Tc) * k / 32), false);
      pointCount = static_cast<std::int32_t>(kept);
      break;
    }
    case 34:
    case 44: {
      allocate(42);
      const Extended P0 = PL + 0.9L * (Pc - PL);
      for (int k = 0; k <= 41; ++k) keep(X_, lineValue, P_, toUserP(P0 * std::pow(PL / P0, k / 41.0L)));
      pointCount = static_cast<std::int32_t>(kept);
      break;
    }
    case 64: {
      allocate(33);
      const Extended P0 = 0.9L * Pc, P1 = std::min<Extended>(1, MHSatPressure(TL));
      for (int k = 0; k <= 32; ++k) keep(X_, lineValue, P_, toUserP(P0 * std::pow(P1 / P0, k / 32.0L)));
      pointCount = static_cast<std::int32_t>(kept);
      break;
    }
    case 16: {
      allocate(32);
      const Extended v = lineValue;
      const Extended Ttop = std::fabs(PlotTHigh + 999) > 1 ? PlotTHigh : 1.25L * Tc;
      // Finds where the line of constant volume meets the saturated vapour. If it does, both parts
      // get 16 points and the crossing itself is plotted; otherwise one even sweep covers the
      // whole range.
      const bool saturated = solve(V_, v, X_, 1, T_);
      Extended TsatE = Cache(T_);
      ToEnglishUnits(T_, TsatE, Mw);
      select();
      if (saturated) {
        for (int k = 0; k <= 15; ++k) keep(V_, v, T_, toUserT(Ttop + (k / 15.0L) * (TsatE - Ttop)));
        // Starts at j = 1 because the first loop has already plotted the crossing at k = 15.
        for (int j = 1; j <= 16; ++j) keep(V_, v, T_, toUserT(TsatE + (j / 16.0L) * (TL - TsatE)));
      } else {
        const Extended start = 1.25L * Tc;
        for (int j = 1; j <= 32; ++j) keep(V_, v, T_, toUserT(start + (j / 32.0L) * (TL - start)));
      }
      pointCount = static_cast<std::int32_t>(kept);
      break;
    }
    case 26:
    case 36:
    case 46: {
      allocate(42);
      // PMax is in English units, and zero or less means that no limit is set. The isentropes then
      // start at 2.5 Pc.
      const Extended Ptop = PMax > 0 ? PMax : 2.5L * Pc;
      for (int k = 0; k <= 41; ++k) keep(S_, lineValue, P_, toUserP(Ptop * std::pow(PL / Ptop, k / 41.0L)));
      pointCount = static_cast<std::int32_t>(kept);
      break;
    }
    default:
      break;
  }
  ConvertPropertyUnits = savedConvert;
  // Negative codes left by the last point are cleared, so a partly solved curve is not reported as
  // failed; positive codes stay for the caller.
  if (ErrorNumber < 0) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
}

}  // namespace qor
