// The diagram records: the text, input and output items of every diagram window, their drawing
// objects (shared with the plots, with group members and rich-text boxes added), the hot areas that
// open child diagram windows, the plot, link and print buttons, and the state of each diagram window
// that the problem file keeps (background picture, fixed buttons, tool bar). The main Diagram window
// owns one set of lists for the whole tree of windows; an element belongs to the window whose level it
// carries (0 the main window, n the child window of the n-th hot area).
//
// The problem file stores byte images of these records (files/diagram_section.cpp reads and writes them
// field by field); the compiler takes the input items as known values; the window in diagram/ lays them
// out and draws them. Fields marked reserved have no meaning here and are kept so that a record read
// from a file writes back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display_helpers.h"
#include "core/extended.h"
#include "core/plot_records.h"

namespace qor {

// Stored sizes: the item header a problem file keeps, and the whole item record of the clipboard.
inline constexpr std::size_t DiagramItemHeaderBytes = 75, DiagramItemBytes = 382;
// The edges of an item whose extent is still to be measured.
inline constexpr std::int16_t UnmeasuredEdge = 9999;
// Height in pixels of the fixed buttons of a diagram window.
inline constexpr std::int16_t DiagramButtonHeight = 25;
// Left edge of a stored drop-down string record.
inline constexpr std::int16_t DropDownStringMarker = -100;

enum TDiagramItemKind : std::uint8_t { DiagramText = 0, DiagramInput = 1, DiagramOutput = 2 };

// The choices of an input that takes its value from a list (each entry may carry statements after "//").
struct TDropDownList {
  std::vector<std::string> Entries;
  std::int16_t Chosen = 0;  // 0-based
  friend bool operator==(const TDropDownList&, const TDropDownList&) = default;
};

// One text, input field or output field.
struct TDiagramItem {
  std::uint8_t Kind = DiagramText;
  std::int16_t VarIndex = 0;  // 1-based number in the main program's variables (inputs, outputs)
  bool HasDropDown = false;
  TDropDownList DropDown;
  Extended Value = 0;  // for a string variable the 1-based index of its text in StringValues
  TPackedRect Bounds{25, 50, UnmeasuredEdge, UnmeasuredEdge};
  TPackedRect SavedBounds{25, 50, UnmeasuredEdge, UnmeasuredEdge};
  std::int16_t ColorIndex = 0;
  std::int16_t FontSize = 12;
  std::int16_t FontIndex = 0;
  std::int16_t FontStyle = 0;      // 1 bold, 2 italic, 4 underline, summed
  std::int16_t FormatEntries = 0;  // drop-down entries drawn formatted
  std::uint8_t Opaque = 1, Framed = 0, Movable = 1, ShowUnits = 1, ShowName = 1;
  std::uint8_t Orientation = 0;  // 0 horizontal, 1 vertical
  std::int16_t NameWidth = 0, UnitsWidth = 0;
  std::int16_t Angle = 0;
  std::int16_t Level = 0;
  std::int16_t Reserved63 = 0;
  std::uint8_t Hidden = 0, Selected = 0;
  std::int16_t EntryFileIndex = 0;  // StringValues index of the file of allowed strings; 0 typed in
  std::string Text;                 // string[255]
  std::uint32_t TextColor = 0x000000, FillColor = 0xFFFFFF;
  friend bool operator==(const TDiagramItem&, const TDiagramItem&) = default;
};

// One drawing object of a diagram. A group is a picture-kind object with members: its objects, then
// (when it holds items) the items.
struct TDiagramObject {
  TObjectItem Object;  // Object.Picture holds the picture stream of a picture
  bool IsGroup = false;
  std::vector<TDiagramObject> Members;
  std::vector<TDiagramItem> MemberItems;
  std::string RichText;  // the rich-text stream of a rich-text box (kind 5)
  friend bool operator==(const TDiagramObject&, const TDiagramObject&) = default;
};

// A Windows metafile picture kept as its bits, with the mapping mode and extents that place it.
struct TDiagramPicture {
  bool Present = false;
  std::int16_t MappingMode = 8, XExtent = 0, YExtent = 0;
  std::string Bits;
  std::int16_t OriginX = 0, OriginY = 0;  // pixel origin in diagram coordinates
  friend bool operator==(const TDiagramPicture&, const TDiagramPicture&) = default;
};

// A fixed button of a diagram window (Calculate, Save, Load, Help, and the two navigation buttons).
struct TFixedButton {
  std::string Caption;
  TPackedRect Bounds{};
  bool Hidden = true;
  bool NoPicture = false;
  friend bool operator==(const TFixedButton&, const TFixedButton&) = default;
};

// What the Calculate button runs.
enum TCalculateCommand : std::int16_t { CalcSolve = 0, CalcSolveTable = 1, CalcMinMax = 2, CalcMinMaxTable = 3 };

// The state of one diagram window that the problem file keeps.
struct TDiagramWindowState {
  TFixedButton Calculate{"Calculate", {}, true, false};
  std::int16_t CalcCommand = CalcSolve;
  std::int16_t CalcTableNumber = 0;  // 0 all tables
  bool CalcSkipConfirm = false;
  TFixedButton Help{"Help", {}, true, false};
  std::string HelpFileName;
  TFixedButton GotoMain{"Main", {}, true, false};  // back to the main window (child windows)
  TFixedButton UpLevel{"Up", {}, true, false};     // up one level (child windows)
  TPackedRect ToolBar{325, 15, 0, 0};
  bool ToolBarVisible = false;
  TDiagramPicture Picture;
  friend bool operator==(const TDiagramWindowState&, const TDiagramWindowState&) = default;
};

// A hot area: a rectangle of a window that opens a child diagram window.
struct THotAreaInfo {
  std::string Name;  // string[255]; the child window's caption
  TIntRect Area{};
  bool Enabled = true;
  bool PrintSelected = false;
  std::int32_t OwnerLevel = 0;
  std::int16_t ChildLeft = 0, ChildTop = 0, ChildWidth = 400, ChildHeight = 200;
  TDiagramWindowState Child;
  friend bool operator==(const THotAreaInfo&, const THotAreaInfo&) = default;
};

// A plot-access, file-link or print button.
enum TDiagramButtonType : std::uint8_t { PlotAccessButton = 0, LinkButton = 1, PrintButton = 2 };
struct TDiagramButtonRecord {
  TDiagramButtonType Type = PlotAccessButton;
  std::int16_t Level = 0;
  std::string Caption;
  TPackedRect Bounds{};
  bool Visible = true;
  std::int16_t PlotNumber = 0;  // plot-access
  std::int16_t LinkKind = 0;    // link
  std::string Target;           // link
  std::int16_t Picture = 0;     // plot-access and print: 1 shows the picture; link: picture number (0 none)
  friend bool operator==(const TDiagramButtonRecord&, const TDiagramButtonRecord&) = default;
};

// The whole diagram: the lists of the main window for every window of the tree.
struct TDiagram {
  std::vector<TDiagramItem> TextItems;
  std::vector<TDiagramObject> ObjectItems;
  std::vector<THotAreaInfo> HotAreas;
  std::vector<TDiagramButtonRecord> Buttons;
  TDiagramWindowState Main;
  TFixedButton Save{"Save", {}, true, false};
  TFixedButton Load{"Load", {}, true, false};
  friend bool operator==(const TDiagram&, const TDiagram&) = default;
};

// The diagram of the problem.
TDiagram& DiagramModel();
// Empties the diagram (New, Open, reset).
void ClearDiagram();

// The window state of a level (0 main, n the child of hot area n); nullptr for another level.
TDiagramWindowState* DiagramWindowOfLevel(TDiagram& d, std::int32_t level);
// True when the diagram holds an input item (any level).
bool DiagramHasInput(const TDiagram& d);
// True when the diagram holds an input or output item.
bool DiagramHasInputOrOutput(const TDiagram& d);
// Items of kind 1.
std::int32_t DiagramInputCount(const TDiagram& d);

// Reads the text typed for an input item back into the item and its variable (the main program's
// variable VarIndex). A string variable takes the text (stored in StringValues; the index becomes the
// item's value and the variable's guess). A number must parse (blanks removed, "INF" and "-INF"
// accepted) and lie within the variable's limits (the limits themselves accepted): then the item's
// value, the variable's value and the item's text (the value in the variable's display format) are set.
// Returns 0 when the text was taken; else the message id (437 not a number, 438 outside the limits,
// which also clears SolutionCurrent) with MessageParams filled, and nothing is changed. An item whose
// variable does not exist is left as it is (0).
std::int32_t ReadBackInput(TDiagramItem& item, const std::string& typed);
// The text an input shows for its variable: a string variable's text, a number in its display format
// (NotSetText for a variable without a value); empty when the variable does not exist. While the
// Diagram's outputs show values kept over a table run, a number input shows its own value, the one those
// outputs came from.
std::string InputTextOfVariable(const TDiagramItem& item);

// Deletes hot area n (1-based): the items, objects and buttons of level n, and every level above n
// lowered by one in items, objects, buttons and hot areas. False when n is out of range.
bool DeleteHotArea(TDiagram& d, std::int32_t n);

}  // namespace qor
