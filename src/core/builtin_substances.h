// The built-in substances, one entry per substance-table row in row order (row 0 is the DEFER
// placeholder): the name as typed in equations, the kind (see TSubstanceInfo::Kind), the help topic,
// and the class of the property object made for the row. The substance table takes the first three
// columns, the substance factory the class; adding a fluid here adds both. The names the factory
// resolves are the classes of properties/; TIceOfSteamNBS stands for the NBS steam object with its ice
// flag set. Expand with a macro X(name, kind, help, class).
#pragma once

// clang-format off
#define QOR_BUILT_IN_SUBSTANCES(X) \
  X("DEFER",            0,   0, TPropertyObject) \
  X("Air",              1, 261, TAir) \
  X("AirH2O",           3, 262, TAirH2O) \
  X("Ammonia_mh",       2, 263, TAmmonia_mh) \
  X("CH4",              1, 264, TCH4) \
  X("C2H6",             1, 265, TC2H6) \
  X("C3H8",             1, 266, TC3H8) \
  X("C4H10",            1, 267, TC4H10) \
  X("CO",               1, 268, TCO) \
  X("CO2",              1, 269, TCO2) \
  X("H2",               1, 270, TH2) \
  X("H2O",              1, 271, TH2O) \
  X("N2",               1, 272, TN2) \
  X("NO2",              1, 273, TNO2) \
  X("O2",               1, 274, TO2) \
  X("R11",              2, 275, TR11) \
  X("R12",              2, 276, TR12) \
  X("R123",            -2, 279, TR123) \
  X("R13",              2, 277, TR13) \
  X("R134a_mh",         2, 280, TR134a_mh) \
  X("R14",              2, 278, TR14) \
  X("R22_mh",           2, 281, TR22_mh) \
  X("R114",             2, 282, TR114) \
  X("R500",             2, 283, TR500) \
  X("R502",             2, 284, TR502) \
  X("SO2",              1, 285, TSO2) \
  X("Steam",            2, 295, TSteamNBS) \
  X("NO",               1, 287, TNO) \
  X("Nitrogen",        -2, 288, TNitrogen) \
  X("CarbonDioxide",   -2, 289, TCarbonDioxide) \
  X("Water",            2, 286, TSteamNBS) \
  X("Oxygen",          -2, 290, TOxygen) \
  X("Propane_mh",       2, 291, TPropane_mh) \
  X("Helium",          -2, 292, THelium) \
  X("Ethylene",        -2, 346, TEthylene) \
  X("n-pentane",       -2, 294, TnPentane) \
  X("Steam_NBS",        2, 295, TSteamNBS) \
  X("R32",              2, 296, TR32) \
  X("R141b",            2, 297, TR141b) \
  X("R290",             2, 291, TPropane) \
  X("R600",             2, 316, TnButane) \
  X("R717",             2, 263, TAmmonia) \
  X("R718",             2, 295, TSteamNBS) \
  X("R744",             2, 298, TCarbonDioxide) \
  X("R407C",            2, 299, TR407C) \
  X("R410A",            2, 300, TR410A) \
  X("R404A",            2, 301, TR404A) \
  X("R134a",           -2, 302, TR134a) \
  X("Ethane",          -2, 303, TEthane) \
  X("R23",             -2, 345, TR23) \
  X("Ammonia",         -2, 304, TAmmonia) \
  X("Methane",         -2, 305, TMethane) \
  X("Propane",         -2, 313, TPropane) \
  X("Isobutane",       -2, 314, TIsobutane) \
  X("n-Butane",        -2, 316, TnButane) \
  X("Neon",            -2, 317, TNeon) \
  X("Steam_IAPWS",     -2, 331, TSteam_IAPWS) \
  X("R22",             -2, 340, TR22) \
  X("R152a",           -2, 341, TR152a) \
  X("Argon",           -2, 342, TArgon) \
  X("Isopentane",      -2, 348, TIsopentane) \
  X("Propylene",       -2, 349, TPropylene) \
  X("RC318",           -2, 354, TRC318) \
  X("R507A",            2, 352, TR507A) \
  X("Methanol",        -2, 353, TMethanol) \
  X("Hydrogen",        -2, 363, THydrogen) \
  X("C2H4",             1, 369, TC2H4) \
  X("CarbonMonoxide",  -2, 372, TCarbonMonoxide) \
  X("n-Hexane",        -2, 373, TnHexane) \
  X("C2H2",             1, 374, TC2H2) \
  X("C8H18",            1, 375, TC8H18) \
  X("C6H14",            1, 376, TC6H14) \
  X("C2H5OH",           1, 386, TC2H5OH) \
  X("R125",            -2, 404, TR125) \
  X("Air_ha",          -2, 405, TAir_ha) \
  X("Xenon",           -2, 406, TXenon) \
  X("R508B",            2, 410, TR508B) \
  X("Ice",              2, 295, TIceOfSteamNBS) \
  X("Cyclohexane",      2, 417, TCyclohexane)
// clang-format on
