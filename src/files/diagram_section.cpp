/*
 * Saves and loads the diagram part of a problem file: pictures, text items, hot areas with their
 * child windows, buttons and drawing objects. Writing walks the diagram model and puts out counted
 * lists of fixed-size records followed by their text; reading takes the same records in the same
 * order through one reader class that sorts them by marker and kind. A hot area record must come
 * before the records of its child window, because the reader attaches these to the latest hot area
 * or finds them by level. The file version decides which fields and layouts are expected. A failed
 * read clears the whole diagram model. Drop-down lists of older files are completed in a separate
 * step, once the string list can be looked up.
 */
#include "files/diagram_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <sstream>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "files/readers/rtf_reader.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "files/diagram_item_record.h"
#include "files/plot_section.h"

namespace qor {

namespace {

// File versions at which the diagram's stored form changed.
constexpr double ItemsFrom = 4.06999;
// From this version a record's text starts with a count byte; below it the text ends at the first
// zero byte.
constexpr double CountedTextFrom = 4.202;
[[maybe_unused]] constexpr double LeadingCalculateFrom = 4.81;
// From this version the drop-down strings follow their item as records. Below it the item's text
// holds numbers into the string list, which FillOldDropDowns resolves.
constexpr double DropDownEntriesFrom = 4.815;
constexpr double ToolBarsFrom = 4.884;
constexpr double SingleArrowFrom = 5.014;
constexpr double HotAreaOwnerFrom = 5.032;
constexpr double ItemColorsFrom = 5.15;
// Decides two layouts at once: the size of a drawing object record, and whether a child picture
// follows its record or lies in a file of its own.
constexpr double LongObjectsFrom = 5.5;
constexpr double NavigationPlacesFrom = 6.082;
constexpr double BackslashTextFrom = 6.088;
// Group member lists come after 6.12: the read version is the header's plus 0.0001, so a 6.12 file has none.
constexpr double GroupListsFrom = 6.121;

// Record markers (offset 61 of the item header).
constexpr std::int16_t HotAreaMarker = -1, ChildPictureMarker = -2, NavigationMarker = -3;
// Kinds of the button records (offset 0).
constexpr std::uint8_t CalculateKind = 3, PlotKind = 4, SaveKind = 5, HelpKind = 6, LinkKind = 7, LoadKind = 8,
                       PrintKind = 9;

using THeader = std::array<std::uint8_t, DiagramItemHeaderBytes>;

bool FileExists(const std::string& path) {
  // The error code form makes a failed lookup count as "no such file" instead of throwing.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}
// The folder of a path with its separator ("" for a bare name).
std::string FolderWithSeparator(const std::string& path) {
  // Either separator counts, whichever comes last: "dir/pump.qor" gives "dir/".
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

TPackedRect Packed(const TIntRect& r) { return RectToPackedRect(r); }

// Two strings share one record text with byte 1 between them. Split cuts at the first such byte,
// so the first string must not contain it.
std::string Joined(const std::string& a, const std::string& b) { return a + '\x01' + b; }
void Split(const std::string& text, std::string& a, std::string& b) {
  const std::size_t at = text.find('\x01');
  // Without a separator b keeps what it held, so a caller that needs it empty must clear it first.
  if (at == std::string::npos) {
    a = text;
    return;
  }
  a = text.substr(0, at);
  b = text.substr(at + 1);
}

// ---- Writing -----------------------------------------------------------------------------------

// One record: the header with the text length filled in, then the text as a string.
void PutRecord(TByteWriter& out, THeader& h, std::string text) {
  // The count byte can hold 255 at most, so longer text is cut. The length at offset 73 must agree
  // with the bytes that follow: "abc" stores 3 there, then the byte 3 and the three letters, and
  // the reader takes length + 1 = 4 bytes.
  if (text.size() > 255) text.resize(255);
  PutI16(h.data(), 73, static_cast<std::int16_t>(text.size()));
  out.Raw(h.data(), h.size());
  out.U8(static_cast<std::uint8_t>(text.size()));
  out.Raw(text.data(), text.size());
}

// In a save that purges variables the number comes from the variable's SaveScratch[0], which must
// be filled before the items are written. A number that finds no variable is stored as 0.
// Otherwise the number goes out unchanged.
std::int16_t StoredVariableNumber(const TProblemFileWriter& w, std::int16_t n) {
  if (!w.PurgeVars || MainModule == nullptr || n <= 0) return n;
  const TVariableInfo* v = MainModule->Variable(n);
  return v != nullptr ? v->SaveScratch[0] : 0;
}

// Puts out one record for the item and one for each drop-down entry. StoredItemCount and
// CountDropDownStrings must count the same way, or the reader loses its place.
void WriteItem(TProblemFileWriter& w, const TDiagramItem& item) {
  std::string text = item.HasDropDown ? std::string("1") : item.Text;
  std::int16_t fileIndex = item.EntryFileIndex;
  // A positive index names a file in the string list. While that file exists its name takes the
  // place of the text; if it is gone the index is stored as 0, so the reader does not take the
  // text for a file name.
  if (fileIndex > 0) {
    const std::string file = GetStringValue(fileIndex);
    if (FileExists(file))
      text = file;
    else
      fileIndex = 0;
  }
  TItemHeaderFields fields;
  fields.VarNumber = StoredVariableNumber(w, item.VarIndex);
  fields.DropDownCount = item.HasDropDown ? static_cast<std::int16_t>(item.DropDown.Entries.size()) : 0;
  fields.FileIndex = fileIndex;
  // an element of no window keeps no colours
  fields.Span = item.Level >= 0 ? TItemHeaderSpan::Colours : TItemHeaderSpan::Unused;
  THeader h{};
  PutItemHeader(h.data(), item, fields);
  PutRecord(w.Out, h, text);
  if (!item.HasDropDown) return;
  // Each entry is a copy, so cutting it to 255 bytes leaves the diagram itself unchanged.
  for (std::string entry : item.DropDown.Entries) {
    if (entry.size() > 255) entry.resize(255);
    THeader s{};
    PutI16(s.data(), 19, DropDownStringMarker);
    PutI16(s.data(), 27, DropDownStringMarker);
    s[67] = 1;
    // The length includes the spare byte: "ab" stores 3 here, then the byte 2, two letters and a
    // zero. These are the length + 1 = 4 bytes that Header takes, and the count byte keeps the
    // zero out of the text.
    PutI16(s.data(), 73, static_cast<std::int16_t>(entry.size() + 1));
    w.Out.Raw(s.data(), s.size());
    w.Out.U8(static_cast<std::uint8_t>(entry.size()));
    w.Out.Raw(entry.data(), entry.size());
    w.Out.U8(0);  // the spare byte
  }
}

// Serves the main window at level 0 and the child windows at their hot area's number. The reader
// finds the window by the level at offset 61.
void WriteCalculate(TProblemFileWriter& w, const TDiagramWindowState& s, std::int16_t level) {
  THeader h{};
  std::uint8_t* p = h.data();
  p[0] = CalculateKind;
  PutI16(p, 1, s.CalcCommand);
  PutI16(p, 3, s.CalcTableNumber);
  PutRect(p, 19, s.Calculate.Bounds);
  PutRect(p, 27, s.ToolBar);
  p[50] = s.ToolBarVisible ? 1 : 0;
  p[51] = s.Calculate.NoPicture ? 1 : 0;
  PutI16(p, 61, level);
  p[67] = s.Calculate.Hidden ? 1 : 0;
  // The sense is reversed in the file: 1 means the confirmation is not skipped, and the reader
  // tests for 0.
  p[68] = s.CalcSkipConfirm ? 0 : 1;
  PutRecord(w.Out, h, s.Calculate.Caption);
}

// Offset 61 stays 0 from the zeroed header. The reader needs that, as it takes these two buttons
// only with a marker of 0.
void WriteSaveOrLoad(TProblemFileWriter& w, const TFixedButton& b, std::uint8_t kind) {
  THeader h{};
  h[0] = kind;
  PutRect(h.data(), 19, b.Bounds);
  h[67] = b.Hidden ? 1 : 0;
  PutRecord(w.Out, h, b.Caption);
}

void WriteHelp(TProblemFileWriter& w, const TDiagramWindowState& s, std::int16_t level) {
  THeader h{};
  h[0] = HelpKind;
  PutRect(h.data(), 19, s.Help.Bounds);
  h[49] = s.Help.NoPicture ? 1 : 0;
  PutI16(h.data(), 61, level);
  h[67] = s.Help.Hidden ? 1 : 0;
  // Caption and file name share the 255 bytes of one record text, so a long caption leaves less
  // room for the name.
  PutRecord(w.Out, h, Joined(s.Help.Caption, s.HelpFileName));
}

void PutChildToolBar(std::uint8_t* p, const THotAreaInfo& a) {
  PutI16(p, 1, static_cast<std::int16_t>(a.OwnerLevel));
  PutI16(p, 3, -1);
  p[50] = a.Child.ToolBarVisible ? 1 : 0;
  PutI16(p, 55, a.Child.ToolBar.Left);
  PutI16(p, 57, a.Child.ToolBar.Top);
}

// A missing picture is a single zero. Otherwise a nonzero number leads the block, and PictureBlock
// tests no more of it than that it is not zero. The order of the fields must match there.
void WritePictureBlock(TByteWriter& out, const TDiagramPicture& pic) {
  if (!pic.Present) {
    out.I32(0);
    return;
  }
  out.I32(16);
  out.I16(pic.MappingMode);
  out.I16(pic.XExtent);
  out.I16(pic.YExtent);
  out.I16(0);
  out.I32(static_cast<std::int32_t>(pic.Bits.size()));
  out.Raw(pic.Bits.data(), pic.Bits.size());
}

// Writes three records, or four with a picture, and the section's item count relies on that. The
// hot area's own record must be first, because the reader makes it the current one for the
// navigation and picture records after it.
void WriteHotArea(TProblemFileWriter& w, const THotAreaInfo& a, std::int16_t level) {
  THeader h{};
  PutChildToolBar(h.data(), a);
  PutRect(h.data(), 19, Packed(a.Area));
  PutI16(h.data(), 27, a.ChildLeft);
  PutI16(h.data(), 29, a.ChildTop);
  PutI16(h.data(), 31, a.ChildWidth);
  PutI16(h.data(), 33, a.ChildHeight);
  PutI16(h.data(), 61, HotAreaMarker);
  h[68] = a.Enabled ? 1 : 0;
  PutRecord(w.Out, h, a.Name);

  THeader n{};
  PutChildToolBar(n.data(), a);
  // Both button places travel in this record. Offsets 39 to 45 of the hot area record stay zero,
  // which the reader takes as "leave the default place".
  PutRect(n.data(), 19, a.Child.GotoMain.Bounds);
  PutRect(n.data(), 27, a.Child.UpLevel.Bounds);
  PutI16(n.data(), 61, NavigationMarker);
  PutRecord(w.Out, n, Joined(a.Child.GotoMain.Caption, a.Child.UpLevel.Caption));

  const TDiagramPicture& pic = a.Child.Picture;
  if (pic.Present) {
    THeader q{};
    PutChildToolBar(q.data(), a);
    PutRect(q.data(), 19, a.Child.GotoMain.Bounds);
    PutI16(q.data(), 27, pic.OriginX);
    PutI16(q.data(), 29, pic.OriginY);
    PutI16(q.data(), 31, pic.XExtent);
    PutI16(q.data(), 33, pic.YExtent);
    PutI32(q.data(), 35, pic.MappingMode);
    PutI16(q.data(), 61, ChildPictureMarker);
    // The same name goes into the record and, in the older form, to the separate file, since the
    // reader finds that file by the record's text.
    const std::string name = ChildPictureFileName(w.FileName, level);
    PutRecord(w.Out, q, name);
    // The block must follow its record at once: the reader takes it from the stream before it
    // looks at the next record.
    if (!w.OldForm) {
      WritePictureBlock(w.Out, pic);
    } else {
      // The older form keeps the picture block in a file of its own beside the problem file.
      TByteWriter file;
      WritePictureBlock(file, pic);
      std::ofstream f(FolderWithSeparator(w.FileName) + name, std::ios::binary | std::ios::trunc);
      f.write(file.Bytes().data(), static_cast<std::streamsize>(file.Size()));
    }
  }
  WriteCalculate(w, a.Child, level);
}

void WriteButton(TProblemFileWriter& w, const TDiagramButtonRecord& b) {
  THeader h{};
  std::uint8_t* p = h.data();
  std::string text = b.Caption;
  switch (b.Type) {
    case PlotAccessButton:
      p[0] = PlotKind;
      PutI16(p, 1, b.PlotNumber);
      break;
    case LinkButton:
      p[0] = LinkKind;
      PutI16(p, 1, b.LinkKind);
      text = Joined(b.Caption, b.Target);
      break;
    case PrintButton:
      p[0] = PrintKind;
      break;
  }
  // The window level goes to offset 3, not 61. Offset 61 must stay 0, or the reader drops the
  // button.
  PutI16(p, 3, b.Level);
  PutRect(p, 19, b.Bounds);
  PutI16(p, 47, b.Picture);
  p[50] = b.Visible ? 1 : 0;
  p[51] = 1;
  PutRecord(w.Out, h, text);
}

std::int32_t CountDropDownStrings(const TDiagram& d) {
  std::int32_t n = 0;
  for (const TDiagramItem& i : d.TextItems)
    if (i.HasDropDown) n += static_cast<std::int32_t>(i.DropDown.Entries.size());
  return n;
}

// An item with three drop-down entries takes four records; one without a list takes one.
std::size_t StoredItemCount(const TDiagramItem& i) { return 1 + (i.HasDropDown ? i.DropDown.Entries.size() : 0); }

// Kind 3 is followed by its picture bytes and kind 5 by its rich text, both led by a length. Other
// kinds add nothing. ObjectList must read a stream for the same two kinds.
void WriteStreams(TProblemFileWriter& w, const TDiagramObject& o) {
  if (o.Object.Kind == 3) {
    w.Out.I32(static_cast<std::int32_t>(o.Object.Picture.size()));
    w.Out.Raw(o.Object.Picture.data(), o.Object.Picture.size());
  } else if (o.Object.Kind == 5) {
    w.Out.I32(static_cast<std::int32_t>(o.RichText.size()));
    w.Out.Raw(o.RichText.data(), o.RichText.size());
  }
}

// One object list: the objects, then (when there are items, in a group) a group marker and the items.
// The count covers the marker and the drop-down string records of the items.
void WriteObjectList(TProblemFileWriter& w, const std::vector<TDiagramObject>& objects,
                     const std::vector<TDiagramItem>& items, std::int16_t level) {
  const bool old = w.OldForm;
  const std::size_t bytes = old ? PlotObjectShortBytes : PlotObjectBytes;
  // Two objects and one item with three drop-down entries give 2 + 1 marker + 4 = 7. Members of
  // nested groups are left out, because their list carries its own count.
  std::size_t n = objects.size();
  if (!items.empty()) {
    n += 1;
    for (const TDiagramItem& i : items) n += StoredItemCount(i);
  }
  if (!w.Count16(n, "the Diagram", "drawing objects")) return;
  std::uint8_t image[PlotObjectBytes];
  for (const TDiagramObject& o : objects) {
    // The group flag is set on a copy, so that saving does not alter the object in the model.
    TObjectItem record = o.Object;
    // The older form keeps no member lists.
    record.Reserved103 = (o.IsGroup && !old) ? 1 : 0;
    // The image is built at full length in both forms; the older form writes just its first
    // PlotObjectShortBytes bytes.
    PutObjectRecord(record, image);
    w.Out.Raw(image, bytes);
    // The member list stands between the object's record and its streams, and the reader expects
    // it there.
    if (record.Reserved103 != 0) WriteObjectList(w, o.Members, o.MemberItems, o.Object.Level);
    WriteStreams(w, o);
  }
  if (items.empty()) return;
  // A kind 4 record tells the reader that the rest of this list is items, so no object may follow
  // it.
  TObjectItem marker;
  marker.Kind = 4;
  marker.Level = level;
  PutObjectRecord(marker, image);
  w.Out.Raw(image, bytes);
  for (const TDiagramItem& i : items) WriteItem(w, i);
}

// ---- Reading -----------------------------------------------------------------------------------

std::uint32_t ColorValue(TRgb c) {
  // Red is the lowest byte: red 1, green 2 and blue 3 give 0x030201.
  return static_cast<std::uint32_t>(c.Red) | static_cast<std::uint32_t>(c.Green) << 8 |
         static_cast<std::uint32_t>(c.Blue) << 16;
}

// Nesting of group member lists deeper than this is taken as a damaged file.
constexpr int MaxGroupDepth = 64;

// Reads the diagram's records from one stream into one diagram. Both are held by reference and
// must outlive the reader. A method returning false means short or damaged data and reading must
// stop there; a well-formed record that is merely unknown or out of place is passed over with
// true.
class TDiagramReader {
 public:
  TDiagramReader(TProblemFileReader& r, TDiagram& d) : r_(r), d_(d) {}

  bool PictureBlock(TDiagramPicture& pic) {
    std::int32_t header = 0;
    if (!r_.In.I32(header)) return false;
    // No picture is a valid block, and pic stays as the caller made it.
    if (header == 0) return true;
    std::int16_t spare = 0;
    std::int32_t length = 0;
    if (!r_.In.I16(pic.MappingMode) || !r_.In.I16(pic.XExtent) || !r_.In.I16(pic.YExtent) || !r_.In.I16(spare) ||
        !r_.In.I32(length))
      return false;
    // Must be tested before the conversion to an unsigned size, where a negative length would
    // become a huge one.
    if (length < 0) return false;
    const std::uint8_t* bits = r_.In.Take(static_cast<std::size_t>(length));
    if (bits == nullptr) return false;
    pic.Bits.assign(reinterpret_cast<const char*>(bits), static_cast<std::size_t>(length));
    pic.Present = true;
    return true;
  }

  // One record of the item section (or of a group's items); remaining counts the records still due and
  // drops with every record taken, drop-down strings included.
  bool Record(std::int32_t& remaining, bool groupMember, std::vector<TDiagramItem>& items) {
    THeader h{};
    std::string text;
    // The header and its text are taken before the record is sorted, so a record dropped below
    // still leaves the stream at the next one.
    if (!Header(remaining, h, text)) return false;
    const std::uint8_t* p = h.data();
    const std::int16_t marker = GetI16(p, 61);
    const std::uint8_t kind = p[0];
    // For items offset 61 is a window level, hence not negative; negative values there are record
    // markers. The kind then separates items from buttons.
    if (marker >= 0 && kind <= DiagramOutput) return Item(remaining, h, std::move(text), groupMember, items);
    if (groupMember) return true;  // only items belong to a group
    if (marker == HotAreaMarker && kind == 0) return HotArea(h, text);
    if (marker == ChildPictureMarker && kind == 0) return ChildPicture(h, text);
    if (marker == NavigationMarker && kind == 0) {
      // A navigation record with no hot area before it has no window to belong to and is ignored.
      if (THotAreaInfo* a = Current()) {
        a->Child.GotoMain.Bounds = GetRect(p, 19);
        a->Child.UpLevel.Bounds = GetRect(p, 27);
        // Without a separator both captions keep their defaults.
        if (text.find('\x01') != std::string::npos) Split(text, a->Child.GotoMain.Caption, a->Child.UpLevel.Caption);
      }
      return true;
    }
    if (marker < 0) return true;  // unknown marker: dropped
    switch (kind) {
      case CalculateKind:
        // A child window exists once its hot area has been read. A level that finds no window
        // makes the record go unused.
        if (TDiagramWindowState* win = DiagramWindowOfLevel(d_, marker)) Calculate(h, text, *win);
        return true;
      case SaveKind:
      case LoadKind:
        if (marker == 0) {
          TFixedButton& b = kind == SaveKind ? d_.Save : d_.Load;
          b.Hidden = p[67] != 0;
          b.Bounds = GetRect(p, 19);
          b.Caption = text;
        }
        return true;
      case HelpKind:
        if (TDiagramWindowState* win = DiagramWindowOfLevel(d_, marker)) {
          win->Help.Hidden = p[67] != 0;
          win->Help.Bounds = GetRect(p, 19);
          win->Help.NoPicture = p[49] != 0;
          // Split leaves the name alone when there is no separator, so an old name has to be
          // cleared first.
          win->HelpFileName.clear();
          Split(text, win->Help.Caption, win->HelpFileName);
        }
        return true;
      case PlotKind:
      case LinkKind:
      case PrintKind:
        if (marker == 0) Button(h, text);
        return true;
      default:
        return true;
    }
  }

  bool ObjectList(std::vector<TDiagramObject>& objects, std::vector<TDiagramItem>& items, int depth) {
    // The method calls itself for every nested group, so the depth limit keeps a damaged file from
    // exhausting the stack.
    if (depth > MaxGroupDepth) return false;
    const bool shortForm = r_.Below(LongObjectsFrom);
    const std::size_t bytes = shortForm ? PlotObjectShortBytes : PlotObjectBytes;
    const bool groups = r_.From(GroupListsFrom);
    std::int16_t n = 0;
    if (!r_.In.I16(n) || n < 0) return false;
    std::array<std::uint8_t, PlotObjectBytes> image{};
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* p = r_.In.Take(bytes);
      if (p == nullptr) return false;
      // A short record fills just the front of the image. Zeroing it first keeps the tail of it
      // defined.
      image.fill(0);
      std::memcpy(image.data(), p, bytes);
      TDiagramObject o;
      GetObjectRecord(image.data(), o.Object);
      // The picture bytes come from the stream after the record, and an object is read as unlocked
      // whatever its record says.
      o.Object.Picture.clear();
      o.Object.Locked = 0;
      if (o.Object.Kind == 0 && r_.Below(SingleArrowFrom)) {
        o.Object.ArrowSize = 3;
        o.Object.SingleHead = 1;
      }
      // A short record gets fixed values here, whatever the image gave; the scale in particular
      // has to be 1.
      if (shortForm) {
        o.Object.Reserved75.fill(0);
        o.Object.Transparent = 0;
        o.Object.Reserved79.fill(0);
        o.Object.Scale = 1.0f;
        o.Object.Reserved103 = 0;
      }
      // Kind 4 marks the items of a group; files older than the groups have no such object, and one read
      // from them would come back from the next save as a group marker taking the rest of its list.
      if (o.Object.Kind == 4 && !groups) return false;
      if (o.Object.Kind == 4) {
        // The rest of the list: the group's items.
        std::int32_t remaining = n - i - 1;
        // With a count of 7 and the marker at index 2, 7 - 2 - 1 = 4 records are left. One item
        // with three drop-down entries uses up all four in a single call, which is why Record
        // lowers the count itself.
        while (remaining > 0)
          if (!Record(remaining, true, items)) return false;
        return true;
      }
      // The flag means a member list only in files that have such lists. In earlier ones it is
      // ignored, since no list follows to be read.
      if (o.Object.Reserved103 != 0 && groups) {
        o.IsGroup = true;
        if (!ObjectList(o.Members, o.MemberItems, depth + 1)) return false;
      }
      // IsGroup carries this from now on, and WriteObjectList sets the stored flag again from it.
      o.Object.Reserved103 = 0;
      if (o.Object.Kind == 3 && !Stream(o.Object.Picture)) return false;
      if (o.Object.Kind == 5) {
        if (!Stream(o.RichText)) return false;
        // Older files keep the box's text as RTF; the box keeps HTML. A damaged RTF text is kept as it
        // was read (the box says it cannot show it) so that saving the file loses nothing.
        std::string html;
        if (IsRtfText(o.RichText) && RtfToHtml(o.RichText, html)) o.RichText = std::move(html);
      }
      objects.push_back(std::move(o));
    }
    return true;
  }

 private:
  bool Header(std::int32_t& remaining, THeader& h, std::string& text) {
    // A drop-down count that asks for more records than the list holds ends here as a failure.
    if (remaining <= 0) return false;
    --remaining;
    const std::uint8_t* p = r_.In.Take(h.size());
    if (p == nullptr) return false;
    std::memcpy(h.data(), p, h.size());
    const std::int16_t length = GetI16(h.data(), 73);
    if (length < 0) return false;
    // The extra byte is the count in front of newer text and leaves room for the closing zero in
    // older text.
    const std::uint8_t* t = r_.In.Take(static_cast<std::size_t>(length) + 1);
    if (t == nullptr) return false;
    if (r_.Below(CountedTextFrom)) {
      // Text without a zero byte runs to the end of the bytes taken, never beyond.
      const std::uint8_t* end = std::find(t, t + length + 1, std::uint8_t{0});
      text.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(end - t));
    } else {
      // The smaller of the two lengths wins: a count byte of 200 in a record of length 5 gives 5
      // characters.
      const std::size_t n = std::min<std::size_t>(t[0], static_cast<std::size_t>(length));
      text.assign(reinterpret_cast<const char*>(t + 1), n);
    }
    return true;
  }

  bool Stream(std::string& bytes) {
    std::int32_t length = 0;
    if (!r_.In.I32(length) || length < 0) return false;
    const std::uint8_t* p = r_.In.Take(static_cast<std::size_t>(length));
    if (p == nullptr) return false;
    bytes.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
    return true;
  }

  // Gives null until the first hot area has been read, so callers must test the result. The
  // pointer should not be kept while hot areas are being added, as the vector may move them.
  THotAreaInfo* Current() {
    if (current_ < 1 || current_ > static_cast<std::int32_t>(d_.HotAreas.size())) return nullptr;
    return &d_.HotAreas[static_cast<std::size_t>(current_ - 1)];
  }

  bool Item(std::int32_t& remaining, const THeader& h, std::string text, bool groupMember,
            std::vector<TDiagramItem>& items) {
    const std::uint8_t* p = h.data();
    TDiagramItem item;
    const bool colours = r_.From(ItemColorsFrom);
    GetItemHeader(p, item, colours ? TItemHeaderSpan::Colours : TItemHeaderSpan::Unused);
    // The stored flag is overridden: an item read from a file can be moved.
    item.Movable = 1;
    if (!colours) {
      item.FillColor = 0xFFFFFF;
      // Files without colours give a white background and take the text colour from the colour
      // index, so this has to come after the header is read.
      item.TextColor = ColorValue(RGBColorOfIndex(item.ColorIndex));
    }
    const std::int16_t fileIndex = GetI16(p, 69);
    // The stored number only shows that the text is a file name. The name is put into the present
    // string list and gets its index there; a file that no longer exists gives 0.
    if (fileIndex > 0) item.EntryFileIndex = FileExists(text) ? static_cast<std::int16_t>(StoreStringValue(text)) : 0;
    if (item.HasDropDown && r_.From(DropDownEntriesFrom)) {
      const std::int16_t count = GetI16(p, 65);
      // Each drop-down string is itself one of the records still due, so the count can't exceed
      // them.
      if (count < 0 || count > remaining) return false;
      for (std::int16_t k = 0; k < count; ++k) {
        THeader s{};
        std::string entry;
        if (!Header(remaining, s, entry)) return false;
        // Text after "//" in an entry is statements, and just that part has its separators
        // converted. In "Low//x=1" the "Low//" stays as it is and "x=1" is converted.
        const std::size_t cut = entry.find("//");
        if (cut != std::string::npos) {
          std::string statements = entry.substr(cut + 2);
          ConvertSeparators(statements);
          entry = entry.substr(0, cut + 2) + statements;
        }
        item.DropDown.Entries.push_back(std::move(entry));
      }
      const auto entries = static_cast<std::int16_t>(item.DropDown.Entries.size());
      // With three entries 0 to 2 are valid; any other number falls back to the first entry, which
      // keeps the lookup below in range.
      if (item.DropDown.Chosen < 0 || item.DropDown.Chosen >= entries) item.DropDown.Chosen = 0;
      // The record keeps "1" in place of the text: the chosen entry is the text.
      if (entries > 0) text = item.DropDown.Entries[static_cast<std::size_t>(item.DropDown.Chosen)];
    }
    if (item.Kind == DiagramText && r_.Below(BackslashTextFrom)) {
      // Older text marks a break with a backslash and an n, here reduced to the backslash. The
      // search goes on behind it, so a second n that follows is kept and not taken for another
      // mark.
      for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\\");
    }
    item.Text = std::move(text);
    // The stored right and bottom edges are dropped; left and top keep the item's place.
    item.Bounds.Right = UnmeasuredEdge;
    item.Bounds.Bottom = UnmeasuredEdge;
    if (item.Kind == DiagramInput && !item.HasDropDown && MainModule != nullptr) {
      if (TVariableInfo* v = MainModule->Variable(item.VarIndex)) {
        // For a string variable the value is an index into the string list. The text is stored
        // anew to get an index valid now, and item and variable must share it.
        if (v->IsString != 0) {
          item.Value = static_cast<Extended>(StoreStringValue(item.Text));
          v->Value = item.Value;
        } else if (item.Value != NoValue && std::isfinite(static_cast<double>(item.Value))) {
          // the box shows the input saved with it (the variable may hold another run's value, or its
          // guess), in the variable's display format; the next calculation takes it
          item.Text = FormatNumber(v->Format, item.Value);
        }
      }
    }
    items.push_back(std::move(item));
    (void)groupMember;
    return true;
  }

  bool HotArea(const THeader& h, const std::string& text) {
    const std::uint8_t* p = h.data();
    THotAreaInfo a;
    a.Name = text;
    a.Area = PackedRectToRect(GetRect(p, 19));
    a.Enabled = p[68] != 0;
    a.ChildLeft = GetI16(p, 27);
    a.ChildTop = GetI16(p, 29);
    a.ChildWidth = GetI16(p, 31);
    a.ChildHeight = GetI16(p, 33);
    // Older files have no tool bar fields: the bar is placed at 15, 15 and hidden.
    if (r_.From(ToolBarsFrom)) {
      a.Child.ToolBar.Left = GetI16(p, 55);
      a.Child.ToolBar.Top = GetI16(p, 57);
      a.Child.ToolBarVisible = p[50] != 0 && !DistributableMode;
    } else {
      a.Child.ToolBar.Left = 15;
      a.Child.ToolBar.Top = 15;
      a.Child.ToolBarVisible = false;
    }
    a.OwnerLevel = r_.From(HotAreaOwnerFrom) ? GetI16(p, 1) : 0;
    if (r_.From(NavigationPlacesFrom)) {
      SetPlace(a.Child.GotoMain.Bounds, GetI16(p, 39), GetI16(p, 41));
      SetPlace(a.Child.UpLevel.Bounds, GetI16(p, 43), GetI16(p, 45));
    }
    d_.HotAreas.push_back(std::move(a));
    // Counts from 1, so it equals the level of the new child window, and 0 is free to mean that
    // there is none yet.
    current_ = static_cast<std::int32_t>(d_.HotAreas.size());
    return true;
  }

  // A stored place (0, 0) keeps the button at its default place.
  static void SetPlace(TPackedRect& r, std::int16_t left, std::int16_t top) {
    if (left == 0 && top == 0) return;
    // Shifts the whole rectangle and keeps its size: a left edge of 10 with a stored 40 moves both
    // sides by 30.
    OffsetPackedRect(r, left - r.Left, top - r.Top);
  }

  bool ChildPicture(const THeader& h, const std::string& text) {
    const std::uint8_t* p = h.data();
    TDiagramPicture pic;
    pic.OriginX = GetI16(p, 27);
    pic.OriginY = GetI16(p, 29);
    if (r_.From(LongObjectsFrom)) {
      // The block is read before the hot area is looked up, so the stream moves past it even when
      // no hot area takes the picture.
      if (!PictureBlock(pic)) return false;
    } else {
      const std::string path = FolderWithSeparator(r_.FileName) + text;
      // Only a regular file is read: a record naming a folder or a device has no picture file.
      std::string bytes;
      if (ReadFileText(path, bytes) == 0) {
        // A second reader over the file's bytes lets PictureBlock do the work without moving the
        // main stream. The scratch diagram is there because the constructor needs one.
        TProblemFileReader file;
        file.In = TByteReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        TDiagram scratch;
        TDiagramReader sub(file, scratch);
        // A separate picture file that cannot be read leaves the window without its picture; the
        // message names the file.
        if (!sub.PictureBlock(pic)) {
          file.FileName = path;
          file.Truncated();
          return r_.Fail(file.Failure);
        }
      }
    }
    if (THotAreaInfo* a = Current()) {
      const std::int16_t ox = pic.OriginX, oy = pic.OriginY;
      a->Child.Picture = std::move(pic);
      a->Child.Picture.OriginX = ox;
      a->Child.Picture.OriginY = oy;
    }
    return true;
  }

  void Calculate(const THeader& h, const std::string& text, TDiagramWindowState& win) {
    const std::uint8_t* p = h.data();
    // A stored length above 255 gives an empty caption, even though Header has read some text.
    win.Calculate.Caption = GetI16(p, 73) > 255 ? std::string() : text;
    win.CalcCommand = GetI16(p, 1);
    win.CalcTableNumber = GetI16(p, 3);
    win.Calculate.Bounds = GetRect(p, 19);
    win.Calculate.Hidden = p[67] != 0;
    win.CalcSkipConfirm = p[68] == 0;
    win.Calculate.NoPicture = p[51] != 0;
    // For older files the tool bar keeps what was set when the window was made: by HotArea for a
    // child, by ReadDiagramSection for the main window.
    if (r_.From(ToolBarsFrom)) {
      win.ToolBar = GetRect(p, 27);
      win.ToolBarVisible = p[50] != 0 && !DistributableMode;
    }
  }

  void Button(const THeader& h, const std::string& text) {
    const std::uint8_t* p = h.data();
    TDiagramButtonRecord b;
    b.Level = GetI16(p, 3);
    // Level 0 is the main window and 1 upwards the hot areas read so far, so these must come
    // before the buttons. With two hot areas a level of 3 becomes 0.
    if (b.Level < 0 || b.Level > static_cast<std::int32_t>(d_.HotAreas.size())) b.Level = 0;
    b.Bounds = GetRect(p, 19);
    b.Visible = p[50] != 0;
    b.Picture = GetI16(p, 47);
    b.Caption = text;
    switch (p[0]) {
      case PlotKind:
        b.Type = PlotAccessButton;
        b.PlotNumber = GetI16(p, 1);
        break;
      case LinkKind:
        b.Type = LinkButton;
        b.LinkKind = GetI16(p, 1);
        // Replaces the caption set above with the part before the separator. Without one the whole
        // text is the caption and the target stays empty.
        Split(text, b.Caption, b.Target);
        break;
      default:
        b.Type = PrintButton;
        break;
    }
    d_.Buttons.push_back(std::move(b));
  }

  TProblemFileReader& r_;
  TDiagram& d_;
  std::int32_t current_ = 0;
};

}  // namespace

// The name is in capitals, without folder, and cut at the first ".QOR" in any case: "dir/pump.qor"
// at level 2 gives "PUMP_2.WMF". WriteHotArea uses it for both the record and the file.
std::string ChildPictureFileName(const std::string& problemFile, std::int32_t level) {
  const std::size_t slash = problemFile.find_last_of("/\\");
  std::string base = UpperAscii(slash == std::string::npos ? problemFile : problemFile.substr(slash + 1));
  const std::size_t cut = base.find(".QOR");
  if (cut != std::string::npos) base.resize(cut);
  return base + "_" + std::to_string(level) + ".WMF";
}

}  // namespace qor

namespace qor {

void WriteDiagramSection(TProblemFileWriter& w) {
  const TDiagram& d = DiagramModel();
  WritePictureBlock(w.Out, d.Main.Picture);
  std::size_t pictures = 0;
  for (const THotAreaInfo& a : d.HotAreas)
    if (a.Child.Picture.Present) ++pictures;
  // Must equal the records written below. The 3 are calculate, save and load; a hot area adds hot
  // area, navigation and calculate records, a picture record if present, and a help record. Two
  // plain items, one hot area with a picture and one button give 3 + 2 + 0 + 3 + 1 + 1 + 1 + 1 =
  // 12.
  const std::size_t n = 3 + d.TextItems.size() + static_cast<std::size_t>(CountDropDownStrings(d)) +
                        3 * d.HotAreas.size() + pictures + d.Buttons.size() + 1 + d.HotAreas.size();
  if (!w.Count16(n, "the Diagram", "items")) return;
  WriteCalculate(w, d.Main, 0);
  WriteSaveOrLoad(w, d.Save, SaveKind);
  WriteSaveOrLoad(w, d.Load, LoadKind);
  for (const TDiagramItem& i : d.TextItems) WriteItem(w, i);
  // Levels start at 1 because 0 is the main window. Hot areas go out before buttons and child help
  // records, which refer to them by level.
  for (std::size_t k = 0; k < d.HotAreas.size(); ++k) WriteHotArea(w, d.HotAreas[k], static_cast<std::int16_t>(k + 1));
  for (const TDiagramButtonRecord& b : d.Buttons) WriteButton(w, b);
  WriteHelp(w, d.Main, 0);
  for (std::size_t k = 0; k < d.HotAreas.size(); ++k) WriteHelp(w, d.HotAreas[k].Child, static_cast<std::int16_t>(k + 1));
}

// Reads into a diagram of its own and replaces the model only after the last record. On failure
// the model is cleared, so no half-read diagram remains.
bool ReadDiagramSection(TProblemFileReader& r) {
  TDiagram d;
  d.Main.ToolBar.Left = 15;
  d.Main.ToolBar.Top = 15;
  d.Main.ToolBarVisible = false;
  TDiagramReader reader(r, d);
  bool ok = reader.PictureBlock(d.Main.Picture);
  // Files older than this hold the picture alone, with no item count to read.
  if (ok && r.From(ItemsFrom)) {
    std::int16_t n = 0;
    ok = r.In.I16(n) && n >= 0;
    std::int32_t remaining = n;
    while (ok && remaining > 0) ok = reader.Record(remaining, false, d.TextItems);
  }
  if (!ok) {
    ClearDiagram();
    return r.Truncated();
  }
  if (DistributableMode) d.Main.ToolBarVisible = false;
  // Drawing objects are read by ReadDiagramObjects, not here. Those already in the model are
  // carried over, or replacing the model would drop them.
  d.ObjectItems = std::move(DiagramModel().ObjectItems);
  DiagramModel() = std::move(d);
  return true;
}

// The top list passes no items, so it gets no group marker; the window's own items are written by
// WriteDiagramSection.
void WriteDiagramObjects(TProblemFileWriter& w) { WriteObjectList(w, DiagramModel().ObjectItems, {}, 0); }

// Adds to the diagram already in the model, so it has to run after ReadDiagramSection if stray
// items are to survive. The objects are stored only when the whole list was read.
bool ReadDiagramObjects(TProblemFileReader& r) {
  TDiagram& d = DiagramModel();
  d.ObjectItems.clear();
  std::vector<TDiagramObject> objects;
  std::vector<TDiagramItem> strayItems;
  TDiagramReader reader(r, d);
  if (!reader.ObjectList(objects, strayItems, 0)) {
    ClearDiagram();
    return r.Truncated();
  }
  // A group marker in the top list would hand items to no group: they join the window's items.
  for (TDiagramItem& i : strayItems) d.TextItems.push_back(std::move(i));
  d.ObjectItems = std::move(objects);
  return true;
}

// FillOldDropDowns counts from the start of the string list, so older strings must be gone before
// the file's own are added. The list is left alone when no item has a drop-down.
void PrepareOldDropDowns(const TProblemFileReader& r) {
  if (!r.Below(DropDownEntriesFrom)) return;
  const TDiagram& d = DiagramModel();
  if (std::any_of(d.TextItems.begin(), d.TextItems.end(), [](const TDiagramItem& i) { return i.HasDropDown; }))
    StringValues.clear();
}

// Turns the numbers in an old item's text into entries: "3 5" takes the third and the fifth
// string. It needs the diagram's items and the string list in place. A bad number clears the
// diagram and fails the read.
bool FillOldDropDowns(TProblemFileReader& r) {
  if (!r.Below(DropDownEntriesFrom)) return true;
  for (TDiagramItem& item : DiagramModel().TextItems) {
    if (!item.HasDropDown) continue;
    std::istringstream words(item.Text);
    std::string word;
    item.DropDown.Entries.clear();
    while (words >> word) {
      bool ok = false;
      const Extended v = ParseReal(word, ok);
      // Accepts just whole numbers from 1 to the size of the list. Writing the range test as a
      // negation also turns away a value that is not a number, which would pass a plain "less
      // than" test.
      if (!ok || !(v >= 1 && v <= static_cast<Extended>(StringValues.size())) || v != std::floor(v)) {
        ClearDiagram();
        return r.Truncated();
      }
      item.DropDown.Entries.push_back(StringValues[static_cast<std::size_t>(v) - 1]);
    }
    const auto entries = static_cast<std::int16_t>(item.DropDown.Entries.size());
    if (item.DropDown.Chosen < 0 || item.DropDown.Chosen >= entries) item.DropDown.Chosen = 0;
    if (entries > 0) {
      item.Text = item.DropDown.Entries[static_cast<std::size_t>(item.DropDown.Chosen)];
      // The value must be the index of the text now shown, since the text just changed from a list
      // of numbers to the chosen entry.
      item.Value = static_cast<Extended>(StoreStringValue(item.Text));
    }
  }
  return true;
}

}  // namespace qor
