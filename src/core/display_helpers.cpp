/*
 * Turns stored codes, sizes and names into values ready for drawing, without drawing anything. The
 * code and geometry conversions depend on their arguments alone, while the name functions also
 * read the subscript preference. A name passes through FormatVariableName, which writes markup and
 * shrinks a Greek base to one Symbol-font letter; DisplayNameUtf8 then turns that markup into
 * Unicode, so the two must agree on the escapes.
 */
#include "core/display_helpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/program_settings.h"
#include "core/services.h"

namespace qor {

namespace {

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
std::int32_t Round(double x) { return static_cast<std::int32_t>(std::lround(x)); }

// The Greek-letter table by letter A to "[": the name and whether the letter has a capital form.
struct TGreekEntry {
  const char* Name;
  bool Capital;
};
// An entry's position is its Symbol-font letter minus 'A', so the order must not change: GAMMA is
// at 6, for 'G'. An empty name marks a letter that no word reaches.
constexpr std::array<TGreekEntry, 27> GreekTable = {{
    {"ALPHA", false}, {"BETA", false},  {"CHI", false},     {"DELTA", true}, {"EPSILON", false}, {"PHI", true},
    {"GAMMA", true},  {"ETA", false},   {"IOTA", false},    {"JTHETA", true}, {"KAPPA", false},  {"LAMBDA", true},
    {"MU", false},    {"NU", false},    {"", false},        {"", false},     {"THETA", true},    {"RHO", false},
    {"SIGMA", true},  {"TAU", false},   {"UPSILON", false}, {"", false},     {"OMEGA", true},    {"XI", true},
    {"PSI", true},    {"ZETA", false},  {"", false},
}};

bool DisplaySubscriptsOn() { return Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0; }

// A keyword counts only up to the end of the name, an underscore or a delimiter, so _DOT is found
// in T_DOT and T_DOT_1 but not at the start of a longer word.
bool EndsMarkup(const std::string& name, std::size_t at) {
  return at >= name.size() || name[at] == '_' || DelimiterChars.find(name[at]) != std::string::npos;
}

// Three bytes reach U+FFFF, so callers must not pass a larger code point. U+03B1 takes two: 0xC0 |
// 0x0E gives CE, 0x80 | 0x31 gives B1.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

TRgb RGBColorOfIndex(std::int32_t index) {
  switch (index) {
    case 1: return {0, 0, 255};
    case 2: return {255, 0, 0};
    case 3: return {0, 128, 0};
    case 4: return {128, 0, 128};
    case 5: return {128, 0, 0};
    case 6: return {255, 255, 0};
    case 7: return {0, 255, 0};
    case 8: return {128, 128, 0};
    case 9: return {0, 255, 255};
    case 10: return {128, 128, 128};
    case 11: return {255, 0, 255};
    case 12: return {0, 0, 128};
    case 13: return {0, 128, 128};
    case 14: return {192, 192, 192};
    case 15: return {255, 128, 64};
    case 16: return {255, 255, 255};
    default: return {0, 0, 0};
  }
}

TRgb GrayOfColor(TRgb c) {
  // The weights add up to 1, so the result fits the byte: red 100, green 200, blue 50 gives 30 +
  // 120 + 5 = 155.
  const auto g = static_cast<std::uint8_t>(Round(0.3 * c.Red + 0.6 * c.Green + 0.1 * c.Blue));
  return {g, g, g};
}

std::string FontNameOfIndex(std::int32_t index) {
  switch (index) {
    case 2: return "Times New Roman";
    case 3: return "Courier New";
    case 4: case 8: return "Symbol";
    case 5: return "Century SchoolBk";
    case 6: return "Bookman Old Style";
    case 7: return "MS Sans Serif";
    default: return "Arial";
  }
}

std::int32_t PackFontStyle(bool bold, bool italic, bool underline) {
  return (bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0);
}

void UnpackFontStyle(std::int32_t code, bool& bold, bool& italic, bool& underline) {
  // Flags come off from the highest down, as each test needs the larger part gone: 6 sets
  // underline and leaves 2, which sets italic and leaves 0, so bold is false. Without its
  // exclusion, 8 would read as underlined.
  underline = code >= 4 && code != 8;
  if (code == 8) code = 0;
  if (underline) code -= 4;
  italic = code >= 2;
  if (italic) code -= 2;
  bold = code == 1;
}

TTextFontForm DescribeTextFont(std::int32_t fontIndex, double size, double scale, std::int32_t orientation,
                               double angle, std::int32_t styleCode) {
  TTextFontForm f;
  f.Height = -Round(scale * size);
  f.Escapement = orientation == 1 ? 900 : orientation == 2 ? Round(angle * 10) : 0;
  // Symbol text returns before the style is unpacked, so it keeps weight 400 without italic or
  // underline. Font index 4 also yields the Symbol face but, unless the style code is 8, honours
  // the style.
  if (styleCode == 8 || fontIndex == 8) {
    f.Face = "Symbol";
    return f;
  }
  bool bold = false;
  UnpackFontStyle(styleCode, bold, f.Italic, f.Underline);
  f.Weight = bold ? 700 : 400;
  f.Face = FontNameOfIndex(fontIndex);
  return f;
}

std::int32_t PrinterFontHeight(std::int32_t sizeCode, std::int32_t printerPixelsPerInch) {
  int points = 9;
  switch (sizeCode) {
    case 1: points = 8; break;
    case 3: points = 10; break;
    case 4: points = 11; break;
    case 5: points = 12; break;
    case 6: points = 14; break;
    default: break;
  }
  // Dividing by 72.0 keeps the fraction until Round: 8 points at 600 pixels per inch is 66.67,
  // giving -67.
  return -Round(printerPixelsPerInch * points / 72.0);
}

std::string ScreenFontFace(std::int32_t index) {
  static const char* const faces[] = {"MS Sans Serif", "Arial", "Times New Roman", "Courier New",
                                      "MS LineDraw", "Century SchoolBook", "Bookman Old Style", "System"};
  return index >= 0 && index <= 7 ? faces[index] : faces[0];
}

std::int32_t ScreenFontPointSize(std::int32_t sizeCode) {
  switch (sizeCode) {
    case 1: return 8;
    case 3: return 12;
    case 4: return 14;
    case 5: return 18;
    case 6: return 24;
    default: return 10;
  }
}

TIntRect PackedRectToRect(const TPackedRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

TPackedRect RectToPackedRect(const TIntRect& r) {
  // The casts keep the low 16 bits, so 40000 becomes -25536; only coordinates from -32768 to 32767
  // survive the round trip.
  return {static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top), static_cast<std::int16_t>(r.Right),
          static_cast<std::int16_t>(r.Bottom)};
}

void OffsetPackedRect(TPackedRect& r, std::int32_t dx, std::int32_t dy) {
  r.Left = static_cast<std::int16_t>(r.Left + dx);
  r.Right = static_cast<std::int16_t>(r.Right + dx);
  r.Top = static_cast<std::int16_t>(r.Top + dy);
  r.Bottom = static_cast<std::int16_t>(r.Bottom + dy);
}

void SetPackedRect(TPackedRect& r, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  r = RectToPackedRect({left, top, right, bottom});
}

void ArrowHeadPoints(TIntPoint tail, TIntPoint head, double size, double scale, TIntPoint& corner1,
                     TIntPoint& corner2, TIntPoint& notch) {
  const std::int32_t h = Round(3 * size * scale);
  const std::int32_t w = Round(size * scale);
  const std::int32_t o = tail.X < head.X ? 1 : -1;
  // Level and upright lines are handled apart because the general formulas divide by the slope and
  // by the X difference. From (0,0) to (100,0) with size 5 and scale 1, h is 15 and w is 5: the
  // corners are (85,-5) and (85,5), the notch (93,0). Coinciding points also end here, with o at
  // -1.
  if (tail.Y == head.Y) {
    corner1 = {head.X - h * o, tail.Y - w};
    corner2 = {head.X - h * o, tail.Y + w};
    notch = {head.X - h * o / 2, tail.Y};
    return;
  }
  if (tail.X == head.X) {
    const std::int32_t r = tail.Y < head.Y ? 1 : -1;
    corner1 = {head.X - w, head.Y - h * r};
    corner2 = {head.X + w, head.Y - h * r};
    notch = {head.X, head.Y - h * r / 2};
    return;
  }
  const double k = static_cast<double>(tail.Y - head.Y) / (tail.X - head.X);
  // The base centre (u, b) lies h back from the head along the line; v and v / k are the steps
  // across it. From (0,0) to (30,40) with h 15 and w 5, k is 4/3, the centre (21,28) and v 4, so
  // the corners are (17,31) and (25,25).
  const double u = head.X - o * std::sqrt(static_cast<double>(h) * h / (k * k + 1));
  const double v = w * std::sqrt(1 / (1 / (k * k) + 1));
  const double b = k * (u - head.X) + head.Y;
  corner1 = {Round(u - v), Round(b + v / k)};
  corner2 = {Round(u + v), Round(b - v / k)};
  // The notch lies 0.7 h behind the tip here, against half of h in the two cases above; for the
  // same line it is (24,32).
  const double c = head.X - o * std::sqrt((0.7 * h) * (0.7 * h) / (k * k + 1));
  notch = {Round(c), Round(head.Y + k * (c - head.X))};
}

std::string FormatVariableName(const std::string& name, std::size_t maxLength, bool& greek) {
  greek = false;
  if (!DisplaySubscriptsOn()) return name.substr(0, maxLength);
  std::string base, markup;
  const std::string upper = UpperCase1252(name);
  // A longer name starting with DELTA is split after five letters, so deltaT becomes d_@T in the
  // end. DELTA alone takes the other branch and is still found as Greek.
  if (name.size() > 5 && upper.compare(0, 5, "DELTA") == 0 && name[5] != '_') {
    base = name.substr(0, 5);
    markup = "_@" + name.substr(5);
  } else {
    const std::size_t split = name.find_first_of("_|");
    base = name.substr(0, std::min(split, name.size())).substr(0, maxLength);
    if (split != std::string::npos) {
      markup = name.substr(split);
      const std::string upperMarkup = upper.substr(split);
      struct TReplacement {
        const char* Word;
        const char* Markup;
      };
      static const TReplacement replacements[] = {
          {"_DOT", "\\."}, {"_BAR", "\\_"}, {"_HAT", "\\^"}, {"|STAR", "*"}, {"|PLUS", "|+"}};
      if (upperMarkup.starts_with("_INFINITY") && EndsMarkup(name, split + 9)) {
        const std::string result = name.substr(0, split) + "_" + SymbolInfinity + name.substr(split + 9);
        return result.substr(0, maxLength);
      }
      for (const TReplacement& r : replacements) {
        const std::size_t n = std::strlen(r.Word);
        // Only the word directly after the base is replaced and the rest is kept, so T_BAR_1 gives
        // T\__1.
        if (upperMarkup.starts_with(r.Word) && EndsMarkup(name, split + n)) {
          markup = r.Markup + markup.substr(n);
          break;
        }
      }
    }
  }
  if (!base.empty() && base.front() == SymbolInfinity) {
    greek = true;
  } else if (!base.empty()) {
    const std::string upperBase = UpperCase1252(base);
    char letter = upperBase.front();
    // These five words move to another letter because their initial is an empty slot or belongs to
    // another entry: THETA becomes Q since T is TAU.
    if (upperBase == "ETA") letter = 'H';
    else if (upperBase == "OMEGA") letter = 'W';
    else if (upperBase == "PHI") letter = 'F';
    else if (upperBase == "PSI") letter = 'Y';
    else if (upperBase == "THETA") letter = 'Q';
    if (letter >= 'A' && letter <= '[') {
      const TGreekEntry& entry = GreekTable[static_cast<std::size_t>(letter - 'A')];
      if (entry.Name[0] != '\0' && upperBase == entry.Name) {
        greek = true;
        // The capital letter needs a word written wholly in capitals and an entry that allows it:
        // GAMMA gives G, Gamma gives g, ALPHA gives a.
        const bool capital = entry.Capital && base == upperBase;
        base = std::string(1, capital ? letter : static_cast<char>(letter - 'A' + 'a'));
      }
    }
  }
  // The final cut comes after the Greek word has shrunk, so alpha_12 with a limit of 6 fits whole
  // as a_12.
  return (base + markup).substr(0, maxLength);
}

char32_t SymbolCharToUnicode(char symbolChar) {
  static const char32_t lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                     0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                     0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  static const char32_t upper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                     0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                     0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
  if (symbolChar == SymbolInfinity) return 0x221E;
  if (symbolChar >= 'a' && symbolChar <= 'z') return lower[symbolChar - 'a'];
  if (symbolChar >= 'A' && symbolChar <= 'Z') return upper[symbolChar - 'A'];
  return 0;
}

std::string DisplayNameUtf8(const std::string& name) {
  bool greek = false;
  const std::string formatted = FormatVariableName(name, 255, greek);
  std::string out;
  std::size_t i = 0;
  if (greek && !formatted.empty()) {
    AppendUtf8(out, SymbolCharToUnicode(formatted[0]));
    i = 1;
  }
  for (; i < formatted.size(); ++i) {
    const char c = formatted[i];
    if (c == '\\' && i + 1 < formatted.size()) {
      const char a = formatted[++i];
      // A combining accent follows its letter in Unicode, which is also the markup's order: T\.
      // becomes T, then U+0307.
      AppendUtf8(out, a == '.' ? 0x307 : a == '_' ? 0x304 : a == '^' ? 0x302 : static_cast<unsigned char>(a));
    } else if (c == '_' && i + 1 < formatted.size() && formatted[i + 1] == '@') {
      ++i;  // the subscript mark after DELTA
    } else if (c == SymbolInfinity) {
      AppendUtf8(out, 0x221E);
    } else {
      AppendUtf8(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

std::int32_t NameDisplayWidth(const std::string& name) {
  if (!DisplaySubscriptsOn()) return static_cast<std::int32_t>(name.size()) * ScreenCharWidth;
  // The first character counts as one whatever it is. T_12 counts T and 2, which at 7 pixels each
  // gives 14.
  std::int32_t count = name.empty() ? 0 : 1;
  bool quoted = false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\'') quoted = !quoted;
    if (c != '_' || quoted) {
      ++count;
      continue;
    }
    // An underscore and the character after it count 0; after ".", "@", "\" or "_" the next one too.
    if (i + 1 < name.size()) {
      const char next = name[++i];
      if ((next == '.' || next == '@' || next == '\\' || next == '_') && i + 1 < name.size()) ++i;
    }
  }
  return count * ScreenCharWidth;
}

TLineStyle LineStyleOf(std::int32_t style) {
  switch (style) {
    case 1: return {1, 0, 0};
    case 3: return {2, 0, 0};
    case 2: return {1, 5, 8};
    case 5: return {2, 5, 8};
    case 4: return {1, 12, 16};
    case 6: return {2, 12, 16};
    default: return {1, 0, 0};
  }
}

// For @3\2.T1 the results are 3, 2 and T1. The dot is searched from the backslash on, and without
// one rest ends empty. A part that does not start with a number gives 0 through atoi.
void ParseInstanceName(const std::string& name, std::int32_t& unit, std::int32_t& call, std::string& rest) {
  unit = call = 0;
  rest = name;
  const std::size_t slash = name.find('\\');
  if (name.empty() || name.front() != '@' || slash == std::string::npos) return;
  const std::size_t dot = name.find('.', slash);
  unit = std::atoi(name.substr(1, slash - 1).c_str());
  call = std::atoi(name.substr(slash + 1, dot == std::string::npos ? std::string::npos : dot - slash - 1).c_str());
  rest = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}


}  // namespace qor
