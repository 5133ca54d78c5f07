// The text output of the result windows: font selection, measuring, a positioned writer with colour
// kinds, unit texts with raised exponents and lowered subscripts, and variable names with subscripts,
// Greek letters and accents. Positions are character columns and line numbers; one layout routine
// therefore serves the screen, the printer and pictures through its drawing target.
#pragma once

#include <cstdint>
#include <string>

#include "core/problem_model.h"
#include "driver/models/result_fonts.h"

namespace qor::results {

class TPrintJob;

// Write kinds of WriteStr: 0 font unchanged, 1 normal, 2 red, 3 blue, 4 green, 5 Symbol, 6 bold,
// 7 Symbol.
enum TWriteKind : std::int32_t {
  KindPlain = 0, KindNormal = 1, KindRed = 2, KindBlue = 3, KindGreen = 4, KindSymbol = 5, KindBold = 6,
  KindSymbol7 = 7,
};

class TResultText {
 public:
  virtual ~TResultText() = default;

  // ---- Output state ----
  TCanvas* Target = nullptr;
  std::int32_t CurrentFont = FontNormal;
  std::int32_t TextY = 0;
  std::int32_t LastTextWidth = 0;
  std::int32_t TopOffset = 5;
  double Scale = 1.0;
  bool ColorOutput = true;
  bool CopyingPicture = false;
  // Line pitch in pixels, the character width and the left margin of the output in use.
  std::int32_t ResultLineHeight = 18;
  std::int32_t CharWidth = 7;
  std::int32_t LeftMargin = 0;
  // The line counter (-1 before the first line) and the preview's command (above 1: stop).
  std::int32_t PrintLine = -1;
  std::int32_t PreviewCommand = 0;
  // What the window shows: scroll positions and the client height (for OktoPrint on the screen).
  std::int32_t ScrollX = 0;
  std::int32_t ScrollY = 0;
  std::int32_t ClientHeight = 0;
  // Printer metrics of an open print job.
  std::int32_t PrintCharWidth = 7;
  std::int32_t PrintLineHeight = 18;
  std::int32_t PrintLeftMargin = 0;
  bool PrintPreview = false;
  // The open print job while the layout prints: its line counter breaks the pages.
  TPrintJob* Job = nullptr;

  // ---- Primitives ----
  void SelectmyFont(std::int32_t fontKind);
  void ResetFont() { SelectmyFont(FontNormal); }
  void doBoldFont() { SelectmyFont(FontBold); }
  std::int32_t TextWidthP(const std::string& text);
  void WriteStr(std::int32_t col, std::int32_t line, const std::string& text, std::int32_t kind,
                std::int32_t textColour = 0, std::int32_t backColour = 0);
  void WriteNiceUnits(const std::string& units, std::int32_t col, std::int32_t line);
  bool OktoPrint() const;
  // Draws a variable name in display form at the current line and advances col.
  void DrawVariableName(std::int32_t& col, std::int32_t line, const std::string& name, std::int32_t kind,
                        std::int32_t textColour, std::int32_t backColour);
  // Advances the line counter; with a print job the job's counter moves and breaks the pages.
  void AdvancePrintLines(std::int32_t n);
  // The y of the current line.
  std::int32_t LineY() const { return PrintLine * ResultLineHeight + TopOffset; }
  // Columns taken by a width in pixels (a part of a character counts as one).
  std::int32_t ColumnsOf(std::int32_t width) const;
};

// "[" + units + "]" with a units text that names a string variable (of the unit of the last calculation)
// shown as that variable's text; empty for empty units; cut to 30 characters.
std::string BracketedUnits(const std::string& units);

}  // namespace qor::results
