#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formatted_test_support.h"

namespace qor::formatted {
namespace {

const TRecordingCanvas::TCall* FindText(const TRecordingCanvas& r, const std::string& text) {
  for (const auto& op : r.Calls)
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
  EXPECT_EQ(EquationStyle(name->Font), StyleBold);
  EXPECT_EQ(name->X, keyword->X2 + 10);
  std::string line;
  for (const auto& op : recording_.Calls)
    if (op.Kind == "text" && op.Y == keyword->Y) line += op.Text;
  EXPECT_EQ(line, "MODULESq (a : b)");
  // The unit's equation is indented 15 units and lies between the header and END.
  const TRecordingCanvas::TCall* b = nullptr;  // the b of the unit's equation, below the header
  for (const auto& op : recording_.Calls)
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

// A DUPLICATE body is shown once, by its first copy; the copies after it show nothing and leave the next
// row below the body, whatever its height, in the main program, a procedure and a subprogram.
TEST_F(FormattedTest, TheRowAfterADuplicateBodyStartsBelowIt) {
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 0);
  struct TCase {
    std::string text;
    std::string body;  // a text drawn in the body
    std::string next;  // the first text of the row after it
  };
  for (const TCase& c :
       {TCase{"DUPLICATE i = 1, 4\n  y[i] = sqrt(i)/(i + 1)\nEND\nzz = 2\n", "for ", "zz"},
        TCase{"PROCEDURE P(a : b)\n  b := 0\n  DUPLICATE i = 1, 3\n    b := b + a/(i + 1)\n  END\nEND\nCALL P(2 : bb)\n", "for ", "End"},
        TCase{"SUBPROGRAM S(a : b)\n  DUPLICATE i = 1, 3\n    c[i] = a/(i + 1)\n  END\n  b = c[3]\nEND\nCALL S(2 : cc)\n", "for ", "b"}}) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Compile(c.text), 0);
    recording_.Calls.clear();
    TFormattedPage& page = Page();
    ASSERT_TRUE(page.DrawFormatEqns()) << page.Error;
    const TRecordingCanvas::TCall* body = recording_.FindText(c.body);
    ASSERT_NE(body, nullptr);
    // the body's lowest text, and the first text drawn after the range
    std::int32_t bottom = 0;
    const TRecordingCanvas::TCall* next = nullptr;
    bool after = false;
    for (const auto& op : recording_.Calls) {
      if (op.Kind != "text") continue;
      if (&op == body) after = true;
      if (!after) continue;
      if (op.Text == c.next && op.Y > body->Y - 40) {
        next = &op;
        break;
      }
    }
    for (const TFormatSelRec& r : page.SelRecs)
      if (r.Rect.Left <= body->X && body->X <= r.Rect.Right && r.Rect.Top <= body->Y && body->Y <= r.Rect.Bottom)
        bottom = r.Rect.Bottom - 1;  // the selection box is one pixel taller than the row
    ASSERT_NE(next, nullptr);
    EXPECT_GE(next->Y, bottom) << "body bottom " << bottom;
  }
}

// An array range passed to a function (Sum(x[1..4]), a routine's argument, a routine's own parameter)
// shows the name with the range as its subscript, or as written without subscripts; no markup character
// of the name is drawn as a glyph.
TEST_F(FormattedTest, ArrayRangesAndNameMarksDrawNoMarkupCharacters) {
  const std::string text =
      "FUNCTION tot(y[1..4], b)\n  tot := y[1] + y[4] + b\nEND\n"
      "DUPLICATE k = 1, 4\n  x[k] = k\nEND\n"
      "s = Sum(x[1..4])\nm = Max(x[1..4], 2)\nt = tot(x[1..4], 3)\n"
      "x|star = 2\nw = x|star^2 + x_1|star + alpha|plus\n";
  for (const int subscripts : {1, 0}) {
    SCOPED_TRACE(subscripts);
    Preferences.SetByte(TPreferences::OffDisplaySubscripts, static_cast<std::uint8_t>(subscripts));
    ASSERT_EQ(Compile(text), 0);
    recording_.Calls.clear();
    TFormattedPage& page = Page();
    page.DisplaySubscripts = subscripts != 0;
    ASSERT_TRUE(page.DrawFormatEqns()) << page.Error << " " << (page.FailedEquation != nullptr ? page.FailedEquation->Text : std::string());
    std::string all;
    for (const std::string& t : recording_.Texts()) {
      all += t + "|";
      for (const char c : t) EXPECT_GE(static_cast<unsigned char>(c), 32) << "\"" << t << "\"";
    }
    if (subscripts != 0) {
      EXPECT_NE(all.find("|1..4|"), std::string::npos) << all;  // the range as the subscript
    } else {
      EXPECT_NE(all.find("x[1..4]"), std::string::npos) << all;
      // the routine's header shows its array parameter as a range, then the parameter after it
      EXPECT_NE(all.find("y[1..4]|, |b|)"), std::string::npos) << all;
      EXPECT_EQ(all.find("y[2]"), std::string::npos) << all;
    }
  }
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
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
  for (const auto& op : recording_.Calls) drawn += op.Kind == "line" ? 1 : 0;  // one bar per fraction
  EXPECT_GT(drawn, 5);
  EXPECT_LT(drawn, 40);
  EXPECT_GT(page.PrintLine, 9000 * 16);
  // Scrolled to the middle: the equations there are laid out, their stored boxes replace the estimates.
  const std::int32_t middle = page.SelRecs[4500].Rect.Top;
  recording_.Calls.clear();
  page.PrintLine = 5;
  page.Band = {0, middle, 800, middle + 600};
  ASSERT_TRUE(page.DrawFormatEqns());
  bool sawMiddle = false;
  for (const auto& op : recording_.Calls)
    if (op.Kind == "text" && op.Text == "x4501") sawMiddle = true;
  EXPECT_TRUE(sawMiddle);
}

}  // namespace
}  // namespace qor::formatted

namespace qor::formatted {
namespace {

struct TCommentCase {
  const char* Problem;
  std::function<void(const TRecordingCanvas&, const TFormattedPage&)> Check;
};

const TRecordingCanvas::TCall& Text(const TRecordingCanvas& r, const std::string& text) {
  for (const auto& op : r.Calls)
    if (op.Kind == "text" && op.Text == text) return op;
  throw std::runtime_error("no text " + text);
}

TEST_F(FormattedTest, CommentTextCarriesItsMarkup) {
  const std::vector<TCommentCase> cases = {
      {"{ flow x[1] }\ny = 1\n",
       [](const TRecordingCanvas& r, const TFormattedPage&) {
         // x with the 1 lowered and smaller; neither bracket is drawn.
         const auto& x = Text(r, " flow x");
         const auto& one = Text(r, "1");
         EXPECT_LT(one.Font.Size, x.Font.Size);
         EXPECT_GT(one.Y, x.Y);
         EXPECT_GE(one.X, x.X2);
         for (const auto& op : r.Calls) EXPECT_EQ(op.Text.find_first_of("[]"), std::string::npos) << op.Text;
       }},
      {"{ area m^2 here }\ny = 1\n",
       [](const TRecordingCanvas& r, const TFormattedPage&) {
         const auto& m = Text(r, " area m");
         const auto& two = Text(r, "2");
         EXPECT_LT(two.Font.Size, m.Font.Size);
         EXPECT_LT(two.Y, m.Y);
         // The superscript ends at the blank: the rest is back on the line.
         EXPECT_EQ(Text(r, " here ").Y, m.Y);
       }},
      {"{ T_dot and v_bar }\ny = 1\n",
       [](const TRecordingCanvas& r, const TFormattedPage&) {
         // The accent words are not drawn; a dot over T, a bar over v.
         std::string all;
         std::int32_t dots = 0, lines = 0;
         for (const auto& op : r.Calls) {
           if (op.Kind == "text") all += op.Text;
           dots += op.Kind == "dot" ? 1 : 0;
           lines += op.Kind == "line" ? 1 : 0;
         }
         EXPECT_EQ(all.find("dot"), std::string::npos) << all;
         EXPECT_EQ(all.find("bar"), std::string::npos) << all;
         EXPECT_EQ(dots, 1);
         EXPECT_EQ(lines, 1);
       }},
      {"{ a\tb }\ny = 1\n",
       [](const TRecordingCanvas& r, const TFormattedPage&) {
         // A tab moves to the next stop, three eighths of an inch apart without a tab width set.
         const auto& b = Text(r, "b ");
         EXPECT_EQ(b.X % 36, 0);
         EXPECT_GT(b.X, Text(r, " a").X2);
       }},
      {"{ note } y = 1\nz = 2\n",
       [](const TRecordingCanvas& r, const TFormattedPage& page) {
         // A comment at the start of an equation's line stands before it, on its row.
         const auto& note = Text(r, " note ");
         const auto& y = Text(r, "y");
         EXPECT_EQ(note.X, 10);
         EXPECT_GE(y.X, note.X2 + 15);
         EXPECT_LT(std::abs(y.Y - note.Y), 6);
         // The next row starts at the left again.
         EXPECT_EQ(Text(r, "z").X, 10);
         ASSERT_EQ(page.Comments.size(), 1u);
       }},
      {"y = 1\n{ closing remark }",
       [](const TRecordingCanvas& r, const TFormattedPage&) {
         // A comment at the end of the text stands on a line of its own below the last equation.
         const auto& c = Text(r, " closing remark ");
         EXPECT_EQ(c.X, 10);
         EXPECT_GT(c.Y, Text(r, "y").Y2);
       }},
      {"NTU = 3\nC_min = 5\nU = 4\nA = NTU*C_min/U \"[m^2]\"\n",
       [](const TRecordingCanvas& r, const TFormattedPage&) {
         // A unit string keeps both brackets: the 2 raised, the closing bracket back on the line.
         std::string all;
         for (const auto& op : r.Calls)
           if (op.Kind == "text") all += op.Text;
         EXPECT_NE(all.find("[m2]"), std::string::npos) << all;
         const auto& two = Text(r, "2");
         const auto& close = Text(r, "]");
         EXPECT_LT(two.Y, close.Y);
         EXPECT_GE(close.X, two.X2);
       }},
      {"{m_c = 1.5 \"[kg/s]\"}\ny = 1\n",
       [](const TRecordingCanvas& r, const TFormattedPage&) {
         // A commented-out equation with a unit string is drawn as written, its quotes and brackets
         // included, on one baseline in one font.
         Text(r, "m_c = 1.5 \"[kg/s]\"");
         // (no "kg" drawn apart, as a subscript)
         for (const auto& op : r.Calls)
           if (op.Text.find("kg") != std::string::npos) EXPECT_NE(op.Text.find("m_c"), std::string::npos) << op.Text;
       }},
      {"{ one line }\ny = 1\n",
       [](const TRecordingCanvas& r, const TFormattedPage& page) {
         // A comment on a line of its own is followed by two line units.
         const auto& c = Text(r, " one line ");
         EXPECT_EQ(Text(r, "y").Y, c.Y + 2 * page.FormatLineUnit);
       }},
  };
  for (const TCommentCase& c : cases) {
    SCOPED_TRACE(c.Problem);
    ASSERT_EQ(Compile(c.Problem), 0);
    recording_.Calls.clear();
    TFormattedPage& page = Page();
    ASSERT_TRUE(page.DrawFormatEqns());
    try {
      c.Check(recording_, page);
    } catch (const std::runtime_error& error) {
      std::string texts;
      for (const std::string& t : recording_.Texts()) texts += "[" + t + "]";
      ADD_FAILURE() << error.what() << "\n" << texts;
    }
  }
}

TEST_F(FormattedTest, ALongCommentWrapsAtBlanksBeforeTheRightMargin) {
  ASSERT_EQ(Compile("{ one two three four five six seven eight nine ten eleven twelve }\ny = 1\n"), 0);
  TFormattedPage& page = Page();
  page.PageWidth = 200;
  ASSERT_TRUE(page.DrawFormatEqns());
  std::vector<TRecordingCanvas::TCall> lines;
  for (const auto& op : recording_.Calls)
    if (op.Kind == "text" && op.Text != "y" && op.Text.find('=') == std::string::npos && op.Text != "1") lines.push_back(op);
  ASSERT_GE(lines.size(), 2u);
  std::string all;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    all += lines[k].Text;
    // Every line ends before the margin; each continues at the row's start, one step lower.
    EXPECT_LE(lines[k].X2, page.PageWidth - page.RightMargin / 2 + 7) << lines[k].Text;
    if (k > 0) {
      EXPECT_EQ(lines[k].X, 10);
      EXPECT_GT(lines[k].Y, lines[k - 1].Y);
    }
  }
  // The blanks where the lines break are not drawn.
  EXPECT_EQ(all.size() + lines.size() - 1, std::string(" one two three four five six seven eight nine ten eleven twelve ").size());
  // The equation follows the last line.
  EXPECT_GT(Text(recording_, "y").Y, lines.back().Y);
}

TEST_F(FormattedTest, AWrappedCommentsLinesStandALineApartOnTheScreenAndOnPaper) {
  ASSERT_EQ(Compile("{ one two three four five six seven eight nine ten eleven twelve }\ny = 1\n"), 0);
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing ? "paper" : "screen");
    recording_.Calls.clear();
    TFormattedPage& page = Page();
    page.PageWidth = 200;
    page.Printing = printing;
    ASSERT_TRUE(page.DrawFormatEqns());
    std::vector<TRecordingCanvas::TCall> lines;
    for (const auto& op : recording_.Calls)
      if (op.Kind == "text" && op.Text.find("e") != std::string::npos && op.Text != "y") lines.push_back(op);
    ASSERT_GE(lines.size(), 3u);
    // each line starts below the foot of the one before it: the page is composed in screen units on
    // paper too, so the lines are as far apart as on the screen
    for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_GE(lines[k].Y, lines[k - 1].Y2) << lines[k].Text;
  }
}

TEST_F(FormattedTest, CommentKindsTakeTheirStylesAndPrintedStylesDiffer) {
  Preferences.SetWord(128, 1);  // braced comments italic on the screen
  Preferences.SetWord(130, 2);  // quoted comments bold on the screen
  Preferences.SetWord(132, 1);  // braced comments bold on paper
  ASSERT_EQ(Compile("{ braced }\ny = 1 \"quoted\"\n"), 0);
  TFormattedPage& page = Page();
  ASSERT_TRUE(page.DrawFormatEqns());
  EXPECT_EQ(EquationStyle(Text(recording_, " braced ").Font), StyleItalic);
  EXPECT_EQ(EquationStyle(Text(recording_, "quoted").Font), StyleBold);
  recording_.Calls.clear();
  page.Printing = true;
  ASSERT_TRUE(page.DrawFormatEqns());
  EXPECT_EQ(EquationStyle(Text(recording_, " braced ").Font), StyleBold);
  page.Printing = false;
  Preferences.SetWord(128, 0);
  Preferences.SetWord(130, 0);
  Preferences.SetWord(132, 0);
}

}  // namespace
}  // namespace qor::formatted

namespace qor::formatted {
namespace {

TEST_F(FormattedTest, PrintedEquationsWiderThanThePageContinueOnIndentedRows) {
  std::string sum = "y = a1";
  for (int k = 2; k <= 40; ++k) sum += " + a" + std::to_string(k);
  ASSERT_EQ(Compile(sum + "\nshort = 1; other = 2\n"), 0);
  TFormattedPage& page = Page();
  page.Printing = true;
  page.PageWidth = 300;
  page.RightMargin = 20;
  page.ContinuationIndent = 30;
  ASSERT_TRUE(page.DrawFormatEqns());
  // Every name of the sum is drawn once, within the page, on rows that go down the page.
  std::vector<const TRecordingCanvas::TCall*> names;
  for (const auto& op : recording_.Calls)
    if (op.Kind == "text" && op.Text.size() >= 2 && op.Text[0] == 'a') names.push_back(&op);
  ASSERT_EQ(names.size(), 40u);
  std::int32_t rows = 1;
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_LE(names[k]->X2, page.PageWidth - page.RightMargin / 2) << names[k]->Text;
    if (k > 0 && names[k]->Y != names[k - 1]->Y) {
      ++rows;
      EXPECT_GT(names[k]->Y, names[k - 1]->Y);
      // A continuation row starts with the operator before its first name, at the indent.
      EXPECT_LT(names[k]->X, 30 + 4 * RecordedCharWidth(13));
    }
  }
  EXPECT_GE(rows, 3);
  // The sum's selection record covers all of its rows; the next equation is below the last.
  const TFormatSelRec& first = page.SelRecs[0];
  EXPECT_GE(first.Rect.Bottom, names.back()->Y2);
  EXPECT_LE(first.Rect.Right, page.PageWidth);
  const TFormatSelRec& shortRec = page.SelRecs[1];
  const TFormatSelRec& otherRec = page.SelRecs[2];
  EXPECT_GT(shortRec.Rect.Top, names.back()->Y);
  EXPECT_EQ(shortRec.Rect.Top, otherRec.Rect.Top);  // these two fit on one row
  // On a narrower page the second equation of the row starts a row of its own at the left.
  recording_.Calls.clear();
  page.PageWidth = 120;
  ASSERT_TRUE(page.DrawFormatEqns());
  const TFormatSelRec& shortNarrow = page.SelRecs[1];
  const TFormatSelRec& otherNarrow = page.SelRecs[2];
  EXPECT_GT(otherNarrow.Rect.Top, shortNarrow.Rect.Bottom);
  EXPECT_EQ(otherNarrow.Rect.Left, shortNarrow.Rect.Left);
  // On the screen nothing wraps.
  recording_.Calls.clear();
  page.Printing = false;
  page.PageWidth = 300;
  ASSERT_TRUE(page.DrawFormatEqns());
  std::int32_t y = -1;
  for (const auto& op : recording_.Calls)
    if (op.Kind == "text" && op.Text.size() >= 2 && op.Text[0] == 'a') {
      if (y < 0) y = op.Y;
      EXPECT_EQ(op.Y, y) << op.Text;
    }
}

}  // namespace
}  // namespace qor::formatted
