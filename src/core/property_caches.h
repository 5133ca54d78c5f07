// The data and last-state caches of the property routines: Martin-Hou coefficient sets and working
// state, ideal-gas records, the Helmholtz fluids' last state and the steam and Martin-Hou state
// caches. A new user substance row clears its entries (core/substance_table.h); discarding compiled
// equations and the problem reset make the state caches unusable.
#pragma once

#include <array>
#include <cstdint>

#include "core/extended.h"

namespace qor {

// ---- Unit conversion of property values -------------------------------------------------------------------
// Property values pass through the unit-system conversion while this is set.
inline bool ConvertPropertyUnits = false;

// ---- Property data caches ---------------------------------------------------------------------------------
struct TMHCoefficients;
struct TIdealGasData;
// Martin-Hou coefficient sets: entries 1..25 by built-in set number, 79 and above by the substance row
// of a user .MHE file. Entry 0 is not used.
inline std::array<TMHCoefficients*, 141> MHCoefficientTable{};
// The working copy of the current Martin-Hou fluid's slots 0..65 and its set number (1..25 built in, the
// substance row for a user file); every Martin-Hou object selects itself into them before it computes.
inline std::array<Extended, 66> MHWorkCoefficients{};
inline std::int32_t MHSetNumber = 0;
// The English-unit working state of the Martin-Hou state solver: T, P, h, u, s, v, x.
struct TMHState {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
};
inline TMHState MHState;
// The set number whose state MHStateCache holds; -99 when it holds none that may be reused.
inline std::int32_t MHCacheSet = -99;
// Ideal-gas data records by data number (1..225; the substance row for a user .IDG gas). Entry 0 is
// not used.
inline std::array<TIdealGasData*, 226> SubstanceData{};

// ---- Helmholtz-energy fluids ------------------------------------------------------------------------------
// The state the Helmholtz family solved last: entries 1..7 hold T, P, h, u, s, v and x in the user's
// units (indexed by quantity kind), entry 8 the pair of input kinds it was solved from (10 k1 + k2, k1 < k2),
// entry 10 the fluid row and entry 11 the reference option of that row; entries 0 and 9 are not used. A
// failed solve sets every entry to 999. Discarding compiled equations, the unit-system dialog and the
// property-plot command clear it (ClearHelmholtzState).
inline std::array<Extended, 12> HelmholtzState{999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999};
inline constexpr int HelmholtzStatePair = 8;
inline void ClearHelmholtzState() { HelmholtzState.fill(999); }

// ---- Last-state caches ------------------------------------------------------------------------------------
// Last-state caches of the property routines, made unusable by the reset and by discarding compiled
// equations. SteamStateCache: entries 1..11 (entry 10 the validity mark, -1 valid); MHStateCache: 1..10.
inline std::array<Extended, 12> SteamStateCache{};
inline std::array<Extended, 11> MHStateCache{};

}  // namespace qor
