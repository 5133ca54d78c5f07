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
// D. Baehr and R. Tillner-Roth, Thermodynamic Properties of Environmentally Acceptable Refrigerants,
// Springer 1995), coefficients of the residual part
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
// U. Setzmann and W. Wagner, J. Phys. Chem. Ref. Data 20, 1061 (1991), coefficient table of the residual
// part, terms 1-36
// U. Setzmann and W. Wagner, J. Phys. Chem. Ref. Data 20, 1061 (1991), coefficient table of the residual
// part, terms 37-40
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
// R. T Jacobsen, R. B. Stewart and M. Jahangiri, J. Phys. Chem. Ref. Data 15, 735 (1986), coefficients of
// the fundamental equation (residual part, 28 terms)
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
// Ch. Tegeler, R. Span and W. Wagner, J. Phys. Chem. Ref. Data 28, 779 (1999), coefficient table of the
// residual part (printed to 14 digits), terms 1-37
// Ch. Tegeler, R. Span and W. Wagner, J. Phys. Chem. Ref. Data 28, 779 (1999), coefficient table of the
// residual part (printed to 14 digits), terms 38-41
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
// R. Schmidt and W. Wagner, Fluid Phase Equilib. 19, 175 (1985), coefficients of the residual part (32
// terms)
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
// D. G. Friend, H. Ingham and J. F. Ely, J. Phys. Chem. Ref. Data 20, 275 (1991), coefficients of the
// residual part (32 terms)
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
// R. Tillner-Roth and H. D. Baehr, J. Phys. Chem. Ref. Data 23, 657 (1994), table of coefficients and
// exponents of the residual part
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
// W. Wagner, V. Marx and A. Pruss, Int. J. Refrig. 16, 373 (1993), coefficients and exponents of the
// residual part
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
// the residual part (26 terms, real t and d)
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
// of the residual part (27 terms)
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
// H. Sunaga, R. Tillner-Roth, H. Sato and K. Watanabe, Int. J. Thermophys. 19, 1623 (1998), coefficients
// and exponents of the residual part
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

// ---- Neon ----
// R. S. Katti, R. T Jacobsen, R. B. Stewart and M. Jahangiri, Adv. Cryog. Eng. 31, 1189 (1986),
// coefficients of the residual part
namespace {
constexpr TPowerTerm kNeonPower[29] = {
    {3.532653449L, 0.5L, 1L, 0},
    {-4.513954384L, 0.75L, 1L, 0},
    {-0.1524027959L, 3.5L, 1L, 0},
    {2.188568609L, 0.5L, 2L, 0},
    {-7.44299997L, 0.75L, 2L, 0},
    {7.755627402L, 1L, 2L, 0},
    {-3.122553128L, 1.5L, 2L, 0},
    {1.014206899L, 2.5L, 2L, 0},
    {-0.05289214086L, 0.25L, 3L, 0},
    {0.1566849239L, 0.5L, 3L, 0},
    {-0.222852705L, 2.5L, 3L, 0},
    {-0.01410150942L, 1L, 4L, 0},
    {0.07036229719L, 3L, 4L, 0},
    {-0.05882048367L, 4L, 4L, 0},
    {0.01571172741L, 5L, 4L, 0},
    {0.001292202769L, 1L, 6L, 0},
    {0.0007902035603L, 5L, 6L, 0},
    {-0.0003794403616L, 6L, 6L, 0},
    {0.04652799333L, 4L, 1L, 3},
    {0.04524001818L, 1L, 2L, 2},
    {-0.2383421991L, 5L, 2L, 2},
    {0.00629359013L, 8L, 2L, 4},
    {-0.001272313644L, 12L, 2L, 6},
    {-1.75235256e-07L, 32L, 2L, 6},
    {0.007188419232L, 10L, 4L, 2},
    {-0.05403006914L, 6L, 8L, 2},
    {0.07578222187L, 7L, 8L, 2},
    {-0.03808588254L, 8L, 8L, 2},
    {0.006034022431L, 9L, 8L, 2},
};
}  // namespace
std::span<const TPowerTerm> NeonPowerTerms() { return kNeonPower; }
const THelmholtzResidual& NeonResidual() {
  static const THelmholtzResidual residual(kNeonPower);
  return residual;
}

// ---- Ethylene ----
// M. Jahangiri, R. T Jacobsen, R. B. Stewart and R. D. McCarty, J. Phys. Chem. Ref. Data 15, 593 (1986),
// coefficients of the residual part
namespace {
constexpr TPowerTerm kEthylenePower[41] = {
    {3.248937034L, 0.5L, 1L, 0},
    {-10.17278862L, 1L, 1L, 0},
    {7.386604053L, 1.25L, 1L, 0},
    {-1.568916359L, 1.75L, 1L, 0},
    {-0.08884514287L, 4L, 1L, 0},
    {0.06021068143L, 2L, 2L, 0},
    {0.1078324588L, 4L, 2L, 0},
    {-0.02004025211L, 5L, 2L, 0},
    {0.001950491412L, 6L, 2L, 0},
    {0.06718006403L, 0.25L, 3L, 0},
    {-0.04200451469L, 3L, 3L, 0},
    {-0.001620507626L, 0.25L, 4L, 0},
    {0.0005555156795L, 0.5L, 6L, 0},
    {0.0007583671146L, 2.5L, 6L, 0},
    {-0.0002878544021L, 3L, 6L, 0},
    {0.06258987063L, 0.5L, 1L, 3},
    {-0.0641843116L, 1L, 1L, 3},
    {-0.1368693752L, 0.5L, 2L, 2},
    {0.517920766L, 2L, 2L, 2},
    {-0.3026331319L, 4L, 2L, 2},
    {0.7757213872L, 3L, 2L, 4},
    {-2.639890864L, 4L, 2L, 4},
    {2.927563554L, 5L, 2L, 4},
    {-1.066267599L, 6L, 2L, 4},
    {-0.0538047154L, 2L, 2L, 6},
    {0.127792108L, 3L, 2L, 6},
    {-0.0745015231L, 4L, 2L, 6},
    {-0.01624304356L, 1.5L, 3L, 3},
    {0.1476032429L, 0.5L, 4L, 2},
    {-0.2003910489L, 1.5L, 4L, 2},
    {0.2926905618L, 4L, 4L, 2},
    {-0.1389040901L, 5L, 4L, 2},
    {5.913513541L, 1L, 4L, 4},
    {-38.0037013L, 2L, 4L, 4},
    {96.9194057L, 3L, 4L, 4},
    {-122.6256839L, 4L, 4L, 4},
    {77.02379476L, 5L, 4L, 4},
    {-19.22684672L, 6L, 4L, 4},
    {-0.003800045701L, 0.5L, 8L, 2},
    {0.01118003813L, 1L, 8L, 2},
    {0.002945841426L, 5L, 8L, 2},
};
}  // namespace
std::span<const TPowerTerm> EthylenePowerTerms() { return kEthylenePower; }
const THelmholtzResidual& EthyleneResidual() {
  static const THelmholtzResidual residual(kEthylenePower);
  return residual;
}

// ---- nPentane ----
// R. Span and W. Wagner, Int. J. Thermophys. 24, 41 (2003), n-pentane (technical equation, coefficients
// printed to 8 digits); the 14-digit values are those of the same equation as carried in O. Kunz and W.
// Wagner, J. Chem. Eng. Data 57, 3032 (2012)
namespace {
constexpr TPowerTerm knPentanePower[12] = {
    {1.0968643098001L, 0.25L, 1L, 0},
    {-2.9988888298061L, 1.125L, 1L, 0},
    {0.99516886799212L, 1.5L, 1L, 0},
    {-0.16170708558539L, 1.375L, 2L, 0},
    {0.11334460072775L, 0.25L, 3L, 0},
    {0.00026760595150748L, 0.875L, 7L, 0},
    {0.40979881986931L, 0.625L, 2L, 1},
    {-0.040876423083075L, 1.75L, 5L, 1},
    {-0.38169482469447L, 3.625L, 1L, 2},
    {-0.10931956843993L, 3.625L, 4L, 2},
    {-0.03207322332799L, 14.5L, 3L, 3},
    {0.016877016216975L, 12L, 4L, 3},
};
}  // namespace
std::span<const TPowerTerm> nPentanePowerTerms() { return knPentanePower; }
const THelmholtzResidual& nPentaneResidual() {
  static const THelmholtzResidual residual(knPentanePower);
  return residual;
}

// ---- Cyclohexane ----
// S. G. Penoncello, A. R. H. Goodwin and R. T Jacobsen, Int. J. Thermophys. 16, 519 (1995), coefficients of
// the residual part
namespace {
constexpr TPowerTerm kCyclohexanePower[26] = {
    {0.8425412659L, 0L, 1L, 0},
    {-3.138388327L, 1.5L, 1L, 0},
    {1.679072631L, 2.5L, 1L, 0},
    {-0.153819249L, 1.5L, 2L, 0},
    {0.1984911143L, 1L, 3L, 0},
    {-0.144532594L, 2.5L, 3L, 0},
    {0.0003746346428L, 2L, 7L, 0},
    {-0.6427428062L, 5L, 1L, 2},
    {0.2280757615L, 6L, 1L, 2},
    {-1.868116802L, 5.5L, 2L, 2},
    {-1.028243711L, 3L, 3L, 2},
    {0.5821457418L, 7L, 3L, 2},
    {-0.255891152L, 6L, 5L, 2},
    {0.01276844113L, 6.5L, 8L, 2},
    {-0.005158613166L, 5.5L, 10L, 2},
    {0.06334794755L, 11L, 3L, 4},
    {-0.06014686589L, 11L, 4L, 4},
    {0.0001861479616L, 0.5L, 6L, 0},
    {0.0001745721652L, 3L, 6L, 0},
    {0.4439056828L, 0.5L, 1L, 3},
    {-0.6264920642L, 1L, 1L, 3},
    {2.132589969L, 4L, 2L, 2},
    {-0.003620300991L, 4L, 2L, 6},
    {0.2534453992L, 1.5L, 4L, 2},
    {0.01669144715L, 2L, 4L, 4},
    {0.003985052291L, 0.5L, 8L, 2},
};
}  // namespace
std::span<const TPowerTerm> CyclohexanePowerTerms() { return kCyclohexanePower; }
const THelmholtzResidual& CyclohexaneResidual() {
  static const THelmholtzResidual residual(kCyclohexanePower);
  return residual;
}

// ---- Methanol ----
// K. M. de Reuck and R. J. B. Craven, Methanol, International Thermodynamic Tables of the Fluid State 12,
// IUPAC, Blackwell, London (1993), coefficients of the fundamental equation, terms 1-17
// K. M. de Reuck and R. J. B. Craven (1993), as above, terms 18-36
namespace {
constexpr TPowerTerm kMethanolPower[36] = {
    {-2.80062505988L, 0L, 1L, 0},
    {12.5636372418L, 1L, 1L, 0},
    {-13.0310563173L, 2L, 1L, 0},
    {3.2659313406L, 3L, 1L, 0},
    {-4.11425343805L, 1L, 2L, 0},
    {3.46397741254L, 2L, 2L, 0},
    {-0.083644396759L, 3L, 2L, 0},
    {-0.369240098923L, 4L, 2L, 0},
    {0.00313180842152L, 6L, 2L, 0},
    {0.603201474111L, 0L, 3L, 0},
    {-0.231158593638L, 3L, 3L, 0},
    {0.106114844945L, 4L, 3L, 0},
    {-0.0792228164995L, 0L, 4L, 0},
    {-4.22419150975e-05L, 7L, 4L, 0},
    {0.00758196739214L, 1L, 5L, 0},
    {-2.44617434701e-05L, 6L, 6L, 0},
    {1.15080328802e-06L, 7L, 7L, 0},
    {-12.5099747447L, 1L, 1L, 2, 1.0173351022305234938001L},
    {27.0392835391L, 2L, 1L, 2, 1.0173351022305234938001L},
    {-21.2070717086L, 3L, 1L, 2, 1.0173351022305234938001L},
    {6.3279947227L, 4L, 1L, 2, 1.0173351022305234938001L},
    {14.3687921636L, 1L, 2L, 2, 1.0173351022305234938001L},
    {-28.7450766617L, 2L, 2L, 2, 1.0173351022305234938001L},
    {18.5397216068L, 3L, 2L, 2, 1.0173351022305234938001L},
    {-3.88720372879L, 5L, 2L, 2, 1.0173351022305234938001L},
    {-4.16602487963L, 1L, 3L, 2, 1.0173351022305234938001L},
    {5.29665875982L, 2L, 4L, 2, 1.0173351022305234938001L},
    {0.509360272812L, 1L, 5L, 2, 1.0173351022305234938001L},
    {-3.30257604839L, 2L, 5L, 2, 1.0173351022305234938001L},
    {-0.311045210826L, 4L, 5L, 2, 1.0173351022305234938001L},
    {0.273460830583L, 5L, 5L, 2, 1.0173351022305234938001L},
    {0.518916583979L, 2L, 6L, 2, 1.0173351022305234938001L},
    {-0.00227570803104L, 5L, 9L, 2, 1.0173351022305234938001L},
    {0.0211658196182L, 9L, 6L, 4, 1.0349707102303896882101L},
    {-0.0114335123221L, 14L, 6L, 4, 1.0349707102303896882101L},
    {0.00249860798459L, 19L, 4L, 6, 1.0529120332978310010581L},
};
}  // namespace
std::span<const TPowerTerm> MethanolPowerTerms() { return kMethanolPower; }
const THelmholtzResidual& MethanolResidual() {
  static const THelmholtzResidual residual(kMethanolPower);
  return residual;
}

// ---- Isopentane ----
// A. Polt, B. Platzer and G. Maurer, Chem. Tech. (Leipzig) 44, 216 (1992), Bender-equation coefficients for
// isopentane
namespace {
constexpr TPowerTerm kIsopentanePower[22] = {
    {-1.43819012123L, 3L, 0L, 0},
    {1.38298276836L, 4L, 0L, 0},
    {-0.203328695121L, 5L, 0L, 0},
    {0.619304204378L, 0L, 1L, 0},
    {-3.11353942178L, 1L, 1L, 0},
    {3.16914412369L, 2L, 1L, 0},
    {-2.18812895934L, 3L, 1L, 0},
    {0.211230723299L, 4L, 1L, 0},
    {0.765790344231L, 0L, 2L, 0},
    {-0.851773312153L, 1L, 2L, 0},
    {0.706192861166L, 2L, 2L, 0},
    {-0.165802139239L, 0L, 3L, 0},
    {0.078135654275L, 1L, 3L, 0},
    {0.106516957202L, 0L, 4L, 0},
    {-0.205642736936L, 1L, 4L, 0},
    {0.0360787537633L, 1L, 5L, 0},
    {1.43819012123L, 3L, 0L, 2, 1.002528L},
    {-1.38298276836L, 4L, 0L, 2, 1.002528L},
    {0.203328695121L, 5L, 0L, 2, 1.002528L},
    {-2.13463476736L, 3L, 2L, 2, 1.002528L},
    {5.47491842897L, 4L, 2L, 2, 1.002528L},
    {-3.35666356499L, 5L, 2L, 2, 1.002528L},
};
}  // namespace
std::span<const TPowerTerm> IsopentanePowerTerms() { return kIsopentanePower; }
const THelmholtzResidual& IsopentaneResidual() {
  static const THelmholtzResidual residual(kIsopentanePower);
  return residual;
}

// ---- RC318 ----
// B. Platzer, A. Polt and G. Maurer, Thermophysical Properties of Refrigerants, Springer, Berlin (1990),
// Bender-equation coefficients for RC318
namespace {
constexpr TPowerTerm kRC318Power[22] = {
    {-1.04729119796L, 3L, 0L, 0},
    {1.38034128822L, 4L, 0L, 0},
    {-0.333625769594L, 5L, 0L, 0},
    {1.09415569278L, 0L, 1L, 0},
    {-2.68265237178L, 1L, 1L, 0},
    {1.73403063905L, 2L, 1L, 0},
    {-1.63611246876L, 3L, 1L, 0},
    {0.304834499143L, 4L, 1L, 0},
    {0.102771551787L, 0L, 2L, 0},
    {-0.0232367895587L, 1L, 2L, 0},
    {0.166151957803L, 2L, 2L, 0},
    {-0.0250103914479L, 0L, 3L, 0},
    {0.0935680977639L, 1L, 3L, 0},
    {0.0431929127445L, 0L, 4L, 0},
    {-0.133439845861L, 1L, 4L, 0},
    {0.0255416632165L, 1L, 5L, 0},
    {1.04729119796L, 3L, 0L, 2, 0.99943992L},
    {-1.38034128822L, 4L, 0L, 2, 0.99943992L},
    {0.333625769594L, 5L, 0L, 2, 0.99943992L},
    {-0.510485781618L, 3L, 2L, 2, 0.99943992L},
    {1.81840728111L, 4L, 2L, 2, 0.99943992L},
    {-1.3853089397L, 5L, 2L, 2, 0.99943992L},
};
}  // namespace
std::span<const TPowerTerm> RC318PowerTerms() { return kRC318Power; }
const THelmholtzResidual& RC318Residual() {
  static const THelmholtzResidual residual(kRC318Power);
  return residual;
}

// ---- Propylene ----
// S. Angus, B. Armstrong and K. M. de Reuck, Propylene (Propene), International Thermodynamic Tables of the
// Fluid State 7, IUPAC Chemical Data Series 25, Pergamon, Oxford (1980), coefficients of the equation of
// state
namespace {
constexpr TPowerTerm kPropylenePower[26] = {
    {0.18624829L, 1L, 1L, 0},
    {-1.292611017L, 2L, 1L, 0},
    {-0.05410160974L, 3L, 1L, 0},
    {0.5069017035L, 0L, 2L, 0},
    {-1.0606146125L, 1L, 2L, 0},
    {0.763136083L, 2L, 2L, 0},
    {-0.0850733053L, 2L, 3L, 0},
    {0.438262575L, 3L, 3L, 0},
    {0.02316495716L, 0L, 4L, 0},
    {0.025503741325L, 1L, 4L, 0},
    {-0.57327581L, 3L, 4L, 0},
    {-0.01141334722L, -1L, 4L, 0},
    {0.2502895522L, 3L, 5L, 0},
    {-0.0468392547833L, 3L, 6L, 0},
    {0.00325228355714L, 3L, 7L, 0},
    {-0.63192268146L, 3L, 2L, 2},
    {-0.102655250604L, 4L, 2L, 2},
    {-0.11049992895L, 5L, 2L, 2},
    {-0.31596134073L, 3L, 4L, 2},
    {-0.051327625302L, 4L, 4L, 2},
    {-0.04918627871L, 3L, 6L, 2},
    {-0.017109208434L, 4L, 6L, 2},
    {-0.01492467645L, 3L, 8L, 2},
    {-0.0042773021085L, 4L, 8L, 2},
    {-0.0008554604217L, 4L, 10L, 2},
    {-0.00014257673695L, 4L, 12L, 2},
};
constexpr TExpMinusOneTerm kPropyleneExpMinusOne[3] = {
    {-0.63192268146L, 3L},
    {-0.102655250604L, 4L},
    {0.0070798923L, 5L},
};
}  // namespace
std::span<const TPowerTerm> PropylenePowerTerms() { return kPropylenePower; }
std::span<const TExpMinusOneTerm> PropyleneExpMinusOneTerms() { return kPropyleneExpMinusOne; }
const THelmholtzResidual& PropyleneResidual() {
  static const THelmholtzResidual residual(kPropylenePower, {}, {}, kPropyleneExpMinusOne);
  return residual;
}

// ---- Hydrogen ----
// R. T Jacobsen, S. G. Penoncello and E. W. Lemmon, Thermodynamic Properties of Cryogenic Fluids, Plenum,
// New York (1997), Table 5.47 (normal hydrogen, 40-term fundamental equation); the coefficients are the
// Helmholtz form of the 32-constant MBWR equation for parahydrogen of B. A. Younglove, J. Phys. Chem. Ref.
// Data 11, Suppl. 1 (1982), reduced with Tc = 33.19 K and rho_c = 14.936 mol/dm3
namespace {
constexpr TPowerTerm kHydrogenPower[40] = {
    {-8.19267257565L, 3L, 0L, 0},
    {0.130546404892L, 4L, 0L, 0},
    {-0.011540517276L, 5L, 0L, 0},
    {0.0839918647516L, 0L, 1L, 0},
    {1.33747820573L, 0.5L, 1L, 0},
    {-2.79507010112L, 1L, 1L, 0},
    {0.482999102128L, 2L, 1L, 0},
    {-0.148739103766L, 3L, 1L, 0},
    {0.025598353866L, 0L, 2L, 0},
    {-0.0541546874713L, 1L, 2L, 0},
    {0.37223474567L, 2L, 2L, 0},
    {1.8938236094L, 3L, 2L, 0},
    {0.00267165188522L, 0L, 3L, 0},
    {0.116573604971L, 1L, 3L, 0},
    {-0.273795055848L, 2L, 3L, 0},
    {-0.0103129506212L, 1L, 4L, 0},
    {0.0397065461542L, 2L, 5L, 0},
    {-0.0840274234789L, 3L, 5L, 0},
    {-0.0110411368495L, 2L, 6L, 0},
    {0.00104800406095L, 2L, 7L, 0},
    {0.00902088706725L, 3L, 7L, 0},
    {-0.00129256450195L, 3L, 8L, 0},
    {8.19267257565L, 3L, 0L, 2, 0.91464479L},
    {-0.130546404892L, 4L, 0L, 2, 0.91464479L},
    {0.011540517276L, 5L, 0L, 2, 0.91464479L},
    {5.66493981456L, 3L, 2L, 2, 0.91464479L},
    {-0.297031070059L, 4L, 2L, 2, 0.91464479L},
    {0.0105554740466L, 5L, 2L, 2, 0.91464479L},
    {1.80209046818L, 3L, 4L, 2, 0.91464479L},
    {-0.135838960943L, 4L, 4L, 2, 0.91464479L},
    {0.0394549979521L, 5L, 4L, 2, 0.91464479L},
    {0.353263983498L, 3L, 6L, 2, 0.91464479L},
    {-0.0192814451572L, 4L, 6L, 2, 0.91464479L},
    {0.0120291028247L, 5L, 6L, 2, 0.91464479L},
    {0.0416535430489L, 3L, 8L, 2, 0.91464479L},
    {-0.00440891835846L, 4L, 8L, 2, 0.91464479L},
    {-0.000980954445376L, 5L, 8L, 2, 0.91464479L},
    {0.0053460864973L, 3L, 10L, 2, 0.91464479L},
    {0.000275654386288L, 4L, 10L, 2, 0.91464479L},
    {-0.000179444975323L, 5L, 10L, 2, 0.91464479L},
};
}  // namespace
std::span<const TPowerTerm> HydrogenPowerTerms() { return kHydrogenPower; }
const THelmholtzResidual& HydrogenResidual() {
  static const THelmholtzResidual residual(kHydrogenPower);
  return residual;
}

// ---- CarbonMonoxide ----
// R. D. McCarty, Correlations for the Thermophysical Properties of Carbon Monoxide, NIST, Boulder (1989),
// 32 MBWR coefficients
namespace {
constexpr TPowerTerm kCarbonMonoxidePower[40] = {
    {-17.2096586977039L, 3L, 0L, 0},
    {-3.52587373617291L, 4L, 0L, 0},
    {0.464676372998235L, 5L, 0L, 0},
    {1.15432989499967L, 0L, 1L, 0},
    {-2.53291313469737L, 0.5L, 1L, 0},
    {1.71207329604633L, 1L, 1L, 0},
    {-1.60507880200459L, 2L, 1L, 0},
    {0.0959218184634081L, 3L, 1L, 0},
    {-0.0282508936456593L, 0L, 2L, 0},
    {0.552756307529519L, 1L, 2L, 0},
    {-1.35534293566436L, 2L, 2L, 0},
    {6.23269136678326L, 3L, 2L, 0},
    {0.0153303374625258L, 0L, 3L, 0},
    {0.0715685939710424L, 1L, 3L, 0},
    {-0.0613955346595864L, 2L, 3L, 0},
    {-0.000764694337180519L, 1L, 4L, 0},
    {-0.038107367992814L, 2L, 5L, 0},
    {-0.267885090950791L, 3L, 5L, 0},
    {0.0280009893044309L, 2L, 6L, 0},
    {-0.00393677578401241L, 2L, 7L, 0},
    {0.0286062461922309L, 3L, 7L, 0},
    {-0.00408503531555436L, 3L, 8L, 0},
    {17.2096586977039L, 3L, 0L, 2},
    {3.52587373617291L, 4L, 0L, 2},
    {-0.464676372998235L, 5L, 0L, 2},
    {12.7558323465712L, 3L, 2L, 2},
    {2.81088730883293L, 4L, 2L, 2},
    {-0.464676372998235L, 5L, 2L, 2},
    {3.79591452441555L, 3L, 4L, 2},
    {1.40544365441647L, 4L, 4L, 2},
    {-0.168541832522384L, 5L, 4L, 2},
    {0.957601843864381L, 3L, 6L, 2},
    {0.248955844160616L, 4L, 6L, 2},
    {-0.0561806108407946L, 5L, 6L, 2},
    {0.053458931962048L, 3L, 8L, 2},
    {0.0622389610401541L, 4L, 8L, 2},
    {0.00511501335124852L, 5L, 8L, 2},
    {0.0207792309039485L, 3L, 10L, 2},
    {-0.000242503668957382L, 4L, 10L, 2},
    {0.0010230026702497L, 5L, 10L, 2},
};
}  // namespace
std::span<const TPowerTerm> CarbonMonoxidePowerTerms() { return kCarbonMonoxidePower; }
const THelmholtzResidual& CarbonMonoxideResidual() {
  static const THelmholtzResidual residual(kCarbonMonoxidePower);
  return residual;
}

// ---- Xenon ----
// E. W. Lemmon and R. Span, Short fundamental equations of state for 20 industrial fluids, J. Chem. Eng.
// Data 51, 785 (2006), coefficients of the equation of state for xenon (term exponents of the nonpolar
// short form)
namespace {
constexpr TPowerTerm kXenonPower[12] = {
    {0.83115L, 0.25L, 1L, 0},
    {-2.3553L, 1.125L, 1L, 0},
    {0.53904L, 1.5L, 1L, 0},
    {0.014382L, 1.375L, 2L, 0},
    {0.066309L, 0.25L, 3L, 0},
    {0.00019649L, 0.875L, 7L, 0},
    {0.14996L, 0.625L, 2L, 1},
    {-0.035319L, 1.75L, 5L, 1},
    {-0.15929L, 3.625L, 1L, 2},
    {-0.027521L, 3.625L, 4L, 2},
    {-0.023305L, 14.5L, 3L, 3},
    {0.0086941L, 12L, 4L, 3},
};
}  // namespace
std::span<const TPowerTerm> XenonPowerTerms() { return kXenonPower; }
const THelmholtzResidual& XenonResidual() {
  static const THelmholtzResidual residual(kXenonPower);
  return residual;
}

// ---- Helium (32 constants of the MBWR equation; P in bar, rho in mol/dm3, T in K) ----
// R. D. McCarty and V. D. Arp, Adv. Cryog. Eng. 35, 1465 (1990), MBWR coefficients for helium-4
namespace {
constexpr TMbwrConstant kHeliumMbwr[32] = {
    {0.0004558980227431L, 2, 1L, false},
    {0.01260692007853L, 2, 0.5L, false},
    {-0.07139657549318L, 2, 0L, false},
    {0.09728903861441L, 2, -1L, false},
    {-0.1589302471562L, 2, -2L, false},
    {1.454229259623e-05L, 3, 1L, false},
    {-0.0004708238429298L, 3, 0L, false},
    {0.01132915223587L, 3, -1L, false},
    {0.02410763742104L, 3, -2L, false},
    {-5.093547838381e-08L, 4, 1L, false},
    {2.6997269279e-05L, 4, 0L, false},
    {-0.0003954146691114L, 4, -1L, false},
    {1.551961438127e-08L, 5, 0L, false},
    {1.050712335785e-07L, 6, -1L, false},
    {-5.50115836675e-07L, 6, -2L, false},
    {-1.037673478521e-09L, 7, -1L, false},
    {6.446881346448e-12L, 8, -1L, false},
    {3.298960057071e-10L, 8, -2L, false},
    {-3.555585738784e-12L, 9, -2L, false},
    {-0.0688540136769L, 3, -2L, true},
    {0.09166109232806L, 3, -3L, true},
    {-6.544314242937e-05L, 5, -2L, true},
    {-0.0003315398880031L, 5, -4L, true},
    {-2.067693644676e-07L, 7, -2L, true},
    {3.850153114958e-07L, 7, -3L, true},
    {-1.399040626999e-10L, 9, -2L, true},
    {-1.888462892389e-11L, 9, -4L, true},
    {-4.595138561035e-14L, 11, -2L, true},
    {6.872567403738e-14L, 11, -3L, true},
    {-6.097223119177e-18L, 13, -2L, true},
    {-7.636186157005e-17L, 13, -3L, true},
    {3.848665703556e-17L, 13, -4L, true},
};
}  // namespace
TMbwrEquation HeliumMbwr() { return {kHeliumMbwr, 0.0831431L, 17.399L, 5.1953L}; }

// ---- Propane (32 constants of the MBWR equation; P in bar, rho in mol/dm3, T in K) ----
// B. A. Younglove and J. F. Ely, J. Phys. Chem. Ref. Data 16, 577 (1987), MBWR coefficients for propane
namespace {
constexpr TMbwrConstant kPropaneMbwr[32] = {
    {-0.002804337729L, 2, 1L, false},
    {1.180666107L, 2, 0.5L, false},
    {-37.5632586L, 2, 0L, false},
    {5624.374521L, 2, -1L, false},
    {-935475.9605L, 2, -2L, false},
    {-0.0004557405505L, 3, 1L, false},
    {1.530044332L, 3, 0L, false},
    {-1078.107476L, 3, -1L, false},
    {221807.2099L, 3, -2L, false},
    {6.629473971e-05L, 4, 1L, false},
    {-0.06199354447L, 4, 0L, false},
    {67.54207966L, 4, -1L, false},
    {0.00647283757L, 5, 0L, false},
    {-0.6804325262L, 6, -1L, false},
    {-97.26162355L, 6, -2L, false},
    {0.05097956459L, 7, -1L, false},
    {-0.0010046559L, 8, -1L, false},
    {0.4363693352L, 8, -2L, false},
    {-0.01249351947L, 9, -2L, false},
    {264475.5879L, 3, -2L, true},
    {-79442372.7L, 3, -3L, true},
    {-7299.920845L, 5, -2L, true},
    {538109500.3L, 5, -4L, true},
    {34.50217377L, 7, -2L, true},
    {9936.666689L, 7, -3L, true},
    {-2.166699036L, 9, -2L, true},
    {-161210.3424L, 9, -4L, true},
    {-0.00363312699L, 11, -2L, true},
    {11.08612343L, 11, -3L, true},
    {-0.0001330932838L, 13, -2L, true},
    {-0.03157701101L, 13, -3L, true},
    {1.423083811L, 13, -4L, true},
};
}  // namespace
TMbwrEquation PropaneMbwr() { return {kPropaneMbwr, 0.0831434L, 5.0L, 369.85L}; }

// ---- Isobutane (32 constants of the MBWR equation; P in bar, rho in mol/dm3, T in K) ----
// B. A. Younglove and J. F. Ely, J. Phys. Chem. Ref. Data 16, 577 (1987), MBWR coefficients for isobutane
namespace {
constexpr TMbwrConstant kIsobutaneMbwr[32] = {
    {0.01307325972L, 2, 1L, false},
    {0.3927802742L, 2, 0.5L, false},
    {-31.85427394L, 2, 0L, false},
    {7608.825192L, 2, -1L, false},
    {-1753919.859L, 2, -2L, false},
    {-0.002090019755L, 3, 1L, false},
    {8.959557971L, 3, 0L, false},
    {-6816.71013L, 3, -1L, false},
    {-1111271.045L, 3, -2L, false},
    {0.0003248737572L, 4, 1L, false},
    {-1.046526456L, 4, 0L, false},
    {653.6598969L, 4, -1L, false},
    {0.03726503734L, 5, 0L, false},
    {8.553649395L, 6, -1L, false},
    {2109.987236L, 6, -2L, false},
    {-1.401267363L, 7, -1L, false},
    {0.05213089327L, 8, -1L, false},
    {-19.25026382L, 8, -2L, false},
    {0.7640067895L, 9, -2L, false},
    {3425854.273L, 3, -2L, true},
    {-337347592.4L, 3, -3L, true},
    {118068.3444L, 5, -2L, true},
    {1529683738.0L, 5, -4L, true},
    {3323.837416L, 7, -2L, true},
    {64231.69487L, 7, -3L, true},
    {38.91706042L, 9, -2L, true},
    {-1494755.736L, 9, -4L, true},
    {-0.01720240173L, 11, -2L, true},
    {289.4195375L, 11, -3L, true},
    {0.002005086329L, 13, -2L, true},
    {-0.4448393005L, 13, -3L, true},
    {80.28488415L, 13, -4L, true},
};
}  // namespace
TMbwrEquation IsobutaneMbwr() { return {kIsobutaneMbwr, 0.0831434L, 3.86L, 407.85L}; }

// ---- nButane (32 constants of the MBWR equation; P in bar, rho in mol/dm3, T in K) ----
// B. A. Younglove and J. F. Ely, J. Phys. Chem. Ref. Data 16, 577 (1987), MBWR coefficients for n-butane
namespace {
constexpr TMbwrConstant knButaneMbwr[32] = {
    {0.0153740104603L, 2, 1L, false},
    {-0.160980034611L, 2, 0.5L, false},
    {-9.7978245901L, 2, 0L, false},
    {499.660674504L, 2, -1L, false},
    {-1021156.07687L, 2, -2L, false},
    {0.00236032147756L, 3, 1L, false},
    {-1.37475757093L, 3, 0L, false},
    {-907.038733865L, 3, -1L, false},
    {385421.748213L, 3, -2L, false},
    {-3.494537107e-05L, 4, 1L, false},
    {0.157361122714L, 4, 0L, false},
    {102.301474068L, 4, -1L, false},
    {0.0182335737331L, 5, 0L, false},
    {-4.04114307787L, 6, -1L, false},
    {1.87979855783L, 6, -2L, false},
    {0.36208879504L, 7, -1L, false},
    {-0.00738762248266L, 8, -1L, false},
    {-2.18618590563L, 8, -2L, false},
    {0.118802729027L, 9, -2L, false},
    {706854.198713L, 3, -2L, true},
    {-219469885.796L, 3, -3L, true},
    {-18245.4361268L, 5, -2L, true},
    {2067903772.77L, 5, -4L, true},
    {111.757550145L, 7, -2L, true},
    {55877.9925986L, 7, -3L, true},
    {-15.9579054026L, 9, -2L, true},
    {-1480342.14622L, 9, -4L, true},
    {-0.245206328201L, 11, -2L, true},
    {218.305259309L, 11, -3L, true},
    {-9.23990627338e-05L, 13, -2L, true},
    {-2.05267776639L, 13, -3L, true},
    {38.763904482L, 13, -4L, true},
};
}  // namespace
TMbwrEquation nButaneMbwr() { return {knButaneMbwr, 0.0831434L, 3.92L, 425.16L}; }

}  // namespace qor::helmholtz
