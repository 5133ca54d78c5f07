// The substance-object factory (row to class, header fields) and the run-time resolution of a substance
// named by a string variable.
#include "core/message_ids.h"
#include "core/substance_objects.h"
#include "driver/engine.h"
#include "properties/substance_factory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/property_caches.h"
#include "core/substance_table.h"
#include "platform/headless.h"
#include "properties/substance_classes.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Deletes through the base pointer with a plain delete, so the destructor and the class's own
// operator delete are reached for whichever substance class the row gave.
struct ObjectDeleter {
  void operator()(TPropertyObject* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<TPropertyObject, ObjectDeleter>;

// Moves the object from the factory's own pointer into ObjectPtr. A refused row arrives as null
// and stays null, so a test must check the result before it reads a field.
ObjectPtr Create(std::int32_t row) { return ObjectPtr(CreateSubstanceObject(row).release()); }

class SubstanceObjectsTest : public ::testing::Test {
 protected:
  // Starts each test from a table built with an empty ProgramFolder and no pending error. The
  // folder is saved only after the engine has started, so TearDown puts back the value it had at
  // that point.
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    savedProgramFolder_ = ProgramFolder;
    ProgramFolder.clear();
    ErrorNumber = 0;
    MessageHelpContext = 0;
    BuildSubstanceTable();
  }
  void TearDown() override {
    ProgramFolder = savedProgramFolder_;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    ReleaseIdealGasData();  // the master copies of user gases read by the objects
    // Built again after ProgramFolder is back, so rows a test added from its own folder, or edited
    // in place, do not reach the next test.
    BuildSubstanceTable();
  }
  std::string savedProgramFolder_;
};

TEST_F(SubstanceObjectsTest, EveryBuiltInRowMakesTheObjectOfItsClass) {
  struct RowClass {
    int row;
    const char* className;
  };
  // Several rows share one class: 26, 30, 36, 42 and 77 all give TSteamNBS. Row 0 gives the base
  // class itself, which the resolve tests below use as the object still to be replaced.
  const std::vector<RowClass> golden = {
      {0, "TPropertyObject"}, {1, "TAir"}, {2, "TAirH2O"}, {3, "TAmmonia_mh"},
      {4, "TCH4"}, {5, "TC2H6"}, {6, "TC3H8"}, {7, "TC4H10"},
      {8, "TCO"}, {9, "TCO2"}, {10, "TH2"}, {11, "TH2O"},
      {12, "TN2"}, {13, "TNO2"}, {14, "TO2"}, {15, "TR11"},
      {16, "TR12"}, {17, "TR123"}, {18, "TR13"}, {19, "TR134a_mh"},
      {20, "TR14"}, {21, "TR22_mh"}, {22, "TR114"}, {23, "TR500"},
      {24, "TR502"}, {25, "TSO2"}, {26, "TSteamNBS"}, {27, "TNO"},
      {28, "TNitrogen"}, {29, "TCarbonDioxide"}, {30, "TSteamNBS"}, {31, "TOxygen"},
      {32, "TPropane_mh"}, {33, "THelium"}, {34, "TEthylene"}, {35, "TnPentane"},
      {36, "TSteamNBS"}, {37, "TR32"}, {38, "TR141b"}, {39, "TPropane"},
      {40, "TnButane"}, {41, "TAmmonia"}, {42, "TSteamNBS"}, {43, "TCarbonDioxide"},
      {44, "TR407C"}, {45, "TR410A"}, {46, "TR404A"}, {47, "TR134a"},
      {48, "TEthane"}, {49, "TR23"}, {50, "TAmmonia"}, {51, "TMethane"},
      {52, "TPropane"}, {53, "TIsobutane"}, {54, "TnButane"}, {55, "TNeon"},
      {56, "TSteam_IAPWS"}, {57, "TR22"}, {58, "TR152a"}, {59, "TArgon"},
      {60, "TIsopentane"}, {61, "TPropylene"}, {62, "TRC318"}, {63, "TR507A"},
      {64, "TMethanol"}, {65, "THydrogen"}, {66, "TC2H4"}, {67, "TCarbonMonoxide"},
      {68, "TnHexane"}, {69, "TC2H2"}, {70, "TC8H18"}, {71, "TC6H14"},
      {72, "TC2H5OH"}, {73, "TR125"}, {74, "TAir_ha"}, {75, "TXenon"},
      {76, "TR508B"}, {77, "TSteamNBS"}, {78, "TCyclohexane"},
  };
  // Rows 0 to 78 make 79 entries. The first row read from a user file is therefore 79, a number
  // the tests on user files rely on.
  ASSERT_EQ(golden.size(), 79u);
  for (const RowClass& g : golden) {
    SCOPED_TRACE(g.row);
    ObjectPtr object = Create(g.row);
    ASSERT_NE(object, nullptr);
    // ErrorNumber is not cleared inside the loop, so an error raised by one row also fails the
    // rows after it; the first row traced is the one to look at.
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_STREQ(object->ClassName(), g.className);
    EXPECT_EQ(object->SubstanceRow, g.row);
    EXPECT_EQ(object->NameIndex, 0);
    EXPECT_EQ(object->Next, nullptr);
    // The help context is copied for rows up to 64 only.
    EXPECT_EQ(object->HelpContext, g.row <= 64 ? SubstanceTable[g.row].HelpContext : 0);
  }
}

TEST_F(SubstanceObjectsTest, RowsThatShareAClassKeepTheirOwnRow) {
  // Each group lists rows of one class, for example 39 and 52 for TPropane. The class alone cannot
  // say which row was asked for, so the row and its help context must come from the object's
  // header.
  const std::vector<std::vector<int>> groups = {{39, 52}, {40, 54}, {41, 50}, {29, 43}, {26, 30, 36, 42, 77}};
  for (const std::vector<int>& rows : groups) {
    // The temporary object is gone at the end of this statement, so its class name is kept in a
    // string. That also makes the comparison below one of text, not of pointers.
    const std::string className = Create(rows[0])->ClassName();
    for (int row : rows) {
      ObjectPtr object = Create(row);
      EXPECT_EQ(object->ClassName(), className) << row;
      EXPECT_EQ(object->SubstanceRow, row);
      EXPECT_EQ(object->HelpContext, row <= 64 ? SubstanceTable[row].HelpContext : 0) << row;
    }
  }
  // The loop compares with the table itself and would follow a change in it; these literals pin
  // the values. Rows 64 and 65 stand on the two sides of the copying limit, giving 353 and 0.
  EXPECT_EQ(Create(39)->HelpContext, 291);
  EXPECT_EQ(Create(52)->HelpContext, 313);
  EXPECT_EQ(Create(64)->HelpContext, 353);
  EXPECT_EQ(Create(65)->HelpContext, 0);
}

TEST_F(SubstanceObjectsTest, IceRowSetsTheIceFlag) {
  ObjectPtr ice = Create(77);
  ObjectPtr steam = Create(26);
  // The checked casts come first because the static_casts below are valid only if both objects
  // really are TSteamNBS. The two rows share that class, and IceFlag tells them apart.
  ASSERT_NE(dynamic_cast<TSteamNBS*>(ice.get()), nullptr);
  ASSERT_NE(dynamic_cast<TSteamNBS*>(steam.get()), nullptr);
  EXPECT_TRUE(static_cast<TSteamNBS*>(ice.get())->IceFlag);
  EXPECT_FALSE(static_cast<TSteamNBS*>(steam.get())->IceFlag);
  EXPECT_EQ(ice->HelpContext, 0);
  EXPECT_EQ(steam->HelpContext, 295);
}

// A complete user ideal-gas file named UserGas (the constant-cp fixture with another name line).
void WriteUserGasFile(const fs::path& path) {
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/idg/CP29.IDG");
  // Both streams close when the function returns, so the file is complete before the caller builds
  // the table from its folder.
  std::ofstream out(path);
  // A line that begins with CP29| is replaced whole by UserGas; the others are copied as they are.
  // Searching with rfind at position 0 can match only at the start of the line.
  std::string line;
  while (std::getline(in, line)) out << (line.rfind("CP29|", 0) == 0 ? std::string("UserGas") : line) << "\n";
}

TEST_F(SubstanceObjectsTest, UserRowsMakeTheUserFileClasses) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  const fs::path folder = fs::temp_directory_path() / ("qor_objects_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The unnamed stream is closed at the end of this statement, so the line is on disk before the
  // table is built.
  std::ofstream(folder / "fluid.mhe") << "UserFluid|described\n";
  WriteUserGasFile(folder / "gas.idg");
  BuildSubstanceTable(folder.string());
  // The user files are read when an object first needs them: keep the folder until the test ends.
  struct RemoveFolder {
    fs::path path;
    // Runs on an early return from a failed ASSERT too. The fluid and gas objects are declared
    // after cleanup, so they are destroyed before their files are removed.
    ~RemoveFolder() { fs::remove_all(path); }
  } cleanup{folder};
  // 78 built-in rows plus the two files: the fluid takes row 79 and the gas row 80.
  ASSERT_EQ(SubstanceCount, 80);
  // A fluid file row whose reference state can change, as the $REFERENCE handling marks it.
  SubstanceTable[79].Kind = -2;
  ObjectPtr fluid = Create(79);
  ObjectPtr gas = Create(80);
  ASSERT_NE(dynamic_cast<TMHEFileFluid*>(fluid.get()), nullptr);
  ASSERT_NE(dynamic_cast<TIDGFileGas*>(gas.get()), nullptr);
  // SetNumber and DataNumber hold the table row, not a count among the user files: the gas is the
  // only one of its kind here, yet has 80.
  EXPECT_EQ(static_cast<TMHEFileFluid*>(fluid.get())->SetNumber, 79);
  EXPECT_EQ(static_cast<TIDGFileGas*>(gas.get())->DataNumber, 80);
  EXPECT_EQ(fluid->SubstanceRow, 79);
  EXPECT_EQ(fluid->HelpContext, 0);  // the description index stays with the row
  EXPECT_EQ(gas->SubstanceRow, 80);
  // With the sign turned, the row must still give the same class: -2 and 2 both make a
  // TMHEFileFluid.
  SubstanceTable[79].Kind = 2;
  ErrorNumber = 0;
  EXPECT_STREQ(Create(79)->ClassName(), "TMHEFileFluid");
  // The fluid object reads its file when it is made; this one holds only its name line.
  EXPECT_EQ(ErrorNumber, msg::ErrorReadingLine);
  ErrorNumber = 0;
  // The last row of the block is accepted; a row outside it is refused.
  EXPECT_EQ(ErrorNumber, 0);
  // Row 139 names no file: the object is made and its reading reports the missing file.
  EXPECT_STREQ(Create(139)->ClassName(), "TIDGFileGas");
  EXPECT_EQ(ErrorNumber, msg::IOErrorEncounteredWhile);
}

TEST_F(SubstanceObjectsTest, RowOutsideTheBlockIsRefused) {
  // The values are one below row 0, one past the last accepted row 139, and one far outside. A
  // refusal shows in two ways, a null pointer and an error number, and callers can test either.
  for (int row : {-1, 140, 1000}) {
    ErrorNumber = 0;
    const std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    EXPECT_EQ(object, nullptr) << row;
    EXPECT_EQ(ErrorNumber, msg::ErrorOccurredWhileAllocating) << row;
  }
}

// ---- ResolveSubstance -------------------------------------------------------------------------------

// An equation whose list holds the objects of the given rows, each with its own header values.
std::unique_ptr<TEquationRecord> EquationWithObjects(const std::vector<int>& rows) {
  auto equation = std::make_unique<TEquationRecord>();
  // link points at the slot to fill next: first the head of the list, then the Next of the object
  // just added. Objects are thus appended in the order of rows with no special case for the first.
  // Each row must be one the factory accepts, since the object is used at once.
  TPropertyObject** link = &equation->PropertyObjects;
  int n = 0;
  for (int row : rows) {
    *link = CreateSubstanceObject(row).release();
    TPropertyObject& object = **link;
    // Different values per object show whether a header was carried over from the right one. The
    // second object (n = 1) gets Token 210, InputKinds 2, 3, 0 and CheckOnly 1.
    object.Token = 209 + n;
    object.InputCount = 2;
    object.InputKinds = {1 + n, 2 + n, 0};
    object.CheckOnly = static_cast<std::uint8_t>(n % 2);
    ++n;
    link = &object.Next;
  }
  return equation;
}

// Takes a snapshot of the pointers in list order. After a replacement the old entry serves no
// longer as an object to read; the tests compare only the entries that must have stayed.
std::vector<TPropertyObject*> ListOf(const TEquationRecord& equation) {
  std::vector<TPropertyObject*> list;
  for (TPropertyObject* o = equation.PropertyObjects; o != nullptr; o = o->Next) list.push_back(o);
  return list;
}

TEST_F(SubstanceObjectsTest, ResolveReplacesTheObjectInItsPlace) {
  const std::int32_t index = static_cast<std::int32_t>(StoreStringValue("  steam "));
  // Positions 0, 1 and 2 cover the head, the middle and the tail. At the head the equation's own
  // pointer must change, elsewhere the Next of the object before.
  for (int position = 0; position < 3; ++position) {
    SCOPED_TRACE(position);
    auto equation = EquationWithObjects({0, 0, 0});
    std::vector<TPropertyObject*> before = ListOf(*equation);
    TPropertyObject* current = before[position];
    // Copied by value because the call replaces the object. Row 0 makes a plain TPropertyObject,
    // so the copy loses no derived part.
    const TPropertyObject header = *current;
    ResolveSubstance(index, *equation, current);
    EXPECT_EQ(ErrorNumber, 0);
    std::vector<TPropertyObject*> after = ListOf(*equation);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[position], current);
    // The neighbours must be the very same objects, not equal copies.
    for (int other = 0; other < 3; ++other) {
      if (other != position) {
        EXPECT_EQ(after[other], before[other]);
      }
    }
    EXPECT_STREQ(current->ClassName(), "TSteamNBS");
    EXPECT_EQ(current->SubstanceRow, 26);
    // The row, the help context and the name index belong to the substance found; the fields
    // checked from Token on belong to the call and come from the old object.
    EXPECT_EQ(current->HelpContext, 295);
    EXPECT_EQ(current->NameIndex, index);
    EXPECT_EQ(current->Token, header.Token);
    EXPECT_EQ(current->CheckOnly, header.CheckOnly);
    EXPECT_EQ(current->InputCount, header.InputCount);
    EXPECT_EQ(current->InputKinds, header.InputKinds);
    EXPECT_EQ(current->Next, header.Next);
  }
}

TEST_F(SubstanceObjectsTest, ResolveFindsNamesInAnyLetterCaseAndUserRows) {
  const fs::path folder = fs::temp_directory_path() / ("qor_resolve_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  WriteUserGasFile(folder / "gas.idg");
  BuildSubstanceTable(folder.string());
  // The user files are read when an object first needs them: keep the folder until the test ends.
  struct RemoveFolder {
    fs::path path;
    ~RemoveFolder() { fs::remove_all(path); }
  } cleanup{folder};
  struct Case {
    const char* text;
    int row;
    const char* className;
  };
  // The user gas is row 79 here because its folder holds no fluid file. Blanks and a tab around a
  // name are ignored. Where similar rows exist the expected one is fixed: R134A gives 47, not 19,
  // and n-butane gives 54, not 40.
  const Case cases[] = {
      {"usergas", 79, "TIDGFileGas"},     {"\tR134A ", 47, "TR134a"}, {"AIR_HA", 74, "TAir_ha"},
      {"Ice", 77, "TSteamNBS"},           {"air", 1, "TAir"},        {"n-butane", 54, "TnButane"},
  };
  auto equation = EquationWithObjects({0});
  // The same equation serves all cases, so from the second case on the call replaces an object
  // that was already resolved, not the plain one of row 0.
  TPropertyObject* current = equation->PropertyObjects;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResolveSubstance(static_cast<std::int32_t>(StoreStringValue(c.text)), *equation, current);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_EQ(equation->PropertyObjects, current);
    EXPECT_EQ(current->SubstanceRow, c.row);
    EXPECT_STREQ(current->ClassName(), c.className);
  }
  EXPECT_TRUE(static_cast<TSteamNBS*>(EquationWithObjects({77})->PropertyObjects)->IceFlag);
}

TEST_F(SubstanceObjectsTest, ResolveRefusesUnknownNamesAndLeavesTheObject) {
  // The target is the second object, already a steam object, so a refusal must also spare one that
  // was resolved before.
  auto equation = EquationWithObjects({0, 26});
  TPropertyObject* current = equation->PropertyObjects->Next;
  const std::vector<TPropertyObject*> before = ListOf(*equation);
  // steam2 begins with a known name, so a match on the beginning alone would wrongly accept it.
  for (const char* text : {" Unobtainium ", "DEFER", "", "steam2"}) {
    SCOPED_TRACE(text);
    ErrorNumber = 0;
    MessageHelpContext = 0;
    ResolveSubstance(static_cast<std::int32_t>(StoreStringValue(text)), *equation, current);
    EXPECT_EQ(ErrorNumber, msg::NotRecognizedSubstanceName);
    EXPECT_EQ(MessageHelpContext, 360);
    std::string name = text;
    // Builds the name as the message shows it: outer blanks removed and letters a to z raised by
    // subtracting 32, so " Unobtainium " is reported as UNOBTAINIUM.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(MessageTextOf(msg::NotRecognizedSubstanceName), name + " is not a recognized substance name.");
    EXPECT_EQ(current, before[1]);
    EXPECT_EQ(ListOf(*equation), before);
  }
}

TEST_F(SubstanceObjectsTest, ResolveRefusesAnObjectOutsideTheList) {
  auto equation = EquationWithObjects({0, 0});
  const std::vector<TPropertyObject*> before = ListOf(*equation);
  // An object of the same class as those in the list but not linked there; only the search through
  // the list can tell. It stays owned by stray, so the refused call must not free it.
  ObjectPtr stray = Create(0);
  TPropertyObject* current = stray.get();
  ResolveSubstance(static_cast<std::int32_t>(StoreStringValue("Steam")), *equation, current);
  EXPECT_EQ(ErrorNumber, msg::ErrorOccurredWhileAllocating);
  EXPECT_EQ(MessageTextOf(msg::ErrorOccurredWhileAllocating), "An error occurred while allocating a property function.");
  EXPECT_EQ(current, stray.get());
  EXPECT_EQ(ListOf(*equation), before);
  // An empty list, and no object at all.
  TEquationRecord empty;
  ErrorNumber = 0;
  ResolveSubstance(static_cast<std::int32_t>(StoreStringValue("Steam")), empty, current);
  EXPECT_EQ(ErrorNumber, msg::ErrorOccurredWhileAllocating);
  EXPECT_EQ(empty.PropertyObjects, nullptr);
  // A null object is refused even though the equation's list is not empty, and the pointer stays
  // null.
  TPropertyObject* none = nullptr;
  ErrorNumber = 0;
  ResolveSubstance(static_cast<std::int32_t>(StoreStringValue("Steam")), *equation, none);
  EXPECT_EQ(ErrorNumber, msg::ErrorOccurredWhileAllocating);
  EXPECT_EQ(none, nullptr);
}

TEST_F(SubstanceObjectsTest, ResolveRefusesAnIndexThatIsNoStringValue) {
  auto equation = EquationWithObjects({0});
  TPropertyObject* current = equation->PropertyObjects;
  // Zero and a negative index lie below the stored strings, size() + 1 lies past them. In each
  // case the object must keep row 0, so the index is checked before anything is replaced.
  for (std::int32_t index : {0, -3, static_cast<std::int32_t>(StringValues.size()) + 1}) {
    ErrorNumber = 0;
    ResolveSubstance(index, *equation, current);
    EXPECT_EQ(ErrorNumber, msg::StringIndexRangeError) << index;
    EXPECT_EQ(current, equation->PropertyObjects);
    EXPECT_EQ(current->SubstanceRow, 0);
  }
}

// An object made in a block that held other bytes answers as one made before it: the constructors set
// every member a call reads (the blocks of freed objects are handed to new ones as they are).
TEST_F(SubstanceObjectsTest, AnObjectMadeInAReusedBlockAnswersAsAFreshOne) {
  // The fixture's TearDown does not put these two settings back, so the test saves them here and
  // restores them at its end.
  const bool convert = ConvertPropertyUnits;
  const TUnitSettings units = UnitSettings;
  ConvertPropertyUnits = true;
  UnitSettings = TUnitSettings{};
  UnitSettings.TemperatureUnit = 1;
  struct TAnswer {
    Extended h = 0, v = 0;
    std::int32_t hError = 0, vError = 0;
  };
  // Asks for two states, inputs 300 and 100 for the enthalpy and 350 and 500 for the volume.
  // ErrorNumber is cleared before each call so that each error belongs to its own call; a fluid
  // that refuses a state must refuse it the same way both times.
  auto answer = [](TPropertyObject& object) {
    object.InputCount = 2;
    object.InputKinds = {1, 2, 0};
    TAnswer a;
    ErrorNumber = 0;
    a.h = object.Enthalpy({300, 100, 0});
    a.hError = ErrorNumber;
    ErrorNumber = 0;
    a.v = object.Volume({350, 500, 0});
    a.vError = ErrorNumber;
    ErrorNumber = 0;
    return a;
  };
  for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row) {
    SCOPED_TRACE(SubstanceTable[static_cast<std::size_t>(row)].Name);
    ObjectPtr first = Create(row);
    ASSERT_NE(first, nullptr);
    const TAnswer fresh = answer(*first);
    // Freed before the blocks are filled, so that its own block can be among those handed out and
    // overwritten.
    first.reset();
    // Blocks of every kept size, filled with other bytes and freed: the next object of each size takes one.
    std::vector<void*> blocks;
    // Sizes run 48, 112, 176 and so on up to 8176, which is 128 blocks.
    for (std::size_t size = 48; size <= 8192; size += 64) {
      // Goes through the class's own operator new, the one that serves the objects, so the filled
      // blocks return to the same store.
      void* block = TPropertyObject::operator new(size);
      std::memset(block, 0xA5, size);
      blocks.push_back(block);
    }
    // Freed only after all have been taken; freeing each at once could hand the same block out
    // again within the loop.
    for (void* block : blocks) TPropertyObject::operator delete(block);
    ErrorNumber = 0;
    ObjectPtr second = Create(row);
    ASSERT_NE(second, nullptr);
    const TAnswer reused = answer(*second);
    // Compares the 10 bytes that hold an x87 extended value and leaves out the padding after them,
    // whose content is not defined. The match is exact, bit for bit, with no tolerance.
    EXPECT_EQ(std::memcmp(&fresh.h, &reused.h, 10), 0) << static_cast<double>(fresh.h) << " " << static_cast<double>(reused.h);
    EXPECT_EQ(std::memcmp(&fresh.v, &reused.v, 10), 0) << static_cast<double>(fresh.v) << " " << static_cast<double>(reused.v);
    EXPECT_EQ(fresh.hError, reused.hError);
    EXPECT_EQ(fresh.vError, reused.vError);
  }
  ConvertPropertyUnits = convert;
  UnitSettings = units;
}

}  // namespace
}  // namespace qor
