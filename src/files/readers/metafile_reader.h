// Windows metafile pictures of older problem files (the Windows metafile, with or without its placeable
// header, and the enhanced metafile) played into a rectangle as drawing calls. The reader keeps the
// drawing state the records set (window and viewport origins and extents, mapping mode, pens, brushes,
// fonts, colours, text alignment, the saved states) and hands each shape, text and bitmap to a canvas
// in the coordinates of the rectangle it is played into. Qt-free: the window draws through a QPainter
// canvas, tests record the calls.
//
// Records are read where they lie: every record length is checked against the bytes there and every
// field against its record; a record this reader does not draw is skipped and counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct TMetaPoint {
  double X = 0, Y = 0;
  friend bool operator==(const TMetaPoint&, const TMetaPoint&) = default;
};
struct TMetaRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TMetaRect&, const TMetaRect&) = default;
};

// Colours are 0xRRGGBB.
enum class TMetaPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };
struct TMetaPen {
  TMetaPenStyle Style = TMetaPenStyle::Solid;
  double Width = 0;  // in the rectangle's pixels; 0 the thinnest line
  std::uint32_t Color = 0x000000;
  friend bool operator==(const TMetaPen&, const TMetaPen&) = default;
};

// Hatches: 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal, 4 cross, 5 diagonal cross.
enum class TMetaBrushStyle { Solid, Null, Hatched };
struct TMetaBrush {
  TMetaBrushStyle Style = TMetaBrushStyle::Solid;
  std::int32_t Hatch = 0;
  std::uint32_t Color = 0xFFFFFF;
  friend bool operator==(const TMetaBrush&, const TMetaBrush&) = default;
};

struct TMetaFont {
  std::string Face;     // Windows-1252
  double Height = 16;   // character height in the rectangle's pixels
  std::int32_t Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  double Angle = 0;     // degrees, counter-clockwise
  bool Symbol = false;  // the symbol character set: bytes are glyph numbers of the font
  friend bool operator==(const TMetaFont&, const TMetaFont&) = default;
};

// Text alignment bits of the records.
inline constexpr std::uint32_t MetaAlignRight = 2, MetaAlignCenter = 6, MetaAlignBottom = 8, MetaAlignBaseline = 24;

struct TMetaText {
  TMetaPoint Origin;  // the reference point the alignment refers to
  std::u16string Text;
  TMetaFont Font;
  std::uint32_t Color = 0x000000;
  std::uint32_t Align = 0;  // horizontal: 0 left, MetaAlignRight, MetaAlignCenter; vertical: 0 top,
                            // MetaAlignBottom, MetaAlignBaseline
  bool Opaque = false;      // the text's background is filled with BackColor
  std::uint32_t BackColor = 0xFFFFFF;
};

class TMetafileCanvas {
 public:
  virtual ~TMetafileCanvas() = default;
  virtual void Polyline(const std::vector<TMetaPoint>& points, const TMetaPen& pen) = 0;
  // Closed polygons filled with the brush (winding or alternate rule) and outlined with the pen.
  virtual void Polygons(const std::vector<std::vector<TMetaPoint>>& polygons, const TMetaPen& pen,
                        const TMetaBrush& brush, bool winding) = 0;
  // A rectangle, with rounded corners of radii (rx, ry) when they are above 0.
  virtual void Rectangle(const TMetaRect& rect, double rx, double ry, const TMetaPen& pen, const TMetaBrush& brush) = 0;
  virtual void Ellipse(const TMetaRect& rect, const TMetaPen& pen, const TMetaBrush& brush) = 0;
  virtual void Text(const TMetaText& text) = 0;
  // A bitmap of width x height pixels (0xAARRGGBB, top row first) stretched into the rectangle.
  virtual void Image(const TMetaRect& rect, std::int32_t width, std::int32_t height,
                     const std::vector<std::uint32_t>& pixels) = 0;
};

enum class TMetafileKind { None, Windows, Enhanced };

// The kind of a picture stream: a Windows metafile (with its placeable header or starting at its own
// header) or an enhanced metafile; None for anything else.
TMetafileKind MetafileKindOf(const std::string& bytes);

// The size in screen pixels (96 per inch) that the picture gives itself: the placeable header's
// rectangle, the enhanced header's frame, or a Windows metafile's window extent. False when it gives
// none.
bool MetafileSize(const std::string& bytes, std::int32_t& width, std::int32_t& height);

struct TMetafilePlay {
  bool Complete = false;      // every record up to the end record was read
  std::int32_t Records = 0;   // records read
  std::int32_t Skipped = 0;   // records read but not drawn (kinds this reader does not draw)
  std::string Problem;        // why the play stopped early (Complete false)
};

// Plays the picture into the rectangle. A stream that is no metafile, or whose header does not hold,
// draws nothing. A record that runs past the end of the bytes, or whose length cannot be a record,
// stops the play there: what was drawn before stays drawn and Problem says what stopped it.
TMetafilePlay PlayMetafile(const std::string& bytes, const TMetaRect& target, TMetafileCanvas& canvas);

// A device-independent bitmap (its header, colour table and pixels) decoded to 0xAARRGGBB pixels, top
// row first: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit-field masks. False for
// another form, a header or pixel data shorter than the header says, or more than MaxMetafileImagePixels.
inline constexpr std::int64_t MaxMetafileImagePixels = 25'000'000;
bool DecodeDib(const std::uint8_t* header, std::size_t headerBytes, const std::uint8_t* bits, std::size_t bitsBytes,
               std::int32_t& width, std::int32_t& height, std::vector<std::uint32_t>& pixels);
// The same for a packed bitmap: the header, the colour table and the pixels one after the other.
bool DecodePackedDib(const std::uint8_t* data, std::size_t bytes, std::int32_t& width, std::int32_t& height,
                     std::vector<std::uint32_t>& pixels);

}  // namespace qor
