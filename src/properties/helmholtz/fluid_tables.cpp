// Residual parts of the Helmholtz fluids: the published coefficient tables, term by term in the
// publications' order. Written by scripts/helmholtz_tables.py from the tables named in each block.
#include "properties/helmholtz/fluid_tables.h"

namespace qor::helmholtz {

// ---- CarbonDioxide ----
// R. Span and W. Wagner, J. Phys. Chem. Ref. Data 25, 1509 (1996), Table 31 (coefficients and exponents of
// the residual part), terms 1-34
// R. Span and W. Wagner, J. Phys. Chem. Ref. Data 25, 1509 (1996), Table 31, terms 35-39
// R. Span and W. Wagner, J. Phys. Chem. Ref. Data 25, 1509 (1996), Table 31, terms 40-42
namespace {
constexpr TPowerTerm kCarbonDioxidePower[34] = {
    {0.38856823203161L, 0L, 1L, 0},
    {2.938547594274L, 0.75L, 1L, 0},
    {-5.5867188534934L, 1L, 1L, 0},
    {-0.76753199592477L, 2L, 1L, 0},
    {0.31729005580416L, 0.75L, 2L, 0},
    {0.54803315897767L, 2L, 2L, 0},
    {0.12279411220335L, 0.75L, 3L, 0},
    {2.165896154322L, 1.5L, 1L, 1},
    {1.5841735109724L, 1.5L, 2L, 1},
    {-0.23132705405503L, 2.5L, 4L, 1},
    {0.058116916431436L, 0L, 5L, 1},
    {-0.55369137205382L, 1.5L, 5L, 1},
    {0.48946615909422L, 2L, 5L, 1},
    {-0.024275739843501L, 0L, 6L, 1},
    {0.062494790501678L, 1L, 6L, 1},
    {-0.12175860225246L, 2L, 6L, 1},
    {-0.37055685270086L, 3L, 1L, 2},
    {-0.016775879700426L, 6L, 1L, 2},
    {-0.11960736637987L, 3L, 4L, 2},
    {-0.045619362508778L, 6L, 4L, 2},
    {0.035612789270346L, 8L, 4L, 2},
    {-0.0074427727132052L, 6L, 7L, 2},
    {-0.0017395704902432L, 0L, 8L, 2},
    {-0.021810121289527L, 7L, 2L, 3},
    {0.024332166559236L, 12L, 3L, 3},
    {-0.037440133423463L, 16L, 3L, 3},
    {0.14338715756878L, 22L, 5L, 4},
    {-0.13491969083286L, 24L, 5L, 4},
    {-0.02315122505348L, 16L, 6L, 4},
    {0.012363125492901L, 24L, 7L, 4},
    {0.002105832197294L, 8L, 8L, 4},
    {-0.00033958519026368L, 2L, 10L, 4},
    {0.0055993651771592L, 28L, 4L, 5},
    {-0.00030335118055646L, 14L, 8L, 6},
};
constexpr TGaussianTerm kCarbonDioxideGaussian[5] = {
    {-213.6548868832L, 1L, 2L, 25L, 325L, 1.16L, 1L},
    {26641.569149272L, 0L, 2L, 25L, 300L, 1.19L, 1L},
    {-24027.212204557L, 1L, 2L, 25L, 300L, 1.19L, 1L},
    {-283.41603423999L, 3L, 3L, 15L, 275L, 1.25L, 1L},
    {212.47284400179L, 3L, 3L, 20L, 275L, 1.22L, 1L},
};
constexpr TNonAnalyticTerm kCarbonDioxideNonAnalytic[3] = {
    {-0.66642276540751L, 3.5L, 0.875L, 0.3L, 0.7L, 0.3L, 10L, 275L},
    {0.72608632349897L, 3.5L, 0.925L, 0.3L, 0.7L, 0.3L, 10L, 275L},
    {0.055068668612842L, 3L, 0.875L, 0.3L, 0.7L, 1L, 12.5L, 275L},
};
}  // namespace
std::span<const TPowerTerm> CarbonDioxidePowerTerms() { return kCarbonDioxidePower; }
std::span<const TGaussianTerm> CarbonDioxideGaussianTerms() { return kCarbonDioxideGaussian; }
const THelmholtzResidual& CarbonDioxideResidual() {
  static const THelmholtzResidual residual(kCarbonDioxidePower, kCarbonDioxideGaussian, kCarbonDioxideNonAnalytic);
  return residual;
}

// ---- Ammonia ----
// R. Tillner-Roth, F. Harms-Watzenberg and H. D. Baehr, DKV-Tagungsbericht 20, 167 (1993) (reproduced in H.
// D. Baehr and R. Tillner-Roth, Thermodynamic Properties of Environmentally Acceptable Refrigerants, Sprin
// ger 1995), coefficients of the residual part
namespace {
constexpr TPowerTerm kAmmoniaPower[21] = {
    {0.04554431L, -0.5L, 2L, 0},
    {0.7238548L, 0.5L, 1L, 0},
    {0.0122947L, 1L, 4L, 0},
    {-1.858814L, 1.5L, 1L, 0},
    {2.141882e-11L, 3L, 15L, 0},
    {-0.0143002L, 0L, 3L, 1},
    {0.3441324L, 3L, 3L, 1},
    {-0.2873571L, 4L, 1L, 1},
    {2.352589e-05L, 4L, 8L, 1},
    {-0.03497111L, 5L, 2L, 1},
    {0.001831117L, 5L, 8L, 2},
    {0.02397852L, 3L, 1L, 2},
    {-0.04085375L, 6L, 1L, 2},
    {0.2379275L, 8L, 2L, 2},
    {-0.03548972L, 8L, 3L, 2},
    {-0.1823729L, 10L, 2L, 2},
    {0.02281556L, 10L, 4L, 2},
    {-0.006663444L, 5L, 3L, 3},
    {-0.008847486L, 7.5L, 1L, 3},
    {0.002272635L, 15L, 2L, 3},
    {-0.0005588655L, 30L, 4L, 3},
};
}  // namespace
std::span<const TPowerTerm> AmmoniaPowerTerms() { return kAmmoniaPower; }
const THelmholtzResidual& AmmoniaResidual() {
  static const THelmholtzResidual residual(kAmmoniaPower);
  return residual;
}

// ---- Methane ----
// U. Setzmann and W. Wagner, J. Phys. Chem. Ref. Data 20, 1061 (1991), coefficient table of the residual pa
// rt, terms 1-36
// U. Setzmann and W. Wagner, J. Phys. Chem. Ref. Data 20, 1061 (1991), coefficient table of the residual pa
// rt, terms 37-40
namespace {
constexpr TPowerTerm kMethanePower[36] = {
    {0.04367901028L, -0.5L, 1L, 0},
    {0.6709236199L, 0.5L, 1L, 0},
    {-1.765577859L, 1L, 1L, 0},
    {0.8582330241L, 0.5L, 2L, 0},
    {-1.206513052L, 1L, 2L, 0},
    {0.512046722L, 1.5L, 2L, 0},
    {-0.0004000010791L, 4.5L, 2L, 0},
    {-0.01247842423L, 0L, 3L, 0},
    {0.03100269701L, 1L, 4L, 0},
    {0.001754748522L, 3L, 4L, 0},
    {-3.171921605e-06L, 1L, 8L, 0},
    {-2.24034684e-06L, 3L, 9L, 0},
    {2.947056156e-07L, 3L, 10L, 0},
    {0.1830487909L, 0L, 1L, 1},
    {0.1511883679L, 1L, 1L, 1},
    {-0.4289363877L, 2L, 1L, 1},
    {0.06894002446L, 0L, 2L, 1},
    {-0.01408313996L, 0L, 4L, 1},
    {-0.0306305483L, 2L, 5L, 1},
    {-0.02969906708L, 2L, 6L, 1},
    {-0.01932040831L, 5L, 1L, 2},
    {-0.1105739959L, 5L, 2L, 2},
    {0.09952548995L, 5L, 3L, 2},
    {0.008548437825L, 2L, 4L, 2},
    {-0.06150555662L, 4L, 4L, 2},
    {-0.04291792423L, 12L, 3L, 3},
    {-0.0181320729L, 8L, 5L, 3},
    {0.0344590476L, 10L, 5L, 3},
    {-0.00238591945L, 10L, 8L, 3},
    {-0.01159094939L, 10L, 2L, 4},
    {0.06641693602L, 14L, 3L, 4},
    {-0.0237154959L, 12L, 4L, 4},
    {-0.03961624905L, 18L, 4L, 4},
    {-0.01387292044L, 22L, 4L, 4},
    {0.03389489599L, 18L, 5L, 4},
    {-0.002927378753L, 14L, 6L, 4},
};
constexpr TGaussianTerm kMethaneGaussian[4] = {
    {9.324799946e-05L, 2L, 2L, 20L, 200L, 1.07L, 1L},
    {-6.287171518L, 0L, 0L, 40L, 250L, 1.11L, 1L},
    {12.71069467L, 1L, 0L, 40L, 250L, 1.11L, 1L},
    {-6.423953466L, 2L, 0L, 40L, 250L, 1.11L, 1L},
};
}  // namespace
std::span<const TPowerTerm> MethanePowerTerms() { return kMethanePower; }
std::span<const TGaussianTerm> MethaneGaussianTerms() { return kMethaneGaussian; }
const THelmholtzResidual& MethaneResidual() {
  static const THelmholtzResidual residual(kMethanePower, kMethaneGaussian);
  return residual;
}

// ---- Nitrogen ----
// R. T Jacobsen, R. B. Stewart and M. Jahangiri, J. Phys. Chem. Ref. Data 15, 735 (1986), coefficients of t
// he fundamental equation (residual part, 28 terms)
namespace {
constexpr TPowerTerm kNitrogenPower[28] = {
    {0.9499541827L, 0.25L, 1L, 0},
    {0.2481718513L, 0.25L, 2L, 0},
    {-0.2046287122L, 0.25L, 3L, 0},
    {-0.1748429008L, 0.5L, 2L, 0},
    {0.6387017148L, 0.5L, 3L, 0},
    {-0.5272986168L, 0.75L, 3L, 0},
    {-2.049741504L, 1L, 1L, 0},
    {0.05551383553L, 1L, 4L, 0},
    {-0.0008191106396L, 1L, 6L, 0},
    {0.2650110798L, 1.5L, 1L, 0},
    {0.07311459372L, 2L, 2L, 0},
    {-0.02813080718L, 2L, 4L, 0},
    {0.001659823569L, 2L, 6L, 0},
    {-0.3785445194L, 3L, 1L, 0},
    {0.1895290433L, 3L, 2L, 0},
    {-0.007001895093L, 3L, 4L, 0},
    {-0.05032519699L, 1L, 2L, 2},
    {0.06012817812L, 2L, 2L, 2},
    {-0.04927710927L, 3L, 1L, 3},
    {0.06512013679L, 4L, 4L, 2},
    {0.1138121942L, 4L, 1L, 3},
    {-0.0955140963197L, 5L, 2L, 2},
    {0.0211835414L, 6L, 4L, 2},
    {-0.01100721771L, 8L, 2L, 4},
    {0.0128443221L, 14L, 4L, 4},
    {-0.0105447491L, 18L, 4L, 4},
    {-0.0001484600538L, 20L, 2L, 4},
    {-0.005806483467L, 22L, 3L, 3},
};
}  // namespace
std::span<const TPowerTerm> NitrogenPowerTerms() { return kNitrogenPower; }
const THelmholtzResidual& NitrogenResidual() {
  static const THelmholtzResidual residual(kNitrogenPower);
  return residual;
}

// ---- Argon ----
// Ch. Tegeler, R. Span and W. Wagner, J. Phys. Chem. Ref. Data 28, 779 (1999), coefficient table of the res
// idual part (printed to 14 digits), terms 1-37
// Ch. Tegeler, R. Span and W. Wagner, J. Phys. Chem. Ref. Data 28, 779 (1999), coefficient table of the res
// idual part (printed to 14 digits), terms 38-41
namespace {
constexpr TPowerTerm kArgonPower[37] = {
    {0.88722304990011e-1L, 0L, 1L, 0},
    {0.70514805167298L, 0.25L, 1L, 0},
    {-0.16820115654090e+1L, 1L, 1L, 0},
    {-0.14909014431486L, 2.75L, 1L, 0},
    {-0.12024804600940L, 4L, 1L, 0},
    {-0.12164978798599L, 0L, 2L, 0},
    {0.40035933626752L, 0.25L, 2L, 0},
    {-0.27136062699129L, 0.75L, 2L, 0},
    {0.24211924579645L, 2.75L, 2L, 0},
    {0.57889583185570e-2L, 0L, 3L, 0},
    {-0.41097335615341e-1L, 2L, 3L, 0},
    {0.24710761541614e-1L, 0.75L, 4L, 0},
    {-0.32181391750702L, 3L, 1L, 1},
    {0.33230017695794L, 3.5L, 1L, 1},
    {0.31019986287345e-1L, 1L, 3L, 1},
    {-0.30777086002437e-1L, 2L, 4L, 1},
    {0.93891137419581e-1L, 4L, 4L, 1},
    {-0.90643210682031e-1L, 3L, 5L, 1},
    {-0.45778349276654e-3L, 0L, 7L, 1},
    {-0.82659729025197e-4L, 0.5L, 10L, 1},
    {0.13013415603147e-3L, 1L, 10L, 1},
    {-0.11397840001996e-1L, 1L, 2L, 2},
    {-0.24455169960535e-1L, 7L, 2L, 2},
    {-0.64324067175955e-1L, 5L, 4L, 2},
    {0.58889471093674e-1L, 6L, 4L, 2},
    {-0.64933552112965e-3L, 6L, 8L, 2},
    {-0.13889862158435e-1L, 10L, 3L, 3},
    {0.40489839296910L, 13L, 5L, 3},
    {-0.38612519594749L, 14L, 5L, 3},
    {-0.18817142332233L, 11L, 6L, 3},
    {0.15977647596482L, 14L, 6L, 3},
    {0.53985518513856e-1L, 8L, 7L, 3},
    {-0.28953417958014e-1L, 14L, 7L, 3},
    {-0.13025413381384e-1L, 6L, 8L, 3},
    {0.28948696775778e-2L, 7L, 9L, 3},
    {-0.22647134304796e-2L, 24L, 5L, 4},
    {0.17616456196368e-2L, 22L, 6L, 4},
};
constexpr TGaussianTerm kArgonGaussian[4] = {
    {0.58552454482774e-2L, 3L, 2L, 20L, 250L, 1.11L, 1L},
    {-0.69251908270028L, 1L, 1L, 20L, 375L, 1.14L, 1L},
    {0.15315490030516e+1L, 0L, 2L, 20L, 300L, 1.17L, 1L},
    {-0.27380447449783e-2L, 0L, 3L, 20L, 225L, 1.11L, 1L},
};
}  // namespace
std::span<const TPowerTerm> ArgonPowerTerms() { return kArgonPower; }
std::span<const TGaussianTerm> ArgonGaussianTerms() { return kArgonGaussian; }
const THelmholtzResidual& ArgonResidual() {
  static const THelmholtzResidual residual(kArgonPower, kArgonGaussian);
  return residual;
}

// ---- Oxygen ----
// R. Schmidt and W. Wagner, Fluid Phase Equilib. 19, 175 (1985), coefficients of the residual part (32 term
// s)
namespace {
constexpr TPowerTerm kOxygenPower[32] = {
    {0.3983768749L, 0L, 1L, 0},
    {-1.846157454L, 1.5L, 1L, 0},
    {0.4183473197L, 2.5L, 1L, 0},
    {0.02370620711L, -0.5L, 2L, 0},
    {0.09771730573L, 1.5L, 2L, 0},
    {0.03017891294L, 2L, 2L, 0},
    {0.02273353212L, 0L, 3L, 0},
    {0.01357254086L, 1L, 3L, 0},
    {-0.04052698943L, 2.5L, 3L, 0},
    {0.0005454628515L, 0L, 6L, 0},
    {0.0005113182277L, 2L, 7L, 0},
    {2.953466883e-07L, 5L, 7L, 0},
    {-8.687645072e-05L, 2L, 8L, 0},
    {-0.2127082589L, 5L, 1L, 2},
    {0.08735941958L, 6L, 1L, 2},
    {0.127550919L, 3.5L, 2L, 2},
    {-0.09067701064L, 5.5L, 2L, 2},
    {-0.03540084206L, 3L, 3L, 2},
    {-0.03623278059L, 7L, 3L, 2},
    {0.0132769929L, 6L, 5L, 2},
    {-0.0003254111865L, 8.5L, 6L, 2},
    {-0.008313582932L, 4L, 7L, 2},
    {0.002124570559L, 6.5L, 8L, 2},
    {-0.0008325206232L, 5.5L, 10L, 2},
    {-2.626173276e-05L, 22L, 2L, 4},
    {0.002599581482L, 11L, 3L, 4},
    {0.009984649663L, 18L, 3L, 4},
    {0.002199923153L, 11L, 4L, 4},
    {-0.02591350486L, 23L, 4L, 4},
    {-0.1259630848L, 17L, 5L, 4},
    {0.1478355637L, 18L, 5L, 4},
    {-0.01011251078L, 23L, 5L, 4},
};
}  // namespace
std::span<const TPowerTerm> OxygenPowerTerms() { return kOxygenPower; }
const THelmholtzResidual& OxygenResidual() {
  static const THelmholtzResidual residual(kOxygenPower);
  return residual;
}

// ---- Ethane ----
// D. G. Friend, H. Ingham and J. F. Ely, J. Phys. Chem. Ref. Data 20, 275 (1991), coefficients of the resid
// ual part (32 terms)
namespace {
constexpr TPowerTerm kEthanePower[32] = {
    {0.4621543056L, 0L, 1L, 0},
    {-1.9236936387L, 1.5L, 1L, 0},
    {0.39878604003L, 2.5L, 1L, 0},
    {0.016054532372L, -0.5L, 2L, 0},
    {0.12895242219L, 1.5L, 2L, 0},
    {0.035458320491L, 2L, 2L, 0},
    {0.03492784454L, 0L, 3L, 0},
    {-0.01130618338L, 1L, 3L, 0},
    {-0.039809032779L, 2.5L, 3L, 0},
    {0.00083031936834L, 0L, 6L, 0},
    {0.00045921575183L, 2L, 7L, 0},
    {1.7530287917e-07L, 5L, 7L, 0},
    {-7.0919516126e-05L, 2L, 8L, 0},
    {-0.23436162249L, 5L, 1L, 2},
    {0.084574697645L, 6L, 1L, 2},
    {0.1486105201L, 3.5L, 2L, 2},
    {-0.10016857867L, 5.5L, 2L, 2},
    {-0.059264824388L, 3L, 3L, 2},
    {-0.041263514217L, 7L, 3L, 2},
    {0.021855161869L, 6L, 5L, 2},
    {-7.4552720958e-05L, 8.5L, 6L, 2},
    {-0.0098859085572L, 4L, 7L, 2},
    {0.0010208416499L, 6.5L, 8L, 2},
    {-0.00052189655847L, 5.5L, 10L, 2},
    {9.859216203e-05L, 22L, 2L, 4},
    {0.046865140856L, 11L, 3L, 4},
    {-0.019558011646L, 18L, 3L, 4},
    {-0.046557161651L, 11L, 4L, 4},
    {0.0032877905376L, 23L, 4L, 4},
    {0.13572090185L, 17L, 5L, 4},
    {-0.10846471455L, 18L, 5L, 4},
    {-0.0067502836903L, 23L, 5L, 4},
};
}  // namespace
std::span<const TPowerTerm> EthanePowerTerms() { return kEthanePower; }
const THelmholtzResidual& EthaneResidual() {
  static const THelmholtzResidual residual(kEthanePower);
  return residual;
}

// ---- Air ----
// E. W. Lemmon, R. T Jacobsen, S. G. Penoncello and D. G. Friend, J. Phys. Chem. Ref. Data 29, 331 (2000),
// coefficients and exponents of the residual part of the equation for air
namespace {
constexpr TPowerTerm kAirPower[19] = {
    {0.118160747229L, 0L, 1L, 0},
    {0.713116392079L, 0.33L, 1L, 0},
    {-1.61824192067L, 1.01L, 1L, 0},
    {0.0714140178971L, 0L, 2L, 0},
    {-0.0865421396646L, 0L, 3L, 0},
    {0.134211176704L, 0.15L, 3L, 0},
    {0.0112626704218L, 0L, 4L, 0},
    {-0.0420533228842L, 0.2L, 4L, 0},
    {0.0349008431982L, 0.35L, 4L, 0},
    {0.000164957183186L, 1.35L, 6L, 0},
    {-0.101365037912L, 1.6L, 1L, 1},
    {-0.17381369097L, 0.8L, 3L, 1},
    {-0.0472103183731L, 0.95L, 5L, 1},
    {-0.0122523554253L, 1.25L, 6L, 1},
    {-0.146629609713L, 3.6L, 1L, 2},
    {-0.0316055879821L, 6L, 3L, 2},
    {0.000233594806142L, 3.25L, 11L, 2},
    {0.0148287891978L, 3.5L, 1L, 3},
    {-0.00938782884667L, 15L, 3L, 3},
};
}  // namespace
std::span<const TPowerTerm> AirPowerTerms() { return kAirPower; }
const THelmholtzResidual& AirResidual() {
  static const THelmholtzResidual residual(kAirPower);
  return residual;
}

// ---- R134a ----
// R. Tillner-Roth and H. D. Baehr, J. Phys. Chem. Ref. Data 23, 657 (1994), table of coefficients and expon
// ents of the residual part
namespace {
constexpr TPowerTerm kR134aPower[21] = {
    {0.05586817L, -0.5L, 2L, 0},
    {0.498223L, 0L, 1L, 0},
    {0.02458698L, 0L, 3L, 0},
    {0.0008570145L, 0L, 6L, 0},
    {0.0004788584L, 1.5L, 6L, 0},
    {-1.800808L, 1.5L, 1L, 0},
    {0.2671641L, 2L, 1L, 0},
    {-0.04781652L, 2L, 2L, 0},
    {0.01423987L, 1L, 5L, 1},
    {0.3324062L, 3L, 2L, 1},
    {-0.007485907L, 5L, 2L, 1},
    {0.0001017263L, 1L, 4L, 2},
    {-0.5184567L, 5L, 1L, 2},
    {-0.08692288L, 5L, 4L, 2},
    {0.2057144L, 6L, 1L, 2},
    {-0.005000457L, 10L, 2L, 2},
    {0.0004603262L, 10L, 4L, 2},
    {-0.003497836L, 10L, 1L, 3},
    {0.006995038L, 18L, 5L, 3},
    {-0.01452184L, 22L, 3L, 3},
    {-0.0001285458L, 50L, 10L, 4},
};
}  // namespace
std::span<const TPowerTerm> R134aPowerTerms() { return kR134aPower; }
const THelmholtzResidual& R134aResidual() {
  static const THelmholtzResidual residual(kR134aPower);
  return residual;
}

// ---- R22 ----
// W. Wagner, V. Marx and A. Pruss, Int. J. Refrig. 16, 373 (1993), coefficients and exponents of the residu
// al part (the 22-term equation the Part's telling rows identify; the Part names Kamei, Beyerlein and Jacob
// sen (1995), whose equation has 35 terms)
namespace {
constexpr TPowerTerm kR22Power[22] = {
    {0.2959920181L, 0L, 1L, 0},
    {-1.151392173L, 1.5L, 1L, 0},
    {0.5259746924L, 0L, 2L, 0},
    {-0.6644393736L, 0.5L, 2L, 0},
    {0.1723481086L, 1.5L, 2L, 0},
    {-0.0001158525163L, 3L, 5L, 0},
    {0.0003803104348L, 0L, 7L, 0},
    {4.119291557e-06L, 2.5L, 8L, 0},
    {-0.2267374456L, 2.5L, 1L, 1},
    {0.01433024764L, 3.5L, 3L, 1},
    {-0.1392978451L, 1.5L, 4L, 1},
    {-0.1172221416L, -0.5L, 5L, 1},
    {0.2003394173L, 0L, 5L, 1},
    {-0.2097857448L, 4L, 1L, 2},
    {0.01284497611L, 6L, 1L, 2},
    {0.001724693488L, 4L, 9L, 2},
    {-0.0005663447308L, 2L, 10L, 2},
    {1.485459957e-05L, 2L, 12L, 2},
    {-0.0005691734346L, 12L, 1L, 3},
    {0.008341057068L, 15L, 3L, 3},
    {-0.02526287501L, 18L, 3L, 3},
    {0.001185506149L, 36L, 6L, 4},
};
}  // namespace
std::span<const TPowerTerm> R22PowerTerms() { return kR22Power; }
const THelmholtzResidual& R22Residual() {
  static const THelmholtzResidual residual(kR22Power);
  return residual;
}

// ---- R32 ----
// R. Tillner-Roth and A. Yokozeki, J. Phys. Chem. Ref. Data 26, 1273 (1997), coefficients and exponents of
// the residual part
namespace {
constexpr TPowerTerm kR32Power[19] = {
    {1.046634L, 0.25L, 1L, 0},
    {-0.5451165L, 1L, 2L, 0},
    {-0.002448595L, -0.25L, 5L, 0},
    {-0.04877002L, -1L, 1L, 0},
    {0.03520158L, 2L, 1L, 0},
    {0.00162275L, 2L, 3L, 0},
    {2.377225e-05L, 0.75L, 8L, 0},
    {0.029149L, 0.25L, 4L, 0},
    {0.003386203L, 18L, 4L, 4},
    {-0.004202444L, 26L, 4L, 3},
    {0.0004782025L, -1L, 8L, 1},
    {-0.005504323L, 25L, 3L, 4},
    {-0.02418396L, 1.75L, 5L, 1},
    {0.4209034L, 4L, 1L, 2},
    {-0.4616537L, 5L, 1L, 2},
    {-1.200513L, 1L, 3L, 1},
    {-2.59155L, 1.5L, 1L, 1},
    {-1.400145L, 1L, 2L, 1},
    {0.8263017L, 0.5L, 3L, 1},
};
}  // namespace
std::span<const TPowerTerm> R32PowerTerms() { return kR32Power; }
const THelmholtzResidual& R32Residual() {
  static const THelmholtzResidual residual(kR32Power);
  return residual;
}

// ---- R152a ----
// Y. Kim, C. Borgnakke and R. E. Sonntag, Int. J. Energy Res. 21, 575 (1997), coefficients and exponents of
// the residual part (26 terms, real t and d); identified by the Part's eight telling rows
namespace {
constexpr TPowerTerm kR152aPower[26] = {
    {3.27282477979913L, 1L, 1L, 0},
    {-5.25887189160385L, 1.5L, 1L, 0},
    {0.84995106715852L, 3L, 1L, 0},
    {-0.326056649432851L, 5L, 1L, 0},
    {0.147973856820353L, 0.5L, 2L, 0},
    {0.00463200609308586L, 1L, 5L, 0},
    {-0.018469303542179L, 8L, 1.9L, 1},
    {-0.529265795606284L, 1.4L, 2.2L, 1},
    {1.39788588805247L, 3.1L, 2.2L, 1},
    {-0.826528289800619L, 5L, 2.5L, 1},
    {0.603238985406408L, 5.5L, 3L, 1},
    {1.84020254678691e-10L, 25.5L, 3.3L, 1},
    {0.019800063369089L, 5.2L, 4.4L, 1},
    {0.0385227997762326L, 3.3L, 4.9L, 1},
    {-0.0354915684935072L, 3.5L, 5.3L, 1},
    {-0.000146266261800962L, 6.7L, 6.6L, 1},
    {3.85244461907819e-05L, 5.3L, 9.7L, 1},
    {-9.30695615881793e-08L, 5.7L, 13.1L, 1},
    {0.0079244330574841L, 6.4L, 4.6L, 2},
    {-0.0117773096693244L, 30L, 4L, 3},
    {0.0078085666143288L, 28.4L, 5.2L, 3},
    {-0.00335895387327679L, 8.2L, 5.3L, 3},
    {-9.05744836093298e-05L, 5.9L, 13.3L, 3},
    {0.00034863054677375L, 20.3L, 11.9L, 5},
    {0.0167579895771929L, 27.1L, 4.1L, 6},
    {-0.0159255383659542L, 29.3L, 4.1L, 6},
};
}  // namespace
std::span<const TPowerTerm> R152aPowerTerms() { return kR152aPower; }
const THelmholtzResidual& R152aResidual() {
  static const THelmholtzResidual residual(kR152aPower);
  return residual;
}

// ---- R123 ----
// B. A. Younglove and M. O. McLinden, J. Phys. Chem. Ref. Data 23, 731 (1994), MBWR coefficients for R123,
// converted
namespace {
constexpr TPowerTerm kR123Power[34] = {
    {-0.284379404662562L, 0L, 1L, 0},
    {5.93928054372902L, 0.5L, 1L, 0},
    {-9.36560301304050L, 1L, 1L, 0},
    {4.16660754425899L, 2L, 1L, 0},
    {-1.74023276558146L, 3L, 1L, 0},
    {0.177019872014333L, 0L, 2L, 0},
    {-1.54721663110924L, 1L, 2L, 0},
    {1.61820465103256L, 2L, 2L, 0},
    {2.88903474953740L, 3L, 2L, 0},
    {-0.118493841270843L, 0L, 3L, 0},
    {1.30952229201772L, 1L, 3L, 0},
    {-1.17308070559445L, 2L, 3L, 0},
    {-0.128125083672752L, 1L, 4L, 0},
    {-0.0786087017265844L, 2L, 5L, 0},
    {-0.0816000114969171L, 3L, 5L, 0},
    {0.0536450751108594L, 2L, 6L, 0},
    {-0.00680077763485151L, 2L, 7L, 0},
    {0.00701263619777714L, 3L, 7L, 0},
    {-0.000901761717743157L, 3L, 8L, 0},
    {7.98923373958765L, 3L, 2L, 2},
    {-0.547971800037211L, 4L, 2L, 2},
    {-0.0206816385867639L, 5L, 2L, 2},
    {2.49142530885063L, 3L, 4L, 2},
    {-0.273985900018606L, 4L, 4L, 2},
    {0.236001674976406L, 5L, 4L, 2},
    {0.540527774258638L, 3L, 6L, 2},
    {-0.0600457293728256L, 4L, 6L, 2},
    {0.0786672249921353L, 5L, 6L, 2},
    {0.0708085173544842L, 3L, 8L, 2},
    {-0.0150114323432064L, 4L, 8L, 2},
    {0.00182204991712588L, 5L, 8L, 2},
    {0.00314978217555371L, 3L, 10L, 2},
    {0.00784454683171081L, 4L, 10L, 2},
    {0.000364409983425175L, 5L, 10L, 2},
};
constexpr TExpMinusOneTerm kR123ExpMinusOne[3] = {
    {10.0242592746039L, 3L},
    {0.280607771367089L, 4L},
    {-0.0206816385867639L, 5L},
};
}  // namespace
std::span<const TPowerTerm> R123PowerTerms() { return kR123Power; }
std::span<const TExpMinusOneTerm> R123ExpMinusOneTerms() { return kR123ExpMinusOne; }
const THelmholtzResidual& R123Residual() {
  static const THelmholtzResidual residual(kR123Power, {}, {}, kR123ExpMinusOne);
  return residual;
}

// ---- R23 ----
// S. G. Penoncello, Z. Shan and R. T Jacobsen, ASHRAE Trans. 106(1), 739 (2000), coefficients and exponents
// of the residual part (27 terms); identified by the Part's seven telling rows
namespace {
constexpr TPowerTerm kR23Power[27] = {
    {0.350093635099L, -0.14L, 1L, 0},
    {-1.31185838025L, 1.49L, 1L, 0},
    {-0.254118065769L, 2.41L, 1L, 0},
    {0.104275296122L, 0.05L, 2L, 0},
    {-0.205326997924L, 1.59L, 2L, 0},
    {0.25604099375L, 2.04L, 2L, 0},
    {0.0118078220087L, -0.27L, 3L, 0},
    {0.000532850915621L, 2.76L, 4L, 0},
    {0.000956700157221L, -0.06L, 6L, 0},
    {-1.18990410423e-06L, 3.25L, 8L, 0},
    {-0.180609172794L, 5.36L, 1L, 2},
    {0.138077199166L, 5.28L, 2L, 2},
    {0.0507828500811L, 4.23L, 2L, 2},
    {0.0439772083175L, 3.35L, 3L, 2},
    {-0.0723557234469L, 6.93L, 3L, 2},
    {0.00256500006055L, 8.48L, 6L, 2},
    {0.0263213487134L, 6.01L, 6L, 2},
    {0.0139266509424L, 3.34L, 7L, 2},
    {-0.0105325247813L, 7.1L, 7L, 2},
    {0.001364756715L, 5.46L, 10L, 2},
    {-0.00592653649931L, 16.06L, 2L, 4},
    {-0.0644925101471L, 19.37L, 3L, 4},
    {-0.022763518671L, 10.81L, 4L, 4},
    {0.122367812706L, 22.79L, 4L, 4},
    {0.0318153208563L, 34.95L, 5L, 4},
    {0.0146725272055L, 9.94L, 5L, 4},
    {-0.0923639585566L, 29.16L, 5L, 4},
};
}  // namespace
std::span<const TPowerTerm> R23PowerTerms() { return kR23Power; }
const THelmholtzResidual& R23Residual() {
  static const THelmholtzResidual residual(kR23Power);
  return residual;
}

// ---- R125 ----
// H. Sunaga, R. Tillner-Roth, H. Sato and K. Watanabe, Int. J. Thermophys. 19, 1623 (1998), coefficients an
// d exponents of the residual part
namespace {
constexpr TPowerTerm kR125Power[18] = {
    {0.1243922L, -0.5L, 1L, 0},
    {0.27922179L, 0L, 2L, 0},
    {-1.1822597L, 1.5L, 2L, 0},
    {0.23616512L, 1.5L, 3L, 0},
    {-0.01157181L, 3L, 2L, 0},
    {1.225177L, 0.5L, 1L, 1},
    {-2.147964L, 1L, 1L, 1},
    {-0.298138L, 3L, 1L, 1},
    {0.3391211L, 2.75L, 3L, 1},
    {-0.0006322995L, 2L, 8L, 1},
    {0.0001271747L, -1L, 10L, 1},
    {5.026962e-06L, 1.25L, 12L, 1},
    {-0.1667058L, 4L, 1L, 2},
    {-0.0733275L, 4L, 2L, 2},
    {-0.0637878L, 3L, 4L, 2},
    {6.83311e-06L, 0.25L, 15L, 2},
    {-0.01995426L, 23L, 3L, 3},
    {0.01260026L, 14L, 4L, 3},
};
}  // namespace
std::span<const TPowerTerm> R125PowerTerms() { return kR125Power; }
const THelmholtzResidual& R125Residual() {
  static const THelmholtzResidual residual(kR125Power);
  return residual;
}

}  // namespace qor::helmholtz
