/*
 * Checks the parametric-table file in memory: ParFileBytes turns the open table into a header, a
 * table block and a zero-filled tail, and RetrieveParametricTable builds a table from those bytes.
 * Both tests bind variables to columns through ParametricColumnVars before NewTable, and take the
 * bytes while the table is still open. The first pins the layout and the refusal of cut files, the
 * second how retrieved tables are named and replaced.
 */
#include "files/par_file.h"

#include "core/message_ids.h"
#include "files/table_block.h"
#include "files_fixture.h"

namespace qor {
namespace {

using ParFile = FilesTest;

TEST_F(ParFile, LayoutAndRetrieve) {
  const std::int32_t t = Add("T");
  const std::int32_t p = Add("P");
  ParametricColumnVars[0] = static_cast<std::int16_t>(t);
  ParametricColumnVars[1] = static_cast<std::int16_t>(p);
  TTableForm* form = NewTable(TableParametric, 2, 2);
  form->FirstColumn->Values[1] = 300;
  form->FirstColumn->Status[1] = 1;

  const std::string bytes = ParFileBytes("/home/user/pumps.qor", TParWindow{10, 20, 640, 480});
  // The expected block is written straight from the open table, so this has to come before
  // DisposeAllTableWindows.
  TByteWriter block;
  WriteTableBlock(block, TableKindToTag(TableParametric), false);
  ASSERT_EQ(bytes.size(), ParHeaderSize + block.Size() + ParReservedSize);
  // A length byte comes before the characters. The literal is split because "\x056" would be read
  // as one hex escape that takes in the 6.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x05") + "6.546");
  // The folder is dropped and the name put in capitals: nine characters remain of the path.
  EXPECT_EQ(bytes.substr(16, 10), std::string("\x09") + "PUMPS.QOR");
  // The window is four 32-bit integers from offset 272, so the last one, the height, is at 272 + 3
  // * 4 = 284.
  EXPECT_EQ(GetI32(reinterpret_cast<const std::uint8_t*>(bytes.data()), 272), 10);
  EXPECT_EQ(GetI32(reinterpret_cast<const std::uint8_t*>(bytes.data()), 284), 480);
  EXPECT_EQ(bytes.substr(ParHeaderSize, block.Size()), block.Bytes());
  EXPECT_EQ(bytes.substr(bytes.size() - ParReservedSize), std::string(ParReservedSize, '\0'));

  // With the table gone, the values checked below can come only from the bytes.
  DisposeAllTableWindows();
  TParWindow window;
  ASSERT_TRUE(RetrieveParametricTable(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &window));
  EXPECT_EQ(window.Width, 640);
  const TTableColumn* c = TableForm(TableParametric)->FirstColumn;
  EXPECT_EQ(Var(c->VarNo).Name, "T");
  EXPECT_EQ(c->Values[1], 300);
  EXPECT_EQ(Var(c->Next->VarNo).Name, "P");

  // Cut anywhere, the file is refused and nothing past its end is read.
  for (std::size_t n : {std::size_t{0}, std::size_t{100}, ParHeaderSize, ParHeaderSize + 7}) {
    // Each cut starts without a table, so the null form at the end shows that the refused read
    // left none behind.
    DisposeAllTableWindows();
    ErrorNumber = 0;
    const std::string cut = bytes.substr(0, n);
    const TResult read = RetrieveParametricTable(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size());
    EXPECT_FALSE(read) << n;
    EXPECT_EQ(read.Failure.MessageId, msg::UnexpectedErrorOccurredWhile) << n;
    EXPECT_EQ(TableForm(TableParametric), nullptr) << n;
  }
}

// A retrieved table is named by its file and replaces the table of that name: no two tabs share a name,
// and the table shown before keeps its own name.
TEST_F(ParFile, ARetrievedTableTakesItsFileNameAndReplacesTheTableOfThatName) {
  const std::int32_t t = Add("T");
  const std::int32_t p = Add("P");
  ParametricColumnVars[0] = static_cast<std::int16_t>(t);
  ParametricColumnVars[1] = static_cast<std::int16_t>(p);
  TTableForm* form = NewTable(TableParametric, 2, 2);
  form->TableTitle = "Pumps";
  form->MultipleTableRefresh();
  form->FirstColumn->Values[1] = 300;
  form->FirstColumn->Status[1] = 1;
  const std::string bytes = ParFileBytes("pumps.qor", TParWindow{});
  // The folder goes and the case stays; "runs.PAR.old" loses both extensions, not just the last.
  EXPECT_EQ(ParTableName("/home/user/Pumps.par"), "Pumps");
  EXPECT_EQ(ParTableName("runs.PAR.old"), "runs");
  EXPECT_EQ(ParTableName("plain"), "plain");
  struct TCase {
    const char* Title;
    std::vector<std::string> Tabs;
  };
  // The cases build on each other, so their order matters. "pumps" matches "Pumps" whatever the
  // case; the old table goes and the new one joins at the end, which gives Fans, pumps.
  const std::vector<TCase> cases = {
      {"Fans", {"Pumps", "Fans"}},    // a new name: a new tab
      {"pumps", {"Fans", "pumps"}},   // the name of a table: that table is replaced
      {"FANS", {"pumps", "FANS"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    ASSERT_TRUE(RetrieveParametricTable(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), nullptr,
                                        c.Title));
    form = TableForm(TableParametric);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Tabs, c.Tabs);
    ASSERT_EQ(TableCount(TableParametric), static_cast<std::int32_t>(c.Tabs.size()));
    // The retrieved table is the last tab and the one shown.
    EXPECT_EQ(form->CurrentTable, TableCount(TableParametric));
    EXPECT_EQ(form->TableTitle, c.Title);
    EXPECT_EQ(form->FirstColumn->Values[1], 300);
    for (std::int32_t n = 1; n <= TableCount(TableParametric); ++n)
      EXPECT_EQ(form->Record(n)->Title, c.Tabs[static_cast<std::size_t>(n - 1)]) << n;
  }
}

}  // namespace
}  // namespace qor
