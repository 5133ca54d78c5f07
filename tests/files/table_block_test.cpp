/*
 * Checks the stored form of table blocks and of the preferences block by writing data to bytes,
 * clearing what was built, and reading the bytes back. The table tests go through two helpers, one
 * turning an open table into a block and one reading a block into a window or a lookup-file
 * record. Byte equality after a second write is the usual proof, as it covers fields that are not
 * compared one by one. Windows, variables and ErrorNumber are global, so tests dispose of tables
 * before reading and reset the error before reads expected to fail. Damaged input is made by
 * patching or cutting a good block at computed offsets.
 */
#include "files/table_block.h"

#include <cmath>
#include <limits>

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

// Without a target the columns go into the table window of the tag's kind; with one they fill that
// record instead. The version matters for old files: at 1.0 a window treats certain large numbers
// as empty cells.
bool ReadBlock(const std::string& bytes, std::int32_t tag, TLookupFile* target = nullptr, double version = 6.546) {
  TByteReader r(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return LeavePending(ReadTableBlock(r, tag, target, version));
}

TEST_F(TableBlock, HeaderTailCarriesWidthAndColour) {
  // The tail is a line feed, one character whose code is the width, then a colour byte if the
  // colour is not 0. Width 120 is stored as 'x'; 10 and 251 are both stored as 'Z', code 90. A
  // header has 30 characters at most, so 28 letters leave room for the colour but not for the
  // width pair, and 30 letters leave room for neither.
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
    // A header stored without a width reads as 90, which is why the 28-letter case does not give
    // back its 120.
    EXPECT_EQ(width, c.readWidth);
    // With 30 letters the colour 4 was never stored, so it cannot be expected back.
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
  // The two zero bytes are an empty column count. Reading them must succeed and still open no
  // window, so a missing table is not an error.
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
  // Slots 0 and 1 name the variables of the first and second parametric column, so the second
  // column is the text one.
  ParametricColumnVars[0] = static_cast<std::int16_t>(x);
  ParametricColumnVars[1] = static_cast<std::int16_t>(s);
  TTableForm* par = NewTable(TableParametric, 3, 2);
  par->FirstColumn->Values[1] = 1.25L;
  par->FirstColumn->Status[1] = 1;
  // A text cell holds the number of its text in the string list, not the text itself. The block
  // has to carry the text, since that number means nothing in another session.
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
    // Parametric and lookup windows are removed so that the reader has to rebuild them. The arrays
    // window stays open and is read into; its first index is zeroed instead, so the 3 found after
    // the loop can only have come from the block.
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
  // Neither -3 nor 1E6 is the number of a stored text. The writer must turn such cells into empty
  // texts rather than fail or look outside the list.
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
  // The same bytes are read twice as version 1.0. The record keeps 9.99E+98 as it stands, while
  // the window read further down turns it into NoValue.
  ASSERT_TRUE(ReadBlock(bytes, 0, &file, 1.0));
  EXPECT_EQ(file.Rows, 2);
  EXPECT_EQ(file.FirstColumn->Name, "T");
  EXPECT_EQ(file.FirstColumn->Units, "[C]");
  // Cells in the record count from 0, whereas a window's Values count from 1, so this is the cell
  // written as Values[1]. The header was also split at its carriage return into name and units.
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
  // Offset of the first text, with 20 bytes for two ten-byte cells and 31 for the header field. A
  // block with texts has 16 more bytes near its start than a plain one, so offsets from the plain
  // tests do not apply here. Adding 4 steps over a length byte and the letters of "abc" to the
  // second text. Any change to the layout or to the row count must be carried into this sum.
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
  // Each shorter prefix must fail, including cuts that fall after the last cell, and none may
  // leave a half-built window behind.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ErrorNumber = 0;
    EXPECT_FALSE(ReadBlock(bytes.substr(0, cut), TableKindToTag(TableLookup))) << cut;
    EXPECT_EQ(TableForm(TableLookup), nullptr);
  }
}

// Counts beyond int16 are written as the mark -32768 and an int32: a count the file cannot hold, or one
// that did not need the wide form, is refused before anything is sized by it.
TEST_F(TableBlock, WideCountsAreCheckedBeforeTheyAreUsed) {
  // Builds only the counts, with no column data after them. 0x7FFFFFFF rows cannot fit in so few
  // bytes, negative counts are invalid, and 5 or -40 would have fitted in an int16 and so may not
  // use the wide form.
  const auto block = [](std::int16_t columns, std::int32_t rows) {
    TByteWriter w;
    w.I16(columns);
    w.I16(std::numeric_limits<std::int16_t>::min());
    w.I32(rows);
    return w.Bytes();
  };
  for (const std::string& bytes : {block(1, 0x7FFFFFFF), block(1, -0x7FFFFFFF), block(1, 5), block(1, -40),
                                   block(std::numeric_limits<std::int16_t>::min(), 40000)}) {
    ErrorNumber = 0;
    EXPECT_FALSE(ReadBlock(bytes, TableKindToTag(TableLookup)));
    EXPECT_EQ(TableForm(TableLookup), nullptr);
  }
  // 40,000 rows of one column read back
  TTableForm* look = NewTable(TableLookup, 40000, 1);
  // The last row is the one set, because a row count cut to 16 bits would lose it.
  look->FirstColumn->Values[40000] = 4;
  const std::string bytes = BlockOf(TableKindToTag(TableLookup));
  DisposeAllTables(TableLookup);
  ASSERT_TRUE(ReadBlock(bytes, TableKindToTag(TableLookup)));
  EXPECT_EQ(TableRows[TableLookup], 40000);
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Values[40000], 4);
  EXPECT_EQ(BlockOf(TableKindToTag(TableLookup)), bytes);
}

TEST_F(TableBlock, ParFileMakesPlaceholdersAndBindsByHeader) {
  const std::int32_t p = Add("P");
  const std::int32_t t = Add("T");
  ParametricColumnVars[0] = static_cast<std::int16_t>(t);
  ParametricColumnVars[1] = static_cast<std::int16_t>(p);
  NewTable(TableParametric, 1, 2)->FirstColumn->Values[1] = 300;
  const std::string bytes = BlockOf(TableKindToTag(TableParametric));
  // The block is already in bytes, so the model can go. P was variable 1 and T variable 2; in the
  // new program T is 1 and P does not exist, so the old numbers would bind the columns wrongly.
  DisposeAllTableWindows();
  ReleaseProblemModel();
  CreateMainProgramRecord();
  Add("T");
  ASSERT_TRUE(ReadBlock(bytes, ParFileTag));
  // "!2" was made so that two variables exist, then each column found its variable by name.
  EXPECT_EQ(MainModule->VariableCount, 3);
  EXPECT_EQ(Var(2).Name, "!2");
  const TTableColumn* c = TableForm(TableParametric)->FirstColumn;
  // The first column finds T at number 1 by its header. The second finds no P, which is added as
  // variable 3 after T and "!2", giving the count of 3 above.
  EXPECT_EQ(c->VarNo, 1);
  EXPECT_EQ(c->Values[1], 300);
  EXPECT_EQ(Var(c->Next->VarNo).Name, "P");
}

// A stored table comes back the same after any number of saves: headers with a carriage return, an odd
// style byte and a NaN cell included.
TEST_F(TableBlock, RepeatedSavesGiveTheSameBlock) {
  TTableForm* look = NewTable(TableLookup, 3, 2);
  look->FirstColumn->Header = "T\r[C]";
  // NaN never equals itself and -0.0 equals 0, so value comparisons would miss a change in either
  // cell; comparing the blocks' bytes does not.
  look->FirstColumn->Values[1] = std::numeric_limits<Extended>::quiet_NaN();
  look->FirstColumn->Values[2] = -0.0L;
  look->FirstColumn->Style = 200;
  // 29 letters and the colour byte fill the 30 characters exactly, leaving no room for a width.
  look->FirstColumn->Next->Header = std::string(29, 'h');
  look->FirstColumn->Next->Color = 6;
  const std::int32_t tag = TableKindToTag(TableLookup);
  std::string previous = BlockOf(tag);
  for (int save = 0; save < 3; ++save) {
    DisposeAllTables(TableLookup);
    ASSERT_TRUE(ReadBlock(previous, tag)) << save;
    const std::string next = BlockOf(tag);
    EXPECT_EQ(next, previous) << save;
    previous = next;
  }
  EXPECT_TRUE(std::isnan(TableForm(TableLookup)->FirstColumn->Values[1]));
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Header, "T\r[C]");
}

// A header holding a byte that the stored form gives a meaning of its own (a second line feed, a zero,
// a last byte read as a colour) would read back as another header: such a block is refused, and the
// writer never stores such a header.
TEST_F(TableBlock, HeadersThatCannotBeStoredAreRefused) {
  NewTable(TableLookup, 1, 1)->FirstColumn->Values[1] = 2;
  const std::string good = BlockOf(TableKindToTag(TableLookup));
  DisposeAllTables(TableLookup);
  // The header field starts at byte 4, after two 2-byte counts, and has a length byte followed by
  // 30 characters padded with zeros. Replacing exactly 31 bytes keeps the later offsets in place.
  const auto withHeader = [&good](const std::string& stored) {
    std::string b = good;
    std::string field(31, '\0');
    field[0] = static_cast<char>(stored.size());
    field.replace(1, stored.size(), stored);
    b.replace(4, 31, field);
    return b;
  };
  // In "AB\x03\nx\x05" the 5 is the colour and 'x' the width, which leaves a header ending in 3,
  // itself readable as a colour, so it is refused. In "AB\x02" the 2 is simply the colour of
  // header "AB". A carriage return has no special meaning in the tail and is accepted.
  struct Case {
    std::string stored;
    bool accepted;
  } cases[] = {
      {"A\nxB\nC", false},           {std::string("A\0B\nx", 5), false}, {"AB\x03\nx\x05", false},
      {std::string("AB\x02", 3), true}, {"A\rB\nx", true},                {"AB\nx\x05", true},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    EXPECT_EQ(ReadBlock(withHeader(c.stored), TableKindToTag(TableLookup)), c.accepted) << c.stored;
    EXPECT_EQ(ErrorNumber, c.accepted ? 0 : MsgReadError) << c.stored;
    if (c.accepted) {
      // The comparison starts from the rewritten block, not the patched one, because the writer
      // may add what was left out: "AB\x02" has no width, and the default 90 can be written as
      // "\nZ".
      const std::string once = BlockOf(TableKindToTag(TableLookup));
      DisposeAllTables(TableLookup);
      ASSERT_TRUE(ReadBlock(once, TableKindToTag(TableLookup))) << c.stored;
      EXPECT_EQ(BlockOf(TableKindToTag(TableLookup)), once) << c.stored;
    }
    DisposeAllTables(TableLookup);
  }
  // The line feed, the zero and the final 3 are dropped, leaving "ABC"; width 100 is 'd', and
  // colour 0 adds no byte.
  EXPECT_EQ(HeaderWithTail(std::string("A\nB\0C\x03", 6), 100, 0), "ABC\nd");
}

// A text column without its texts (a block that is no text block) is refused: its cells would be
// indices into another program's texts.
TEST_F(TableBlock, TextColumnWithoutTextsIsRefused) {
  NewTable(TableLookup, 1, 1)->FirstColumn->Values[1] = 2;
  std::string bytes = BlockOf(TableKindToTag(TableLookup));
  DisposeAllTables(TableLookup);
  // Two counts, the header field, one ten-byte cell and one more byte come before the style. The
  // assertion below confirms the offset before the byte is overwritten, so a layout change fails
  // there and not as a misleading refusal.
  const std::size_t style = 2 + 2 + 31 + 10 + 1;
  ASSERT_EQ(static_cast<std::uint8_t>(bytes[style]), StyleAutomatic);
  bytes[style] = static_cast<char>(StyleString);
  ErrorNumber = 0;
  EXPECT_FALSE(ReadBlock(bytes, TableKindToTag(TableLookup)));
  EXPECT_EQ(ErrorNumber, MsgReadError);
  EXPECT_EQ(TableForm(TableLookup), nullptr);
}

// A .PAR file of a table with a text variable holds the texts of its column; the reader takes them by
// the column's header (the variable it binds to) instead of reading them as the next column.
TEST_F(TableBlock, ParFileTextColumnKeepsItsTexts) {
  const std::int32_t x = Add("x"), s = Add("s$");
  // The text column is put first so that a reader skipping its texts would misread the x column
  // after it.
  ParametricColumnVars[0] = static_cast<std::int16_t>(s);
  ParametricColumnVars[1] = static_cast<std::int16_t>(x);
  TTableForm* par = NewTable(TableParametric, 2, 2);
  par->FirstColumn->Values[1] = StoreStringValue("steel");
  par->FirstColumn->Next->Values[2] = 4.5L;
  const std::string bytes = BlockOf(TableKindToTag(TableParametric));
  DisposeAllTableWindows();
  ReleaseProblemModel();
  CreateMainProgramRecord();
  ASSERT_TRUE(ReadBlock(bytes, ParFileTag)) << ErrorNumber;
  const TTableColumn* c = TableForm(TableParametric)->FirstColumn;
  EXPECT_EQ(Var(c->VarNo).Name, "s$");
  EXPECT_EQ(GetStringValue(static_cast<long>(c->Values[1])), "steel");
  EXPECT_EQ(Var(c->Next->VarNo).Name, "x");
  EXPECT_EQ(c->Next->Values[2], 4.5L);
}

TEST_F(TableBlock, ImplausibleRowFormatsAreCleared) {
  // A row format is cleared as a whole: 40 is out of range, so the leading 1 goes too. The same 1
  // with a 2 in place of the 40 survives in the round-trip test.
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
  // Because 7 is odd, the 254 bytes all differ modulo 256 (3, 10, 17 and so on), so a shifted,
  // swapped or dropped byte shows up.
  for (std::size_t i = 0; i < TPreferences::Size; ++i) p.Bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  TByteWriter w;
  WritePreferencesBlock(w, p);
  ASSERT_EQ(w.Size(), 254u);
  TPreferences q;
  TByteReader r(reinterpret_cast<const std::uint8_t*>(w.Bytes().data()), w.Size());
  ASSERT_TRUE(ReadPreferencesBlock(r, q));
  EXPECT_EQ(q, p);
  // One byte short of the block, the read must fail and leave the caller's preferences at their
  // defaults, not partly filled.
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
  // Byte 151 is set while byte 19 is clear, to show that the switch is neither written to nor read
  // from byte 151.
  p.Bytes[19] = 0;
  p.Bytes[151] = 1;
  EXPECT_FALSE(p.WarningsEnabled());
  EXPECT_TRUE(InitialPreferences().WarningsEnabled());
}

}  // namespace
}  // namespace qor
