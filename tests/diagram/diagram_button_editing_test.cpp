// The buttons of the Diagram window in edit mode, driven by mouse events: the left button drags a
// button (which never acts), the right button opens its properties (dialogs, or caption prompts with
// their own rules for an empty answer), and the tool panel shows, hides and adds buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../shell/shell_test_support.h"
#include "core/diagram_records.h"
#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/plot_records.h"
#include "diagram/diagram_button_dialogs.h"
#include "diagram/diagram_button_editing.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_children.h"
#include "diagram/diagram_edit_panel.h"
#include "diagram/diagram_editor.h"
#include "diagram/diagram_window.h"
#include "shell/main_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::diagram {
namespace {

class DiagramButtonEditing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    ClearDiagram();
    PlotList.clear();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->show();
    // A popup that opened would wait for a user.
    TDiagramEditor::ShowPopup = [this](QMenu&, QPoint) { ++popups_; };
    AskButtonCaption = [this](QWidget*, const std::string& title, const std::string& prompt,
                              const std::string& caption) -> std::optional<std::string> {
      asked_.push_back(title + "|" + prompt + "|" + caption);
      return answer_;
    };
  }
  void TearDown() override {
    results::SetModalDialogRunner({});
    AskButtonCaption = saveAsk_;
    TDiagramEditor::ShowPopup = savePopup_;
    DistributableMode = false;
    window_.reset();
    ClearDiagram();
    PlotList.clear();
  }
  void Open() {
    window_->Registry().Trigger("Windows.Diagram");
    form_ = DiagramWindow();
    ASSERT_NE(form_, nullptr);
    form_->resize(500, 320);
    QApplication::processEvents();
    ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
    editor_ = TDiagramEditor::Of(form_);
    ASSERT_TRUE(editor_->EditMode());
  }
  QPushButton* Button(const char* name) const {
    auto* b = form_->findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  QPushButton* Added(std::size_t record) const {
    for (TPlotButton* b : form_->findChildren<TPlotButton*>(Qt::FindDirectChildrenOnly))
      if (b->Record == static_cast<std::int32_t>(record)) return b;
    return nullptr;
  }
  // A right click: the properties may rebuild the added buttons, so the release goes to the control
  // only while it is still there (the window system sends it to what is under the mouse).
  static void RightClick(QPushButton* button) {
    QPointer<QPushButton> guarded(button);
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    if (!guarded.isNull() && guarded->parentWidget() != nullptr)
      QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(5, 5));
  }
  void Panel(const char* name) { QTest::mouseClick(editor_->Panel()->Button(name), Qt::LeftButton); }
  void DragBy(QPushButton* button, QPoint step) {
    const QPoint at(5, 5);
    QTest::mousePress(button, Qt::LeftButton, {}, at);
    QTest::mouseMove(button, at + step);
    // The button has followed the mouse, which is again at the same point of it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, at);
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  TDiagramForm* form_ = nullptr;
  TDiagramEditor* editor_ = nullptr;
  std::optional<std::string> answer_;
  std::vector<std::string> asked_;
  int popups_ = 0;
  decltype(AskButtonCaption) saveAsk_ = AskButtonCaption;
  decltype(TDiagramEditor::ShowPopup) savePopup_ = TDiagramEditor::ShowPopup;
};

TEST_F(DiagramButtonEditing, TheLeftButtonDragsEveryKindOfButtonAndNeverActs) {
  Open();
  TDiagram& d = DiagramModel();
  d.Save = {"Save", {20, 200, 80, 225}, false, false};
  d.Main.Calculate = {"Calculate", {300, 250, 380, 275}, false, false};
  TDiagramButtonRecord link;
  link.Type = LinkButton;
  link.LinkKind = 1;
  link.Target = "missing-program";
  link.Caption = "Go";
  link.Bounds = {100, 100, 150, 125};
  d.Buttons.push_back(link);
  form_->SyncControls();
  bool acted = false;
  const TButtonServices saved = ButtonServices();
  ButtonServices().OpenDocument = [&acted](const std::string&) { return acted = true; };
  ProblemUnchanged = true;
  SolutionCurrent = false;
  struct TCase {
    QPushButton* Control;
    std::function<TPackedRect()> Stored;
  };
  const TCase cases[] = {
      {Button("SaveButton"), [&d] { return d.Save.Bounds; }},
      {form_->CalculateButton(), [&d] { return d.Main.Calculate.Bounds; }},
      {Added(0), [&d] { return d.Buttons.at(0).Bounds; }},
  };
  for (const TCase& c : cases) {
    ASSERT_NE(c.Control, nullptr);
    ASSERT_TRUE(c.Control->isVisible());
    const QRect before = c.Control->geometry();
    DragBy(c.Control, QPoint(30, -20));
    EXPECT_EQ(c.Control->pos(), before.topLeft() + QPoint(30, -20)) << c.Control->objectName().toStdString();
    const TPackedRect stored = c.Stored();
    EXPECT_EQ(stored.Left, before.left() + 30);
    EXPECT_EQ(stored.Top, before.top() - 20);
    EXPECT_EQ(stored.Right - stored.Left, before.width()) << "the width stays";
  }
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_FALSE(acted) << "the link was not followed";
  EXPECT_FALSE(SolutionCurrent) << "nothing was solved";
  EXPECT_TRUE(asked_.empty()) << "the left button opens no prompt";
  // A plain click moves nothing.
  const TPackedRect kept = d.Save.Bounds;
  QTest::mouseClick(Button("SaveButton"), Qt::LeftButton);
  EXPECT_EQ(d.Save.Bounds, kept);
  // Back in run mode the link acts again.
  editor_->SetEditMode(false);
  QTest::mouseClick(Added(0), Qt::LeftButton);
  EXPECT_TRUE(acted);
  ButtonServices() = saved;
}

TEST_F(DiagramButtonEditing, CaptionPromptsOfTheFixedAndPrintButtons) {
  Open();
  TDiagram& d = DiagramModel();
  d.Save = {"Save", {20, 200, 60, 225}, false, false};
  d.Load = {"Load", {100, 200, 140, 225}, false, false};
  form_->SyncControls();
  // Cancel changes nothing.
  answer_ = std::nullopt;
  QTest::mouseClick(Button("SaveButton"), Qt::RightButton);
  ASSERT_EQ(asked_.size(), 1U);
  EXPECT_EQ(asked_[0], "Save Inputs Button Caption|Caption:|Save");
  EXPECT_EQ(d.Save.Caption, "Save");
  EXPECT_FALSE(d.Save.Hidden);
  // A longer caption widens the button.
  answer_ = "Save all inputs";
  QTest::mouseClick(Button("SaveButton"), Qt::RightButton);
  EXPECT_EQ(d.Save.Caption, "Save all inputs");
  EXPECT_EQ(d.Save.Bounds.Right - d.Save.Bounds.Left, SizeButtonCaption("Save all inputs", false));
  EXPECT_EQ(Button("SaveButton")->text(), QStringLiteral("Save all inputs"));
  // An empty answer hides the Save button, but leaves the Load button with an empty caption.
  answer_ = "";
  QTest::mouseClick(Button("SaveButton"), Qt::RightButton);
  EXPECT_TRUE(d.Save.Hidden);
  EXPECT_FALSE(Button("SaveButton")->isVisible());
  QTest::mouseClick(Button("LoadButton"), Qt::RightButton);
  EXPECT_EQ(asked_.back(), "Load Inputs Button Caption|Caption:|Load");
  EXPECT_FALSE(d.Load.Hidden);
  EXPECT_EQ(d.Load.Caption, "");
  // The print button: shown from the panel, captioned through its prompt, hidden and shown again at its
  // place with its caption.
  Panel("MakePrintButton");
  ASSERT_EQ(d.Buttons.size(), 1U);
  EXPECT_EQ(d.Buttons[0].Type, PrintButton);
  EXPECT_EQ(d.Buttons[0].Bounds.Left, 10);
  answer_ = "Print it";
  ASSERT_NE(Added(0), nullptr);
  RightClick(Added(0));
  EXPECT_EQ(asked_.back(), "Print Button Caption|Caption:|Print");
  EXPECT_EQ(d.Buttons[0].Caption, "Print it");
  ASSERT_NE(Added(0), nullptr);
  DragBy(Added(0), QPoint(40, 30));
  Panel("MakePrintButton");
  EXPECT_TRUE(d.Buttons.empty());
  Panel("MakePrintButton");
  ASSERT_EQ(d.Buttons.size(), 1U);
  EXPECT_EQ(d.Buttons[0].Caption, "Print it");
  EXPECT_EQ(d.Buttons[0].Bounds.Left, 50);
  EXPECT_EQ(d.Buttons[0].Bounds.Top, 40);
  // In a distributable program the right button offers nothing.
  const std::size_t prompts = asked_.size();
  DistributableMode = true;
  QTest::mouseClick(Button("LoadButton"), Qt::RightButton);
  EXPECT_EQ(asked_.size(), prompts);
  EXPECT_EQ(popups_, 0) << "nor the window's popup";
}

TEST_F(DiagramButtonEditing, ThePanelShowsAndHidesTheFixedButtons) {
  Open();
  TDiagram& d = DiagramModel();
  // The Calculate button comes back inside the window when its place lies outside it.
  d.Main.Calculate.Bounds = {900, 700, 990, 725};
  Panel("MakeCalcButton");
  EXPECT_FALSE(d.Main.Calculate.Hidden);
  const TPackedRect c = d.Main.Calculate.Bounds;
  EXPECT_LE(c.Right, form_->width());
  EXPECT_LE(c.Bottom, form_->height());
  EXPECT_GE(c.Left, 0);
  EXPECT_EQ(c.Bottom - c.Top, DiagramButtonHeight);
  EXPECT_TRUE(form_->CalculateButton()->isVisible());
  Panel("MakeCalcButton");
  EXPECT_TRUE(d.Main.Calculate.Hidden);
  // Save and Load: a negative place becomes 0.
  d.Save.Bounds = {-5, -8, 55, 17};
  Panel("MakeSaveButton");
  EXPECT_FALSE(d.Save.Hidden);
  EXPECT_EQ(d.Save.Bounds, (TPackedRect{0, 0, 60, 25}));
  Panel("MakeLoadButton");
  EXPECT_FALSE(d.Load.Hidden);
  Panel("MakeLoadButton");
  EXPECT_TRUE(d.Load.Hidden);
  // Help: the dialog's OK with a file shows it; Cancel leaves it hidden.
  results::SetModalDialogRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  Panel("AddHelpBtn");
  EXPECT_TRUE(d.Main.Help.Hidden);
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* help = dynamic_cast<THelpButtonInfoDlg*>(&dialog);
    if (help == nullptr) return static_cast<int>(QDialog::Rejected);
    const auto edits = help->findChildren<QLineEdit*>();
    for (QLineEdit* e : edits)
      if (e->text().isEmpty()) e->setText(QStringLiteral("  guide.htm  "));
    help->OKBtnClick();
    return help->result();
  });
  Panel("AddHelpBtn");
  EXPECT_FALSE(d.Main.Help.Hidden);
  EXPECT_EQ(d.Main.HelpFileName, "guide.htm");
  EXPECT_TRUE(Button("HelpButton")->isVisible());
}

TEST_F(DiagramButtonEditing, PlotAndLinkButtonsAreAddedChangedAndDeleted) {
  Open();
  TDiagram& d = DiagramModel();
  // Without a plot no plot-access button is offered.
  int dialogs = 0;
  results::SetModalDialogRunner([&dialogs](QDialog&) {
    ++dialogs;
    return static_cast<int>(QDialog::Rejected);
  });
  Panel("PlotButton");
  EXPECT_EQ(dialogs, 0);
  PlotList.resize(2);
  PlotList[0].Caption = "Plot 1";
  PlotList[1].Caption = "Plot 2";
  // Cancel adds nothing; OK adds a button of this window's level at 10, 10.
  Panel("PlotButton");
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(d.Buttons.empty());
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* plot = dynamic_cast<TDiagPlotButtonDlg*>(&dialog);
    if (plot == nullptr) return static_cast<int>(QDialog::Rejected);
    plot->PlotNameList()->setCurrentRow(1);
    plot->OKBtnClick();
    return plot->result();
  });
  Panel("PlotButton");
  ASSERT_EQ(d.Buttons.size(), 1U);
  EXPECT_EQ(d.Buttons[0].Type, PlotAccessButton);
  EXPECT_EQ(d.Buttons[0].PlotNumber, 2);
  EXPECT_EQ(d.Buttons[0].Level, 0);
  EXPECT_EQ(d.Buttons[0].Bounds.Left, 10);
  ASSERT_NE(Added(0), nullptr);
  EXPECT_TRUE(Added(0)->isVisible());
  // A file link through its dialog.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* link = dynamic_cast<TDiagLinkButtonDlg*>(&dialog);
    if (link == nullptr) return static_cast<int>(QDialog::Rejected);
    link->SetLinkType(2);
    qobject_cast<QLineEdit*>(link->TypeInput(2))->setText(QStringLiteral("other.qor"));
    link->OKBtnClick();
    return link->result();
  });
  Panel("QORLink");
  ASSERT_EQ(d.Buttons.size(), 2U);
  EXPECT_EQ(d.Buttons[1].Type, LinkButton);
  EXPECT_EQ(d.Buttons[1].LinkKind, 2);
  EXPECT_EQ(d.Buttons[1].Target, "other.qor");
  // The right button: Cancel keeps the record, Delete removes the button.
  const TDiagramButtonRecord kept = d.Buttons[1];
  results::SetModalDialogRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  RightClick(Added(1));
  EXPECT_EQ(d.Buttons[1], kept);
  results::SetModalDialogRunner([](QDialog& dialog) {
    return dynamic_cast<TDiagPlotButtonDlg*>(&dialog) != nullptr ? TDiagPlotButtonDlg::Deleted
                                                                   : static_cast<int>(QDialog::Rejected);
  });
  RightClick(Added(0));
  ASSERT_EQ(d.Buttons.size(), 1U);
  EXPECT_EQ(d.Buttons[0].Type, LinkButton);
  QApplication::processEvents();
  EXPECT_EQ(form_->findChildren<TPlotButton*>(Qt::FindDirectChildrenOnly).size(), 1);
}

// The properties of an added plot or link button: Delete removes that record only, OK stores the
// dialog's changes with the width of the new caption, Cancel leaves the record and the problem as they were.
// A new button goes to the first place that covers no item and no other button of its window: down the
// left edge from the top left corner.
TEST_F(DiagramButtonEditing, ANewButtonIsNotPlacedOnAnExistingItemOrButton) {
  Open();
  TDiagram& d = DiagramModel();
  TDiagramItem text;
  text.Kind = DiagramText;
  text.Level = 0;
  text.Text = "Pump station inlet";
  text.FontSize = 14;
  text.Bounds = TPackedRect{8, 8, 168, 48};
  d.TextItems.push_back(text);
  PlotList.resize(1);
  PlotList[0].Caption = "Plot 1";
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* plot = dynamic_cast<TDiagPlotButtonDlg*>(&dialog);
    if (plot == nullptr) return static_cast<int>(QDialog::Rejected);
    plot->PlotNameList()->setCurrentRow(0);
    plot->OKBtnClick();
    return plot->result();
  });
  Panel("PlotButton");
  Panel("PlotButton");
  Panel("PlotButton");
  ASSERT_EQ(d.Buttons.size(), 3U);
  const auto rect = [](const TPackedRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); };
  for (std::size_t i = 0; i < d.Buttons.size(); ++i) {
    SCOPED_TRACE(i);
    const QRect b = rect(d.Buttons[i].Bounds);
    EXPECT_FALSE(b.intersects(rect(d.TextItems.back().Bounds)));
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(b.intersects(rect(d.Buttons[j].Bounds))) << j;
    EXPECT_EQ(b.left(), 10);
  }
  results::SetModalDialogRunner({});
  PlotList.clear();
}

// A fixed button that is shown (Save, Load, Calculate, Help), and one that a longer caption makes wider,
// keeps its place when that is free and goes to a free place when it would cover an item or a button.
TEST_F(DiagramButtonEditing, AShownOrGrownFixedButtonGoesToAFreePlace) {
  Open();
  TDiagram& d = DiagramModel();
  const auto text = [&d](const char* words, TPackedRect bounds) {
    TDiagramItem item;
    item.Kind = DiagramText;
    item.Text = words;
    item.FontSize = 12;
    item.Bounds = bounds;
    d.TextItems.push_back(item);
  };
  text("[kg/s]", {20, 60, 80, 80});
  text("A=10.59 [m^2]", {150, 60, 260, 80});
  form_->SyncControls();
  QApplication::processEvents();
  const auto rect = [](const TPackedRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); };
  const auto coversNothing = [&](const TPackedRect& r, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    // measured as the window draws the items
    for (const TDiagramItem& item : d.TextItems) EXPECT_FALSE(rect(r).intersects(rect(item.Bounds))) << item.Text;
  };
  // stored places that lie on the items
  d.Save.Bounds = {30, 62, 90, 87};
  d.Load.Bounds = {160, 55, 220, 80};
  d.Main.Calculate.Bounds = {25, 58, 115, 83};
  Panel("MakeSaveButton");
  ASSERT_FALSE(d.Save.Hidden);
  coversNothing(d.Save.Bounds, "Save");
  Panel("MakeLoadButton");
  ASSERT_FALSE(d.Load.Hidden);
  coversNothing(d.Load.Bounds, "Load");
  EXPECT_FALSE(rect(d.Load.Bounds).intersects(rect(d.Save.Bounds)));
  Panel("MakeCalcButton");
  ASSERT_FALSE(d.Main.Calculate.Hidden);
  // the window draws the Calculate button at least 60 x 25
  TPackedRect calc = d.Main.Calculate.Bounds;
  calc.Right = static_cast<std::int16_t>(std::max(calc.Right - calc.Left, 60) + calc.Left);
  calc.Bottom = static_cast<std::int16_t>(std::max(calc.Bottom - calc.Top, 25) + calc.Top);
  coversNothing(calc, "Calculate");
  for (const TPackedRect& other : {d.Save.Bounds, d.Load.Bounds}) EXPECT_FALSE(rect(calc).intersects(rect(other)));
  // a free place is kept as it is
  Panel("MakeLoadButton");
  d.Load.Bounds = {300, 250, 360, 275};
  Panel("MakeLoadButton");
  EXPECT_EQ(d.Load.Bounds, (TPackedRect{300, 250, 360, 275}));
  // a caption that makes the Save button reach the item to its right moves it to a free place
  d.Save.Bounds = {90, 60, 140, 85};
  form_->SyncControls();
  answer_ = "Save all the inputs of this pump";
  QTest::mouseClick(Button("SaveButton"), Qt::RightButton);
  EXPECT_EQ(d.Save.Caption, "Save all the inputs of this pump");
  coversNothing(d.Save.Bounds, "grown Save");
}

TEST_F(DiagramButtonEditing, ThePropertiesOfAnAddedButtonDeleteStoreOrLeaveItsRecord) {
  Open();
  TDiagram& d = DiagramModel();
  PlotList.resize(1);
  PlotList[0].Caption = "Plot 1";
  enum class TAnswer { Delete, Ok, Cancel };
  const char* const caption = "A much longer caption";
  for (const TDiagramButtonType type : {PlotAccessButton, LinkButton}) {
    for (const TAnswer answer : {TAnswer::Delete, TAnswer::Ok, TAnswer::Cancel}) {
      const std::string name = std::to_string(type) + "/" + std::to_string(static_cast<int>(answer));
      TDiagramButtonRecord print;
      print.Type = PrintButton;
      print.Caption = "Print";
      print.Bounds = TPackedRect{100, 10, 150, 33};
      TDiagramButtonRecord b;
      b.Type = type;
      b.Caption = "Go";
      b.Bounds = TPackedRect{10, 10, 40, 33};
      b.PlotNumber = 1;
      b.LinkKind = 2;
      b.Target = "other.qor";
      d.Buttons = {print, b};
      form_->SyncControls();
      QApplication::processEvents();
      ProblemUnchanged = true;
      results::SetModalDialogRunner([answer, caption](QDialog& dialog) {
        if (answer == TAnswer::Cancel) return static_cast<int>(QDialog::Rejected);
        if (answer == TAnswer::Delete) {
          // both dialogs answer Delete with their own constant
          if (dynamic_cast<TDiagPlotButtonDlg*>(&dialog) != nullptr) return TDiagPlotButtonDlg::Deleted;
          if (dynamic_cast<TDiagLinkButtonDlg*>(&dialog) != nullptr) return TDiagLinkButtonDlg::Deleted;
          return static_cast<int>(QDialog::Rejected);
        }
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        if (edit == nullptr) return static_cast<int>(QDialog::Rejected);
        edit->setText(QString::fromLatin1(caption));
        if (auto* plot = dynamic_cast<TDiagPlotButtonDlg*>(&dialog)) plot->OKBtnClick();
        if (auto* link = dynamic_cast<TDiagLinkButtonDlg*>(&dialog)) link->OKBtnClick();
        return dialog.result();
      });
      ASSERT_NE(Added(1), nullptr) << name;
      RightClick(Added(1));
      switch (answer) {
        case TAnswer::Delete:
          ASSERT_EQ(d.Buttons.size(), 1U) << name;
          EXPECT_EQ(d.Buttons[0], print) << name;
          EXPECT_FALSE(ProblemUnchanged) << name;
          break;
        case TAnswer::Ok: {
          ASSERT_EQ(d.Buttons.size(), 2U) << name;
          const TDiagramButtonRecord& stored = d.Buttons[1];
          EXPECT_EQ(stored.Type, type) << name;
          EXPECT_EQ(stored.Caption, caption) << name;
          EXPECT_EQ(stored.Bounds.Left, 10) << name;
          EXPECT_EQ(stored.Bounds.Right, 10 + SizeButtonCaption(caption, stored.Picture > 0)) << name;
          if (type == LinkButton) {
            EXPECT_EQ(stored.Target, "other.qor") << name;
          }
          EXPECT_EQ(d.Buttons[0], print) << name;
          EXPECT_FALSE(ProblemUnchanged) << name;
          break;
        }
        case TAnswer::Cancel:
          ASSERT_EQ(d.Buttons.size(), 2U) << name;
          EXPECT_EQ(d.Buttons[1], b) << name;
          EXPECT_TRUE(ProblemUnchanged) << name;
          break;
      }
    }
  }
}

TEST_F(DiagramButtonEditing, TheEditorOfAChildWindowActsOnItsLevel) {
  Open();
  TDiagram& d = DiagramModel();
  THotAreaInfo hot;
  hot.Name = "Motor";
  hot.Area = {100, 100, 200, 150};
  d.HotAreas.push_back(hot);
  TDiagramItem main, inner;
  main.Text = "Main text";
  main.Bounds = {20, 20, UnmeasuredEdge, UnmeasuredEdge};
  inner = main;
  inner.Text = "Child text";
  inner.Level = 1;
  d.TextItems = {main, inner};
  ASSERT_TRUE(OpenHotArea(1, 0));
  TDiagramForm* child = DiagramFormOfLevel(1);
  ASSERT_NE(child, nullptr);
  TDiagramEditor* editor = TDiagramEditor::Of(child);
  EXPECT_EQ(editor->State().Level, 1);
  editor->SetEditMode(true);
  ASSERT_TRUE(editor->EditMode());
  editor->doSelectAll();
  EXPECT_EQ(d.TextItems[0].Selected, 0) << "the main window's item";
  EXPECT_EQ(d.TextItems[1].Selected, 1);
  // A button shown from the child's panel belongs to the child's level.
  QTest::mouseClick(editor->Panel()->Button("MakePrintButton"), Qt::LeftButton);
  ASSERT_EQ(d.Buttons.size(), 1U);
  EXPECT_EQ(d.Buttons[0].Level, 1);
}

}  // namespace
}  // namespace qor::diagram
