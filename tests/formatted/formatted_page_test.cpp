#include <string>

#include "formatted_test_support.h"

namespace qor::formatted {
namespace {

const TFormatRecording::TOperation* FindText(const TFormatRecording& r, const std::string& text) {
  for (const auto& op : r.Operations)
    if (op.Kind == "text" && op.Text == text) return &op;
  return nullptr;
}

TEST_F(FormattedTest, ModuleHeaderAndEndLineFrameItsIndentedEquations) {
  ASSERT_EQ(Compile("MODULE Sq(a : b)\n  b = a^2\nEND\nCALL Sq(2 : y1)\n"), 0);
  TFormattedPage& page = Page();
  ASSERT_TRUE(page.DrawFormatEqns()) << page.Error;
  const auto* keyword = FindText(recording_, "MODULE");
  const auto* name = FindText(recording_, "Sq");
  const auto* end = FindText(recording_, "END");
  ASSERT_NE(keyword, nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(end, nullptr);
  // The name in bold ten units after the keyword; the parameters with the colon.
  EXPECT_EQ(name->Style, StyleBold);
  EXPECT_EQ(name->X, keyword->X2 + 10);
  std::string line;
  for (const auto& op : recording_.Operations)
    if (op.Kind == "text" && op.Y == keyword->Y) line += op.Text;
  EXPECT_EQ(line, "MODULESq (a : b)");
  // The unit's equation is indented 15 units and lies between the header and END.
  const TFormatRecording::TOperation* b = nullptr;  // the b of the unit's equation, below the header
  for (const auto& op : recording_.Operations)
    if (b == nullptr && op.Kind == "text" && op.Text == "b" && op.Y > keyword->Y + 5) b = &op;
  ASSERT_NE(b, nullptr);
  const TFormatSelRec* header = nullptr;
  const TFormatSelRec* equation = nullptr;
  const TFormatSelRec* endLine = nullptr;
  for (const TFormatSelRec& rec : page.SelRecs) {
    if (rec.Module > 0 && rec.Equation == nullptr) header = &rec;
    if (rec.Module < 0) endLine = &rec;
    if (rec.Equation != nullptr && rec.Module > 0) equation = &rec;
  }
  ASSERT_NE(header, nullptr);
  ASSERT_NE(equation, nullptr);
  ASSERT_NE(endLine, nullptr);
  EXPECT_EQ(endLine->Module, -header->Module);
  EXPECT_LT(header->Rect.Bottom, equation->Rect.Bottom);
  EXPECT_LT(equation->Rect.Top, endLine->Rect.Top);
  EXPECT_EQ(b->X, keyword->X + 15);
  // The call in the main program follows the unit.
  const auto* call = FindText(recording_, "Call  ");
  ASSERT_NE(call, nullptr);
  EXPECT_GT(call->Y, end->Y);
}

TEST_F(FormattedTest, CommentsStandBetweenAndBesideTheirEquations) {
  ASSERT_EQ(Compile("{ First paragraph\n  of two lines }\nx = 1   { after x }\ny = 2\n"), 0);
  TFormattedPage& page = Page();
  ASSERT_TRUE(page.DrawFormatEqns());
  const auto* first = FindText(recording_, " First paragraph");
  const auto* second = FindText(recording_, "  of two lines ");
  const auto* beside = FindText(recording_, " after x ");
  const auto* x = FindText(recording_, "x");
  const auto* y = FindText(recording_, "y");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(beside, nullptr);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  // The paragraph on lines of its own above x, one line below the other.
  EXPECT_EQ(first->X, 10);
  EXPECT_GT(second->Y, first->Y);
  EXPECT_GT(x->Y, second->Y);
  // The comment on x's line to its right, on x's row, above y.
  EXPECT_GT(beside->X, x->X2);
  EXPECT_LT(std::abs(beside->Y - x->Y), 4);
  EXPECT_GT(y->Y, beside->Y);
  EXPECT_EQ(page.Comments.size(), 2u);
}

TEST_F(FormattedTest, EquationsOfOneSourceLineShareARow) {
  ASSERT_EQ(Compile("a = 1; b = 2\nc = 3\n"), 0);
  TFormattedPage& page = Page();
  ASSERT_TRUE(page.DrawFormatEqns());
  ASSERT_EQ(page.SelRecs.size(), 3u);
  const TFormatSelRec& a = page.SelRecs[0];
  const TFormatSelRec& b = page.SelRecs[1];
  const TFormatSelRec& c = page.SelRecs[2];
  EXPECT_EQ(a.Rect.Top, b.Rect.Top);
  // The second starts ten units after the first's right edge.
  EXPECT_EQ(b.Rect.Left + 3, a.Rect.Right - 3 + 10);
  EXPECT_GT(c.Rect.Top, a.Rect.Bottom);
  EXPECT_EQ(c.Rect.Left, a.Rect.Left);
}

TEST_F(FormattedTest, ALongProblemLaysOutOnlyWhatIsInView) {
  std::string text;
  for (int k = 1; k <= 9000; ++k) text += "x" + std::to_string(k) + " = (a + " + std::to_string(k) + ")/b\n";
  ASSERT_EQ(Compile(text), 0);
  TFormattedPage& page = Page();
  page.DrawAll = false;
  page.Band = {0, 0, 800, 600};
  ASSERT_TRUE(page.DrawFormatEqns());
  // Every equation has a place on the page, but only those near the band were drawn.
  EXPECT_EQ(page.SelRecs.size(), 9000u);
  std::int32_t drawn = 0;
  for (const auto& op : recording_.Operations) drawn += op.Kind == "line" ? 1 : 0;  // one bar per fraction
  EXPECT_GT(drawn, 5);
  EXPECT_LT(drawn, 40);
  EXPECT_GT(page.PrintLine, 9000 * 16);
  // Scrolled to the middle: the equations there are laid out, their stored boxes replace the estimates.
  const std::int32_t middle = page.SelRecs[4500].Rect.Top;
  recording_.Operations.clear();
  page.PrintLine = 5;
  page.Band = {0, middle, 800, middle + 600};
  ASSERT_TRUE(page.DrawFormatEqns());
  bool sawMiddle = false;
  for (const auto& op : recording_.Operations)
    if (op.Kind == "text" && op.Text == "x4501") sawMiddle = true;
  EXPECT_TRUE(sawMiddle);
}

}  // namespace
}  // namespace qor::formatted
