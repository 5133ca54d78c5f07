// The property objects of the Martin-Hou family: TMartinHouFluid binds a coefficient set (mh_sets.cpp)
// to the fields the set does not hold and answers the property operations in the user's units through
// the state solver (mh_solver.h); TMartinHouBlend adds the density-based transport of the built-in
// refrigerant blends; TMHEFileFluid reads its set from a user .MHE file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/extended.h"
#include "properties/martinhou/mh_equation.h"
#include "core/property_object.h"

namespace qor {

// The fields a fluid class sets in its constructor (temperatures in R, pressures in psia; -999: none).
struct TMHFluidDescription {
  std::int32_t SetNumber = 0;
  Extended Mw = 0;
  bool Zeotropic = false;
  Extended PlotTLow = -999, PlotTHigh = -999, PlotPLow = -999, PMax = -999;
  Extended SigmaTLow = -999, SigmaTHigh = -999, Sigma0 = 0, SigmaN = 0;  // K, N/m
};

class TMartinHouFluid : public TPropertyObject {
 public:
  bool Zeotropic = false;
  std::int32_t SetNumber = 0;
  Extended Mw = 0;
  Extended PlotTLow = -999;
  Extended PlotTHigh = -999;
  Extended PlotPLow = -999;
  Extended PMax = -999;
  TMHCoefficients* Coefficients = nullptr;  // owned by MHCoefficientTable
  Extended SigmaTLow = -999;
  Extended SigmaTHigh = -999;
  Extended Sigma0 = 0;
  Extended SigmaN = 0;

  // A built-in fluid: fetches its set (building it on first use).
  explicit TMartinHouFluid(const TMHFluidDescription& description);

  Extended IsIdealGas() override { return 0; }
  Extended MolarMass() override { return Mw; }
  Extended T_crit() override;
  Extended P_crit() override;
  Extended v_crit() override;
  Extended Temperature(const TPropertyInputs& inputs) override;
  Extended Pressure(const TPropertyInputs& inputs) override;
  Extended Enthalpy(const TPropertyInputs& inputs) override;
  Extended IntEnergy(const TPropertyInputs& inputs) override;
  Extended Entropy(const TPropertyInputs& inputs) override;
  Extended Volume(const TPropertyInputs& inputs) override;
  Extended Quality(const TPropertyInputs& inputs) override;
  Extended SpecHeat(const TPropertyInputs& inputs) override;
  Extended Cv(const TPropertyInputs& inputs) override;
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended Prandtl(const TPropertyInputs& inputs) override;
  Extended SoundSpeed(const TPropertyInputs& inputs) override;
  Extended SurfaceTension(const TPropertyInputs& inputs) override;
  Extended VolExpCoef(const TPropertyInputs& inputs) override;
  void PropertyPlotCurves(std::int32_t kind, std::int32_t& status, std::span<Extended, PlotLineValueCount> values,
                          std::int32_t& pointCount, std::vector<Extended>& xPoints,
                          std::vector<Extended>& yPoints) override;
  Extended AcentricFactor() override;
  Extended Fugacity(const TPropertyInputs& inputs) override;
  // Slot 28: cv at the state left in MHStateCache by the last solve.
  virtual Extended CvAtState(const TPropertyInputs& inputs);

  const char* ClassName() const override { return "TMartinHouFluid"; }

  // Makes this fluid the current one of the equation-of-state routines; false (with the error that
  // kept the set from being built) when the object has no coefficient set.
  bool Select();

 protected:
  TMartinHouFluid() = default;
  void Describe(const TMHFluidDescription& description);
  // Solves the state of the call's inputs for output kind `kind`; checkOnly overrides the object's flag.
  void SolveCall(const TPropertyInputs& inputs, int kind, bool checkOnly);
  Extended StateProperty(int kind, const TPropertyInputs& inputs);
  // The output kind an operation asks for when it needs the state: u, or h when an input is u.
  int StateKind() const;
  // Pure-fluid viscosity (conductivity false) or conductivity.
  Extended PureTransport(const TPropertyInputs& inputs, bool conductivity);
  // Message 214 naming the property for a two-phase state; true when the state is two-phase.
  static bool RefuseTwoPhase(const char* property, int helpContext);

 private:
  void ReportMissingSet();
  // Plot helpers (mh_plot.cpp).
  void PlotState(int kind1, Extended value1, int kind2, Extended value2, int outputKind);
};

// The built-in blends R407C, R410A, R404A and R507A: density-based viscosity and conductivity.
struct TMHBlendTransport {
  Extended RhoRef = 0;                  // kg/m^3
  std::array<Extended, 3> ViscDilute{};  // micro Pa s, T in K
  std::array<Extended, 6> ViscDense{};   // rho^1..rho^6
  std::array<Extended, 2> CondDilute{};  // mW/(m K)
  std::array<Extended, 4> CondDense{};   // rho_r^1..rho_r^4
};

class TMartinHouBlend : public TMartinHouFluid {
 public:
  TMHBlendTransport Transport;
  TMartinHouBlend(const TMHFluidDescription& description, const TMHBlendTransport& transport);
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  const char* ClassName() const override { return "TMartinHouBlend"; }

 private:
  Extended BlendTransport(const TPropertyInputs& inputs, bool conductivity);
};

#define QOR_MH_CLASS(Name, Base)                             \
  class Name : public Base {                                 \
   public:                                                   \
    Name();                                                  \
    const char* ClassName() const override { return #Name; } \
  }
QOR_MH_CLASS(TR11, TMartinHouFluid);
QOR_MH_CLASS(TR12, TMartinHouFluid);
QOR_MH_CLASS(TR13, TMartinHouFluid);
QOR_MH_CLASS(TR14, TMartinHouFluid);
QOR_MH_CLASS(TR22_mh, TMartinHouFluid);
QOR_MH_CLASS(TR114, TMartinHouFluid);
QOR_MH_CLASS(TR500, TMartinHouFluid);
QOR_MH_CLASS(TR502, TMartinHouFluid);
QOR_MH_CLASS(TR134a_mh, TMartinHouFluid);
QOR_MH_CLASS(TAmmonia_mh, TMartinHouFluid);
QOR_MH_CLASS(TPropane_mh, TMartinHouFluid);
QOR_MH_CLASS(TR141b, TMartinHouFluid);
QOR_MH_CLASS(TR508B, TMartinHouFluid);
QOR_MH_CLASS(TR407C, TMartinHouBlend);
QOR_MH_CLASS(TR410A, TMartinHouBlend);
QOR_MH_CLASS(TR404A, TMartinHouBlend);
QOR_MH_CLASS(TR507A, TMartinHouBlend);
#undef QOR_MH_CLASS

// A fluid of a user .MHE file: its substance row is its set number.
class TMHEFileFluid : public TMartinHouFluid {
 public:
  explicit TMHEFileFluid(std::int32_t row);
  const char* ClassName() const override { return "TMHEFileFluid"; }
};

// Reads the .MHE file of a substance row into MHCoefficientTable[row] (nothing is read when the row's
// set exists); the molar mass and blend flag come back. Errors: 355 (cannot open), 336 (line).
void ReadMHEFile(const std::string& fileName, std::int32_t row, Extended& molarMass, bool& blend);

}  // namespace qor
