// Viscosity and thermal-conductivity correlations of the Martin-Hou sets 5 (R22), 9 (R134a), 10 (ammonia)
// and 15 (propane): dilute-gas and saturated-liquid correlations fitted by tools/fit_martin_hou_transport.py
// to this program's transport of the same fluids (R22, R134a, Ammonia and Propane), at the points of
// tools/martin_hou_transport_reference.csv. Each block: form code, gas range (K), four gas coefficients,
// liquid range (K), four liquid coefficients.
// Generated file: run the script to change it.
#include "properties/martinhou/mh_sets_data.h"

namespace qor::mhdata {

namespace {

struct TTransportBlocks {
  int SetNumber;
  Extended Viscosity[13];
  Extended Conductivity[13];
};

const TTransportBlocks Fitted[] = {
    {5,
     {1L, 250L, 440L, 6.1942202719791096e-07L, 0.00023955892455937411L, -0.0076090531821886281L, 0L, 170L, 360.00999999999999L, 9530.8399605970462L, -89.854272177262402L, 0.28928533078904406L, -0.00031320088788650512L},
     {2L, 230L, 549L, -0.006997166128059961L, 5.9987679013148734e-05L, 2.3051670435114368e-11L, -1.5663734930717262e-14L, 144L, 340L, 0.29176076405097434L, -0.0013089126673982666L, 3.42228962423949e-06L, -4.5568234981613875e-09L}},
    {9,
     {2L, 230L, 459L, -745421.24563201331L, 43312.632808784612L, 0.053931957842397793L, -0.01364981479627405L, 230L, 375L, 6660.6067889034457L, -54.333533150670988L, 0.15490965124858225L, -0.00015215388693565681L},
     {2L, 230L, 459L, -0.024138581250765297L, 0.00017631391459533406L, -1.6383706220466817e-07L, -7.0406511953467387e-13L, 230L, 375L, 0.40907677925510544L, -0.0027831069758595013L, 9.2164133370677956e-06L, -1.189300707334987e-08L}},
    {10,
     {2L, 200L, 700L, 365971.92479799874L, 29974.029558466667L, 12.580706567929775L, -0.0070771471569418907L, 230L, 390L, 2082.1999933238794L, -13.58199994239073L, 0.031013999838797296L, -2.4369999854866287e-05L},
     {2L, 230L, 699L, 0.0027347926163814804L, 3.0163232704280273e-05L, 1.6198911674665087e-07L, -6.3719935959961566e-11L, 244L, 406L, 1.1712999999999933L, -0.0023149999999999347L, -2.0111543001849114e-19L, 2.0415952558631348e-22L}},
    {15,
     {2L, 240L, 530L, 303518.26758926734L, 25047.191605811233L, 8.1837269032298963L, -0.011842884602713571L, 210L, 370L, 1957.9640704125511L, -15.354296237763883L, 0.043580469032057402L, -4.3664021034793591e-05L},
     {2L, 240L, 530L, 0.0063536529881480786L, -5.0697736585975271e-05L, 3.5504738609973563e-07L, -1.9449509471490868e-10L, 210L, 370L, 0.54606288749468002L, -0.0035833226830555469L, 1.03369416358016e-05L, -1.1441233229301197e-08L}},
};

}  // namespace

bool FillFittedTransport(int setNumber, TMHCoefficients& set) {
  for (const TTransportBlocks& blocks : Fitted) {
    if (blocks.SetNumber != setNumber) continue;
    for (int i = 0; i < 13; ++i) {
      set[66 + i] = blocks.Viscosity[i];
      set[82 + i] = blocks.Conductivity[i];
    }
    return true;
  }
  return false;
}

}  // namespace qor::mhdata
