// TSteamNBS: the property object of Steam, Water, Steam_NBS and R718 and, with its ice flag, of Ice, on
// the 1984 formulation (properties/steam_nbs.h). Every state property comes from one state solver,
// SolveSteamState, which accepts any two of T, P, h, u, s, v and x and leaves the state in the
// program-wide SteamStateCache; the transport and auxiliary properties (steam_transport.cpp) and the
// property-plot curves (steam_plot.cpp) start from the same solver.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/extended.h"
#include "core/property_object.h"

namespace qor {

// Entries of SteamStateCache: 1..7 hold T, P, h, u, s, v and x of the last state in the user's units
// (h, u, s, v per kmol on the molar basis), entry 10 is the validity mark (-1 valid, >= 0 not usable)
// and entry 11 the ice flag of the object that computed the state; entry 8 is the pair of input kinds the
// state was solved from (10 k1 + k2, k1 < k2). After a failed solve entries 1..11 are all 999.
inline constexpr int SteamCachePair = 8;
inline constexpr int SteamCacheValid = 10;
inline constexpr int SteamCacheIce = 11;

// Solves the state of two inputs given in the user's units (kinds are TQuantityKind codes 1..7) and
// leaves it in SteamStateCache; errors in ErrorNumber. requestedKind is the property asked for (0 when
// none): an input of that kind is refused with 203. With checkOnly set only the arguments are checked.
// Argument errors (201, 28, 202, 203) leave the cache alone; an error of the solve fills it with 999.
void SolveSteamState(bool checkOnly, std::uint8_t iceFlag, std::int32_t inputCount, std::int32_t requestedKind,
                     std::int32_t kind1, Extended value1, std::int32_t kind2, Extended value2);

// Number of state solves run since start (a state taken from the cache does not count).
std::int64_t SteamSolveCount();

inline namespace steam1984 {

class TSteamNBS : public TPropertyObject {
 public:
  // 0 for Steam, Water, Steam_NBS and R718; 1 for Ice (set by the factory after construction). It
  // decides the side of a state given by quality at 273.15 K, the start of the (v, x) iteration and
  // the temperature shift of SpecHeat at 273.15 K, and keeps the cached states of Ice apart.
  std::uint8_t IceFlag = 0;

  TSteamNBS();
  ~TSteamNBS() override = default;

  Extended IsIdealGas() override;   // 0
  Extended MolarMass() override;    // 18.015268, never converted
  Extended T_crit() override;       // 647.134 K in the user's unit
  Extended P_crit() override;       // 22064 kPa in the user's unit
  Extended v_crit() override;       // 0.0031059 m3/kg through FromInternalUnits
  // -1 - log10(Psat(0.7 Tc)/Pc) from the saturation pressure of the formulation
  Extended AcentricFactor() override;
  Extended Temperature(const TPropertyInputs& inputs) override;
  Extended Pressure(const TPropertyInputs& inputs) override;
  Extended Enthalpy(const TPropertyInputs& inputs) override;  // 999 when the solve fails
  Extended IntEnergy(const TPropertyInputs& inputs) override;
  Extended Entropy(const TPropertyInputs& inputs) override;
  Extended Volume(const TPropertyInputs& inputs) override;
  Extended Quality(const TPropertyInputs& inputs) override;  // +100 vapour side, -100 liquid or ice

  // steam_transport.cpp
  Extended SpecHeat(const TPropertyInputs& inputs) override;      // -99 on failure
  Extended Cv(const TPropertyInputs& inputs) override;
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended Prandtl(const TPropertyInputs& inputs) override;       // needs T and P
  Extended SoundSpeed(const TPropertyInputs& inputs) override;    // -99 on failure
  Extended SurfaceTension(const TPropertyInputs& inputs) override;  // T only
  Extended VolExpCoef(const TPropertyInputs& inputs) override;
  Extended Fugacity(const TPropertyInputs& inputs) override;
  // Slot 28: cv at the state held in SteamStateCache (inputs are not read).
  virtual Extended CvAtState(const TPropertyInputs& inputs);

  // steam_plot.cpp
  void PropertyPlotCurves(std::int32_t kind, std::int32_t& status, std::span<Extended, PlotLineValueCount> values,
                          std::int32_t& pointCount, std::vector<Extended>& xPoints,
                          std::vector<Extended>& yPoints) override;

  const char* ClassName() const override { return "TSteamNBS"; }

 private:
  // Solves the state of the call for the requested kind and returns that cache entry.
  Extended StateProperty(int kind, const TPropertyInputs& inputs);
  // Solves the state of the call asking for u (h when an input is u); true when it succeeded.
  bool SolveCallState(const TPropertyInputs& inputs);
  // One state of a plot curve: inputs in the user's units; the result is read from SteamStateCache.
  void PlotState(int kind1, Extended value1, int kind2, Extended value2);
};

}  // namespace steam1984

}  // namespace qor
