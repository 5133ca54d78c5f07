/*
 * Builds the small floating tool panel of a diagram window and lets the user drag it about inside
 * its parent. The panel carries out no command itself: a click passes the button's name to
 * OnCommand. The same names are the Qt object names by which Button finds a button for SetStates
 * and SetPressed, so the table of buttons ties all of these together. Dragging runs through the
 * three mouse handlers, which share dragging_ and last_.
 */
#include "diagram/diagram_edit_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

#include "diagram/diagram_editing.h"

namespace qor::diagram {

namespace {

struct TPanelButton {
  const char* Name;
  const char* Label;
  const char* Hint;
};

// The order here is the order in the grid, two to a row, so the 14 entries fill seven rows. Labels
// are UTF-8, while names and hints are read as Latin-1.
constexpr TPanelButton Buttons[] = {
    {"TextButton", "A", "Add text"},       {"lineButton", "\xE2\x95\xB2", "Add line"},
    {"BoxButton", "\xE2\x96\xA1", "Add rectangle "}, {"CircleButton", "\xE2\x97\x8B", "Add ellipse"},
    {"AlignButton", "\xE2\x95\x9F", "Align"}, {"GroupBtn", "G", "Group"},
    {"UnGroupBtn", "U", "Ungroup"},
    {"MakeCalcButton", "=", "Show/Hide Calculate Button"}, {"PlotButton", "\xE2\x86\x97", "Add plot access button"},
    {"MakePrintButton", "P", "Show/Hide Print Button"}, {"MakeSaveButton", "S", "Show/Hide Save Inputs Button"},
    {"MakeLoadButton", "L", "Show/Hide Load Inputs Button"}, {"QORLink", "\xE2\x86\xAA", "Add file link button"},
    {"AddHelpBtn", "?", "Add Help button"},
};

}  // namespace

TDiagramEditPanel::TDiagramEditPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ToolBar"));
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(3, 3, 3, 3);
  grid->setSpacing(1);
  auto* title = new QLabel(QStringLiteral("Tools"), this);
  title->setObjectName(QStringLiteral("ToolTitle"));
  // Presses on the caption pass through to the panel, so it can be dragged by its title.
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("CloseToolBar"));
  close->setText(QStringLiteral("x"));
  close->setToolTip(QStringLiteral("Close"));
  close->setFixedSize(16, 16);
  connect(close, &QToolButton::clicked, this, [this] {
    // OnCommand is tested at the click, so it may be set after construction or left empty.
    if (OnCommand) OnCommand("CloseToolBar");
  });
  // The caption and the close box share the top row, the caption in full left of the box.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(2);
  header->addWidget(title, 1);
  header->addWidget(close, 0, Qt::AlignRight);
  grid->addLayout(header, 0, 0, 1, 2);
  const QMargins frame = contentsMargins();
  // The 6 is the grid's left and right margins of 3 each. A caption 40 wide needs 40 + 2 + 16 + 6
  // = 64 plus the frame, which then wins over the minimum of 57.
  const int headerWidth = title->sizeHint().width() + header->spacing() + close->width() + 6 + frame.left() + frame.right();
  setFixedSize(std::max(57, headerWidth), 186);
  int row = 1, column = 0;
  for (const TPanelButton& b : Buttons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(b.Name));
    button->setText(QString::fromUtf8(b.Label));
    button->setToolTip(QString::fromLatin1(b.Hint));
    button->setFixedSize(21, 21);
    const std::string name = b.Name;
    connect(button, &QToolButton::clicked, this, [this, name] {
      if (OnCommand) OnCommand(name);
    });
    grid->addWidget(button, row, column);
    if (++column == 2) {
      column = 0;
      ++row;
    }
  }
  grid->setRowStretch(row + 1, 1);
  // Must come after the loop, because SetStates looks up buttons made there.
  SetStates(TToolStates{});
}

// Gives nullptr for a name no button has. The close box is found too, as CloseToolBar.
QToolButton* TDiagramEditPanel::Button(const std::string& name) const {
  return findChild<QToolButton*>(QString::fromStdString(name));
}

void TDiagramEditPanel::SetStates(const TToolStates& states) {
  // The results are used unchecked, so these three names must stay in the table.
  Button("AlignButton")->setEnabled(states.Align);
  Button("GroupBtn")->setEnabled(states.Group);
  Button("UnGroupBtn")->setEnabled(states.Ungroup);
}

void TDiagramEditPanel::SetPressed(const std::string& name, bool pressed) {
  if (QToolButton* b = Button(name)) {
    // A button stops being checkable only once it is released, or it would keep looking pressed.
    if (pressed) b->setCheckable(true);
    b->setChecked(pressed);
    if (!pressed) b->setCheckable(false);
  }
}

// With a parent 300 wide, a panel 60 wide at x = 280 moves to 240. If the parent is smaller than
// the panel, the top left corner stays in view at 0.
void TDiagramEditPanel::PullInside() {
  const QWidget* w = parentWidget();
  if (w == nullptr) return;
  int left = x(), top = y();
  if (left + width() >= w->width()) left = w->width() - width();
  if (top + height() >= w->height()) top = w->height() - height();
  move(std::max(0, left), std::max(0, top));
}

void TDiagramEditPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // Global coordinates are used because the panel moves under the pointer, which would shift local
  // ones.
  last_ = event->globalPosition().toPoint();
  setCursor(Qt::SizeAllCursor);
}

void TDiagramEditPanel::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint now = event->globalPosition().toPoint();
  const QPoint to = pos() + (now - last_);
  // Only the left and top edges are held here; PullInside deals with the right and bottom.
  move(std::max(0, to.x()), std::max(0, to.y()));
  last_ = now;
}

void TDiagramEditPanel::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  unsetCursor();
}

}  // namespace qor::diagram
