// Steam property-plot curves: the saturation dome, lines of constant pressure, temperature, specific
// volume, entropy and quality, their default values and the critical point, for the T-s, T-v, P-v, P-h
// and h-s diagrams. Every point is a state of the state solver, read back from SteamStateCache in the
// user's units.
#include <cmath>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/steam_nbs.h"
#include "properties/steam_object.h"

namespace qor {

namespace {

// These shorthand codes double as indexes into SteamStateCache, so one number both names an input
// kind and finds its result.
constexpr int T_ = KindTemperature, P_ = KindPressure, H_ = KindEnthalpy, S_ = KindEntropy,
              V_ = KindSpecificVolume, X_ = KindQuality;

// These limits are in K, kPa, kJ/kg and kJ/(kg K). They have to pass through User before they meet
// a line value or go to PlotState, which both work in the user's units.
constexpr Extended Tlow = 280;
constexpr Extended Tc = 647.134L;
constexpr Extended Pc = 22064;
constexpr Extended Plow = 5;
constexpr Extended Thigh = Tc + 0.8L * (Tc - Tlow);  // 940.8412 K
constexpr Extended Ttop = Tc - 0.05L * (Tc - Tlow);  // 628.7773 K
constexpr Extended CriticalEntropy = 4.4298L;
constexpr Extended CriticalEnthalpy = 2100;
constexpr Extended Pmax = 81500;

bool Molar() { return UnitSettings.MolarUnits != 0; }

// An internal value (K, kPa, kJ/kg, kJ/(kg K), m3/kg) in the user's units, per kmol on the molar basis.
Extended User(int kind, Extended value) {
  // FromInternalUnits changes its argument in place. The range test below relies on the kind codes
  // of h, u, s and v being the consecutive numbers 3 to 6, so T, P and x never get the molar mass
  // factor.
  FromInternalUnits(kind, value);
  if (Molar() && kind >= H_ && kind <= V_) value *= SteamMolarMass;
  return value;
}

// Gives rounded line values: 0.375 becomes 3.75, then 4, then 0.4.
Extended RoundToTenth(Extended value) { return RoundToInteger(value * 10) / 10; }

// Collects the points of a curve.
class TCurve {
 public:
  // Holds references to the caller's vectors and empties them on construction, so a curve must
  // build its TCurve before pushing a point of its own.
  TCurve(std::vector<Extended>& x, std::vector<Extended>& y, int xKind, int yKind, std::size_t room)
      : x_(x), y_(y), xKind_(xKind), yKind_(yKind) {
    x_.clear();
    y_.clear();
    x_.reserve(room + 2);
    y_.reserve(room + 2);
  }
  // Takes the cached state as a point (a fixed-count curve keeps failed states as their 999 entries).
  void Take() {
    x_.push_back(SteamStateCache[xKind_]);
    y_.push_back(SteamStateCache[yKind_]);
  }
  // Takes the cached state only when it was solved without error.
  void TakeIfSolved() {
    // PlotState zeroes ErrorNumber before it solves, so this test speaks for the latest state
    // alone.
    if (NoError()) Take();
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(x_.size()); }

 private:
  std::vector<Extended>& x_;
  std::vector<Extended>& y_;
  int xKind_, yKind_;
};

}  // namespace

inline namespace steam1984 {

// Passes 0 as the requested kind, so no input is refused with 203. The result lives in the shared
// cache until the next solve, so callers copy what they need before calling again.
void TSteamNBS::PlotState(int kind1, Extended value1, int kind2, Extended value2) {
  CheckAbort();
  ErrorNumber = 0;
  SolveSteamState(CheckOnly != 0, IceFlag, 2, 0, kind1, value1, kind2, value2);
}

void TSteamNBS::PropertyPlotCurves(std::int32_t kind, std::int32_t& status,
                                   std::span<Extended, PlotLineValueCount> values, std::int32_t& pointCount,
                                   std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) {
  // The tens digit picks the diagram (1 T-s, 2 T-v, 3 P-v, 4 P-h, 6 h-s) and the units digit the
  // curve: 43 is diagram 4, curve 3, an isotherm on P-h.
  const int diagram = kind / 10;
  const int curve = kind % 10;
  // value kinds and curve kinds this object answers; any other kind leaves the arguments alone
  const bool known = kind == 1 || (diagram >= 1 && diagram <= 4 && curve <= 6) || (diagram == 6 && curve <= 4);
  if (!known) return;

  // The curves hand the solver inputs in the user's units, so conversion is forced on here and put
  // back after the switch. A return from inside the switch would leave it on.
  const bool savedConvert = ConvertPropertyUnits;
  ConvertPropertyUnits = true;
  // With CheckOnly set, the solver checks arguments without computing a state, and the points
  // would be read from an old cache. The flag stays 0 after the call.
  if (kind == 11 || kind == 61 || kind == 16 || kind == 21 || kind == 31 || kind == 41) CheckOnly = 0;
  if (kind != 1 && kind != 15 && (curve == 0 || curve == 5)) {
    xPoints.clear();
    yPoints.clear();
  }
  auto value = [&](int i) -> Extended& { return values[static_cast<std::size_t>(i - 1)]; };
  // status works both ways: a curve kind reads it as the 1-based index of its line value, while a
  // value kind overwrites it with the number of values returned. An index out of range gives 0.
  const Extended lineValue =
      status >= 1 && status <= static_cast<std::int32_t>(PlotLineValueCount) ? value(status) : 0;
  const Extended sCrit = User(S_, CriticalEntropy);

  switch (kind) {
    // ---- Value kinds ----
    case 1:
      status = 4;
      value(1) = 18;
      value(2) = User(T_, Tc);
      value(3) = User(P_, Pc);
      value(4) = 0.0031059L;
      FromInternalUnits(V_, value(4));
      break;
    case 10:
    case 20:
      status = 4;
      // On entry values holds fractions of the span from Tc down to 280 K, and each is replaced by
      // a saturation pressure: 0.5 means 463.567 K. A second call needs the fractions set again.
      // The factor 1000 brings the pressure to kPa.
      for (int i = 1; i <= 4; ++i) {
        ErrorNumber = 0;
        value(i) = User(P_, 1000 * SteamSatPressure(Tc - (Tc - Tlow) * value(i)));
      }
      break;
    case 30:
    case 40:
      status = 4;
      for (int i = 1; i <= 4; ++i) {
        // The incoming fraction is measured on a log scale from Pc down to 5 kPa: 0 gives 22064
        // kPa, 0.5 about 332 kPa and 1 gives 5 kPa.
        const Extended P = std::exp(std::log(Pc) - value(i) * (std::log(Pc) - std::log(Plow)));
        ErrorNumber = 0;
        value(i) = User(T_, SteamSatTemperature(P));
      }
      break;
    case 60: {
      status = 4;
      const Extended first = User(P_, 19857.6L), last = User(P_, 1);
      // Equal steps in ln P; in kPa the four values are about 19857.6, 733, 27.1 and 1. The two
      // ends are then assigned directly to drop the rounding of exp and log.
      for (int i = 0; i < 4; ++i) value(i + 1) = std::exp(std::log(first) + (std::log(last) - std::log(first)) * i / 3);
      value(1) = first;
      value(4) = last;
      break;
    }
    case 15: {
      status = 6;
      PlotState(T_, User(T_, Tlow), X_, 0);
      const Extended a = std::log(SteamStateCache[V_]);
      PlotState(T_, User(T_, Tlow), X_, 1);
      const Extended vg = SteamStateCache[V_];
      const Extended b = std::log(vg);
      // The spacing is uneven. If ln v ran from 0 for liquid to 6 for vapour, the first value
      // would sit at 1, the next four at 2.67, 3.5, 4.33 and 5.17, and the last at 6.
      value(1) = std::exp(a + (b - a) / 6);
      const Extended first = std::log(value(1));
      for (int k = 2; k <= 5; ++k) value(k) = std::exp(first + (b - first) * k / 6);
      value(6) = vg;
      break;
    }
    case 25:
    case 35: {
      status = 4;
      Extended first = 5, last = kind == 25 ? 6.5L : 9.5L;
      FromInternalUnits(S_, first);
      FromInternalUnits(S_, last);
      value(1) = RoundToTenth(first);
      // Rounding the step moves the end of the list. In kJ/(kg K), kind 25 has 1.5 / 4 = 0.375,
      // rounded to 0.4, giving 5, 5.4, 5.8 and 6.2; kind 35 gets a step of 1.1 and ends at 8.3.
      const Extended step = RoundToTenth((last - value(1)) / 4);
      for (int k = 1; k <= 3; ++k) value(k + 1) = value(k) + step;
      break;
    }
    case 45: {
      status = 6;
      for (int k = 1; k <= 6; ++k) {
        // Takes the middles of six equal steps in ln P, from about 10964 kPa at k = 1 to about 10
        // kPa at k = 6.
        const Extended P = std::exp(std::log(Pc) + (std::log(Plow) - std::log(Pc)) * (k - 0.5L) / 6);
        PlotState(P_, User(P_, P), X_, 1);
        value(k) = SteamStateCache[S_];
      }
      value(1) = RoundToTenth(value(1));
      // Must be computed before the loop overwrites value(6). Only the first and last entropies
      // shape the final list; the four between them are replaced by even steps.
      const Extended step = RoundToTenth((value(6) - value(1)) / 6);
      for (int k = 1; k <= 5; ++k) value(k + 1) = value(k) + step;
      break;
    }

    // ---- Saturation lines ----
    case 11:
    case 61: {
      const int yKind = kind == 11 ? T_ : H_;
      TCurve points(xPoints, yPoints, S_, yKind, 18);
      const Extended Tm = (Tc + Tlow) / 2;
      for (int i = 0; i <= 13; ++i) {
        const Extended T = kind == 11 ? Tlow + i * (Tc - Tlow) / 14 : Tm + (i + 1) * (Tm - Tlow) / 14;
        PlotState(T_, User(T_, T), X_, 0);
        points.Take();
      }
      // Near the critical point the dome is flat in T, so equal temperature steps would leave a
      // wide gap in s. These entropies lie 0.45, 0.30 and 0.15 below the critical one.
      for (Extended s : {3.9798L, 4.1298L, 4.2798L}) {
        PlotState(S_, User(S_, s), X_, 0);
        points.Take();
      }
      // The critical point comes from the constants, not from a solve. With 14 temperatures and 3
      // entropies it makes the fixed count of 18, which must change along with the loops.
      xPoints.push_back(sCrit);
      yPoints.push_back(kind == 11 ? User(T_, Tc) : User(H_, CriticalEnthalpy));
      pointCount = 18;
      break;
    }
    case 12:
    case 62: {
      const int yKind = kind == 12 ? T_ : H_;
      TCurve points(xPoints, yPoints, S_, yKind, 14);
      // The vapour side starts at the critical point and runs down to 280 K, so it carries on
      // where the liquid line ended. The count is 1 + 3 + 10 = 14.
      xPoints.push_back(sCrit);
      yPoints.push_back(kind == 12 ? User(T_, Tc) : User(H_, CriticalEnthalpy));
      for (int i = 1; i <= 3; ++i) {
        PlotState(S_, User(S_, CriticalEntropy + 0.2L * i), X_, 1);
        points.Take();
      }
      for (int k = 9; k >= 0; --k) {
        PlotState(T_, User(T_, Tlow + k * (Tc - Tlow) / 10), X_, 1);
        points.Take();
      }
      pointCount = 14;
      break;
    }
    case 21:
    case 22: {
      TCurve points(xPoints, yPoints, V_, T_, 13);
      const Extended x = kind == 21 ? 0 : 1;
      Extended temperatures[13];
      for (int i = 0; i <= 9; ++i) temperatures[i] = Tlow + i * (Tc - Tlow) / 10;
      // Three closer temperatures follow the even steps, which stop at about 610.4 K, because the
      // saturated volumes change fastest near Tc. Kind 22 walks the table backwards, from Tc down.
      temperatures[10] = Tc - 12;
      temperatures[11] = Tc - 3;
      temperatures[12] = Tc;
      for (int n = 0; n < 13; ++n) {
        PlotState(T_, User(T_, temperatures[kind == 21 ? n : 12 - n]), X_, x);
        points.Take();
      }
      pointCount = 13;
      break;
    }
    case 31:
    case 41:
    case 32:
    case 42: {
      TCurve points(xPoints, yPoints, diagram == 3 ? V_ : H_, P_, 14);
      const Extended x = curve == 1 ? 0 : 1;
      Extended pressures[14];
      // Ten pressures in equal ratios of about 2.31, from 5 to about 9533 kPa; the four fixed ones
      // below close the gap to Pc.
      for (int i = 0; i <= 9; ++i) pressures[i] = Plow * std::pow(Pc / Plow, i / 10.0L);
      pressures[10] = 16664;
      pressures[11] = 19664;
      pressures[12] = 21464;
      pressures[13] = 22064;
      for (int n = 0; n < 14; ++n) {
        PlotState(P_, User(P_, pressures[curve == 1 ? n : 13 - n]), X_, x);
        points.Take();
      }
      pointCount = 14;
      break;
    }

    // ---- Isobars ----
    case 13:
    case 63: {
      const Extended P = lineValue;
      const int yKind = kind == 13 ? T_ : H_;
      const bool subcritical = P <= User(P_, Pc);
      // Below Pc the T-s isobar has a flat stretch through the two-phase region. Its two
      // saturation points draw that stretch, and 20 equal entropy steps then follow the vapour up
      // to Thigh.
      if (kind == 13 && subcritical) {
        TCurve points(xPoints, yPoints, S_, T_, 22);
        PlotState(P_, P, X_, 0);
        points.Take();
        PlotState(P_, P, X_, 1);
        points.Take();
        // The cache still holds the saturated vapour here; the solve at Thigh below replaces it.
        const Extended sg = SteamStateCache[S_];
        PlotState(T_, User(T_, Thigh), P_, P);
        const Extended sHigh = SteamStateCache[S_];
        for (int i = 1; i <= 20; ++i) {
          PlotState(S_, sg + (sHigh - sg) * i / 20, P_, P);
          points.Take();
        }
        pointCount = 22;
        break;
      }
      TCurve points(xPoints, yPoints, S_, yKind, 22);
      if (kind == 63 && subcritical) {
        PlotState(P_, P, X_, 0.1L);
      } else {
        PlotState(T_, User(T_, Ttop), X_, 0);
      }
      const Extended sStart = SteamStateCache[S_];
      PlotState(T_, User(T_, Thigh), P_, P);
      const Extended sEnd = SteamStateCache[S_];
      for (int i = 0; i <= 21; ++i) {
        // Runs from the hot end down. The factor 1.001 carries the last point 0.1 % of the span
        // past sStart: from 7 to 4 it ends at 3.997. States that fail are left out, so the count
        // may be below 22.
        PlotState(S_, sEnd + (sStart - sEnd) * 1.001L * i / 21, P_, P);
        points.TakeIfSolved();
      }
      pointCount = points.Count();
      break;
    }
    case 23: {
      const Extended P = lineValue;
      if (P <= User(P_, Pc)) {
        TCurve points(xPoints, yPoints, V_, T_, 12);
        PlotState(P_, P, X_, 0);
        points.Take();
        PlotState(P_, P, X_, 1);
        points.Take();
        const Extended vg = SteamStateCache[V_];
        PlotState(T_, User(T_, Thigh), P_, P);
        const Extended vHigh = SteamStateCache[V_];
        for (int i = 1; i <= 10; ++i) {
          PlotState(V_, vg + (vHigh - vg) * i / 10, P_, P);
          points.Take();
        }
        pointCount = 12;
      } else {
        TCurve points(xPoints, yPoints, V_, T_, 12);
        // Above Pc there is no saturation point on the isobar, so the saturated liquid volume at
        // Ttop serves as the cold end, and the line is walked in volume from Thigh towards it.
        PlotState(T_, User(T_, Thigh), P_, P);
        const Extended vEnd = SteamStateCache[V_];
        PlotState(T_, User(T_, Ttop), X_, 0);
        const Extended vStart = SteamStateCache[V_];
        for (int i = 0; i <= 11; ++i) {
          PlotState(V_, vEnd + (vStart - vEnd) * 1.001L * i / 11, P_, P);
          points.TakeIfSolved();
        }
        pointCount = points.Count();
      }
      break;
    }

    // ---- Isotherms ----
    case 33:
    case 43: {
      const Extended T = lineValue;
      const int xKind = kind == 33 ? V_ : H_;
      TCurve points(xPoints, yPoints, xKind, P_, 27);
      if (T <= User(T_, Tc)) {
        // SteamSatPressure needs kelvin, so a copy is converted and T stays in the user's units
        // for PlotState.
        Extended kelvin = T;
        ToInternalUnits(T_, kelvin);
        const Extended lnPsat = std::log(1000 * SteamSatPressure(kelvin));
        const Extended lnPmax = std::log(Pmax), lnPlow = std::log(Plow);
        // Stops at 15/16 of the way to Psat, because T and P do not fix a state on the saturation
        // line; the two quality solves below supply its ends.
        for (int i = 0; i <= 15; ++i) {
          PlotState(T_, T, P_, User(P_, std::exp(lnPmax + (lnPsat - lnPmax) * i / 16)));
          points.Take();
        }
        PlotState(T_, T, X_, 0);
        points.Take();
        PlotState(T_, T, X_, 1);
        points.Take();
        for (int j = 0; j <= 8; ++j) {
          // j = 0 would fall on Psat itself, so it is moved to 0.3 of a step. For Psat = 500 kPa
          // the first pressures are about 421 and 281 kPa, and j = 8 gives 5 kPa.
          const Extended F = (lnPlow - lnPsat) * (j == 0 ? 0.3L : static_cast<Extended>(j)) / 8;
          PlotState(T_, T, P_, User(P_, std::exp(lnPsat + F)));
          points.Take();
        }
        pointCount = 27;
      } else if (kind == 33) {
        PlotState(P_, User(P_, Pc - 10), X_, 1);
        const Extended va = SteamStateCache[V_];
        PlotState(P_, User(P_, Plow), X_, 1);
        const Extended vb = SteamStateCache[V_];
        for (int i = 0; i <= 26; ++i) {
          // Above Tc the points are spaced evenly in ln v, from va at i = 0 to vb at i = 26, the
          // saturated vapour volumes at Pc - 10 and 5 kPa.
          PlotState(V_, std::exp(std::log(vb) + (std::log(va) - std::log(vb)) * (26 - i) / 26), T_, T);
          points.TakeIfSolved();
        }
        pointCount = points.Count();
      } else {
        for (int i = 1; i <= 27; ++i) {
          // i starts at 1, so the first pressure is about 23420 kPa rather than 32416, and the
          // last is 5 kPa.
          const Extended P = std::exp(std::log(32416.0L) + (std::log(Plow) - std::log(32416.0L)) * i / 27);
          PlotState(P_, User(P_, P), T_, T);
          points.TakeIfSolved();
        }
        pointCount = points.Count();
      }
      break;
    }

    // ---- Lines of constant quality ----
    case 14:
    case 24: {
      TCurve points(xPoints, yPoints, kind == 14 ? S_ : V_, T_, 22);
      for (int i = 0; i <= 21; ++i) {
        // Starts at Ttop, 5 % of the span below Tc, and goes down to 280 K in steps of about 16.6
        // K.
        PlotState(T_, User(T_, Ttop + (Tlow - Ttop) * i / 21), X_, lineValue);
        points.TakeIfSolved();
      }
      pointCount = points.Count();
      break;
    }
    case 34:
    case 44:
    case 64: {
      const Extended Pa = kind == 64 ? 19857.6L : Plow + 0.9L * (22064 - Plow);
      TCurve points(xPoints, yPoints, kind == 34 ? V_ : (kind == 44 ? H_ : S_), kind == 64 ? H_ : P_, 22);
      for (int i = 0; i <= 21; ++i) {
        const Extended P = std::exp(std::log(Pa) + (std::log(Plow) - std::log(Pa)) * i / 21);
        PlotState(P_, User(P_, P), X_, lineValue);
        points.TakeIfSolved();
      }
      pointCount = points.Count();
      break;
    }

    // ---- Isochore and isentropes ----
    case 16: {
      const Extended v = lineValue;
      TCurve points(xPoints, yPoints, S_, T_, 24);
      PlotState(V_, v, X_, 1);
      // Must be read before the next PlotState resets ErrorNumber. Without a saturated vapour
      // state at this volume, Ts stays at Thigh and the second loop alone covers the range with up
      // to 12 points.
      const bool saturatedExists = NoError();
      Extended Ts = User(T_, Thigh);
      if (saturatedExists) Ts = SteamStateCache[T_];
      const Extended high = User(T_, Thigh), low = User(T_, Tlow);
      if (saturatedExists) {
        for (int i = 0; i <= 11; ++i) {
          PlotState(V_, v, T_, high + (Ts - high) * i / 11);
          points.TakeIfSolved();
        }
      }
      // Starts at 1 because the first loop already ended on Ts. With Ts = 500 K the steps are
      // about 18.3 K, from 481.7 down to 280 K.
      for (int i = 1; i <= 12; ++i) {
        PlotState(V_, v, T_, Ts + (low - Ts) * i / 12);
        points.TakeIfSolved();
      }
      pointCount = points.Count();
      break;
    }
    case 26: {
      TCurve points(xPoints, yPoints, V_, T_, 22);
      for (int i = 0; i <= 21; ++i) {
        // The interpolation is done in kelvin and converted afterwards; the steps are about 29.5
        // K, from 920 down to 300 K.
        PlotState(S_, lineValue, T_, User(T_, 920 + (300 - 920) * static_cast<Extended>(i) / 21));
        points.TakeIfSolved();
      }
      pointCount = points.Count();
      break;
    }
    case 36:
    case 46: {
      TCurve points(xPoints, yPoints, kind == 36 ? V_ : H_, P_, 22);
      for (int i = 0; i <= 21; ++i) {
        // Equal steps in ln P from 81500 to 5 kPa, each pressure about 0.63 of the one before, so
        // the second is near 51350 kPa.
        const Extended P = std::exp(std::log(Pmax) + (std::log(Plow) - std::log(Pmax)) * i / 21);
        PlotState(S_, lineValue, P_, User(P_, P));
        points.TakeIfSolved();
      }
      pointCount = points.Count();
      break;
    }
    default: break;
  }
  ConvertPropertyUnits = savedConvert;
}

}  // namespace steam1984

}  // namespace qor
