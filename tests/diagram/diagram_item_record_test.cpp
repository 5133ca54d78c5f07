// The item record is written by two paths that share most of its layout: the clipboard's 382-byte
// record and the problem file's 75-byte header with its text. Both keep the bytes they wrote before
// they shared their routines: the digests below were taken from the two paths as they stood apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagram_records.h"
#include "diagram/diagram_clipboard.h"
#include "files/diagram_section.h"

namespace qor::diagram {
namespace {

std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Items that set every field the records carry to a value of its own. The variable numbers name no
// variable, so that no name is copied with them.
std::vector<TDiagramItem> Items() {
  TDiagramItem text;
  text.Kind = DiagramText;
  text.Value = -1.25L;
  text.Bounds = TPackedRect{11, 12, 13, 14};
  text.SavedBounds = TPackedRect{-15, 16, -17, 18};
  text.ColorIndex = 19;
  text.FontSize = 20;
  text.FontIndex = 21;
  text.FontStyle = 7;
  text.FormatEntries = 22;
  text.Opaque = 0;
  text.Framed = 1;
  text.Movable = 0;
  text.ShowUnits = 0;
  text.ShowName = 1;
  text.Orientation = 1;
  text.NameWidth = 23;
  text.UnitsWidth = 24;
  text.Angle = 25;
  text.Level = 3;
  text.Reserved63 = 26;
  text.Hidden = 1;
  text.Selected = 1;
  text.Text = "Pump \xE9 inlet";
  text.TextColor = 0x123456;
  text.FillColor = 0xABCDEF;

  TDiagramItem input;
  input.Kind = DiagramInput;
  input.VarIndex = 30001;
  input.HasDropDown = true;
  input.DropDown.Entries = {"water", "R134a//T=300"};
  input.DropDown.Chosen = 1;
  input.Value = 2.5L;
  input.Bounds = TPackedRect{30, 40, 130, 60};
  input.Text = "R134a//T=300";

  TDiagramItem output;
  output.Kind = DiagramOutput;
  output.VarIndex = 30002;
  output.Level = -2;  // no level of a window: the file keeps no colours for it
  output.Text = std::string(300, 'y');
  output.TextColor = 0x010203;
  output.FillColor = 0x040506;
  return {text, input, output};
}

TEST(DiagramItemRecord, BothPathsWriteTheBytesTheyWroteBefore) {
  const std::vector<TDiagramItem> items = Items();
  const std::int32_t widths[] = {0, 77, 5};
  std::vector<std::uint64_t> clip;
  for (std::size_t k = 0; k < items.size(); ++k) clip.push_back(Digest(EncodeItemRecord(items[k], widths[k])));
  const TDiagram saved = DiagramModel();
  DiagramModel() = TDiagram{};
  DiagramModel().TextItems = items;
  TProblemFileWriter w;
  w.FileName = "pump.qor";
  WriteDiagramSection(w);
  DiagramModel() = saved;
  const std::vector<std::uint64_t> expectedClip = {6721522810753411564ull, 3015568424234272396ull, 365492893044713557ull};
  EXPECT_EQ(clip, expectedClip);
  EXPECT_EQ(Digest(w.Out.Bytes()), 16885801032461446303ull);
}

}  // namespace
}  // namespace qor::diagram
