// The residual parts of the Helmholtz fluids as term tables (fluid_tables.cpp holds the coefficients).
#pragma once

#include <span>

#include "properties/helmholtz/helmholtz_terms.h"
#include "properties/helmholtz/mbwr.h"

namespace qor::helmholtz {

const THelmholtzResidual& CarbonDioxideResidual();  // Span and Wagner (1996), 42 terms
const THelmholtzResidual& AmmoniaResidual();        // Tillner-Roth, Harms-Watzenberg and Baehr (1993), 21 terms
const THelmholtzResidual& MethaneResidual();        // Setzmann and Wagner (1991), 40 terms
const THelmholtzResidual& NitrogenResidual();       // Jacobsen, Stewart and Jahangiri (1986), 28 terms
const THelmholtzResidual& ArgonResidual();          // Tegeler, Span and Wagner (1999), 41 terms
const THelmholtzResidual& OxygenResidual();         // Schmidt and Wagner (1985), 32 terms
const THelmholtzResidual& EthaneResidual();         // Friend, Ingham and Ely (1991), 32 terms
const THelmholtzResidual& AirResidual();            // Lemmon, Jacobsen, Penoncello and Friend (2000), 19 terms
const THelmholtzResidual& R134aResidual();          // Tillner-Roth and Baehr (1994), 21 terms
const THelmholtzResidual& R22Residual();            // Wagner, Marx and Pruss (1993), 22 terms
const THelmholtzResidual& R32Residual();            // Tillner-Roth and Yokozeki (1997), 19 terms
const THelmholtzResidual& R152aResidual();          // Kim, Borgnakke and Sonntag (1997), 26 terms
const THelmholtzResidual& R123Residual();           // Younglove and McLinden (1994) in Helmholtz form, 37 terms
const THelmholtzResidual& R23Residual();            // Penoncello, Shan and Jacobsen (2000), 27 terms
const THelmholtzResidual& R125Residual();           // Sunaga, Tillner-Roth, Sato and Watanabe (1998), 18 terms
const THelmholtzResidual& NeonResidual();           // Katti, Jacobsen, Stewart and Jahangiri (1986), 29 terms
const THelmholtzResidual& EthyleneResidual();       // Jahangiri, Jacobsen, Stewart and McCarty (1986), 41 terms
const THelmholtzResidual& nPentaneResidual();       // Span and Wagner (2003), 12 terms
const THelmholtzResidual& CyclohexaneResidual();    // Penoncello, Goodwin and Jacobsen (1995), 26 terms
const THelmholtzResidual& MethanolResidual();       // de Reuck and Craven (1993), the 36 terms of groups A and B
const THelmholtzResidual& IsopentaneResidual();     // Polt, Platzer and Maurer (1992), Bender form, 22 terms
const THelmholtzResidual& RC318Residual();          // Platzer, Polt and Maurer (1990), Bender form, 22 terms
const THelmholtzResidual& PropyleneResidual();      // Angus, Armstrong and de Reuck (1980), 29 terms
const THelmholtzResidual& HydrogenResidual();       // Younglove (1982) in the 40-term Helmholtz form
const THelmholtzResidual& CarbonMonoxideResidual(); // McCarty (1989) in the 40-term Helmholtz form
const THelmholtzResidual& XenonResidual();          // Lemmon and Span (2006), 12 terms

// The term tables themselves, in the publications' order.
std::span<const TPowerTerm> CarbonDioxidePowerTerms();
std::span<const TGaussianTerm> CarbonDioxideGaussianTerms();
std::span<const TPowerTerm> AmmoniaPowerTerms();
std::span<const TPowerTerm> MethanePowerTerms();
std::span<const TGaussianTerm> MethaneGaussianTerms();
std::span<const TPowerTerm> NitrogenPowerTerms();
std::span<const TPowerTerm> ArgonPowerTerms();
std::span<const TGaussianTerm> ArgonGaussianTerms();
std::span<const TPowerTerm> OxygenPowerTerms();
std::span<const TPowerTerm> EthanePowerTerms();
std::span<const TPowerTerm> AirPowerTerms();
std::span<const TPowerTerm> R134aPowerTerms();
std::span<const TPowerTerm> R22PowerTerms();
std::span<const TPowerTerm> R32PowerTerms();
std::span<const TPowerTerm> R152aPowerTerms();
std::span<const TPowerTerm> R123PowerTerms();
std::span<const TExpMinusOneTerm> R123ExpMinusOneTerms();
std::span<const TPowerTerm> R23PowerTerms();
std::span<const TPowerTerm> R125PowerTerms();
std::span<const TPowerTerm> NeonPowerTerms();
std::span<const TPowerTerm> EthylenePowerTerms();
std::span<const TPowerTerm> nPentanePowerTerms();
std::span<const TPowerTerm> CyclohexanePowerTerms();
std::span<const TPowerTerm> MethanolPowerTerms();
std::span<const TPowerTerm> IsopentanePowerTerms();
std::span<const TPowerTerm> RC318PowerTerms();
std::span<const TPowerTerm> PropylenePowerTerms();
std::span<const TExpMinusOneTerm> PropyleneExpMinusOneTerms();
std::span<const TPowerTerm> HydrogenPowerTerms();
std::span<const TPowerTerm> CarbonMonoxidePowerTerms();
std::span<const TPowerTerm> XenonPowerTerms();

// The 32 constants of the MBWR equations converted by ConvertMbwr.
TMbwrEquation HeliumMbwr();     // McCarty and Arp (1990)
TMbwrEquation PropaneMbwr();    // Younglove and Ely (1987)
TMbwrEquation IsobutaneMbwr();  // Younglove and Ely (1987)
TMbwrEquation nButaneMbwr();    // Younglove and Ely (1987)

}  // namespace qor::helmholtz
