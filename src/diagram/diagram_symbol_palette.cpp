/*
 * Turns a palette number and a cell into a Symbol-font character, the markup it inserts and the
 * text drawn for it, and runs the pop-up grid that offers them. Cells are counted from 1, row by
 * row, and 0 means no cell. Mouse moves pass through CellAt to the framed cell, and a release
 * passes the cell's markup to OnInsert after the grid is hidden.
 */
#include "diagram/diagram_symbol_palette.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/display_helpers.h"
#include "window_kit/symbol_font.h"

namespace qor::diagram {

namespace {

// Indexed by cell - 1, so the string must keep one lower-case letter for each of the 24 cells;
// palette 2 derives its capitals from the same letters.
constexpr const char* GreekLetters = "abgdezhqiklmnxoprstufcyw";
// The useful symbols: plus-minus, infinity, product, sum, integral, diamond, degree, partial, bullet,
// not equal, approximately, less or equal, the arrows left-right, left, up, right, down, greater or
// equal, the double arrows left-right and right, and the angle.
constexpr unsigned char Symbols[21] = {177, 165, 213, 229, 242, 168, 176, 182, 183, 185, 187,
                                       163, 171, 172, 173, 174, 175, 179, 219, 222, 208};
// The accent cells of palette 3 and the markup each inserts.
constexpr int DotCell = 22, BarCell = 23, HatCell = 24;
// The cell of palette 3 that inserts the degree sign as it is.
constexpr int DegreeCell = 7;

bool InRange(int palette, int cell) { return palette >= 1 && palette <= 3 && cell >= 1 && cell <= PaletteCells; }

}  // namespace

// The range check comes first because the letter is read before the palette is looked at. Palette
// 2, cell 3 reads "g" and shifts it to "G".
unsigned char PaletteCharacter(int palette, int cell) {
  if (!InRange(palette, cell)) return 0;
  const auto letter = static_cast<unsigned char>(GreekLetters[cell - 1]);
  if (palette == 1) return letter;
  if (palette == 2) return static_cast<unsigned char>(letter - 'a' + 'A');
  return cell <= 21 ? Symbols[cell - 1] : 0;
}

// The accent cells must be handled before the general case: PaletteCharacter gives 0 for them,
// which would put a null character into the markup. Palette 1, cell 1 takes the last line and
// gives "\sa\".
std::string PaletteInsertion(int palette, int cell) {
  if (!InRange(palette, cell)) return {};
  if (palette == 3) {
    if (cell == DegreeCell) return std::string(1, static_cast<char>(176));
    if (cell == DotCell) return "\\.";
    if (cell == BarCell) return "\\_";
    if (cell == HatCell) return "\\^";
  }
  return "\\s" + std::string(1, static_cast<char>(PaletteCharacter(palette, cell))) + "\\";
}

QString PaletteCellText(int palette, int cell) {
  if (!InRange(palette, cell)) return {};
  if (palette == 3 && cell >= DotCell) {
    // These are combining marks, which Unicode draws over the character before them, hence the "X"
    // in front.
    const char16_t accent = cell == DotCell ? 0x0307 : (cell == BarCell ? 0x0304 : 0x0302);
    return QStringLiteral("X") + QChar(accent);
  }
  const unsigned char c = PaletteCharacter(palette, cell);
  // A character without a Unicode counterpart (0) is shown by its own code.
  const char32_t u = palette == 3 ? SymbolHighCharToUnicode(c) : SymbolCharToUnicode(static_cast<char>(c));
  return u != 0 ? QString::fromUcs4(&u, 1) : QString(QChar(c));
}

TSymbolPalette::TSymbolPalette(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel1"));
  // Without tracking, Qt reports moves only while a button is held, and hovering would frame
  // nothing.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  // The extra pixel holds the closing grid lines: 6 * 18 + 1 = 109 wide and 4 * 18 + 1 = 73 high.
  setFixedSize(PaletteColumns * PaletteCellSize + 1, PaletteRows * PaletteCellSize + 1);
  hide();
}

void TSymbolPalette::ShowPalette(int palette) {
  palette_ = palette >= 1 && palette <= 3 ? palette : 1;
  framed_ = 0;
  show();
  raise();
  update();
}

int TSymbolPalette::CellAt(QPoint p) const {
  // Negative points must be refused before dividing, since -5 / 18 truncates to 0 and would count
  // as the first column. Point (40, 20) is column 2, row 1, thus cell 9.
  if (p.x() < 0 || p.y() < 0) return 0;
  const int column = p.x() / PaletteCellSize, row = p.y() / PaletteCellSize;
  if (column >= PaletteColumns || row >= PaletteRows) return 0;
  return column + PaletteColumns * row + 1;
}

void TSymbolPalette::Hover(QPoint p) {
  const int cell = CellAt(p);
  if (cell != framed_) {
    framed_ = cell;
    update();
  }
}

bool TSymbolPalette::Release(QPoint p) {
  if (isHidden()) return false;
  const int cell = CellAt(p);
  if (cell == 0) return false;
  // The markup is fetched and the palette closed before the callback runs, so a callback that
  // opens a palette again is not undone here.
  const std::string insertion = PaletteInsertion(palette_, cell);
  hide();
  framed_ = 0;
  if (OnInsert) OnInsert(insertion);
  return true;
}

void TSymbolPalette::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  QFont font = painter.font();
  font.setPointSize(10);
  painter.setFont(font);
  painter.setPen(Qt::gray);
  for (int c = 0; c <= PaletteColumns; ++c) painter.drawLine(c * PaletteCellSize, 0, c * PaletteCellSize, PaletteRows * PaletteCellSize);
  for (int r = 0; r <= PaletteRows; ++r) painter.drawLine(0, r * PaletteCellSize, PaletteColumns * PaletteCellSize, r * PaletteCellSize);
  painter.setPen(Qt::black);
  for (int cell = 1; cell <= PaletteCells; ++cell) {
    const int column = (cell - 1) % PaletteColumns, row = (cell - 1) / PaletteColumns;
    const QRect r(column * PaletteCellSize, row * PaletteCellSize, PaletteCellSize, PaletteCellSize);
    painter.drawText(r, Qt::AlignCenter, PaletteCellText(palette_, cell));
  }
  if (framed_ > 0) {
    const int column = (framed_ - 1) % PaletteColumns, row = (framed_ - 1) / PaletteColumns;
    painter.setPen(QPen(Qt::blue, 2));
    // The frame is inset by a pixel so that the two-pixel pen stays within the cell.
    painter.drawRect(QRect(column * PaletteCellSize + 1, row * PaletteCellSize + 1, PaletteCellSize - 2, PaletteCellSize - 2));
  }
}

void TSymbolPalette::mouseMoveEvent(QMouseEvent* event) { Hover(event->position().toPoint()); }

void TSymbolPalette::mouseReleaseEvent(QMouseEvent* event) { Release(event->position().toPoint()); }

void TSymbolPalette::leaveEvent(QEvent*) {
  if (framed_ != 0) {
    framed_ = 0;
    update();
  }
}

}  // namespace qor::diagram
