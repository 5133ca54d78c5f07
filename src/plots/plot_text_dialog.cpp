/*
 * Lets the user edit the text, symbols and appearance of a plot's text items, with a live preview.
 * The editing steps are plain functions on a TTextSelection; the dialog reads one from the line
 * edit with Selection, passes it to a step and writes it back with SetSelection. The dialog works
 * on the item inside the plot itself: the constructor copies it to saved_, ShowItem moves it into
 * the fields, and Commit writes the fields back. Until then the preview draws a temporary item
 * that PreviewItem builds from the fields. Cancelling relies on saved_ and firstIndex_ to undo
 * what was already written, and pending_ marks a follow-up item that Apply appended but nobody has
 * typed into.
 */
#include "plots/plot_text_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>

#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_painting.h"
#include "window_kit/painter_canvas.h"

namespace qor::plots {

// ---- Editing steps ----

std::string StyleAsMarkup(const std::string& text, std::int16_t style) {
  // Turns the style bits into codes around the text: 1 gives \b, 2 gives \i and 4 gives \-, each
  // wrapped outside the one before. Text "T " with style 3 loses its blank, becomes \bT\b and then
  // \i\bT\b\i.
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // This must come before the style codes are added, because they bring backslashes of their own
  // and the test for a text without any would then fail.
  if (t.find('_') != std::string::npos && t.find('\\') == std::string::npos) t += "\\";
  if ((style & 1) != 0) t = "\\b" + t + "\\b";
  if ((style & 2) != 0) t = "\\i" + t + "\\i";
  if ((style & 4) != 0) t = "\\-" + t + "\\-";
  return t;
}

namespace {

// Start is limited first because the room left for Length depends on it. In a text of 5
// characters, start 7 and length 3 become start 5 and length 0, so the substr, insert and replace
// calls that follow stay within the text.
void Clamp(TTextSelection& e) {
  const int n = static_cast<int>(e.Text.size());
  e.Start = std::clamp(e.Start, 0, n);
  e.Length = std::clamp(e.Length, 0, n - e.Start);
}

}  // namespace

// Takes the first two occurrences of the code out of the selection, or puts one on both sides if
// there are fewer than two. Without a selection the whole text is used. T becomes \bT\b and, as
// the result stays selected, a second call gives T again.
void ToggleMarkup(TTextSelection& e, const std::string& code) {
  Clamp(e);
  if (e.Length == 0) e.Start = 0, e.Length = static_cast<int>(e.Text.size());
  std::string s = e.Text.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.Length));
  const std::size_t first = s.find(code);
  const std::size_t second = first == std::string::npos ? std::string::npos : s.find(code, first + code.size());
  if (second != std::string::npos) {
    // The later occurrence goes first; erasing the earlier one would shift the offset held in
    // second.
    s.erase(second, code.size());
    s.erase(first, code.size());
  } else {
    s = code + s + code;
  }
  e.Text.replace(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.Length), s);
  e.Length = static_cast<int>(s.size());
}

void WrapScript(TTextSelection& e, bool superscript) {
  Clamp(e);
  if (e.Length == 0) return;
  const std::string s = (superscript ? "\\u" : "\\d") +
                        e.Text.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.Length)) + "\\";
  e.Text.replace(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.Length), s);
  e.Length = static_cast<int>(s.size());
}

// Places the two characters \m behind the selection, whose text is kept, and moves the caret past
// them. With both characters of "ab" selected, the text becomes ab\m and the caret stands at 4.
void InsertNewLine(TTextSelection& e) {
  Clamp(e);
  e.Start += e.Length;
  e.Length = 0;
  e.Text.insert(static_cast<std::size_t>(e.Start), "\\m");
  e.Start += 2;
}

// Cells count from 1, and 0 means that the cell has no character. Cell 3 gives 'g' in palette 1,
// 'G' in palette 2 and code 213 in palette 3. Cells 22 to 24 of palette 3 return 0 because they
// are marks, which InsertPaletteCell handles itself.
unsigned char PaletteCharacter(int palette, int cell) {
  static const char greek[] = "abgdezhqiklmnxoprstufcyw";
  // A code added here also needs a case in SymbolGlyph, or its button shows the plain character of
  // that code.
  static constexpr std::array<unsigned char, 21> symbols = {177, 165, 213, 229, 242, 168, 176, 182, 183, 185, 187,
                                                            163, 171, 172, 173, 174, 175, 179, 219, 222, 208};
  if (cell < 1 || cell > 24) return 0;
  if (palette == 1) return static_cast<unsigned char>(greek[cell - 1]);
  if (palette == 2) return static_cast<unsigned char>(greek[cell - 1] - 'a' + 'A');
  if (palette == 3 && cell <= 21) return symbols[static_cast<std::size_t>(cell - 1)];
  return 0;
}

// Whatever is neither 22 nor 23 comes out as "hat", so callers test for cells 22 to 24 first.
const char* PaletteMarkName(int cell) { return cell == 22 ? "dot" : cell == 23 ? "bar" : "hat"; }

// Returns false with the text unchanged when the cell has no character or when a mark has no
// selection to go over. ChoosePaletteCell depends on that result to decide whether to show its
// message.
bool InsertPaletteCell(TTextSelection& e, int palette, int cell) {
  Clamp(e);
  if (palette == 3 && cell >= 22 && cell <= 24) {
    if (e.Length == 0) return false;
    const std::string mark = cell == 22 ? "\\." : cell == 23 ? "\\_" : "\\^";
    // A mark encloses the selected text: a backslash and the character of code 1 before it, the
    // mark's own code after it. A selected "x" with cell 22 grows to 5 characters, and the caret
    // goes behind them with nothing selected.
    const std::string s = std::string("\\") + '\x01' +
                          e.Text.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.Length)) + mark;
    e.Text.replace(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.Length), s);
    e.Start += static_cast<int>(s.size());
    e.Length = 0;
    return true;
  }
  const unsigned char c = PaletteCharacter(palette, cell);
  if (c == 0) return false;
  e.Start += e.Length;  // the caret is at the end of a selection, which stays
  e.Length = 0;
  // Cell 7 (code 176) goes in bare, without the \s and \n around it, so the caret moves by 1 and
  // not by 3.
  if (palette == 3 && cell == 7) {
    e.Text.insert(static_cast<std::size_t>(e.Start), 1, static_cast<char>(c));
    e.Start += 1;
    return true;
  }
  // The "\\n" is a backslash and the letter n, not a line break. Cell 3 of palette 1 at the end of
  // "ab" gives ab\sg\n with the caret at 5, between the g and the closing code.
  e.Text.insert(static_cast<std::size_t>(e.Start), std::string("\\s") + static_cast<char>(c) + "\\n");
  e.Start += 3;  // after the character, before "\n": further typing stays in the Symbol font
  return true;
}

// One backslash or underscore anywhere is enough to rule out a free angle, so "a_1" is refused as
// well as \bT\b.
bool InclinationAllowed(const std::string& text) {
  return text.find('\\') == std::string::npos && text.find('_') == std::string::npos;
}

// The index is the item's Font number, in the same order as FontNames. Numbers outside 0 to 7 take
// the nearest end: -3 gives Arial, 12 gives MS Sans Serif.
const char* PlotFontFace(int font) {
  static const char* faces[] = {"Arial",  "Arial",  "Times New Roman", "Courier New", "Symbol", "Century School Book",
                                "Bookman Old Style", "MS Sans Serif"};
  return faces[std::clamp(font, 0, 7)];
}

// ---- The dialog ----

namespace {

// The position in this list is stored as the item's Font number, so the order must stay in step
// with PlotFontFace. "Default" is number 0, for which that function returns Arial.
const char* const FontNames[] = {"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk",
                                 "Bookman Old Style", "MS Sans Serif"};

QColor QtColor(TRgb c) { return QColor(c.Red, c.Green, c.Blue); }

// The preview box: the item drawn by the plot's own text routine, with its opaque background, the legend
// sample of its curve and its frame.
class TTextPreview : public QWidget {
 public:
  // Holds a callback instead of an item, so each paint fetches the current state of the fields and
  // a change needs no more than an update(). The plot is kept by reference and must outlive the
  // widget.
  TTextPreview(TPlotRecord& plot, std::function<TPlotTextItem()> item, QWidget* parent)
      : QWidget(parent), plot_(plot), item_(std::move(item)) {
    setObjectName(QStringLiteral("PaintText"));
    setMinimumSize(360, 70);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    TPlotTextItem item = item_();
    // Works on the local copy, so the text it fills in for a variable does not replace the "~"
    // stored in the plot.
    RefreshVariableText(item);
    TPainterCanvas target(painter, {.Aliased = true});
    TPlotDrawOptions options;
    // measured first, then centred in the box with the legend sample left of it
    const std::int16_t style = item.Style;
    LayoutText(target, item, false, options);
    // The style is put back so that drawing starts from the item's own value, whatever the
    // measuring left in it.
    item.Style = style;
    // A legend sample takes 25 pixels left of the text and counts as part of the width. In a 360
    // by 70 box, a text of 100 by 20 without a sample gets left 125 and top 20; with one, left is
    // 112 + 25 = 137.
    const int sample = item.LegendCurve >= 1 ? 25 : 0;
    const int w = item.Bounds.Right - item.Bounds.Left + sample, h = item.Bounds.Bottom - item.Bounds.Top;
    // The lower limit of 5 keeps the start of a text larger than the box visible; it then runs out
    // at the right or bottom.
    const int left = std::max(5, (width() - w) / 2 - 5) + sample, top = std::max(5, (height() - h) / 2 - 5);
    item.Bounds = TPackedRect{static_cast<std::int16_t>(left + 2), static_cast<std::int16_t>(top + 2), 999, 999};
    DrawPlotTextItem(target, plot_, item, options);
  }

 private:
  TPlotRecord& plot_;
  std::function<TPlotTextItem()> item_;
};

QToolButton* Tool(const QString& text, const QString& hint, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// The Unicode form of a Symbol-font character, for the palette's buttons.
QString SymbolGlyph(unsigned char c) {
  // Entry i belongs to the letter at position i of the string below, which has the same order as
  // the one in PaletteCharacter. The table is written out because the letters are not one unbroken
  // range: U+03C2 is left out between rho and sigma.
  static const char16_t lower[] = u"\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9\u03ba\u03bb\u03bc\u03bd\u03be\u03bf\u03c0\u03c1\u03c3\u03c4\u03c5\u03c6\u03c7\u03c8\u03c9";
  static const char greek[] = "abgdezhqiklmnxoprstufcyw";
  for (int i = 0; i < 24; ++i) {
    if (c == static_cast<unsigned char>(greek[i])) return QString(QChar(lower[i]));
    // Capitals are derived from the small letter, so 'G' finds position 2 like 'g' and gives the
    // capital gamma.
    if (c == static_cast<unsigned char>(greek[i] - 'a' + 'A')) return QString(QChar(lower[i])).toUpper();
  }
  switch (c) {
    case 177: return QStringLiteral("\u00b1");
    case 165: return QStringLiteral("\u221e");
    case 213: return QStringLiteral("\u220f");
    case 229: return QStringLiteral("\u2211");
    case 242: return QStringLiteral("\u222b");
    case 168: return QStringLiteral("\u2666");
    case 176: return QStringLiteral("\u00b0");
    case 182: return QStringLiteral("\u2202");
    case 183: return QStringLiteral("\u2022");
    case 185: return QStringLiteral("\u2260");
    case 187: return QStringLiteral("\u2248");
    case 163: return QStringLiteral("\u2264");
    case 171: return QStringLiteral("\u2194");
    case 172: return QStringLiteral("\u2190");
    case 173: return QStringLiteral("\u2191");
    case 174: return QStringLiteral("\u2192");
    case 175: return QStringLiteral("\u2193");
    case 179: return QStringLiteral("\u2265");
    case 219: return QStringLiteral("\u21d4");
    case 222: return QStringLiteral("\u21d2");
    case 208: return QStringLiteral("\u2220");
    default: return QString(QChar(c));
  }
}

}  // namespace

// The item must already be in the plot, also for a new text; at() throws for an index outside the
// list. saved_ has to be copied here, before ShowItem clears the item's style. firstIndex_ keeps
// the starting position while index_ moves on with Apply.
TPlotTextDlg::TPlotTextDlg(TPlotRecord& plot, int index, QWidget* parent, bool newText)
    : QDialog(parent),
      plot_(plot),
      index_(index),
      newText_(newText),
      firstIndex_(index),
      saved_(plot.TextItems.at(static_cast<std::size_t>(index))) {
  setObjectName(QStringLiteral("PlotTextDlg"));
  setWindowTitle(QStringLiteral("Format Text Item"));
  // A new text counts as 0 selected, so selections elsewhere in the plot cannot switch the dialog
  // to its form for several items.
  selectedCount_ = newText_ ? 0 : SelectedTextCount(plot_);
  auto* layout = new QVBoxLayout(this);

  // The callback reads fields that are created further down. That works because no painting
  // happens before the dialog is shown.
  preview_ = new TTextPreview(plot_, [this] { return PreviewItem(); }, this);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Panel);
  bevel->setFrameShadow(QFrame::Sunken);
  (new QVBoxLayout(bevel))->addWidget(preview_);
  layout->addWidget(bevel);

  // the text or the variable
  auto* kindRow = new QHBoxLayout;
  // These two exclude each other by sharing the dialog as parent, without a button group. The
  // orientation buttons have another parent and do not interfere.
  textRB_ = new QRadioButton(QStringLiteral("Text item"), this);
  textRB_->setObjectName(QStringLiteral("TextRB"));
  varRB_ = new QRadioButton(QStringLiteral("QOR variable"), this);
  varRB_->setObjectName(QStringLiteral("QORVarRB"));
  kindRow->addWidget(textRB_);
  kindRow->addWidget(varRB_);
  kindRow->addStretch();
  layout->addLayout(kindRow);
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("TextEdit"));
  // The limit also applies to setText, so codes inserted by the buttons count towards the 240
  // characters.
  text_->setMaxLength(240);
  layout->addWidget(text_);
  varPanel_ = new QWidget(this);
  varPanel_->setObjectName(QStringLiteral("VarInfoPanel"));
  auto* varRow = new QHBoxLayout(varPanel_);
  varRow->setContentsMargins(0, 0, 0, 0);
  variable_ = new QComboBox(varPanel_);
  variable_->setObjectName(QStringLiteral("VariableBox"));
  showName_ = new QCheckBox(QStringLiteral("Show  name"), varPanel_);
  showName_->setObjectName(QStringLiteral("ShowVarNameCB"));
  showUnits_ = new QCheckBox(QStringLiteral("Show units"), varPanel_);
  showUnits_->setObjectName(QStringLiteral("ShowVarUnitsCB"));
  autoUpdate_ = new QCheckBox(QStringLiteral("Auto Update"), varPanel_);
  autoUpdate_->setObjectName(QStringLiteral("AutoUpdateCB"));
  varRow->addWidget(variable_, 1);
  varRow->addWidget(showName_);
  varRow->addWidget(showUnits_);
  varRow->addWidget(autoUpdate_);
  layout->addWidget(varPanel_);

  // markup and symbol buttons
  markupRow_ = new QWidget(this);
  auto* markup = new QHBoxLayout(markupRow_);
  markup->setContentsMargins(0, 0, 0, 0);
  QToolButton* bold = Tool(QStringLiteral("B"), QStringLiteral("bold"), "BoldButton", markupRow_);
  QToolButton* italic = Tool(QStringLiteral("I"), QStringLiteral("italic"), "ItalicButton", markupRow_);
  QToolButton* underline = Tool(QStringLiteral("U"), QStringLiteral("underline"), "UnderlineButton", markupRow_);
  QToolButton* sub = Tool(QStringLiteral("x\u2082"), QStringLiteral("subscript"), "SubscriptB", markupRow_);
  QToolButton* super = Tool(QStringLiteral("x\u00b2"), QStringLiteral("superscript"), "SuperscriptB", markupRow_);
  QToolButton* newLine = Tool(QStringLiteral("\u21b5"), QStringLiteral("new line"), "NewLineB", markupRow_);
  for (QToolButton* b : {bold, italic, underline, sub, super, newLine}) {
    // A line edit drops its selection when a clicked button takes the focus, and the handlers need
    // that selection. The symbol buttons below are set the same way.
    b->setFocusPolicy(Qt::NoFocus);
    markup->addWidget(b);
  }
  markup->addSpacing(12);
  symbolRow_ = new QWidget(markupRow_);
  auto* symbols = new QHBoxLayout(symbolRow_);
  symbols->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* Name;
    const char* Hint;
    QString Caption;
  } symbolButtons[] = {{"Symbol1B", "lowercase Greek letters", QStringLiteral("\u03b1\u03b2\u03b3")},
                       {"Symbol2B", "uppercase Greek letters", QStringLiteral("\u0391\u0392\u0393")},
                       {"Symbol3B", "useful symbols", SymbolGlyph(165) + " " + SymbolGlyph(182) + " " + SymbolGlyph(171)}};
  for (int k = 0; k < 3; ++k) {
    QToolButton* b = Tool(symbolButtons[k].Caption, QString::fromLatin1(symbolButtons[k].Hint), symbolButtons[k].Name, symbolRow_);
    b->setFocusPolicy(Qt::NoFocus);
    symbols->addWidget(b);
    // k and b are captured by value because the loop is over when the click comes. Button k opens
    // palette k + 1.
    connect(b, &QToolButton::clicked, this, [this, k, b] { ShowPalette(k + 1, b); });
  }
  markup->addWidget(symbolRow_);
  markup->addStretch();
  layout->addWidget(markupRow_);
  connect(bold, &QToolButton::clicked, this, [this] { Markup("\\b"); });
  connect(italic, &QToolButton::clicked, this, [this] { Markup("\\i"); });
  connect(underline, &QToolButton::clicked, this, [this] { Markup("\\-"); });
  connect(sub, &QToolButton::clicked, this, [this] { Script(false); });
  connect(super, &QToolButton::clicked, this, [this] { Script(true); });
  connect(newLine, &QToolButton::clicked, this, [this] { NewLine(); });

  // the attributes
  auto* attributes = new QGroupBox(this);
  attributes->setObjectName(QStringLiteral("AttributeGroup"));
  auto* form = new QGridLayout(attributes);
  font_ = new QComboBox(attributes);
  font_->setObjectName(QStringLiteral("SFontBox"));
  for (const char* name : FontNames) font_->addItem(QString::fromLatin1(name));
  size_ = new QLineEdit(attributes);
  size_->setObjectName(QStringLiteral("SizeV"));
  size_->setMaximumWidth(60);
  color_ = new QComboBox(attributes);
  color_->setObjectName(QStringLiteral("ColorBox"));
  // The entry's position is the colour number that Commit stores, so the 16 entries must stay in
  // this order.
  for (int i = 0; i < 16; ++i) {
    QPixmap swatch(40, 14);
    swatch.fill(Qt::white);
    QPainter p(&swatch);
    p.fillRect(1, 1, 38, 12, QtColor(RGBColorOfIndex(i)));
    color_->addItem(QIcon(swatch), QString());
  }
  color_->setIconSize(QSize(40, 14));
  opaque_ = new QCheckBox(QStringLiteral("Opaque background"), attributes);
  opaque_->setObjectName(QStringLiteral("OpaqueBox"));
  framed_ = new QCheckBox(QStringLiteral("Frame text"), attributes);
  framed_->setObjectName(QStringLiteral("FrameBox"));
  legend_ = new QComboBox(attributes);
  legend_->setObjectName(QStringLiteral("LegendBox"));
  // With "None" at position 0, the position equals LegendCurve: the first curve is entry 1, and 0
  // means no legend sample.
  legend_->addItem(QStringLiteral("None"));
  for (std::size_t k = 0; k < plot_.Curves.size(); ++k) {
    const TPlotCurve& c = plot_.Curves[k];
    QPixmap sample(50, 14);
    sample.fill(Qt::white);
    QPainter p(&sample);
    p.setPen(QPen(QtColor(RGBColorOfIndex(c.Color)), 2));
    p.drawLine(3, 7, 47, 7);
    // One small square stands for a symbol of whatever kind; the number beside it tells the curves
    // apart.
    if (c.Symbol > 0) p.drawRect(21, 3, 8, 8);
    legend_->addItem(QIcon(sample), QString::number(k + 1));
  }
  legend_->setIconSize(QSize(50, 14));
  auto* legendLabel = new QLabel(QStringLiteral("Legend symbol"), attributes);
  legendLabel->setObjectName(QStringLiteral("LegendLabel"));
  boldCB_ = new QCheckBox(QStringLiteral("Bold"), attributes);
  boldCB_->setObjectName(QStringLiteral("BoldCB"));
  italicCB_ = new QCheckBox(QStringLiteral("Italic"), attributes);
  italicCB_->setObjectName(QStringLiteral("ItalicCB"));
  underlineCB_ = new QCheckBox(QStringLiteral("Underline"), attributes);
  underlineCB_->setObjectName(QStringLiteral("UnderlineCB"));
  horizontal_ = new QRadioButton(QStringLiteral("Horizontal"), attributes);
  horizontal_->setObjectName(QStringLiteral("HorizontalBox"));
  vertical_ = new QRadioButton(QStringLiteral("Vertical"), attributes);
  vertical_->setObjectName(QStringLiteral("VerticalBox"));
  angleRB_ = new QRadioButton(attributes);
  angleRB_->setObjectName(QStringLiteral("AngleRB"));
  angle_ = new QSpinBox(attributes);
  angle_->setObjectName(QStringLiteral("OrientationEdit"));
  angle_->setRange(-90, 90);
  angle_->setValue(45);
  // The ids agree with the Orientation values 0, 1 and 2, though Commit asks the buttons
  // themselves.
  auto* orientation = new QButtonGroup(this);
  orientation->addButton(horizontal_, 0);
  orientation->addButton(vertical_, 1);
  orientation->addButton(angleRB_, 2);
  form->addWidget(new QLabel(QStringLiteral("Font"), attributes), 0, 0);
  form->addWidget(font_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("Size"), attributes), 0, 2);
  form->addWidget(size_, 0, 3);
  form->addWidget(new QLabel(QStringLiteral("Colour"), attributes), 1, 0);
  form->addWidget(color_, 1, 1);
  form->addWidget(opaque_, 1, 2, 1, 2);
  form->addWidget(legendLabel, 2, 0);
  form->addWidget(legend_, 2, 1);
  form->addWidget(framed_, 2, 2, 1, 2);
  form->addWidget(boldCB_, 3, 0);
  form->addWidget(italicCB_, 3, 1);
  form->addWidget(underlineCB_, 3, 2);
  auto* orientationRow = new QHBoxLayout;
  orientationRow->addWidget(horizontal_);
  orientationRow->addWidget(vertical_);
  orientationRow->addWidget(angleRB_);
  orientationRow->addWidget(angle_);
  orientationRow->addWidget(new QLabel(QStringLiteral("deg"), attributes));
  orientationRow->addStretch();
  form->addLayout(orientationRow, 4, 0, 1, 4);
  layout->addWidget(attributes);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  // Apply exists only for new texts and Delete only for a single existing one; a dialog for
  // several items has neither.
  if (newText_) {
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ActionRole);
    apply->setObjectName(QStringLiteral("ApplyBtn"));
    connect(apply, &QPushButton::clicked, this, &TPlotTextDlg::ApplyBtnClick);
  } else if (selectedCount_ <= 1) {
    QPushButton* remove = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::ActionRole);
    remove->setObjectName(QStringLiteral("DeleteBtn"));
    connect(remove, &QPushButton::clicked, this, &TPlotTextDlg::DeleteBtnClick);
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &TPlotTextDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPlotTextDlg::reject);
  layout->addWidget(buttons);

  // several items: what they share, without their texts
  const bool several = selectedCount_ > 1;
  if (several) {
    setWindowTitle(QStringLiteral("Format Selected Text Items"));
    for (QWidget* w : std::initializer_list<QWidget*>{bevel, textRB_, varRB_, text_, varPanel_, markupRow_, legendLabel, legend_})
      w->hide();
    // ShowItem leaves the field empty in this case, so ApplyInclinationRule finds no markup in it
    // and keeps the angle available.
    text_->clear();
    text_->setEnabled(false);
  } else {
    // For a single item, bold, italic and underline are codes in the text, so these boxes would be
    // a second place for the same setting.
    boldCB_->hide();
    italicCB_->hide();
    underlineCB_->hide();
  }
  // The fields are filled before the signals are connected. Otherwise loading the font with Ctrl
  // held would run the handler below and set the font of all text items.
  ShowItem();

  // Also reached when a button changes the text through SetSelection. Clearing pending_ turns the
  // item Apply appended into a real one, which OK then commits instead of removing.
  connect(text_, &QLineEdit::textChanged, this, [this] {
    pending_ = false;
    ApplyInclinationRule();
    Repaint();
  });
  // A switch toggles both radio buttons; reacting only to the one that goes on makes the mode
  // change run once.
  connect(textRB_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) VariableModeChanged();
  });
  connect(varRB_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) VariableModeChanged();
  });
  connect(variable_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Repaint(); });
  for (QCheckBox* b : {showName_, showUnits_, autoUpdate_, opaque_, framed_})
    connect(b, &QCheckBox::toggled, this, [this] { Repaint(); });
  // While the field holds no integer, for instance when it is empty during typing, no repaint is
  // asked for.
  connect(size_, &QLineEdit::textChanged, this, [this] {
    bool ok = false;
    size_->text().trimmed().toInt(&ok);
    if (ok) Repaint();
  });
  connect(color_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Repaint(); });
  connect(legend_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Repaint(); });
  connect(font_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int f) {
    // with Ctrl held every text item of the plot takes the font at once
    if ((QApplication::keyboardModifiers() & Qt::ControlModifier) != 0 && f >= 0) {
      for (TPlotTextItem& t : plot_.TextItems) t.Font = static_cast<std::int16_t>(f);
      // The plot has changed at this point, without waiting for Commit, so the flag is cleared
      // here too.
      ProblemUnchanged = false;
    }
    Repaint();
  });
  if (!several) (varRB_->isChecked() ? static_cast<QWidget*>(variable_) : text_)->setFocus();
}

// Moves the item at index_ into the fields. For a single item this already alters the plot, as its
// style is cleared; saved_ still holds the old one.
void TPlotTextDlg::ShowItem() {
  TPlotTextItem& item = plot_.TextItems.at(static_cast<std::size_t>(index_));
  const bool several = selectedCount_ > 1;
  if (!several) {
    // the style shows as markup in the text
    text_->blockSignals(true);
    // The shown form is remembered so that Commit can tell an untouched text from an edited one.
    shownMarkup_ = StyleAsMarkup(item.Text, item.Style);
    text_->setText(QString::fromLatin1(shownMarkup_.c_str()));
    text_->blockSignals(false);
    // The codes in the field now carry the style. The old value is still needed by reject and by
    // Commit for a text left as it was.
    item.Style = 0;
  }
  const bool variable = item.Variable > 0;
  (variable ? varRB_ : textRB_)->setChecked(true);
  // Called directly because the radio buttons are not connected yet when the constructor gets
  // here.
  VariableModeChanged();
  font_->setCurrentIndex(std::clamp<int>(item.Font, 0, 7));
  color_->setCurrentIndex(std::clamp<int>(item.Color, 0, 15));
  size_->setText(QString::number(item.Size));
  angle_->setValue(0);
  if (item.Orientation == 1) {
    vertical_->setChecked(true);
  } else if (item.Orientation == 2) {
    angleRB_->setChecked(true);
    // An angle out of range becomes 0. Passed on as it is, 120 would be cut to 90 by the spin
    // box's own range.
    angle_->setValue(item.Angle < -90 || item.Angle > 90 ? 0 : item.Angle);
  } else {
    horizontal_->setChecked(true);
  }
  opaque_->setChecked(item.Opaque != 0);
  framed_->setChecked(item.Framed != 0);
  // With three curves the box has 4 entries, so 0 to 3 are accepted and a LegendCurve of 5 shows
  // as "None".
  legend_->setCurrentIndex(item.LegendCurve >= 0 && item.LegendCurve < legend_->count() ? item.LegendCurve : 0);
  if (several) {
    // Bold, italic and underline may sit in the text as codes or in the style bits, so both are
    // checked. The bits are still there, since the style is cleared for a single item only.
    boldCB_->setChecked(item.Text.find("\\b") != std::string::npos || (item.Style & 1) != 0);
    italicCB_->setChecked(item.Text.find("\\i") != std::string::npos || (item.Style & 2) != 0);
    underlineCB_->setChecked(item.Text.find("\\-") != std::string::npos || (item.Style & 4) != 0);
  }
  ApplyInclinationRule();
}

// Fills and shows the fields for a variable or for a literal text. Switching to a variable
// overwrites the item's text in the plot, but the line edit keeps what was typed, so switching
// back brings it up again.
void TPlotTextDlg::VariableModeChanged() {
  const bool variable = varRB_->isChecked();
  TPlotTextItem& item = plot_.TextItems.at(static_cast<std::size_t>(index_));
  if (variable) {
    // Without the block, clearing and refilling the list would report changes of the current entry
    // while it is still incomplete.
    variable_->blockSignals(true);
    variable_->clear();
    // The sorted list counts from 1, so slot 0 is skipped. The index is checked against both the
    // count and the real size, and numbers without a variable are left out.
    if (MainModule != nullptr)
      for (std::int32_t i = 1; i <= MainModule->SortedCount && static_cast<std::size_t>(i) < MainModule->SortedVariables.size(); ++i) {
        const std::int32_t number = MainModule->SortedVariables[static_cast<std::size_t>(i)];
        if (const TVariableInfo* v = MainModule->Variable(number))
          variable_->addItem(QString::fromLatin1(v->Name.c_str()), number);
      }
    // The entry is found by the variable number stored with it, because its position depends on
    // the sorting and on skipped entries.
    const int at = variable_->findData(static_cast<int>(item.Variable));
    if (at >= 0) {
      variable_->setCurrentIndex(at);
      showName_->setChecked(item.ShowName != 0);
      showUnits_->setChecked(item.ShowUnits != 0);
      autoUpdate_->setChecked(item.LiveValue != 0);
    } else {
      // An item without a known variable starts with the first in the list, name and units on and
      // updating off; an empty list gives -1.
      variable_->setCurrentIndex(variable_->count() > 0 ? 0 : -1);
      showName_->setChecked(true);
      showUnits_->setChecked(true);
      autoUpdate_->setChecked(false);
    }
    variable_->blockSignals(false);
    item.Text = "~";  // the value is written when the item is drawn
  }
  varPanel_->setVisible(variable && selectedCount_ <= 1);
  text_->setVisible(!variable && selectedCount_ <= 1);
  markupRow_->setVisible(!variable && selectedCount_ <= 1);
  symbolRow_->setVisible(!variable && selectedCount_ <= 1);
  Repaint();
}

// Runs after each change of the text. A chosen angle falls back to vertical as soon as markup
// appears; removing the markup enables the angle again but does not select it.
void TPlotTextDlg::ApplyInclinationRule() {
  const bool allowed = InclinationAllowed(text_->text().toLatin1().toStdString());
  if (!allowed && angleRB_->isChecked()) vertical_->setChecked(true);
  angleRB_->setEnabled(allowed);
  angle_->setEnabled(allowed);
}

// Latin-1 gives one byte per character, so the line edit's positions can serve as offsets into the
// string. In UTF-8 an accented letter would take two bytes and shift the offsets after it.
TTextSelection TPlotTextDlg::Selection() const {
  TTextSelection e;
  e.Text = text_->text().toLatin1().toStdString();
  if (text_->hasSelectedText()) {
    e.Start = text_->selectionStart();
    e.Length = static_cast<int>(text_->selectedText().size());
  } else {
    e.Start = text_->cursorPosition();
  }
  return e;
}

// The text must be set first, since setText discards the selection and moves the cursor. It also
// emits textChanged if the text differs, which brings the angle rule and the preview up to date.
// The caret is used only when nothing is to be selected.
void TPlotTextDlg::SetSelection(const TTextSelection& e, int caret) {
  text_->setText(QString::fromLatin1(e.Text.c_str()));
  if (e.Length > 0) text_->setSelection(e.Start, e.Length);
  else text_->setCursorPosition(caret);
  text_->setFocus();
}

void TPlotTextDlg::Markup(const std::string& code) {
  TTextSelection e = Selection();
  ToggleMarkup(e, code);
  SetSelection(e, e.Start);
}

void TPlotTextDlg::Script(bool superscript) {
  TTextSelection e = Selection();
  // Returns before SetSelection, so without a selection the field is not touched at all.
  if (e.Length == 0) return;
  WrapScript(e, superscript);
  SetSelection(e, e.Start);
}

void TPlotTextDlg::NewLine() {
  TTextSelection e = Selection();
  InsertNewLine(e);
  SetSelection(e, e.Start);
}

void TPlotTextDlg::ChoosePaletteCell(int palette, int cell) {
  TTextSelection e = Selection();
  if (!InsertPaletteCell(e, palette, cell)) {
    // Only a mark without a selection gets the message; other refusals just end without an
    // insertion. The mark's name goes into MessageParams before the message text is fetched.
    if (palette == 3 && cell >= 22 && cell <= 24) {
      MessageParams[1] = PaletteMarkName(cell);
      ShowMessageBox(MessageTextOf(msg::FirstSelectTextReceive), 0, false);
    }
    text_->deselect();
    return;
  }
  SetSelection(e, e.Start);
}

// Builds the palette anew for each opening, replacing the previous one, because the three palettes
// differ in their buttons and in what a click passes on.
void TPlotTextDlg::ShowPalette(int palette, QToolButton* button) {
  delete palette_;
  palette_ = new QFrame(this, Qt::Popup);
  palette_->setObjectName(QStringLiteral("Panel1"));
  palette_->setFrameShape(QFrame::Box);
  auto* grid = new QGridLayout(palette_);
  grid->setSpacing(0);
  grid->setContentsMargins(1, 1, 1, 1);
  // The size follows the screen: 18 at 96 dpi, 27 at 144 dpi, to which 6 pixels are added for the
  // button.
  const int cellSize = 18 * logicalDpiX() / 96;
  for (int cell = 1; cell <= 24; ++cell) {
    QString glyph;
    // The three marks have no character code, as PaletteCharacter returns 0 for them, so their
    // captions are set here.
    if (palette == 3 && cell == 22) glyph = QStringLiteral("\u02d9");
    else if (palette == 3 && cell == 23) glyph = QStringLiteral("\u00af");
    else if (palette == 3 && cell == 24) glyph = QStringLiteral("X\u0302");
    else glyph = SymbolGlyph(PaletteCharacter(palette, cell));
    auto* b = new QToolButton(palette_);
    b->setObjectName(QStringLiteral("Cell%1").arg(cell));
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setFixedSize(cellSize + 6, cellSize + 6);
    // Six cells to a row: cell 8 lands in row 1, column 1, both counted from 0.
    grid->addWidget(b, (cell - 1) / 6, (cell - 1) % 6);
    connect(b, &QToolButton::clicked, this, [this, palette, cell] {
      // The palette is hidden and not deleted, because this runs inside the click of one of its
      // own buttons. Hiding it first also gets the popup out of the way of a possible message box.
      palette_->hide();
      ChoosePaletteCell(palette, cell);
    });
  }
  palette_->move(button->mapToGlobal(QPoint(0, button->height())));
  palette_->show();
}

// Builds a separate item from the fields, so trying out settings leaves the plot alone.
// Orientation stays 0, which means the preview shows an inclined or vertical text horizontally.
TPlotTextItem TPlotTextDlg::PreviewItem() const {
  const TPlotTextItem& edited = plot_.TextItems.at(static_cast<std::size_t>(index_));
  TPlotTextItem t;
  if (varRB_->isChecked()) {
    t.Text = edited.Text.empty() ? "~" : edited.Text;
    t.Variable = static_cast<std::int16_t>(variable_->currentData().toInt());
    t.ShowName = showName_->isChecked() ? 1 : 0;
    t.ShowUnits = showUnits_->isChecked() ? 1 : 0;
    t.LiveValue = autoUpdate_->isChecked() ? 1 : 0;
  } else {
    t.Text = text_->text().toLatin1().toStdString();
    t.Variable = 0;
  }
  bool ok = false;
  const int size = size_->text().trimmed().toInt(&ok);
  // For the preview only: unreadable sizes and those under 5 are drawn at 12, larger ones at no
  // more than 200. Thus "3" gives 12 and "250" gives 200, while Commit stores the number as
  // entered.
  t.Size = static_cast<std::int16_t>(ok && size >= 5 ? std::min(size, 200) : 12);
  // A box without a current entry reports -1, which becomes 0 here and in the two lines below.
  t.Color = static_cast<std::int16_t>(std::max(0, color_->currentIndex()));
  t.Font = static_cast<std::int16_t>(std::max(0, font_->currentIndex()));
  t.LegendCurve = static_cast<std::int16_t>(std::max(0, legend_->currentIndex()));
  t.Opaque = opaque_->isChecked() ? 1 : 0;
  t.Framed = framed_->isChecked() ? 1 : 0;
  t.Visibility = 0;
  t.Style = 0;
  t.Orientation = 0;
  t.Bounds = TPackedRect{7, 7, 999, 999};
  return t;
}

// update() only requests a paint, so several changes in a row are drawn together.
void TPlotTextDlg::Repaint() {
  if (preview_ != nullptr) preview_->update();
}

// With pending_ set, the last item in the list is the untouched one from Apply; it is removed and
// Commit is not called. Otherwise the dialog closes only if Commit accepts the fields.
void TPlotTextDlg::OKBtnClick() {
  if (pending_) {
    // the further item Apply started was never typed into
    plot_.TextItems.pop_back();
    ProblemUnchanged = false;
    accept();
    return;
  }
  if (Commit()) accept();
}

// Commits the current item and appends a copy as the next one to edit. With 3 items and index 2,
// the list grows to 4 and index_ becomes 3. The text field is not reset, so typing in it is what
// makes the new item count.
void TPlotTextDlg::ApplyBtnClick() {
  if (!newText_) return;
  if (pending_) {
    // nothing typed since the last Apply: the fields go to the item committed then
    pending_ = false;
    if (plot_.TextItems.size() < 2) return;
    // The untouched item is last, so the committed one is second to last. index_ points there just
    // for the Commit and then returns to the end.
    index_ = static_cast<int>(plot_.TextItems.size()) - 2;
    const bool ok = Commit();
    index_ = static_cast<int>(plot_.TextItems.size()) - 1;
    if (ok) pending_ = true;
    return;
  }
  if (!Commit()) return;
  const TPlotTextItem committed = plot_.TextItems.at(static_cast<std::size_t>(index_));
  TPlotTextItem next = committed;
  next.Text = varRB_->isChecked() ? "~" : "New Text";
  // The value -1 stays until Commit sets Visibility to 0 for this item.
  next.Visibility = -1;
  next.Selected = 0;
  next.LegendCurve = 0;
  if (!varRB_->isChecked()) next.Variable = 0;
  // The new item starts 20 below the committed one, at the same left edge: a top of 40 gives 60.
  next.Bounds = TPackedRect{committed.Bounds.Left, static_cast<std::int16_t>(committed.Bounds.Top + 20), 999, 999};
  plot_.TextItems.push_back(next);
  index_ = static_cast<int>(plot_.TextItems.size()) - 1;
  saved_ = next;
  legend_->setCurrentIndex(0);
  pending_ = true;
  Repaint();
  text_->setFocus();
}

// Escape and closing the window come here as well. The single existing item is restored even if
// nothing was committed, since ShowItem and VariableModeChanged write into it while the dialog is
// open.
void TPlotTextDlg::reject() {
  if (newText_) {
    // every item made in this run goes again
    if (firstIndex_ >= 0 && firstIndex_ < static_cast<int>(plot_.TextItems.size()))
      plot_.TextItems.erase(plot_.TextItems.begin() + firstIndex_, plot_.TextItems.end());
    ProblemUnchanged = false;
  } else if (selectedCount_ <= 1 && index_ >= 0 && index_ < static_cast<int>(plot_.TextItems.size())) {
    plot_.TextItems[static_cast<std::size_t>(index_)] = saved_;
  }
  QDialog::reject();
}

// Checks the size before it writes anything, so a false result leaves the plot as it was. The
// upper limit is the largest value of the 16-bit Size field.
bool TPlotTextDlg::Commit() {
  bool ok = false;
  const int size = size_->text().trimmed().toInt(&ok);
  if (!ok || size < 1 || size > 32767) {
    // a size that is not an integer keeps the dialog open
    size_->setFocus();
    size_->selectAll();
    RateLimitedBeep();
    return false;
  }
  TPlotTextItem& item = plot_.TextItems.at(static_cast<std::size_t>(index_));
  const bool several = selectedCount_ > 1;
  if (!several) {
    if (varRB_->isChecked()) {
      item.Text = "~";
      item.Variable = static_cast<std::int16_t>(variable_->currentData().toInt());
      item.ShowName = showName_->isChecked() ? 1 : 0;
      item.ShowUnits = showUnits_->isChecked() ? 1 : 0;
      item.LiveValue = autoUpdate_->isChecked() ? 1 : 0;
    } else {
      item.Text = text_->text().toLatin1().toStdString();
      item.Variable = 0;
    }
  }
  // A literal text left as it was shown keeps its own text and style: the markup it was shown with
  // draws the same, but need not stay the same after the item is drawn again.
  const bool keptText = !several && !newText_ && !varRB_->isChecked() && saved_.Variable <= 0 &&
                        text_->text().toLatin1().toStdString() == shownMarkup_;
  // A text "T " with style 1 is shown as \bT\b. Left untouched, it is stored as "T " with style 1
  // again; once edited, it is stored with its codes and style 0.
  if (keptText) item.Text = saved_.Text;
  item.Color = static_cast<std::int16_t>(std::max(0, color_->currentIndex()));
  item.Size = static_cast<std::int16_t>(size);
  item.Font = static_cast<std::int16_t>(std::max(0, font_->currentIndex()));
  item.Orientation = static_cast<std::uint8_t>(vertical_->isChecked() ? 1 : angleRB_->isChecked() ? 2 : 0);
  item.Angle = item.Orientation == 2 ? static_cast<std::int16_t>(angle_->value()) : 0;
  // A vertical or inclined text loses its new line codes, so a\mb becomes ab. Each search starts
  // at the front because removing one code can bring a backslash and an m together.
  if (item.Orientation != 0)
    for (std::size_t at = item.Text.find("\\m"); at != std::string::npos; at = item.Text.find("\\m")) item.Text.erase(at, 2);
  item.Visibility = 0;
  if (!several) item.LegendCurve = static_cast<std::int16_t>(std::max(0, legend_->currentIndex()));
  item.Opaque = opaque_->isChecked() ? 1 : 0;
  item.Framed = framed_->isChecked() ? 1 : 0;
  // For several items the check boxes supply the bits. For a single one they are 0, as the codes
  // in the text do the work, unless the text was kept with its old style.
  item.Style = several ? static_cast<std::int16_t>(PackFontStyle(boldCB_->isChecked(), italicCB_->isChecked(),
                                                                 underlineCB_->isChecked()))
                       : keptText ? saved_.Style : 0;
  // The item at index_ is finished and serves as the model for the other selected ones. They
  // always take its style, but other attributes only where they differ from saved_. If 12 was
  // shown and stays 12, items of size 9 and 14 keep theirs; changing it to 16 sets them all to 16.
  if (several) {
    for (std::size_t k = 0; k < plot_.TextItems.size(); ++k) {
      TPlotTextItem& other = plot_.TextItems[k];
      if (static_cast<int>(k) == index_ || !other.Selected) continue;
      other.Style = item.Style;
      if (item.Color != saved_.Color) other.Color = item.Color;
      if (item.Size != saved_.Size) other.Size = item.Size;
      if (item.Font != saved_.Font) other.Font = item.Font;
      if (item.Orientation != saved_.Orientation) other.Orientation = item.Orientation;
      if (item.Framed != saved_.Framed) other.Framed = item.Framed;
      if (item.Opaque != saved_.Opaque) other.Opaque = item.Opaque;
      if (item.Angle != saved_.Angle) other.Angle = item.Angle;
      other.Bounds.Bottom = 999;
    }
  }
  // The measured extent no longer fits the changed text, size or font, so it is overwritten; left
  // and top keep the item's position.
  item.Bounds.Right = 999;
  item.Bounds.Bottom = 999;
  ProblemUnchanged = false;
  return true;
}

// Ends with done(Deleted) so that the caller can tell this from OK and Cancel. Going through
// reject instead would write saved_ over the item that has moved up into the freed position.
void TPlotTextDlg::DeleteBtnClick() {
  plot_.TextItems.erase(plot_.TextItems.begin() + index_);
  ProblemUnchanged = false;
  done(Deleted);
}

}  // namespace qor::plots
