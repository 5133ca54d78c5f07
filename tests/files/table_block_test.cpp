#include "files/table_block.h"

#include "files/preferences_block.h"
#include "files_fixture.h"

namespace qor {
namespace {

using TableBlock = FilesTest;

std::string BlockOf(std::int32_t tag) {
  TByteWriter w;
  WriteTableBlock(w, tag, false);
  return w.Bytes();
}

bool ReadBlock(const std::string& bytes, std::int32_t tag, TLookupFile* target = nullptr, double version = 6.546) {
  TByteReader r(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return ReadTableBlock(r, tag, target, version);
}

TEST_F(TableBlock, HeaderTailCarriesWidthAndColour) {
  struct Case {
    std::string header;
    std::int32_t width, color;
    std::string stored;
    std::int32_t readWidth;
  } cases[] = {
      {"Col", 120, 0, "Col\nx", 120},
      {"Col", 10, 0, "Col\nZ", 90},
      {"Col", 251, 2, "Col\nZ\x02", 90},
      {std::string(28, 'a'), 120, 3, std::string(28, 'a') + "\x03", 90},
      {std::string(30, 'b'), 120, 4, std::string(30, 'b'), 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(HeaderWithTail(c.header, c.width, c.color), c.stored);
    std::string header;
    std::int32_t width = 0, color = 0;
    SplitHeaderTail(c.stored, header, width, color);
    EXPECT_EQ(width, c.readWidth);
    if (c.header.size() < 30) {
      EXPECT_EQ(header, c.header);
      EXPECT_EQ(color, c.color);
    }
  }
  // A header whose last character has a code from 1 to 7 loses it.
  std::string header;
  std::int32_t width = 0, color = 0;
  SplitHeaderTail("Temp\x05", header, width, color);
  EXPECT_EQ(header, "Temp");
  EXPECT_EQ(color, 5);
}

TEST_F(TableBlock, AbsentWindowStoresTwoAndFourBytes) {
  EXPECT_EQ(BlockOf(TableKindToTag(TableLookup)), std::string(2, '\0'));
  TProblemFileWriter w;
  WriteTableSection(w, TableLookup);
  EXPECT_EQ(w.Out.Bytes(), std::string(4, '\0'));
  EXPECT_TRUE(ReadBlock(std::string(2, '\0'), TableKindToTag(TableLookup)));
  EXPECT_EQ(TableForm(TableLookup), nullptr);
}

TEST_F(TableBlock, EachKindRoundTripsByteForByte) {
  const std::int32_t x = Add("x"), s = Add("s$");
  Var(s).IsString = 1;
  ParametricColumnVars[0] = static_cast<std::int16_t>(x);
  ParametricColumnVars[1] = static_cast<std::int16_t>(s);
  TTableForm* par = NewTable(TableParametric, 3, 2);
  par->FirstColumn->Values[1] = 1.25L;
  par->FirstColumn->Status[1] = 1;
  par->FirstColumn->Next->Values[2] = StoreStringValue("text");
  par->RowInfo[1] = TTableRowInfo{1, 0, 2};
  TTableForm* look = NewTable(TableLookup, 2, 2);
  look->FirstColumn->Header = "P\r[kPa]";
  look->FirstColumn->Values[2] = 101.325L;
  look->FirstColumn->Next->Style = StyleString;
  look->FirstColumn->Next->Values[1] = StoreStringValue("air");
  ArraysFirstIndex = 3;
  TTableForm* arrays = NewTable(TableArrays, 2, 1);
  arrays->FirstColumn->Values[2] = -7;

  for (const std::int32_t kind : {TableParametric, TableLookup, TableArrays}) {
    SCOPED_TRACE(kind);
    const std::int32_t tag = TableKindToTag(kind);
    const std::string first = BlockOf(tag);
    if (kind != TableArrays) DisposeAllTables(kind);
    if (kind == TableArrays) ArraysFirstIndex = 0;
    ASSERT_TRUE(ReadBlock(first, tag));
    EXPECT_EQ(BlockOf(tag), first);
  }
  EXPECT_EQ(ArraysFirstIndex, 3);
  EXPECT_EQ(TableForm(TableParametric)->RowInfo[1], (TTableRowInfo{1, 0, 2}));
}

TEST_F(TableBlock, StringCellOutsideTheListIsStoredEmpty) {
  TTableForm* look = NewTable(TableLookup, 2, 1);
  look->FirstColumn->Style = StyleString;
  look->FirstColumn->Values[1] = -3;
  look->FirstColumn->Values[2] = 1E6L;
  const std::string bytes = BlockOf(TableKindToTag(TableLookup));
  DisposeAllTables(TableLookup);
  ASSERT_TRUE(ReadBlock(bytes, TableKindToTag(TableLookup)));
  EXPECT_EQ(GetStringValue(static_cast<long>(TableForm(TableLookup)->FirstColumn->Values[1])), "");
  EXPECT_EQ(GetStringValue(static_cast<long>(TableForm(TableLookup)->FirstColumn->Values[2])), "");
}

TEST_F(TableBlock, LookupFileRecordKeepsOldEmptyMarks) {
  TTableForm* look = NewTable(TableLookup, 2, 1);
  look->FirstColumn->Header = "T\r[C]";
  look->FirstColumn->Values[1] = 9.99E+98L;
  look->FirstColumn->Values[2] = 5;
  const std::string bytes = BlockOf(TableKindToTag(TableLookup));
  TLookupFile file;
  ASSERT_TRUE(ReadBlock(bytes, 0, &file, 1.0));
  EXPECT_EQ(file.Rows, 2);
  EXPECT_EQ(file.FirstColumn->Name, "T");
  EXPECT_EQ(file.FirstColumn->Units, "[C]");
  EXPECT_EQ(file.FirstColumn->Values[0], 9.99E+98L);
  DisposeAllTables(TableLookup);
  ASSERT_TRUE(ReadBlock(bytes, TableKindToTag(TableLookup), nullptr, 1.0));
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Values[1], NoValue);
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Values[2], 5);
}

TEST_F(TableBlock, DamagedBlocksAreRefusedWithNothingBuilt) {
  TTableForm* look = NewTable(TableLookup, 2, 1);
  look->FirstColumn->Style = StyleString;
  look->FirstColumn->Values[1] = StoreStringValue("abc");
  const std::string bytes = BlockOf(TableKindToTag(TableLookup));
  DisposeAllTables(TableLookup);
  const std::size_t firstString = 2 + 16 + 2 + 31 + 20 + 2 + 3;
  struct Case {
    std::size_t at;
    char value;
  } cases[] = {{firstString, '\x40'}, {firstString, '\0'}, {firstString + 4, '\x09'}, {2 + 16 + 1, '\x7f'}};
  for (const Case& c : cases) {
    std::string b = bytes;
    b[c.at] = c.value;
    ErrorNumber = 0;
    EXPECT_FALSE(ReadBlock(b, TableKindToTag(TableLookup))) << c.at;
    EXPECT_EQ(ErrorNumber, MsgReadError);
    EXPECT_EQ(TableForm(TableLookup), nullptr);
  }
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ErrorNumber = 0;
    EXPECT_FALSE(ReadBlock(bytes.substr(0, cut), TableKindToTag(TableLookup))) << cut;
    EXPECT_EQ(TableForm(TableLookup), nullptr);
  }
}

TEST_F(TableBlock, ParFileMakesPlaceholdersAndBindsByHeader) {
  const std::int32_t p = Add("P");
  const std::int32_t t = Add("T");
  ParametricColumnVars[0] = static_cast<std::int16_t>(t);
  ParametricColumnVars[1] = static_cast<std::int16_t>(p);
  NewTable(TableParametric, 1, 2)->FirstColumn->Values[1] = 300;
  const std::string bytes = BlockOf(TableKindToTag(TableParametric));
  DisposeAllTableWindows();
  ReleaseProblemModel();
  CreateMainProgramRecord();
  Add("T");
  ASSERT_TRUE(ReadBlock(bytes, ParFileTag));
  // "!2" was made so that two variables exist, then each column found its variable by name.
  EXPECT_EQ(MainModule->VariableCount, 3);
  EXPECT_EQ(Var(2).Name, "!2");
  const TTableColumn* c = TableForm(TableParametric)->FirstColumn;
  EXPECT_EQ(c->VarNo, 1);
  EXPECT_EQ(c->Values[1], 300);
  EXPECT_EQ(Var(c->Next->VarNo).Name, "P");
}

TEST_F(TableBlock, ImplausibleRowFormatsAreCleared) {
  NewTable(TableLookup, 2, 1)->RowInfo[1] = TTableRowInfo{1, 0, 40};
  TableForm(TableLookup)->RowInfo[2] = TTableRowInfo{0, 0, 5};
  const std::string bytes = BlockOf(TableKindToTag(TableLookup));
  DisposeAllTables(TableLookup);
  ASSERT_TRUE(ReadBlock(bytes, TableKindToTag(TableLookup)));
  EXPECT_EQ(TableForm(TableLookup)->RowInfo[1], (TTableRowInfo{0, 0, 0}));
  EXPECT_EQ(TableForm(TableLookup)->RowInfo[2], (TTableRowInfo{0, 0, 5}));
}

TEST(PreferencesBlock, CopiedWholeWithUnknownBytes) {
  TPreferences p;
  for (std::size_t i = 0; i < TPreferences::Size; ++i) p.Bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  TByteWriter w;
  WritePreferencesBlock(w, p);
  ASSERT_EQ(w.Size(), 254u);
  TPreferences q;
  TByteReader r(reinterpret_cast<const std::uint8_t*>(w.Bytes().data()), w.Size());
  ASSERT_TRUE(ReadPreferencesBlock(r, q));
  EXPECT_EQ(q, p);
  TByteReader shortReader(reinterpret_cast<const std::uint8_t*>(w.Bytes().data()), 253);
  TPreferences untouched;
  EXPECT_FALSE(ReadPreferencesBlock(shortReader, untouched));
  EXPECT_EQ(untouched, TPreferences{});
}

TEST(PreferencesBlock, WarningsSwitchIsByteNineteen) {
  TPreferences p;
  p.SetWarningsEnabled(true);
  EXPECT_EQ(p.Bytes[19], 1);
  EXPECT_EQ(p.Bytes[151], 0);
  p.Bytes[19] = 0;
  p.Bytes[151] = 1;
  EXPECT_FALSE(p.WarningsEnabled());
  EXPECT_TRUE(InitialPreferences().WarningsEnabled());
}

}  // namespace
}  // namespace qor
