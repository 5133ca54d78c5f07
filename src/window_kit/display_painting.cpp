/*
 * Turns colour indexes, font codes and the font preferences into Qt colours and fonts, and draws
 * arrow heads, character accents and line-style samples on a painter handed in by the caller.
 * Sizes arrive as drawing units with a scale and are rounded to whole pixels, with pen widths held
 * at one pixel or more. Each drawing function puts a keeper on the stack first, so the caller's
 * pen and brush come back on every way out. The font functions only return a font and leave it to
 * the caller to set it.
 */
#include "window_kit/display_painting.h"

#include <QPen>
#include <QPolygon>

#include <cctype>
#include <cmath>

#include "core/display_helpers.h"
#include "core/program_settings.h"
#include "core/settings.h"

namespace qor {

namespace {

int Round(double x) { return static_cast<int>(std::lround(x)); }

// Keeps the painter's pen and brush over a drawing.
class TPenKeeper {
 public:
  // Copies the pen and brush at construction and puts them back at the end of the scope, early
  // returns included. Font, transform and clipping are not kept. The painter is held by reference,
  // so it must outlive the keeper.
  explicit TPenKeeper(QPainter& p) : p_(p), pen_(p.pen()), brush_(p.brush()) {}
  ~TPenKeeper() {
    p_.setPen(pen_);
    p_.setBrush(brush_);
  }
  TPenKeeper(const TPenKeeper&) = delete;
  TPenKeeper& operator=(const TPenKeeper&) = delete;

 private:
  QPainter& p_;
  QPen pen_;
  QBrush brush_;
};

}  // namespace

QColor ColorOfIndex(std::int32_t index) {
  const TRgb c = RGBColorOfIndex(index);
  return QColor(c.Red, c.Green, c.Blue);
}

QFont TextFontOf(std::int32_t fontIndex, double size, double scale, std::int32_t styleCode) {
  const TTextFontForm form = DescribeTextFont(fontIndex, size, scale, 0, 0, styleCode);
  QFont font(QString::fromLatin1(form.Face.c_str()));
  // The height is expected as a negative number: -16 gives 16 pixels. Zero or a positive height
  // ends at 1, since Qt refuses a pixel size below one.
  font.setPixelSize(std::max(1, -form.Height));
  font.setBold(form.Weight >= 700);
  font.setItalic(form.Italic);
  font.setUnderline(form.Underline);
  return font;
}

void DrawArrowHead(QPainter& painter, QPoint tail, QPoint head, double size, const QColor& color,
                   std::int32_t style, double scale) {
  TIntPoint c1, c2, notch;
  ArrowHeadPoints({tail.x(), tail.y()}, {head.x(), head.y()}, size, scale, c1, c2, notch);
  TPenKeeper keep(painter);
  switch (style) {
    case 1:
    case 2: {
      // Style 2 leaves the caller's pen in place, so its outline follows that pen and not the
      // color argument; style 1 uses color for both.
      painter.setBrush(style == 1 ? color : QColor(Qt::white));
      if (style == 1) painter.setPen(color);
      painter.drawPolygon(QPolygon({head, QPoint(c1.X, c1.Y), QPoint(c2.X, c2.Y)}));
      break;
    }
    case 4:
      painter.setBrush(color);
      painter.setPen(color);
      painter.drawPolygon(QPolygon({head, QPoint(c1.X, c1.Y), QPoint(notch.X, notch.Y), QPoint(c2.X, c2.Y)}));
      break;
    case 3: {
      // The radius is rounded once, after scaling: size 2.5 at scale 3 is 7.5 and gives 8 pixels.
      const int r = Round(size * scale);
      painter.setBrush(color);
      painter.setPen(color);
      painter.drawEllipse(head, r, r);
      break;
    }
    default: break;
  }
}

void DrawBarAccent(QPainter& painter, char character, int x, double scale, int width, int y) {
  TPenKeeper keep(painter);
  QPen pen = painter.pen();
  pen.setWidth(std::max(1, Round(scale / 2)));
  painter.setPen(pen);
  const int minimum = Round(5 * scale);
  int left = x, right = x + width;
  // A narrow character gets a bar of the minimum length centred over it. At scale 2 and width 4
  // the minimum is 10, widen is 3, and the bar runs from x - 3 to x + 7.
  if (width < minimum) {
    const int widen = std::max(1, (minimum - width) / 2);
    left = x - widen;
    right = left + minimum;
  }
  // The cast matters: a character above 127 may be a negative char, which isupper must not be
  // given.
  const bool upper = std::isupper(static_cast<unsigned char>(character)) != 0;
  const int lineY = upper ? y : y + Round(scale);
  painter.drawLine(left, lineY, right, lineY);
}

void DrawHatAccent(QPainter& painter, char character, int x, double scale, int width, int y, int textHeight) {
  TPenKeeper keep(painter);
  const int s = std::max(1, Round(scale));
  // Centres a hat six units wide over the character. With s = 2 and width 20, f is 4: the feet
  // stand near x + 4 and x + 16 and the peak at x + 10. For a character narrower than six units f
  // is negative and the hat starts left of x.
  const int f = ((width / s) - 6) * s / 2;
  if (std::isupper(static_cast<unsigned char>(character)) == 0) y += s;
  QPen pen = painter.pen();
  pen.setWidth(std::max(1, Round(scale / 2)));
  painter.setPen(pen);
  const QPoint a(x + f, y), b(x + f + 3 * s, y - textHeight / 5), c(x + f + 6 * s + 1, y + 1);
  painter.drawLine(a, b);
  painter.drawLine(b, c);
}

void DrawLineStyleSample(QPainter& painter, std::int32_t style, const QRect& rect, bool showNone,
                         std::int32_t itemState) {
  TPenKeeper keep(painter);
  // Returns before the white fill, so the background the caller painted stays visible behind the
  // word or the empty entry.
  if (style == 0) {
    if (showNone) painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "None");
    return;
  }
  painter.fillRect(rect, Qt::white);
  if (itemState == 17) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  const TLineStyle line = LineStyleOf(style);
  QPen pen(Qt::black);
  pen.setWidth(line.Width);
  // Qt's default square cap would lengthen each dash by the pen width and eat into the gaps.
  pen.setCapStyle(Qt::FlatCap);
  // Qt counts dash patterns in pen widths, not pixels: Dash 6, Period 10 and Width 2 become 3 on
  // and 2 off. A Dash of 0 keeps the line solid.
  if (line.Dash > 0) pen.setDashPattern({static_cast<double>(line.Dash) / line.Width,
                                         static_cast<double>(line.Period - line.Dash) / line.Width});
  painter.setPen(pen);
  const int y = rect.top() + rect.height() / 2;
  painter.drawLine(rect.left() + 5, y, rect.right() - 5, y);
}

QFont PreferredScreenFont(const QFont& base) {
  QFont font = base;
  const std::int32_t face = Preferences.Word(prefs::ScreenFontIndex);
  const std::int32_t size = Preferences.Word(prefs::ScreenFontSize);
  // A code outside the range leaves that property of base untouched, so face and size can be
  // chosen independently.
  if (face >= 1 && face <= 7) font.setFamily(QString::fromStdString(ScreenFontFace(face)));
  if (size >= 1 && size <= 6) font.setPointSize(ScreenFontPointSize(size));
  return font;
}

QFont PreferredTableFont(const QFont& base) {
  // Indexed directly by the preference code, so the order must not change; a null entry keeps the
  // face of base. Code 3 gives Courier New, and size code 3 below gives 12 points.
  static const char* const faces[] = {"Arial", "Arial", "Times New Roman", "Courier New", nullptr,
                                      "Century SchoolBook", "Bookman Old Style", "System"};
  static const int points[] = {10, 8, 10, 12, 14, 16, 18};
  QFont font = base;
  const std::int32_t face = Preferences.Word(prefs::ScreenFontIndex);
  const std::int32_t size = Preferences.Word(prefs::ScreenFontSize);
  // The defaults (0, 0) keep the grid's own font, as a new user sees it.
  if (face >= 1 && face <= 7 && faces[face] != nullptr) font.setFamily(QString::fromLatin1(faces[face]));
  if (size >= 1 && size <= 6) font.setPointSize(points[size]);
  return font;
}

}  // namespace qor
