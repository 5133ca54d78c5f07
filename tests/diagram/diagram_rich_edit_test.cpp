// Formatted-text boxes edited in place in the program's Diagram window, driven by mouse and key events:
// the control over the selected box, typing written back into the box's template, the box's menu (font,
// style, subscript and superscript, size, colour, undo, tab stops through Set Tab Positions), Insert
// Variable, and cut, copy, paste and Select All of a box. Also the tab stops kept in a template.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_button_dialogs.h"
#include "diagram/diagram_edit_panel.h"
#include "diagram/diagram_editor.h"
#include "diagram/diagram_insert_variable.h"
#include "diagram/diagram_rich_edit.h"
#include "diagram/diagram_rich_text.h"
#include "diagram/diagram_window.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::diagram {
namespace {

class RichEditInPlace : public ::testing::Test {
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
    TDiagramEditor::ShowPopup = savePopup_;
    window_.reset();
    ClearDiagram();
    QApplication::clipboard()->clear();
  }
  static TDiagramObject Box(const std::string& html, std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
    TDiagramObject o;
    o.Object.Kind = 5;
    o.Object.Bounds = {l, t, r, b};
    o.Object.Scale = 1.0f;
    o.RichText = html;
    return o;
  }
  // Equations with a subscripted name, units and array elements; a formatted-text box; edit mode.
  void Open(std::vector<TDiagramObject> boxes = {}) {
    window_->Equations()->Memo()->SetText("T_1 = 300\r\nP = 101.3\r\nX[1] = 1\r\nX[2] = 2\r\n");
    window_->Registry().Trigger("Calculate.Check");
    ASSERT_NE(MainModule, nullptr);
    TVariableInfo& p = *MainModule->Variable(LookupVariable(*MainModule, "P"));
    p.Units = "kPa";
    p.Value = 101.3L;
    p.Format = TNumberFormat{StyleFixed, 1};
    TVariableInfo& t = *MainModule->Variable(LookupVariable(*MainModule, "T_1"));
    t.Value = 300;
    t.Format = TNumberFormat{StyleFixed, 0};
    TDiagram& d = DiagramModel();
    if (boxes.empty()) boxes.push_back(Box("<p>Pressure #2P here</p>", 20, 20, 320, 140));
    for (TDiagramObject& b : boxes) d.ObjectItems.push_back(std::move(b));
    window_->Registry().Trigger("Windows.Diagram");
    form_ = DiagramWindow();
    ASSERT_NE(form_, nullptr);
    form_->resize(500, 320);
    QApplication::processEvents();
    ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
    editor_ = TDiagramEditor::Of(form_);
    ASSERT_TRUE(editor_->EditMode());
    edit_ = editor_->RichEdit();
    ASSERT_NE(edit_, nullptr);
    TDiagramEditor::ShowPopup = [this](QMenu& menu, QPoint) { shown_ = &menu; };
  }
  // A click on the box at a point of the window opens its control.
  void SelectBoxAt(QPoint p) {
    QTest::mouseClick(form_, Qt::LeftButton, {}, p);
    QApplication::processEvents();
  }
  // The right button on the control, through the window system as a user's click arrives.
  QMenu* RightClickControl(QPoint inControl = QPoint(10, 10)) {
    shown_ = nullptr;
    QWidget* top = form_->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, edit_->viewport()->mapTo(top, inControl));
    QApplication::processEvents();
    return shown_;
  }
  static QAction* ActionOf(QMenu* menu, const QString& path) {
    QMenu* at = menu;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype k = 0; k + 1 < parts.size() && at != nullptr; ++k) at = at->findChild<QMenu*>(parts[k]);
    if (at == nullptr) return nullptr;
    for (QAction* a : at->actions())
      if (a->text() == parts.back()) return a;
    return nullptr;
  }
  std::string Template(std::size_t k = 0) const { return DiagramModel().ObjectItems.at(k).RichText; }
  static QString PlainOf(const std::string& source) {
    QTextDocument doc;
    LoadRichDocument(doc, source, false);
    return doc.toPlainText();
  }
  // Selects characters [from, to) of the control by keys: to the start, right to from, shift right on.
  void SelectByKeys(int from, int to) {
    QTest::keyClick(edit_, Qt::Key_Home, Qt::ControlModifier);
    for (int k = 0; k < from; ++k) QTest::keyClick(edit_, Qt::Key_Right);
    for (int k = from; k < to; ++k) QTest::keyClick(edit_, Qt::Key_Right, Qt::ShiftModifier);
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  TDiagramForm* form_ = nullptr;
  TDiagramEditor* editor_ = nullptr;
  TmyRichEdit* edit_ = nullptr;
  QMenu* shown_ = nullptr;
  decltype(TDiagramEditor::ShowPopup) savePopup_ = TDiagramEditor::ShowPopup;
};

TEST_F(RichEditInPlace, TheSelectedBoxIsTypedIntoAndItsTemplateFollows) {
  Open();
  EXPECT_TRUE(edit_->isHidden());
  SelectBoxAt(QPoint(40, 40));
  ASSERT_EQ(edit_->Box(), 0);
  ASSERT_TRUE(edit_->isVisible());
  // The control lies 5 pixels inside the box and holds the template, markup and all.
  EXPECT_EQ(edit_->geometry(), QRect(QPoint(25, 25), QPoint(315, 135)));
  EXPECT_EQ(edit_->toPlainText(), QStringLiteral("Pressure #2P here"));
  // Opening the box changes nothing of the problem.
  ProblemUnchanged = true;
  QApplication::processEvents();
  EXPECT_TRUE(ProblemUnchanged);
  // Typing at the end goes into the template at once.
  QTest::keyClick(edit_, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(edit_, QStringLiteral(" now"));
  EXPECT_EQ(PlainOf(Template()), QStringLiteral("Pressure #2P here now"));
  EXPECT_FALSE(ProblemUnchanged);
  // The markup typed expands in run mode like any other.
  QTest::keyClicks(edit_, QStringLiteral(" #1T_1 K"));
  QTextDocument shown;
  LoadRichDocument(shown, Template(), true);
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("Pressure 101.3 [kPa] here now 300 K"));
  // Dragging the box by its margin moves the control with it.
  QTest::mousePress(form_, Qt::LeftButton, {}, QPoint(22, 60));
  headless_->clock += 300;
  QTest::mouseMove(form_, QPoint(52, 70));
  QTest::mouseRelease(form_, Qt::LeftButton, {}, QPoint(52, 70));
  QApplication::processEvents();
  EXPECT_EQ(DiagramModel().ObjectItems[0].Object.Bounds.Left, 50);
  EXPECT_EQ(edit_->geometry().topLeft(), QPoint(55, 35));
  // A click on empty space unselects the box and closes the control; the text stays.
  SelectBoxAt(QPoint(450, 280));
  EXPECT_TRUE(edit_->isHidden());
  EXPECT_EQ(edit_->Box(), -1);
  EXPECT_TRUE(PlainOf(Template()).startsWith(QStringLiteral("Pressure #2P here now")));
  // A double-click opens the box for typing with the caret at the click (its first click selects the
  // box and shows the control, as a user's does).
  SelectBoxAt(QPoint(120, 45));
  QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(120, 45));
  QApplication::processEvents();
  EXPECT_EQ(edit_->Box(), 0);
  EXPECT_EQ(window_->focusWidget(), edit_);
  EXPECT_GT(edit_->textCursor().position(), 0);
  // Run mode closes the control.
  ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
  EXPECT_FALSE(editor_->EditMode());
  EXPECT_TRUE(edit_->isHidden());
}

TEST_F(RichEditInPlace, TextMarkupIsDrawnAlikeInEditAndRunMode) {
  // A text item with a Symbol run (a theta from the palette), drawn with names formatted.
  TDiagramItem theta;
  theta.Text = "Angle \\sq\\ = 5";
  theta.Bounds = {30, 200, UnmeasuredEdge, UnmeasuredEdge};
  theta.FontSize = 12;
  DiagramModel().TextItems.push_back(theta);
  const std::uint8_t saved = Preferences.Byte(TPreferences::OffDisplaySubscripts);
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
  Open();
  const QRect area(20, 190, 200, 40);
  const QImage edit = form_->grab(area).toImage();
  ASSERT_TRUE(window_->Registry().Trigger("Options.DiagramToolBar"));
  ASSERT_FALSE(editor_->EditMode());
  const QImage run = form_->grab(area).toImage();
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, saved);
  EXPECT_EQ(edit, run);
  // Without formatted names the markup itself is drawn, which is another picture.
  const QImage plain = form_->grab(area).toImage();
  EXPECT_NE(plain, run);
}

TEST_F(RichEditInPlace, TypingFollowsTheBoxWhenTheListMovesUnderIt) {
  Open({Box("<p>First</p>", 20, 20, 200, 100), Box("<p>Second</p>", 20, 150, 200, 240)});
  SelectBoxAt(QPoint(40, 160));
  ASSERT_EQ(edit_->Box(), 1);
  // Move to Back puts the box first in the list before the window has painted again.
  editor_->Stack(MoveToBack);
  QTest::keyClick(edit_, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(edit_, QStringLiteral(" box"));
  EXPECT_EQ(PlainOf(Template(0)), QStringLiteral("Second box"));
  EXPECT_EQ(PlainOf(Template(1)), QStringLiteral("First"));
  // A box deleted under the control takes nothing more.
  DiagramModel().ObjectItems.erase(DiagramModel().ObjectItems.begin());
  QTest::keyClicks(edit_, QStringLiteral("!"));
  ASSERT_EQ(DiagramModel().ObjectItems.size(), 1u);
  EXPECT_EQ(PlainOf(Template(0)), QStringLiteral("First"));
  EXPECT_TRUE(edit_->isHidden());
}

TEST_F(RichEditInPlace, DamagedRtfOfAnOlderFileIsShownReadOnlyAndNeverOverwritten) {
  // braces that do not balance: the text cannot be read, so it is kept as it was
  const std::string rtf = "{\\rtf1\\ansi Old text #1T_1 ";
  Open({Box(rtf, 20, 20, 320, 140)});
  SelectBoxAt(QPoint(40, 40));
  ASSERT_EQ(edit_->Box(), 0);
  EXPECT_TRUE(edit_->isReadOnly());
  QTest::keyClicks(edit_, QStringLiteral("typed"));
  EXPECT_EQ(Template(), rtf);
  QMenu* menu = RightClickControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(ActionOf(menu, QStringLiteral("Insert Variable"))->isEnabled());
  EXPECT_FALSE(ActionOf(menu, QStringLiteral("Paste"))->isEnabled());
}

TEST_F(RichEditInPlace, SoundRtfOfAnOlderFileIsReadAndTypingKeepsItsText) {
  const std::string rtf = "{\\rtf1\\ansi Old text #1T_1 }";
  Open({Box(rtf, 20, 20, 320, 140)});
  SelectBoxAt(QPoint(40, 40));
  ASSERT_EQ(edit_->Box(), 0);
  EXPECT_FALSE(edit_->isReadOnly());
  QTest::keyClicks(edit_, QStringLiteral("typed"));  // after the blank the RTF kept
  EXPECT_NE(Template(), rtf);
  EXPECT_EQ(PlainOf(Template()), QStringLiteral("Old text #1T_1 typed"));
}

TEST_F(RichEditInPlace, TheBoxMenuFormatsTheSelectedText) {
  Open();
  SelectBoxAt(QPoint(40, 40));
  ASSERT_EQ(edit_->Box(), 0);
  // Without a selection, Cut and Copy are off.
  QMenu* menu = RightClickControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("RichEdPopup"));
  EXPECT_FALSE(ActionOf(menu, QStringLiteral("Cut"))->isEnabled());
  EXPECT_FALSE(ActionOf(menu, QStringLiteral("Copy"))->isEnabled());
  EXPECT_FALSE(ActionOf(menu, QStringLiteral("Undo"))->isEnabled());
  // "Pressure" selected.
  SelectByKeys(0, 8);
  struct TCase {
    const char* Entry;
    std::function<bool(const QTextCharFormat&)> Holds;
  };
  const TCase cases[] = {
      {"Style/Bold", [](const QTextCharFormat& f) { return f.fontWeight() > QFont::Normal; }},
      {"Style/Italic", [](const QTextCharFormat& f) { return f.fontItalic(); }},
      {"Style/Underline", [](const QTextCharFormat& f) { return f.fontUnderline(); }},
      {"Font/Times New Roman", [](const QTextCharFormat& f) { return f.fontFamilies().toStringList().value(0) == QStringLiteral("Times New Roman"); }},
      {"Size/14", [](const QTextCharFormat& f) { return f.fontPointSize() == 14; }},
      {"Color/Red", [](const QTextCharFormat& f) { return f.foreground().color() == QColor(255, 0, 0); }},
      {"Subscript", [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
  };
  const auto formatAt = [this](const std::string& source, int position) {
    QTextDocument doc;
    LoadRichDocument(doc, source, false);
    QTextCursor c(&doc);
    c.setPosition(position);
    return c.charFormat();
  };
  for (const TCase& c : cases) {
    menu = RightClickControl();
    ASSERT_NE(menu, nullptr) << c.Entry;
    EXPECT_TRUE(ActionOf(menu, QStringLiteral("Cut"))->isEnabled());
    QAction* a = ActionOf(menu, QString::fromLatin1(c.Entry));
    ASSERT_NE(a, nullptr) << c.Entry;
    const std::string before = Template();
    a->trigger();
    // The format reaches the template, over the selection only.
    EXPECT_NE(Template(), before) << c.Entry;
    EXPECT_TRUE(c.Holds(formatAt(Template(), 3))) << c.Entry;
    EXPECT_FALSE(c.Holds(formatAt(Template(), 12))) << c.Entry;
  }
  // The menu shows what the selection has.
  menu = RightClickControl();
  EXPECT_TRUE(ActionOf(menu, QStringLiteral("Style/Bold"))->isChecked());
  EXPECT_TRUE(ActionOf(menu, QStringLiteral("Font/Times New Roman"))->isChecked());
  EXPECT_FALSE(ActionOf(menu, QStringLiteral("Font/Arial"))->isChecked());
  EXPECT_TRUE(ActionOf(menu, QStringLiteral("Size/14"))->isChecked());
  // A style present is taken off again; Subscript a second time puts the text back on the line.
  ActionOf(menu, QStringLiteral("Style/Bold"))->trigger();
  EXPECT_FALSE(formatAt(Template(), 3).fontWeight() > QFont::Normal);
  ActionOf(RightClickControl(), QStringLiteral("Subscript"))->trigger();
  EXPECT_EQ(formatAt(Template(), 3).verticalAlignment(), QTextCharFormat::AlignNormal);
  EXPECT_EQ(formatAt(Template(), 3).fontPointSize(), 14);
  ActionOf(RightClickControl(), QStringLiteral("Superscript"))->trigger();
  EXPECT_EQ(formatAt(Template(), 3).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  // Larger and smaller step by a point; Default gives the control's own font back.
  ActionOf(RightClickControl(), QStringLiteral("Size/larger"))->trigger();
  EXPECT_EQ(formatAt(Template(), 3).fontPointSize(), 15);
  ActionOf(RightClickControl(), QStringLiteral("Size/smaller"))->trigger();
  ActionOf(RightClickControl(), QStringLiteral("Size/smaller"))->trigger();
  EXPECT_EQ(formatAt(Template(), 3).fontPointSize(), 13);
  ActionOf(RightClickControl(), QStringLiteral("Font/Default"))->trigger();
  EXPECT_NE(formatAt(Template(), 3).fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
  // Undo takes the last change back.
  menu = RightClickControl();
  ASSERT_TRUE(ActionOf(menu, QStringLiteral("Undo"))->isEnabled());
  ActionOf(menu, QStringLiteral("Undo"))->trigger();
  EXPECT_EQ(formatAt(Template(), 3).fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
}

TEST_F(RichEditInPlace, TabsSetTheParagraphStopsThroughTheSetTabPositionsDialog) {
  Open({Box("<p>a\tb\tc</p><p>second</p>", 20, 20, 320, 140)});
  SelectBoxAt(QPoint(40, 40));
  // The control opens with the caret at the end of the text: the stops go to the first paragraph.
  EXPECT_EQ(edit_->textCursor().blockNumber(), 1);
  QTest::keyClick(edit_, Qt::Key_Home, Qt::ControlModifier);
  const std::string before = Template();
  // Cancel changes nothing.
  results::SetModalDialogRunner([](QDialog& dialog) {
    EXPECT_NE(dynamic_cast<TSetTabsDlg*>(&dialog), nullptr);
    return static_cast<int>(QDialog::Rejected);
  });
  ActionOf(RightClickControl(), QStringLiteral("Tabs"))->trigger();
  EXPECT_EQ(Template(), before);
  // Stops of 1 and 2.5 inches on the first paragraph.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* tabs = dynamic_cast<TSetTabsDlg*>(&dialog);
    if (tabs == nullptr) return static_cast<int>(QDialog::Rejected);
    EXPECT_EQ(tabs->List()->count(), 0);
    for (const char* stop : {"2.5", "1"}) {
      QTest::keyClicks(tabs->Edit(), QString::fromLatin1(stop));
      QTest::mouseClick(tabs->AddButton(), Qt::LeftButton);
    }
    tabs->OKBtnClick();
    return tabs->result();
  });
  ActionOf(RightClickControl(), QStringLiteral("Tabs"))->trigger();
  EXPECT_EQ(ParagraphTabStops(*edit_), (std::vector<std::int32_t>{72, 180}));
  // The template keeps them for the painting, the problem file and the next opening.
  const auto kept = TabStopsOfSource(Template());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].first, 0);
  EXPECT_EQ(kept[0].second, (std::vector<std::int32_t>{72, 180}));
  QTextDocument doc;
  LoadRichDocument(doc, Template(), true);
  ASSERT_EQ(doc.begin().blockFormat().tabPositions().size(), 2);
  EXPECT_DOUBLE_EQ(doc.begin().blockFormat().tabPositions()[1].position, 180 * DocumentUnitsPerPoint);
  EXPECT_TRUE(doc.begin().next().blockFormat().tabPositions().isEmpty());
  // The dialog opens on the stops the paragraph has.
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* tabs = dynamic_cast<TSetTabsDlg*>(&dialog);
    if (tabs == nullptr) return static_cast<int>(QDialog::Rejected);
    EXPECT_EQ(tabs->List()->count(), 2);
    if (tabs->List()->count() == 2) {
      EXPECT_EQ(tabs->List()->item(1)->text(), QStringLiteral("2.50"));
    }
    return static_cast<int>(QDialog::Rejected);
  });
  ActionOf(RightClickControl(), QStringLiteral("Tabs"))->trigger();
}

TEST(RichTextTabStops, OnlyWellFormedStopsAreReadFromATemplate) {
  using TStops = std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>>;
  const auto source = [](const std::string& content) { return "<html><head><meta name=\"qor-tab-stops\" content=\"" + content + "\" /></head>"; };
  struct TCase {
    std::string Source;
    TStops Stops;
  };
  const TCase cases[] = {
      {source("0:72,180;2:36;"), {{0, {72, 180}}, {2, {36}}}},
      {source("0:72"), {{0, {72}}}},
      {source("x:72;1:;2:1,,3;3:40000;4:-5;5:10"), {{5, {10}}}},
      {source(""), {}},
      {"<html><head><meta name=\"qor-tab-stops\" content=\"0:72", {}},
      {"<p>no stops</p>", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(TabStopsOfSource(c.Source), c.Stops) << c.Source;
  // Stops of paragraphs the text does not have are left out.
  QTextDocument doc;
  EXPECT_TRUE(LoadRichDocument(doc, source("0:72;7:10") + "<body><p>one</p></body>", false));
  EXPECT_EQ(doc.blockCount(), 1);
  EXPECT_EQ(doc.begin().blockFormat().tabPositions().size(), 1);
}

TEST_F(RichEditInPlace, InsertVariablePutsItsMarkupInPlaceOfTheSelection) {
  Open();
  SelectBoxAt(QPoint(40, 40));
  SelectByKeys(13, 17);  // "here"
  // Cancel inserts nothing.
  results::SetModalDialogRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  ActionOf(RightClickControl(), QStringLiteral("Insert Variable"))->trigger();
  EXPECT_EQ(PlainOf(Template()), QStringLiteral("Pressure #2P here"));
  QStringList listed, hidden;
  results::SetModalDialogRunner([&listed, &hidden](QDialog& dialog) {
    auto* insert = dynamic_cast<TInsertVarintoRTFDlg*>(&dialog);
    if (insert == nullptr) return static_cast<int>(QDialog::Rejected);
    for (int r = 0; r < insert->ListBox1->count(); ++r) listed << insert->ListBox1->item(r)->text();
    insert->HideArrayElmtsCB->click();
    for (int r = 0; r < insert->ListBox1->count(); ++r) hidden << insert->ListBox1->item(r)->text();
    // The first type and variable are chosen at opening.
    EXPECT_TRUE(insert->TypeButton(1)->isChecked());
    EXPECT_EQ(insert->ListBox1->currentRow(), 0);
    insert->TypeButton(3)->click();
    insert->ListBox1->setCurrentRow(static_cast<int>(hidden.indexOf(QStringLiteral("T_1"))));
    insert->OKBtnClick();
    return insert->result();
  });
  ActionOf(RightClickControl(), QStringLiteral("Insert Variable"))->trigger();
  // Upper-case names in sorted order; array elements hidden on request.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("P"), QStringLiteral("T_1"), QStringLiteral("X[1]"), QStringLiteral("X[2]")}));
  EXPECT_EQ(hidden, (QStringList{QStringLiteral("P"), QStringLiteral("T_1")}));
  EXPECT_EQ(PlainOf(Template()), QStringLiteral("Pressure #2P #3T_1 "));
  QTextDocument shown;
  LoadRichDocument(shown, Template(), true);
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("Pressure 101.3 [kPa] T1=300 "));
}

TEST_F(RichEditInPlace, InsertVariableWithoutAVariableAsksForOneAndStaysOpen) {
  Open();
  SelectBoxAt(QPoint(40, 40));
  results::SetModalDialogRunner([](QDialog& dialog) {
    auto* insert = dynamic_cast<TInsertVarintoRTFDlg*>(&dialog);
    if (insert == nullptr) return static_cast<int>(QDialog::Rejected);
    insert->ListBox1->setCurrentRow(-1);
    insert->OKBtnClick();
    EXPECT_EQ(insert->result(), 0);
    EXPECT_TRUE(insert->Markup().empty());
    return static_cast<int>(QDialog::Rejected);
  });
  const std::size_t boxes = headless_->boxes.size();
  ActionOf(RightClickControl(), QStringLiteral("Insert Variable"))->trigger();
  ASSERT_EQ(headless_->boxes.size(), boxes + 1);
  EXPECT_EQ(headless_->boxes.back().text, "Please select a variable from the list.");
  EXPECT_EQ(PlainOf(Template()), QStringLiteral("Pressure #2P here"));
}

TEST_F(RichEditInPlace, CutCopyPasteAndSelectAllOfABox) {
  Open();
  SelectBoxAt(QPoint(40, 40));
  // Select All selects the box's text, not the window's elements.
  ASSERT_TRUE(window_->Registry().Trigger("Edit.SelectAll"));
  EXPECT_EQ(edit_->textCursor().selectedText(), QStringLiteral("Pressure #2P here"));
  // Copy of selected text: that text.
  SelectByKeys(0, 8);
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Copy"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pressure"));
  // Paste goes in at the caret of the box.
  QTest::keyClick(edit_, Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Paste"));
  EXPECT_EQ(PlainOf(Template()), QStringLiteral("Pressure #2P herePressure"));
  // Copy with nothing selected in the box: the whole box as text and HTML (not its source as text).
  QTest::keyClick(edit_, Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Copy"));
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("Pressure #2P herePressure"));
  EXPECT_TRUE(data->hasHtml());
  // Cut with nothing selected in the box removes the box; pasting the copy makes a new box of it.
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Cut"));
  EXPECT_TRUE(DiagramModel().ObjectItems.empty());
  EXPECT_TRUE(edit_->isHidden());
  ASSERT_TRUE(window_->Registry().Trigger("Edit.Paste"));
  ASSERT_EQ(DiagramModel().ObjectItems.size(), 1u);
  EXPECT_EQ(DiagramModel().ObjectItems[0].Object.Kind, 5);
  EXPECT_EQ(PlainOf(Template()), QStringLiteral("Pressure #2P herePressure"));
}

}  // namespace
}  // namespace qor::diagram
