/*
 * Supplies the small pieces the plot dialogs build on: filled combo boxes, sample icons drawn on
 * pixmaps, and the refusal mark on an edit field. The mark is kept in the dynamic property
 * "refused", which MarkRefused sets, Unmark clears and IsMarkedRefused reads; the red frame only
 * displays it.
 */
#include "plot_dialogs/plot_dialog_widgets.h"

#include <QComboBox>

#include <algorithm>
#include <vector>

#include <QLineEdit>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include "core/messages.h"
#include "driver/models/plot_painting.h"
#include "platform/text_codec.h"
#include "window_kit/display_painting.h"

namespace qor::plot_dialogs {

QComboBox* NewColorList(QWidget* parent, const QString& name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (int i = 0; i < 16; ++i) {
    QPixmap swatch(28, 12);
    swatch.fill(ColorOfIndex(i));
    box->addItem(QIcon(swatch), QString::number(i));
  }
  return box;
}

QComboBox* NewFontList(QWidget* parent, const QString& name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  // The item index serves as the font index, so inserting a name in the middle would shift the
  // fonts after it.
  box->addItems({QStringLiteral("Default"), QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                 QStringLiteral("Courier New"), QStringLiteral("Symbol"), QStringLiteral("Century SchoolBk"),
                 QStringLiteral("Bookman Old Style"), QStringLiteral("MS Sans Serif")});
  return box;
}

namespace {
constexpr int SampleWidth = 48, SampleHeight = 16;
}  // namespace

QIcon LineKindIcon(int code) {
  QPixmap sample(SampleWidth, SampleHeight);
  sample.fill(Qt::white);
  QPainter painter(&sample);
  DrawLineStyleSample(painter, code, QRect(0, 0, SampleWidth, SampleHeight), true, 0);
  return QIcon(sample);
}

QIcon SymbolIcon(int symbol, int colorIndex) {
  QPixmap sample(SampleWidth, SampleHeight);
  sample.fill(Qt::white);
  QPainter painter(&sample);
  const QColor color = ColorOfIndex(colorIndex);
  // Symbol numbers fall into three ranges: 0 writes "None", 16 and up draw a bar, and the rest
  // draw a point symbol.
  if (symbol == 0) {
    painter.drawText(sample.rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("None"));
  } else if (symbol >= 16) {
    static const Qt::BrushStyle brushes[] = {Qt::SolidPattern, Qt::DiagCrossPattern, Qt::BDiagPattern,
                                             Qt::FDiagPattern, Qt::CrossPattern,     Qt::NoBrush};
    painter.setPen(Qt::black);
    // Bars are black whatever colorIndex says. The brush is picked by symbol - 16, so 18 gives
    // index 2, BDiagPattern; numbers above 21 are held at index 5, NoBrush.
    painter.setBrush(QBrush(Qt::black, brushes[std::min(symbol - 16, 5)]));
    painter.drawRect(QRect(4, 2, SampleWidth - 9, SampleHeight - 5));
  } else {
    painter.setPen(color);
    // Symbols 8 to 14 are filled with the colour; the other point symbols get a white inside and a
    // coloured outline.
    painter.setBrush(symbol >= 8 && symbol <= 14 ? QBrush(color) : QBrush(Qt::white));
    const std::vector<TPoint> points = plots::SymbolOutline(symbol, SampleWidth / 2, SampleHeight / 2, 5);
    // The number of outline points selects the shape: two are opposite corners of an ellipse's
    // rectangle, none means a tiny dot, and other counts form a closed polygon.
    if (points.size() == 2) {
      painter.drawEllipse(QRect(QPoint(points[0].X, points[0].Y), QPoint(points[1].X, points[1].Y)));
    } else if (!points.empty()) {
      QPolygon polygon;
      for (const TPoint& p : points) polygon << QPoint(p.X, p.Y);
      painter.drawPolygon(polygon);
    } else {
      painter.drawEllipse(QPoint(SampleWidth / 2, SampleHeight / 2), 1, 1);
    }
  }
  return QIcon(sample);
}

void MarkRefused(QLineEdit* edit) {
  if (edit == nullptr) return;
  edit->setProperty("refused", true);
  edit->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid red; }"));
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  RateLimitedBeep();
}

void Unmark(QLineEdit* edit) {
  // Fields without the mark return at once, so this can run on every keystroke without resetting
  // the style sheet.
  if (edit == nullptr || !edit->property("refused").toBool()) return;
  edit->setProperty("refused", false);
  edit->setStyleSheet(QString());
}

bool IsMarkedRefused(const QWidget* edit) { return edit != nullptr && edit->property("refused").toBool(); }

// Unlike the marking functions, this needs a non-null field.
std::string TextOf(const QLineEdit* edit) { return platform::ToWindows1252(edit->text()); }

}  // namespace qor::plot_dialogs
