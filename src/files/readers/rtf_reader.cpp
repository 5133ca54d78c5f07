/*
 * Turns an RTF byte string into HTML in one forward pass. The main loop cuts the input into
 * braces, plain bytes, escapes and control words; an opening brace saves the current formatting
 * and a closing brace brings it back. Each character goes where its group's destination sends it:
 * to the font table, the colour table, the HTML builder or nowhere. The builder holds references
 * to both tables and looks entries up when it opens a span, so an entry has to be read before the
 * text that uses it. A failed check ends the pass without a result.
 */
#include "files/readers/rtf_reader.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace qor {

namespace {

// Groups nested deeper than this are taken as damage, not as a document.
constexpr std::size_t MaxGroupDepth = 200;
// RTF limits a control word to 32 letters and its parameter to a signed 16- or 32-bit number.
constexpr std::size_t MaxWordLetters = 32, MaxParameterDigits = 10;

// The characters of Windows-1252 at 0x80 to 0x9F (0: not assigned).
constexpr std::array<char16_t, 32> HighControls1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a character, or -1 when the code page has none.
int ByteOf1252(std::uint32_t code) {
  // Codes 0x80 to 0x9F do not pass through unchanged, since the code page puts other characters
  // there: 0x2019 is found at index 18 and gives 0x92, while 0x81 finds nothing and gives -1.
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (std::size_t k = 0; k < HighControls1252.size(); ++k)
    if (HighControls1252[k] != 0 && HighControls1252[k] == code) return static_cast<int>(0x80 + k);
  return -1;
}

enum class TDestination { Text, Skip, FontTable, ColorTable };

struct TCharFormat {
  int Font = -1;
  int HalfPoints = 24;
  bool Bold = false, Italic = false, Underline = false;
  int Color = 0;     // index in the colour table; 0 the automatic colour
  int Vertical = 0;  // 1 raised, -1 lowered
  friend bool operator==(const TCharFormat&, const TCharFormat&) = default;
};

// Copied onto the stack at each opening brace and restored at the matching closing one, so a
// change made inside a group ends with it.
struct TGroupState {
  TCharFormat Chars;
  TDestination Destination = TDestination::Text;
  int FallbackChars = 1;  // \uc: characters that stand in for each \u character
  char Align = 'l';       // paragraph alignment: l, c, r, j
};

struct TColor {
  bool Automatic = true;
  int Red = 0, Green = 0, Blue = 0;
};

class THtmlBuilder {
 public:
  THtmlBuilder(const std::map<int, std::string>& fonts, const std::vector<TColor>& colors) : fonts_(fonts), colors_(colors) {}

  // Writes one character into the open paragraph, starting a new span first when the format
  // differs from the open span's. Markup characters become entities; others become their
  // Windows-1252 byte where there is one and a numeric reference otherwise: 0x2022 is written as
  // byte 0x95, 0x03A9 as a reference to 937.
  void Character(std::uint32_t code, const TCharFormat& format) {
    if (!spanOpen_ || !(spanFormat_ == format)) OpenSpan(format);
    switch (code) {
      case '<': paragraph_ += "&lt;"; return;
      case '>': paragraph_ += "&gt;"; return;
      case '&': paragraph_ += "&amp;"; return;
      default: break;
    }
    const int byte = ByteOf1252(code);
    if (byte >= 0)
      paragraph_ += static_cast<char>(byte);
    else
      paragraph_ += "&#" + std::to_string(code) + ";";
  }

  void LineBreak(const TCharFormat& format) {
    if (!spanOpen_ || !(spanFormat_ == format)) OpenSpan(format);
    paragraph_ += "<br />";
  }

  // The span is closed before the paragraph, so none crosses a paragraph border; the next
  // character opens its own again. An empty paragraph still gives a p element, which keeps blank
  // lines.
  void EndParagraph(char align) {
    CloseSpan();
    body_ += "<p style=\"margin:0; white-space:pre-wrap;";
    switch (align) {
      case 'c': body_ += " text-align:center;"; break;
      case 'r': body_ += " text-align:right;"; break;
      case 'j': body_ += " text-align:justify;"; break;
      default: break;
    }
    body_ += "\">" + paragraph_ + "</p>\n";
    paragraph_.clear();
    ++paragraphs_;
  }

  // The document: a last paragraph without its mark counts; an empty one after the last mark does not.
  std::string Finish(char align) {
    CloseSpan();
    if (!paragraph_.empty() || paragraphs_ == 0) EndParagraph(align);
    return "<html><body>\n" + body_ + "</body></html>";
  }

 private:
  void CloseSpan() {
    if (spanOpen_) paragraph_ += "</span>";
    spanOpen_ = false;
  }

  void OpenSpan(const TCharFormat& f) {
    CloseSpan();
    std::string style;
    if (const auto font = fonts_.find(f.Font); font != fonts_.end() && !font->second.empty())
      style += "font-family:'" + font->second + "'; ";
    char size[32];
    // Whole-number arithmetic keeps the decimal point independent of the locale: 23 half points
    // give 11.5pt.
    std::snprintf(size, sizeof size, "font-size:%d%spt; ", f.HalfPoints / 2, f.HalfPoints % 2 != 0 ? ".5" : "");
    style += size;
    style += f.Bold ? "font-weight:700; " : "font-weight:400; ";
    if (f.Italic) style += "font-style:italic; ";
    if (f.Underline) style += "text-decoration:underline; ";
    // Index 0, an index outside the table and an automatic entry all leave the colour out. The
    // range is checked here because \cf stores its number unchecked.
    if (f.Color > 0 && static_cast<std::size_t>(f.Color) < colors_.size() && !colors_[static_cast<std::size_t>(f.Color)].Automatic) {
      const TColor& c = colors_[static_cast<std::size_t>(f.Color)];
      char hex[16];
      // The mask keeps each component to two digits whatever number the file gave: 256 becomes 00.
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.Red & 0xFF, c.Green & 0xFF, c.Blue & 0xFF);
      style += "color:" + std::string(hex) + "; ";
    }
    if (f.Vertical > 0) style += "vertical-align:super; ";
    if (f.Vertical < 0) style += "vertical-align:sub; ";
    // Size and weight are in every style, so there are at least two characters to cut.
    style.resize(style.size() - 2);  // the last "; "
    paragraph_ += "<span style=\"" + style + "\">";
    spanOpen_ = true;
    spanFormat_ = f;
  }

  const std::map<int, std::string>& fonts_;
  const std::vector<TColor>& colors_;
  std::string body_, paragraph_;
  bool spanOpen_ = false;
  TCharFormat spanFormat_;
  int paragraphs_ = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Destinations whose text is no text of the box.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view skipped[] = {
      "stylesheet", "info",     "pict",      "header",  "footer",   "headerl",   "headerr",     "footerl",
      "footerr",    "headerf",  "footerf",   "footnote", "listtable", "listoverridetable", "revtbl", "rsidtbl",
      "generator",  "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "object",
      "fldinst",    "nonshppict", "shppict", "filetbl", "pgdsctbl", "mmathPr",   "author",      "operator",
      "title",      "subject",  "keywords",  "comment", "doccomm",  "bkmkstart", "bkmkend",     "xe", "tc"};
  for (const std::string_view s : skipped)
    if (word == s) return true;
  return false;
}

class TRtfReader {
 public:
  explicit TRtfReader(const std::string& rtf) : s_(rtf) {}

  bool Read(std::string& html) {
    if (!IsRtfText(s_)) return false;
    std::vector<TGroupState> stack;
    TGroupState state;
    bool closed = false;        // the document's outer group has ended
    bool groupStart = false;    // the last token opened a group (for "\*")
    std::size_t skipChars = 0;  // fallback characters of a \u still to skip
    THtmlBuilder out(fonts_, colors_);
    std::size_t i = 0;
    while (i < s_.size()) {
      const char c = s_[i];
      if (closed) {
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0') return false;
        ++i;
        continue;
      }
      if (c == '{') {
        if (stack.size() >= MaxGroupDepth) return false;
        stack.push_back(state);
        groupStart = true;
        // A fallback does not reach across a group border, so the count is dropped at both braces.
        skipChars = 0;
        ++i;
        continue;
      }
      if (c == '}') {
        if (stack.empty()) return false;
        // A last entry without its semicolon is still stored; after a semicolon the pending number
        // is -1 and the call stores nothing.
        if (state.Destination == TDestination::FontTable) CommitFont();
        state = stack.back();
        stack.pop_back();
        groupStart = false;
        skipChars = 0;
        if (stack.empty()) closed = true;
        ++i;
        continue;
      }
      // Line ends are layout of the file, not text. They leave groupStart alone, so a control word
      // on the line after its brace still counts as the first of its group.
      if (c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      const bool opened = groupStart;
      groupStart = false;
      if (c != '\\') {
        ++i;
        if (skipChars > 0) {
          --skipChars;
          continue;
        }
        Text(static_cast<unsigned char>(c), state, out);
        continue;
      }
      // A control word or symbol.
      if (i + 1 >= s_.size()) return false;
      const char d = s_[i + 1];
      if (!IsLetter(d)) {
        i += 2;
        if (d == '\'') {
          if (i + 2 > s_.size()) return false;
          const int hi = HexDigit(s_[i]), lo = HexDigit(s_[i + 1]);
          if (hi < 0 || lo < 0) return false;
          i += 2;
          if (skipChars > 0) {
            --skipChars;
            continue;
          }
          const unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
          // Byte 0x92 becomes 0x2019 here; an unassigned one such as 0x81 keeps its number and
          // ends up as a numeric reference.
          const std::uint32_t code = byte >= 0x80 && byte <= 0x9F && HighControls1252[byte - 0x80] != 0
                                         ? HighControls1252[byte - 0x80]
                                         : byte;
          Text(code, state, out);
          continue;
        }
        if (d == '*') {
          if (opened) state.Destination = TDestination::Skip;
          continue;
        }
        if (d == '\r' || d == '\n') {
          // "\" before a line end is a paragraph mark.
          if (state.Destination == TDestination::Text) out.EndParagraph(state.Align);
          continue;
        }
        skipChars = 0;
        switch (d) {
          case '\\':
          case '{':
          case '}': Text(static_cast<unsigned char>(d), state, out); break;
          case '~': Text(0xA0, state, out); break;
          case '_': Text('-', state, out); break;
          default: break;  // \- optional hyphen, \: index entries and other symbols show nothing
        }
        continue;
      }
      std::size_t j = i + 1;
      while (j < s_.size() && IsLetter(s_[j])) ++j;
      if (j - (i + 1) > MaxWordLetters) return false;
      const std::string_view word(s_.data() + i + 1, j - (i + 1));
      bool hasParameter = false;
      long parameter = 0;
      bool negative = false;
      if (j < s_.size() && s_[j] == '-') {
        negative = true;
        ++j;
      }
      const std::size_t digitsStart = j;
      while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j;
      if (j - digitsStart > MaxParameterDigits) return false;
      if (j > digitsStart) {
        hasParameter = true;
        for (std::size_t k = digitsStart; k < j; ++k) parameter = parameter * 10 + (s_[k] - '0');
        if (negative) parameter = -parameter;
      } else if (negative) {
        return false;
      }
      // One blank after a control word belongs to the word and is no text; a second blank is
      // shown.
      if (j < s_.size() && s_[j] == ' ') ++j;
      i = j;
      if (word == "u" && hasParameter) {
        // The parameter is a signed 16-bit number, so codes from 0x8000 up arrive negative: -3913
        // gives 61623, which is 0xF0B7. A result outside 16 bits becomes the replacement
        // character.
        std::uint32_t code = static_cast<std::uint32_t>(parameter < 0 ? parameter + 65536 : parameter);
        if (code > 0xFFFF) code = 0xFFFD;
        Text(code, state, out);
        skipChars = static_cast<std::size_t>(state.FallbackChars);
        continue;
      }
      skipChars = 0;
      Control(word, hasParameter, parameter, opened, state, out);
    }
    if (!closed) return false;
    html = out.Finish(state.Align);
    return true;
  }

 private:
  void Text(std::uint32_t code, TGroupState& state, THtmlBuilder& out) {
    switch (state.Destination) {
      case TDestination::Skip: return;
      case TDestination::FontTable:
        // A semicolon ends the entry. Quotes, angle brackets and ampersands are dropped from the
        // name because OpenSpan puts it unescaped between single quotes inside an attribute.
        if (code == ';')
          CommitFont();
        else if (code >= 0x20 && code != '\'' && code != '"' && code != '<' && code != '>' && code != '&' && ByteOf1252(code) >= 0)
          fontName_ += static_cast<char>(ByteOf1252(code));
        return;
      case TDestination::ColorTable:
        // The semicolon stores the entry whether or not a component was seen. A table that begins
        // with one gets an automatic entry 0, and its first real colour lands at index 1, as \cf
        // counts.
        if (code == ';') {
          colors_.push_back(color_);
          color_ = TColor{};
        }
        return;
      case TDestination::Text:
        if (code == '\t' || code >= 0x20) out.Character(code, state.Chars);
        return;
    }
  }

  // Stores the collected name under the pending number and clears both, so a second call in a row
  // does nothing. A number used twice keeps the later name.
  void CommitFont() {
    if (fontNumber_ >= 0) {
      std::string name = fontName_;
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      fonts_[fontNumber_] = name;
    }
    fontNumber_ = -1;
    fontName_.clear();
  }

  // Applies one control word to the group's state or to the output. Destinations are tested first,
  // so formatting words inside a font table, a colour table or a skipped group change nothing.
  void Control(std::string_view w, bool hasParameter, long p, bool opened, TGroupState& state, THtmlBuilder& out) {
    TCharFormat& f = state.Chars;
    // A toggle without a number turns on and 0 turns it off: \b and \b1 are bold, \b0 is not.
    const bool on = !hasParameter || p != 0;
    if (state.Destination == TDestination::FontTable) {
      if (w == "f") {
        CommitFont();
        fontNumber_ = static_cast<int>(p);
      }
      return;
    }
    if (state.Destination == TDestination::ColorTable) {
      if (w == "red") color_.Red = static_cast<int>(p), color_.Automatic = false;
      if (w == "green") color_.Green = static_cast<int>(p), color_.Automatic = false;
      if (w == "blue") color_.Blue = static_cast<int>(p), color_.Automatic = false;
      return;
    }
    if (w == "fonttbl") {
      state.Destination = TDestination::FontTable;
      return;
    }
    if (w == "colortbl") {
      state.Destination = TDestination::ColorTable;
      color_ = TColor{};
      return;
    }
    // Words such as title or comment name a destination just as the first word of a group; fldinst
    // is accepted anywhere in one.
    if (IsSkippedDestination(w) && (opened || w == "fldinst")) {
      state.Destination = TDestination::Skip;
      return;
    }
    if (state.Destination == TDestination::Skip) return;
    if (w == "par" || w == "sect" || w == "page") {
      out.EndParagraph(state.Align);
    } else if (w == "line") {
      out.LineBreak(f);
    } else if (w == "tab") {
      Text('\t', state, out);
    } else if (w == "pard") {
      state.Align = 'l';
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
      state.Align = w[1];
    } else if (w == "plain") {
      // The font number survives the reset, as the default of -1 would leave the text without a
      // font-family.
      const int font = f.Font;
      f = TCharFormat{};
      f.Font = font;
    } else if (w == "b") {
      f.Bold = on;
    } else if (w == "i") {
      f.Italic = on;
    } else if (w == "ul") {
      f.Underline = on;
    } else if (w == "ulnone") {
      f.Underline = false;
    } else if (w == "f") {
      f.Font = static_cast<int>(p);
    } else if (w == "fs") {
      // A size outside the range is ignored and the earlier one stays; the upper limit is 1638 pt.
      if (hasParameter && p > 0 && p <= 3276) f.HalfPoints = static_cast<int>(p);
    } else if (w == "cf") {
      f.Color = static_cast<int>(p);
    } else if (w == "super") {
      f.Vertical = 1;
    } else if (w == "sub") {
      f.Vertical = -1;
    } else if (w == "nosupersub") {
      f.Vertical = 0;
    } else if (w == "up") {
      f.Vertical = hasParameter && p == 0 ? 0 : 1;
    } else if (w == "dn") {
      f.Vertical = hasParameter && p == 0 ? 0 : -1;
    } else if (w == "uc") {
      if (hasParameter && p >= 0 && p <= 10) state.FallbackChars = static_cast<int>(p);
    } else if (w == "emdash") {
      Text(0x2014, state, out);
    } else if (w == "endash") {
      Text(0x2013, state, out);
    } else if (w == "bullet") {
      Text(0x2022, state, out);
    } else if (w == "lquote") {
      Text(0x2018, state, out);
    } else if (w == "rquote") {
      Text(0x2019, state, out);
    } else if (w == "ldblquote") {
      Text(0x201C, state, out);
    } else if (w == "rdblquote") {
      Text(0x201D, state, out);
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
      Text(' ', state, out);
    }
    // Any other control word changes nothing this box shows.
  }

  const std::string& s_;
  std::map<int, std::string> fonts_;
  std::vector<TColor> colors_;
  int fontNumber_ = -1;
  std::string fontName_;
  TColor color_;
};

}  // namespace

// Searching backwards from position 0 can match just at the start, so this is a prefix test that
// does not scan the input.
bool IsRtfText(const std::string& bytes) { return bytes.rfind("{\\rtf", 0) == 0; }

bool RtfToHtml(const std::string& rtf, std::string& html) {
  TRtfReader reader(rtf);
  std::string result;
  if (!reader.Read(result)) return false;
  html = std::move(result);
  return true;
}

}  // namespace qor
