/*
 * Builds Windows and enhanced metafiles byte by byte, plays them through PlayMetafile and checks
 * what was drawn. The canvas turns each call into a line of text, so a whole picture is compared
 * as a list of strings in drawing order. TBytes writes the fields; TWmf and TEmf put the header
 * first, add records through Rec and close the picture with End. The two sample pictures serve
 * both the drawing tests and the test that cuts them short. The remaining tests feed in damaged
 * records and packed bitmaps of several depths.
 */
#include "files/readers/metafile_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace qor {
namespace {

// Records every call as a line of text, coordinates rounded to whole pixels.
class TRecordingCanvas final : public TMetafileCanvas {
 public:
  // Kept in drawing order; the tests compare the whole list, so an extra, missing or swapped call
  // fails too.
  std::vector<std::string> Calls;

  void Polyline(const std::vector<TMetaPoint>& points, const TMetaPen& pen) override {
    Calls.push_back("polyline" + Points(points) + PenText(pen));
  }
  void Polygons(const std::vector<std::vector<TMetaPoint>>& polygons, const TMetaPen& pen, const TMetaBrush& brush,
                bool winding) override {
    std::string s = winding ? "polygons winding" : "polygons";
    // Points puts a space before each point and substr(1) drops the first one, which needs a
    // polygon of at least one point.
    for (const auto& p : polygons) s += " [" + Points(p).substr(1) + "]";
    Calls.push_back(s + PenText(pen) + BrushText(brush));
  }
  void Rectangle(const TMetaRect& r, double rx, double ry, const TMetaPen& pen, const TMetaBrush& brush) override {
    // Only rx decides whether the corners are reported as round; ry is printed along with it.
    Calls.push_back("rectangle " + Rect(r) + (rx > 0 ? " round " + N(rx) + "," + N(ry) : "") + PenText(pen) + BrushText(brush));
  }
  void Ellipse(const TMetaRect& r, const TMetaPen& pen, const TMetaBrush& brush) override {
    Calls.push_back("ellipse " + Rect(r) + PenText(pen) + BrushText(brush));
  }
  void Text(const TMetaText& t) override {
    std::string text;
    // Characters from 128 up are written as their decimal code, so 0xE9 becomes U+233 and the
    // expected strings stay plain ASCII.
    for (const char16_t c : t.Text) text += c < 128 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(static_cast<int>(c));
    Calls.push_back("text " + N(t.Origin.X) + "," + N(t.Origin.Y) + " \"" + text + "\" " + t.Font.Face + " h" + N(t.Font.Height) +
                    " w" + std::to_string(t.Font.Weight) + (t.Font.Italic ? " italic" : "") + " angle" + N(t.Font.Angle) +
                    " " + Hex(t.Color) + " align" + std::to_string(t.Align) + (t.Opaque ? " opaque" : ""));
  }
  void Image(const TMetaRect& r, std::int32_t w, std::int32_t h, const std::vector<std::uint32_t>& px) override {
    std::string s = "image " + Rect(r) + " " + std::to_string(w) + "x" + std::to_string(h);
    // The top byte of a pixel is masked off, so the expected lines compare colour alone.
    for (const std::uint32_t p : px) s += " " + Hex(p & 0xFFFFFF);
    Calls.push_back(s);
  }

 private:
  // lround rounds halves away from zero, and whole pixels keep tiny floating point differences out
  // of the comparison.
  static std::string N(double v) { return std::to_string(static_cast<long>(std::lround(v))); }
  static std::string Hex(std::uint32_t c) {
    char b[16];
    std::snprintf(b, sizeof b, "%06x", c);
    return b;
  }
  static std::string Points(const std::vector<TMetaPoint>& pts) {
    std::string s;
    for (const TMetaPoint& p : pts) s += " " + N(p.X) + "," + N(p.Y);
    return s;
  }
  static std::string Rect(const TMetaRect& r) { return N(r.Left) + "," + N(r.Top) + "-" + N(r.Right) + "," + N(r.Bottom); }
  static std::string PenText(const TMetaPen& p) {
    // Indexed by the numeric value of the pen style, so the order must follow that enumeration,
    // and a new style needs an entry here.
    static const char* styles[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "nopen"};
    return std::string(" | ") + styles[static_cast<int>(p.Style)] + " w" + N(p.Width) + " " + Hex(p.Color);
  }
  static std::string BrushText(const TMetaBrush& b) {
    switch (b.Style) {
      case TMetaBrushStyle::Solid: return " | fill " + Hex(b.Color);
      case TMetaBrushStyle::Null: return " | nofill";
      case TMetaBrushStyle::Hatched: return " | hatch" + std::to_string(b.Hatch) + " " + Hex(b.Color);
    }
    return {};
  }
};

// Little-endian bytes built field by field.
struct TBytes {
  // A std::string can hold zero bytes, which these records are full of.
  std::string b;
  TBytes& U8(int v) {
    // Keeps the low 8 bits, so wider and negative values can be passed on whole: U16(-20) writes
    // EC FF, the two's complement form.
    b += static_cast<char>(v & 0xFF);
    return *this;
  }
  TBytes& U16(int v) { return U8(v).U8(v >> 8); }
  TBytes& U32(std::uint32_t v) { return U16(static_cast<int>(v & 0xFFFF)).U16(static_cast<int>(v >> 16)); }
  // A literal with zero bytes inside must be passed with its length, as in std::string("Arial\0",
  // 6), or it would end at the first zero.
  TBytes& Raw(const std::string& s) {
    b += s;
    return *this;
  }
};

// A Windows metafile: the header, then records of 16-bit words.
struct TWmf {
  TBytes out;
  // The placeable part takes 22 bytes and comes before the 18-byte standard header. The file size,
  // the longest record and the checksum stay 0, and the tests still expect such a picture to play
  // to its end.
  explicit TWmf(bool placeable = false) {
    if (placeable) {
      // Key, handle, bounding box 0,0-960,480 at 1440 units an inch, reserved, checksum.
      out.U32(0x9AC6CDD7u).U16(0).U16(0).U16(0).U16(960).U16(480).U16(1440).U32(0).U16(0);
    }
    out.U16(1).U16(9).U16(0x0300).U32(0).U16(4).U32(0).U16(0);
  }
  TWmf& Rec(int function, std::initializer_list<int> words, const std::string& tail = {}) {
    // A record's length counts 16-bit words and includes its own 6 bytes of length and function.
    // Two parameters make 6 + 4 = 10 bytes, so 5 words. An odd length is rounded up and the byte
    // it gains is written as a zero, which keeps the next record on a word boundary.
    const std::size_t bytes = 6 + words.size() * 2 + tail.size();
    out.U32(static_cast<std::uint32_t>((bytes + 1) / 2)).U16(function);
    for (const int w : words) out.U16(w);
    out.Raw(tail);
    if (bytes % 2 != 0) out.U8(0);
    return *this;
  }
  // Appends the end record, function 0 with a length of 3 words, so it is to be called once, after
  // the last record.
  std::string End() { return Rec(0, {}).out.b; }
};

// A 2 x 2 bitmap, 24 bits, bottom row first: red, green / blue, white on top.
std::string Dib2x2() {
  TBytes d;
  // A 40-byte header, then two rows of 8 bytes: two pixels of 3 bytes and 2 bytes of padding up to
  // a multiple of four. Pixels are stored blue, green, red, so 0, 0, 255 is red. The whole is 56
  // bytes.
  d.U32(40).U32(2).U32(2).U16(1).U16(24).U32(0).U32(16).U32(0).U32(0).U32(0).U32(0);
  d.U8(0).U8(0).U8(255).U8(0).U8(255).U8(0).U16(0);        // bottom: red, green
  d.U8(255).U8(0).U8(0).U8(255).U8(255).U8(255).U16(0);    // top: blue, white
  return d.b;
}

std::string SampleWmf() {
  TWmf w;
  // Most parameters run backwards, y before x and bottom before left: {30, 50, 10, 10} is the
  // rectangle 10,10-50,30. The point lists of the polyline and the polygon run x, y. A new object
  // takes the lowest free slot, so the pen is 0, the brush 1 and the font 2; the dashed pen gets 0
  // again only because the red one was deleted first.
  w.Rec(0x0103, {8})                 // anisotropic
      .Rec(0x020B, {0, 0})           // window origin
      .Rec(0x020C, {100, 200})       // window extent 200 x 100
      .Rec(0x02FA, {0, 2, 0, 0x00FF, 0})  // pen: solid, width 2, red
      .Rec(0x012D, {0})
      .Rec(0x02FC, {0, 0x0000, 0x00FF, 0})  // brush: solid blue
      .Rec(0x012D, {1})
      .Rec(0x041B, {30, 50, 10, 10})  // rectangle 10,10-50,30
      .Rec(0x0418, {90, 190, 60, 150})  // ellipse 150,60-190,90
      .Rec(0x0214, {0, 0})
      .Rec(0x0213, {100, 200})
      .Rec(0x0626, {1, 2, 3})  // an escape: not drawn
      .Rec(0x0325, {3, 0, 0, 10, 5, 20, 0})
      .Rec(0x0324, {3, 100, 0, 110, 10, 90, 10})
      .Rec(0x02FB, {static_cast<std::uint16_t>(-20), 0, 900, 0, 700, 0x0001, 0, 0, 0}, std::string("Arial\0", 6))
      .Rec(0x012D, {2})
      .Rec(0x0209, {0x8000, 0})  // text colour green
      .Rec(0x012E, {24})         // baseline
      .Rec(0x0521, {4}, std::string("Pump") + std::string("\x28\x00\x14\x00", 4))  // at 20,40
      .Rec(0x01F0, {0})                                     // delete the red pen
      .Rec(0x02FA, {1, 0, 0, 0x0000, 0})                    // a dashed black pen takes its place
      .Rec(0x012D, {0})
      .Rec(0x061C, {6, 8, 50, 100, 40, 60})  // rounded rectangle 60,40-100,50
      .Rec(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 40, 70, 120}, Dib2x2());  // at 120,70, 40 x 20
  return w.End();
}

TEST(MetafileReader, PlaysAWindowsMetafileIntoItsRectangle) {
  const std::string wmf = SampleWmf();
  ASSERT_EQ(MetafileKindOf(wmf), TMetafileKind::Windows);
  TRecordingCanvas canvas;
  // The 200 x 100 window fills a 400 x 200 rectangle at 10,20, so x becomes 10 + 2x and y becomes
  // 20 + 2y: 10,10-50,30 lands on 30,40-110,80. Pen width 2 becomes 4, font height 20 becomes 40,
  // and the escapement of 900 tenths becomes 90 degrees. The corner ellipse, 8 by 6, is halved to
  // radii and doubled by the scale, which gives 8,6 again.
  const TMetafilePlay play = PlayMetafile(wmf, TMetaRect{10, 20, 410, 220}, canvas);
  EXPECT_TRUE(play.Complete) << play.Problem;
  EXPECT_EQ(play.Skipped, 1);  // the escape
  const std::vector<std::string> expected = {
      "rectangle 30,40-110,80 | solid w4 ff0000 | fill 0000ff",
      "ellipse 310,140-390,200 | solid w4 ff0000 | fill 0000ff",
      "polyline 10,20 410,220 | solid w4 ff0000",
      "polyline 10,20 30,30 50,20 | solid w4 ff0000",
      "polygons [210,20 230,40 190,40] | solid w4 ff0000 | fill 0000ff",
      "text 50,100 \"Pump\" Arial h40 w700 italic angle90 008000 align24 opaque",
      "rectangle 130,100-210,120 round 8,6 | dash w0 000000 | fill 0000ff",
      "image 250,160-330,200 2x2 0000ff ffffff ff0000 00ff00",
  };
  EXPECT_EQ(canvas.Calls, expected);
}

TEST(MetafileReader, APlaceableHeaderGivesTheFrameAndTheSize) {
  TWmf w(true);
  // No window records: the header's rectangle 0,0-960,480 is the picture.
  const std::string wmf = w.Rec(0x0213, {480, 960}).End();
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(MetafileSize(wmf, width, height));
  EXPECT_EQ(width, 64);  // 960 units at 1440 an inch, 96 pixels an inch
  EXPECT_EQ(height, 32);
  TRecordingCanvas canvas;
  EXPECT_TRUE(PlayMetafile(wmf, TMetaRect{0, 0, 64, 32}, canvas).Complete);
  ASSERT_EQ(canvas.Calls.size(), 1u);
  // No pen is selected and no move record comes first, so this also fixes the starting state: a
  // solid black pen of width 0 and a current point at 0,0.
  EXPECT_EQ(canvas.Calls[0], "polyline 0,0 64,32 | solid w0 000000");
}

// An enhanced metafile: the 88-byte header, then records of 32-bit fields.
struct TEmf {
  TBytes out;
  std::uint32_t records = 0;
  // Exactly 88 bytes, as its second field says. The frame of 26.45 x 13.22 mm comes to about 100 x
  // 50 pixels on a device with 1024 pixels over 271 mm and 768 over 203 mm.
  TEmf() {
    out.U32(1).U32(88).U32(0).U32(0).U32(99).U32(49);  // bounds 0,0-99,49 (inclusive)
    out.U32(0).U32(0).U32(2645).U32(1322);             // frame in 0.01 mm
    out.U32(0x464D4520u).U32(0x10000).U32(0).U32(0).U16(4).U16(0).U32(0).U32(0).U32(0);
    out.U32(1024).U32(768).U32(271).U32(203);  // device pixels and millimetres
    records = 1;
  }
  TEmf& Rec(std::uint32_t type, std::initializer_list<std::uint32_t> fields, const std::string& tail = {}) {
    // Here the length is in bytes and includes the 8 bytes of type and length. It is rounded up to
    // a multiple of 4 and the gap is filled with zeros: 17 bytes are stored as 20.
    std::size_t bytes = 8 + fields.size() * 4 + tail.size();
    const std::size_t padded = (bytes + 3) / 4 * 4;
    out.U32(type).U32(static_cast<std::uint32_t>(padded));
    for (const std::uint32_t f : fields) out.U32(f);
    out.Raw(tail);
    out.Raw(std::string(padded - bytes, '\0'));
    ++records;
    return *this;
  }
  // The last field of the end record repeats its length: 8 bytes plus three fields of 4 make 20.
  std::string End() { return Rec(14, {0, 0, 20}).out.b; }
};

std::string SampleEmf() {
  TEmf e;
  // A font: height -10, weight 400, escapement 0, face "Times".
  TBytes font;
  font.U32(static_cast<std::uint32_t>(-10)).U32(0).U32(0).U32(0).U32(400).U8(0).U8(1).U8(0).U8(0).U32(0);
  for (const char c : std::string("Times")) font.U16(c);
  // The face name fills a fixed field of 32 two-byte characters; "Times" takes 10 of the 64 bytes,
  // and the zeros after it end the name.
  font.Raw(std::string(64 - 10, '\0'));
  // Text "Hé" at 5,40: the text fields, then the string at offset 76.
  TBytes text;
  // Offset 76 counts from the start of the record: 8 bytes of type and length plus 17 fields of 4.
  // Adding or removing a field in the text record moves the string, so the offset must change with
  // it.
  text.U16('H').U16(0xE9);
  // A 1 x 1 bitmap of 32 bits: its header at offset 80, its pixel at 120.
  TBytes bitmap;
  bitmap.U32(40).U32(1).U32(1).U16(1).U16(32).U32(0).U32(4).U32(0).U32(0).U32(0).U32(0);
  // Stored as 56 34 12 00, that is blue, green, red and an unused byte, which reads back as
  // 123456.
  bitmap.U32(0x00123456);
  // Unlike the Windows records, these give x before y. Objects are numbered by the record that
  // makes them, starting at 1, and a number with the high bit set selects a stock object. Colours
  // hold red in the low byte, so 0x0000FF is red.
  e.Rec(38, {1, 0, 3, 0, 0x00FF00})  // pen 1: solid, width 3, green
      .Rec(37, {1})
      .Rec(43, {10, 10, 30, 20})           // rectangle with the stock white brush
      .Rec(37, {0x80000005u})              // the stock null brush
      .Rec(42, {40, 10, 60, 30})
      .Rec(82, {2}, font.b)
      .Rec(37, {2})
      .Rec(24, {0x0000FF})  // red text
      .Rec(18, {1})         // transparent
      .Rec(84, {0, 0, 0, 0, 1, 0, 0, 5, 40, 2, 76, 0, 0, 0, 0, 0, 0}, text.b)
      .Rec(87, {0, 0, 0, 0, 2}, TBytes().U16(0).U16(0).U16(99).U16(49).b)
      .Rec(81, {0, 0, 0, 0, 70, 30, 0, 0, 1, 1, 80, 40, 120, 4, 0, 0x00CC0020, 10, 10}, bitmap.b)
      .Rec(99, {1, 2, 3});  // a record kind not drawn
  return e.End();
}

TEST(MetafileReader, PlaysAnEnhancedMetafileIntoItsRectangle) {
  const std::string emf = SampleEmf();
  ASSERT_EQ(MetafileKindOf(emf), TMetafileKind::Enhanced);
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(MetafileSize(emf, width, height));
  EXPECT_EQ(width, 100);  // 26.45 mm
  EXPECT_EQ(height, 50);
  TRecordingCanvas canvas;
  // A picture of 100 x 50 into 200 x 100 doubles the coordinates: 10,10-30,20 becomes 20,20-60,40.
  // The polyline ends at 198,98 and not at the corner, because its last point is the inclusive
  // bound 99,49.
  const TMetafilePlay play = PlayMetafile(emf, TMetaRect{0, 0, 200, 100}, canvas);
  EXPECT_TRUE(play.Complete) << play.Problem;
  EXPECT_EQ(play.Skipped, 1);
  const std::vector<std::string> expected = {
      "rectangle 20,20-60,40 | solid w6 00ff00 | fill ffffff",
      "ellipse 80,20-120,60 | solid w6 00ff00 | nofill",
      "text 10,80 \"HU+233\" Times h20 w400 angle0 ff0000 align0",
      "polyline 0,0 198,98 | solid w6 00ff00",
      "image 140,60-160,80 1x1 123456",
  };
  EXPECT_EQ(canvas.Calls, expected);
}

TEST(MetafileReader, APictureCutAtAnyLengthStopsWhereItIsCut) {
  for (const std::string& whole : {SampleWmf(), SampleEmf()}) {
    // Stops one byte short of the whole, so the end record is always damaged or absent and no cut
    // can count as complete.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      TRecordingCanvas canvas;
      const TMetafilePlay play = PlayMetafile(whole.substr(0, n), TMetaRect{0, 0, 100, 100}, canvas);
      EXPECT_FALSE(play.Complete) << n;
      EXPECT_FALSE(play.Problem.empty()) << n;
      std::int32_t w = 0, h = 0;
      // The result is left open, since a cut behind the header may still give a size; the call
      // only has to return on bytes of any length.
      MetafileSize(whole.substr(0, n), w, h);
    }
  }
}

// Two outcomes are kept apart. A record length that can't be followed ends the play with a
// problem, since the next record can't be found. A record with a sound length but contents that
// don't fit is skipped, and the play goes on to the end record.
TEST(MetafileReader, DamagedRecordsAreRefusedAndShortOnesSkipped) {
  struct TCase {
    const char* what;
    std::string bytes;
    bool complete;
    int skipped;
    const char* problem;  // a part of the problem text
  };
  // The contents claim more than their record holds: 50 points where there is room for two, or 100
  // characters, 200 bytes, in a text record of 76. The cut bitmap keeps its 40-byte header and 4
  // of its 16 bytes of pixels.
  const TCase cases[] = {
      {"a record of no length", TWmf().Rec(0x0213, {1, 1}).out.Raw(std::string("\0\0\0\0\x13\x02", 6)).b, false, 0,
       "too short"},
      {"a record longer than the picture", TWmf().out.U32(1000).U16(0x0213).U16(1).U16(1).b, false, 0, "past the end"},
      {"no end record", TWmf().Rec(0x0213, {1, 1}).out.b, false, 0, "without the end record"},
      {"a polyline longer than its record", TWmf().Rec(0x0325, {50, 0, 0, 1, 1}).End(), true, 1, ""},
      {"a selection of an object never made", TWmf().Rec(0x012D, {3}).End(), true, 1, ""},
      {"a text longer than its record", TWmf().Rec(0x0521, {200, 0, 0}).End(), true, 1, ""},
      {"a bitmap whose pixels are missing", TWmf().Rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 2, 2, 0, 0}, Dib2x2().substr(0, 44)).End(),
       true, 1, ""},
      {"an enhanced record of odd length", TEmf().out.U32(54).U32(10).U32(0).b, false, 0, "not that of a record"},
      {"an enhanced text pointing outside its record", TEmf().Rec(84, {0, 0, 0, 0, 1, 0, 0, 0, 0, 100, 8, 0, 0, 0, 0, 0, 0}).End(),
       true, 1, ""},
  };
  for (const TCase& c : cases) {
    TRecordingCanvas canvas;
    const TMetafilePlay play = PlayMetafile(c.bytes, TMetaRect{0, 0, 10, 10}, canvas);
    EXPECT_EQ(play.Complete, c.complete) << c.what;
    if (c.complete) {
      EXPECT_EQ(play.Skipped, c.skipped) << c.what;
    }
    // An empty problem is found in any text, so the cases that play to the end ask nothing of the
    // message.
    EXPECT_NE(play.Problem.find(c.problem), std::string::npos) << c.what << ": " << play.Problem;
  }
  TRecordingCanvas canvas;
  EXPECT_EQ(MetafileKindOf("\x89PNG\r\n\x1a\n0000000000000000"), TMetafileKind::None);
  EXPECT_FALSE(PlayMetafile("not a picture at all", TMetaRect{0, 0, 10, 10}, canvas).Complete);
  // Bytes that are no metafile must be refused before anything is drawn.
  EXPECT_TRUE(canvas.Calls.empty());
}

TEST(MetafileReader, BitmapsOfEveryDepthDecode) {
  struct TCase {
    const char* what;
    std::string dib;
    std::vector<std::uint32_t> pixels;  // top row first, 0xRRGGBB
  };
  // Makes an uncompressed 40-byte bitmap header. A negative height, cast to its two's complement,
  // means the rows are stored top first. With colors at 0 the palette has the full size for its
  // depth, so 2 entries at 1 bit.
  auto header = [](int w, int h, int bits, int colors = 0) {
    TBytes d;
    d.U32(40).U32(static_cast<std::uint32_t>(w)).U32(static_cast<std::uint32_t>(h)).U16(1).U16(bits).U32(0).U32(0).U32(0).U32(0)
        .U32(static_cast<std::uint32_t>(colors)).U32(0);
    return d;
  };
  // Rows are padded to 4 bytes and pixels are taken from the high bits down. In the 1-bit case
  // 0x80 is the bottom row, white then black, and 0x40 the top one, black then white. At 16 bits a
  // full 5-bit channel, 31, must widen to 255.
  const TCase cases[] = {
      // 1 bit, 2 x 2, palette black / white; rows 0b10 and 0b01 bottom up.
      {"1 bit", header(2, 2, 1).U32(0x000000).U32(0xFFFFFF).U32(0x80).U32(0x40).b, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}},
      // 4 bits, 3 x 1, two palette entries (blue, green) used.
      {"4 bits", header(3, 1, 4, 2).U32(0x0000FF).U32(0x00FF00).U8(0x01).U8(0x00).U16(0).b, {0x0000FF, 0x00FF00, 0x0000FF}},
      // 8 bits, 1 x 2, top-down (negative height).
      {"8 bits top-down", header(1, -2, 8, 2).U32(0x112233).U32(0x445566).U8(1).U8(0).U16(0).U8(0).U8(0).U16(0).b,
       {0x445566, 0x112233}},
      // 16 bits, 5-5-5: pure red and pure blue.
      {"16 bits", header(2, 1, 16).U16(0x7C00).U16(0x001F).b, {0xFF0000, 0x0000FF}},
      {"24 bits", Dib2x2(), {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}},
  };
  for (const TCase& c : cases) {
    std::int32_t w = 0, h = 0;
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(DecodePackedDib(reinterpret_cast<const std::uint8_t*>(c.dib.data()), c.dib.size(), w, h, px)) << c.what;
    // Only the colour is compared, whatever the decoder leaves in the top byte.
    for (std::uint32_t& p : px) p &= 0xFFFFFF;
    EXPECT_EQ(px, c.pixels) << c.what;
  }
  // Each has one reason to be refused. The run-length case carries 1100 bytes, enough for a
  // palette of 1024 and its single pixel, so its compression field is what rules it out. The last
  // one is shorter than a header.
  const std::string refused[] = {
      header(2, 2, 24).b,                                    // no pixels
      header(100000, 100000, 24).b + std::string(64, '\0'),  // too many pixels
      header(2, 2, 2).b + std::string(64, '\0'),             // no such depth
      TBytes().U32(40).U32(1).U32(1).U16(1).U16(8).U32(1).U32(0).U32(0).U32(0).U32(0).U32(0).b + std::string(1100, '\0'),  // run-length
      std::string(8, '\0'),
  };
  for (const std::string& d : refused) {
    std::int32_t w = 0, h = 0;
    std::vector<std::uint32_t> px;
    EXPECT_FALSE(DecodePackedDib(reinterpret_cast<const std::uint8_t*>(d.data()), d.size(), w, h, px));
  }
}

}  // namespace
}  // namespace qor
