// Air and the ideal-gas property object: the state relations, the temperature iterations, transport and
// critical data, the reference set-up, the gas records and the fits of air and the eighteen built-in
// gases. The .IDG gases are in ideal_gas_file.cpp, the plot curves in ideal_gas_plot.cpp.
#include "properties/ideal_gas.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/range_text.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "properties/ideal_gas_support.h"
#include "properties/state_pair.h"

namespace qor {

namespace {

// ---- Gas records ------------------------------------------------------------------------------------

struct TBuiltInRecord {
  // BuildIdealGasData finds a row by position, as dataNumber - 201, and does not compare this
  // field. The rows must therefore stay in ascending order without gaps, and a new gas belongs at
  // the end.
  std::int32_t dataNumber;
  const char* name;
  // Picks the formula in TAir::Transport. The rows below use 0 (polynomial in T), 2 (root of T
  // over a series in 1/T), 3 (half powers of T over the critical temperature) and 5 (polynomial in
  // the root of T). The coefficients mean nothing without the matching form.
  int viscosityForm;
  std::array<Extended, 6> a;
  Extended viscosityTMin, viscosityTMax;
  // Numbered separately from the viscosity forms: the rows below use 0, a polynomial in T, and 3,
  // half powers of the reduced temperature.
  int conductivityForm;
  std::array<Extended, 7> b;
  Extended conductivityTMin, conductivityTMax;
  // In K, kPa and m3/kg; -1 marks a value that is not available, which the accessors turn into
  // message 334. An acentric factor of 0, as for H2, is a real value. The critical temperature is
  // also an input of form 3, so oxygen's transport data depend on it.
  Extended critTemperature, critPressure, critVolume, acentric;
};

// Data numbers 201 (Air) to 219; coefficients not listed are 0. Viscosity in kg/m-s, conductivity in
// W/m-K, T in K.
const TBuiltInRecord BuiltInRecords[] = {
    {201, "Air", 5, {-8.075522E-06L, 1.423553E-06L, 8.800868E-09L, -1.246198E-10L, 0, 0}, 80, 2000,
     0, {0.001002328L, 9.043956E-05L, -2.902134E-08L, 4.639952E-12L, 0, 0, 0}, 80, 1500, -1, -1, -1, -1},
    {202, "CH4", 0, {-3.860517E-07L, 4.523003E-08L, -2.464228E-11L, 7.534912E-15L, 0, 0}, 100, 1200,
     0, {0.0001960693L, 7.82853E-05L, 1.296965E-07L, -4.093488E-11L, 0, 0, 0}, 200, 1270,
     190.564L, 4599.2L, 0.0061477929L, 0.007L},
    {203, "C2H6", 0, {-5.107728E-07L, 3.76582E-08L, -1.59412113E-11L, 3.906E-15L, 0, 0}, 200, 1000,
     0, {-0.0383815197L, 0.000547282126L, -2.80760648E-06L, 8.74854603E-09L, -1.369896E-11L, 1.05765043E-14L,
         -3.16347435E-18L}, 200, 1000,
     305.33L, 4871.8L, 0.00484049598L, 0.091L},
    {204, "C3H8", 0, {-3.543711E-07L, 3.080096E-08L, -6.99723E-12L, 0, 0, 0}, 270, 600,
     0, {-0.01077433L, 8.389719E-05L, 4.215583E-08L, 0, 0, 0, 0}, 200, 600,
     369.85L, 4247.66L, 0.004533535308L, 0.145L},
    {205, "C4H10", 0, {-1.099487E-08L, 2.634504E-08L, -3.54700854E-12L, 0, 0, 0}, 270, 520,
     0, {0.00379912L, -3.38011396E-05L, 3.15886537E-07L, -2.25600514E-10L, 0, 0, 0}, 270, 520,
     425.16L, 3796, 0.00438885232L, 0.193L},
    {206, "N2", 0, {5.676721E-07L, 6.887251E-08L, -4.4641E-11L, 1.815652E-14L, -2.826376E-18L, 0}, 80, 2500,
     0, {-4.362383E-05L, 0.0001020032L, -5.941577E-08L, 2.222783E-11L, 0, 0, 0}, 80, 1400,
     126.193L, 3397.8L, 0.003193809L, 0.04L},
    {207, "O2", 3, {-4.63744E-06L, 2.37736E-05L, -4.08723E-05L, 2.06408E-05L, 1.0432E-05L, 2.22049E-06L}, 200, 3000,
     3, {0.0417273L, -0.192109L, 0.340515L, -0.298836L, 0.154433L, -0.033999L, 0.00298743L}, 200, 3000,
     154.581L, 5043, 0.0022928228L, 0.021L},
    {208, "CO2", 0, {-7.702409E-07L, 5.832266E-08L, -1.99275E-11L, 3.778754E-15L, 0, 0}, 150, 2000,
     0, {-0.007807446L, 8.267169E-05L, -1.594632E-09L, -4.823419E-12L, 0, 0, 0}, 200, 1400,
     304.128L, 7377.3L, 0.00213858L, 0.225L},
    {209, "CO", 0, {1.846773E-07L, 7.070708E-08L, -4.715297E-11L, 1.540913E-14L, 0, 0}, 73.15L, 1273.15L,
     0, {0.0002893076L, 9.133521E-05L, -3.562498E-08L, 9.748054E-12L, 0, 0, 0}, 80, 2200,
     132.8L, 3493.5L, 0.0032915217L, 0.041L},
    {210, "H2", 5, {-8.332383E-07L, 4.010485E-07L, 1.01991E-08L, -4.215427E-11L, 0, 0}, 10, 2000,
     0, {-0.0004557117L, 0.0007702671L, -7.325019E-07L, 5.216581E-10L, -1.327628E-13L, 0, 0}, 20, 1540,
     33.19L, 1315.2L, 0.03321147L, 0},
    {211, "H2O", 0, {2.222772E-07L, 2.695684E-08L, 2.245694E-11L, -1.612151E-14L, 4.32049E-18L, -4.193596E-22L},
     245, 3500,
     0, {0.004999909L, 1.476782E-05L, 1.15289E-07L, -4.731084E-11L, 9.897964E-15L, -8.408129E-19L, 0}, 245, 3500,
     647.096L, 22064, 0.00310559L, 0.348L},
    {212, "NO2", 0, {-1.404659E-05L, 1.159655E-07L, -8.763087E-11L, 3.092593E-14L, 0, 0}, 300, 1000,
     0, {11.66989L, -0.08863767L, 0.0002569L, -3.535321E-07L, 2.330264E-10L, -5.932326E-14L, 0}, 380, 1000,
     430.95L, 10130, 0.001782376L, -1},
    {213, "SO2", 0, {-1.118022E-06L, 5.118213E-08L, -1.381569E-11L, 2.153224E-15L, 0, 0}, 200, 1250,
     0, {-0.0186270694L, 0.000319110134L, -1.73644245E-06L, 5.09847985E-09L, -7.53585825E-12L, 5.48078289E-15L,
         -1.56355469E-18L}, 250, 900,
     430.8L, 7881.1L, 0.00190437L, 0.273L},
    {214, "NO", 2, {0.5629L, 162.432L, -30527, 4432920, -220623000, 0}, 121.7L, 1000,
     0, {0.0008079461L, 8.896378E-05L, -2.135317E-08L, 0, 0, 0, 0}, 121.7L, 750,
     180, 6483.2L, 0.0019329467L, 0.6L},
    {215, "C2H4", 0, {-1.373599E-06L, 4.507127E-08L, -2.015093E-11L, 0, 0, 0}, 169, 475,
     0, {-0.0009231946L, 2.687541E-05L, 1.487888E-07L, 0, 0, 0, 0}, 169, 475,
     282.3452L, 5040.1L, 0.0046693137L, 0.086L},
    {216, "C2H2", 0, {1.407E-05L, -1.2046E-07L, 6.4272E-10L, -1.17697E-12L, 7.844E-16L, 0}, 250, 500,
     0, {-0.01312L, 0.0001121L, 1E-08L, 0, 0, 0, 0}, 250, 600,
     308.3L, 6139, 0.0043398L, 0.184L},
    {217, "C8H18", 0, {-3.884412E-06L, 5.331889E-08L, -9.647358E-11L, 8.32166E-14L, 0, 0}, 250, 550,
     0, {0.02062614L, -0.0001473196L, 4.723984E-07L, -2.714455E-10L, 0, 0, 0}, 400, 650,
     568.8L, 2487, 0.004311476845L, 0.394L},
    {218, "C6H14", 0, {-1.021701E-06L, 2.642029E-08L, -5.643371E-12L, 0, 0, 0}, 342, 750,
     0, {-0.01113559L, 5.878511E-05L, 6.898696E-08L, 0, 0, 0, 0}, 342, 1000,
     507.4L, 3032, 0.004293488982L, 0.296L},
    // No critical volume is published with the ethanol data: v_crit reports message 334.
    {219, "C2H5OH", 0, {1.286408E-05L, -3.122539E-08L, 7.008167E-11L, 0, 0, 0}, 352, 600,
     0, {-0.007327463L, 4.602076E-05L, 9.139346E-08L, 0, 0, 0, 0}, 352, 1000,
     513.9L, 6140, -1, 0.635L},
};

// ---- The built-in gases' instance values and fit ranges ----------------------------------------------

constexpr Extended UniversalGasConstant = 8.31434L;  // kJ/kmol-K, as every ideal gas but two uses it
// The gas constant that goes with the C8H18 and C6H14 fits. Those fits give h and s divided by R,
// so this number scales their results directly and is not interchangeable with the one above.
constexpr Extended HyperbolicGasConstant = 8.31451L;

// The constants of one gas on a molar basis, whatever the unit settings are. They are copied into
// the gas object, and SetReferenceOffsets divides the object's copies by the molar mass where
// needed, so the tables themselves stay unchanged.
struct TBuiltInGas {
  std::int32_t dataNumber;
  Extended refTemperature, refPressure, refEnthalpy, refEntropy;
  Extended guessCp;  // kJ/kmol-K; 0: 1.4 times the molar mass
  Extended gasConstant, molWeight;
  Extended plotTMin, plotTMax;
  // Validity range of the fit and the texts of its warnings.
  const char* name;
  // Kept apart from the plot range because the two may differ: air is plotted from 273.15 to 3000
  // K although its fit reaches from 100 to 3500 K. Leaving the fit range gives a warning, not an
  // error.
  Extended fitTMin, fitTMax;
  const char* enthalpyRange;
  const char* entropyRange;
};

constexpr Extended TRef = 298.15L;
constexpr Extended R0 = UniversalGasConstant;

// Air has its own reference state at 300 K. On a mass basis the reference enthalpy 8702.525767 /
// 28.9669 becomes 300.43 kJ/kg and the entropy 5.7016 kJ/kg-K.
const TBuiltInGas AirGas{201, 300, 100, 8702.525767L, 165.157677L, 29.0L, R0, 28.9669L, 273.15L, 3000,
                         "Air", 100, 3500, "100<T<3500 K", "100<T<3500"};
// From here on the reference enthalpies are enthalpies of formation at 298.15 K, with 0 for the
// elements N2, O2 and H2. Enthalpies of these gases can thus be combined in a reaction balance,
// provided the common zero is kept.
const TBuiltInGas CH4Gas{202, TRef, 100, -74870, 186.256L, 36.15L, R0, 16.043L, 250, 3500,
                         "CH4", 250, 3500, "250 K < T < 3500 K.", "250<T<3500"};
const TBuiltInGas C2H6Gas{203, TRef, 100, -84667, 229.602L, 53.1L, R0, 30.07L, 250, 1500,
                          "C2H6", 250, 1500, "250 K < T < 1500 K.", "250<T<1500"};
const TBuiltInGas C3H8Gas{204, TRef, 100, -103847, 270.019L, 74.0L, R0, 44.097L, 250, 1500,
                          "C3H8", 250, 1500, "250<T<1500", "250<T<1500"};
const TBuiltInGas C4H10Gas{205, TRef, 100, -126148, 310.227L, 99.5L, R0, 58.124L, 250, 1500,
                           "C4H10", 250, 1500, "250<T<1500", "250<T<1500 K"};
const TBuiltInGas N2Gas{206, TRef, 100, 0, 191.502L, 29.0L, R0, 28.013L, 250, 3500,
                        "N2", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas O2Gas{207, TRef, 100, 0, 205.033L, 29.5L, R0, 31.999L, 250, 3500,
                        "O2", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas CO2Gas{208, TRef, 100, -393520, 213.685L, 37.0L, R0, 44.01L, 250, 3500,
                         "CO2", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas COGas{209, TRef, 100, -110530, 197.543L, 29.0L, R0, 28.01L, 250, 3500,
                        "CO", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas H2Gas{210, TRef, 100, 0, 130.684L, 28.9L, R0, 2.016L, 250, 3500,
                        "H2", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas H2OGas{211, TRef, 100, -241820, 188.72L, 33.7L, R0, 18.016L, 250, 3500,
                         "H2O", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas NO2Gas{212, TRef, 100, 33723, 239.953L, 35.0L, R0, 46.006L, 250, 3500,
                         "NO2", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas SO2Gas{213, TRef, 100, -297100, 225.21L, 35.0L, R0, 64.063L, 250, 1500,
                         "SO2", 250, 1500, "250<T<1500 K", "250<T<1500 K"};
const TBuiltInGas NOGas{214, TRef, 100, 90592, 210.761L, 27.0L, R0, 30.006L, 250, 3500,
                        "NO", 250, 3500, "250<T<3500 K", "250<T<3500 K"};
const TBuiltInGas C2H4Gas{215, TRef, 100, 52280, 219.83L, 43.43L, R0, 28.043L, 270, 2000,
                          "C2H4", 270, 2000, "270<T<2000", "270<T<2000"};
const TBuiltInGas C2H2Gas{216, TRef, 100, 226730, 200.85L, 50.0L, R0, 26.038L, 100, 750,
                          "C2H2", 100, 750, "100 K < T < 750 K.", "100 K < T < 750 K."};
const TBuiltInGas C8H18Gas{217, TRef, 100, -208459, 463.67L, 225.0L, HyperbolicGasConstant, 114.23L, 200, 1000,
                           "C8H18", 200, 1000, "200<T<1000 K", "200<T<1000 K"};
const TBuiltInGas C6H14Gas{218, TRef, 100, -167200, 388.82L, 145.0L, HyperbolicGasConstant, 86.172L, 200, 1000,
                           "C6H14", 200, 1000, "200<T<1000 K", "200<T<1000 K"};
// Ethanol's plots use the range of its fit.
const TBuiltInGas C2H5OHGas{219, TRef, 101.3L, -235310, 282.59L, 0, R0, 46.069L, 270, 1000,
                            "C2H5OH", 270, 1000, "270 K < T < 1000 K.", "270 K < T < 1000 K."};

// Sets the record and the reference values of a built-in gas; false when the record cannot be had.
bool PrepareBuiltInGas(TAir& gas, const TBuiltInGas& info) {
  gas.DataNumber = info.dataNumber;
  // The record is shared: objects of the same gas get the same pointer, which belongs to the
  // SubstanceData table. A gas object must not delete it.
  gas.GasData = BuildIdealGasData(info.dataNumber);
  gas.RefTemperature = info.refTemperature;
  gas.RefPressure = info.refPressure;
  gas.RefEnthalpy = info.refEnthalpy;
  gas.RefEntropy = info.refEntropy;
  gas.MolWeight = info.molWeight;
  gas.GasConstant = info.gasConstant;
  // A positive guess is taken as given. Ethanol's entry is 0, so it gets 1.4 times 46.069, about
  // 64.5 kJ/kmol-K. The guess steers the start of the temperature iterations and does not enter
  // the converged results.
  gas.GuessCp = info.guessCp > 0 ? info.guessCp : 1.4L * info.molWeight;
  if (gas.GasData == nullptr) {
    // The constants are in place by now, but the operations look at this flag first and answer
    // NotAvailable, so a gas without its record yields no numbers.
    gas.Unusable = true;
    return false;
  }
  return true;
}

// Runs the reference set-up (through the object's own h(T) and s0(T)) and sets the plot range.
void FinishBuiltInGas(TAir& gas, const TBuiltInGas& info) {
  // This evaluates the gas's own fit, so the fit coefficients must be set beforehand. It runs
  // inside the constructor of the concrete gas, where calls already reach that class's EnthalpyOfT
  // and Entropy0OfT.
  gas.SetReferenceOffsets();
  gas.PlotTMin = info.plotTMin;
  gas.PlotTMax = info.plotTMax;
}

// For gases whose coefficients are in place before the set-up. C8H18 and C6H14 call the two halves
// themselves and fill in their coefficients in between.
void SetUpBuiltInGas(TAir& gas, const TBuiltInGas& info) {
  if (PrepareBuiltInGas(gas, info)) FinishBuiltInGas(gas, info);
}

// The fit-range warning of a built-in gas: outside its range, with no error pending and outside the
// check-only call.
void WarnOutsideFit(const TAir& gas, const TBuiltInGas& info, Extended t, const char* rangeText) {
  // The limits themselves count as inside. A t that is not a number also compares false on both
  // sides and gives no warning.
  if (!(t < info.fitTMin || t > info.fitTMax)) return;
  if (HasError() || gas.CheckOnly != 0) return;
  AddIdealGasRangeWarning(info.name, rangeText);
}

// A theta-fit value in kJ/kmol (or kJ/kmol-K) in the current basis, offset added.
Extended MolarFitToBasis(const TAir& gas, Extended value, Extended offset) {
  // The offset is already in the current basis, since SetReferenceOffsets forms it after dividing
  // the reference values. Only the fit value is scaled, and the division has to come before the
  // addition.
  if (UnitSettings.MolarUnits == 0) value /= gas.MolWeight;
  return value + offset;
}

// A per-kilogram fit value in the current basis, offset added.
Extended MassFitToBasis(const TAir& gas, Extended value, Extended offset) {
  // The mirror image of MolarFitToBasis: the fit is per kilogram, so here the molar setting is the
  // one that needs the factor.
  if (UnitSettings.MolarUnits != 0) value *= gas.MolWeight;
  return value + offset;
}

// The fits that divide by theta or take its logarithm cannot be evaluated at T <= 0: the logarithm's
// error 6 is raised and the value is 1, as SafeLn gives.
bool NonPositive(Extended theta) {
  // Written as a test for above zero, so that a value which is not a number is also turned away.
  if (theta > 0) return false;
  SafeLn(theta);
  return true;
}

// ---- Two-input sorting -------------------------------------------------------------------------------

// The quantity an accepted input stands for: T (also h and u, which give T), P, s or v.
enum TRole : int { RoleNone = -1, RoleT = 0, RoleP = 1, RoleS = 2, RoleV = 3 };

// Enthalpy and internal energy share the role of temperature because for an ideal gas they depend
// on T alone. Quality has no role, and the default branch returns RoleNone for it.
TRole RoleOfKind(std::int32_t kind) {
  switch (kind) {
    case KindTemperature:
    case KindEnthalpy:
    case KindInternalEnergy: return RoleT;
    case KindPressure: return RoleP;
    case KindEntropy: return RoleS;
    case KindSpecificVolume: return RoleV;
    default: return RoleNone;
  }
}

// Message ids for refused input kinds 1..7 (0: accepted).
using TRefusals = std::array<std::int32_t, 8>;

// Sorts the two inputs of an operation: the first refused kind gives its message; a kind outside 1..7,
// or two inputs that stand for the same quantity, give 107. roles receives the role of each input.
std::int32_t SortPair(const std::array<std::int32_t, 3>& kinds, const TRefusals& refused,
                      std::array<TRole, 2>& roles) {
  // Remembered instead of reported at once, so that a refusal of the second input takes
  // precedence. With kinds {0, 7} and a refusal for kind 7, the result is that refusal and not
  // 107.
  bool unknown = false;
  for (int i = 0; i < 2; ++i) {
    const std::int32_t kind = kinds[static_cast<std::size_t>(i)];
    roles[static_cast<std::size_t>(i)] = RoleNone;
    // Also keeps the index into refused, which has eight elements, within bounds.
    if (kind < 1 || kind > 7) {
      unknown = true;
      continue;
    }
    if (refused[static_cast<std::size_t>(kind)] != 0) return refused[static_cast<std::size_t>(kind)];
    roles[static_cast<std::size_t>(i)] = RoleOfKind(kind);
    if (roles[static_cast<std::size_t>(i)] == RoleNone) unknown = true;
  }
  // Equal roles would give the same information twice. Temperature with enthalpy is refused here,
  // since both stand for T.
  if (unknown || roles[0] == roles[1]) return 107;
  return 0;
}

// The index (0 or 1) of the input with the role, or -1.
int IndexOfRole(const std::array<TRole, 2>& roles, TRole role) {
  // After SortPair has accepted a pair its roles are distinct. Callers rely on that: once one role
  // is found to be absent, they use the index of the remaining one without testing it for -1.
  if (roles[0] == role) return 0;
  if (roles[1] == role) return 1;
  return -1;
}

// Stores the id without looking at the old one, so it replaces an error that is already pending. A
// negative help context leaves the current one as it was.
void Raise(std::int32_t id, std::int32_t helpContext = -1) {
  ErrorNumber = id;
  if (helpContext >= 0) MessageHelpContext = helpContext;
}

// Copies the inputs of the header's count (at most 3) and converts each by its own kind. An absolute
// temperature or pressure below zero is refused as such (messages 143 and 144), unless an error stands.
std::int32_t ConvertInputs(const TPropertyObject& object, const TPropertyInputs& inputs, TPropertyInputs& values) {
  // The clamp protects the array accesses, but the unclamped count is returned. With a count of 4,
  // three inputs are converted and the caller still sees 4 and can refuse it.
  const std::int32_t count = object.InputCount < 0 ? 0 : (object.InputCount > 3 ? 3 : object.InputCount);
  for (std::int32_t i = 0; i < 3; ++i) {
    // Entries beyond the count are copied too, without conversion, so the output array is
    // completely set.
    values[static_cast<std::size_t>(i)] = inputs[static_cast<std::size_t>(i)];
    if (i >= count) continue;
    const std::int32_t kind = object.InputKinds[static_cast<std::size_t>(i)];
    Extended& value = values[static_cast<std::size_t>(i)];
    ToInternalUnits(kind, value);
    // Tested after the conversion, so -10 degrees Celsius is accepted and a temperature below
    // absolute zero is not. An error that already stands is kept.
    if (HasError() || !(value < 0)) continue;
    if (kind == KindTemperature) Raise(msg::AbsoluteTemperatureSuppliedProperty);
    if (kind == KindPressure) Raise(msg::AbsolutePressureSuppliedProperty);
  }
  return object.InputCount;
}

// A critical temperature or pressure of the gas record in the user's units; message 334 where the
// record holds none (zero).
Extended CriticalInUserUnits(std::int32_t kind, Extended value) {
  // The threshold catches both 0 and the -1 that the built-in table uses for unavailable data.
  if (value < 0.001L) {
    Raise(msg::CriticalPropertiesNotAvailable);
    return NotAvailable;
  }
  return ConstantInUserUnits(kind, value);
}

// The two inputs of a pair-only operation converted, and sorted into roles; false where the pair is
// refused (its message raised), an error is pending or the call only checks.
bool ConvertedPair(const TPropertyObject& object, const TPropertyInputs& inputs, const TRefusals& refused,
                   TPropertyInputs& v, std::array<TRole, 2>& roles) {
  // Conversion comes first, so where a negative pressure and a refused kind occur together, the
  // message about the kind is the one left standing.
  ConvertInputs(object, inputs, v);
  const std::int32_t error = SortPair(object.InputKinds, refused, roles);
  if (error != 0) {
    Raise(error);
    return false;
  }
  // In a check-only call this is false without an error. The caller then returns its stand-by
  // value, and the call has reported unsuitable input kinds without computing a state.
  return !(object.CheckOnly != 0 || HasError());
}

bool UsableNumber(Extended& x) { return ValidateReal(x) && std::isfinite(x); }

constexpr int MaxSecantPasses = 26;

// Hyperbolic helpers, safe for large arguments (x > 0).
Extended SquaredXOverSinh(Extended x) {
  // x / sinh x tends to 1 as x goes to 0, where the quotient itself would be 0 / 0. The heat
  // capacity relies on this value when a characteristic temperature is 0.
  if (x == 0) return 1;
  // The hyperbolic sine of an 80-bit number overflows near x = 11356, and the squared quotient has
  // vanished long before. The negated comparison sends a value that is not a number this way too.
  if (!(std::fabs(x) < 11000)) return 0;
  const Extended r = x / std::sinh(x);
  return r * r;
}
Extended SquaredXOverCosh(Extended x) {
  // No case for x = 0 is needed here: cosh(0) is 1, so the quotient is 0.
  if (!(std::fabs(x) < 11000)) return 0;
  const Extended r = x / std::cosh(x);
  return r * r;
}
constexpr Extended Ln2 = 0.693147180559945309417232121458176568L;
Extended LnSinh(Extended x) {
  // Uses ln sinh x = x - ln 2 + ln(1 - exp(-2x)), which avoids forming a sinh that overflows at
  // low temperatures. At the changeover exp(-40) is about 4E-18, so the two branches join
  // smoothly. x must be above 0.
  if (x > 20) return x - Ln2 + std::log1p(-std::exp(-2 * x));
  return std::log(std::sinh(x));
}
Extended LnCosh(Extended x) {
  // The hyperbolic cosine is even, so the sign can be dropped, and unlike LnSinh this also holds
  // for 0 and for negative x.
  const Extended a = std::fabs(x);
  if (a > 20) return a - Ln2 + std::log1p(std::exp(-2 * a));
  return std::log(std::cosh(x));
}

}  // namespace

// ---- Shared helpers (ideal_gas_support.h) ----------------------------------------------------------------

void AddIdealGasRangeWarning(const std::string& name, const char* rangeText) {
  // The text is put together in the shared MessageText, so whatever stood there before is lost. It
  // is cut to 255 characters before it is added as a warning.
  MessageText = name + MessageTextOf(msg::PropertyCorrelationsNotAccurate) + rangeText;
  if (MessageText.size() > 255) MessageText.resize(255);
  AddWarning(MessageText);
}

// This is the integral over T of HyperbolicHeatCapacity. The derivative of -d e tanh(e/T) is +d
// (e/T)^2 / cosh^2(e/T), which is why the d term has a minus sign here and a plus sign there. This
// function, the entropy term and the heat capacity have to be changed together.
Extended HyperbolicEnthalpyTerm(Extended a, Extended b, Extended c, Extended d, Extended e, Extended t) {
  // A T + B C coth(C/T) - D E tanh(E/T); C coth(C/T) tends to T as C goes to 0.
  Extended h = a * t;
  // With c = 0 the general expression would be 0 / 0, so its limit b * t is used.
  h += c == 0 ? b * t : b * c / std::tanh(c / t);
  h -= d * e * std::tanh(e / t);
  return h;
}

Extended HyperbolicEntropyTerm(Extended a, Extended b, Extended c, Extended d, Extended e, Extended t) {
  // A ln T + B (x1 coth x1 - ln sinh x1) - D (x2 tanh x2 - ln cosh x2); the B term is B ln T + const
  // as C goes to 0.
  const Extended lnT = SafeLn(t);
  // SafeLn raises the logarithm error for t at or below 0. The rest is still evaluated, so callers
  // have to look at the error state or exclude such a t beforehand, as THyperbolicGas does.
  Extended s = a * lnT;
  if (c == 0) {
    s += b * lnT;
  } else {
    const Extended x1 = c / t;
    s += b * (x1 / std::tanh(x1) - LnSinh(x1));
  }
  const Extended x2 = e / t;
  s -= d * (x2 * std::tanh(x2) - LnCosh(x2));
  return s;
}

// With c = 0 the sinh factor is 1 and the result a + b, in agreement with the b * t and b ln T
// used for that case in the two integrals.
Extended HyperbolicHeatCapacity(Extended a, Extended b, Extended c, Extended d, Extended e, Extended t) {
  return a + b * SquaredXOverSinh(c / t) + d * SquaredXOverCosh(e / t);
}

// ---- Gas records -------------------------------------------------------------------------------------

TIdealGasData* BuildIdealGasData(std::int32_t dataNumber) {
  if (dataNumber < AirDataNumber || dataNumber > LastBuiltInDataNumber) return nullptr;
  // A reference to the table slot, so that the assignment at the end stores the record in the
  // table itself.
  TIdealGasData*& entry = SubstanceData[static_cast<std::size_t>(dataNumber)];
  if (entry != nullptr) return entry;
  // The non-throwing form turns a failed allocation into a program message and a null result,
  // which PrepareBuiltInGas handles by marking the gas unusable.
  TIdealGasData* record = new (std::nothrow) TIdealGasData;
  if (record == nullptr) {
    SetError(msg::NotEnoughMemoryComplete);
    return nullptr;
  }
  // N2 has number 206, so its row is 206 - 201 = 5, the sixth one.
  const TBuiltInRecord& source = BuiltInRecords[dataNumber - AirDataNumber];
  record->ViscosityForm = source.viscosityForm;
  record->ViscosityCoef = source.a;
  record->ViscosityTMin = source.viscosityTMin;
  record->ViscosityTMax = source.viscosityTMax;
  record->ConductivityForm = source.conductivityForm;
  record->ConductivityCoef = source.b;
  record->ConductivityTMin = source.conductivityTMin;
  record->ConductivityTMax = source.conductivityTMax;
  record->CritTemperature = source.critTemperature;
  record->CritPressure = source.critPressure;
  record->CritVolume = source.critVolume;
  record->Acentric = source.acentric;
  record->GasName = source.name;
  // Entered in the table after it has been filled, so the table does not hold a half-set record.
  entry = record;
  return record;
}

// Gas objects keep plain pointers to these records, so they must not be used after this call.
// Resetting the slots to null makes a second call harmless and lets BuildIdealGasData start
// afresh.
void ReleaseIdealGasData() {
  for (std::int32_t n = AirDataNumber; n <= LastBuiltInDataNumber; ++n) {
    delete SubstanceData[static_cast<std::size_t>(n)];
    SubstanceData[static_cast<std::size_t>(n)] = nullptr;
  }
  ReleaseIdealGasFileData();
}

inline namespace ideal_gases {

// ---- TAir: construction and reference set-up ------------------------------------------------------------

TAir::TAir() { SetUpBuiltInGas(*this, AirGas); }

// Fixes the zero points: with both offsets at 0 the object evaluates its own fits at the reference
// state, and the differences from the reference values become the offsets. Afterwards h and s at
// that state equal RefEnthalpy and RefEntropy. It must run once per object, because a second run
// would divide by the molar mass again.
void TAir::SetReferenceOffsets() {
  // On a mass basis the molar constants are brought to 1 kg; for air R becomes 8.31434 / 28.9669 =
  // 0.28703 kJ/kg-K. The basis is thereby frozen into the object, whereas the fit helpers read the
  // setting at each call, so an object has to be rebuilt when the setting changes.
  if (UnitSettings.MolarUnits == 0 && MolWeight > 0) {
    GasConstant /= MolWeight;
    GuessCp /= MolWeight;
    RefEnthalpy /= MolWeight;
    RefEntropy /= MolWeight;
  }
  const bool savedConvert = ConvertPropertyUnits;
  // An error pending from the caller must not spoil the offsets; one raised here is kept.
  const std::int32_t savedError = ErrorNumber;
  ErrorNumber = 0;
  // The reference state is in K and kPa, so the operations must neither convert their inputs nor
  // their results while it is evaluated.
  ConvertPropertyUnits = false;

  InputCount = 1;
  InputKinds = {KindTemperature, 0, 0};
  CheckOnly = 0;
  // Cleared first, so that the call below returns the bare fit value.
  EnthalpyOffset = 0;
  const Extended h = Enthalpy(TPropertyInputs{RefTemperature, 0, 0});
  // If the evaluation fails, the offset stays 0 and the stand-by value returned by the call is not
  // used.
  EnthalpyOffset = HasError() ? 0 : RefEnthalpy - h;

  InputCount = 2;
  InputKinds = {KindTemperature, KindPressure, 0};
  EntropyOffset = 0;
  // At the reference pressure the logarithm of the pressure ratio is 0, so this is s0 at the
  // reference temperature alone.
  const Extended s = Entropy(TPropertyInputs{RefTemperature, RefPressure, 0});
  EntropyOffset = HasError() ? 0 : RefEntropy - s;

  // The object is left in check-only mode with the count and kinds of the last call above. Whoever
  // uses it next has to set CheckOnly, InputCount and InputKinds.
  CheckOnly = 1;
  ConvertPropertyUnits = savedConvert;
  // The caller's earlier error returns unless the set-up raised one of its own.
  if (ErrorNumber == 0) ErrorNumber = savedError;
}

void TAir::ReportUnusable() {
  if (NoError()) SetError(msg::NotEnoughMemoryComplete);
}

// Runs another operation of the same object in internal units. The operations read count and kinds
// from the object, not from arguments, so these are swapped for the call and put back. CheckOnly
// is left alone, so a nested call in check-only mode answers at once. An error raised inside stays
// pending, and the caller has to test for it.
Extended TAir::CallNested(Extended (TPropertyObject::*operation)(const TPropertyInputs&), std::int32_t count,
                          std::int32_t kind1, Extended value1, std::int32_t kind2, Extended value2) {
  const bool savedConvert = ConvertPropertyUnits;
  const std::int32_t savedCount = InputCount;
  const std::array<std::int32_t, 3> savedKinds = InputKinds;
  ConvertPropertyUnits = false;
  InputCount = count;
  InputKinds = {kind1, kind2, 0};
  const Extended result = (this->*operation)(TPropertyInputs{value1, value2, 0});
  InputKinds = savedKinds;
  InputCount = savedCount;
  ConvertPropertyUnits = savedConvert;
  return result;
}

// ---- Air's h(T) and s0(T) -------------------------------------------------------------------------------

Extended TAir::EnthalpyOfT(Extended t) {
  Extended h;
  // Below 10 K the inverse powers of t would run off to huge values, so a small number
  // proportional to |t| stands in. It keeps an iteration that strays there on finite values and is
  // not a property of air.
  if (t >= 10) {
    if (HasError()) return -99;
    const Extended root = SafeSqrt(t);
    h = -1.8101E7L / (2 * t * t) + 853030 / t - 236360 / root - 6447.8L * std::log(t) + 300.72L * root -
        0.13861L * t + 3.4807E-05L * t * t;
  } else {
    h = 0.001L * std::fabs(t);
  }
  // Air's fit is per kilogram, unlike the power-series gases, so it takes the mass version of the
  // basis helper.
  h = MassFitToBasis(*this, h, EnthalpyOffset);
  if ((t < 100 || t > 3500) && CheckOnly == 0 && Preferences.WarningsEnabled()) {
    AddIdealGasRangeWarning("Air", AirGas.enthalpyRange);
  }
  return h;
}

Extended TAir::Entropy0OfT(Extended t) {
  Extended s;
  if (t >= 10) {
    // These terms follow from those of EnthalpyOfT: differentiate, divide by t and integrate. For
    // example 3.4807E-05 t^2 becomes 6.9614E-05 t, and 853030 / t becomes 853030 / (2 t^2). A
    // coefficient changed in one routine has to be changed in the other, or h and s no longer
    // agree.
    s = -1.8101E7L / (3 * t * t * t) + 853030 / (2 * t * t) - 118180 / (1.5L * t * std::sqrt(t)) + 6447.8L / t -
        300.72L / std::sqrt(t) - 0.13861L * std::log(t) + 6.9614E-05L * t;
  } else {
    s = 0.001L * std::fabs(t);
  }
  s = MassFitToBasis(*this, s, EntropyOffset);
  if ((t < 100 || t > 3500) && CheckOnly == 0 && ErrorNumber == 0) {
    AddIdealGasRangeWarning("Air", AirGas.entropyRange);
  }
  return s;
}

// ---- Temperature iterations (internal units) ------------------------------------------------------------

namespace {

enum class TStopRule { Step, Residual };

// Finds T with residual(T) = 0 inside a bracket found by stepping from tStart by factors of 1.5 (up to
// 1E6 K, down to 1 K), then closes the bracket by the Illinois method. The residual of every ideal-gas
// iteration falls as T rises. False when no bracket is found or an error is raised.
template <class Residual>
bool BracketedTemperature(Residual& residual, Extended tStart, Extended& found) {
  // Both ends start at the same point, and the loop below pulls them apart until the residual
  // changes sign.
  Extended a = tStart;
  Extended ra = residual(a);
  if (HasError()) return false;
  Extended b = a;
  Extended rb = ra;
  // The second condition forces the first step, as long as both ends are still the same point.
  while (ra * rb > 0 || b == a) {
    if (ra == 0) {
      found = a;
      return true;
    }
    // The residual falls with T, so a positive one means the trial is too cold. From 298.15 K the
    // trials upwards are 447.2, 670.8 and so on, and downwards 198.8, 132.5 and so on.
    const Extended next = ra > 0 ? b * 1.5L : b / 1.5L;
    if (next > 1E6L || next < 1) return false;
    // The older end is moved along with the search, so the bracket spans the last step alone, a
    // factor of 1.5 in temperature.
    a = b;
    ra = rb;
    b = next;
    rb = residual(b);
    if (HasError()) return false;
  }
  if (rb == 0) {
    found = b;
    return true;
  }
  int side = 0;
  Extended x = b;
  for (int pass = 0; pass < 200; ++pass) {
    // Lets the user cancel a long calculation; the cancel shows up as an error in the next line.
    CheckAbort();
    if (HasError()) return false;
    // The point where the straight line through both ends crosses zero. The two residuals have
    // opposite signs, so the denominator cannot be 0.
    x = (a * rb - b * ra) / (rb - ra);
    const Extended rx = residual(x);
    if (HasError()) return false;
    if (rx == 0) break;
    if (rx * rb > 0) {
      b = x;
      rb = rx;
      // When the same end is replaced twice running, the residual kept for the other end is
      // halved. That draws the next point towards the end that has not moved, which plain false
      // position could leave in place for many passes. side is -1 after b was replaced and 1 after
      // a.
      if (side == -1) ra /= 2;
      side = -1;
    } else {
      a = x;
      ra = rx;
      if (side == 1) rb /= 2;
      side = 1;
    }
    // The tolerance is relative: at 300 K the bracket has to shrink to about 3E-13 K, unless the
    // residual reaches exactly 0 before.
    if (std::fabs(b - a) <= 1E-15L * std::fabs(x)) break;
  }
  found = x;
  return true;
}

// The safeguarded secant iteration of the temperature routines: previous point (t0, r(t0)), current
// point 1.01 t0, at most 26 passes; the step rule stops when the step is below 1E-7 K, the residual rule
// when the residual of the pass is below 1E-10. With restart set, an iterate below 10 K continues from
// 100 K and one above 5000 K from 10000 K.
//
// The iteration starts from an estimate with a constant specific heat, which can lie far from the root
// where a fit no longer rises with T. When it does not meet its tolerance, ends on a falling branch of
// the function, or stops at an iterate the fits cannot take (messages 6, 8 and 143), the root is looked
// for again in a bracket grown from tStart; when that finds nothing either, the iteration's own outcome
// stands. Range warnings describe the temperature returned: those that iterates added are withdrawn and
// the state returned is evaluated once more.
template <class Residual>
Extended IterateTemperature(Residual&& residual, Extended t0, Extended tStart, TStopRule rule, bool restart) {
  // Both are noted before the first evaluation, so that warnings and errors produced by trial
  // temperatures can be told from those the caller already had.
  const std::int32_t warningLines = WarningLineCount();
  const std::int32_t errorBefore = ErrorNumber;
  auto settle = [&](Extended t) {
    // Without new warnings there is nothing to withdraw, and the extra evaluation is saved.
    if (WarningLineCount() == warningLines) return t;
    ClearWarningsAfter(warningLines);
    if (NoError()) {
      residual(t);
      if (HasError()) ErrorNumber = errorBefore;  // the state returned was evaluated before
    }
    return t;
  };

  // Loaded with the first point so that the first secant step already has two: a t0 of 300 K is
  // followed by 303 K.
  SecantState state;
  state.XPrev = t0;
  state.FPrev = residual(t0);
  Extended lastX = t0;
  Extended lastR = state.FPrev;
  Extended priorX = t0;
  Extended priorR = state.FPrev;
  Extended t = 1.01L * t0;
  bool converged = false;
  if (NoError()) {
    for (int pass = 1; pass <= MaxSecantPasses; ++pass) {
      const Extended r = residual(t);
      if (HasError()) break;
      // The last two evaluated points are kept apart from the solver's own state. They give the
      // slope for the test after the loop, also when an error ends the loop early.
      priorX = lastX;
      priorR = lastR;
      lastX = t;
      lastR = r;
      SecantStep(pass, t, r, state);
      if (HasError()) break;
      // Requested by TFromPS alone. The substituted temperature takes part in the step test below
      // like any other iterate.
      if (restart) {
        if (t < 10) {
          t = 100;
        } else if (t > 5000) {
          t = 10000;
        }
      }
      // The residual rule judges the point evaluated in this pass, while t has already moved on by
      // one more secant step, so the temperature returned is the later one.
      if (rule == TStopRule::Step ? std::fabs(t - state.XPrev) < 1E-7L : std::fabs(r) < 1E-10L) {
        converged = true;
        break;
      }
    }
  }
  // The function rises with T where the fits are sound, so the residual falls.
  const bool functionRises = (lastR - priorR) * (lastX - priorX) < 0;
  const std::int32_t error = ErrorNumber;
  // If both kept points coincide, for instance because t0 was 0 and 1.01 times 0 is 0 too, the
  // product in the slope test is 0. That does not count as rising, and the bracket search takes
  // over.
  if (error <= 0 && converged && functionRises) return settle(t);
  if (error > 0 && error != msg::EvaluationResultedLogarithmNumber && error != msg::SquareRootNegativeNumber && error != msg::AbsoluteTemperatureSuppliedProperty) return settle(t);  // a cancel or another fault

  // The bracket search stops at a pending error, so the one left by the secant iteration has to be
  // taken away first.
  ErrorNumber = errorBefore;
  Extended found = 0;
  if (BracketedTemperature(residual, tStart, found)) {
    if (NoError()) return settle(found);
  }
  // A failed search must not hide why the iteration stopped, so the first error is put back. A
  // cancel by the user during the search is kept instead.
  if (ErrorNumber != msg::CalculationsCancelledUser) ErrorNumber = error > 0 ? error : errorBefore;
  return settle(t);
}

}  // namespace

// Solves h(T) = h through the object's own Enthalpy. The start assumes a constant specific heat:
// for air at 400 kJ/kg it is (400 - 300.43) / 1.00114 + 300, about 399.5 K.
Extended TAir::TFromH(Extended h) {
  auto residual = [&](Extended t) { return h - CallNested(&TPropertyObject::Enthalpy, 1, KindTemperature, t); };
  const Extended t0 = (h - RefEnthalpy) / GuessCp + RefTemperature;
  return IterateTemperature(residual, t0, RefTemperature, TStopRule::Step, false);
}

// With u = h - R T the condition is u + R T - h(T) = 0. Its slope is minus cv, so the start
// divides by the guessed cp less R, and the reference value is likewise reduced by R times the
// reference temperature.
Extended TAir::TFromU(Extended u) {
  const Extended r0 = GasConstant;
  auto residual = [&](Extended t) {
    return u + r0 * t - CallNested(&TPropertyObject::Enthalpy, 1, KindTemperature, t);
  };
  const Extended t0 = (u - (RefEnthalpy - r0 * RefTemperature)) / (GuessCp - r0) + RefTemperature;
  return IterateTemperature(residual, t0, RefTemperature, TStopRule::Residual, false);
}

// The start is the isentropic relation with constant cp. For air at the reference entropy and 1000
// kPa the exponent is 8.31434 / 29 times ln 10 = 0.660, which gives about 300 * 1.935 = 580 K.
Extended TAir::TFromPS(Extended p, Extended s) {
  // A negative pressure is refused outright with the logarithm error; a pressure of 0 gets as far
  // as SafeLn, which raises the same one.
  if (p < 0) {
    ErrorNumber = msg::EvaluationResultedLogarithmNumber;
    return RefTemperature;
  }
  const Extended lnP = SafeLn(p / RefPressure);
  if (HasError()) return RefTemperature;
  auto residual = [&](Extended t) {
    return s - CallNested(&TPropertyObject::Entropy, 2, KindTemperature, t, KindPressure, p);
  };
  const Extended t0 = RefTemperature * std::exp((GasConstant * lnP + s - RefEntropy) / GuessCp);
  return IterateTemperature(residual, t0, RefTemperature, TStopRule::Residual, true);
}

Extended TAir::TFromSV(Extended s, Extended v) {
  const Extended vRef = GasConstant * RefTemperature / RefPressure;
  const Extended lnV = SafeLn(v / vRef);
  if (HasError()) return RefTemperature;
  auto residual = [&](Extended t) {
    return s - CallNested(&TPropertyObject::Entropy, 2, KindTemperature, t, KindSpecificVolume, v);
  };
  const Extended t0 = RefTemperature * std::exp((s - RefEntropy - GasConstant * lnV) / (GuessCp - GasConstant));
  return IterateTemperature(residual, t0, RefTemperature, TStopRule::Residual, false);
}

// Pressure with volume is solved directly from p v = R T in either order, since the product does
// not care which comes first. Other pairs go through Temperature, which also checks them.
Extended TAir::TemperatureOfPair(std::int32_t kind1, Extended value1, std::int32_t kind2, Extended value2) {
  const TRole role1 = RoleOfKind(kind1);
  const TRole role2 = RoleOfKind(kind2);
  if (role1 == RoleP && role2 == RoleV) return value1 * value2 / GasConstant;
  if (role1 == RoleV && role2 == RoleP) return value1 * value2 / GasConstant;
  return CallNested(&TPropertyObject::Temperature, 2, kind1, value1, kind2, value2);
}

// A temperature is handed back here because Temperature refuses it as its own single input. What
// remains in practice is h or u, each of which fixes T.
Extended TAir::TemperatureOfInput(std::int32_t kind, Extended value) {
  if (kind == KindTemperature) return value;
  return CallNested(&TPropertyObject::Temperature, 1, kind, value);
}

// ---- State operations -----------------------------------------------------------------------------------

Extended TAir::Temperature(const TPropertyInputs& inputs) {
  // The value returned with an error or in a check-only call. It gives an equation solver a
  // plausible number to go on with, but it says nothing about the inputs.
  const Extended standBy = RefTemperature;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  TPropertyInputs v;
  const std::int32_t count = ConvertInputs(*this, inputs, v);
  Extended t = standBy;
  if (count == 1) {
    // Refusals of unsuitable kinds come before the test of CheckOnly, so a check-only call finds
    // them too. Enthalpy and internal energy are the two single inputs that determine T.
    switch (InputKinds[0]) {
      case KindTemperature: Raise(msg::DependentVariableCannotAlso); return standBy;
      case KindPressure: Raise(msg::TemperatureIdealGasCannot); return standBy;
      case KindEntropy: Raise(msg::TemperatureIdealGasCannotDetermined); return standBy;
      case KindSpecificVolume: Raise(msg::TemperatureIdealGasCannotDeterminedGiven); return standBy;
      case KindQuality: Raise(msg::QualityNotApplicableIdeal); return standBy;
      case KindEnthalpy:
        if (CheckOnly != 0 || HasError()) return standBy;
        t = TFromH(v[0]);
        break;
      case KindInternalEnergy:
        if (CheckOnly != 0 || HasError()) return standBy;
        t = TFromU(v[0]);
        break;
      default: Raise(msg::InsufficientInformationProvidedDetermine); return standBy;
    }
  } else if (count == 2) {
    // The position is the kind number: temperature, pressure, enthalpy, internal energy, entropy,
    // volume, quality. Temperature is refused as its own argument, h and u because either would
    // fix T alone, and quality because an ideal gas has none.
    static constexpr TRefusals refused{0, 101, 0, 102, 102, 0, 0, 103};
    std::array<TRole, 2> roles{};
    const std::int32_t error = SortPair(InputKinds, refused, roles);
    if (error != 0) {
      Raise(error, error == msg::DependentVariableCannotAlso || error == msg::EnthalpyInternalEnergyIdeal ? 129 : -1);
      return standBy;
    }
    if (CheckOnly != 0 || HasError()) return standBy;
    const int iP = IndexOfRole(roles, RoleP);
    const int iS = IndexOfRole(roles, RoleS);
    const int iV = IndexOfRole(roles, RoleV);
    // The accepted pair consists of two out of pressure, entropy and volume. If there is no
    // pressure, what is left can only be entropy with volume, so the last branch needs no test.
    if (iP >= 0 && iV >= 0) {
      t = v[static_cast<std::size_t>(iP)] * v[static_cast<std::size_t>(iV)] / GasConstant;
    } else if (iP >= 0) {
      t = TFromPS(v[static_cast<std::size_t>(iP)], v[static_cast<std::size_t>(iS)]);
    } else {
      t = TFromSV(v[static_cast<std::size_t>(iS)], v[static_cast<std::size_t>(iV)]);
    }
  } else if (count == 3) {
    Raise(msg::EnthalpyInternalEnergyIdeal);
    return standBy;
  } else {
    Raise(msg::InsufficientInformationProvidedDetermine);
    return standBy;
  }
  if (HasError()) return standBy;
  // Catches a result that is infinite or not a number, for example from extreme inputs, before it
  // is converted and returned.
  if (!UsableNumber(t)) {
    SetError(msg::FunctionFailedConvergeTry, "The Temperature");
    return standBy;
  }
  FromInternalUnits(KindTemperature, t);
  return t;
}

Extended TAir::Pressure(const TPropertyInputs& inputs) {
  const Extended standBy = 100;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  if (!CheckTwoInputs(InputCount, InputKinds[0], false)) return standBy;
  TPropertyInputs v;
  std::array<TRole, 2> roles{};
  // Refuses pressure as its own argument and quality. The kinds left are temperature, h, u,
  // entropy and volume, of which SortPair lets at most one stand for T.
  if (!ConvertedPair(*this, inputs, TRefusals{0, 0, 101, 0, 0, 0, 0, 103}, v, roles)) return standBy;
  const int iT = IndexOfRole(roles, RoleT);
  const int iS = IndexOfRole(roles, RoleS);
  const int iV = IndexOfRole(roles, RoleV);
  Extended p = standBy;
  if (iT >= 0) {
    // An enthalpy or internal energy is first solved for its temperature, so the formulas below
    // deal with T alone.
    const Extended t = TemperatureOfInput(InputKinds[static_cast<std::size_t>(iT)], v[static_cast<std::size_t>(iT)]);
    if (HasError()) return standBy;
    if (iS >= 0) {
      // The entropy relation s = s0(T) - R ln(p / pref) solved for p. At the reference temperature
      // and entropy the exponent is 0 and the result is the reference pressure.
      p = RefPressure * std::exp((Entropy0OfT(t) - v[static_cast<std::size_t>(iS)]) / GasConstant);
    } else {
      p = GasConstant * t / v[static_cast<std::size_t>(iV)];
    }
  } else {
    // Without a temperature-like input the pair is entropy with volume. T is solved from both
    // first, and the gas law then gives the pressure.
    const Extended t = CallNested(&TPropertyObject::Temperature, 2, InputKinds[0], v[0], InputKinds[1], v[1]);
    if (HasError()) return standBy;
    p = GasConstant * t / v[static_cast<std::size_t>(iV)];
  }
  if (HasError()) return standBy;
  FromInternalUnits(KindPressure, p);
  return p;
}

Extended TAir::Enthalpy(const TPropertyInputs& inputs) {
  const Extended standBy = RefEnthalpy;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  TPropertyInputs v;
  const std::int32_t count = ConvertInputs(*this, inputs, v);
  Extended h = standBy;
  if (count == 1) {
    switch (InputKinds[0]) {
      case KindTemperature:
        if (v[0] < 0) {
          Raise(msg::AbsoluteTemperatureSuppliedProperty);
          return standBy;
        }
        if (CheckOnly != 0 || HasError()) return standBy;
        h = EnthalpyOfT(v[0]);
        break;
      case KindInternalEnergy: {
        if (CheckOnly != 0 || HasError()) return standBy;
        // Internal energy does not give h directly: the temperature is found by iteration, and the
        // fit is evaluated there.
        const Extended t = CallNested(&TPropertyObject::Temperature, 1, KindInternalEnergy, v[0]);
        if (HasError()) return standBy;
        h = EnthalpyOfT(t);
        break;
      }
      case KindPressure: Raise(msg::EnthalpyIdealGasCannot); return standBy;
      case KindEnthalpy: Raise(msg::DependentVariableCannotAlso); return standBy;
      case KindEntropy: Raise(msg::EnthalpyIdealGasCannotDetermined); return standBy;
      case KindSpecificVolume: Raise(msg::EnthalpyIdealGasCannotDeterminedGiven); return standBy;
      case KindQuality: Raise(msg::QualityNotApplicableIdeal); return standBy;
      default: Raise(msg::InsufficientInformationProvidedDetermine); return standBy;
    }
  } else if (count == 2) {
    // Two inputs are accepted where together they fix the temperature: pressure, entropy and
    // volume in pairs. A temperature or an internal energy is refused because either would be
    // enough by itself.
    static constexpr TRefusals refused{0, 102, 0, 101, 102, 0, 0, 103};
    std::array<TRole, 2> roles{};
    const std::int32_t error = SortPair(InputKinds, refused, roles);
    if (error != 0) {
      Raise(error);
      return standBy;
    }
    if (HasError()) return standBy;
    // Runs in the check-only call too: the nested Temperature call then answers at once.
    const Extended t = TemperatureOfPair(InputKinds[0], v[0], InputKinds[1], v[1]);
    if (HasError()) return standBy;
    h = EnthalpyOfT(t);
  } else {
    Raise(msg::EnthalpyInternalEnergyIdeal);
    return standBy;
  }
  if (HasError()) return standBy;
  FromInternalUnits(KindEnthalpy, h);
  return h;
}

Extended TAir::IntEnergy(const TPropertyInputs& inputs) {
  const Extended standBy = 100;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  TPropertyInputs v;
  const std::int32_t count = ConvertInputs(*this, inputs, v);
  Extended u = standBy;
  if (count == 1) {
    switch (InputKinds[0]) {
      case KindTemperature:
        if (v[0] < 0) {
          Raise(msg::AbsoluteTemperatureSuppliedProperty);
          return standBy;
        }
        if (CheckOnly != 0 || HasError()) return standBy;
        // The definition u = h - p v with p v = R T. GasConstant is already in the object's basis,
        // so both terms are per kilogram or both per kilomole.
        u = EnthalpyOfT(v[0]) - GasConstant * v[0];
        break;
      case KindEnthalpy: {
        if (CheckOnly != 0 || HasError()) return standBy;
        const Extended t = CallNested(&TPropertyObject::Temperature, 1, KindEnthalpy, v[0]);
        if (HasError()) return standBy;
        u = EnthalpyOfT(t) - GasConstant * t;
        break;
      }
      case KindPressure: Raise(msg::InternalEnergyIdealGas); return standBy;
      case KindInternalEnergy: Raise(msg::DependentVariableCannotAlso); return standBy;
      case KindEntropy: Raise(msg::InternalEnergyIdealGasCannot); return standBy;
      case KindSpecificVolume: Raise(msg::InternalEnergyIdealGasCannotDetermined); return standBy;
      case KindQuality: Raise(msg::QualityNotApplicableIdeal); return standBy;
      default: Raise(msg::InsufficientInformationProvidedDetermine); return standBy;
    }
  } else if (count == 2) {
    static constexpr TRefusals refused{0, 102, 0, 102, 101, 0, 0, 103};
    std::array<TRole, 2> roles{};
    const std::int32_t error = SortPair(InputKinds, refused, roles);
    if (error != 0) {
      Raise(error);
      return standBy;
    }
    if (HasError()) return standBy;
    // As in Enthalpy, the pair serves to find T and has no other influence, because u does not
    // depend on pressure.
    const Extended t = TemperatureOfPair(InputKinds[0], v[0], InputKinds[1], v[1]);
    if (HasError()) return standBy;
    u = EnthalpyOfT(t) - GasConstant * t;
  } else {
    Raise(msg::EnthalpyInternalEnergyIdeal);
    return standBy;
  }
  if (HasError()) return standBy;
  FromInternalUnits(KindInternalEnergy, u);
  return u;
}

Extended TAir::Entropy(const TPropertyInputs& inputs) {
  const Extended standBy = RefEntropy;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  // Unlike h and u, entropy depends on pressure as well, so exactly two inputs are needed.
  if (InputCount != 2) {
    Raise(InputCount > 2 ? 102 : 107);
    return standBy;
  }
  TPropertyInputs v;
  std::array<TRole, 2> roles{};
  if (!ConvertedPair(*this, inputs, TRefusals{0, 0, 0, 0, 0, 101, 0, 103}, v, roles)) return standBy;
  const int iT = IndexOfRole(roles, RoleT);
  const int iP = IndexOfRole(roles, RoleP);
  const int iV = IndexOfRole(roles, RoleV);
  Extended t;
  Extended p;
  if (iT >= 0) {
    t = TemperatureOfInput(InputKinds[static_cast<std::size_t>(iT)], v[static_cast<std::size_t>(iT)]);
    if (HasError()) return standBy;
    // With a volume instead of a pressure the gas law supplies the pressure, because the formula
    // below is written in terms of p.
    p = iP >= 0 ? v[static_cast<std::size_t>(iP)] : GasConstant * t / v[static_cast<std::size_t>(iV)];
  } else {
    // Neither input stands for temperature and entropy itself is refused, so the pair is pressure
    // with volume.
    p = v[static_cast<std::size_t>(iP)];
    t = p * v[static_cast<std::size_t>(iV)] / GasConstant;
  }
  const Extended s0 = Entropy0OfT(t);
  // Raising air from 100 to 1000 kPa at fixed T lowers s by 0.28703 * ln 10 = 0.661 kJ/kg-K.
  // SafeLn raises an error for a pressure ratio that is not positive, and the next line then
  // discards the value.
  Extended s = s0 - GasConstant * SafeLn(p / RefPressure);
  if (HasError()) return standBy;
  FromInternalUnits(KindEntropy, s);
  return s;
}

Extended TAir::Volume(const TPropertyInputs& inputs) {
  const Extended standBy = 1;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  if (!CheckTwoInputs(InputCount, InputKinds[0], false)) return standBy;
  TPropertyInputs v;
  std::array<TRole, 2> roles{};
  if (!ConvertedPair(*this, inputs, TRefusals{0, 0, 0, 0, 0, 0, 101, 103}, v, roles)) return standBy;
  const int iT = IndexOfRole(roles, RoleT);
  const int iP = IndexOfRole(roles, RoleP);
  const int iS = IndexOfRole(roles, RoleS);
  Extended t;
  Extended p;
  if (iT >= 0) {
    t = TemperatureOfInput(InputKinds[static_cast<std::size_t>(iT)], v[static_cast<std::size_t>(iT)]);
    if (HasError()) return standBy;
    if (iP >= 0) {
      p = v[static_cast<std::size_t>(iP)];
    } else {
      // Given entropy and temperature, the pressure comes first, by the same relation as in
      // Pressure, and the gas law then gives the volume.
      p = RefPressure * std::exp((Entropy0OfT(t) - v[static_cast<std::size_t>(iS)]) / GasConstant);
    }
  } else {
    p = v[static_cast<std::size_t>(iP)];
    // Without a temperature-like input the pair is pressure with entropy; the nested call solves
    // it for T.
    t = CallNested(&TPropertyObject::Temperature, 2, InputKinds[0], v[0], InputKinds[1], v[1]);
  }
  if (HasError()) return standBy;
  Extended volume = GasConstant * t / p;
  FromInternalUnits(KindSpecificVolume, volume);
  return volume;
}

Extended TAir::Quality(const TPropertyInputs&) {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  Raise(msg::QualityNotApplicableIdeal);
  return 1;
}

// ---- Specific heats, transport and the quantities derived from them ----------------------------------

bool TAir::PossibleOrRefused(Extended value, const char* function) {
  // The conversion to double means that a number beyond the range of a double counts as infinite
  // and is refused too. Zero, negative values and values that are not numbers fail the first test.
  if (value > 0 && std::isfinite(static_cast<double>(value))) return true;
  SetError(msg::DataNotAvailableConditions, function);
  MessageHelpContext = HelpContext;
  return false;
}

bool TAir::TemperatureAlone(const char* function, std::int32_t helpContext) {
  // Specific heats and the low-density transport properties of an ideal gas depend on T alone, so
  // a second input is refused here and not ignored.
  if (InputCount == 1 && InputKinds[0] == KindTemperature) return true;
  SetError(msg::TemperatureOnlyArgumentAside, function);
  MessageHelpContext = helpContext;
  return false;
}

Extended TAir::SpecHeat(const TPropertyInputs& inputs) {
  const Extended standBy = 1;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  if (!TemperatureAlone("ideal gas SpecHeat", 139)) return standBy;
  Extended t = inputs[0];
  ToInternalUnits(KindTemperature, t);
  if (t < 0) {
    Raise(msg::AbsoluteTemperatureSuppliedProperty);
    return standBy;
  }
  if (CheckOnly != 0 || HasError()) return standBy;
  // the difference about absolute zero would reach below it
  if (t == 0) {
    PossibleOrRefused(0, "SpecHeat");
    return NotAvailable;
  }
  // A central difference over 0.2 K of the gas's own h(T), so a gas with another fit needs no cp
  // formula of its own. The enthalpy offset cancels.
  Extended cp = (EnthalpyOfT(t + 0.1L) - EnthalpyOfT(t - 0.1L)) / 0.2L;
  if (HasError()) return standBy;
  // far outside its range a fit of h(T) may fall with T: no gas has such a cp
  if (!PossibleOrRefused(cp, "SpecHeat")) return NotAvailable;
  FromInternalUnits(KindSpecificHeat, cp);
  // The conversion above leaves kJ, so for SI units with J the factor is applied here. Code that
  // combines cp with R has to scale R in the same way, as Cv does.
  if (ConvertPropertyUnits && UnitSettings.UnitSystem == 0 && UnitSettings.EnergyUnit == 0) cp *= 1000;
  return cp;
}

Extended TAir::Cv(const TPropertyInputs& inputs) {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  if (!TemperatureAlone("Cv (ideal gas)", 365)) return NotAvailable;
  if (CheckOnly != 0 || HasError()) return NotAvailable;
  const Extended cp = SpecHeat(inputs);
  // The refusal raised inside SpecHeat names that function; the user asked for Cv, so the name in
  // the message is replaced.
  if (ErrorNumber == msg::DataNotAvailableConditions) MessageParams[1] = "Cv";
  if (HasError()) return NotAvailable;
  // cp comes back in the user's units, so R has to be put into the same ones before the
  // subtraction. For air 0.28703 kJ/kg-K becomes 287.03 with J, or 0.06855 in English units. With
  // conversion switched off both stay in kJ.
  Extended r = UnitSettings.MolarUnits != 0 ? UniversalGasConstant : UniversalGasConstant / MolWeight;
  if (ConvertPropertyUnits) {
    if (UnitSettings.UnitSystem == 1) {
      r /= 4.18689L;
    } else if (UnitSettings.EnergyUnit == 0) {
      r *= 1000;
    }
  }
  if (!PossibleOrRefused(cp - r, "Cv")) return NotAvailable;
  return cp - r;
}

Extended TAir::Transport(bool viscosity, const TPropertyInputs& inputs) {
  const Extended standBy = 1;
  if (!TemperatureAlone(viscosity ? "ideal gas viscosity" : "ideal gas Conductivity", viscosity ? 144 : 130)) {
    return standBy;
  }
  if (CheckOnly != 0 || HasError()) return standBy;
  Extended t = inputs[0];
  ToInternalUnits(KindTemperature, t);
  if (t < 0) {
    Raise(msg::AbsoluteTemperatureSuppliedProperty);
    return NotAvailable;
  }
  // Needs a record, which Viscosity and Conductivity check before they call this routine.
  const TIdealGasData& data = *GasData;
  Extended value = 0;
  Extended tMin;
  Extended tMax;
  if (viscosity) {
    const auto& a = data.ViscosityCoef;
    tMin = data.ViscosityTMin;
    tMax = data.ViscosityTMax;
    // The form number is held as a real, so it is rounded to the nearest integer before the
    // selection.
    switch (static_cast<int>(std::lround(static_cast<double>(data.ViscosityForm)))) {
      // The nested form saves computing powers. For CH4 at 300 K the terms are -3.861E-07 +
      // 1.3569E-05 - 2.218E-06 + 2.03E-07, about 1.117E-05 kg/m-s. Unused higher coefficients are
      // 0 and drop out.
      case 0: value = a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * (a[4] + t * a[5])))); break;
      case 1: value = a[0] * RealPower(t, a[1]) / (1 + a[2] / t + a[3] / (t * t)); break;
      case 2:
        // IntegerPower takes the exponent first and the base second, the reverse of RealPower. For
        // NO at 300 K the denominator is about 0.902, which gives 17.32 / 0.902 * 1E-6 = 1.92E-05
        // kg/m-s.
        value = 1E-6L * SafeSqrt(t) /
                (a[0] + a[1] / t + a[2] * IntegerPower(-2, t) + a[3] * IntegerPower(-3, t) + a[4] * IntegerPower(-4, t));
        break;
      case 3: {
        // Refuses the 0 or -1 of a record without critical data before the temperature is divided
        // by it.
        if (!(data.CritTemperature > 0)) {
          Raise(msg::CriticalPropertiesNotAvailable);
          return NotAvailable;
        }
        const Extended tr = t / data.CritTemperature;
        const Extended root = SafeSqrt(tr);
        // The exponents of the reduced temperature rise in halves from -1.5 to 1. At the critical
        // temperature the result is simply the sum of the coefficients.
        value = a[0] / (tr * root) + a[1] / tr + a[2] / root + a[3] + a[4] * root + a[5] * tr;
        break;
      }
      case 4: {
        // Zero-density viscosity of carbon dioxide (Fenghour, Wakeham and Vesovic), in micropascal-
        // seconds; scaled here to kg/m-s like every other form.
        const Extended l = SafeLn(t / 251.196L);
        const Extended g = 0.235156L + l * (-0.491266L + l * (0.05211155L + l * (0.05347906L + l * -0.01537102L)));
        value = 1E-6L * 1.00697L * SafeSqrt(t) / std::exp(g);
        break;
      }
      case 5: {
        const Extended root = SafeSqrt(t);
        // Leaves before the polynomial when the root could not be taken or an error stood already;
        // the error, not the -99, is what the caller has to look at.
        if (HasError()) return -99;
        value = a[0] + root * (a[1] + root * (a[2] + root * (a[3] + root * (a[4] + root * a[5]))));
        break;
      }
      default: SetError(msg::DataNotAvailableSubstance, "Viscosity"); return NotAvailable;
    }
  } else {
    const auto& b = data.ConductivityCoef;
    tMin = data.ConductivityTMin;
    tMax = data.ConductivityTMax;
    switch (static_cast<int>(std::lround(static_cast<double>(data.ConductivityForm)))) {
      case 0: value = b[0] + t * (b[1] + t * (b[2] + t * (b[3] + t * (b[4] + t * (b[5] + t * b[6]))))); break;
      case 1: value = b[0] * RealPower(t, b[1]) / (1 + b[2] / t + b[3] / (t * t)); break;
      case 3: {
        if (!(data.CritTemperature > 0)) {
          Raise(msg::CriticalPropertiesNotAvailable);
          return NotAvailable;
        }
        const Extended tr = t / data.CritTemperature;
        const Extended root = SafeSqrt(tr);
        // The same idea as form 3 of the viscosity, but with exponents from -1 to 2 and seven
        // coefficients, so the two sets cannot be exchanged.
        value = b[0] / tr + b[1] / root + b[2] + b[3] * root + b[4] * tr + b[5] * tr * root + b[6] * tr * tr;
        break;
      }
      default: SetError(msg::DataNotAvailableSubstance, "Conductivity"); return NotAvailable;
    }
  }
  if (HasError()) return standBy;
  // A correlation used outside its range may still give a value, with the range as a warning; where it
  // gives none that a gas can have (zero, below or not a number) the call is refused with the range.
  const bool physical = value > 0 && std::isfinite(static_cast<double>(value));
  if (t < tMin || t > tMax) {
    // The numbers of the warning use the automatic style with 3 digits.
    const int savedDigits = AutoFormatDigits;
    // The digit setting is shared by the whole program, so it is saved above and put back as soon
    // as the texts are formatted.
    AutoFormatDigits = 3;
    const TNumberFormat automatic{StyleAutomatic, 3};
    const std::string range = FormatNumber(automatic, tMin) + " < T [K] < " + FormatNumber(automatic, tMax);
    const std::string given = OutsideRangeText(t, tMin, tMax, 3) + " K";
    AutoFormatDigits = savedDigits;
    MessageHelpContext = HelpContext;
    // The parameters are cut to the fixed length MessageParamLength. They are filled before the
    // decision below, because the refusal and the warning use the same message with the same
    // texts.
    MessageParams[1] = range.substr(0, MessageParamLength);
    MessageParams[2] = given.substr(0, MessageParamLength);
    MessageParams[3] = ((viscosity ? " for Viscosity of " : " for Conductivity of ") + data.GasName)
                           .substr(0, MessageParamLength);
    // Outside the range a value that cannot be physical turns the message into an error. A
    // positive, finite value is returned, and the same message becomes a warning.
    if (!physical) {
      ErrorNumber = msg::TemperatureOutRangeAllowable;
      return NotAvailable;
    }
    GetMessageText(0, msg::TemperatureOutRangeAllowable, MessageText);
    AddWarning(MessageText);
  } else if (!physical) {
    // Inside the range there is no range to report, so the general message about unavailable data
    // is used.
    SetError(msg::DataNotAvailableConditions, viscosity ? "Viscosity" : "Conductivity");
    MessageHelpContext = HelpContext;
    return NotAvailable;
  }
  FromInternalUnits(viscosity ? KindViscosity : KindConductivity, value);
  return value;
}

Extended TAir::Viscosity(const TPropertyInputs& inputs) {
  if (Unusable || GasData == nullptr) {
    ReportUnusable();
    return NotAvailable;
  }
  return Transport(true, inputs);
}

Extended TAir::Conductivity(const TPropertyInputs& inputs) {
  if (Unusable || GasData == nullptr) {
    ReportUnusable();
    return NotAvailable;
  }
  return Transport(false, inputs);
}

Extended TAir::Prandtl(const TPropertyInputs& inputs) {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  if (!TemperatureAlone("ideal gas Prandtl", 326)) return NotAvailable;
  if (CheckOnly != 0 || HasError()) return NotAvailable;
  const Extended mu = Viscosity(inputs);
  Extended k = Conductivity(inputs);
  Extended cp = SpecHeat(inputs);
  if (ErrorNumber == msg::DataNotAvailableConditions) MessageParams[1] = "Prandtl";
  if (HasError()) return NotAvailable;
  // cp is in kJ unless the user's units are SI with J or English (whose units cancel).
  if (!ConvertPropertyUnits || (UnitSettings.UnitSystem == 0 && UnitSettings.EnergyUnit == 1)) k /= 1000;
  // Viscosity is per kilogram, so a molar cp is first reduced to a mass basis. Without this the
  // result would be too large by the molar mass.
  if (UnitSettings.MolarUnits != 0) cp /= MolWeight;
  return cp * mu / k;
}

Extended TAir::SoundSpeed(const TPropertyInputs& inputs) {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  if (!TemperatureAlone("ideal gas SoundSpeed", 367)) return NotAvailable;
  if (CheckOnly != 0 || HasError()) return NotAvailable;
  Extended t = inputs[0];
  // The formula needs the absolute temperature, while SpecHeat receives the original inputs and
  // converts them itself.
  ToInternalUnits(KindTemperature, t);
  const Extended cp = SpecHeat(inputs);
  if (ErrorNumber == msg::DataNotAvailableConditions) MessageParams[1] = "SoundSpeed";
  if (HasError()) return NotAvailable;
  Extended r = UnitSettings.MolarUnits != 0 ? UniversalGasConstant : UniversalGasConstant / MolWeight;
  // Entropy has the same units as a specific heat, so this puts R into the units of cp. In the
  // ratio cp / cv they cancel.
  FromInternalUnits(KindEntropy, r);
  const Extended cv = cp - r;
  if (!PossibleOrRefused(cv, "SoundSpeed")) return NotAvailable;
  // With R in J/kmol-K the root is in m/s. For air at 300 K and a cp / cv of 1.4 it is the root of
  // 287.03 * 300 * 1.4, about 347 m/s.
  Extended c = SafeSqrt(8314.34L / MolWeight * t * cp / cv);
  if (HasError() || !PossibleOrRefused(c, "SoundSpeed")) return NotAvailable;
  FromInternalUnits(KindVelocity, c);
  return c;
}

Extended TAir::SurfaceTension(const TPropertyInputs&) {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  SetError(msg::DataNotApplicableIdeal, "Surface tension");
  MessageHelpContext = HelpContext;
  return NotAvailable;
}

Extended TAir::VolExpCoef(const TPropertyInputs& inputs) {
  if (CheckOnly != 0) return NotAvailable;
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  Extended t;
  // Temperature would refuse T as its own input, so a lone temperature is taken directly in the
  // user's units. The conversion goes to a scratch array and serves to detect a value below
  // absolute zero.
  if (InputCount == 1 && InputKinds[0] == KindTemperature) {
    t = inputs[0];
    TPropertyInputs converted;
    ConvertInputs(*this, inputs, converted);
    if (HasError()) return NotAvailable;
  } else {
    t = Temperature(inputs);
    if (HasError()) return NotAvailable;
  }
  // The coefficient of an ideal gas is 1 / T with T absolute. t is in the user's scale, so the
  // zero shift is added unless the scale is absolute already: 25 degrees Celsius gives 1 / 298.15
  // = 0.003354.
  if (UnitSettings.TemperatureUnit == 1) return 1 / t;
  return UnitSettings.UnitSystem == 0 ? 1 / (t + 273.15L) : 1 / (t + 459.67L);
}

Extended TAir::Fugacity(const TPropertyInputs& inputs) {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  TPropertyInputs converted;
  ConvertInputs(*this, inputs, converted);
  if (HasError()) return NotAvailable;
  const std::int32_t count = InputCount < 2 ? InputCount : 2;
  // The fugacity of an ideal gas is its pressure. A pressure among the inputs is returned as
  // supplied, still in the user's units and without a round trip through the conversion; other
  // pairs are solved by Pressure.
  for (std::int32_t i = 0; i < count; ++i) {
    if (InputKinds[static_cast<std::size_t>(i)] == KindPressure) return inputs[static_cast<std::size_t>(i)];
  }
  return Pressure(inputs);
}

// ---- Constants --------------------------------------------------------------------------------------

Extended TAir::IsIdealGas() { return 1; }

Extended TAir::MolarMass() {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  return MolWeight;
}

Extended TAir::T_crit() {
  if (Unusable || GasData == nullptr) {
    ReportUnusable();
    return NotAvailable;
  }
  return CriticalInUserUnits(KindTemperature, GasData->CritTemperature);
}

Extended TAir::P_crit() {
  if (Unusable || GasData == nullptr) {
    ReportUnusable();
    return NotAvailable;
  }
  return CriticalInUserUnits(KindPressure, GasData->CritPressure);
}

Extended TAir::v_crit() {
  if (Unusable || GasData == nullptr) {
    ReportUnusable();
    return NotAvailable;
  }
  Extended v = GasData->CritVolume;
  // Critical volumes are small numbers, 0.0018 m3/kg for NO2, so the threshold lies far below the
  // one used for temperature and pressure. It still catches 0 and the -1 marker.
  if (v < 1E-9L) {
    Raise(msg::CriticalPropertiesNotAvailable);
    return NotAvailable;
  }
  // The record holds m3/kg; on a molar basis volumes are per kilomole, as Volume gives them.
  if (UnitSettings.MolarUnits != 0) v *= MolWeight;
  return ConstantInUserUnits(KindSpecificVolume, v);
}

Extended TAir::AcentricFactor() {
  if (Unusable || GasData == nullptr) {
    ReportUnusable();
    return NotAvailable;
  }
  // The test is for below zero, because 0 is a valid entry, as for H2.
  if (GasData->Acentric < 0) {
    Raise(msg::CriticalPropertiesNotAvailable);
    return NotAvailable;
  }
  return GasData->Acentric;
}

// ---- The built-in gases ---------------------------------------------------------------------------------

// The power-series fits: cp = sum of a (T/Scale)^b in kJ/kmol-K, {a, b} pairs. The theta fits (Scale
// 100 K) are those of the published h(theta) and s0(theta) of each gas differentiated term by term.
namespace {

// Builds a fit from {coefficient, exponent} pairs in the order given. Nothing checks their number,
// so a list must not be longer than the A and B arrays; shorter lists leave the remaining entries
// at their defaults.
TIdealGasFit PowerFit(Extended scale, std::initializer_list<std::pair<Extended, Extended>> terms) {
  TIdealGasFit fit;
  fit.Scale = scale;
  std::size_t i = 0;
  for (const auto& [a, b] : terms) {
    fit.A[i] = a;
    fit.B[i] = b;
    ++i;
  }
  return fit;
}

// At 300 K the scaled temperature is 3, and the terms give -672.87 + 578.73 - 56.70 + 186.99 =
// 36.15 kJ/kmol-K, the same number as the guessed cp of CH4Gas. The large terms nearly cancel, so
// the coefficients must not be rounded.
const TIdealGasFit CH4Fit = PowerFit(100, {{-672.87L, 0}, {439.74L, 0.25L}, {-24.875L, 0.75L}, {323.88L, -0.5L}});
const TIdealGasFit C2H6Fit = PowerFit(100, {{6.895L, 0}, {17.26L, 1}, {-0.6402L, 2}, {0.00728L, 3}});
const TIdealGasFit C3H8Fit = PowerFit(100, {{-4.042L, 0}, {30.46L, 1}, {-1.571L, 2}, {0.03171L, 3}});
const TIdealGasFit C4H10Fit = PowerFit(100, {{3.954L, 0}, {37.12L, 1}, {-1.833L, 2}, {0.03498L, 3}});
const TIdealGasFit COFit = PowerFit(100, {{69.145L, 0}, {-0.70463L, 0.75L}, {-200.77L, -0.5L}, {176.76L, -0.75L}});
const TIdealGasFit CO2Fit = PowerFit(100, {{-3.7357L, 0}, {30.529L, 0.5L}, {-4.1034L, 1}, {0.024198L, 2}});
const TIdealGasFit H2OFit = PowerFit(100, {{143.05L, 0}, {-183.54L, 0.25L}, {82.751L, 0.5L}, {-3.6989L, 1}});
const TIdealGasFit C2H4Fit = PowerFit(100, {{-95.395L, 0}, {123.15L, 0.5L}, {-35.641L, 0.75L}, {182.77L, -3}});
const TIdealGasFit H2Fit = PowerFit(100, {{56.505L, 0}, {-702.74L, -0.75L}, {1165.0L, -1}, {-560.7L, -1.5L}});
const TIdealGasFit N2Fit = PowerFit(100, {{39.06L, 0}, {-512.79L, -1.5L}, {1072.7L, -2}, {-820.4L, -3}});
const TIdealGasFit O2Fit = PowerFit(100, {{37.432L, 0}, {0.020102L, 1.5L}, {-178.57L, -1.5L}, {236.88L, -2}});
const TIdealGasFit NO2Fit = PowerFit(100, {{46.045L, 0}, {216.1L, -0.5L}, {-363.66L, -0.75L}, {232.55L, -2}});
const TIdealGasFit NOFit = PowerFit(100, {{59.283L, 0}, {-1.7096L, 0.5L}, {-70.613L, -0.5L}, {74.889L, -1.5L}});
// The scale is 1, so this polynomial takes T in K directly, unlike the fits above. At 300 K it
// gives 25.78 + 17.385 - 3.431 + 0.233, about 39.97 kJ/kmol-K.
const TIdealGasFit SO2Fit = PowerFit(1, {{25.78L, 0}, {0.05795L, 1}, {-3.812E-05L, 2}, {8.612E-09L, 3}});

}  // namespace

// Generates the constructor of a gas. The order inside matters: the set-up in the last step
// evaluates h and s0 at the reference state, which already reads the fit, the flag and the range.
#define QOR_POWER_FIT_GAS(Class, Info, FitTable, positiveOnly) \
  Class::Class() {                                            \
    Fit = &FitTable;                                          \
    PositiveOnly = positiveOnly;                              \
    FitName = Info.name;                                      \
    FitTMin = Info.fitTMin;                                   \
    FitTMax = Info.fitTMax;                                   \
    EnthalpyRangeText = Info.enthalpyRange;                   \
    EntropyRangeText = Info.entropyRange;                     \
    SetUpBuiltInGas(*this, Info);                             \
  }

QOR_POWER_FIT_GAS(TCH4, CH4Gas, CH4Fit, false)
QOR_POWER_FIT_GAS(TC2H6, C2H6Gas, C2H6Fit, false)
QOR_POWER_FIT_GAS(TC3H8, C3H8Gas, C3H8Fit, false)
QOR_POWER_FIT_GAS(TC4H10, C4H10Gas, C4H10Fit, false)
QOR_POWER_FIT_GAS(TCO, COGas, COFit, false)
QOR_POWER_FIT_GAS(TCO2, CO2Gas, CO2Fit, false)
QOR_POWER_FIT_GAS(TH2O, H2OGas, H2OFit, false)
QOR_POWER_FIT_GAS(TC2H4, C2H4Gas, C2H4Fit, false)
QOR_POWER_FIT_GAS(TH2, H2Gas, H2Fit, true)
QOR_POWER_FIT_GAS(TN2, N2Gas, N2Fit, true)
QOR_POWER_FIT_GAS(TO2, O2Gas, O2Fit, true)
QOR_POWER_FIT_GAS(TNO2, NO2Gas, NO2Fit, true)
QOR_POWER_FIT_GAS(TNO, NOGas, NOFit, true)
QOR_POWER_FIT_GAS(TSO2, SO2Gas, SO2Fit, false)

#undef QOR_POWER_FIT_GAS

Extended TPowerFitGas::EnthalpyOfT(Extended t) {
  // For gases built with the flag set (H2, N2, O2, NO2 and NO) a temperature at or below zero ends
  // here with the logarithm error. The others go straight to the fit.
  if (PositiveOnly && NonPositive(t)) return 1;
  const Extended h = MolarFitToBasis(*this, PowerFitEnthalpy(*Fit, t), EnthalpyOffset);
  if ((t < FitTMin || t > FitTMax) && NoError() && CheckOnly == 0) AddIdealGasRangeWarning(FitName, EnthalpyRangeText);
  return h;
}

Extended TPowerFitGas::Entropy0OfT(Extended t) {
  // No flag is consulted here: each fit above has a constant term in cp, and dividing it by T and
  // integrating gives a logarithm.
  if (NonPositive(t)) return 1;
  const Extended s = MolarFitToBasis(*this, PowerFitEntropy(*Fit, t), EntropyOffset);
  if ((t < FitTMin || t > FitTMax) && NoError() && CheckOnly == 0) AddIdealGasRangeWarning(FitName, EntropyRangeText);
  return s;
}

// The tag passes over air's set-up in the base class. The gas then sets itself up in its own
// constructor, where the reference calculation reaches this class's fits.
TC2H2::TC2H2() : TAir(NoSetup{}) { SetUpBuiltInGas(*this, C2H2Gas); }
TC2H5OH::TC2H5OH() : TAir(NoSetup{}) { SetUpBuiltInGas(*this, C2H5OHGas); }

// C2H2: polynomials in T, kJ/kg. The 49.2698/T term of s0 is the integral of the 49.2698/T term of cp
// divided by T, so it enters with a minus sign.
namespace {
// Derived from EnthalpyOfT term by term: c T^n in h becomes c n / (n - 1) T^(n - 1) here, so
// 0.00401025 T^2 gives 0.0080205 T and 2.1516575E-09 T^4 gives 2.868877E-09 T^3. Both polynomials
// have to be changed together.
Extended AcetyleneG(Extended t) {
  return -49.2698L / t - 0.04253L * SafeLn(t) + 0.0080205L * t - 5.8162E-06L * t * t +
         2.868876666666667E-09L * IntegerPower(3, t) - 6.1176E-13L * IntegerPower(4, t);
}
}  // namespace

Extended TC2H2::EnthalpyOfT(Extended t) {
  // The first term of h is a logarithm, so the enthalpy needs this check as much as the entropy
  // does.
  if (NonPositive(t)) return 1;
  const Extended h = 49.2698L * SafeLn(t) - 0.04253L * t + 0.00401025L * t * t -
                     3.877466666666666E-06L * IntegerPower(3, t) + 2.1516575E-09L * IntegerPower(4, t) -
                     4.89408E-13L * IntegerPower(5, t);
  const Extended result = MassFitToBasis(*this, h, EnthalpyOffset);
  WarnOutsideFit(*this, C2H2Gas, t, C2H2Gas.enthalpyRange);
  return result;
}

Extended TC2H2::Entropy0OfT(Extended t) {
  if (NonPositive(t)) return 1;
  // The difference is 0 at the reference temperature, so the offset found by the set-up is the
  // reference entropy itself.
  const Extended s = AcetyleneG(t) - AcetyleneG(RefTemperature);
  const Extended result = MassFitToBasis(*this, s, EntropyOffset);
  WarnOutsideFit(*this, C2H2Gas, t, C2H2Gas.entropyRange);
  return result;
}

// C2H5OH: polynomials in T about 298.15 K, kJ/kg.
Extended TC2H5OH::EnthalpyOfT(Extended t) {
  constexpr Extended t0 = 298.15L;
  // Zero at 298.15 K, which is also the reference temperature, so the offset equals the reference
  // enthalpy: -235310 / 46.069, about -5107.8 kJ/kg on a mass basis. There is no logarithm or
  // division, so t needs no check here.
  const Extended h = 0.2141282L * (t - t0) + 0.002287798L * (t * t - t0 * t0) -
                     6.012236666666666E-07L * (IntegerPower(3, t) - IntegerPower(3, t0)) +
                     2.01181E-11L * (IntegerPower(4, t) - IntegerPower(4, t0));
  const Extended result = MassFitToBasis(*this, h, EnthalpyOffset);
  WarnOutsideFit(*this, C2H5OHGas, t, C2H5OHGas.enthalpyRange);
  return result;
}

Extended TC2H5OH::Entropy0OfT(Extended t) {
  constexpr Extended t0 = 298.15L;
  if (NonPositive(t)) return 1;
  // The coefficients follow from h: 0.004575596 is twice 0.002287798, and 9.018355E-07 is 1.5
  // times 6.012237E-07.
  const Extended s = 0.2141282L * SafeLn(t / t0) + 0.004575596L * (t - t0) - 9.018355E-07L * (t * t - t0 * t0) +
                     2.6824133333333332E-11L * (IntegerPower(3, t) - IntegerPower(3, t0));
  const Extended result = MassFitToBasis(*this, s, EntropyOffset);
  WarnOutsideFit(*this, C2H5OHGas, t, C2H5OHGas.entropyRange);
  return result;
}


// ---- The hyperbolic pair --------------------------------------------------------------------------------

namespace {
const TBuiltInGas& HyperbolicInfo(std::int32_t dataNumber) {
  // Everything other than C6H14 is taken as C8H18, so a third gas of this kind would need its own
  // branch to get the right range and texts.
  return dataNumber == C6H14Gas.dataNumber ? C6H14Gas : C8H18Gas;
}
}  // namespace

TC8H18::TC8H18() {
  // The two halves of the set-up enclose the coefficients because the second half evaluates h and
  // s with them. When the record cannot be had, the object is already marked unusable and the
  // coefficients are not needed.
  if (!PrepareBuiltInGas(*this, C8H18Gas)) return;
  HypC0 = 4.0L;
  HypG1 = 15.6865L;
  HypT1 = 158.922L;
  HypG2 = 33.8029L;
  HypT2 = 815.064L;
  HypG3 = 48.1731L;
  HypT3 = 1693.07L;
  FinishBuiltInGas(*this, C8H18Gas);
}

// The same sequence as for C8H18. The factors are multiples of R and the T values are in K, so
// neither changes with the unit basis.
TC6H14::TC6H14() {
  if (!PrepareBuiltInGas(*this, C6H14Gas)) return;
  HypC0 = 4.0L;
  HypG1 = 11.6977L;
  HypT1 = 182.326L;
  HypG2 = 26.8142L;
  HypT2 = 859.207L;
  HypG3 = 38.6164L;
  HypT3 = 1826.59L;
  FinishBuiltInGas(*this, C6H14Gas);
}

// The enthalpy divided by R, in K. The shared helper covers the first two characteristic
// temperatures; the third term has the same form as the first and is added here. t must be above
// 0.
Extended THyperbolicGas::H(Extended t) const {
  // c0 T + g1 t1 coth(t1/T) - g2 t2 tanh(t2/T) + g3 t3 coth(t3/T)
  return HyperbolicEnthalpyTerm(HypC0, HypG1, HypT1, HypG2, HypT2, t) + HypG3 * HypT3 / std::tanh(HypT3 / t);
}

// The entropy divided by R, built in the same way. The third term uses LnSinh, because HypT3 / t
// becomes large at low temperatures and sinh would overflow.
Extended THyperbolicGas::S(Extended t) const {
  const Extended x3 = HypT3 / t;
  return HyperbolicEntropyTerm(HypC0, HypG1, HypT1, HypG2, HypT2, t) + HypG3 * (x3 / std::tanh(x3) - LnSinh(x3));
}

Extended THyperbolicGas::EnthalpyOfT(Extended t) {
  if (NonPositive(t)) return 1;
  // GasConstant is already in the current basis, so no further basis conversion follows, unlike in
  // the other gases. The difference is 0 at the reference temperature, which makes the offset
  // equal to RefEnthalpy.
  const Extended h = GasConstant * (H(t) - H(RefTemperature)) + EnthalpyOffset;
  const TBuiltInGas& info = HyperbolicInfo(DataNumber);
  WarnOutsideFit(*this, info, t, info.enthalpyRange);
  return h;
}

Extended THyperbolicGas::Entropy0OfT(Extended t) {
  if (NonPositive(t)) return 1;
  const Extended s = GasConstant * (S(t) - S(RefTemperature)) + EntropyOffset;
  const TBuiltInGas& info = HyperbolicInfo(DataNumber);
  WarnOutsideFit(*this, info, t, info.entropyRange);
  return s;
}

// Replaces the numerical difference of TAir with the exact derivative of H, so a change to H or to
// the number of its terms must be repeated here.
Extended THyperbolicGas::SpecHeat(const TPropertyInputs& inputs) {
  if (Unusable) {
    ReportUnusable();
    return NotAvailable;
  }
  if (InputCount != 1 || InputKinds[0] != KindTemperature) {
    SetError(msg::TemperatureOnlyArgumentAside, "ideal gas SpecHeat");
    MessageHelpContext = 139;
    return NotAvailable;
  }
  Extended t = inputs[0];
  ToInternalUnits(KindTemperature, t);
  if (t < 0) {
    Raise(msg::AbsoluteTemperatureSuppliedProperty);
    return NotAvailable;
  }
  // Comes after the checks of kind and sign, so a check-only call still reports those errors.
  if (CheckOnly != 0) return 1;
  if (HasError()) return NotAvailable;
  // At absolute zero the quotients T1 / t would divide by zero. The hyperbolic terms vanish in
  // that limit and c0 R remains, 4 * 8.31451 = 33.26 kJ/kmol-K on a molar basis.
  Extended cp = t == 0 ? GasConstant * HypC0
                       : GasConstant * (HyperbolicHeatCapacity(HypC0, HypG1, HypT1, HypG2, HypT2, t) +
                                        HypG3 * SquaredXOverSinh(HypT3 / t));
  const TBuiltInGas& info = HyperbolicInfo(DataNumber);
  WarnOutsideFit(*this, info, t, info.enthalpyRange);
  FromInternalUnits(KindSpecificHeat, cp);
  // The same step to J as in TAir::SpecHeat; Cv, Prandtl and SoundSpeed count on both versions
  // returning the same units.
  if (ConvertPropertyUnits && UnitSettings.UnitSystem == 0 && UnitSettings.EnergyUnit == 0) cp *= 1000;
  return cp;
}

}  // namespace ideal_gases

}  // namespace qor
