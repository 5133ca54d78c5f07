// Slots of the Helmholtz energy of a fluid given by term tables.
#include "properties/helmholtz/helmholtz_table_fluid.h"

namespace qor {

using namespace helmholtz;

// Serves the table alone. With no Ideal table the values are zeros, so a class without one has to
// override Phi0, and its derivatives are reached through IdealParts.
void THelmholtzTableFluid::IdealValues(Extended tau, Extended delta, unsigned want, TPhiValues& out) const {
  if (Ideal != nullptr)
    Ideal->Evaluate(tau, delta, want, out);
  else
    out = TPhiValues{};
}

// A null Residual table gives zero values and derivatives, which is ideal-gas behaviour. The
// method is virtual, so terms a derived class adds here reach the pressure, caloric and slope
// methods below.
void THelmholtzTableFluid::ResidualValues(Extended tau, Extended delta, unsigned want, TPhiValues& out) const {
  if (Residual != nullptr)
    Residual->Evaluate(tau, delta, want, out);
  else
    out = TPhiValues{};
}

// Leaves both outputs untouched. A class that overrides this must override HasIdealTauDerivatives
// too, because AnalyticIdeal asks that one before the closed form is used.
bool THelmholtzTableFluid::IdealTauDerivatives(Extended, Extended&, Extended&) const { return false; }

void THelmholtzTableFluid::IdealParts(Extended tau, Extended delta, unsigned want, TPhiValues& out) {
  if (Ideal != nullptr) {
    Ideal->Evaluate(tau, delta, want, out);
    return;
  }
  // Slots that are not wanted stay 0, and so does deltatau: the ideal-gas part is ln delta plus a
  // function of tau, so its mixed derivative vanishes.
  out = TPhiValues{};
  // A virtual call: without a table this must reach the derived class's own Phi0, since the one
  // here would read zeros from IdealValues.
  if ((want & PhiValue) != 0) out.phi = Phi0(tau, delta);
  if ((want & PhiDelta) != 0) out.delta = 1 / delta;
  if ((want & PhiDeltaDelta) != 0) out.deltadelta = -1 / (delta * delta);
  if ((want & (PhiTau | PhiTauTau)) != 0) {
    Extended phiTau = 0, phiTauTau = 0;
    IdealTauDerivatives(tau, phiTau, phiTauTau);
    if ((want & PhiTau) != 0) out.tau = phiTau;
    if ((want & PhiTauTau) != 0) out.tautau = phiTauTau;
  }
}

Extended THelmholtzTableFluid::Phi0(Extended tau, Extended delta) {
  TPhiValues values;
  IdealValues(tau, delta, PhiValue, values);
  return values.phi;
}

Extended THelmholtzTableFluid::PhiR(Extended tau, Extended delta) {
  TPhiValues values;
  ResidualValues(tau, delta, PhiValue, values);
  return values.phi;
}

Extended THelmholtzTableFluid::dPhiRdDelta(Extended tau, Extended delta) {
  if (NumericResidualDerivatives) return THelmholtzFluid::dPhiRdDelta(tau, delta);
  TPhiValues values;
  ResidualValues(tau, delta, PhiDelta, values);
  return values.delta;
}

Extended THelmholtzTableFluid::dPhi0dTau(Extended tau, Extended delta) {
  // Tests the ideal-gas switch alone, so a fluid can difference this part numerically and still
  // take its residual part from the table.
  if (!AnalyticIdeal()) return THelmholtzFluid::dPhi0dTau(tau, delta);
  TPhiValues values;
  IdealParts(tau, delta, PhiTau, values);
  return values.tau;
}

Extended THelmholtzTableFluid::dPhiRdTau(Extended tau, Extended delta) {
  if (NumericResidualDerivatives) return THelmholtzFluid::dPhiRdTau(tau, delta);
  TPhiValues values;
  ResidualValues(tau, delta, PhiTau, values);
  return values.tau;
}

void THelmholtzTableFluid::HelmholtzParts(Extended tau, Extended delta, THelmholtzParts& parts) {
  // One numeric part is enough to send the whole set to the base.
  if (NumericResidualDerivatives || !AnalyticIdeal()) {
    THelmholtzFluid::HelmholtzParts(tau, delta, parts);
    return;
  }
  TPhiValues ideal, residual;
  IdealParts(tau, delta, PhiValue | PhiTau, ideal);
  ResidualValues(tau, delta, PhiValue | PhiDelta | PhiTau, residual);
  parts.Phi0 = ideal.phi;
  parts.PhiR = residual.phi;
  parts.dPhi0dTau = ideal.tau;
  parts.dPhiRdTau = residual.tau;
  parts.dPhiRdDelta = residual.delta;
}

void THelmholtzTableFluid::CaloricDerivativesAt(Extended tau, Extended delta, Extended& cv, Extended& cp,
                                                Extended& dPdrho) {
  // Tested before anything is evaluated, because IdealParts would deliver zero tau-derivatives for
  // a class that has no closed form.
  if (NumericResidualDerivatives || !AnalyticIdeal()) {
    THelmholtzFluid::CaloricDerivativesAt(tau, delta, cv, cp, dPdrho);
    return;
  }
  TPhiValues ideal, residual;
  IdealParts(tau, delta, PhiTauTau, ideal);
  ResidualValues(tau, delta, PhiDelta | PhiDeltaDelta | PhiTauTau | PhiDeltaTau, residual);
  const Extended R = SpecificGasConstant();
  const Extended T = Tc / tau;
  // a is (dP/dT)/(rho R) and b is (dP/drho)/(R T). With zero residual derivatives both are 1,
  // which gives cp = cv + R and dPdrho = R T.
  const Extended a = 1 + delta * residual.delta - delta * tau * residual.deltatau;
  const Extended b = 1 + 2 * delta * residual.delta + delta * delta * residual.deltadelta;
  cv = -tau * tau * (ideal.tautau + residual.tautau) * R;
  // b approaches 0 where the isotherm becomes flat, and cp then grows without bound.
  cp = cv + a * a / b * R;
  dPdrho = R * T * b;
}

bool THelmholtzTableFluid::AnalyticSlopes() const {
  return !NumericResidualDerivatives && AnalyticIdeal();
}

// On false the slopes are left untouched. withEntropy is an input that the caller sets before the
// call.
bool THelmholtzTableFluid::SlopesAt(Extended tau, Extended delta, THelmholtzSlopes& slopes) {
  if (!AnalyticSlopes()) return false;
  TPhiValues ideal, residual;
  // The ideal-gas value enters the entropy alone, so it is requested just for that.
  IdealParts(tau, delta, (slopes.withEntropy ? PhiValue : 0u) | PhiTau | PhiTauTau, ideal);
  ResidualValues(tau, delta, PhiAll, residual);
  const Extended R = SpecificGasConstant();
  const Extended T = Tc / tau, rho = delta / vc;
  // the state relations of the base
  slopes.P = rho * R * T * (1 + delta * residual.delta);
  slopes.u = R * T * tau * (ideal.tau + residual.tau);
  slopes.h = slopes.u + slopes.P / rho;
  // The entropy is (u - f)/T with f = R T (phi0 + phiR). Its slopes below are filled even when
  // withEntropy is off.
  slopes.s = slopes.withEntropy ? (slopes.u - R * T * (ideal.phi + residual.phi)) / T : 0;
  // their derivatives; the ideal-gas part depends on delta only through ln delta
  slopes.dPdT = rho * R * (1 + delta * residual.delta - delta * tau * residual.deltatau);
  slopes.dPdrho = R * T * (1 + 2 * delta * residual.delta + delta * delta * residual.deltadelta);
  slopes.dudT = -R * tau * tau * (ideal.tautau + residual.tautau);
  // delta = rho vc, so a derivative in rho is vc times the one in delta. The ideal-gas part has no
  // mixed derivative and drops out.
  slopes.dudrho = R * T * tau * residual.deltatau * vc;
  slopes.dhdT = slopes.dudT + slopes.dPdT / rho;
  slopes.dhdrho = slopes.dudrho + slopes.dPdrho / rho - slopes.P / (rho * rho);
  slopes.dsdT = slopes.dudT / T;
  // The Maxwell relation (ds/drho) at constant T = -(dP/dT)/rho^2 saves differentiating the
  // entropy expression.
  slopes.dsdrho = -slopes.dPdT / (rho * rho);
  return true;
}

// Pressure needs no ideal-gas part, so this works even where AnalyticSlopes is false because of
// that part. The two flags select the residual sums without tau-derivatives.
bool THelmholtzTableFluid::PressureSlopeAt(Extended tau, Extended delta, Extended& P, Extended& dPdrho) {
  if (NumericResidualDerivatives) return false;
  TPhiValues residual;
  ResidualValues(tau, delta, PhiDelta | PhiDeltaDelta, residual);
  const Extended R = SpecificGasConstant();
  const Extended T = Tc / tau, rho = delta / vc;
  P = rho * R * T * (1 + delta * residual.delta);
  dPdrho = R * T * (1 + 2 * delta * residual.delta + delta * delta * residual.deltadelta);
  return true;
}

}  // namespace qor
