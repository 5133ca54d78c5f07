// The diagram sections of problem files: a two-level tree of diagram windows saved and reopened field by
// field, the stored form of the records, files cut inside the sections, and damaged counts.
#include <gtest/gtest.h>

#include <cstring>

#include "core/diagram_records.h"
#include "core/number_text.h"
#include "files/byte_io.h"
#include "files/diagram_section.h"
#include "files/plot_section.h"
#include "files_fixture.h"

namespace qor {
namespace {

TDiagramItem Item(std::uint8_t kind, std::int16_t var, std::int16_t level, const std::string& text) {
  TDiagramItem i;
  i.Kind = kind;
  i.VarIndex = var;
  i.Level = level;
  i.Text = text;
  i.Bounds = {30, static_cast<std::int16_t>(40 + 20 * var), UnmeasuredEdge, UnmeasuredEdge};
  i.FontSize = 10;
  i.FontStyle = 3;
  i.TextColor = 0x0000FF;
  i.FillColor = 0x00FFEE;
  i.Value = 2.5L;
  return i;
}

TDiagramObject Line(std::int16_t level, std::int16_t x) {
  TDiagramObject o;
  o.Object.Kind = 0;
  o.Object.Level = level;
  o.Object.Bounds = {x, 10, static_cast<std::int16_t>(x + 50), 60};
  o.Object.ArrowType = 2;
  o.Object.ArrowSize = 5;
  o.Object.LineColor = 0x123456;
  return o;
}

// A main window with a picture, items of every kind (one input with a drop-down list), objects of
// every kind with a group, a hot area with a picture whose child window holds a second hot area, and
// buttons of the three kinds.
TDiagram TwoLevelDiagram(const std::vector<std::int32_t>& vars) {
  TDiagram d;
  d.Main.Picture = {true, 8, 2000, 1500, std::string("\x01\x00\x09\x00picture", 11), 0, 0};
  d.Main.Calculate = {"Go", {10, 10, 80, 35}, false, false};
  d.Main.CalcCommand = CalcSolveTable;
  d.Main.CalcTableNumber = 2;
  d.Main.CalcSkipConfirm = true;
  d.Main.Help = {"Help me", {100, 10, 160, 35}, false, true};
  d.Main.HelpFileName = "pump.htm";
  d.Main.ToolBar = {300, 20, 340, 200};
  d.Main.ToolBarVisible = true;
  d.Save = {"Save", {60, 120, 120, 145}, false, false};
  d.Load = {"Load", {140, 120, 200, 145}, true, false};

  d.TextItems.push_back(Item(DiagramText, 0, 0, "Pump station"));
  d.TextItems.push_back(Item(DiagramInput, static_cast<std::int16_t>(vars[0]), 0, "3"));
  d.TextItems.push_back(Item(DiagramOutput, static_cast<std::int16_t>(vars[1]), 0, ""));
  TDiagramItem list = Item(DiagramInput, static_cast<std::int16_t>(vars[2]), 0, "Water");
  list.HasDropDown = true;
  list.DropDown.Entries = {"Air", "Water//rho=1000", "Steam//rho=0.6;mu=1"};
  list.DropDown.Chosen = 1;
  list.Text = "Water//rho=1000";
  d.TextItems.push_back(list);
  d.TextItems.push_back(Item(DiagramText, 0, 1, "Child level one"));
  d.TextItems.push_back(Item(DiagramOutput, static_cast<std::int16_t>(vars[1]), 2, ""));

  THotAreaInfo first;
  first.Name = "Motor";
  first.Area = {10, 200, 110, 260};
  first.OwnerLevel = 0;
  first.ChildLeft = 50;
  first.ChildTop = 60;
  first.ChildWidth = 420;
  first.ChildHeight = 230;
  first.Child.ToolBar = {200, 30, 240, 180};
  first.Child.ToolBarVisible = true;
  first.Child.GotoMain = {"Main", {300, 170, 360, 195}, true, false};
  first.Child.UpLevel = {"Up", {230, 170, 290, 195}, true, false};
  first.Child.Picture = {true, 8, 800, 600, "child picture bits", 12, 14};
  first.Child.Calculate = {"Run", {5, 5, 60, 30}, false, true};
  first.Child.Help = {"?", {70, 5, 100, 30}, false, false};
  first.Child.HelpFileName = "motor.txt";
  THotAreaInfo second;
  second.Name = "Winding";
  second.Area = {20, 20, 90, 70};
  second.OwnerLevel = 1;
  second.Enabled = false;
  second.Child.Calculate.Caption = "Calculate";
  d.HotAreas = {first, second};

  TDiagramButtonRecord plot;
  plot.Type = PlotAccessButton;
  plot.Caption = "Plot 2";
  plot.PlotNumber = 2;
  plot.Picture = 1;
  plot.Bounds = {10, 300, 90, 325};
  TDiagramButtonRecord link;
  link.Type = LinkButton;
  link.Level = 1;
  link.Caption = "Notes";
  link.Target = "notes.txt";
  link.LinkKind = 3;
  link.Picture = 4;
  link.Visible = false;
  link.Bounds = {100, 300, 190, 325};
  TDiagramButtonRecord print;
  print.Type = PrintButton;
  print.Level = 2;
  print.Caption = "Print";
  print.Bounds = {200, 300, 260, 325};
  d.Buttons = {plot, link, print};

  d.ObjectItems.push_back(Line(0, 5));
  TDiagramObject box;
  box.Object.Kind = 1;
  box.Object.Level = 1;
  box.Object.FillStyle = 3;
  box.Object.ArrowSize = 8;
  box.Object.Bounds = {40, 40, 140, 90};
  d.ObjectItems.push_back(box);
  TDiagramObject picture;
  picture.Object.Kind = 3;
  picture.Object.Bounds = {0, 0, 64, 48};
  picture.Object.Picture = std::string("picture stream\0with zero", 24);
  d.ObjectItems.push_back(picture);
  TDiagramObject rich;
  rich.Object.Kind = 5;
  rich.Object.Level = 2;
  rich.Object.Bounds = {10, 10, 210, 110};
  rich.RichText = "<p>Head loss [x] #1T_in </p>";
  d.ObjectItems.push_back(rich);
  TDiagramObject group;
  group.Object.Kind = 3;
  group.Object.Bounds = {0, 0, 100, 100};
  group.IsGroup = true;
  group.Members = {Line(0, 1), Line(0, 2)};
  group.MemberItems = {Item(DiagramText, 0, 0, "grouped")};
  d.ObjectItems.push_back(group);
  return d;
}

class DiagramSectionTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    ClearDiagram();
    savedStrings_ = StringValues;
  }
  void TearDown() override {
    ClearDiagram();
    StringValues = savedStrings_;  // an older file empties the list
    FilesTest::TearDown();
  }
  std::vector<std::string> savedStrings_;
  std::vector<std::int32_t> Variables() {
    const std::int32_t a = Add("T_in"), b = Add("P_out"), c = Add("Fluid$");
    Var(a).Value = 3;
    Var(b).Value = 7;
    Var(c).IsString = 1;
    return {a, b, c};
  }
  // The form an item takes when it is read back: movable, to be measured again, and an input shows the
  // value saved with it (not its variable's) in the variable's display format.
  static void AsRead(TDiagram& d) {
    for (TDiagramItem& i : d.TextItems) {
      i.Movable = 1;
      i.Bounds.Right = i.Bounds.Bottom = UnmeasuredEdge;
      const TVariableInfo* v = i.Kind == DiagramInput && !i.HasDropDown ? MainModule->Variable(i.VarIndex) : nullptr;
      if (v != nullptr && v->IsString == 0) i.Text = FormatNumber(v->Format, i.Value);
    }
  }
  void SaveAndReopen(const std::string& name) {
    SetText("y = T_in + P_out");
    ASSERT_TRUE(SaveProblemFile(Path(name), false, false, false));
    ClearDiagram();
    ErrorNumber = 0;
    ASSERT_TRUE(OpenProblemFile(false, Path(name))) << MessageText;
  }
};

TEST_F(DiagramSectionTest, ATwoLevelDiagramTreeSavesAndReopensWithEveryFieldEqual) {
  const auto vars = Variables();
  TDiagram original = TwoLevelDiagram(vars);
  AsRead(original);
  // The string input's value is the index of its text.
  original.TextItems[3].Value = static_cast<Extended>(StoreStringValue("Water//rho=1000"));
  DiagramModel() = original;
  SaveAndReopen("tree.qor");
  const TDiagram& read = DiagramModel();
  ASSERT_EQ(read.TextItems.size(), original.TextItems.size());
  for (std::size_t k = 0; k < read.TextItems.size(); ++k) EXPECT_EQ(read.TextItems[k], original.TextItems[k]) << k;
  // the number input keeps the value saved with it (2.5), although its variable holds 3
  EXPECT_EQ(read.TextItems[1].Kind, DiagramInput);
  EXPECT_EQ(read.TextItems[1].Value, 2.5L);
  EXPECT_EQ(read.TextItems[1].Text, "2.5");
  ASSERT_EQ(read.HotAreas.size(), 2u);
  EXPECT_EQ(read.HotAreas[0], original.HotAreas[0]);
  EXPECT_EQ(read.HotAreas[1], original.HotAreas[1]);
  EXPECT_EQ(read.Buttons, original.Buttons);
  ASSERT_EQ(read.ObjectItems.size(), original.ObjectItems.size());
  for (std::size_t k = 0; k < read.ObjectItems.size(); ++k) EXPECT_EQ(read.ObjectItems[k], original.ObjectItems[k]) << k;
  EXPECT_EQ(read.Main, original.Main);
  EXPECT_EQ(read.Save, original.Save);
  EXPECT_EQ(read.Load, original.Load);
  EXPECT_EQ(read, original);

  // A second save of what was read writes the same bytes.
  const std::string first = ReadAll(Path("tree.qor"));
  SaveAndReopen("tree.qor");
  EXPECT_TRUE(ReadAll(Path("tree.qor")) == first);
}

// Older files keep the text of formatted-text boxes as RTF: it is read into the HTML the boxes keep, and
// a damaged one is kept as it was read, so that saving the file again loses nothing.
TEST_F(DiagramSectionTest, RtfTextOfOlderBoxesIsReadIntoHtml) {
  const std::string good = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Head \\b loss\\b0  #1T_in \\par\r\n}";
  const std::string damaged = "{\\rtf1 Head {loss}";
  TDiagram d;
  for (const std::string& text : {good, damaged}) {
    TDiagramObject rich;
    rich.Object.Kind = 5;
    rich.Object.Bounds = {10, 10, 210, 110};
    rich.RichText = text;
    d.ObjectItems.push_back(rich);
  }
  DiagramModel() = d;
  SaveAndReopen("rtf.qor");
  const TDiagram& read = DiagramModel();
  ASSERT_EQ(read.ObjectItems.size(), 2u);
  const std::string& html = read.ObjectItems[0].RichText;
  EXPECT_EQ(html.rfind("<html>", 0), 0u) << html;
  EXPECT_NE(html.find("font-family:'Arial'; font-size:10pt; font-weight:400\">Head </span>"), std::string::npos) << html;
  EXPECT_NE(html.find("font-weight:700\">loss</span>"), std::string::npos) << html;
  EXPECT_NE(html.find("#1T_in "), std::string::npos) << html;
  EXPECT_EQ(read.ObjectItems[1].RichText, damaged);
}

// An input of a number reads back with the value saved with it, in its variable's display format, whatever
// value the variable was saved with (its guess, or another run's result): the box never shows a value the
// user did not give it.
TEST_F(DiagramSectionTest, AnInputOfANumberShowsTheValueSavedWithItWhenRead) {
  const auto vars = Variables();
  Var(vars[0]).Value = 42;
  TDiagram d;
  d.TextItems.push_back(Item(DiagramInput, static_cast<std::int16_t>(vars[0]), 0, "3"));
  d.TextItems.back().Value = 20;
  DiagramModel() = d;
  SaveAndReopen("input.qor");
  ASSERT_EQ(DiagramModel().TextItems.size(), 1u);
  EXPECT_EQ(DiagramModel().TextItems[0].Text, "20");
  EXPECT_EQ(DiagramModel().TextItems[0].Value, 20);
}

// The stored form: the records and counts a reader of the format expects.
TEST_F(DiagramSectionTest, TheStoredFormHasTheCountsAndRecordsOfTheFormat) {
  const auto vars = Variables();
  struct Case {
    const char* what;
    TDiagram diagram;
    std::int16_t count;
  };
  TDiagram empty;
  TDiagram dropDown;
  TDiagramItem list = Item(DiagramInput, static_cast<std::int16_t>(vars[2]), 0, "b");
  list.HasDropDown = true;
  list.DropDown.Entries = {"a", "b", "c"};
  dropDown.TextItems.push_back(list);
  TDiagram hotWithPicture;
  hotWithPicture.HotAreas.resize(1);
  hotWithPicture.HotAreas[0].Child.Picture = {true, 8, 10, 10, "bits", 0, 0};
  TDiagram hotWithout;
  hotWithout.HotAreas.resize(1);
  const Case cases[] = {
      {"empty: Calculate, Save, Load and Help", empty, 4},
      {"a list of three entries adds four records", dropDown, 8},
      {"a hot area with a picture adds four records and a Help record", hotWithPicture, 9},
      {"a hot area without a picture adds three and a Help record", hotWithout, 8},
  };
  for (const Case& c : cases) {
    DiagramModel() = c.diagram;
    TProblemFileWriter w;
    w.FileName = "/tmp/pump.qor";
    WriteDiagramSection(w);
    TByteReader in(reinterpret_cast<const std::uint8_t*>(w.Out.Bytes().data()), w.Out.Size());
    std::int32_t picture = -1;
    std::int16_t n = -1;
    ASSERT_TRUE(in.I32(picture));
    EXPECT_EQ(picture, 0) << c.what;
    ASSERT_TRUE(in.I16(n));
    EXPECT_EQ(n, c.count) << c.what;
  }

  // The drop-down item is stored with the text "1", offset 65 = 3, then three string records.
  DiagramModel() = dropDown;
  TProblemFileWriter w;
  WriteDiagramSection(w);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(w.Out.Bytes().data());
  std::size_t at = 6;
  for (int k = 0; k < 3; ++k) at += DiagramItemHeaderBytes + 1 + static_cast<std::size_t>(bytes[at + DiagramItemHeaderBytes]);
  EXPECT_EQ(bytes[at], DiagramInput);
  EXPECT_EQ(GetI16(bytes, at + 65), 3);
  EXPECT_EQ(GetI16(bytes, at + 73), 1);
  EXPECT_EQ(bytes[at + 76], '1');
  at += DiagramItemHeaderBytes + 2;
  for (const char* entry : {"a", "b", "c"}) {
    EXPECT_EQ(GetI16(bytes, at + 19), DropDownStringMarker);
    EXPECT_EQ(GetI16(bytes, at + 27), DropDownStringMarker);
    EXPECT_EQ(bytes[at + 67], 1);
    EXPECT_EQ(GetI16(bytes, at + 73), 2);  // the string's length + 1
    EXPECT_EQ(bytes[at + 76], entry[0]);
    at += DiagramItemHeaderBytes + 3;
  }

  // A group of two lines and one text item: a nested list of four entries.
  TDiagram grouped;
  TDiagramObject group;
  group.Object.Kind = 3;
  group.IsGroup = true;
  group.Members = {Line(0, 1), Line(0, 2)};
  group.MemberItems = {Item(DiagramText, 0, 0, "t")};
  grouped.ObjectItems.push_back(group);
  DiagramModel() = grouped;
  TProblemFileWriter o;
  WriteDiagramObjects(o);
  const auto* ob = reinterpret_cast<const std::uint8_t*>(o.Out.Bytes().data());
  EXPECT_EQ(GetI16(ob, 0), 1);
  EXPECT_NE(GetI32(ob, 2 + 103), 0);
  EXPECT_EQ(GetI16(ob, 2 + PlotObjectBytes), 4);
}

TEST_F(DiagramSectionTest, TheChildPictureFileIsNamedAfterTheProblemFile) {
  EXPECT_EQ(ChildPictureFileName("/some/folder/pump.qor", 2), "PUMP_2.WMF");
  EXPECT_EQ(ChildPictureFileName("Pump.QOR", 11), "PUMP_11.WMF");
}

// Every length of a file cut inside the diagram sections fails the open with message 368, and no
// diagram is left half read.
TEST_F(DiagramSectionTest, AFileCutAtEveryLengthInsideTheDiagramGivesMessage368) {
  const auto vars = Variables();
  SetText("y = T_in + P_out");
  ASSERT_TRUE(SaveProblemFile(Path("none.qor"), false, false, false));
  DiagramModel() = TwoLevelDiagram(vars);
  ASSERT_TRUE(SaveProblemFile(Path("cut.qor"), false, false, false));
  const std::string none = ReadAll(Path("none.qor"));
  const std::string full = ReadAll(Path("cut.qor"));
  std::size_t start = 0;
  while (start < none.size() && none[start] == full[start]) ++start;
  const std::size_t end = start + (full.size() - none.size()) + 2;
  ASSERT_LT(start, end);
  for (std::size_t length = start; length < end; ++length) {
    headless_->boxes.clear();
    ErrorNumber = 0;
    EXPECT_FALSE(OpenProblemBytes("cut.qor", reinterpret_cast<const std::uint8_t*>(full.data()), length, false))
        << length;
    EXPECT_EQ(ErrorNumber, 368) << length;
  }
  // A cut inside the item section leaves no diagram half read.
  EXPECT_FALSE(OpenProblemBytes("cut.qor", reinterpret_cast<const std::uint8_t*>(full.data()), start + 200, false));
  EXPECT_TRUE(DiagramModel().TextItems.empty());
  EXPECT_TRUE(DiagramModel().HotAreas.empty());
  ErrorNumber = 0;
  EXPECT_TRUE(OpenProblemBytes("cut.qor", reinterpret_cast<const std::uint8_t*>(full.data()), full.size(), false));
  EXPECT_EQ(DiagramModel().HotAreas.size(), 2u);
}

// Counts that cannot be right: a negative item count, a negative text length, a drop-down count larger
// than the records left, a negative picture length.
TEST_F(DiagramSectionTest, DamagedCountsAreRefusedWith368) {
  const auto vars = Variables();
  SetText("y = T_in + P_out");
  TDiagram d;
  TDiagramItem list = Item(DiagramInput, static_cast<std::int16_t>(vars[2]), 0, "b");
  list.HasDropDown = true;
  list.DropDown.Entries = {"a", "b"};
  d.TextItems.push_back(list);
  d.Main.Picture = {true, 8, 10, 10, "bits", 0, 0};
  ASSERT_TRUE(SaveProblemFile(Path("none.qor"), false, false, false));
  DiagramModel() = d;
  ASSERT_TRUE(SaveProblemFile(Path("ok.qor"), false, false, false));
  const std::string good = ReadAll(Path("ok.qor"));
  const std::string none = ReadAll(Path("none.qor"));
  std::size_t section = 0;
  while (section < none.size() && none[section] == good[section]) ++section;
  ASSERT_EQ(good[section], '\x10');
  const std::size_t bitsLength = section + 12;
  const std::size_t items = bitsLength + 4 + 4;
  // The first records: Calculate, Save, Load (each 75 bytes and the text), then the list item.
  std::size_t item = items + 2;
  for (int k = 0; k < 3; ++k)
    item += DiagramItemHeaderBytes + 1 + static_cast<std::size_t>(static_cast<std::uint8_t>(good[item + DiagramItemHeaderBytes]));
  struct Patch {
    const char* what;
    std::size_t at;
    std::int16_t value;
  };
  const Patch patches[] = {
      {"negative item count", items, -3},
      {"negative text length", items + 2 + 73, -1},
      {"drop-down count beyond the records", item + 65, 40},
      {"negative drop-down count", item + 65, -2},
      {"negative picture length (high word)", bitsLength + 2, -1},
  };
  for (const Patch& p : patches) {
    std::string bad = good;
    std::memcpy(&bad[p.at], &p.value, 2);
    ErrorNumber = 0;
    EXPECT_FALSE(OpenProblemBytes("bad.qor", reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), false))
        << p.what;
    EXPECT_EQ(ErrorNumber, 368) << p.what;
  }
}

// A file of version 4.5: no leading Calculate record, no drop-down string records (the list is rebuilt
// from the entry numbers in the item's text after the string-value list), colours from the colour
// index, "\n" in text items, hot areas in level 0 and tool bars at their old place.
TEST_F(DiagramSectionTest, AnOlderFileReadsWithItsConversions) {
  const auto vars = Variables();
  TByteWriter w;
  w.I32(0);  // no picture
  w.I16(3);
  const auto record = [&w](std::uint8_t kind, std::int16_t var, std::int16_t marker, std::int32_t dropDown,
                           std::int16_t colorIndex, const std::string& text) {
    std::uint8_t h[DiagramItemHeaderBytes] = {};
    h[0] = kind;
    PutI16(h, 1, var);
    PutI32(h, 5, dropDown);
    PutI16(h, 19, 40);
    PutI16(h, 39, colorIndex);
    PutI16(h, 61, marker);
    PutI16(h, 73, static_cast<std::int16_t>(text.size()));
    w.Raw(h, sizeof h);
    w.U8(static_cast<std::uint8_t>(text.size()));
    w.Raw(text.data(), text.size());
  };
  record(DiagramText, 0, 0, 0, 2, "Line one\\nLine two");
  record(DiagramInput, static_cast<std::int16_t>(vars[2]), 0, 1, 0, "2 1");
  record(0, 0, -1, 0, 0, "Motor");
  const std::string list = std::string("Air\r\nWater\r\n") + '\0';
  w.I32(static_cast<std::int32_t>(list.size()));
  w.Raw(list.data(), list.size());
  w.I16(0);  // no objects

  TProblemFileReader r;
  r.FileVersion = 4.5001;
  r.In = TByteReader(reinterpret_cast<const std::uint8_t*>(w.Bytes().data()), w.Size());
  ASSERT_TRUE(ReadDiagramSection(r));
  ASSERT_TRUE(PlotDiagramSections().ReadStringValueList(r));
  ASSERT_TRUE(ReadDiagramObjects(r));
  EXPECT_TRUE(r.In.AtEnd());

  const TDiagram& d = DiagramModel();
  ASSERT_EQ(d.TextItems.size(), 2u);
  EXPECT_EQ(d.TextItems[0].Text, "Line one\\Line two");
  EXPECT_EQ(d.TextItems[0].TextColor, 0x0000FFu) << "red from the colour index";
  EXPECT_EQ(d.TextItems[0].FillColor, 0xFFFFFFu);
  const TDiagramItem& input = d.TextItems[1];
  ASSERT_TRUE(input.HasDropDown);
  EXPECT_EQ(input.DropDown.Entries, (std::vector<std::string>{"Water", "Air"}));
  EXPECT_EQ(input.Text, "Water");
  EXPECT_EQ(GetStringValue(static_cast<long>(input.Value)), "Water");
  ASSERT_EQ(d.HotAreas.size(), 1u);
  EXPECT_EQ(d.HotAreas[0].Name, "Motor");
  EXPECT_EQ(d.HotAreas[0].OwnerLevel, 0);
  EXPECT_EQ(d.HotAreas[0].Child.ToolBar.Left, 15);
  EXPECT_FALSE(d.HotAreas[0].Child.ToolBarVisible);
  EXPECT_EQ(d.Main.ToolBar.Left, 15);
  EXPECT_FALSE(d.Main.ToolBarVisible);

  // An entry number that is not in the list is a damaged file.
  ClearDiagram();
  std::string bad = w.Bytes();
  bad.replace(bad.find("2 1"), 3, "7 1");
  TProblemFileReader r2;
  r2.FileVersion = 4.5001;
  r2.In = TByteReader(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size());
  ASSERT_TRUE(ReadDiagramSection(r2));
  EXPECT_FALSE(PlotDiagramSections().ReadStringValueList(r2));
  EXPECT_EQ(r2.Failure.MessageId, 368);
  EXPECT_TRUE(DiagramModel().TextItems.empty());

  // So is an entry number too large (or too far below zero) for a whole number.
  for (const std::string& entry : {std::string("1E30"), std::string("2 -1E19"), std::string("1E19 1")}) {
    ClearDiagram();
    std::string huge = w.Bytes();
    const std::size_t at = huge.find("2 1");
    PutI16(reinterpret_cast<std::uint8_t*>(huge.data()), at - 1 - DiagramItemHeaderBytes + 73,
           static_cast<std::int16_t>(entry.size()));
    huge[at - 1] = static_cast<char>(entry.size());
    huge.replace(at, 3, entry);
    TProblemFileReader r3;
    r3.FileVersion = 4.5001;
    r3.In = TByteReader(reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size());
    ASSERT_TRUE(ReadDiagramSection(r3)) << entry;
    EXPECT_FALSE(PlotDiagramSections().ReadStringValueList(r3)) << entry;
    EXPECT_EQ(r3.Failure.MessageId, 368) << entry;
    EXPECT_TRUE(DiagramModel().TextItems.empty()) << entry;
  }
}

// Files up to 6.12 have no groups: an object of kind 4 there is no group marker, and being no object of
// any other kind either, it is refused with 368 rather than read into one that the next save would write
// back as a group marker (taking the objects after it for items). The member-list field of a 6.12 file
// starts no nested list.
TEST_F(DiagramSectionTest, AnObjectOfKind4InAFileWithoutGroupsIsRefused) {
  const auto objects = [](double version, std::uint8_t middleKind, std::int32_t members) {
    const std::size_t bytes = version < 5.5 ? PlotObjectShortBytes : PlotObjectBytes;
    TByteWriter w;
    w.I16(3);
    for (int k = 0; k < 3; ++k) {
      TObjectItem o = Line(0, static_cast<std::int16_t>(10 * k)).Object;
      if (k == 1) o.Kind = middleKind;
      if (k == 0) o.Reserved103 = members;
      std::uint8_t image[PlotObjectBytes] = {};
      PutObjectRecord(o, image);
      w.Raw(image, bytes);
    }
    return w.Bytes();
  };
  struct Case {
    double version;
    std::uint8_t kind;
    bool read;
  };
  const Case cases[] = {{6.12, 4, false}, {6.1, 4, false}, {5.5, 4, false}, {5.3, 4, false},
                        {6.12, 2, true},  {5.3, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", kind " << int(c.kind));
    ClearDiagram();
    const std::string bytes = objects(c.version, c.kind, 1);
    TProblemFileReader r;
    r.FileVersion = c.version + 0.0001;
    r.In = TByteReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ErrorNumber = 0;
    EXPECT_EQ(ReadDiagramObjects(r), c.read);
    if (c.read) {
      EXPECT_TRUE(r.In.AtEnd());
      ASSERT_EQ(DiagramModel().ObjectItems.size(), 3u);
      EXPECT_FALSE(DiagramModel().ObjectItems[0].IsGroup);
      EXPECT_EQ(DiagramModel().ObjectItems[1].Object.Kind, c.kind);
    } else {
      EXPECT_EQ(r.Failure.MessageId, 368);
      EXPECT_TRUE(DiagramModel().ObjectItems.empty());
      EXPECT_TRUE(DiagramModel().TextItems.empty());
    }
  }
}

TEST_F(DiagramSectionTest, AResetEmptiesTheDiagram) {
  DiagramModel() = TwoLevelDiagram(Variables());
  ResetProblem();
  EXPECT_TRUE(DiagramModel().TextItems.empty());
  EXPECT_TRUE(DiagramModel().HotAreas.empty());
  EXPECT_TRUE(DiagramModel().ObjectItems.empty());
  EXPECT_EQ(DiagramModel().Main.Calculate.Caption, "Calculate");
}

}  // namespace
}  // namespace qor
