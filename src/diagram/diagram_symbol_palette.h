// The symbol palettes of the text item dialog: lower-case Greek letters, upper-case Greek letters and
// useful symbols, each 24 characters of the Symbol font in 6 columns by 4 rows. Moving the mouse over a
// palette frames the cell under it; releasing the button over a cell inserts that cell's markup into
// the item's text: "\s", the Symbol-font character and "\" (a Symbol run of the text markup), the
// degree sign itself, or the dot, bar or hat accent over the letter before it.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace qor::diagram {

inline constexpr int PaletteColumns = 6, PaletteRows = 4, PaletteCells = PaletteColumns * PaletteRows;
// Side of a cell in pixels (18/96 inch at 96 pixels per inch).
inline constexpr int PaletteCellSize = 18;

// The Symbol-font character of cell (1-based, row by row) of palette 1, 2 or 3; 0 for the accent cells
// 22 to 24 of palette 3 and for cells or palettes out of range.
unsigned char PaletteCharacter(int palette, int cell);
// What releasing the mouse over the cell inserts; empty for cells or palettes out of range.
std::string PaletteInsertion(int palette, int cell);
// The cell as it is shown (the character as Unicode; the accents over "X").
QString PaletteCellText(int palette, int cell);

class TSymbolPalette : public QWidget {
  Q_OBJECT
 public:
  explicit TSymbolPalette(QWidget* parent = nullptr);
  // Shows palette 1, 2 or 3 with no cell framed.
  void ShowPalette(int palette);
  int Palette() const { return palette_; }
  // The cell (1-based) under a point of the palette, 0 outside the grid.
  int CellAt(QPoint p) const;
  int FramedCell() const { return framed_; }
  // The mouse over the palette at a point of the palette (also while the button pressed on a palette
  // button is held): frames the cell under it.
  void Hover(QPoint p);
  // The button released at a point of the palette: over a cell, hands its insertion to OnInsert and
  // hides the palette. True when a cell was chosen.
  bool Release(QPoint p);
  std::function<void(const std::string&)> OnInsert;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int palette_ = 1;
  int framed_ = 0;
};

}  // namespace qor::diagram
