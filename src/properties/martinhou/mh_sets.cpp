// The Martin-Hou coefficient sets: the table of built-in sets, built on first use, and the set names.
//
// Slot layout (English units): 1-7 saturated-liquid density; 8-13 vapour pressure (base-10 form for sets
// 1 to 8, natural-log form for the others); 14 R; 15 b; 16-30 A2 B2 C2 .. A6 B6 C6; 31 k; 32 alpha;
// 33 c'; 34-38 ideal-gas cp0; 39 X; 40 Y; 41 Pc; 42 Tc; 43 vc; 45 glide flag; 48-52 dew pressure of a
// zeotropic blend; 55-61 its enthalpy-of-vaporization correlation; 66-78 viscosity and 82-94 thermal
// conductivity (form code, gas range and coefficients, liquid range and coefficients; a negative lower
// temperature marks a correlation the set does not have).
#include <cmath>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "properties/martinhou/mh_equation.h"
#include "properties/martinhou/mh_sets_data.h"

namespace qor {

namespace {

// R12 (set 2): Downing (1974) for slots 1-40; transport correlations in K and SI.
void FillSet2(TMHCoefficients& c) {
  const Extended slots1To45[45] = {34.84L, 53.341187L, 0, 18.69137L, 0, 21.98396L, -3.150994L,
                                   39.88381727L, -3436.632228L, -12.47152228L, 0.00473044244L, 0, 0,
                                   0.088734L, 0.0065093886L,
                                   -3.40972713L, 0.00159434848L, -56.7627671L,
                                   0.0602394465L, -1.87961843e-05L, 1.31139908L,
                                   -0.00054873701L, 0, 0,
                                   0, 3.468834e-09L, -2.54390678e-05L,
                                   0, 0, 0,
                                   5.475L, 0, 0,
                                   0.0080945L, 0.000332662L, -2.413896e-07L, 6.72363e-11L, 0,
                                   39.556551L, -0.016537936L, 596.9L, 693.3L, 0.0287L, 0, 0};
  for (int i = 1; i <= 45; ++i) c[i] = slots1To45[i - 1];
  const Extended viscosity[13] = {1, 250, 480, 7.5309e-07L, 0.000188969L, -0.000803786L, 0,
                                  170, 340, 9621.3L, -89.526L, 0.28593L, -0.00030681L};
  const Extended conductivity[13] = {1, 240, 480, 313.340951L, 296796.2841L, 43405530.17L, 0,
                                     144, 344, 0.1782729L, -0.000366L, 0, 0};
  for (int i = 0; i < 13; ++i) {
    c[66 + i] = viscosity[i];
    c[82 + i] = conductivity[i];
  }
}

// Form codes of the viscosity and conductivity correlations of sets 1 and 3..8. The publication of the
// equation of state has no transport coefficients for these fluids, so the correlations are marked as
// not available (negative lower temperatures); set 5 then takes its fitted blocks (FillFittedTransport).
void FillDowningSet(TMHCoefficients& c, const Extended* slots1To40, const Extended* critical, int viscosityForm,
                    int conductivityForm) {
  for (int i = 1; i <= 40; ++i) c[i] = slots1To40[i - 1];
  c[41] = critical[0];
  c[42] = critical[1];
  c[43] = critical[2];
  c[66] = viscosityForm;
  c[67] = -1;
  c[73] = -1;
  c[82] = conductivityForm;
  c[83] = -1;
  c[89] = -1;
}

bool FillBuiltInSet(int n, TMHCoefficients& c) {
  using namespace mhdata;
  switch (n) {
    case 1: FillDowningSet(c, Set1Slots1To40, Set1Critical, 1, 2); return true;
    case 2: FillSet2(c); return true;
    case 3: FillDowningSet(c, Set3Slots1To40, Set3Critical, 1, 1); return true;
    case 4: FillDowningSet(c, Set4Slots1To40, Set4Critical, 1, 2); return true;
    case 5: FillDowningSet(c, Set5Slots1To40, Set5Critical, 1, 2); return true;
    case 6: FillDowningSet(c, Set6Slots1To40, Set6Critical, 1, 2); return true;
    case 7: FillDowningSet(c, Set7Slots1To40, Set7Critical, 2, -1); return true;
    case 8: FillDowningSet(c, Set8Slots1To40, Set8Critical, 1, 2); return true;
    default: return FillFittedSet(n, c);
  }
}

bool FillSet(int n, TMHCoefficients& c) {
  if (!FillBuiltInSet(n, c)) return false;
  mhdata::FillFittedTransport(n, c);
  return true;
}

}  // namespace

std::string MHFluidName(std::int32_t setNumber) {
  static const char* const names[26] = {"",       "R11",     "R12",     "R13",           "R14",    "R22",
                                        "R114",   "R500",    "R502",    "R134a",         "Ammonia", "R123",
                                        "Nitrogen", "CarbonDioxide", "Oxygen", "Propane", "Helium", "Methane",
                                        "Butane", "R32",     "R141b",   "R407C",         "R410A",  "R404A",
                                        "R507A",  "R508B"};
  if (setNumber < 1 || setNumber > 25) return "";
  return names[setNumber];
}

namespace {

// A component of a built-in set's fluid: mass fraction, molar mass (kg/kmol) and atoms per molecule.
struct TMHComponent {
  Extended massFraction, molarMass;
  int atoms;
};

// (3N - 2) of a mixture of nonlinear molecules, averaged over the mole fractions.
Extended MeanClassicalFactor(std::initializer_list<TMHComponent> components) {
  Extended moles = 0, sum = 0;
  for (const TMHComponent& c : components) {
    moles += c.massFraction / c.molarMass;
    sum += c.massFraction / c.molarMass * (3 * c.atoms - 2);
  }
  return sum / moles;
}

struct TMHMolecule {
  std::int32_t set;
  Extended molarMass;  // as the fluid object holds it
  Extended factor;     // 3N - 2
};

const std::vector<TMHMolecule>& BuiltInMolecules() {
  // blends by mass: R500 R12/R152a 73.8/26.2, R502 R22/R115 48.8/51.2, R407C R32/R125/R134a 23/25/52,
  // R410A R32/R125 50/50, R404A R125/R143a/R134a 44/52/4, R507A R125/R143a 50/50, R508B R23/R116 46/54
  static const std::vector<TMHMolecule> molecules = {
      {1, 137.38L, 13},
      {2, 120.91L, 13},
      {3, 104.47L, 13},
      {4, 88.01L, 13},
      {5, 86.476L, 13},
      {6, 170.94L, 22},
      {7, 99.31L, MeanClassicalFactor({{0.738L, 120.913L, 5}, {0.262L, 66.051L, 8}})},
      {8, 111.64L, MeanClassicalFactor({{0.488L, 86.468L, 5}, {0.512L, 154.466L, 8}})},
      {9, 102.03L, 22},
      {10, 17.031L, 10},
      {15, 44.097L, 31},
      {20, 116.95L, 22},
      {21, 86.202L, MeanClassicalFactor({{0.23L, 52.024L, 5}, {0.25L, 120.021L, 8}, {0.52L, 102.032L, 8}})},
      {22, 72.584L, MeanClassicalFactor({{0.5L, 52.024L, 5}, {0.5L, 120.021L, 8}})},
      {23, 97.6L, 22},
      {24, 98.86L, 22},
      {25, 95.39L, MeanClassicalFactor({{0.46L, 70.014L, 5}, {0.54L, 138.012L, 8}})},
  };
  return molecules;
}

}  // namespace

Extended MHClassicalFactor(std::int32_t setNumber, Extended molarMass) {
  const auto& molecules = BuiltInMolecules();
  for (const TMHMolecule& m : molecules)
    if (m.set == setNumber) return m.factor;
  // a set read from a file holds no atom count: a file with the molar mass of a built-in fluid describes
  // that molecule; any other takes the most atoms a molecule of its molar mass can have (a saturated
  // hydrocarbon, C(n)H(2n+2))
  if (molarMass > 0) {
    for (const TMHMolecule& m : molecules)
      if (std::fabs(molarMass / m.molarMass - 1) <= 5.0E-4L) return m.factor;
    const Extended atoms = 3 * std::fmax(molarMass - 2.016L, 0) / 14.027L + 2;
    return 3 * atoms - 2;
  }
  return 0;
}

TMHCoefficients* MHCoefficientSet(std::int32_t setNumber) {
  if (setNumber < 1 || setNumber >= static_cast<std::int32_t>(MHCoefficientTable.size())) return nullptr;
  TMHCoefficients*& entry = MHCoefficientTable[static_cast<std::size_t>(setNumber)];
  if (entry != nullptr) return entry;
  auto* set = new (std::nothrow) TMHCoefficients;
  if (set == nullptr) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return nullptr;
  }
  if (setNumber > 25 || !FillSet(setNumber, *set)) {
    delete set;
    ErrorNumber = msg::TextInMessageText;
    MessageText = "The Martin-Hou coefficients of " + MHFluidName(setNumber) + " (set " + std::to_string(setNumber) +
                  ") are not built yet.";
    return nullptr;
  }
  entry = set;
  return entry;
}

}  // namespace qor
