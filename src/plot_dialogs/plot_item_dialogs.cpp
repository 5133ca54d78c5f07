/*
 * Implements three modal dialogs: one asks for a minimum and a maximum, one edits selected drawing
 * lines, and one edits selected boxes and pictures. The two object dialogs keep a reference to the
 * plot record, take the first selected object of their own kinds as the edited one and load its
 * values into the controls. OK checks the typed positions first, then writes the controls into
 * that object, passes shared attributes to the other selected objects, clears the selection and
 * accepts. Delete removes the selected objects of the dialog's kinds and closes with the result
 * Deleted, which the caller must handle beside Accepted.
 */
#include "plot_dialogs/plot_item_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "driver/models/plot_editing.h"
#include "platform/text_codec.h"
#include "plot_dialogs/plot_dialog_widgets.h"

namespace qor::plot_dialogs {

namespace {

// A decimal text with the decimal point, blanks around it allowed.
bool ReadDecimal(const std::string& text, Extended& value) {
  // Only spaces are trimmed. A tab stays in the text and makes the parse fail; a text that is
  // empty or all spaces returns false here.
  const auto a = text.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  const auto b = text.find_last_not_of(' ');
  const char* first = text.data() + a;
  const char* last = text.data() + b + 1;
  // std::from_chars accepts a minus sign but no plus, so the plus is stepped over: "+2.5" reads as
  // 2.5. A lone "+" leaves an empty range, which from_chars reports as an error.
  if (*first == '+') ++first;
  Extended v = 0;
  const auto [end, error] = std::from_chars(first, last, v);
  // The whole text has to be consumed: "1.5x" stops at the x and is refused. The caller's value is
  // written only after this test, so a failed read leaves it as it was.
  if (error != std::errc() || end != last) return false;
  value = v;
  return true;
}

// A whole number typed in a position box.
bool ReadWhole(const QLineEdit* edit, std::int32_t& value) {
  // toInt refuses empty text, fractions and numbers outside the int range; value is then left
  // unchanged.
  bool ok = false;
  const int v = edit->text().trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

// The colour as a Windows colour value (blue in the high byte).
std::uint32_t ColorValueOf(std::int32_t index) {
  const TRgb c = RGBColorOfIndex(index);
  // Red goes into the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, or
  // 0x0080FF.
  return static_cast<std::uint32_t>(c.Red) | (static_cast<std::uint32_t>(c.Green) << 8) |
         (static_cast<std::uint32_t>(c.Blue) << 16);
}

// A colour list: the object's own colour first ("Current"), then the 17 plot colours.
QComboBox* NewObjectColorList(QWidget* parent, const QString& name, std::uint32_t current) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  const auto swatch = [](std::uint32_t v) {
    QPixmap p(28, 12);
    // Takes the bytes apart in the order ColorValueOf packs them, red lowest. QColor's own integer
    // form has red and blue the other way round, so the value can't be passed to it directly.
    p.fill(QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)));
    return QIcon(p);
  };
  // The first entry lets an object keep a colour that is not among the plot colours. It also
  // shifts the rest by one, so plot colour 3 sits at item 4 and the item index must not be used as
  // a colour index.
  box->addItem(swatch(current), QStringLiteral("Current"), current);
  for (int i = 0; i <= 16; ++i) box->addItem(swatch(ColorValueOf(i)), QString::number(i), ColorValueOf(i));
  return box;
}

// Reads the colour value stored with the item, which works for "Current" and the numbered entries
// alike.
std::uint32_t ChosenColor(const QComboBox* box) { return box->currentData().toUInt(); }

QComboBox* NewLineTypeList(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("LineBox"));
  // The order matters: the dialogs store the item index plus 1 as LineType, so "Normal" is 1 and
  // "Dotted" is 3.
  box->addItems({QStringLiteral("Normal"), QStringLiteral("Thick"), QStringLiteral("Dotted")});
  return box;
}

QLineEdit* NewNumberEdit(QWidget* parent, const QString& name, std::int32_t value) {
  auto* e = new QLineEdit(QString::number(value), parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

// ---- Minimum and maximum ---------------------------------------------------------------------------

TScaleMinMax::TScaleMinMax(const QString& caption, Extended minValue, Extended maxValue, QWidget* parent)
    : QDialog(parent), min_(minValue), max_(maxValue) {
  setObjectName(QStringLiteral("ScaleMinMax"));
  setWindowTitle(caption);
  auto* form = new QFormLayout(this);
  // Fifteen significant digits show a typed decimal such as 0.1 as "0.1"; seventeen would bring
  // out the binary rounding error.
  minEdit_ = new QLineEdit(QString::number(static_cast<double>(minValue), 'g', 15), this);
  minEdit_->setObjectName(QStringLiteral("MinEdit"));
  maxEdit_ = new QLineEdit(QString::number(static_cast<double>(maxValue), 'g', 15), this);
  maxEdit_->setObjectName(QStringLiteral("MaxEdit"));
  form->addRow(QStringLiteral("Minimum Value"), minEdit_);
  form->addRow(QStringLiteral("Maximum Value"), maxEdit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  form->addRow(buttons);
  // textEdited fires for typing but not for setText, so the refusal mark goes away as soon as the
  // user changes the field.
  for (QLineEdit* e : {minEdit_, maxEdit_}) connect(e, &QLineEdit::textEdited, this, [e] { Unmark(e); });
  connect(buttons, &QDialogButtonBox::accepted, this, &TScaleMinMax::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TScaleMinMax::OKBtnClick() {
  Extended lo = 0, hi = 0;
  // Fields are checked in order and the first bad one gets the mark and the focus, with the dialog
  // left open.
  if (!ReadDecimal(TextOf(minEdit_), lo)) {
    MarkRefused(minEdit_);
    return;
  }
  if (!ReadDecimal(TextOf(maxEdit_), hi)) {
    MarkRefused(maxEdit_);
    return;
  }
  // Both members are set only after both texts have been read, so a bad maximum can't leave a new
  // minimum paired with the old maximum.
  min_ = lo;
  max_ = hi;
  accept();
}

// ---- Plot Line Characteristics ---------------------------------------------------------------------

TPlotLineDlg::TPlotLineDlg(TPlotRecord& plot, QWidget* parent) : QDialog(parent), plot_(plot) {
  setObjectName(QStringLiteral("PlotLineDlg"));
  setWindowTitle(QStringLiteral("Plot Line Characteristics"));
  // The first selected object of Kind 0 becomes the edited one; its values fill the controls.
  // edited_ is an index into ObjectItems, so it holds only as long as no items are inserted or
  // removed before it.
  for (std::size_t i = 0; i < plot_.ObjectItems.size(); ++i)
    if (plot_.ObjectItems[i].Selected != 0 && plot_.ObjectItems[i].Kind == 0) {
      edited_ = static_cast<int>(i);
      break;
    }
  selectedCount_ = plots::SelectedObjectCount(plot_);
  // Stands in when no line is selected, so the controls can still be built from a valid record.
  // OKBtnClick rejects in that case and nothing from it reaches the plot.
  TObjectItem dummy;
  if (edited_ >= 0) {
    TObjectItem& o = plot_.ObjectItems[static_cast<std::size_t>(edited_)];
    o.LineType = static_cast<std::int16_t>(std::clamp<int>(o.LineType, 1, 3));
  }
  const TObjectItem& o = edited_ >= 0 ? plot_.ObjectItems[static_cast<std::size_t>(edited_)] : dummy;
  auto* top = new QGridLayout(this);
  auto* arrowGroup = new QGroupBox(QStringLiteral("Arrow type"), this);
  auto* al = new QVBoxLayout(arrowGroup);
  const char* names[5] = {"PlainB", "FilledB", "OpenB", "SimpleB", "StickB"};
  const char* captions[5] = {"None", "Filled", "Open", "Dot", "Stick"};
  for (int i = 0; i < 5; ++i) {
    arrows_[i] = new QRadioButton(QString::fromLatin1(captions[i]), arrowGroup);
    arrows_[i]->setObjectName(QString::fromLatin1(names[i]));
    al->addWidget(arrows_[i]);
  }
  // The button's position in arrows_ is the ArrowType value, which OKBtnClick relies on when it
  // reads the choice back. The clamp keeps an out-of-range stored value from indexing past the
  // five buttons.
  arrows_[std::clamp<int>(o.ArrowType, 0, 4)]->setChecked(true);
  top->addWidget(arrowGroup, 0, 0, 3, 1);
  auto* lineGroup = new QGroupBox(QStringLiteral("Line"), this);
  auto* ll = new QFormLayout(lineGroup);
  color_ = NewObjectColorList(lineGroup, QStringLiteral("LineColorBox"), o.LineColor);
  lineType_ = NewLineTypeList(lineGroup);
  lineType_->setCurrentIndex(std::clamp<int>(o.LineType, 1, 3) - 1);
  ll->addRow(QStringLiteral("Color"), color_);
  ll->addRow(QStringLiteral("Type"), lineType_);
  top->addWidget(lineGroup, 0, 1);
  size_ = new QSlider(Qt::Horizontal, this);
  size_->setObjectName(QStringLiteral("SizeBar"));
  size_->setRange(1, 10);
  size_->setValue(std::clamp<int>(o.ArrowSize, 1, 10));
  top->addWidget(new QLabel(QStringLiteral("Arrow Size"), this), 1, 1);
  top->addWidget(size_, 2, 1);
  moveable_ = new QCheckBox(QStringLiteral("Moveable"), this);
  moveable_->setObjectName(QStringLiteral("MoveableB"));
  // The check box shows the opposite of the stored flag: Locked 0 means moveable.
  moveable_->setChecked(o.Locked == 0);
  doubleArrow_ = new QCheckBox(QStringLiteral("Double arrow"), this);
  doubleArrow_->setObjectName(QStringLiteral("DoubleArrowB"));
  // Inverted as well: SingleHead 0 shows as a double arrow.
  doubleArrow_->setChecked(o.SingleHead == 0);
  top->addWidget(moveable_, 3, 0);
  top->addWidget(doubleArrow_, 3, 1);
  auto* start = new QGroupBox(QStringLiteral("Start Position"), this);
  auto* end = new QGroupBox(QStringLiteral("End Position"), this);
  auto* sl = new QFormLayout(start);
  auto* el = new QFormLayout(end);
  // For a line, Left/Top is the start and Right/Bottom the end. The corners are not sorted as they
  // are for boxes, because that would lose the direction: a line from (100, 50) to (20, 10) must
  // keep Left 100 and Right 20.
  const TIntRect r = PackedRectToRect(o.Bounds);
  position_[0] = NewNumberEdit(start, QStringLiteral("StartXE"), r.Left);
  position_[1] = NewNumberEdit(start, QStringLiteral("StartYE"), r.Top);
  position_[2] = NewNumberEdit(end, QStringLiteral("EndXE"), r.Right);
  position_[3] = NewNumberEdit(end, QStringLiteral("EndYE"), r.Bottom);
  sl->addRow(QStringLiteral("X"), position_[0]);
  sl->addRow(QStringLiteral("Y"), position_[1]);
  el->addRow(QStringLiteral("X"), position_[2]);
  el->addRow(QStringLiteral("Y"), position_[3]);
  for (QLineEdit* e : position_) {
    // With several objects selected, one set of coordinates can't fit them all, so the fields are
    // disabled and OKBtnClick leaves the bounds alone.
    e->setEnabled(selectedCount_ <= 1);
    connect(e, &QLineEdit::textEdited, this, [e] { Unmark(e); });
  }
  top->addWidget(start, 4, 0);
  top->addWidget(end, 4, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  auto* del = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  del->setObjectName(QStringLiteral("DeleteB"));
  top->addWidget(buttons, 5, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPlotLineDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(del, &QPushButton::clicked, this, &TPlotLineDlg::DeleteClick);
}

void TPlotLineDlg::OKBtnClick() {
  if (edited_ < 0) return reject();
  std::int32_t v[4] = {};
  // Positions are validated before anything is written, so a refused number leaves the plot
  // untouched. The array v is filled only when at most one object is selected, the same condition
  // that guards its use below.
  if (selectedCount_ <= 1)
    for (int i = 0; i < 4; ++i)
      if (!ReadWhole(position_[i], v[i])) {
        MarkRefused(position_[i]);
        return;
      }
  TObjectItem& o = plot_.ObjectItems[static_cast<std::size_t>(edited_)];
  for (int i = 0; i < 5; ++i)
    if (arrows_[i]->isChecked()) o.ArrowType = static_cast<std::uint8_t>(i);
  o.LineColor = ChosenColor(color_);
  o.ArrowSize = static_cast<std::int16_t>(size_->value());
  o.SingleHead = doubleArrow_->isChecked() ? 0 : 1;
  o.LineType = static_cast<std::int16_t>(lineType_->currentIndex() + 1);
  o.Locked = moveable_->isChecked() ? 0 : 1;
  if (selectedCount_ <= 1) SetPackedRect(o.Bounds, v[0], v[1], v[2], v[3]);
  // Taken after the controls have been written, so the loop below hands on the new values. Bounds
  // are not among them, and the other objects stay where they are.
  const TObjectItem edited = o;
  for (std::size_t i = 0; i < plot_.ObjectItems.size(); ++i) {
    TObjectItem& other = plot_.ObjectItems[i];
    if (static_cast<int>(i) == edited_ || other.Selected == 0) continue;
    other.LineType = edited.LineType;
    other.OldLineColor = edited.OldLineColor;
    other.LineColor = edited.LineColor;
    other.ArrowType = edited.ArrowType;
    other.Locked = edited.Locked;
    other.ArrowSize = edited.ArrowSize;
  }
  // Has to follow the loop, which finds the other objects by their Selected flag.
  plots::UnselectAll(plot_);
  ProblemUnchanged = false;
  accept();
}

void TPlotLineDlg::DeleteClick() {
  auto& items = plot_.ObjectItems;
  // Selected objects of other kinds stay in the list, and the remaining items keep their order.
  // After this edited_ no longer points to a known item, so the dialog has to close.
  items.erase(std::remove_if(items.begin(), items.end(), [](const TObjectItem& o) { return o.Selected != 0 && o.Kind == 0; }),
              items.end());
  ProblemUnchanged = false;
  // Ends with a result of its own, so that OpenObjectDialog can tell a deletion from Cancel and
  // commit it.
  done(Deleted);
}

// ---- Plot Object Characteristics -------------------------------------------------------------------

TPlotBoxDlg::TPlotBoxDlg(TPlotRecord& plot, QWidget* parent) : QDialog(parent), plot_(plot) {
  setObjectName(QStringLiteral("PlotBoxDlg"));
  setWindowTitle(QStringLiteral("Plot Object Characteristics"));
  for (std::size_t i = 0; i < plot_.ObjectItems.size(); ++i) {
    const TObjectItem& o = plot_.ObjectItems[i];
    // Kinds 1 to 3 belong to this dialog; lines, Kind 0, are left to TPlotLineDlg.
    if (o.Selected != 0 && o.Kind >= 1 && o.Kind <= 3) {
      edited_ = static_cast<int>(i);
      break;
    }
  }
  selectedCount_ = plots::SelectedObjectCount(plot_);
  TObjectItem dummy;
  dummy.Kind = 1;
  if (edited_ >= 0) {
    // the bounds are put in order and the line type into range on opening
    TObjectItem& o = plot_.ObjectItems[static_cast<std::size_t>(edited_)];
    // Ordered corners make the width and height shown below non-negative: Left 90 and Right 30
    // become 30 and 90, a width of 60 instead of -60.
    TIntRect r = PackedRectToRect(o.Bounds);
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    o.Bounds = RectToPackedRect(r);
    o.LineType = static_cast<std::int16_t>(std::clamp<int>(o.LineType, 1, 3));
  }
  const TObjectItem& o = edited_ >= 0 ? plot_.ObjectItems[static_cast<std::size_t>(edited_)] : dummy;
  auto* top = new QGridLayout(this);
  auto* typeGroup = new QGroupBox(QStringLiteral("Type"), this);
  auto* tl = new QVBoxLayout(typeGroup);
  radius_ = new QSlider(Qt::Horizontal, typeGroup);
  radius_->setObjectName(QStringLiteral("CurveBar"));
  radius_->setRange(0, 100);
  // For Kind 1, ArrowSize holds the value of this slider instead of an arrow size. Other kinds get
  // a hidden slider at 2, which OKBtnClick does not read for them.
  radius_->setValue(o.Kind == 1 ? std::clamp<int>(o.ArrowSize, 0, 100) : 2);
  radius_->setVisible(o.Kind == 1);
  tl->addWidget(radius_);
  auto* lineGroup = new QGroupBox(QStringLiteral("Line"), this);
  auto* ll = new QFormLayout(lineGroup);
  lineColor_ = NewObjectColorList(lineGroup, QStringLiteral("LineColorBox"), o.LineColor);
  lineType_ = NewLineTypeList(lineGroup);
  lineType_->setCurrentIndex(std::clamp<int>(o.LineType, 1, 3) - 1);
  ll->addRow(QStringLiteral("Color"), lineColor_);
  ll->addRow(QStringLiteral("Type"), lineType_);
  auto* fillGroup = new QGroupBox(QStringLiteral("Fill"), this);
  auto* fl = new QFormLayout(fillGroup);
  fillColor_ = NewObjectColorList(fillGroup, QStringLiteral("FillColorBox"), o.FillColor);
  fillStyle_ = new QComboBox(fillGroup);
  fillStyle_->setObjectName(QStringLiteral("FillStyleBox"));
  fillStyle_->addItems({QStringLiteral("None"), QStringLiteral("Solid"), QStringLiteral("BDiagonal"),
                        QStringLiteral("FDiagonal"), QStringLiteral("Cross"), QStringLiteral("DiagCross"),
                        QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
  fillStyle_->setCurrentIndex(std::clamp<int>(o.FillStyle, 0, 7));
  transparent_ = new QCheckBox(QStringLiteral("Transparent"), fillGroup);
  transparent_->setObjectName(QStringLiteral("TransparentCB"));
  transparent_->setChecked(o.Transparent != 0);
  fl->addRow(QStringLiteral("Color"), fillColor_);
  fl->addRow(QStringLiteral("Type"), fillStyle_);
  fl->addRow(transparent_);
  const bool picture = o.Kind == 3;
  // A picture shows only the lock, place and size controls. The hidden lists are still loaded from
  // the object, because OKBtnClick reads them for a picture too and would otherwise write
  // unrelated colours and styles.
  for (QGroupBox* g : {typeGroup, lineGroup, fillGroup}) g->setVisible(!picture);
  top->addWidget(typeGroup, 0, 0);
  top->addWidget(lineGroup, 1, 0);
  top->addWidget(fillGroup, 2, 0);
  locked_ = new QCheckBox(QStringLiteral("Locked"), this);
  locked_->setObjectName(QStringLiteral("LockedB"));
  locked_->setChecked(o.Locked != 0);
  top->addWidget(locked_, 3, 0);
  auto* location = new QGroupBox(QStringLiteral("Location"), this);
  auto* size = new QGroupBox(QStringLiteral("Size"), this);
  auto* pl = new QFormLayout(location);
  auto* sl = new QFormLayout(size);
  const TIntRect r = PackedRectToRect(o.Bounds);
  place_[0] = NewNumberEdit(location, QStringLiteral("LeftE"), r.Left);
  place_[1] = NewNumberEdit(location, QStringLiteral("TopE"), r.Top);
  // The dialog shows a size where the record holds corners: Left 10 and Right 110 appear as left
  // 10, width 100. OKBtnClick adds them up again.
  place_[2] = NewNumberEdit(size, QStringLiteral("WidthE"), r.Right - r.Left);
  place_[3] = NewNumberEdit(size, QStringLiteral("HeightE"), r.Bottom - r.Top);
  pl->addRow(QStringLiteral("Left"), place_[0]);
  pl->addRow(QStringLiteral("Top"), place_[1]);
  sl->addRow(QStringLiteral("Width"), place_[2]);
  sl->addRow(QStringLiteral("Height"), place_[3]);
  // Disabling the group disables the fields in it; the limit matches the selectedCount_ tests in
  // OKBtnClick.
  location->setEnabled(selectedCount_ < 2);
  size->setEnabled(selectedCount_ < 2);
  for (QLineEdit* e : place_) connect(e, &QLineEdit::textEdited, this, [e] { Unmark(e); });
  top->addWidget(location, 0, 1);
  top->addWidget(size, 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  auto* del = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  del->setObjectName(QStringLiteral("DeleteB"));
  top->addWidget(buttons, 4, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPlotBoxDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(del, &QPushButton::clicked, this, &TPlotBoxDlg::DeleteClick);
  // "None" turns the fill white; a colour with "None" switches to "Solid"
  connect(fillStyle_, &QComboBox::activated, this, [this](int i) {
    // The entry is found by its text because "Current" comes first and the item index differs from
    // the colour number.
    if (i == 0) fillColor_->setCurrentIndex(fillColor_->findText(QStringLiteral("16")));
  });
  // activated is emitted for a user's choice, not for setCurrentIndex, so these two handlers can't
  // set each other off. The test compares the colour value, so picking white leaves "None" in
  // place, even if the white comes from "Current".
  connect(fillColor_, &QComboBox::activated, this, [this] {
    if (ChosenColor(fillColor_) != 0xFFFFFFu && fillStyle_->currentIndex() == 0) fillStyle_->setCurrentIndex(1);
  });
}

void TPlotBoxDlg::OKBtnClick() {
  if (edited_ < 0) return reject();
  std::int32_t v[4] = {};
  if (selectedCount_ < 2)
    for (int i = 0; i < 4; ++i)
      if (!ReadWhole(place_[i], v[i]) || (i >= 2 && v[i] < 0)) {
        MarkRefused(place_[i]);
        return;
      }
  TObjectItem& o = plot_.ObjectItems[static_cast<std::size_t>(edited_)];
  o.ArrowType = 0;
  o.OldLineColor = 0;
  o.LineColor = ChosenColor(lineColor_);
  o.LineType = static_cast<std::int16_t>(lineType_->currentIndex() + 1);
  o.Locked = locked_->isChecked() ? 1 : 0;
  o.FillColor = ChosenColor(fillColor_);
  o.FillStyle = static_cast<std::uint8_t>(fillStyle_->currentIndex());
  o.Transparent = transparent_->isChecked() ? 1 : 0;
  // Only Kind 1 takes the slider value; Kind 2 is set to 0, and a picture keeps the ArrowSize it
  // had.
  if (o.Kind == 1) o.ArrowSize = static_cast<std::int16_t>(radius_->value());
  else if (o.Kind == 2) o.ArrowSize = 0;
  // Turns place and size back into corners: left 10, top 20, width 100, height 50 gives 10, 20,
  // 110, 70.
  if (selectedCount_ < 2) SetPackedRect(o.Bounds, v[0], v[1], v[0] + v[2], v[1] + v[3]);
  const TObjectItem edited = o;
  for (std::size_t i = 0; i < plot_.ObjectItems.size(); ++i) {
    TObjectItem& other = plot_.ObjectItems[i];
    // The edited object already has its values; unselected objects must not be touched.
    if (static_cast<int>(i) == edited_ || other.Selected == 0) continue;
    other.LineType = edited.LineType;
    other.LineColor = edited.LineColor;
    other.OldLineColor = edited.OldLineColor;
    other.FillColor = edited.FillColor;
    other.FillStyle = edited.FillStyle;
    other.ArrowType = 0;
    other.Locked = edited.Locked;
    // When the edited object is a picture, its ArrowSize was not set from the dialog, so the
    // others keep their own.
    if (edited.Kind == 1 || edited.Kind == 2) other.ArrowSize = edited.ArrowSize;
  }
  // Comes last because the loop above still needs the Selected flags.
  plots::UnselectAll(plot_);
  ProblemUnchanged = false;
  accept();
}

void TPlotBoxDlg::DeleteClick() {
  auto& items = plot_.ObjectItems;
  // Selected lines survive, as this dialog removes only the kinds it edits.
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](const TObjectItem& o) { return o.Selected != 0 && o.Kind >= 1 && o.Kind <= 3; }),
              items.end());
  ProblemUnchanged = false;
  done(Deleted);
}

}  // namespace qor::plot_dialogs
