// A Helmholtz fluid whose ideal-gas and residual parts are term tables (helmholtz_terms.h). A fluid class
// derived from it stores its constants, points Ideal and Residual at its tables and supplies its
// ancillary equations and transport properties; the slots of the Helmholtz energy and its derivatives
// are served here, analytic and in one pass, unless the fluid asks for the base's central differences.
#pragma once

#include "core/extended.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/helmholtz/helmholtz_terms.h"

namespace qor {

class THelmholtzTableFluid : public THelmholtzFluid {
 public:
  Extended Phi0(Extended tau, Extended delta) override;
  Extended PhiR(Extended tau, Extended delta) override;
  Extended dPhiRdDelta(Extended tau, Extended delta) override;
  Extended dPhi0dTau(Extended tau, Extended delta) override;
  Extended dPhiRdTau(Extended tau, Extended delta) override;
  void HelmholtzParts(Extended tau, Extended delta, THelmholtzParts& parts) override;
  void CaloricDerivativesAt(Extended tau, Extended delta, Extended& cv, Extended& cp, Extended& dPdrho) override;
  bool SlopesAt(Extended tau, Extended delta, THelmholtzSlopes& slopes) override;
  bool AnalyticSlopes() const override;
  bool PressureSlopeAt(Extended tau, Extended delta, Extended& P, Extended& dPdrho) override;
  const char* ClassName() const override { return "THelmholtzTableFluid"; }

  // The analytic values of the ideal-gas and residual parts wanted (helmholtz::Phi* flags). A fluid with
  // residual terms beyond the table's types adds them in its own ResidualValues.
  void IdealValues(Extended tau, Extended delta, unsigned want, helmholtz::TPhiValues& out) const;
  // The first and second tau-derivatives of the ideal-gas part of a fluid that supplies Phi0 itself (no
  // Ideal table), in closed form from its ideal-gas heat capacity: false where the class has none.
  virtual bool IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const;
  // Whether the class supplies IdealTauDerivatives (told without evaluating anything).
  virtual bool HasIdealTauDerivatives() const { return false; }
  virtual void ResidualValues(Extended tau, Extended delta, unsigned want, helmholtz::TPhiValues& out) const;

 protected:
  THelmholtzTableFluid() = default;
  // The ideal-gas values wanted at (tau, delta): the table's, or Phi0 with IdealTauDerivatives.
  void IdealParts(Extended tau, Extended delta, unsigned want, helmholtz::TPhiValues& out);
  // The ideal-gas part is analytic: a table, or IdealTauDerivatives.
  bool AnalyticIdeal() const { return !NumericIdealDerivative && (Ideal != nullptr || HasIdealTauDerivatives()); }

  const helmholtz::THelmholtzIdeal* Ideal = nullptr;  // null: the class supplies Phi0 itself
  const helmholtz::THelmholtzResidual* Residual = nullptr;
  bool NumericResidualDerivatives = false;  // slots 30 and 32 are the base's central differences
  bool NumericIdealDerivative = false;      // slot 31 is the base's central difference
};

}  // namespace qor
