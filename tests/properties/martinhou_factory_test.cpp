// The Martin-Hou rows of the substance table make Martin-Hou objects through the factory, with the
// substance row and help context in the header and the set of their class.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/substance_table.h"
#include "martinhou_test_support.h"
#include "properties/substance_factory.h"

namespace qor::mhtest {
namespace {

// Checks that a substance-table row number is enough for the factory to build the right Martin-Hou
// object. The fixture fills the table first; the test then creates one object per expected row and
// compares its class, header fields and coefficient set with the list and the shared tables.
class MartinHouFactoryTest : public MartinHouFixture {
 protected:
  void SetUp() override {
    MartinHouFixture::SetUp();
    BuildSubstanceTable();
  }
};

TEST_F(MartinHouFactoryTest, RowsMakeTheirFluids) {
  struct Case {
    int row;
    const char* name;
    const char* className;
    int set;
  };
  const Case cases[] = {{3, "AMMONIA_MH", "TAmmonia_mh", 10}, {15, "R11", "TR11", 1},      {16, "R12", "TR12", 2},
                        {18, "R13", "TR13", 3},                {19, "R134A_MH", "TR134a_mh", 9}, {20, "R14", "TR14", 4},
                        {21, "R22_MH", "TR22_mh", 5},         {22, "R114", "TR114", 6},    {23, "R500", "TR500", 7},
                        {24, "R502", "TR502", 8},             {32, "PROPANE_MH", "TPropane_mh", 15},
                        {38, "R141B", "TR141b", 20},          {44, "R407C", "TR407C", 21}, {45, "R410A", "TR410A", 22},
                        {46, "R404A", "TR404A", 23},          {63, "R507A", "TR507A", 24}, {76, "R508B", "TR508B", 25}};
  for (const Case& c : cases) {
    EXPECT_EQ(SubstanceTable[c.row].UpperName, c.name) << c.row;
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(c.row);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_STREQ(object->ClassName(), c.className);
    EXPECT_EQ(object->SubstanceRow, c.row);
    // Rows up to 64 must carry the table's help context, later ones 0: row 63 (R507A) is compared
    // with its entry, row 76 (R508B) with 0.
    EXPECT_EQ(object->HelpContext, c.row <= 64 ? SubstanceTable[c.row].HelpContext : 0);
    // The factory returns the general base type, so the cast proves the family and opens the set
    // members.
    auto* fluid = dynamic_cast<TMartinHouFluid*>(object.get());
    ASSERT_NE(fluid, nullptr) << c.name;
    EXPECT_EQ(fluid->SetNumber, c.set);
    // Compares pointers, so an equal copy of the table's set would fail.
    EXPECT_EQ(fluid->Coefficients, MHCoefficientTable[c.set]);
    EXPECT_EQ(ErrorNumber, 0) << c.name;
  }
}

}  // namespace
}  // namespace qor::mhtest
