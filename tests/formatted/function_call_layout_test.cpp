// Layout of the calls whose arguments the compiler rewrites: Convert and ConvertTemp, the string and
// two-argument functions, the table functions (which show table and column names instead of the numbers
// the code holds) and external procedure calls.
#include <string>
#include <vector>

#include "core/external_routines.h"
#include "formatted_test_support.h"
#include "tables/table_model.h"

namespace qor::formatted {
namespace {

// The texts of a list's boxes joined (group nodes left out), the en dash read as "-".
std::string Joined(const TBoxList& list) {
  std::string out;
  for (const TFormatNode& n : list)
    if (!n.IsGroup()) out += n.Text;
  for (char& c : out)
    if (c == EnDash) c = '-';
  return out;
}

class FunctionCallLayout : public FormattedTest {
 protected:
  void SetUp() override {
    FormattedTest::SetUp();
    // A Lookup table with named columns, the first table of the window.
    TTableForm* form = NewTable(TableLookup, 3, 3);
    const char* headers[] = {"T", "P\r[kPa]", "v[2]"};
    std::int32_t c = 0;
    for (TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get())
      column->Header = headers[c++];
    for (std::int32_t r = 1; r <= 3; ++r)
      for (std::int32_t k = 1; k <= 3; ++k) form->SetmyCell(form->CurrentTable, 0, r * 10 + k, r, k, 0);
    form->MultipleTableRefresh();
    form->Tabs.back() = "Steam";
    form->Record(form->CurrentTable)->Title = "Steam";
  }
  void TearDown() override {
    DisposeAllTableWindows();
    FormattedTest::TearDown();
  }
  // The layout of the last equation of the problem.
  TBoxList Last(const std::string& text) {
    EXPECT_EQ(Compile(text), 0) << text;
    const TEquationRecord* e = MainModule->FirstEquation.get();
    while (e != nullptr && e->Next != nullptr) e = e->Next.get();
    if (e == nullptr) return {};
    TBoxList list = Layout(e);
    EXPECT_EQ(page_.Error, LayoutOk) << text << ": " << page_.ErrorText;
    return list;
  }
};

TEST_F(FunctionCallLayout, CallsShowAsWritten) {
  const struct {
    const char* Equation;
    const char* Shown;  // the texts of the boxes, joined
    const char* Bold;   // the name drawn bold
  } cases[] = {
      // A conversion between units known when compiling: the factor times the unit ratio (in tall
      // brackets, which have no text).
      {"y = x*Convert(ft, m)", "y  =  x \xB7 0.3048 \xB7 mft", nullptr},
      {"s$ = 'm'\ny = Convert(ft, s$)", "y  =  0.3048 \xB7 mft", nullptr},
      {"y = ConvertTemp(C, F, 100)", "y  =  ConvertTemp(C, F, 100)", "ConvertTemp"},
      {"a$ = 'abcdef'\nb$ = Copy$(a$, 2, 3)", "b$  =  COPY$(a$, 2, 3)", "COPY$"},
      {"a$ = 'ab'\nb$ = Concat$(a$, 'cd')", "b$  =  CONCAT$(a$, 'cd')", "CONCAT$"},
      {"y = Mod(7, 3)", "y  =  MOD(7, 3)", "MOD"},
      {"a$ = 'ab'\ny = StringPos('b', a$)", "y  =  STRINGPOS('b', a$)", "STRINGPOS"},
      {"x = 2\ny = UncertaintyOf(x)", "y  =  UncertaintyOf(x)", "UncertaintyOf"},
      // Table functions: the table's name, and the names of columns the compiler resolved to numbers.
      {"y = Lookup('Steam', 2, 'P')", "y  =  Lookup('Steam', 2, 'P')", "Lookup"},
      {"y = Lookup('Steam', 2, #P)", "y  =  Lookup('Steam', 2, 'P')", "Lookup"},
      {"y = Lookup('Steam', 2, 3)", "y  =  Lookup('Steam', 2, 'v_2\xA0')", "Lookup"},
      {"i = 3\ny = Lookup('Steam', 2, i)", "y  =  Lookup('Steam', 2, i)", "Lookup"},
      {"y = Lookup(2, 1)", "y  =  Lookup('Steam', 2, 'T')", "Lookup"},
      {"y = LookupRow('Steam', 'T', 25)", "y  =  LookupRow('Steam', 'T', 25)", "LookupRow"},
      {"y = LookupCol('Steam', 2, 22.5)", "y  =  LookupCol('Steam', 2, 22.5)", "LookupCol"},
      {"y = Interpolate('Steam', 'P', 'T', T=15)", "y  =  Interpolate('Steam', 'P', 'T', T = 15)", "Interpolate"},
      {"y = Differentiate('Steam', 'T', 'P', T=15)", "y  =  Differentiate('Steam', 'T', 'P', T = 15)",
       "Differentiate"},
      {"y = Interpolate2D('Steam', 'T', 'P', 'v[2]', T=15, P=16)",
       "y  =  Interpolate2D('Steam', 'T', 'P', 'v_2\xA0', T = 15, P = 16)", "Interpolate2D"},
      {"y = TableValue('Table 1', 1, 'x')", "y  =  TableValue('Table 1', 1, 'x')", "TableValue"},
      {"c$ = 'x'\ny = TableValue('Table 1', 1, c$)", "y  =  TableValue('Table 1', 1, c$)", "TableValue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Equation);
    if (std::string(c.Equation).find("TableValue") != std::string::npos) {
      // TableValue names a Parametric table.
      TTableForm* parametric = NewTable(TableParametric, 2, 1);
      parametric->Tabs.back() = "Table 1";
    }
    const TBoxList list = Last(c.Equation);
    if (list.empty()) continue;
    EXPECT_EQ(Joined(list), c.Shown);
    if (c.Bold != nullptr) {
      const TFormatNode* name = Find(list, c.Bold);
      const TFormatNode* open = Find(list, "(");
      if (name == nullptr || open == nullptr) {
        ADD_FAILURE() << Describe(list);
        continue;
      }
      EXPECT_EQ(name->Style, StyleBold);
      // The bracketed arguments start after the name.
      EXPECT_GE(open->Box.Left, name->Box.Left + name->Width);
    }
  }
}

TEST_F(FunctionCallLayout, ConvertShowsItsUnitRatioAsAStackedFraction) {
  const TBoxList list = Last("y = x*Convert(ft, m)");
  const TFormatNode* bar = FindKind(list, KindFractionBar);
  const TFormatNode* to = Find(list, "m");
  const TFormatNode* from = Find(list, "ft");
  const TFormatNode* factor = Find(list, "0.3048");
  ASSERT_NE(bar, nullptr) << Describe(list);
  ASSERT_NE(to, nullptr);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(factor, nullptr);
  // The units to over the units from, both italic, the bar as wide as the wider one and 4 more.
  EXPECT_EQ(to->Style, StyleItalic);
  EXPECT_EQ(from->Style, StyleItalic);
  EXPECT_LT(to->Box.Bottom, from->Box.Top);
  EXPECT_EQ(bar->Width, from->Width + 4);
  EXPECT_GT(bar->Box.Left, factor->Box.Right);
  // Inside a routine a unit held by a string parameter is known only when the routine runs: the call is
  // shown as written.
  ASSERT_EQ(Compile("PROCEDURE p(u$ : y)\n  y := Convert(ft, u$)\nEND\nCALL p('m' : z)\n"), 0);
  TFormattedPage& page = Page();
  const TBoxList routine = page.FormatEquation(*Equation(1, 1), 100, 1);
  ASSERT_EQ(page.Error, LayoutOk) << page.ErrorText;
  EXPECT_EQ(Joined(routine), "y := Convert('ft', u$)");
}

TEST_F(FunctionCallLayout, AColumnNumberNamingNoColumnShowsAsCompiledAndALostLookupFileIsAnError) {
  // The table lost its third column after the compile: the reference shows as the compiler holds it.
  EXPECT_EQ(Joined(Last("y = Lookup('Steam', 1, 3)")), "y  =  Lookup('Steam', 1, 'v_2\xA0')");
  TableForm(TableLookup)->FirstColumn->Next->Next.reset();
  EXPECT_EQ(Joined(Layout(Equation(1))), "y  =  Lookup('Steam', 1, '#3')");
  // A lookup-file number that names no loaded file cannot be shown.
  ASSERT_EQ(Compile("y = Lookup('Steam', 1, 'T')"), 0);
  TEquationRecord& e = const_cast<TEquationRecord&>(*Equation(1));
  for (std::int32_t k = 1; k <= e.ConstantCount; ++k)
    if (e.Constants[k] == 1) {
      // The table reference is the first constant after the mode.
      e.Constants[k + 1] = 7;
      break;
    }
  std::int32_t negations = 0;
  for (std::int32_t k = 1; k <= e.CodeCount; ++k) negations += e.Code[k] == OpNegate ? 1 : 0;
  ASSERT_EQ(negations, 1);
  // Drop the unary minus so that the reference reads as lookup file 7.
  for (std::int32_t k = 1; k <= e.CodeCount; ++k)
    if (e.Code[k] == OpNegate) {
      for (std::int32_t j = k; j < e.CodeCount; ++j) e.Code[j] = e.Code[j + 1];
      --e.CodeCount;
      break;
    }
  const TBoxList lost = Layout(&e);
  EXPECT_TRUE(lost.empty());
  EXPECT_EQ(page_.Error, LayoutNoLookupFile);
}

TEST_F(FunctionCallLayout, ExternalProcedureShowsEveryOutputAtItsLastStatement) {
  ASSERT_NE(FindExternalProcedure("JANAF"), 0) << "the start-up scan registers JANAF";
  ASSERT_EQ(Compile("CALL JANAF('N2', 500 : cp, h, s)\n"), 0);
  TFormattedPage& page = Page();
  std::vector<TBoxList> shown;
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    TBoxList list = page.FormatEquation(*e, 100, 0);
    ASSERT_EQ(page.Error, LayoutOk) << page.ErrorText;
    if (!list.empty()) shown.push_back(std::move(list));
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Joined(shown[0]), "Call  JANAF('N2', 500 : cp, h, s)");
  const TFormatNode* name = Find(shown[0], "JANAF");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Style, StyleBold);
  // The separators between the arguments are places where a printed line may break.
  const TFormatNode* colon = Find(shown[0], " : ");
  ASSERT_NE(colon, nullptr);
  EXPECT_EQ(colon->Kind, KindBreak);
  // Without a text argument the blank one that stands in for it is not shown.
  ASSERT_EQ(Compile("CALL JANAF(500 : cp, h, s)\n"), 0);
  std::string texts;
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    texts += Joined(page.FormatEquation(*e, 100, 0));
  EXPECT_EQ(texts, "Call  JANAF(500 : cp, h, s)");
}

}  // namespace
}  // namespace qor::formatted
