// Edit mode of the Diagram window in the program, driven by mouse and key events: the tool panel,
// selecting, dragging (never before 250 ms), the rubber band, arrow keys and Delete, drawing shapes
// with Shift, hot areas drawn with Ctrl+Shift, the popup menus, copy and paste through the clipboard,
// and the dialogs (text items, alignment, hot areas, the Calculate button) with Cancel changing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_button_dialogs.h"
#include "diagram/diagram_children.h"
#include "diagram/diagram_clipboard.h"
#include "diagram/diagram_edit_panel.h"
#include "diagram/diagram_editor.h"
#include "diagram/diagram_item_dialogs.h"
#include "diagram/diagram_window.h"
#include "plot_dialogs/plot_item_dialogs.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/problem_file_commands.h"
#include "window_kit/modal_dialog.h"

namespace qor::diagram {
namespace {

class DiagramEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    ClearDiagram();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
  }
  void TearDown() override {
    results::SetModalDialogRunner({});
    TDiagramEditor::AskHotAreaName = saveAsk_;
    TDiagramEditor::ShowPopup = savePopup_;
    window_.reset();
    ClearDiagram();
  }
  static TDiagramItem Text(const std::string& text, std::int16_t left, std::int16_t top) {
    TDiagramItem i;
    i.Text = text;
    i.Bounds = {left, top, UnmeasuredEdge, UnmeasuredEdge};
    i.FontSize = 10;
    return i;
  }
  static TDiagramObject Rect(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
    TDiagramObject o;
    o.Object.Kind = 1;
    o.Object.Bounds = {l, t, r, b};
    o.Object.ArrowSize = 0;
    return o;
  }
  // The equations compiled (their variables exist), a diagram of texts, an input and a rectangle, and
  // the window in edit mode.
  void Open() {
    window_->Equations()->Memo()->SetText("y = 2*x\r\nF$ = 'a'\r\n");
    window_->Registry().Trigger("Calculate.Check");
    TDiagram& d = DiagramModel();
    d.TextItems.push_back(Text("Pump", 20, 20));
    d.TextItems.push_back(Text("Valve", 20, 60));
    TDiagramItem in = Text("1", 20, 100);
    in.Kind = DiagramInput;
    in.VarIndex = static_cast<std::int16_t>(LookupVariable(*MainModule, "x"));
    d.TextItems.push_back(in);
    d.ObjectItems.push_back(Rect(200, 40, 280, 100));
    window_->Registry().Trigger("Windows.Diagram");
    form_ = DiagramWindow();
    ASSERT_NE(form_, nullptr);
    form_->resize(500, 320);
    QApplication::processEvents();
    ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
    editor_ = TDiagramEditor::Of(form_);
    ASSERT_TRUE(editor_->EditMode());
    form_->repaint();
  }
  void Later(std::uint32_t ms) { headless_->clock += ms; }
  // A drag with the left button: press, wait, move, release.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}, std::uint32_t wait = 300) {
    QTest::mousePress(form_, Qt::LeftButton, keys, from);
    Later(wait);
    QTest::mouseMove(form_, to);
    QTest::mouseRelease(form_, Qt::LeftButton, keys, to);
  }
  TDiagramItem& ItemNo(std::size_t k) { return DiagramModel().TextItems.at(k); }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  TDiagramForm* form_ = nullptr;
  TDiagramEditor* editor_ = nullptr;
  decltype(TDiagramEditor::AskHotAreaName) saveAsk_ = TDiagramEditor::AskHotAreaName;
  decltype(TDiagramEditor::ShowPopup) savePopup_ = TDiagramEditor::ShowPopup;
};

TEST_F(DiagramEditorTest, TheToolPanelSwitchesModesAndRunModePassesClicksOn) {
  Open();
  ASSERT_NE(editor_->Panel(), nullptr);
  EXPECT_TRUE(editor_->Panel()->isVisible());
  EXPECT_FALSE(editor_->Panel()->Button("AlignButton")->isEnabled());
  // The caption is shown whole, left of the close box and clear of it.
  {
    auto* title = editor_->Panel()->findChild<QLabel*>(QStringLiteral("ToolTitle"));
    auto* close = editor_->Panel()->findChild<QToolButton*>(QStringLiteral("CloseToolBar"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(close, nullptr);
    const int textWidth = title->fontMetrics().horizontalAdvance(title->text());
    EXPECT_LE(title->x() + textWidth, close->x()) << "the close box covers the caption";
    EXPECT_LE(close->geometry().right(), editor_->Panel()->contentsRect().right());
  }
  // In edit mode a click on the input selects it instead of opening it for typing.
  const TDiagramItem& in = ItemNo(2);
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(in.Bounds.Left + 3, in.Bounds.Top + 3));
  EXPECT_FALSE(form_->Editor()->isVisible());
  EXPECT_EQ(ItemNo(2).Selected, 1);
  // The close box hides the panel: run mode, nothing selected, the input opens again.
  QTest::mouseClick(editor_->Panel()->findChild<QToolButton*>(QStringLiteral("CloseToolBar")), Qt::LeftButton);
  EXPECT_FALSE(editor_->EditMode());
  EXPECT_EQ(ItemNo(2).Selected, 0);
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(in.Bounds.Left + in.NameWidth + 4, in.Bounds.Top + 4));
  EXPECT_TRUE(form_->Editor()->isVisible());
}

TEST_F(DiagramEditorTest, DraggingMovesOnlyAfterTheDelayAndKeysNudgeAndDelete) {
  Open();
  const TDiagramItem pump = ItemNo(0);
  const QPoint on(pump.Bounds.Left + 3, pump.Bounds.Top + 3);
  // A quick click never moves anything.
  Drag(on, on + QPoint(30, 10), {}, 10);
  EXPECT_EQ(ItemNo(0).Bounds.Left, pump.Bounds.Left);
  Drag(on, on + QPoint(30, 10));
  EXPECT_EQ(ItemNo(0).Bounds.Left, pump.Bounds.Left + 30);
  EXPECT_EQ(ItemNo(0).Bounds.Top, pump.Bounds.Top + 10);
  EXPECT_FALSE(ProblemUnchanged);
  // The rectangle: dragging its bottom-right handle resizes it.
  Drag(QPoint(280, 100), QPoint(300, 130));
  EXPECT_EQ(DiagramModel().ObjectItems[0].Object.Bounds, (TPackedRect{200, 40, 300, 130}));
  // A rubber band around both texts selects them; the arrow keys move them, Delete removes them.
  Drag(QPoint(5, 5), QPoint(150, 85));
  EXPECT_EQ(ItemNo(0).Selected, 1);
  EXPECT_EQ(ItemNo(1).Selected, 1);
  EXPECT_EQ(ItemNo(2).Selected, 0);
  EXPECT_TRUE(editor_->Panel()->Button("AlignButton")->isEnabled());
  const std::int16_t top = ItemNo(1).Bounds.Top;
  QTest::keyClick(form_, Qt::Key_Down);
  EXPECT_EQ(ItemNo(1).Bounds.Top, top + 1);
  QTest::keyClick(form_, Qt::Key_Delete);
  ASSERT_EQ(DiagramModel().TextItems.size(), 1u);
  EXPECT_EQ(ItemNo(0).Kind, DiagramInput);
}

TEST_F(DiagramEditorTest, ShapesAreDrawnFromThePanelAndShiftSnapsThem) {
  Open();
  QTest::mouseClick(editor_->Panel()->Button("lineButton"), Qt::LeftButton);
  EXPECT_TRUE(editor_->Panel()->Button("lineButton")->isChecked()) << "shown pressed while the line is drawn";
  Drag(QPoint(50, 200), QPoint(80, 210), Qt::ShiftModifier, 0);
  EXPECT_FALSE(editor_->Panel()->Button("lineButton")->isChecked());
  ASSERT_EQ(DiagramModel().ObjectItems.size(), 2u);
  EXPECT_EQ(DiagramModel().ObjectItems[1].Object.Kind, 0);
  EXPECT_EQ(DiagramModel().ObjectItems[1].Object.Bounds, (TPackedRect{50, 200, 80, 200}));
  QTest::mouseClick(editor_->Panel()->Button("CircleButton"), Qt::LeftButton);
  Drag(QPoint(300, 200), QPoint(340, 260), Qt::ShiftModifier, 0);
  ASSERT_EQ(DiagramModel().ObjectItems.size(), 3u);
  EXPECT_EQ(DiagramModel().ObjectItems[2].Object.Kind, 2);
  EXPECT_EQ(DiagramModel().ObjectItems[2].Object.Bounds, (TPackedRect{300, 200, 340, 240}));
  // Without an armed button a press on empty space draws nothing.
  Drag(QPoint(400, 250), QPoint(450, 290));
  EXPECT_EQ(DiagramModel().ObjectItems.size(), 3u);
}

TEST_F(DiagramEditorTest, HotAreasAreDrawnWithCtrlShiftAndNamed) {
  Open();
  std::vector<std::string> answers = {"  Motor"};
  TDiagramEditor::AskHotAreaName = [&answers](QWidget*) -> std::optional<std::string> {
    if (answers.empty()) return std::nullopt;
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
  Drag(QPoint(300, 150), QPoint(305, 159), both, 0);  // 45 square pixels: no hot area, no question
  EXPECT_TRUE(DiagramModel().HotAreas.empty());
  EXPECT_EQ(answers.size(), 1u);
  Drag(QPoint(300, 150), QPoint(400, 200), both, 0);
  ASSERT_EQ(DiagramModel().HotAreas.size(), 1u);
  EXPECT_EQ(DiagramModel().HotAreas[0].Name, "Motor");
  EXPECT_EQ(DiagramModel().HotAreas[0].Area, (TIntRect{300, 150, 400, 200}));
  // An overlapping one asks first; No cancels it.
  headless_->boxes.clear();
  headless_->scriptedAnswers.push_back(MrNo);
  answers = {"Pump"};
  Drag(QPoint(350, 180), QPoint(450, 250), both, 0);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "The area you have defined overlaps the area created for Motor.  Continue?");
  EXPECT_EQ(DiagramModel().HotAreas.size(), 1u);
  // Ctrl+Shift double-click opens its dialog; Delete removes it.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* hot = dynamic_cast<TModifyHotAreaDlg*>(&dialog);
    EXPECT_NE(hot, nullptr);
    if (hot != nullptr) hot->DeleteBtnClick();
    return dialog.result();
  });
  QTest::mouseDClick(form_, Qt::LeftButton, both, QPoint(320, 160));
  EXPECT_TRUE(DiagramModel().HotAreas.empty());
}

TEST_F(DiagramEditorTest, APressOnAHotAreaOpensItsChildWindowWhileEditing) {
  Open();
  TDiagram& d = DiagramModel();
  ASSERT_EQ(AddHotArea(d, 0, "Motor", TIntRect{300, 150, 400, 200}), 1);
  d.TextItems.push_back(Text("Label", 310, 160));
  form_->SyncControls();
  form_->repaint();
  const auto inFront = [](TDiagramForm* f) {
    return f != nullptr && f->Shown() && f->Frame()->mdiArea()->activeSubWindow() == f->Frame();
  };
  // An item lying on the hot area is hit first: it is selected and no window opens.
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(312, 163));
  EXPECT_EQ(ItemNo(3).Selected, 1);
  TDiagramForm* child = DiagramFormOfLevel(1);
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->Shown());
  // Elsewhere on the area the child window opens and comes to the front; it was opened from level 0.
  d.HotAreas[0].OwnerLevel = 0;
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(390, 195));
  EXPECT_TRUE(inFront(child));
  EXPECT_EQ(child->ParentLevel, 0);
  EXPECT_EQ(d.HotAreas[0].OwnerLevel, 0);
  EXPECT_TRUE(editor_->EditMode()) << "the main window stays in edit mode";
  // A disabled hot area opens nothing; the press starts a rubber band there instead.
  child->Hide();
  form_->BringToFront();
  d.HotAreas[0].Enabled = false;
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(390, 195));
  EXPECT_FALSE(child->Shown());
  // With Ctrl and Shift held a press draws a new hot area instead of opening one.
  d.HotAreas[0].Enabled = true;
  TDiagramEditor::AskHotAreaName = [](QWidget*) -> std::optional<std::string> { return std::nullopt; };
  Drag(QPoint(390, 195), QPoint(450, 260), Qt::ControlModifier | Qt::ShiftModifier, 0);
  EXPECT_FALSE(child->Shown());
  EXPECT_EQ(d.HotAreas.size(), 1u);
}

// The child window of a hot area is edited like the main window: Options > Show Diagram Tool Bar puts
// it in edit mode, and a right click on one of its items opens the item's pop-up menu.
TEST_F(DiagramEditorTest, AChildWindowOfAHotAreaIsEditedLikeTheMainWindow) {
  Open();
  TDiagram& d = DiagramModel();
  ASSERT_EQ(AddHotArea(d, 0, "Motor", TIntRect{300, 150, 400, 200}), 1);
  TDiagramItem label = Text("Winding", 40, 40);
  label.Level = 1;
  d.TextItems.push_back(label);
  form_->SyncControls();
  TDiagramForm* child = DiagramFormOfLevel(1);
  ASSERT_NE(child, nullptr);
  child->resize(400, 300);
  child->BringToFront();
  QApplication::processEvents();
  ASSERT_EQ(child->Frame()->mdiArea()->activeSubWindow(), child->Frame());
  headless_->boxes.clear();
  ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.back().text;
  TDiagramEditor* childEditor = TDiagramEditor::Of(child);
  ASSERT_TRUE(childEditor->EditMode());
  EXPECT_TRUE(childEditor->Panel()->isVisible());
  EXPECT_TRUE(editor_->EditMode()) << "the main window keeps its own mode";
  const commands::TCommandRecord* toolBar = window_->Registry().Find("Options.DiagramToolBar");
  ASSERT_NE(toolBar, nullptr);
  ASSERT_TRUE(static_cast<bool>(toolBar->Checked));
  EXPECT_TRUE(toolBar->Checked());
  child->repaint();
  std::vector<QString> shown;
  TDiagramEditor::ShowPopup = [&shown](QMenu& menu, QPoint) { shown.push_back(menu.objectName()); };
  const TDiagramItem& item = d.TextItems.back();
  QTest::mouseClick(child, Qt::RightButton, {}, QPoint(item.Bounds.Left + 3, item.Bounds.Top + 3));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], QStringLiteral("aPopUp1"));
  EXPECT_EQ(d.TextItems.back().Selected, 1);
  // Each window keeps its own mode: the child back in run mode leaves the main window editing.
  EXPECT_TRUE(child->EditMode());
  ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
  EXPECT_FALSE(childEditor->EditMode());
  EXPECT_FALSE(child->EditMode());
  EXPECT_TRUE(form_->EditMode());
}

TEST_F(DiagramEditorTest, UndoIsNeverOfferedForTheDiagram) {
  Open();
  const TDiagramItem pump = ItemNo(0);
  Drag(QPoint(pump.Bounds.Left + 3, pump.Bounds.Top + 3), QPoint(pump.Bounds.Left + 43, pump.Bounds.Top + 3));
  ASSERT_EQ(ItemNo(0).Bounds.Left, pump.Bounds.Left + 40);
  const commands::TCommandRecord* undo = window_->Registry().Find("Edit.Undo");
  ASSERT_NE(undo, nullptr);
  ASSERT_TRUE(undo->Enabled);
  EXPECT_FALSE(undo->Enabled());
  // Ctrl+Z on the window and the command itself change nothing.
  QTest::keyClick(form_, Qt::Key_Z, Qt::ControlModifier);
  window_->Registry().Trigger("Edit.Undo");
  EXPECT_EQ(ItemNo(0).Bounds.Left, pump.Bounds.Left + 40);
  // In run mode as well.
  ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
  EXPECT_FALSE(undo->Enabled());
}

TEST_F(DiagramEditorTest, TheWheelScrollsTheDiagramAndPressesLandOnWhatIsShown) {
  Open();
  TDiagram& d = DiagramModel();
  d.TextItems.push_back(Text("Far", 20, 1500));
  form_->SyncControls();
  // A window lower than the content (it never grows beyond the frame's work area).
  form_->Frame()->resize(520, 360);
  QApplication::processEvents();
  form_->repaint();
  const int range = form_->ScrollRange();
  ASSERT_GT(range, 0) << "the content reaches below the window";
  EXPECT_TRUE(form_->VerticalScrollBar()->isVisible());
  const QPoint panel = editor_->Panel()->pos();
  const auto wheel = [this](int delta) {
    const QPointF at(100, 100);
    QWheelEvent e(at, form_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(form_, &e);
    EXPECT_TRUE(e.isAccepted());
  };
  struct TStep {
    int Delta, Expected;
  };
  // Wheel down (negative delta) scrolls down by the delta; the position stays within 0 and the range.
  for (const TStep& step : {TStep{-120, 120}, TStep{-60, 180}, TStep{240, 0}, TStep{-100000, range}, TStep{100000, 0}}) {
    wheel(step.Delta);
    EXPECT_EQ(form_->ScrollY(), step.Expected) << step.Delta;
    EXPECT_EQ(form_->VerticalScrollBar()->value(), step.Expected);
  }
  wheel(-100000);
  // A press where the far text is shown selects it; the tool panel kept its place.
  const int shownTop = 1500 - form_->ScrollY();
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(23, shownTop + 3));
  EXPECT_EQ(ItemNo(3).Selected, 1);
  EXPECT_EQ(editor_->Panel()->pos(), panel);
  // Dragging it moves it in diagram coordinates.
  Drag(QPoint(23, shownTop + 3), QPoint(53, shownTop + 13));
  EXPECT_EQ(ItemNo(3).Bounds.Left, 50);
  EXPECT_EQ(ItemNo(3).Bounds.Top, 1510);
  // Run mode: scrolled by 60, the input at top 100 is shown at 40 and opens where it is shown.
  ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
  wheel(100000);
  wheel(-60);
  ASSERT_EQ(form_->ScrollY(), 60);
  const TDiagramItem& in = ItemNo(2);
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(in.Bounds.Left + in.NameWidth + 4, in.Bounds.Top - 60 + 4));
  ASSERT_TRUE(form_->Editor()->isVisible());
  EXPECT_EQ(form_->EditItem(), 2);
  EXPECT_EQ(form_->Editor()->y(), in.Bounds.Top - 3 - 60);
  // Scrolling back moves the open editor with the diagram.
  wheel(60);
  EXPECT_EQ(form_->Editor()->y(), in.Bounds.Top - 3);
}

TEST_F(DiagramEditorTest, PopupMenusFollowTheSelection) {
  Open();
  std::vector<QStringList> shown;
  TDiagramEditor::ShowPopup = [&shown](QMenu& menu, QPoint) {
    QStringList entries{menu.objectName()};
    for (QAction* a : menu.actions()) entries << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    shown.push_back(entries);
  };
  QTest::mouseClick(form_, Qt::RightButton, {}, QPoint(240, 70));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (QStringList{"aPopUp1", "Properties", "Cut", "Copy", "Move Forward", "Move to Front", "Move Backward",
                                   "Move to Back", "Ungroup (off)"}));
  // Two items and the input selected: Group is offered but not with an input among them.
  editor_->doSelectAll();
  QTest::mouseClick(form_, Qt::RightButton, {}, QPoint(240, 70));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], (QStringList{"aPopup2", "Properties", "Cut", "Copy", "Group (off)"}));
}

TEST_F(DiagramEditorTest, CopyAndPasteThroughTheClipboardLandTenPixelsOff) {
  Open();
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(240, 70));  // the rectangle
  QTest::mouseClick(form_, Qt::LeftButton, Qt::ShiftModifier, QPoint(ItemNo(0).Bounds.Left + 3, ItemNo(0).Bounds.Top + 3));
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Copy"));
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QString::fromLatin1(DiagramObjectsMime)));
  EXPECT_TRUE(data->hasFormat(QString::fromLatin1(DiagramItemsMime)));
  EXPECT_TRUE(data->hasImage());
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Paste"));
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Paste"));
  TDiagram& d = DiagramModel();
  ASSERT_EQ(d.ObjectItems.size(), 3u);
  ASSERT_EQ(d.TextItems.size(), 5u);
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds, (TPackedRect{210, 50, 290, 110}));
  EXPECT_EQ(d.ObjectItems[2].Object.Bounds, d.ObjectItems[1].Object.Bounds);
  EXPECT_EQ(d.TextItems[3].Text, "Pump");
  EXPECT_EQ(d.TextItems[3].Bounds.Left, 30);
  // Cut puts the selection there and removes it; Delete leaves the clipboard as it was.
  editor_->doSelectAll();
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Delete"));
  EXPECT_TRUE(d.TextItems.empty());
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(DiagramItemsMime)));
  // Items only: format 769 and the picture, no 768.
  d.TextItems.push_back(Text("Only", 10, 10));
  form_->repaint();
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(13, 13));
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Cut"));
  EXPECT_TRUE(d.TextItems.empty());
  EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(DiagramObjectsMime)));
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(DiagramItemsMime)));
  // Copy with nothing selected: a picture of the whole window only.
  window_->Registry().Trigger("Edit.Copy");
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
  EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(DiagramItemsMime)));
}

TEST_F(DiagramEditorTest, TheTextItemDialogAddsChangesAndCancelRestores) {
  Open();
  TDiagram& d = DiagramModel();
  // Add text: typed, with a suffix, in red; Cancel of a second dialog changes nothing.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto& t = dynamic_cast<TDiagTextDlg&>(dialog);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Add Diagram Text Item"));
    t.TextEdit->setText(QStringLiteral("x_dot and y_bar"));
    t.SizeV->setText(QStringLiteral("14"));
    t.FrameBox->setChecked(true);
    t.OKBtnClick();
    return t.result();
  });
  QTest::mouseClick(editor_->Panel()->Button("TextButton"), Qt::LeftButton);
  ASSERT_EQ(d.TextItems.size(), 4u);
  const TDiagramItem added = d.TextItems[3];
  EXPECT_EQ(added.Text, "x\\. and y\\_");
  EXPECT_EQ(added.FontSize, 14);
  EXPECT_EQ(added.Framed, 1);
  EXPECT_EQ(added.Hidden, 0);
  EXPECT_EQ(added.Bounds.Top, d.TextItems[2].Bounds.Top + 2 * d.TextItems[2].FontSize);
  const std::vector<TDiagramItem> before = d.TextItems;
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto& t = dynamic_cast<TDiagTextDlg&>(dialog);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Modify Diagram Text Item"));
    t.OpaqueBox->setChecked(false);
    t.FrameBox->setChecked(true);
    t.TextEdit->setText(QStringLiteral("changed"));
    t.CancelBtnClick();
    return t.result();
  });
  form_->repaint();
  QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(d.TextItems[0].Bounds.Left + 3, d.TextItems[0].Bounds.Top + 3));
  for (std::size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(d.TextItems[k].Text, before[k].Text);
    EXPECT_EQ(d.TextItems[k].Opaque, before[k].Opaque);
    EXPECT_EQ(d.TextItems[k].Framed, before[k].Framed);
  }
  // The input: its variable and options.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto& t = dynamic_cast<TDiagTextDlg&>(dialog);
    EXPECT_TRUE(t.InputRB->isChecked());
    t.ShowVarNameB->setChecked(false);
    t.OKBtnClick();
    return t.result();
  });
  form_->repaint();
  QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(d.TextItems[2].Bounds.Left + 3, d.TextItems[2].Bounds.Top + 3));
  EXPECT_EQ(d.TextItems[2].ShowName, 0);
  EXPECT_EQ(d.TextItems[2].VarIndex, LookupVariable(*MainModule, "x"));
}

TEST_F(DiagramEditorTest, TextItemDialogSizesApplyAndSeveralItems) {
  Open();
  TDiagram& d = DiagramModel();
  TEditState& s = editor_->State();
  // Size 5 and 100 beep and keep the old size; 6 and 99 are taken.
  struct Case {
    const char* Typed;
    std::int16_t Size;
    bool Beep;
  } cases[] = {{"5", 10, true}, {"100", 10, true}, {"6", 6, false}, {"99", 99, false}, {"abc", 10, true}};
  for (const Case& c : cases) {
    d.TextItems[0].FontSize = 10;
    TDiagTextDlg t(d, s, 0);
    const long beeps = headless_->beeps;
    Later(1500);
    t.SizeV->setText(QString::fromLatin1(c.Typed));
    Q_EMIT t.SizeV->editingFinished();
    EXPECT_EQ(d.TextItems[0].FontSize, c.Size) << c.Typed;
    EXPECT_EQ(headless_->beeps > beeps, c.Beep) << c.Typed;
  }
  // Apply, then OK without typing: no extra "new text" item.
  {
    const std::size_t count = d.TextItems.size();
    TDiagTextDlg t(d, s, -1);
    t.TextEdit->setText(QStringLiteral("First"));
    t.ApplyClick();
    EXPECT_EQ(t.TextEdit->text(), QStringLiteral("new text"));
    t.OKBtnClick();
    EXPECT_EQ(d.TextItems.size(), count + 1);
    EXPECT_EQ(d.TextItems.back().Text, "First");
  }
  // Apply, then a second item: it stands below the first, not on it.
  {
    TDiagTextDlg t(d, s, -1);
    t.TextEdit->setText(QStringLiteral("Upper"));
    t.ApplyClick();
    t.TextEdit->selectAll();
    QTest::keyClicks(t.TextEdit, QStringLiteral("Lower"));
    t.OKBtnClick();
    const TDiagramItem& upper = d.TextItems[d.TextItems.size() - 2];
    const TDiagramItem& lower = d.TextItems.back();
    EXPECT_EQ(lower.Text, "Lower");
    EXPECT_EQ(lower.Bounds.Left, upper.Bounds.Left);
    EXPECT_EQ(lower.Bounds.Top, upper.Bounds.Top + 2 * upper.FontSize);
  }
  // Several items: only what was changed changes, on all of them.
  for (std::size_t k = 0; k < 3; ++k) d.TextItems[k].Selected = 1;
  d.TextItems[1].FontSize = 20;
  {
    TDiagTextDlg t(d, s, -1);
    ASSERT_TRUE(t.MultiMode());
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Change Selected Diagram Text Items"));
    t.BoldBox->setChecked(true);
    t.OKBtnClick();
  }
  EXPECT_EQ(d.TextItems[0].FontStyle, 1);
  EXPECT_EQ(d.TextItems[2].FontStyle, 1);
  EXPECT_EQ(d.TextItems[1].FontSize, 20);
  EXPECT_EQ(d.TextItems[0].FontSize, 10);
}

// The variable lists of the item dialog offer the variables of the equations there are: those of an
// equation removed before the problem was saved are gone after it is opened again.
TEST_F(DiagramEditorTest, TheVariableListsDropVariablesOfRemovedEquationsAfterSaveAndReopen) {
  Open();
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qor_diagram_vars_" + std::to_string(::getpid()) + ".qor");
  window_->Equations()->Memo()->SetText("y = 2*x\r\nF$ = 'a'\r\nz = 3*w_gone\r\n");
  window_->Registry().Trigger("Calculate.Check");
  ASSERT_GT(LookupVariable(*MainModule, "w_gone"), 0);
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file.string()));
  window_->Equations()->Memo()->SetText("y = 2*x\r\nF$ = 'a'\r\n");
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file.string()));
  window_->ProblemFile().OpenFileName(file.string());
  const auto listed = [] {
    TEditState state;
    TDiagTextDlg t(DiagramModel(), state, -1);
    t.SetType(DiagramInput);
    QStringList names;
    for (int r = 0; r < t.ListBox1->count(); ++r) names << t.ListBox1->item(r)->text();
    return names;
  };
  const QStringList names = listed();
  EXPECT_TRUE(names.contains(QStringLiteral("x"))) << names.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("y")));
  EXPECT_FALSE(names.contains(QStringLiteral("z"))) << names.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(names.contains(QStringLiteral("w_gone")));
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

// String variables are variables like any other on the Diagram: both lists offer them (after a Check,
// after a Solve and after the problem is opened again), an output shows the string and an input takes
// one, typed or from a list of strings.
TEST_F(DiagramEditorTest, StringVariablesAreOfferedAsInputsAndOutputs) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qor_diagram_strings_" + std::to_string(::getpid()) + ".qor");
  window_->Equations()->Memo()->SetText("x = 3\r\ny = 2*x\r\nF$ = 'water'\r\nG$ = F$\r\n");
  const auto listed = [](int kind) {
    TEditState state;
    TDiagTextDlg t(DiagramModel(), state, -1);
    t.SetType(kind);
    QStringList names;
    for (int r = 0; r < t.ListBox1->count(); ++r) names << t.ListBox1->item(r)->text();
    return names;
  };
  const char* ways[] = {"open", "Calculate.Check", "Calculate.Solve"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    if (std::string(way) == "open") {
      ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file.string()));
      window_->ProblemFile().OpenFileName(file.string());
    } else {
      window_->Registry().Trigger(way);
    }
    for (const int kind : {DiagramInput, DiagramOutput}) {
      const QStringList names = listed(kind);
      for (const char* name : {"x", "F$", "G$"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << kind << " " << name << ": "
                                                               << names.join(QLatin1Char(' ')).toStdString();
    }
  }
  // an output of G$ shows its string
  window_->Registry().Trigger("Calculate.Solve");
  TDiagram& d = DiagramModel();
  const std::int32_t g = LookupVariable(*MainModule, "G$");
  ASSERT_GT(g, 0);
  TEditState state;
  TDiagTextDlg t(d, state, -1);
  t.SetType(DiagramOutput);
  for (int r = 0; r < t.ListBox1->count(); ++r)
    if (t.ListBox1->item(r)->data(Qt::UserRole).toInt() == g) t.ListBox1->setCurrentRow(r);
  t.OKBtnClick();
  ASSERT_GE(t.EditedIndex(), 0);
  EXPECT_EQ(d.TextItems.at(static_cast<std::size_t>(t.EditedIndex())).Text, "water");
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

TEST_F(DiagramEditorTest, AStringInputTakesItsAllowableStrings) {
  Open();
  TDiagram& d = DiagramModel();
  TEditState& s = editor_->State();
  const std::int32_t f = LookupVariable(*MainModule, "F$");
  ASSERT_GT(f, 0);
  int dialogs = 0;
  results::SetModalDialogRunner([&dialogs](QDialog& dialog) {
    ++dialogs;
    auto& strings = dynamic_cast<TGetDiagramStrings&>(dialog);
    EXPECT_EQ(strings.windowTitle(), QStringLiteral("Enter allowable strings for F$"));
    strings.Memo()->setPlainText(QStringLiteral("Water\n\nAir\n"));
    return static_cast<int>(QDialog::Accepted);
  });
  TDiagTextDlg t(d, s, -1);
  t.SetType(DiagramInput);
  for (int r = 0; r < t.ListBox1->count(); ++r)
    if (t.ListBox1->item(r)->data(Qt::UserRole).toInt() == f) t.ListBox1->setCurrentRow(r);
  EXPECT_EQ(t.ShowUnitsB->text(), QStringLiteral("Use string list"));
  t.ShowUnitsB->setChecked(true);
  t.OKBtnClick();
  EXPECT_EQ(dialogs, 1);
  const TDiagramItem& item = d.TextItems.at(static_cast<std::size_t>(t.EditedIndex()));
  EXPECT_TRUE(item.HasDropDown);
  EXPECT_EQ(item.DropDown.Entries, (std::vector<std::string>{"Water", "Air"}));
  EXPECT_EQ(GetStringValue(static_cast<long>(MainModule->Variable(f)->Value)), "Water");
  // A strings file that has gone: message 374 and the typed-in list is used next time.
  TDiagramItem& listed = d.TextItems.at(static_cast<std::size_t>(t.EditedIndex()));
  listed.EntryFileIndex = static_cast<std::int16_t>(StoreStringValue("/nonexistent/strings.txt"));
  headless_->boxes.clear();
  TDiagTextDlg again(d, s, t.EditedIndex());
  EXPECT_FALSE(again.EditStrings());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "File /nonexistent/strings.txt was not found.");
  EXPECT_EQ(d.TextItems.at(static_cast<std::size_t>(t.EditedIndex())).EntryFileIndex, 0);
}

TEST_F(DiagramEditorTest, AlignmentHotAreaAndCalculateDialogs) {
  Open();
  // Alignment: no Space Equally with two elements; OK returns the checked modes.
  {
    TAllignDlg a(2);
    EXPECT_FALSE(a.Horizontal(4)->isEnabled());
    EXPECT_TRUE(a.Horizontal(0)->isChecked());
    a.Horizontal(1)->setChecked(true);
    a.Vertical(3)->setChecked(true);
    a.OKBtnClick();
    EXPECT_EQ(AlignHorizontalMode, 1);
    EXPECT_EQ(AlignVerticalMode, 3);
    TAllignDlg b(3);
    EXPECT_TRUE(b.Vertical(4)->isEnabled());
    EXPECT_EQ(AlignHorizontalMode, 0);
  }
  // The Align button with a reference item aligns the left sides.
  TDiagram& d = DiagramModel();
  d.TextItems[1].Bounds.Left = 70;
  form_->repaint();
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(d.TextItems[0].Bounds.Left + 2, d.TextItems[0].Bounds.Top + 2));
  QTest::mouseClick(form_, Qt::LeftButton, Qt::ShiftModifier, QPoint(d.TextItems[1].Bounds.Left + 2, d.TextItems[1].Bounds.Top + 2));
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto& a = dynamic_cast<TAllignDlg&>(dialog);
    a.Horizontal(1)->setChecked(true);
    a.OKBtnClick();
    return a.result();
  });
  QTest::mouseClick(editor_->Panel()->Button("AlignButton"), Qt::LeftButton);
  EXPECT_EQ(d.TextItems[1].Bounds.Left, d.TextItems[0].Bounds.Left);
  // Hot area: every field set; Cancel changes nothing; a name not a whole number is refused.
  AddHotArea(d, 0, "Motor", TIntRect{10, 10, 60, 60});
  AddHotArea(d, 1, "Inner", TIntRect{0, 0, 20, 20});
  const TDiagram saved = d;
  {
    TModifyHotAreaDlg h(d, 1);
    h.findChild<QLineEdit*>(QStringLiteral("NameBox"))->setText(QStringLiteral("Drive"));
    h.reject();
  }
  EXPECT_EQ(d, saved);
  {
    TModifyHotAreaDlg h(d, 1);
    h.findChild<QLineEdit*>(QStringLiteral("NameBox"))->setText(QStringLiteral("Drive"));
    h.findChild<QCheckBox*>(QStringLiteral("EnabledRB"))->setChecked(false);
    h.findChild<QLineEdit*>(QStringLiteral("LeftBox"))->setText(QStringLiteral("15"));
    h.findChild<QLineEdit*>(QStringLiteral("WidthBox"))->setText(QStringLiteral("x"));
    h.OKBtnClick();
    EXPECT_EQ(h.result(), QDialog::Rejected) << "still open";
    h.findChild<QLineEdit*>(QStringLiteral("WidthBox"))->setText(QStringLiteral("30"));
    h.findChild<QLineEdit*>(QStringLiteral("HeightBox"))->setText(QStringLiteral("20"));
    h.OKBtnClick();
    EXPECT_EQ(h.result(), QDialog::Accepted);
  }
  EXPECT_EQ(d.HotAreas[0].Name, "Drive");
  EXPECT_FALSE(d.HotAreas[0].Enabled);
  EXPECT_EQ(d.HotAreas[0].Area, (TIntRect{15, 10, 45, 30}));
  // Deleting it deletes the hot area inside its child window too.
  {
    TModifyHotAreaDlg h(d, 1);
    h.DeleteBtnClick();
  }
  EXPECT_TRUE(d.HotAreas.empty());
  // Calculate: the table list; OK takes every field; Delete hides the button.
  TDiagramWindowState& w = d.Main;
  {
    TCalcButtonDlg c(w, {});
    auto* list = c.findChild<QComboBox*>(QStringLiteral("TableIDBox"));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), QStringLiteral("No Parametric Table"));
    EXPECT_FALSE(list->isEnabled());
  }
  {
    TCalcButtonDlg c(w, {"Table 1"});
    auto* list = c.findChild<QComboBox*>(QStringLiteral("TableIDBox"));
    EXPECT_EQ(list->count(), 2);
    EXPECT_FALSE(list->isEnabled());
    c.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Run"));
    c.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->click();
    c.findChild<QCheckBox*>(QStringLiteral("SkipConfirmsCB"))->setChecked(true);
    c.findChild<QCheckBox*>(QStringLiteral("ShowBitmapB"))->setChecked(false);
    list->setCurrentIndex(1);
    c.OKBtnClick();
  }
  EXPECT_EQ(w.Calculate.Caption, "Run");
  EXPECT_EQ(w.CalcCommand, CalcSolveTable);
  EXPECT_TRUE(w.CalcSkipConfirm);
  EXPECT_TRUE(w.Calculate.NoPicture);
  EXPECT_EQ(w.CalcTableNumber, 1);
  {
    TCalcButtonDlg c(w, {});
    c.DeleteBtnClick();
    EXPECT_EQ(c.result(), TCalcButtonDlg::Deleted);
  }
  EXPECT_EQ(w.Calculate.Caption, "Calculate");
  EXPECT_EQ(w.CalcCommand, CalcSolve);
  EXPECT_TRUE(w.Calculate.Hidden);
  // In edit mode a left click on the Calculate button neither calculates nor opens anything; the right
  // button opens its dialog.
  w.Calculate = {"Calculate", {300, 250, 380, 275}, false, false};
  form_->SyncControls();
  int opened = 0;
  results::SetModalDialogRunner([&opened](QDialog& dialog) {
    opened += dynamic_cast<TCalcButtonDlg*>(&dialog) != nullptr ? 1 : 100;
    return static_cast<int>(QDialog::Rejected);
  });
  SolutionCurrent = false;
  QTest::mouseClick(form_->CalculateButton(), Qt::LeftButton);
  EXPECT_EQ(opened, 0);
  QTest::mouseClick(form_->CalculateButton(), Qt::RightButton);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(SolutionCurrent) << "nothing was solved";
  EXPECT_EQ(w.Calculate.Bounds, (TPackedRect{300, 250, 380, 275})) << "Cancel keeps the button";
}

TEST_F(DiagramEditorTest, ButtonAndTabDialogsSetEveryFieldAndCancelKeepsThem) {
  PlotList.clear();
  TPlotRecord p1, p2;
  p1.Caption = "Pressure";
  p2.Caption = "Flow";
  PlotList = {p1, p2};
  // Plot button: a new one offers the first plot and "Show plot"; OK takes the chosen plot.
  TDiagramButtonRecord plot;
  plot.PlotNumber = -1;
  {
    TDiagPlotButtonDlg dlg(plot);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("Show plot"));
    EXPECT_FALSE(dlg.findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.PlotNameList()->item(1)->text(), QStringLiteral("2. Flow"));
    dlg.PlotNameList()->setCurrentRow(1);
    dlg.findChild<QCheckBox*>(QStringLiteral("ShowBitmapB"))->setChecked(true);
    dlg.OKBtnClick();
  }
  EXPECT_EQ(plot.PlotNumber, 2);
  EXPECT_EQ(plot.Caption, "Show plot");
  EXPECT_EQ(plot.Picture, 1);
  {
    TDiagPlotButtonDlg dlg(plot);
    EXPECT_TRUE(dlg.findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isVisibleTo(&dlg));
    dlg.PlotNameList()->setCurrentRow(0);
    dlg.reject();
  }
  EXPECT_EQ(plot.PlotNumber, 2);
  PlotList.clear();
  // Help button: OK only with a file name; Delete empties both.
  TDiagramWindowState w;
  {
    THelpButtonInfoDlg dlg(w);
    EXPECT_FALSE(dlg.OKButton()->isEnabled());
    dlg.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("pump.htm"));
    EXPECT_TRUE(dlg.OKButton()->isEnabled());
    dlg.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("About"));
    dlg.OKBtnClick();
  }
  EXPECT_EQ(w.Help.Caption, "About");
  EXPECT_EQ(w.HelpFileName, "pump.htm");
  {
    THelpButtonInfoDlg dlg(w);
    dlg.DeleteBtnClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(w.HelpFileName.empty());
  EXPECT_TRUE(w.Help.Caption.empty());
  // Link button: a new one starts as an external program link; each type enables only its input.
  TDiagramButtonRecord link;
  link.Type = LinkButton;
  link.LinkKind = -1;
  {
    TDiagLinkButtonDlg dlg(link, {"Motor", "Tank"});
    EXPECT_EQ(dlg.LinkType(), 1);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("Link"));
    dlg.TypeButton(4)->click();
    EXPECT_TRUE(dlg.TypeInput(4)->isEnabled());
    EXPECT_FALSE(dlg.TypeInput(1)->isEnabled());
    dlg.findChild<QComboBox*>(QStringLiteral("ChildNameList"))->setCurrentIndex(1);
    dlg.findChild<QComboBox*>(QStringLiteral("ImageBox"))->setCurrentIndex(7);
    dlg.OKBtnClick();
  }
  EXPECT_EQ(link.LinkKind, 4);
  EXPECT_EQ(link.Target, "2");
  EXPECT_EQ(link.Picture, 7);
  EXPECT_EQ(link.Caption, "Link");
  {
    TDiagLinkButtonDlg dlg(link, {});
    EXPECT_FALSE(dlg.TypeButton(4)->isEnabled()) << "no hot areas: no child window";
    dlg.TypeButton(3)->click();
    dlg.reject();
  }
  EXPECT_EQ(link.LinkKind, 4);
  // Tab stops: 1.00 and 2.50 inches become 2.54 and 6.35 cm; OK sets 72 and 180 points.
  std::vector<std::int32_t> stops = {72, 180};
  {
    TSetTabsDlg dlg(stops);
    ASSERT_EQ(dlg.List()->count(), 2);
    EXPECT_EQ(dlg.List()->item(1)->text(), QStringLiteral("2.50"));
    dlg.ToggleUnits();
    EXPECT_EQ(dlg.List()->item(0)->text(), QStringLiteral("2.54"));
    EXPECT_EQ(dlg.List()->item(1)->text(), QStringLiteral("6.35"));
    dlg.OKBtnClick();
  }
  EXPECT_EQ(stops, (std::vector<std::int32_t>{72, 180}));
  stops = {72, 144};
  {
    TSetTabsDlg dlg(stops);
    EXPECT_FALSE(dlg.AddButton()->isEnabled());
    dlg.Edit()->setText(QStringLiteral("1.5"));
    EXPECT_TRUE(dlg.AddButton()->isEnabled());
    dlg.AddClick();
    EXPECT_EQ(dlg.List()->item(1)->text(), QStringLiteral("1.5"));
    const long beeps = headless_->beeps;
    Later(1500);
    dlg.Edit()->setText(QStringLiteral("wide"));
    dlg.AddClick();
    EXPECT_GT(headless_->beeps, beeps);
    EXPECT_EQ(dlg.List()->count(), 3);
    dlg.List()->setCurrentRow(0);
    dlg.RemoveClick();
    dlg.OKBtnClick();
  }
  EXPECT_EQ(stops, (std::vector<std::int32_t>{108, 144}));
}

TEST_F(DiagramEditorTest, DoubleClicksOpenObjectDialogsOrOfferFitToScreen) {
  Open();
  TDiagram& d = DiagramModel();
  // On the rectangle: the object dialog of the plots, for this window's object; Cancel changes nothing.
  std::vector<std::string> opened;
  results::SetModalDialogRunner([&opened](QDialog& dialog) {
    opened.push_back(dynamic_cast<plot_dialogs::TPlotBoxDlg*>(&dialog) != nullptr ? "box" : dialog.objectName().toStdString());
    return static_cast<int>(QDialog::Rejected);
  });
  const TDiagramObject before = d.ObjectItems[0];
  QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(240, 70));
  ASSERT_EQ(opened, std::vector<std::string>{"box"});
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, before.Object.Bounds);
  EXPECT_EQ(d.ObjectItems[0].Object.Selected, 0);
  // On empty space with nothing selected: "Resize diagram to fit screen?"; OK scales the content.
  headless_->boxes.clear();
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(450, 300));  // the press the double-click ignores
  QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(450, 300));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Resize diagram to fit screen?");
  const TIntRect extent = ContentExtent(d, 0);
  EXPECT_EQ(extent.Left, 0);
  EXPECT_EQ(extent.Top, 0);
  EXPECT_GT(extent.Right, 280) << "the content grew to the window";
}

TEST_F(DiagramEditorTest, CtrlShiftArrowsMoveTheHotAreaUnderTheMouse) {
  Open();
  TDiagram& d = DiagramModel();
  AddHotArea(d, 0, "Motor", TIntRect{300, 150, 400, 200});
  QCursor::setPos(form_->mapToGlobal(QPoint(350, 170)));
  if (form_->mapFromGlobal(QCursor::pos()) != QPoint(350, 170)) GTEST_SKIP() << "the platform does not move the cursor";
  QTest::keyClick(form_, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(form_, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(d.HotAreas[0].Area, (TIntRect{301, 149, 401, 199}));
}

TEST_F(DiagramEditorTest, FormattedTextComesFromTheTextDialogAndFromPastedText) {
  Open();
  TDiagram& d = DiagramModel();
  const std::size_t items = d.TextItems.size(), objects = d.ObjectItems.size();
  QSize target;
  const auto formattedRun = [this, &target](bool ok) {
    return [this, ok, &target](QDialog& dialog) {
      auto* text = dynamic_cast<TDiagTextDlg*>(&dialog);
      if (text == nullptr) return static_cast<int>(QDialog::Rejected);
      // The box is sized from the window as it is while the dialog is open.
      target = form_->size();
      text->findChild<QRadioButton*>(QStringLiteral("FormattedTextRB"))->click();
      EXPECT_TRUE(text->Formatted());
      EXPECT_TRUE(text->aRichEdit->isVisibleTo(text));
      EXPECT_FALSE(text->TextEdit->isVisibleTo(text));
      text->aRichEdit->setPlainText(QStringLiteral("Flow rate #2y here"));
      if (!ok) {
        text->CancelBtnClick();
        return text->result();
      }
      text->OKBtnClick();
      return text->result();
    };
  };
  // Cancel adds nothing and leaves the items as they were.
  results::SetModalDialogRunner(formattedRun(false));
  editor_->TextButtonClick();
  EXPECT_EQ(d.TextItems.size(), items);
  EXPECT_EQ(d.ObjectItems.size(), objects);
  // OK makes a box of the window's level in place of the new item.
  results::SetModalDialogRunner(formattedRun(true));
  editor_->TextButtonClick();
  EXPECT_EQ(d.TextItems.size(), items);
  ASSERT_EQ(d.ObjectItems.size(), objects + 1);
  const TDiagramObject& box = d.ObjectItems.back();
  EXPECT_EQ(box.Object.Kind, 5);
  EXPECT_EQ(box.Object.Level, 0);
  EXPECT_EQ(box.Object.Bounds.Left, 10);
  EXPECT_EQ(box.Object.Bounds.Top, 20);
  // The box spans the window to 20 pixels from its right edge, so that a value inserted into its text
  // (longer in run mode than its mark) is not cut; it is as high as its one line of text, so that the
  // item below it stays in sight.
  EXPECT_EQ(box.Object.Bounds.Right, target.width() - 20);
  EXPECT_LT(box.Object.Bounds.Bottom, ItemNo(1).Bounds.Top) << "covers the Valve item";
  EXPECT_NE(box.RichText.find("Flow rate #2y here"), std::string::npos);
  // Switching back to plain text before OK makes an ordinary item again.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* text = dynamic_cast<TDiagTextDlg*>(&dialog);
    if (text == nullptr) return static_cast<int>(QDialog::Rejected);
    text->findChild<QRadioButton*>(QStringLiteral("FormattedTextRB"))->click();
    text->TextRB->click();
    EXPECT_FALSE(text->Formatted());
    text->TextEdit->setText(QStringLiteral("Plain"));
    text->OKBtnClick();
    return text->result();
  });
  editor_->TextButtonClick();
  EXPECT_EQ(d.TextItems.size(), items + 1);
  EXPECT_EQ(d.TextItems.back().Text, "Plain");
  EXPECT_EQ(d.ObjectItems.size(), objects + 1);
  // Pasted text: a new box; with a box selected, the text joins that box.
  results::SetModalDialogRunner({});
  QApplication::clipboard()->setText(QStringLiteral("Pasted words"));
  editor_->Paste();
  ASSERT_EQ(d.ObjectItems.size(), objects + 2);
  const TDiagramObject& pasted = d.ObjectItems.back();
  EXPECT_EQ(pasted.Object.Kind, 5);
  EXPECT_EQ(pasted.Object.Bounds.Left, 5);
  EXPECT_NE(pasted.RichText.find("Pasted words"), std::string::npos);
  d.ObjectItems.back().Object.Selected = 1;
  QApplication::clipboard()->setText(QStringLiteral(" and more"));
  editor_->Paste();
  ASSERT_EQ(d.ObjectItems.size(), objects + 2);
  EXPECT_NE(d.ObjectItems.back().RichText.find("Pasted words and more"), std::string::npos);
}

TEST(DiagramTextSuffixes, OnlyTheFirstOfEachIsConverted) {
  struct Case {
    const char* Text;
    const char* Converted;
    bool Remeasure;
  } cases[] = {
      {"x_dot", "x\\.", false},           {"X_DOT y_dot", "X\\. y_dot", false},
      {"a|star b|plus", "a* b+", false},  {"v_bar", "v\\_", true},
      {"h_hat", "h\\^", true},            {"plain", "plain", false},
  };
  for (const Case& c : cases) {
    bool remeasure = false;
    EXPECT_EQ(ConvertTextSuffixes(c.Text, remeasure), c.Converted) << c.Text;
    EXPECT_EQ(remeasure, c.Remeasure) << c.Text;
  }
}

}  // namespace
}  // namespace qor::diagram
