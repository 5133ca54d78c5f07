/*
 * Collects the edits of one tab in ordinary widgets and closes with a result code, leaving the
 * caller to read the widgets and apply them. Delete also drops the compiled equations before it
 * closes, and Save first runs the caller's writer. Colours travel as packed integers: the dialog
 * and the tab row unpack them through the same function, so both show a given value alike under
 * the same palette. The tab row keeps no colours of its own and asks its owner at every repaint.
 */
#include "window_kit/tab_info_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QVBoxLayout>

#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "window_kit/modal_dialog.h"

namespace qor::window_kit {

namespace {

// A nonzero top byte is enough, whatever its bits: 0xFF00000F and 0x01000000 both count as system
// colours.
constexpr std::uint32_t SystemColorBits = 0xFF000000u;

bool IsSystemColor(std::int32_t value) { return (static_cast<std::uint32_t>(value) & SystemColorBits) != 0; }

}  // namespace

// Red sits in the low byte, so 0x000080FF gives red 255, green 128, blue 0. The low bits of a
// system colour are ignored.
QColor TabColorOf(std::int32_t value, const QPalette& palette) {
  if (IsSystemColor(value)) return palette.color(QPalette::Button);
  const auto v = static_cast<std::uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// Alpha is dropped and the top byte stays zero, so a packed colour can't be mistaken for a system
// colour.
std::int32_t TabColorValue(const QColor& color) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(color.red()) |
                                   (static_cast<std::uint32_t>(color.green()) << 8) |
                                   (static_cast<std::uint32_t>(color.blue()) << 16));
}

TTabInfoDlg::TTabInfoDlg(QWidget* parent, bool isPlot) : QDialog(parent), isPlot_(isPlot) {
  // Set for the object's whole life, not just while it is on screen; the destructor clears it. It
  // is a flag and not a count, so it describes one living dialog.
  EditDialogOpen = true;
  setObjectName(QStringLiteral("TabInfoDlg"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  title_ = new QLineEdit(this);
  title_->setObjectName(QStringLiteral("TitleEdit"));
  position_ = new QSpinBox(this);
  position_->setObjectName(QStringLiteral("SpinPos"));
  position_->setRange(1, 999);
  fill_ = new QPushButton(this);
  fill_->setObjectName(QStringLiteral("FillColorBox"));
  fill_->setFixedSize(48, 22);
  fill_->setToolTip(QStringLiteral("Tab color"));
  form->addRow(QStringLiteral("Title"), title_);
  form->addRow(QStringLiteral("Position"), position_);
  form->addRow(QStringLiteral("Color"), fill_);
  layout->addLayout(form);
  auto* group = new QGroupBox(QStringLiteral("Description (Optional)"), this);
  auto* groupLayout = new QVBoxLayout(group);
  description_ = new QPlainTextEdit(group);
  description_->setObjectName(QStringLiteral("DescriptionEdit"));
  groupLayout->addWidget(description_);
  layout->addWidget(group);
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    // at most 255 characters
    const QString text = description_->toPlainText();
    // setPlainText emits textChanged again; the nested call finds 255 characters and stops there.
    if (text.size() > 255) description_->setPlainText(text.left(255));
  });
  print_ = new QCheckBox(isPlot ? QStringLiteral("Print Description when printing plot")
                                : QStringLiteral("Print Description when printing table"),
                         this);
  print_->setObjectName(QStringLiteral("doPrintCB"));
  layout->addWidget(print_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QDialogButtonBox::Ok);
  duplicate_ = buttons->addButton(QStringLiteral("Duplicate"), QDialogButtonBox::ActionRole);
  duplicate_->setObjectName(QStringLiteral("DuplicateBtn"));
  delete_ = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  delete_->setObjectName(QStringLiteral("DeleteBtn"));
  // Save serves a plot only: a table's dialog keeps it out of the row of buttons, hidden
  if (isPlot) {
    save_ = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::ActionRole);
  } else {
    // A table's dialog still gets a real button, so SaveButton() and the connection below work for
    // both kinds.
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->hide();
  }
  save_->setObjectName(QStringLiteral("SaveBtn"));
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  // ResultOk equals QDialog::Accepted, but ResultCancel is 2 while Escape or the window's close
  // box ends with QDialog::Rejected, 0. Callers must take both values as a cancel.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(ResultOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(ResultCancel); });
  connect(duplicate_, &QPushButton::clicked, this, [this] { done(ResultDuplicate); });
  connect(delete_, &QPushButton::clicked, this, [this] {
    // the next Check or Solve compiles the problem again
    ClearCompiledEquations();
    // Both state changes come before done(), so they are in force when the caller receives
    // ResultDelete and removes the tab.
    ProblemUnchanged = false;
    done(ResultDelete);
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    if (!isPlot_) return;
    // Calling an empty std::function throws, so a plot without a writer just closes with
    // ResultSave.
    if (saveAction_) saveAction_();
    done(ResultSave);
  });
  connect(fill_, &QPushButton::clicked, this, [this] { ChooseColor(); });
  // The top byte is set, so the palette's button colour shows until the caller gives another. This
  // needs fill_ and title_ to exist already.
  SetTabColor(static_cast<std::int32_t>(0xFF00000Fu));
}

TTabInfoDlg::~TTabInfoDlg() { EditDialogOpen = false; }

void TTabInfoDlg::SetTabColor(std::int32_t value) {
  color_ = value;
  const QColor shown = TabColorOf(value, palette());
  // the colour box and the title's background always show the tab colour
  fill_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid black; }").arg(shown.name()));
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::Base, shown);
  // Lightness runs from 0 to 255: dark blue (0, 0, 128) has about 64 and gets white text, pure
  // yellow about 127 and gets black.
  titlePalette.setColor(QPalette::Text, shown.lightness() < 110 ? Qt::white : Qt::black);
  title_->setPalette(titlePalette);
}

// A system colour opens the chooser at its present screen colour; accepting it, even unchanged,
// stores a fixed RGB value instead.
void TTabInfoDlg::ChooseColor() {
  QColorDialog dialog(TabColorOf(color_, palette()), this);
  dialog.setWindowTitle(QStringLiteral("Color"));
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return;  // Cancel changes nothing
  const QColor chosen = dialog.currentColor();
  if (chosen.isValid()) SetTabColor(TabColorValue(chosen));
}

void TColorTabBar::paintEvent(QPaintEvent* event) {
  if (!ColorOf) {
    QTabBar::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  const int current = currentIndex();
  // the current tab is drawn last, over its neighbours, as the style does
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count(); ++i) {
      // With tab 2 of four current, the first pass draws 0, 1 and 3 and the second draws 2.
      if ((i == current) != (pass == 1)) continue;
      QStyleOptionTab option;
      initStyleOption(&option, i);
      painter.drawControl(QStyle::CE_TabBarTabShape, option);
      const std::int32_t value = ColorOf(i);
      if (!IsSystemColor(value)) {
        const QColor fill = TabColorOf(value, palette());
        // The inset leaves the style's border visible; the current tab's fill reaches the bottom
        // edge.
        const QRect inner = option.rect.adjusted(2, 2, -2, i == current ? 0 : -1);
        painter.fillRect(inner, fill);
        // Styles differ in the role they take for the label, so both are set.
        option.palette.setColor(QPalette::WindowText, fill.lightness() < 110 ? Qt::white : Qt::black);
        option.palette.setColor(QPalette::ButtonText, fill.lightness() < 110 ? Qt::white : Qt::black);
      }
      painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
  }
}

}  // namespace qor::window_kit
