// The root type's answers: -999 for every property, message 215 for the three properties that name
// themselves, 1 for IsIdealGas, and a plot generator that clears exactly ten line values.
#include "core/message_ids.h"
#include "core/property_object.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "properties/substance_classes.h"

namespace qor {
namespace {

using Operation = std::function<Extended(TPropertyObject&, const TPropertyInputs&)>;

// Ties a slot number to a call through the root type. ExpectRootAnswers uses the number to look up
// the expected message parameter, while the name serves the failure trace. The call takes the
// inputs even where the method has none, which lets one loop run constants and state properties
// alike.
struct Slot {
  int number;
  const char* name;
  Operation call;
};

// Slots 2 to 24, 26 and 27 through the root type, so that the call reaches the object's class.
std::vector<Slot> PropertySlots() {
  // IsIdealGas is left out because the root type answers it with 1 and not with -999; the test of
  // an unbuilt substance adds it as slot 1. The numbers have gaps, so a slot is looked up by its
  // number and not by its position in the list.
  return {
      {2, "MolarMass", [](TPropertyObject& o, const TPropertyInputs&) { return o.MolarMass(); }},
      {3, "T_crit", [](TPropertyObject& o, const TPropertyInputs&) { return o.T_crit(); }},
      {4, "P_crit", [](TPropertyObject& o, const TPropertyInputs&) { return o.P_crit(); }},
      {5, "v_crit", [](TPropertyObject& o, const TPropertyInputs&) { return o.v_crit(); }},
      {6, "Temperature", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Temperature(in); }},
      {7, "Pressure", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Pressure(in); }},
      {8, "Enthalpy", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Enthalpy(in); }},
      {9, "IntEnergy", [](TPropertyObject& o, const TPropertyInputs& in) { return o.IntEnergy(in); }},
      {10, "Entropy", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Entropy(in); }},
      {11, "Volume", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Volume(in); }},
      {12, "Quality", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Quality(in); }},
      {13, "SpecHeat", [](TPropertyObject& o, const TPropertyInputs& in) { return o.SpecHeat(in); }},
      {14, "Cv", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Cv(in); }},
      {15, "Viscosity", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Viscosity(in); }},
      {16, "Conductivity", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Conductivity(in); }},
      {17, "WetBulb", [](TPropertyObject& o, const TPropertyInputs& in) { return o.WetBulb(in); }},
      {18, "DewPoint", [](TPropertyObject& o, const TPropertyInputs& in) { return o.DewPoint(in); }},
      {19, "HumRat", [](TPropertyObject& o, const TPropertyInputs& in) { return o.HumRat(in); }},
      {20, "RelHum", [](TPropertyObject& o, const TPropertyInputs& in) { return o.RelHum(in); }},
      {21, "Prandtl", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Prandtl(in); }},
      {22, "SoundSpeed", [](TPropertyObject& o, const TPropertyInputs& in) { return o.SoundSpeed(in); }},
      {23, "SurfaceTension", [](TPropertyObject& o, const TPropertyInputs& in) { return o.SurfaceTension(in); }},
      {24, "VolExpCoef", [](TPropertyObject& o, const TPropertyInputs& in) { return o.VolExpCoef(in); }},
      {26, "AcentricFactor", [](TPropertyObject& o, const TPropertyInputs&) { return o.AcentricFactor(); }},
      {27, "Fugacity", [](TPropertyObject& o, const TPropertyInputs& in) { return o.Fugacity(in); }},
  };
}

// The name message 215 carries for the slots that raise it; nullptr for the silent slots.
const char* MessageParameterOfSlot(int slot) {
  // These are the words of the message, which can differ from the slot's name: slot 23 is called
  // SurfaceTension but reports "Surface tension data are not available for this substance."
  switch (slot) {
    case 23: return "Surface tension";
    case 24: return "VolExpCoef";
    case 27: return "Fugacity";
    default: return nullptr;
  }
}

// Runs the slots in normal mode and in check mode, expecting the same answer from both. It works
// on any object that keeps the root's answers, and leaves the object in normal mode with the error
// number at 0.
void ExpectRootAnswers(TPropertyObject& object) {
  const TPropertyInputs inputs{300, 100, 1};
  for (const Slot& slot : PropertySlots()) {
    SCOPED_TRACE(slot.name);
    for (std::uint8_t checkOnly : {0, 1}) {
      object.CheckOnly = checkOnly;
      ErrorNumber = 0;
      // A marker that shows whether the call wrote the parameter: a silent slot has to leave it
      // standing, and a slot that reports has to replace it.
      MessageParams[1] = "untouched";
      EXPECT_EQ(slot.call(object, inputs), -999.0L);
      // A null name means a silent slot, which returns -999 without raising an error; otherwise
      // the error number, the parameter and the finished text are all checked.
      if (const char* parameter = MessageParameterOfSlot(slot.number)) {
        EXPECT_EQ(ErrorNumber, msg::DataNotAvailableSubstance);
        EXPECT_EQ(MessageParams[1], parameter);
        EXPECT_EQ(MessageTextOf(msg::DataNotAvailableSubstance), std::string(parameter) + " data are not available for this substance.");
      } else {
        EXPECT_EQ(ErrorNumber, 0);
        EXPECT_EQ(MessageParams[1], "untouched");
      }
    }
  }
  object.CheckOnly = 0;
  ErrorNumber = 0;
  EXPECT_EQ(object.IsIdealGas(), 1.0L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST(PropertyObjectRoot, AnswersNotAvailable) {
  TPropertyObject root;
  ExpectRootAnswers(root);
}

// A substance whose property routines are not built yet never answers with a placeholder as if it were
// a result: every operation, also the compiler's check call, is an error naming the substance.
// Every substance of the table is built now; a class of the kind a new substance starts as stands in.
class TUnbuiltExample : public TNotBuiltSubstance {
 public:
  // The sole override, so the refusals tested below come from the base class as it stands.
  const char* ClassName() const override { return "TUnbuiltExample"; }
};

TEST(PropertyObjectRoot, SubstanceNotBuiltRefusesEveryOperationNamingIt) {
  // The table has to be built before the row is looked up by name.
  BuildSubstanceTable();
  TUnbuiltExample fluid;
  // The row is what links the object to a substance: the message takes the name Xenon from it, as
  // the class itself says nothing of xenon.
  fluid.SubstanceRow = FindSubstanceRow("XENON");
  ASSERT_GT(fluid.SubstanceRow, 0);
  // The calls go through the root type, so they reach the refusing versions by virtual dispatch,
  // as a caller holding a root pointer would.
  TPropertyObject& asRoot = fluid;
  EXPECT_STREQ(asRoot.ClassName(), "TUnbuiltExample");
  std::vector<Slot> slots = PropertySlots();
  // The root would answer 1 here; an unbuilt substance must refuse this question too and not pass
  // for an ideal gas.
  slots.push_back({1, "IsIdealGas", [](TPropertyObject& o, const TPropertyInputs&) { return o.IsIdealGas(); }});
  for (const Slot& slot : slots) {
    SCOPED_TRACE(slot.name);
    for (std::uint8_t checkOnly : {0, 1}) {
      fluid.CheckOnly = checkOnly;
      // Reset before the call, so that the error seen below was raised by this slot in this mode
      // and not left by the one before.
      ErrorNumber = 0;
      EXPECT_EQ(slot.call(asRoot, {25, 500, 0}), -999.0L);
      EXPECT_EQ(ErrorNumber, msg::PropertiesNotAvailableProperty);
      EXPECT_EQ(MessageTextOf(msg::PropertiesNotAvailableProperty),
                "The properties of Xenon are not available: the property routines of this substance are not built "
                "yet.");
    }
  }
  std::array<Extended, PlotLineValueCount> values{};
  // points starts at 7 so that the 0 expected afterwards proves that the call cleared it; a caller
  // then finds no points to draw.
  std::int32_t status = 0, points = 7;
  std::vector<Extended> x, y;
  ErrorNumber = 0;
  fluid.PropertyPlotCurves(51, status, values, points, x, y);
  EXPECT_EQ(ErrorNumber, msg::PropertiesNotAvailableProperty);
  EXPECT_EQ(points, 0);
  // The error number is global, so the expected refusal is cleared for the tests that follow.
  ErrorNumber = 0;
}

// Row 0 lies outside the table, whose rows count from 1, so a new object stands for no substance
// until a row is set. CheckOnly 0 means that it starts in normal mode.
TEST(PropertyObjectRoot, ConstructorMakesTheDeferObject) {
  TPropertyObject root;
  EXPECT_EQ(root.SubstanceRow, 0);
  EXPECT_EQ(root.NameIndex, 0);
  EXPECT_EQ(root.Token, 0);
  EXPECT_EQ(root.CheckOnly, 0);
  EXPECT_EQ(root.InputCount, 0);
  EXPECT_EQ(root.Next, nullptr);
  EXPECT_STREQ(root.ClassName(), "TPropertyObject");
}

TEST(PropertyObjectRoot, PlotCurvesClearExactlyTenValues) {
  TPropertyObject root;
  std::array<Extended, 14> block;
  // A value other than 0 throughout, so that a cleared element and an untouched one can be told
  // apart.
  block.fill(7);
  std::int32_t status = 3;
  std::int32_t pointCount = 5;
  std::vector<Extended> x{1, 2}, y{3};
  // The span covers elements 2 to 11 and leaves two guards on either side, so a write just past
  // either end shows up. Its length is part of the type, so the count of 10 has to equal
  // PlotLineValueCount.
  root.PropertyPlotCurves(11, status, std::span<Extended, PlotLineValueCount>(block.data() + 2, 10), pointCount,
                          x, y);
  EXPECT_EQ(block[0], 7);
  EXPECT_EQ(block[1], 7);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_EQ(block[12], 7);
  EXPECT_EQ(block[13], 7);
  // The root clears the line values and nothing else: status, point count and both curves keep
  // what the caller had in them, unlike an unbuilt substance, which sets the point count to 0.
  EXPECT_EQ(status, 3);
  EXPECT_EQ(pointCount, 5);
  EXPECT_EQ(x, (std::vector<Extended>{1, 2}));
  EXPECT_EQ(y, (std::vector<Extended>{3}));
}

// Deleting a derived object through a root pointer is defined in C++ just when the root's
// destructor is virtual; without that, the members of the derived class might never be released.
TEST(PropertyObjectRoot, DeletingThroughTheRootReleasesTheWholeObject) {
  // The leak checker of the sanitizer build watches this.
  TPropertyObject* object = new TIDGFileGas(90);
  // Confirms that the pointer holds the derived class, without which the delete below would prove
  // nothing.
  EXPECT_STREQ(object->ClassName(), "TIDGFileGas");
  delete object;
}

}  // namespace
}  // namespace qor
