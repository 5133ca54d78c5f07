/*
 * Plays Windows and enhanced metafiles onto a canvas and unpacks the device-independent bitmaps
 * they carry. PlayMetafile finds the kind, then runs the records twice through one TPlayer: first
 * without a canvas, to find the picture's frame in device units, then with the canvas, to place
 * that frame on the target rectangle. Records change the drawing state, fill or empty object
 * slots, or go through the Emit methods, which measure or draw according to the pass. Points
 * travel from logical to device to target coordinates. MetafileSize reads the size from a header
 * where it can, and otherwise uses the measuring pass alone.
 */
#include "files/readers/metafile_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace qor {

namespace {

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t PlaceableBytes = 22, WindowsHeaderBytes = 18;
constexpr std::uint32_t EnhancedSignature = 0x464D4520u;  // " EMF"
// Objects a Windows metafile may hold at once, and saved drawing states either kind may stack.
constexpr std::size_t MaxObjects = 65535, MaxSavedStates = 1024;
// Points of one shape.
constexpr std::size_t MaxPoints = 1'000'000;

// The characters of Windows-1252 at 0x80 to 0x9F (0: not assigned, kept as the byte).
constexpr std::array<char16_t, 32> HighControls1252 = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The numbers are put together byte by byte, low byte first, so a record may start at an odd
// address and the host's byte order does not matter. None of these readers checks a length: the
// caller must have made sure that the bytes are there.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// A colour value of the records (0x00BBGGRR) as 0xRRGGBB.
std::uint32_t Rgb(std::uint32_t colorRef) {
  // Red and blue change places and green stays: 0x00FF8040 holds blue FF, green 80 and red 40, and
  // comes out as 0x4080FF. The top byte is dropped.
  return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

// The text ends at n bytes or at the first zero byte, whichever comes first. For a symbol font
// every byte stays its own code, since the codes choose glyphs of that font and are not characters
// of Windows-1252. Otherwise only 0x80 to 0x9F need the table: 0x80 becomes 0x20AC, while 0xE9 is
// already the right code.
std::u16string Text1252(const std::uint8_t* p, std::size_t n, bool symbol) {
  std::u16string s;
  s.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint8_t b = p[k];
    if (b == 0) break;
    s += symbol || b < 0x80 || b > 0x9F ? static_cast<char16_t>(b) : HighControls1252[b - 0x80];
  }
  return s;
}

// ---- Bitmaps ---------------------------------------------------------------------------------

int LowestBit(std::uint32_t mask) {
  // An empty mask gives 32, which is no valid shift for a 32-bit value; Channel therefore returns
  // before it gets here with a mask of 0.
  int k = 0;
  while (k < 32 && (mask & (1u << k)) == 0) ++k;
  return k;
}
// Cuts one colour channel out of a pixel and stretches it to 0 to 255, rounding down. With the
// mask 0x7C00 the shift is 10 and the maximum 31, so a stored 31 gives 255 and a stored 16 gives
// 16 * 255 / 31 = 131.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = LowestBit(mask);
  const std::uint32_t max = mask >> shift;
  return max == 0 ? 0 : ((value & mask) >> shift) * 255 / max;
}

}  // namespace

// Decodes a bitmap whose header part (header, masks, colour table) and pixels are given
// separately, into opaque 0xAARRGGBB pixels with the top row first. The picture is built in a
// local vector and handed over at the end, so width, height and pixels keep their old values
// whenever the result is false.
bool DecodeDib(const std::uint8_t* header, std::size_t headerBytes, const std::uint8_t* bits, std::size_t bitsBytes,
               std::int32_t& width, std::int32_t& height, std::vector<std::uint32_t>& pixels) {
  if (header == nullptr || headerBytes < 12) return false;
  const std::uint32_t size = U32(header);
  std::int64_t w = 0, h = 0;
  std::uint32_t bitCount = 0, compression = 0, colorsUsed = 0;
  std::size_t tableEntry = 4;
  // This form has no fields for compression or for the number of colours, so both stay 0: plain
  // pixels and a colour table of full length.
  if (size == 12) {  // the older core header
    w = U16(header + 4);
    h = I16(header + 6);
    bitCount = U16(header + 10);
    // Table entries are three bytes here; the longer headers pad each entry to four.
    tableEntry = 3;
  } else {
    if (size < 40 || headerBytes < size) return false;
    w = I32(header + 4);
    h = I32(header + 8);
    bitCount = U16(header + 14);
    compression = U32(header + 16);
    colorsUsed = U32(header + 32);
  }
  // A negative height says that the rows are stored from the top down. Width and height are held
  // in 64 bits so that neither turning round the lowest 32-bit height nor multiplying the two can
  // overflow before the limit is checked.
  const bool topDown = h < 0;
  if (topDown) h = -h;
  if (w <= 0 || h <= 0 || w * h > MaxMetafileImagePixels) return false;
  std::array<std::uint32_t, 3> masks{};
  std::size_t tableAt = size;
  if (compression == 3 || compression == 6) {  // bit fields
    if (bitCount != 16 && bitCount != 32) return false;
    // A header of 52 bytes or more contains the three masks itself; after a shorter one they
    // follow as 12 extra bytes, which the header part must then include.
    if (size >= 52) {
      masks = {U32(header + 40), U32(header + 44), U32(header + 48)};
    } else {
      if (headerBytes < size + 12) return false;
      masks = {U32(header + size), U32(header + size + 4), U32(header + size + 8)};
      tableAt += 12;
    }
  } else if (compression != 0) {
    return false;  // run-length and embedded JPEG or PNG forms
  } else if (bitCount == 16) {
    // Without masks of its own a 16-bit pixel is five bits each of red, green and blue, with the
    // top bit unused.
    masks = {0x7C00, 0x03E0, 0x001F};
  }
  std::vector<std::uint32_t> table;
  if (bitCount <= 8) {
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return false;
    // A count of 0 stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits. A larger
    // stated count is cut to 256, the most that an 8-bit index can reach.
    const std::size_t n = colorsUsed != 0 ? std::min<std::size_t>(colorsUsed, 256) : std::size_t{1} << bitCount;
    if (headerBytes < tableAt + n * tableEntry) return false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint8_t* e = header + tableAt + k * tableEntry;
      // Entries are stored blue, green, red: the bytes 10 20 30 (hexadecimal) become 0xFF302010.
      table.push_back(0xFF000000u | static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0]);
    }
  } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return false;
  }
  // Each row is padded to a multiple of four bytes. A row of 5 pixels at 24 bits has 120 bits, and
  // (120 + 31) / 32 * 4 gives 16 bytes; 33 pixels at 1 bit take 8 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(w) * bitCount + 31) / 32) * 4;
  // Dividing the bytes by the row length, rather than multiplying row length and height, leaves no
  // product that could overflow. It also makes sure that every row read below lies inside bits.
  if (bits == nullptr || bitsBytes / stride < static_cast<std::size_t>(h)) return false;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
  for (std::int64_t row = 0; row < h; ++row) {
    const std::uint8_t* line = bits + static_cast<std::size_t>(row) * stride;
    // Bottom-up bitmaps are turned over here: with a height of 10, stored row 0 goes to row 9 of
    // the output.
    const std::int64_t y = topDown ? row : h - 1 - row;
    std::uint32_t* dest = out.data() + static_cast<std::size_t>(y * w);
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint32_t argb = 0xFF000000u;
      switch (bitCount) {
        case 1:
        case 4:
        case 8: {
          const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
          const std::uint8_t byte = line[bit / 8];
          // The leftmost pixel sits in the highest bits of its byte. At 4 bits, pixel 0 has bit
          // offset 0 and is shifted down by 4, and pixel 1 has offset 4 and is shifted by 0, so it
          // takes the low half.
          const std::uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
          // A table may be shorter than the indexes allow, since the header can state fewer
          // colours; an index past its end is drawn black.
          argb = index < table.size() ? table[index] : 0xFF000000u;
          break;
        }
        case 16:
        case 32: {
          const std::uint32_t v = bitCount == 16 ? U16(line + x * 2) : U32(line + x * 4);
          // A plain 32-bit pixel already lies in memory as blue, green, red, so its low 24 bits
          // are the colour as wanted. Its fourth byte is ignored and the pixel stays opaque.
          // Pixels of 16 bits, and those with bit fields, go through the masks.
          if (bitCount == 32 && compression == 0)
            argb |= v & 0xFFFFFF;
          else
            argb |= Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
          break;
        }
        case 24: {
          const std::uint8_t* p = line + x * 3;
          argb |= static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
          break;
        }
        default: break;
      }
      dest[x] = argb;
    }
  }
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  pixels = std::move(out);
  return true;
}

// Handles a bitmap stored as one block, in which the pixels follow the header part directly. It
// works out only where that part ends and leaves the decoding, and the checks of size and format,
// to DecodeDib.
bool DecodePackedDib(const std::uint8_t* data, std::size_t bytes, std::int32_t& width, std::int32_t& height,
                     std::vector<std::uint32_t>& pixels) {
  if (bytes < 12) return false;
  const std::uint32_t size = U32(data);
  // Apart from the 12-byte form, a header must have at least 40 bytes and fit in the data; the
  // fields read below, up to byte 35, depend on this.
  if (size != 12 && (size < 40 || size > bytes)) return false;
  // Where the pixels start: after the header, the masks and the colour table.
  std::uint32_t bitCount = 0, compression = 0, colorsUsed = 0;
  std::size_t entry = 4;
  if (size == 12) {
    bitCount = U16(data + 10);
    entry = 3;
  } else {
    bitCount = U16(data + 14);
    compression = U32(data + 16);
    colorsUsed = U32(data + 32);
  }
  std::size_t offset = size;
  if ((compression == 3 || compression == 6) && size < 52) offset += 12;
  // A 40-byte header with 8 bits per pixel and no stated count puts the pixels at 40 + 256 * 4 =
  // 1064. Deeper bitmaps need no table but may still carry one, and it has to be stepped over, or
  // its entries would be read as pixels.
  if (bitCount <= 8 && bitCount > 0)
    offset += (colorsUsed != 0 ? std::min<std::size_t>(colorsUsed, 256) : std::size_t{1} << bitCount) * entry;
  else if (colorsUsed != 0 && colorsUsed <= 256)
    offset += colorsUsed * entry;
  if (offset > bytes) return false;
  return DecodeDib(data, offset, data + offset, bytes - offset, width, height, pixels);
}

namespace {

// ---- Drawing state ---------------------------------------------------------------------------

struct TMapping {
  std::int32_t Mode = 1;  // MM_TEXT
  // The window (W) is in logical units and the viewport (V) in device units; O is the origin and E
  // the extent. The mapping moves the window's origin onto the viewport's and scales by the ratio
  // of the extents.
  double WOx = 0, WOy = 0, WEx = 1, WEy = 1;
  double VOx = 0, VOy = 0, VEx = 1, VEy = 1;
  // These tell an extent set by a record from the default of 1. Without a viewport extent Device
  // does not scale, and without a window extent a Windows metafile's frame has to come from
  // somewhere else.
  bool WindowExtentSet = false, ViewportExtentSet = false;
};

// Style keeps the number from the record, which Pen() translates later; Color has already been
// turned into 0xRRGGBB.
struct TLogPen {
  std::uint32_t Style = 0;
  double Width = 0;  // logical units
  std::uint32_t Color = 0;
};
struct TLogFont {
  double Height = 0;  // logical units; negative: character height, positive: cell height
  // In tenths of a degree, so 900 is a quarter turn.
  double Escapement = 0;
  std::int32_t Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false, Symbol = false;
  std::string Face;
};

enum class TObjectKind { Pen, Brush, Font, Other };
// One slot of the object table. Kind says which of the three tools is filled in; Other marks an
// object that takes a slot but changes nothing when it is selected.
struct TObject {
  TObjectKind Kind = TObjectKind::Other;
  TLogPen Pen;
  TMetaBrush Brush;
  TLogFont Font;
};

// Everything that saving and restoring the state must carry. The selected tools are held as
// copies, not as references to slots, so deleting an object or reusing its slot does not change
// what is selected.
struct TDcState {
  TMapping Map;
  TLogPen Pen;
  TMetaBrush Brush;
  TLogFont Font;
  std::uint32_t TextColor = 0x000000, BackColor = 0xFFFFFF, TextAlign = 0;
  bool Opaque = true;
  bool Winding = false;
  double X = 0, Y = 0;  // current position, logical
};

// Runs the records of one picture. FindFrame must come before Play, because Play needs a frame
// with a width and a height. The state of a single run is reset by Run, while the declared frame
// and the gathered bounds last from the first pass into the second.
class TPlayer {
 public:
  // Only a pointer into bytes is kept, so the string must outlive the player and must not change
  // while it is in use.
  TPlayer(const std::string& bytes, TMetafileKind kind) : data_(reinterpret_cast<const std::uint8_t*>(bytes.data())), size_(bytes.size()), kind_(kind) {}

  // Pass one: finds the frame (device coordinates) that maps onto the target.
  bool FindFrame(TMetaRect& frame) {
    // Without a canvas the Emit methods only gather bounds. A run that stops at a damaged record
    // is no failure here: whatever came before it may already have given a frame.
    canvas_ = nullptr;
    Run();
    if (declared_) {
      // A declared frame goes before the gathered bounds, because it may include margins in which
      // nothing is drawn.
      frame = declaredFrame_;
    } else if (hasBounds_) {
      frame = bounds_;
    } else {
      return false;
    }
    // Play divides by the frame's width and height, so a frame without either is refused.
    return frame.Right != frame.Left && frame.Bottom != frame.Top;
  }

  TMetafilePlay Play(const TMetaRect& frame, const TMetaRect& target, TMetafileCanvas& canvas) {
    canvas_ = &canvas;
    frame_ = frame;
    target_ = target;
    // Device units are scaled separately across and down, so the frame fills the target even when
    // their proportions differ. A frame 200 wide on a target 100 wide gives 0.5.
    sx_ = (target.Right - target.Left) / (frame.Right - frame.Left);
    sy_ = (target.Bottom - target.Top) / (frame.Bottom - frame.Top);
    Run();
    return result_;
  }

  const TMetafilePlay& Result() const { return result_; }

 private:
  // ---- Coordinates ----
  TMetaPoint Device(double x, double y) const {
    // Turns a logical point into device units by the mapping in force at this moment; records may
    // change it between two drawings, so points must be converted when they are emitted.
    const TMapping& m = dc_.Map;
    // An extent of 0 counts as 1, to keep the division defined.
    const double wex = m.WEx != 0 ? m.WEx : 1, wey = m.WEy != 0 ? m.WEy : 1;
    switch (m.Mode) {
      case 7:
      case 8: {
        // With a window extent of 1000 and a viewport extent of 500 the factor is 0.5, so a point
        // 200 units from the window's origin lands 100 from the viewport's. Extents of opposite
        // sign turn the axis round.
        const double fx = m.ViewportExtentSet ? m.VEx / wex : 1, fy = m.ViewportExtentSet ? m.VEy / wey : 1;
        return {(x - m.WOx) * fx + m.VOx, (y - m.WOy) * fy + m.VOy};
      }
      case 2:
      case 3:
      case 4:
      case 5:
      case 6: {
        // Device units per logical unit at 96 to the inch, for modes 2 to 6: 0.1 mm, 0.01 mm, 0.01
        // inch, 0.001 inch and 1/1440 inch. In mode 6, 1440 units make 96.
        static constexpr double PerUnit[] = {96.0 / 254, 96.0 / 2540, 0.96, 0.096, 96.0 / 1440};
        const double s = PerUnit[m.Mode - 2];
        // In these modes y grows upward, while device y grows downward; hence the minus sign.
        return {(x - m.WOx) * s + m.VOx, -(y - m.WOy) * s + m.VOy};
      }
      default: return {x - m.WOx + m.VOx, y - m.WOy + m.VOy};
    }
  }
  // Device units per logical unit (absolute), for widths and heights.
  double ScaleX() const { return std::fabs(Device(1, 0).X - Device(0, 0).X); }
  // The difference of two mapped points cancels both origins, and the absolute value hides a
  // mirrored axis. Code that needs the direction, such as Font(), must compare the points itself.
  double ScaleY() const { return std::fabs(Device(0, 1).Y - Device(0, 0).Y); }

  TMetaPoint Target(const TMetaPoint& d) const {
    return {target_.Left + (d.X - frame_.Left) * sx_, target_.Top + (d.Y - frame_.Top) * sy_};
  }

  // The first drawing fixes a Windows metafile's frame: its window as the mapping then places it, or
  // the placeable header's rectangle.
  void BeforeDrawing() {
    // Runs ahead of each drawing but acts once per pass, so window or viewport records that come
    // later do not move the frame. In the second pass a frame that is already declared stays as it
    // is.
    if (drawn_) return;
    drawn_ = true;
    if (kind_ != TMetafileKind::Windows || declared_) return;
    if (dc_.Map.WindowExtentSet) {
      DeclareLogical(dc_.Map.WOx, dc_.Map.WOy, dc_.Map.WOx + dc_.Map.WEx, dc_.Map.WOy + dc_.Map.WEy);
    } else if (placeable_) {
      DeclareLogical(placeableBox_.Left, placeableBox_.Top, placeableBox_.Right, placeableBox_.Bottom);
    }
  }
  void DeclareLogical(double l, double t, double r, double b) {
    const TMetaPoint a = Device(l, t), c = Device(r, b);
    // The corners may arrive in either order, since extents can be negative and y can point up, so
    // they are sorted. A rectangle without area is not declared, which leaves the frame to the
    // gathered bounds.
    declaredFrame_ = {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
    declared_ = declaredFrame_.Right > declaredFrame_.Left && declaredFrame_.Bottom > declaredFrame_.Top;
  }

  void Grow(const TMetaPoint& d) {
    // The first point starts the box. Starting from zeros would pull the origin into every
    // picture, even one drawn far away from it.
    if (!hasBounds_) {
      bounds_ = {d.X, d.Y, d.X, d.Y};
      hasBounds_ = true;
      return;
    }
    bounds_.Left = std::min(bounds_.Left, d.X);
    bounds_.Top = std::min(bounds_.Top, d.Y);
    bounds_.Right = std::max(bounds_.Right, d.X);
    bounds_.Bottom = std::max(bounds_.Bottom, d.Y);
  }

  // ---- Resolved drawing tools ----
  TMetaPen Pen() const {
    TMetaPen p;
    // Only the low four bits hold the dash pattern; pens of enhanced metafiles put other flags
    // above them. Numbers without a case here are drawn solid.
    switch (dc_.Pen.Style & 0x0F) {
      case 1: p.Style = TMetaPenStyle::Dash; break;
      case 2: p.Style = TMetaPenStyle::Dot; break;
      case 3: p.Style = TMetaPenStyle::DashDot; break;
      case 4: p.Style = TMetaPenStyle::DashDotDot; break;
      case 5: p.Style = TMetaPenStyle::Null; break;
      default: p.Style = TMetaPenStyle::Solid; break;
    }
    p.Width = dc_.Pen.Width * ScaleX() * std::fabs(sx_);
    // A pen of at most one logical unit that would come out thinner than one target unit gets
    // width 0: width 1 at a scale of 0.5 becomes 0. A pen of 3 units at a scale of 0.25 keeps its
    // 0.75.
    if (dc_.Pen.Width <= 1 && p.Width < 1) p.Width = 0;
    p.Color = dc_.Pen.Color;
    return p;
  }
  TMetaFont Font() const {
    TMetaFont f;
    f.Face = dc_.Font.Face;
    // Height 0 asks for a default, taken as 16 device units. It is divided by the scale because
    // the next step multiplies by it again; the lower limit keeps that division defined.
    const double logical = dc_.Font.Height == 0 ? 16 / std::max(ScaleY(), 1e-9) : std::fabs(dc_.Font.Height);
    // A positive height is the cell height: the character height is about 7/8 of it.
    f.Height = logical * ScaleY() * std::fabs(sy_) * (dc_.Font.Height > 0 ? 0.875 : 1.0);
    f.Weight = dc_.Font.Weight;
    f.Italic = dc_.Font.Italic;
    f.Underline = dc_.Font.Underline;
    f.StrikeOut = dc_.Font.StrikeOut;
    f.Symbol = dc_.Font.Symbol;
    // The escapement turns counter-clockwise; a mapping with y up mirrors it.
    const bool yUp = Device(0, 1).Y < Device(0, 0).Y;
    f.Angle = (yUp ? -1 : 1) * dc_.Font.Escapement / 10.0;
    return f;
  }

  // ---- Emitting ----
  void EmitPolyline(const std::vector<TMetaPoint>& logical) {
    // This must come before the measuring branch, since the frame is fixed by the mapping in force
    // at the first drawing.
    BeforeDrawing();
    if (canvas_ == nullptr) {
      for (const TMetaPoint& p : logical) Grow(Device(p.X, p.Y));
      return;
    }
    std::vector<TMetaPoint> pts;
    pts.reserve(logical.size());
    for (const TMetaPoint& p : logical) pts.push_back(Target(Device(p.X, p.Y)));
    canvas_->Polyline(pts, Pen());
  }
  void EmitPolygons(const std::vector<std::vector<TMetaPoint>>& logical) {
    BeforeDrawing();
    if (canvas_ == nullptr) {
      for (const auto& poly : logical)
        for (const TMetaPoint& p : poly) Grow(Device(p.X, p.Y));
      return;
    }
    std::vector<std::vector<TMetaPoint>> polys;
    for (const auto& poly : logical) {
      std::vector<TMetaPoint> pts;
      for (const TMetaPoint& p : poly) pts.push_back(Target(Device(p.X, p.Y)));
      polys.push_back(std::move(pts));
    }
    canvas_->Polygons(polys, Pen(), dc_.Brush, dc_.Winding);
  }
  // Sorts the corners after mapping, so the canvas gets left before right and top before bottom
  // even under a mirrored mapping.
  TMetaRect TargetRect(double l, double t, double r, double b) {
    const TMetaPoint a = Target(Device(l, t)), c = Target(Device(r, b));
    return {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
  }
  void EmitRectangle(double l, double t, double r, double b, double cw, double ch, bool ellipse) {
    BeforeDrawing();
    if (canvas_ == nullptr) {
      Grow(Device(l, t));
      Grow(Device(r, b));
      return;
    }
    const TMetaRect rect = TargetRect(l, t, r, b);
    if (ellipse) {
      canvas_->Ellipse(rect, Pen(), dc_.Brush);
    } else {
      // The records give the full width and height of the corner ellipse, and the canvas gets its
      // half axes: a corner 20 wide at scale 1 has a radius of 10.
      const double rx = cw * ScaleX() * std::fabs(sx_) / 2, ry = ch * ScaleY() * std::fabs(sy_) / 2;
      canvas_->Rectangle(rect, rx, ry, Pen(), dc_.Brush);
    }
  }
  void EmitText(double x, double y, std::u16string text) {
    // Bit 0 of the alignment makes the text ignore the coordinates in its own record. It has done
    // its work here, so the mask 0x1E below passes on only the bits for horizontal and vertical
    // placement.
    if ((dc_.TextAlign & 1) != 0) {  // the text starts at the current position
      x = dc_.X;
      y = dc_.Y;
    }
    BeforeDrawing();
    if (canvas_ == nullptr) {
      // Only the point where the text starts is measured, as no font is at hand in this pass to
      // tell how far the text reaches.
      Grow(Device(x, y));
      return;
    }
    TMetaText t;
    t.Origin = Target(Device(x, y));
    t.Text = std::move(text);
    t.Font = Font();
    t.Color = dc_.TextColor;
    t.Align = dc_.TextAlign & 0x1E;
    t.Opaque = dc_.Opaque;
    t.BackColor = dc_.BackColor;
    canvas_->Text(t);
  }
  void EmitImage(double x, double y, double w, double h, std::int32_t pw, std::int32_t ph, const std::vector<std::uint32_t>& pixels) {
    BeforeDrawing();
    if (canvas_ == nullptr) {
      Grow(Device(x, y));
      Grow(Device(x + w, y + h));
      return;
    }
    canvas_->Image(TargetRect(x, y, x + w, y + h), pw, ph, pixels);
  }
  // A bitmap whose destination has a negative width or height is drawn mirrored: the rectangle is
  // normalised and the pixels flipped.
  void EmitDib(double x, double y, double w, double h, std::int32_t pw, std::int32_t ph, std::vector<std::uint32_t> px) {
    // At x = 100 with a width of -40, the pixels of each row are reversed and the rectangle
    // becomes x = 60 with a width of 40, so it covers the same place.
    if (w < 0) {
      for (std::int32_t r = 0; r < ph; ++r) std::reverse(px.begin() + static_cast<std::ptrdiff_t>(r) * pw, px.begin() + static_cast<std::ptrdiff_t>(r + 1) * pw);
      x += w;
      w = -w;
    }
    if (h < 0) {
      // Swapping runs over half of the rows; going through all of them would swap each pair back.
      // With an odd number the middle row stays where it is.
      for (std::int32_t r = 0; r < ph / 2; ++r)
        std::swap_ranges(px.begin() + static_cast<std::ptrdiff_t>(r) * pw, px.begin() + static_cast<std::ptrdiff_t>(r + 1) * pw,
                         px.begin() + static_cast<std::ptrdiff_t>(ph - 1 - r) * pw);
      y += h;
      h = -h;
    }
    EmitImage(x, y, w, h, pw, ph, px);
  }

  // ---- Objects ----
  std::size_t NewWindowsObject(TObject o) {
    // A new object takes the lowest free slot, as Windows does when it plays the file. Select and
    // delete records name objects by these numbers alone, so another order would pick the wrong
    // tools.
    for (std::size_t k = 0; k < objects_.size(); ++k)
      if (!objects_[k]) {
        objects_[k] = std::move(o);
        return k;
      }
    if (objects_.size() < MaxObjects) objects_.push_back(std::move(o));
    return objects_.size();
  }
  void Select(const TObject& o) {
    switch (o.Kind) {
      case TObjectKind::Pen: dc_.Pen = o.Pen; break;
      case TObjectKind::Brush: dc_.Brush = o.Brush; break;
      case TObjectKind::Font: dc_.Font = o.Font; break;
      case TObjectKind::Other: break;
    }
  }
  // Sets drawn to false for a brush that can only be stood in for; the caller still stores the
  // object, but returns false so that its record counts as skipped.
  static TMetaBrush BrushOf(std::uint32_t style, std::uint32_t colorRef, std::uint32_t hatch, bool& drawn) {
    TMetaBrush b;
    b.Color = Rgb(colorRef);
    drawn = true;
    switch (style) {
      case 0: b.Style = TMetaBrushStyle::Solid; break;
      case 1: b.Style = TMetaBrushStyle::Null; break;
      case 2:
        b.Style = TMetaBrushStyle::Hatched;
        // There are six hatch patterns, 0 to 5; any other number falls back to 0.
        b.Hatch = static_cast<std::int32_t>(hatch <= 5 ? hatch : 0);
        break;
      default:  // pattern brushes: their bitmaps are not read; the shapes are outlined only
        b.Style = TMetaBrushStyle::Null;
        drawn = false;
        break;
    }
    return b;
  }

  void SaveState() {
    if (saved_.size() < MaxSavedStates) saved_.push_back(dc_);
  }
  void RestoreState(std::int32_t n) {
    // Negative: relative to the last saved state; positive: the n-th saved state.
    std::size_t keep = 0;
    if (n < 0) {
      // Widened before the sign is turned, as the lowest 32-bit number has no positive
      // counterpart.
      const std::size_t back = static_cast<std::size_t>(-static_cast<std::int64_t>(n));
      if (back > saved_.size()) return;
      keep = saved_.size() - back;
    } else {
      if (n == 0 || static_cast<std::size_t>(n) > saved_.size()) return;
      keep = static_cast<std::size_t>(n) - 1;
    }
    dc_ = saved_[keep];
    // The restored state and those saved after it are dropped. With three saved, -1 restores the
    // third and keeps two, while 1 restores the first and keeps none. A number that names no saved
    // state changes nothing.
    saved_.resize(keep);
  }

  void Stop(const char* problem) {
    result_.Complete = false;
    result_.Problem = problem;
  }

  void Run() {
    // Both passes have to start from the same state, or the second would draw with tools and
    // mappings left over from the end of the first.
    dc_ = TDcState{};
    saved_.clear();
    objects_.clear();
    enhancedObjects_.clear();
    drawn_ = false;
    result_ = TMetafilePlay{};
    if (kind_ == TMetafileKind::Windows)
      RunWindows();
    else if (kind_ == TMetafileKind::Enhanced)
      RunEnhanced();
  }

  // ---- Windows metafiles ----
  void RunWindows() {
    std::size_t pos = 0;
    if (size_ >= 4 && U32(data_) == PlaceableKey) {
      if (size_ < PlaceableBytes) return Stop("the placeable header is cut off");
      placeable_ = true;
      placeableBox_ = {static_cast<double>(I16(data_ + 6)), static_cast<double>(I16(data_ + 8)),
                       static_cast<double>(I16(data_ + 10)), static_cast<double>(I16(data_ + 12))};
      pos = PlaceableBytes;
    }
    // pos never passes size_, so this unsigned subtraction cannot wrap round; the checks in the
    // loop rely on the same rule.
    if (size_ - pos < WindowsHeaderBytes) return Stop("the metafile header is cut off");
    const std::size_t headerBytes = static_cast<std::size_t>(U16(data_ + pos + 2)) * 2;
    if (headerBytes < WindowsHeaderBytes || headerBytes > size_ - pos) return Stop("the metafile header is damaged");
    // The header says how many objects may exist at once, and that many empty slots are laid out.
    // NewWindowsObject adds more if a picture needs them.
    objects_.resize(std::min<std::size_t>(U16(data_ + pos + 10), MaxObjects));
    pos += headerBytes;
    while (true) {
      if (size_ - pos < 6) return Stop("the records end without the end record");
      const std::uint32_t words = U32(data_ + pos);
      const std::uint16_t function = U16(data_ + pos + 4);
      // Lengths count 16-bit words and include the length and function fields, which already make
      // three. Refusing less also guarantees that each turn of the loop moves forward.
      if (words < 3) return Stop("a record's length is too short for a record");
      // Comparing in words, before doubling, keeps a very large length from overflowing.
      if (words > (size_ - pos) / 2) return Stop("a record runs past the end of the picture");
      const std::size_t bytes = static_cast<std::size_t>(words) * 2;
      ++result_.Records;
      if (function == 0) {
        result_.Complete = true;
        return;
      }
      // The handler gets only the parameters, without the six bytes of length and function. A
      // record it turns down is counted, and playing goes on with the next.
      if (!WindowsRecord(function, data_ + pos + 6, bytes - 6)) ++result_.Skipped;
      pos += bytes;
    }
  }

  // One record; false when it was not drawn (unknown, or too short for its fields).
  bool WindowsRecord(std::uint16_t function, const std::uint8_t* p, std::size_t n) {
    // Reads the k-th 16-bit parameter. When it lies past the record's end the value is 0 and ok
    // becomes false; ok is never set back, so one check after several reads covers them all.
    const auto W = [p, n](std::size_t k, bool& ok) -> std::int16_t {
      if ((k + 1) * 2 > n) {
        ok = false;
        return 0;
      }
      return I16(p + k * 2);
    };
    bool ok = true;
    switch (function) {
      case 0x0103: dc_.Map.Mode = W(0, ok); return ok;
      case 0x0102: dc_.Opaque = W(0, ok) == 2; return ok;
      case 0x0106: dc_.Winding = W(0, ok) == 2; return ok;
      case 0x012E: dc_.TextAlign = static_cast<std::uint16_t>(W(0, ok)); return ok;
      case 0x0201:
      case 0x0209: {
        if (n < 4) return false;
        (function == 0x0201 ? dc_.BackColor : dc_.TextColor) = Rgb(U32(p));
        return true;
      }
      case 0x020B:
      case 0x020C:
      case 0x020D:
      case 0x020E: {
        // Windows metafiles store the parameters of a call in reverse, so y comes before x here,
        // and bottom, right, top, left in the shapes below.
        const double y = W(0, ok), x = W(1, ok);
        if (!ok) return false;
        TMapping& m = dc_.Map;
        if (function == 0x020B) m.WOx = x, m.WOy = y;
        if (function == 0x020C) m.WEx = x, m.WEy = y, m.WindowExtentSet = true;
        if (function == 0x020D) m.VOx = x, m.VOy = y;
        if (function == 0x020E) m.VEx = x, m.VEy = y, m.ViewportExtentSet = true;
        return true;
      }
      case 0x001E: SaveState(); return true;
      case 0x0127: {
        const std::int16_t k = W(0, ok);
        if (ok) RestoreState(k);
        return ok;
      }
      case 0x02FA: {  // CREATEPENINDIRECT
        TObject o;
        o.Kind = TObjectKind::Pen;
        if (n >= 10) {
          o.Pen.Style = U16(p);
          o.Pen.Width = std::abs(I16(p + 2));
          o.Pen.Color = Rgb(U32(p + 6));
        }
        // The slot is taken even when the record is too short and the pen keeps its defaults.
        // Leaving it out would shift the numbers of the objects created afterwards.
        NewWindowsObject(o);
        return n >= 10;
      }
      case 0x02FC: {  // CREATEBRUSHINDIRECT
        TObject o;
        o.Kind = TObjectKind::Brush;
        bool drawn = n >= 8;
        if (n >= 8) o.Brush = BrushOf(U16(p), U32(p + 2), U16(p + 6), drawn);
        NewWindowsObject(o);
        return drawn;
      }
      case 0x02FB: {  // CREATEFONTINDIRECT
        TObject o;
        o.Kind = TObjectKind::Font;
        if (n >= 18) {
          o.Font.Height = I16(p);
          o.Font.Escapement = I16(p + 4);
          o.Font.Weight = I16(p + 8);
          o.Font.Italic = p[10] != 0;
          o.Font.Underline = p[11] != 0;
          o.Font.StrikeOut = p[12] != 0;
          o.Font.Symbol = p[13] == 2;
          const std::size_t faceBytes = std::min<std::size_t>(n - 18, 32);
          const char* face = reinterpret_cast<const char*>(p + 18);
          // The name may fill its field without a closing zero, so the search for the end is
          // limited to the bytes present, 32 at most.
          o.Font.Face.assign(face, strnlen(face, faceBytes));
        }
        NewWindowsObject(o);
        return n >= 18;
      }
      case 0x00F7:  // palettes, pattern brushes and regions take an object slot, and are not drawn
      case 0x01F9:
      case 0x0142:
      case 0x06FF: {
        TObject o;
        if (function == 0x01F9 || function == 0x0142) {
          o.Kind = TObjectKind::Brush;
          o.Brush.Style = TMetaBrushStyle::Null;
        }
        NewWindowsObject(o);
        return false;
      }
      case 0x012D:
      case 0x01F0: {
        const std::uint16_t k = static_cast<std::uint16_t>(W(0, ok));
        if (!ok || k >= objects_.size() || !objects_[k]) return false;
        if (function == 0x012D)
          Select(*objects_[k]);
        else
          objects_[k].reset();
        return true;
      }
      case 0x0214:
      case 0x0213: {
        const double y = W(0, ok), x = W(1, ok);
        if (!ok) return false;
        if (function == 0x0213) EmitPolyline({{dc_.X, dc_.Y}, {x, y}});
        dc_.X = x;
        dc_.Y = y;
        return true;
      }
      case 0x0325:
      case 0x0324: {
        const std::int16_t count = W(0, ok);
        // The points need four bytes each, after two for the count. The record is turned down as a
        // whole when they do not fit, so no partial shape is drawn.
        if (!ok || count < 0 || static_cast<std::size_t>(count) * 4 + 2 > n) return false;
        std::vector<TMetaPoint> pts;
        for (std::int16_t k = 0; k < count; ++k) pts.push_back({static_cast<double>(I16(p + 2 + k * 4)), static_cast<double>(I16(p + 4 + k * 4))});
        if (function == 0x0325)
          EmitPolyline(pts);
        else
          EmitPolygons({pts});
        return true;
      }
      case 0x0538: {  // POLYPOLYGON
        const std::int16_t polys = W(0, ok);
        if (!ok || polys < 0 || 2 + static_cast<std::size_t>(polys) * 2 > n) return false;
        // The points of all the polygons follow the list of counts, and at moves through them from
        // one polygon to the next. It never passes n, because each count is checked against the
        // bytes left.
        std::size_t at = 2 + static_cast<std::size_t>(polys) * 2;
        std::vector<std::vector<TMetaPoint>> all;
        for (std::int16_t k = 0; k < polys; ++k) {
          const std::int16_t count = I16(p + 2 + k * 2);
          if (count < 0 || static_cast<std::size_t>(count) * 4 > n - at) return false;
          std::vector<TMetaPoint> pts;
          for (std::int16_t j = 0; j < count; ++j, at += 4) pts.push_back({static_cast<double>(I16(p + at)), static_cast<double>(I16(p + at + 2))});
          all.push_back(std::move(pts));
        }
        // The polygons go out together, as the fill mode decides about overlaps between them;
        // drawn one by one, a hole would be filled.
        EmitPolygons(all);
        return true;
      }
      case 0x041B:
      case 0x0418: {
        const double b = W(0, ok), r = W(1, ok), t = W(2, ok), l = W(3, ok);
        if (!ok) return false;
        EmitRectangle(l, t, r, b, 0, 0, function == 0x0418);
        return true;
      }
      case 0x061C: {
        const double h = W(0, ok), w = W(1, ok), b = W(2, ok), r = W(3, ok), t = W(4, ok), l = W(5, ok);
        if (!ok) return false;
        EmitRectangle(l, t, r, b, w, h, false);
        return true;
      }
      case 0x0521: {  // TEXTOUT
        const std::int16_t length = W(0, ok);
        if (!ok || length < 0) return false;
        // The string is padded to an even length and the position follows it. With 5 characters
        // the padded length is 6, so y is at byte 8, x at byte 10, and the record needs 12 bytes.
        const std::size_t padded = (static_cast<std::size_t>(length) + 1) / 2 * 2;
        if (2 + padded + 4 > n) return false;
        const double y = I16(p + 2 + padded), x = I16(p + 4 + padded);
        EmitText(x, y, Text1252(p + 2, static_cast<std::size_t>(length), dc_.Font.Symbol));
        return true;
      }
      case 0x0A32: {  // EXTTEXTOUT
        const double y = W(0, ok), x = W(1, ok);
        const std::int16_t length = W(2, ok);
        const std::uint16_t options = static_cast<std::uint16_t>(W(3, ok));
        if (!ok || length < 0) return false;
        std::size_t at = 8;
        // A rectangle is present when either option is set, so its eight bytes must be stepped
        // over in both cases, or they would be read as text. Only 0x0002 fills it with the
        // background colour.
        if ((options & 0x0006) != 0) {
          if (at + 8 > n) return false;
          const double l = I16(p + at), t = I16(p + at + 2), r = I16(p + at + 4), b = I16(p + at + 6);
          if ((options & 0x0002) != 0) OpaqueBox(l, t, r, b);
          at += 8;
        }
        if (at + static_cast<std::size_t>(length) > n) return false;
        EmitText(x, y, Text1252(p + at, static_cast<std::size_t>(length), dc_.Font.Symbol));
        return true;
      }
      case 0x0F43: {  // STRETCHDIB
        if (n < 22) return false;
        const double dh = I16(p + 14), dw = I16(p + 16), dy = I16(p + 18), dx = I16(p + 20);
        return Dib(p + 22, n - 22, dx, dy, dw, dh);
      }
      case 0x0B41: {  // DIBSTRETCHBLT (with a bitmap when the record is longer than its fields)
        if (n < 20) return false;
        if (n == 20) return false;  // a fill by raster operation without a bitmap
        const double dh = I16(p + 12), dw = I16(p + 14), dy = I16(p + 16), dx = I16(p + 18);
        return Dib(p + 20, n - 20, dx, dy, dw, dh);
      }
      case 0x0940: {  // DIBBITBLT
        // Without a bitmap this record has one unused word more, 18 bytes in all; with one, the
        // bitmap starts at byte 16.
        if (n <= 18) return false;  // a fill by raster operation without a bitmap
        const double h = I16(p + 8), w = I16(p + 10), dy = I16(p + 12), dx = I16(p + 14);
        return Dib(p + 16, n - 16, dx, dy, w, h);
      }
      default: return false;
    }
  }

  bool Dib(const std::uint8_t* p, std::size_t n, double x, double y, double w, double h) {
    std::int32_t pw = 0, ph = 0;
    std::vector<std::uint32_t> px;
    if (!DecodePackedDib(p, n, pw, ph, px)) return false;
    EmitDib(x, y, w, h, pw, ph, std::move(px));
    return true;
  }

  void OpaqueBox(double l, double t, double r, double b) {
    const TLogPen pen = dc_.Pen;
    const TMetaBrush brush = dc_.Brush;
    // Style 5 is the null pen, so the box gets no outline. Pen and brush are borrowed from the
    // state and put back afterwards, because the text and later shapes still need the selected
    // ones.
    dc_.Pen.Style = 5;
    dc_.Brush = TMetaBrush{TMetaBrushStyle::Solid, 0, dc_.BackColor};
    EmitRectangle(l, t, r, b, 0, 0, false);
    dc_.Pen = pen;
    dc_.Brush = brush;
  }

  // ---- Enhanced metafiles ----
  void RunEnhanced() {
    if (size_ < 88) return Stop("the enhanced metafile header is cut off");
    const std::uint32_t headerSize = U32(data_ + 4);
    if (headerSize < 88 || headerSize > size_ || headerSize % 4 != 0) return Stop("the enhanced metafile header is damaged");
    // The header's bounds in device units (inclusive), else its frame in 0.01 mm.
    const std::int32_t l = I32(data_ + 8), t = I32(data_ + 12), r = I32(data_ + 16), b = I32(data_ + 20);
    if (r >= l && b >= t && (r > l || b > t)) {
      // The bounds include their last row and column, hence the added 1: from 0 to 99 is 100 units
      // wide.
      declaredFrame_ = {static_cast<double>(l), static_cast<double>(t), static_cast<double>(r) + 1, static_cast<double>(b) + 1};
      declared_ = true;
    } else {
      const double fl = I32(data_ + 24), ft = I32(data_ + 28), fr = I32(data_ + 32), fb = I32(data_ + 36);
      const double devX = I32(data_ + 72), devY = I32(data_ + 76), mmX = I32(data_ + 80), mmY = I32(data_ + 84);
      if (fr > fl && fb > ft && devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
        // Device units per 0.01 mm, from the reference device's size in pixels and in millimetres.
        // With 1920 pixels on 480 mm the factor is 0.04, so a frame 2500 wide becomes 100. If
        // these numbers are unusable too, the gathered bounds decide.
        const double kx = devX / (mmX * 100), ky = devY / (mmY * 100);
        declaredFrame_ = {fl * kx, ft * ky, fr * kx, fb * ky};
        declared_ = true;
      }
    }
    std::size_t pos = 0;
    while (true) {
      if (size_ - pos < 8) return Stop("the records end without the end record");
      const std::uint32_t type = U32(data_ + pos), bytes = U32(data_ + pos + 4);
      // Lengths are in bytes here and include the eight bytes of type and length. The lower limit
      // also keeps the loop moving forward.
      if (bytes < 8 || bytes % 4 != 0) return Stop("a record's length is not that of a record");
      if (bytes > size_ - pos) return Stop("a record runs past the end of the picture");
      ++result_.Records;
      if (type == 14) {
        result_.Complete = true;
        return;
      }
      // Type 1 is the header, which is itself the first record: it counts as a record but is
      // neither played nor skipped.
      if (type != 1 && !EnhancedRecord(type, data_ + pos, bytes)) ++result_.Skipped;
      pos += bytes;
    }
  }

  // Finds an object by its number. The high bit marks a stock object, which no record creates: it
  // is built in the caller's stock variable, so the result is valid only as long as that variable.
  // Null means an unknown number or a stock object that is not drawn.
  TObject* EnhancedObject(std::uint32_t index, TObject& stock) {
    if ((index & 0x80000000u) != 0) {
      const std::uint32_t s = index & 0x7FFFFFFFu;
      static constexpr std::uint32_t grays[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
      // Stock numbers 0 to 4 are the brushes from white to black, 5 the null brush, 6 to 8 the
      // white, black and null pens. Number 15 is a palette, which is why the fonts leave it out.
      if (s <= 4) {
        stock.Kind = TObjectKind::Brush;
        stock.Brush = TMetaBrush{TMetaBrushStyle::Solid, 0, grays[s]};
      } else if (s == 5) {
        stock.Kind = TObjectKind::Brush;
        stock.Brush.Style = TMetaBrushStyle::Null;
      } else if (s >= 6 && s <= 8) {
        stock.Kind = TObjectKind::Pen;
        stock.Pen = TLogPen{s == 8 ? 5u : 0u, 0, s == 6 ? 0xFFFFFFu : 0u};
      } else if (s >= 10 && s <= 17 && s != 15) {
        stock.Kind = TObjectKind::Font;
        stock.Font = TLogFont{};
      } else {
        return nullptr;
      }
      return &stock;
    }
    const auto found = enhancedObjects_.find(index);
    return found == enhancedObjects_.end() ? nullptr : &found->second;
  }

  void PutEnhancedObject(std::uint32_t index, TObject o) {
    // The limit applies to new numbers only; a number already in use can still be replaced when
    // the table is full.
    if (enhancedObjects_.size() < MaxObjects || enhancedObjects_.count(index) != 0) enhancedObjects_[index] = std::move(o);
  }

  bool EnhancedRecord(std::uint32_t type, const std::uint8_t* p, std::size_t n) {
    // Offsets in this method count from the start of the record, type and length included, so the
    // first field is at byte 8.
    const auto Need = [n](std::size_t bytes) { return n >= bytes; };
    switch (type) {
      case 9:
      case 10:
      case 11:
      case 12: {
        if (!Need(16)) return false;
        const double x = I32(p + 8), y = I32(p + 12);
        TMapping& m = dc_.Map;
        if (type == 9) m.WEx = x, m.WEy = y, m.WindowExtentSet = true;
        if (type == 10) m.WOx = x, m.WOy = y;
        if (type == 11) m.VEx = x, m.VEy = y, m.ViewportExtentSet = true;
        if (type == 12) m.VOx = x, m.VOy = y;
        return true;
      }
      case 17:
      case 18:
      case 19:
      case 22:
      case 24:
      case 25: {
        if (!Need(12)) return false;
        const std::uint32_t v = U32(p + 8);
        if (type == 17) dc_.Map.Mode = static_cast<std::int32_t>(v);
        if (type == 18) dc_.Opaque = v == 2;
        if (type == 19) dc_.Winding = v == 2;
        if (type == 22) dc_.TextAlign = v;
        if (type == 24) dc_.TextColor = Rgb(v);
        if (type == 25) dc_.BackColor = Rgb(v);
        return true;
      }
      case 27:
      case 54: {
        if (!Need(16)) return false;
        const double x = I32(p + 8), y = I32(p + 12);
        if (type == 54) EmitPolyline({{dc_.X, dc_.Y}, {x, y}});
        dc_.X = x;
        dc_.Y = y;
        return true;
      }
      case 33: SaveState(); return true;
      case 34:
        if (!Need(12)) return false;
        RestoreState(I32(p + 8));
        return true;
      case 37:
      case 40: {
        if (!Need(12)) return false;
        const std::uint32_t index = U32(p + 8);
        if (type == 40) return enhancedObjects_.erase(index) != 0;
        TObject stock;
        TObject* o = EnhancedObject(index, stock);
        if (o == nullptr) return false;
        Select(*o);
        return true;
      }
      case 38: {  // CREATEPEN
        if (!Need(28)) return false;
        TObject o;
        o.Kind = TObjectKind::Pen;
        o.Pen = TLogPen{U32(p + 12), static_cast<double>(std::abs(I32(p + 16))), Rgb(U32(p + 24))};
        PutEnhancedObject(U32(p + 8), o);
        return true;
      }
      case 95: {  // EXTCREATEPEN
        if (!Need(48)) return false;
        TObject o;
        o.Kind = TObjectKind::Pen;
        // Clearing the top bit keeps the unsigned width within the range of a positive 32-bit
        // number.
        o.Pen = TLogPen{U32(p + 28), static_cast<double>(U32(p + 32) & 0x7FFFFFFF), Rgb(U32(p + 40))};
        PutEnhancedObject(U32(p + 8), o);
        return true;
      }
      case 39: {  // CREATEBRUSHINDIRECT
        if (!Need(24)) return false;
        TObject o;
        o.Kind = TObjectKind::Brush;
        bool drawn = true;
        o.Brush = BrushOf(U32(p + 12), U32(p + 16), U32(p + 20), drawn);
        PutEnhancedObject(U32(p + 8), o);
        return drawn;
      }
      case 82: {  // EXTCREATEFONTINDIRECTW
        if (!Need(12 + 92)) return false;
        TObject o;
        o.Kind = TObjectKind::Font;
        const std::uint8_t* f = p + 12;
        o.Font.Height = I32(f);
        o.Font.Escapement = I32(f + 8);
        o.Font.Weight = I32(f + 16);
        o.Font.Italic = f[20] != 0;
        o.Font.Underline = f[21] != 0;
        o.Font.StrikeOut = f[22] != 0;
        o.Font.Symbol = f[23] == 2;
        // The name is stored in 16-bit units, but Face holds single bytes: codes below 256 keep
        // their low byte, others become a question mark. It ends at the first zero or after 32
        // units.
        for (std::size_t k = 0; k < 32; ++k) {
          const std::uint16_t c = U16(f + 28 + k * 2);
          if (c == 0) break;
          o.Font.Face += c < 256 ? static_cast<char>(c) : '?';
        }
        PutEnhancedObject(U32(p + 8), o);
        return true;
      }
      case 42:
      case 43:
      case 44: {
        if (!Need(type == 44 ? 32 : 24)) return false;
        const double l = I32(p + 8), t = I32(p + 12), r = I32(p + 16), b = I32(p + 20);
        const double cw = type == 44 ? I32(p + 24) : 0, ch = type == 44 ? I32(p + 28) : 0;
        EmitRectangle(l, t, r, b, cw, ch, type == 42);
        return true;
      }
      case 3:
      case 4:
      case 6:
      case 86:
      case 87:
      case 89: {
        if (!Need(28)) return false;
        const bool shortPoints = type >= 86;
        const std::size_t each = shortPoints ? 4 : 8;
        const std::uint32_t count = U32(p + 24);
        // The count is compared with the bytes left divided by the size of a point, four or eight,
        // so a huge count can neither overflow nor reserve memory.
        if (count > MaxPoints || count > (n - 28) / each) return false;
        std::vector<TMetaPoint> pts;
        // The "to" forms start at the current position and leave it at their last point, so the
        // next one carries on from there.
        if (type == 6 || type == 89) pts.push_back({dc_.X, dc_.Y});
        for (std::uint32_t k = 0; k < count; ++k) {
          const std::uint8_t* q = p + 28 + k * each;
          pts.push_back(shortPoints ? TMetaPoint{static_cast<double>(I16(q)), static_cast<double>(I16(q + 2))}
                                    : TMetaPoint{static_cast<double>(I32(q)), static_cast<double>(I32(q + 4))});
        }
        if (type == 3 || type == 86) {
          EmitPolygons({pts});
        } else {
          EmitPolyline(pts);
          if ((type == 6 || type == 89) && !pts.empty()) dc_.X = pts.back().X, dc_.Y = pts.back().Y;
        }
        return true;
      }
      case 90:
      case 91: {  // POLYPOLYLINE16, POLYPOLYGON16
        if (!Need(32)) return false;
        const std::uint32_t polys = U32(p + 24), total = U32(p + 28);
        if (polys > MaxPoints || total > MaxPoints || polys > (n - 32) / 4) return false;
        std::size_t at = 32 + static_cast<std::size_t>(polys) * 4;
        if (static_cast<std::size_t>(total) > (n - at) / 4) return false;
        std::vector<std::vector<TMetaPoint>> all;
        std::uint64_t used = 0;
        for (std::uint32_t k = 0; k < polys; ++k) {
          const std::uint32_t count = U32(p + 32 + k * 4);
          used += count;
          // The single counts must not add up to more than the stated total, whose points have
          // been shown to fit. The sum is kept in 64 bits so that it cannot wrap round and slip
          // below the total.
          if (used > total) return false;
          std::vector<TMetaPoint> pts;
          for (std::uint32_t j = 0; j < count; ++j, at += 4) pts.push_back({static_cast<double>(I16(p + at)), static_cast<double>(I16(p + at + 2))});
          all.push_back(std::move(pts));
        }
        if (type == 91) {
          EmitPolygons(all);
        } else {
          for (const auto& line : all) EmitPolyline(line);
        }
        return true;
      }
      case 83:
      case 84: {  // EXTTEXTOUTA, EXTTEXTOUTW
        if (!Need(76)) return false;
        const double x = I32(p + 36), y = I32(p + 40);
        const std::uint32_t chars = U32(p + 44), offset = U32(p + 48), options = U32(p + 52);
        const std::size_t width = type == 84 ? 2 : 1;
        // The string lies at an offset from the start of the record. The offset is checked first,
        // so that n - offset cannot wrap round.
        if (offset > n || chars > (n - offset) / width) return false;
        // The box goes first, so that the text is drawn over it.
        if ((options & 0x0002) != 0)
          OpaqueBox(I32(p + 56), I32(p + 60), I32(p + 64), I32(p + 68));
        std::u16string text;
        if (type == 84) {
          for (std::uint32_t k = 0; k < chars; ++k) text += static_cast<char16_t>(U16(p + offset + k * 2));
        } else {
          text = Text1252(p + offset, chars, dc_.Font.Symbol);
        }
        EmitText(x, y, std::move(text));
        return true;
      }
      case 81: {  // STRETCHDIBITS
        if (!Need(80)) return false;
        const double dx = I32(p + 24), dy = I32(p + 28);
        const std::uint32_t offBmi = U32(p + 48), cbBmi = U32(p + 52), offBits = U32(p + 56), cbBits = U32(p + 60);
        const double cw = I32(p + 72), ch = I32(p + 76);
        // Header and pixels are two separate ranges in the record, each checked as offset first,
        // then length against what remains; no sum is formed that could overflow.
        if (offBmi > n || cbBmi > n - offBmi || offBits > n || cbBits > n - offBits) return false;
        std::int32_t pw = 0, ph = 0;
        std::vector<std::uint32_t> px;
        if (!DecodeDib(p + offBmi, cbBmi, p + offBits, cbBits, pw, ph, px)) return false;
        EmitDib(dx, dy, cw, ch, pw, ph, std::move(px));
        return true;
      }
      default: return false;
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  TMetafileKind kind_;
  TMetafileCanvas* canvas_ = nullptr;
  TDcState dc_;
  std::vector<TDcState> saved_;
  std::vector<std::optional<TObject>> objects_;
  std::map<std::uint32_t, TObject> enhancedObjects_;
  bool placeable_ = false;
  TMetaRect placeableBox_;
  bool drawn_ = false;
  bool declared_ = false;
  TMetaRect declaredFrame_;
  bool hasBounds_ = false;
  TMetaRect bounds_;
  TMetaRect frame_, target_;
  double sx_ = 1, sy_ = 1;
  TMetafilePlay result_;
};

}  // namespace

// Looks only at the first bytes, so a picture that is recognised may still be damaged further on.
// Each test checks the length first, as the readers do not.
TMetafileKind MetafileKindOf(const std::string& bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() >= 4 && U32(p) == PlaceableKey) return TMetafileKind::Windows;
  if (bytes.size() >= 44 && U32(p) == 1 && U32(p + 40) == EnhancedSignature) return TMetafileKind::Enhanced;
  if (bytes.size() >= WindowsHeaderBytes) {
    const std::uint16_t type = U16(p), words = U16(p + 2), version = U16(p + 4);
    // A plain Windows metafile has no signature. It is recognised by a type of 1 or 2, a header of
    // nine words and one of two version numbers, which together make a chance match unlikely.
    if ((type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300)) return TMetafileKind::Windows;
  }
  return TMetafileKind::None;
}

// Gives the picture's own size in pixels. False, with width and height unchanged, when it states
// no usable size.
bool MetafileSize(const std::string& bytes, std::int32_t& width, std::int32_t& height) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  double w = 0, h = 0;
  switch (MetafileKindOf(bytes)) {
    case TMetafileKind::Windows:
      if (U32(p) == PlaceableKey) {
        if (bytes.size() < PlaceableBytes) return false;
        const double inch = U16(p + 14);
        if (inch == 0) return false;
        // The box is in units of which inch make one inch: 2880 units at 1440 to the inch are two
        // inches, or 192 pixels.
        w = std::abs(I16(p + 10) - I16(p + 6)) * 96.0 / inch;
        h = std::abs(I16(p + 12) - I16(p + 8)) * 96.0 / inch;
      } else {
        // The window extent the records set, taken as pixels.
        TPlayer player(bytes, TMetafileKind::Windows);
        TMetaRect frame;
        if (!player.FindFrame(frame)) return false;
        w = frame.Right - frame.Left;
        h = frame.Bottom - frame.Top;
      }
      break;
    case TMetafileKind::Enhanced: {
      if (bytes.size() < 88) return false;
      // the frame's corners may lie anywhere in 32 bits: their difference is taken in double
      w = (static_cast<double>(I32(p + 32)) - I32(p + 24)) * 96.0 / 2540;
      // The frame is in 0.01 mm, so 2540 units are an inch and give 96 pixels.
      h = (static_cast<double>(I32(p + 36)) - I32(p + 28)) * 96.0 / 2540;
      break;
    }
    case TMetafileKind::None: return false;
  }
  // The limits are checked before rounding, so that the results fit their 32-bit types. Sizes
  // below one pixel are refused rather than rounded up.
  if (!(w >= 1 && h >= 1 && w < 1e6 && h < 1e6)) return false;
  width = static_cast<std::int32_t>(std::lround(w));
  height = static_cast<std::int32_t>(std::lround(h));
  return true;
}

TMetafilePlay PlayMetafile(const std::string& bytes, const TMetaRect& target, TMetafileCanvas& canvas) {
  const TMetafileKind kind = MetafileKindOf(bytes);
  TMetafilePlay none;
  if (kind == TMetafileKind::None) {
    none.Problem = "the picture is no Windows metafile";
    return none;
  }
  TPlayer player(bytes, kind);
  TMetaRect frame;
  if (!player.FindFrame(frame)) {
    // The measuring pass may have stopped at a damaged record; its reason is passed on. Only when
    // it gave none is the picture reported as empty.
    TMetafilePlay result = player.Result();
    if (result.Problem.empty()) result.Problem = "the picture draws nothing";
    return result;
  }
  // A damaged picture with a usable frame is still drawn up to the bad record; the result then has
  // Complete false and names the problem.
  return player.Play(frame, target, canvas);
}

}  // namespace qor
