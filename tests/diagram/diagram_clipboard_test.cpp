// The diagram's private clipboard formats: the item record's byte layout, items with lists and objects
// with groups and pictures read back equal, blocks cut short or with impossible counts are refused
// whole, and a paste lands 10 pixels right of and below the copy on the window's own level.
#include <gtest/gtest.h>

#include <cstring>

#include "core/diagram_records.h"
#include "core/problem_model.h"
#include "diagram/diagram_clipboard.h"

namespace qor::diagram {
namespace {

TDiagramItem ListInput() {
  TDiagramItem i;
  i.Kind = DiagramInput;
  i.VarIndex = 7;
  i.HasDropDown = true;
  i.DropDown.Entries = {"water", "R134a//T=300", std::string(255, 'x')};
  i.DropDown.Chosen = 1;
  i.Value = 2.5L;
  i.Bounds = TPackedRect{30, 40, 130, 60};
  i.FontSize = 14;
  i.FontStyle = 3;
  i.Framed = 1;
  i.Level = 2;
  i.Selected = 1;
  i.Text = "R134a";
  i.TextColor = 0x0000FF;
  i.FillColor = 0x00FF00;
  return i;
}

TDiagramObject Group() {
  TDiagramObject line;
  line.Object.Kind = 0;
  line.Object.Bounds = TPackedRect{0, 0, 40, 40};
  line.Object.ArrowType = 2;
  TDiagramObject picture;
  picture.Object.Kind = 3;
  picture.Object.Bounds = TPackedRect{50, 0, 90, 30};
  picture.Object.Picture = std::string("\x01\x02\x00\x03", 4);
  TDiagramObject g;
  g.Object.Kind = 3;
  g.Object.Bounds = TPackedRect{0, 0, 120, 60};
  g.Object.Selected = 1;
  g.IsGroup = true;
  g.Members = {line, picture};
  TDiagramItem text;
  text.Text = "Pump";
  text.Bounds = TPackedRect{60, 40, 100, 55};
  g.MemberItems = {text};
  return g;
}

TEST(DiagramClipboardFormat, ItemRecordLayout) {
  const TDiagramItem i = ListInput();
  // without a main program the record carries no variable name (whatever earlier tests left compiled)
  TModuleRecord* const main = MainModule;
  MainModule = nullptr;
  const std::string r = EncodeItemRecord(i, 88);
  MainModule = main;
  ASSERT_EQ(r.size(), DiagramItemBytes);
  const auto* p = reinterpret_cast<const std::uint8_t*>(r.data());
  const auto i16 = [p](std::size_t at) {
    std::int16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
  };
  const auto i32 = [p](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  };
  EXPECT_EQ(p[0], DiagramInput);
  EXPECT_EQ(i16(1), 7);
  EXPECT_EQ(i16(3), 1);  // the chosen entry
  EXPECT_NE(i32(5), 0);  // has a list
  EXPECT_EQ(i16(19), 30);
  EXPECT_EQ(i16(25), 60);
  EXPECT_EQ(i32(35), 0);  // no font handle
  EXPECT_EQ(i16(41), 14);
  EXPECT_EQ(p[50], 1);
  EXPECT_EQ(i16(61), 2);
  EXPECT_EQ(p[68], 1);
  EXPECT_EQ(i16(73), 5);
  EXPECT_EQ(p[75], 5);
  EXPECT_EQ(std::string(r, 76, 5), "R134a");
  EXPECT_EQ(p[331], 0);  // no such variable: no name
  EXPECT_EQ(i32(366), 0x0000FF);
  EXPECT_EQ(i32(370), 0x00FF00);
  EXPECT_EQ(i32(378), 88);
}

TEST(DiagramClipboardFormat, ItemsAndObjectsReadBackEqual) {
  TDiagramItem plain;
  plain.Text = "Heat exchanger";
  const std::vector<TDiagramItem> items = {ListInput(), plain};
  std::vector<TDiagramItem> read;
  std::vector<std::int32_t> widths;
  ASSERT_TRUE(DecodeItems(EncodeItems(items, {120, 0}), read, widths));
  EXPECT_EQ(read, items);
  EXPECT_EQ(widths, (std::vector<std::int32_t>{120, 0}));

  TDiagramObject rect;
  rect.Object.Kind = 1;
  rect.Object.Bounds = TPackedRect{5, 6, 70, 80};
  rect.Object.FillStyle = 4;
  rect.Object.Locked = 1;
  const std::vector<TDiagramObject> objects = {rect, Group()};
  std::vector<TDiagramObject> back;
  ASSERT_TRUE(DecodeObjects(EncodeObjects(objects), back));
  EXPECT_EQ(back, objects);
}

TEST(DiagramClipboardFormat, ShortOrImpossibleBlocksAreRefusedWhole) {
  const std::string items = EncodeItems({ListInput(), ListInput()}, {});
  const std::string objects = EncodeObjects({Group()});
  for (std::size_t n = 0; n < items.size(); ++n) {
    std::vector<TDiagramItem> read = {TDiagramItem{}};
    std::vector<std::int32_t> widths;
    EXPECT_FALSE(DecodeItems(items.substr(0, n), read, widths)) << n;
    EXPECT_EQ(read.size(), 1u) << "nothing is taken from a refused block";
  }
  for (std::size_t n = 0; n < objects.size(); ++n) {
    std::vector<TDiagramObject> read;
    EXPECT_FALSE(DecodeObjects(objects.substr(0, n), read)) << n;
    EXPECT_TRUE(read.empty());
  }
  const auto withI32At = [](std::string bytes, std::size_t at, std::int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
    return bytes;
  };
  std::vector<TDiagramItem> read;
  std::vector<std::int32_t> widths;
  std::vector<TDiagramObject> objectsRead;
  EXPECT_FALSE(DecodeItems(withI32At(items, 0, -1), read, widths));
  EXPECT_FALSE(DecodeItems(withI32At(items, 0, 0x7FFFFFFF), read, widths));
  EXPECT_FALSE(DecodeItems(withI32At(items, 4 + DiagramItemBytes, 1 << 30), read, widths));  // entry count
  EXPECT_FALSE(DecodeItems(withI32At(items, 4 + DiagramItemBytes + 8, 300), read, widths));  // entry length
  EXPECT_FALSE(DecodeObjects(withI32At(objects, 0, 1 << 28), objectsRead));
  // A separator at the top level is not an object list of this format.
  TDiagramObject separator;
  separator.Object.Kind = 4;
  EXPECT_FALSE(DecodeObjects(EncodeObjects({separator}), objectsRead));
  // A count of 0 reads nothing.
  EXPECT_TRUE(DecodeItems(EncodeItems({}, {}), read, widths));
  EXPECT_TRUE(read.empty());
}

TEST(DiagramClipboardPaste, CopiesLandTenPixelsOffOnTheWindowsLevel) {
  TDiagram d;
  TDiagramItem text;
  text.Text = "T";
  text.Bounds = TPackedRect{10, 20, 30, UnmeasuredEdge};
  text.Selected = 1;
  d.TextItems.push_back(text);
  TDiagramItem other = text;
  other.Selected = 0;
  d.TextItems.push_back(other);
  d.ObjectItems.push_back(Group());
  TDiagramClip clip = CopySelection(d, 0);
  ASSERT_EQ(clip.Items.size(), 1u);
  ASSERT_EQ(clip.Objects.size(), 1u);
  for (TDiagramItem& i : d.TextItems) i.Selected = 0;
  for (TDiagramObject& o : d.ObjectItems) o.Object.Selected = 0;
  // Pasting the same copy twice gives two copies at the same place, in the child window of level 3.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(PasteClip(d, 3, clip), 2);
  ASSERT_EQ(d.TextItems.size(), 4u);
  ASSERT_EQ(d.ObjectItems.size(), 3u);
  for (std::size_t k = 2; k < 4; ++k) {
    EXPECT_EQ(d.TextItems[k].Bounds, (TPackedRect{20, 30, 40, UnmeasuredEdge}));
    EXPECT_EQ(d.TextItems[k].Level, 3);
    EXPECT_EQ(d.TextItems[k].Selected, 1);
  }
  const TDiagramObject& g = d.ObjectItems[2];
  EXPECT_EQ(g.Object.Bounds, (TPackedRect{10, 10, 130, 70}));
  EXPECT_EQ(g.Object.Level, 3);
  EXPECT_EQ(g.Members[1].Object.Bounds, (TPackedRect{60, 10, 100, 40}));
  EXPECT_EQ(g.Members[1].Object.Level, 3);
  EXPECT_EQ(g.MemberItems[0].Bounds.Left, 70);
  // A selected rich-text box stops the copy of items and objects.
  TDiagramObject box;
  box.Object.Kind = 5;
  box.Object.Level = 3;
  box.Object.Selected = 1;
  d.ObjectItems.insert(d.ObjectItems.begin(), box);
  const TDiagramClip rich = CopySelection(d, 3);
  EXPECT_TRUE(rich.RichTextMet);
  EXPECT_EQ(rich.RichTextIndex, 0);
  EXPECT_TRUE(rich.Items.empty());
}

TEST(DiagramClipboardPaste, PicturesLargerThanTheWindowShrinkUnlessKept) {
  struct Case {
    std::int32_t W, H;
    bool Keep;
    TPackedRect Bounds;
  } cases[] = {
      {100, 50, false, {20, 20, 120, 70}},
      {800, 200, false, {20, 20, 420, 120}},  // half: 800 / 400 is the larger ratio
      {800, 200, true, {20, 20, 820, 220}},
      {300, 600, false, {20, 20, 120, 220}},  // a third: 600 / 200
  };
  for (const Case& c : cases) {
    const TDiagramObject o = NewPictureObject(1, "bits", c.W, c.H, 400, 200, c.Keep);
    EXPECT_EQ(o.Object.Bounds, c.Bounds) << c.W << "x" << c.H;
    EXPECT_EQ(o.Object.Kind, 3);
    EXPECT_EQ(o.Object.Level, 1);
    EXPECT_EQ(o.Object.Selected, 1);
  }
}

}  // namespace
}  // namespace qor::diagram
