/*
 * Turns character columns and line numbers into pixels and draws plain text, units and variable
 * names on the canvas in Target. WriteStr is the base: it picks font and colour, draws, and leaves
 * the position and width in TextY and LastTextWidth, from which DrawVariableName goes on with
 * accents, raised parts and subscripts. The writers put the normal font back at their end, so a
 * caller that wants another font for KindPlain text selects it before each call.
 */
#include "results/result_text.h"

#include "window_kit/print_job.h"

#include <cmath>

#include "core/display_attributes.h"
#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/variable_lookup.h"
#include "driver/window_services.h"

namespace qor::results {

namespace {

constexpr TRgb Black{0, 0, 0};
constexpr TRgb Red{255, 0, 0};
constexpr TRgb Blue{0, 0, 255};
constexpr TRgb Green{0, 128, 0};
constexpr TRgb White{255, 255, 255};

bool SubscriptsShown() { return Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0; }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again.
void ReplaceEvery(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
}

// The accent markers of the name markup as the drawing reads them: "__" bar, "_^" hat, "_." dot, and
// "_" + character 14 before a raised part.
void MarkAccents(std::string& text) {
  ReplaceEvery(text, "\\_", "__");
  ReplaceEvery(text, "\\^", "_^");
  ReplaceEvery(text, "\\.", "_.");
  ReplaceEvery(text, "|", std::string("_") + '\x0E');
}

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

}  // namespace

std::string BracketedUnits(const std::string& units) {
  // The emptiness test is made on the looked-up text, not on the units, so a lookup that yields
  // nothing gives no bare brackets.
  std::string text;
  StringVariableText(UnitOfLastCalculation(), units.substr(0, MaxNameLength), 0, text);
  if (text.empty()) return text;
  return ("[" + text + "]").substr(0, MaxNameLength);
}

void TResultText::SelectmyFont(std::int32_t fontKind) {
  CurrentFont = fontKind;
  if (Target != nullptr) Target->SetFont(ResultFont(static_cast<TFontKind>(fontKind)));
}

std::int32_t TResultText::TextWidthP(const std::string& text) {
  // Without a canvas the width is an estimate: 5 characters at a CharWidth of 7 give 35 pixels.
  return Target != nullptr ? Target->TextWidth(text) : static_cast<std::int32_t>(text.size()) * CharWidth;
}

std::int32_t TResultText::ColumnsOf(std::int32_t width) const {
  // Rounds up: with a CharWidth of 7, 14 pixels take 2 columns and 15 take 3.
  return CharWidth > 0 ? (width + CharWidth - 1) / CharWidth : 0;
}

void TResultText::AdvancePrintLines(std::int32_t n) {
  if (Job == nullptr) {
    PrintLine += n;
    return;
  }
  // The job works on its own counter, so the current line goes in first and the moved line and the
  // preview's command come back afterwards.
  Job->PrintLine = PrintLine;
  Job->AdvancePrintLines(n);
  PrintLine = Job->PrintLine;
  PreviewCommand = Job->PreviewCommand;
}

bool TResultText::OktoPrint() const {
  if (Printing || CopyingPicture) return true;
  const std::int32_t y = LineY();
  // The margin of one line height at the top keeps a line that is partly scrolled out: with
  // ScrollY 100 and a height of 18, lines from y 82 on are drawn.
  return y >= ScrollY - ResultLineHeight && y <= ScrollY + ClientHeight;
}

void TResultText::WriteStr(std::int32_t col, std::int32_t line, const std::string& text, std::int32_t kind,
                           std::int32_t textColour, std::int32_t) {
  if (kind >= KindNormal && kind <= KindGreen) SelectmyFont(FontNormal);
  else if (kind == KindSymbol || kind == KindSymbol7) SelectmyFont(FontSymbol);
  else if (kind == KindBold) SelectmyFont(FontBold);
  TRgb colour = kind == KindRed ? Red : kind == KindBlue ? Blue : kind == KindGreen ? Green : Black;
  // A text colour above 0 overrides the colour of the kind.
  if (textColour > 0) colour = SolutionTextColor(textColour);
  if (ColorOutput && Target != nullptr) Target->SetTextColor(colour);
  const std::int32_t y = line * ResultLineHeight + TopOffset;
  const std::int32_t x = col * CharWidth + LeftMargin;
  if (Target != nullptr) Target->Text(x, y, text);
  TextY = y;
  // Measured before ResetFont, because the width depends on the font the text was drawn in.
  LastTextWidth = TextWidthP(text);
  ResetFont();
}

void TResultText::WriteNiceUnits(const std::string& units, std::int32_t col, std::int32_t line) {
  if (units.empty() || Target == nullptr) return;
  std::string s = BracketedUnits(units);
  // The loop below reads one character at a time and knows a power only as a single '^'.
  ReplaceEvery(s, "**", "^");
  std::int32_t y = line * ResultLineHeight + TopOffset;
  std::int32_t x = col * CharWidth + LeftMargin;
  const std::int32_t x0 = x;
  SelectmyFont(FontNormal);
  if (ColorOutput) {
    Target->SetTextColor(Blue);
  }
  bool raised = false, lowered = false;
  std::int32_t depth = 0;
  const std::string terminators = " ]*/\\-)";
  auto draw = [&](const std::string& piece) {
    Target->Text(x, y, piece);
    x += Target->TextWidth(piece);
  };
  for (const char c : s) {
    // Inside parentheses the terminators are drawn like other characters, so in "m^(1/2)" the
    // slash stays raised. The closing parenthesis brings depth back to 0 first and so ends the
    // exponent.
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == '^') {
      raised = true;
      y -= Round(2 * Scale);
      SelectmyFont(FontSmall);
    } else if (terminators.find(c) == std::string::npos || depth > 0) {
      if (c != '_') {
        draw(std::string(1, c));
      } else if (lowered) {
        // A second '_' within a subscript separates its parts with a comma instead of lowering
        // further.
        draw(",");
      } else {
        y += Round(6 * Scale);
        lowered = true;
        raised = false;
        SelectmyFont(FontSmall);
      }
    } else {
      // The closing parenthesis belongs to the exponent or subscript, so it is drawn before the
      // shift and font are undone; other terminators are drawn after, on the normal line.
      if (c == ')') draw(")");
      if (lowered) y -= Round(6 * Scale);
      if (raised) y += Round(2 * Scale);
      lowered = raised = false;
      SelectmyFont(FontNormal);
      if (c != ')') draw(std::string(1, c));
    }
  }
  // The units are the last text written: their width closes the item's rectangle.
  LastTextWidth = x - x0;
  ResetFont();
}

void TResultText::DrawVariableName(std::int32_t& col, std::int32_t line, const std::string& name,
                                   std::int32_t kind, std::int32_t textColour, std::int32_t backColour) {
  const std::int32_t x0 = col * CharWidth + LeftMargin;
  std::string plain = name;
  // An array element is drawn as a subscripted name: "X[3]" becomes "X_3".
  if (!plain.empty() && plain.back() == ']') {
    plain.pop_back();
    const std::size_t open = plain.find('[');
    if (open != std::string::npos) plain[open] = '_';
  }
  bool greek = false;
  std::string markup = FormatVariableName(plain, 255, greek);
  // The marks' markup is read only where subscripts are shown; else the name is written as it is (the
  // markup's control character would show as a box).
  if (SubscriptsShown()) MarkAccents(markup);
  // The text before the first '_' is the base; the rest is consumed from the front, stage by
  // stage, while f holds the width drawn so far from x0.
  const std::size_t split = markup.find('_');
  const std::int32_t baseKind = greek ? KindSymbol : kind;
  std::int32_t f = 0;
  if (split == std::string::npos || !SubscriptsShown() || Target == nullptr) {
    WriteStr(col, line, markup, baseKind, textColour, backColour);
    f = LastTextWidth;
  } else {
    if (ColorOutput) {
      Target->SetTextColor(SolutionTextColor(textColour));
    }
    WriteStr(col, line, markup.substr(0, split), baseKind, textColour, backColour);
    const std::int32_t y = TextY;
    f = LastTextWidth;
    std::string rest = markup.substr(split + 1);
    auto drawAt = [&](std::int32_t font, std::int32_t x, std::int32_t yy, const std::string& text) {
      SelectmyFont(font);
      if (text.empty()) return 0;
      Target->Text(x, yy, text);
      return Target->TextWidth(text);
    };
    // A part that starts with '@' continues the name on the base line, up to the next '_'.
    if (!rest.empty() && rest.front() == '@') {
      bool greek2 = false;
      std::string part = FormatVariableName(rest.substr(1), 255, greek2);
      MarkAccents(part);
      const std::size_t next = part.find('_');
      rest = next == std::string::npos ? std::string() : part.substr(next + 1);
      part = part.substr(0, next);
      f += drawAt(greek2 ? FontSymbol : FontNormal, x0 + f, y, part);
    }
    bool accent = false;
    std::int32_t raisedWidth = 0;
    if (!rest.empty()) {
      // The split took the first character of the accent mark, so the second one, which tells the
      // accent, now leads the rest.
      const char marker = rest.front();
      if (marker == '_' || marker == '^' || marker == '.') {
        const char first = plain.empty() ? ' ' : plain.front();
        if (marker == '_') Target->Accent(TAccent::Bar, first, x0, Scale, f, y);
        else if (marker == '^') Target->Accent(TAccent::Hat, first, x0, Scale, f, y);
        else Target->Dot(x0 + f / 2, y, Round(Scale));
        rest.erase(0, 1);
        accent = true;
      } else if (marker == '\x0E') {
        const std::size_t next = rest.find('_');
        // f is not advanced, so a following subscript starts below the raised part at the same x:
        // "x|a_b" puts a above b.
        raisedWidth = drawAt(FontSmall, x0 + f, y - ResultLineHeight / 3, rest.substr(1, next == std::string::npos ? std::string::npos : next - 1));
        rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
      }
    }
    const std::int32_t lowY = y + ResultLineHeight / 3;
    for (std::size_t next = rest.find('_'); next != std::string::npos; next = rest.find('_')) {
      bool g = false;
      std::string piece = FormatVariableName(rest.substr(0, next + 1), 255, g);
      rest.erase(0, next + 1);
      if (!piece.empty() && piece.back() == '_') {
        // The '_' right after accented text opens the subscript and is dropped; later ones
        // separate subscripts and become commas.
        if (accent) piece.pop_back();
        else piece.back() = ',';
      }
      accent = false;
      f += drawAt(g ? FontSymbolSmall : FontSmall, x0 + f, lowY, piece);
    }
    // A raised mark behind an earlier subscript arrives here; its control character is dropped and
    // the text is drawn as the last piece.
    if (!rest.empty() && rest.front() == '\x0E') rest.erase(0, 1);
    bool g = false;
    const std::string last = FormatVariableName(rest, 255, g);
    std::int32_t w = 0;
    // With accent still set no '_' followed the mark, so the remaining text belongs to the name
    // itself and stays on the base line.
    if (accent) w = drawAt(g ? FontSymbol : FontNormal, x0 + f, y, last);
    else w = drawAt(g ? FontSymbolSmall : FontSmall, x0 + f, lowY, last);
    f += w;
    // The wider of the raised part and the last piece counts: 20 pixels above 12 add 8.
    if (raisedWidth > 0 && w < raisedWidth) f += raisedWidth - w;
  }
  // Rounds up but forgives one pixel of overhang: with a CharWidth of 7, 15 pixels advance 2
  // columns and 16 advance 3.
  col += CharWidth > 0 ? (f + CharWidth - 2) / CharWidth : 0;
  ResetFont();
}

}  // namespace qor::results
