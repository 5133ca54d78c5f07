// The main menu built from the command registry: every menu and item in place with a command behind it,
// the enabled and check rules in the program's typical situations, the Edit commands Undo, Delete and
// Select All, and the About box.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextCursor>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QTest>
#include <QTimer>

#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "results/solution_form.h"
#include "shell/command_actions.h"
#include "shell/equation_form.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "window_kit/modal_dialog.h"
#include "settings_dialogs/tolerances_dialog.h"
#include "table_windows/table_dialogs.h"
#include "table_windows/table_item_model.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::shell {
namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    window_ = std::make_unique<TQOR_D>();
    window_->show();
    window_->Equations()->BringToFront();
  }
  void TearDown() override {
    DisposeAllTableWindows();
    window_.reset();
  }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }
  QAction* Item(const std::string& id) { return MenuAction(*window_->menuBar(), id); }
  void Refresh() { RefreshMenuState(*window_->menuBar(), commands::Commands()); }
  void Choose(const std::string& id) {
    QAction* item = Item(id);
    ASSERT_NE(item, nullptr) << id;
    item->trigger();
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

// Every item of a menu and its submenus, with the submenu titles.
void Walk(QMenu& menu, std::vector<QAction*>& items, std::vector<QString>& submenus) {
  for (QAction* item : menu.actions()) {
    if (item->isSeparator()) continue;
    if (item->menu() != nullptr) {
      submenus.push_back(item->text());
      Walk(*item->menu(), items, submenus);
    } else {
      items.push_back(item);
    }
  }
}

TEST_F(MainMenuTest, EveryMenuItemHasACommandThatDoesSomething) {
  QStringList titles;
  for (QAction* top : window_->menuBar()->actions()) titles << top->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Search", "&Options", "&Calculate", "&Tables", "&Plots",
                                 "&Windows", "&Help"}));
  const commands::TCommandRegistry& registry = commands::Commands();
  std::size_t count = 0;
  std::vector<QString> submenus;
  for (QAction* top : window_->menuBar()->actions()) {
    std::vector<QAction*> items;
    Walk(*top->menu(), items, submenus);
    for (QAction* item : items) {
      const std::string id = item->objectName().toStdString();
      if (id.empty()) continue;  // the recent files the File menu lists
      const commands::TCommandRecord* record = registry.Find(id);
      ASSERT_NE(record, nullptr) << item->text().toStdString();
      EXPECT_TRUE(static_cast<bool>(record->Trigger)) << id;
      ++count;
    }
  }
  EXPECT_EQ(submenus, std::vector<QString>{QStringLiteral("&New Plot Window")});
  // the order, texts and shortcuts of a few menus as they stand on the menu bar
  struct Expected {
    const char* id;
    const char* text;
    const char* shortcut;
  } expected[] = {
      {"File.Print", "&Print", "Ctrl+P"},           {"File.LoadLibrary", "&Load Library", ""},
      {"Edit.Undo", "&Undo", "Ctrl+Z"},             {"Edit.SelectAll", "Select &All", "Ctrl+A"},
      {"Calculate.MinMaxTable", "Min/Ma&x Table", "F5"}, {"Calculate.UpdateGuesses", "Update &Guesses", "Ctrl+G"},
      {"Windows.Arrays", "Arra&ys", "Ctrl+Y"},      {"Windows.Debug", "De&bug Window", "Ctrl+B"},
      {"Help.Index", "Help &Index", "F1"},          {"Plots.XYZ", "X-Y-Z Plot", ""},
  };
  for (const Expected& e : expected) {
    QAction* item = Item(e.id);
    ASSERT_NE(item, nullptr) << e.id;
    EXPECT_EQ(item->text().toStdString(), e.text);
    EXPECT_EQ(item->shortcut().toString().toStdString(), e.shortcut) << e.id;
  }
  QStringList edit;
  for (QAction* item : TopMenu(*window_->menuBar(), QStringLiteral("&Edit"))->actions())
    edit << (item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(edit, (QStringList{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All", "-",
                               "Insert/Modify Array", "-", "Co&mment"}));
  EXPECT_GT(count, 80u);
}

// No menu lists the same item twice (a command registered by its own window and named again in the
// menu layout under another id would show up as two items of one text).
TEST_F(MainMenuTest, NoMenuShowsTheSameTextTwice) {
  const auto plain = [](QString text) { return text.remove(QLatin1Char('&')).remove(QStringLiteral("...")); };
  std::vector<QString> submenus;
  for (QAction* top : window_->menuBar()->actions()) {
    std::vector<QAction*> items;
    Walk(*top->menu(), items, submenus);
    std::map<QString, int> seen;
    for (QAction* item : items)
      if (!item->objectName().isEmpty()) ++seen[plain(item->text())];
    for (const auto& [text, count] : seen) EXPECT_EQ(count, 1) << top->text().toStdString() << ": " << text.toStdString();
  }
  QAction* macro = Item("File.MakeMacro");
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->text(), QStringLiteral("Open or Create Macro File..."));
}

// The program has no maker's web site: the Help menu ends with About and offers no site to open.
TEST_F(MainMenuTest, TheHelpMenuHasNoWebSiteItem) {
  EXPECT_EQ(Item("Help.WebSite"), nullptr);
  for (QAction* top : window_->menuBar()->actions()) {
    if (top->menu() == nullptr) continue;
    std::vector<QAction*> items;
    std::vector<QString> submenus;
    Walk(*top->menu(), items, submenus);
    for (QAction* item : items) EXPECT_FALSE(item->text().contains(QStringLiteral("web site"), Qt::CaseInsensitive));
  }
  QAction* about = Item("Help.About");
  ASSERT_NE(about, nullptr);
  const QList<QAction*> help = qobject_cast<QWidget*>(about->parent()) != nullptr ? qobject_cast<QWidget*>(about->parent())->actions() : QList<QAction*>{};
  ASSERT_FALSE(help.isEmpty());
  EXPECT_EQ(help.back(), about);
}

// The enabled state (and Save's check mark) in six situations: no problem, compiled, solved, calculating,
// a table window present, and the Solution window active.
TEST_F(MainMenuTest, TheMenuStateFollowsTheProgramState) {
  const std::vector<std::string> watched = {
      "Edit.Undo",     "Edit.Cut",           "Edit.Copy",        "Edit.SelectAll",         "Search.Find",
      "Search.Replace", "Calculate.SolveTable", "Calculate.UpdateGuesses", "Calculate.ResetGuesses",
      "Tables.StoreParametric", "Tables.LinearRegression", "Plots.XY", "Windows.Solution", "Windows.Residuals",
      "Edit.InsertModifyArray"};
  const auto state = [&] {
    Refresh();
    std::set<std::string> on;
    for (const std::string& id : watched) {
      QAction* item = Item(id);
      EXPECT_NE(item, nullptr) << id;
      if (item != nullptr && item->isEnabled()) on.insert(id);
    }
    return on;
  };
  using Set = std::set<std::string>;

  // no problem
  Memo().SetText("");
  SolutionCurrent = false;
  ResultsAvailable = false;
  DebugWindowOpened = false;
  EXPECT_EQ(state(), (Set{"Edit.SelectAll", "Search.Find", "Search.Replace", "Edit.InsertModifyArray"}));
  ProblemUnchanged = true;
  Refresh();
  EXPECT_TRUE(Item("File.Save")->isChecked());
  ProblemUnchanged = false;
  Refresh();
  EXPECT_FALSE(Item("File.Save")->isChecked());
  // unmarked, Save looks like any other item: no empty check box beside it
  EXPECT_FALSE(Item("File.Save")->isCheckable());

  // compiled: the variables are known, no solution yet
  Memo().SetText("x = 2\r\ny = x + 1\r\n");
  Choose("Calculate.Check");
  SolutionCurrent = false;  // a check of a problem this small evaluates it: count it as not solved
  ResultsAvailable = false;
  window_->Equations()->BringToFront();
  Memo().moveCursor(QTextCursor::Start);
  EXPECT_EQ(state(), (Set{"Edit.SelectAll", "Search.Find", "Search.Replace", "Calculate.ResetGuesses",
                          "Edit.InsertModifyArray"}));

  // solved
  Choose("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  window_->Equations()->BringToFront();
  Memo().moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
  EXPECT_EQ(state(), (Set{"Edit.Cut", "Edit.Copy", "Edit.SelectAll", "Search.Find", "Search.Replace",
                          "Calculate.UpdateGuesses", "Calculate.ResetGuesses", "Windows.Solution",
                          "Windows.Residuals", "Edit.InsertModifyArray"}));

  // calculating: no searching while a command runs
  window_->Calculating = true;
  Set calculating = state();
  window_->Calculating = false;
  EXPECT_EQ(calculating.count("Search.Find"), 0u);
  EXPECT_EQ(calculating.count("Search.Replace"), 0u);
  EXPECT_EQ(calculating.count("Calculate.UpdateGuesses"), 1u);

  // a Parametric table exists
  ASSERT_NE(NewTable(TableParametric, 3, 2), nullptr);
  Set table = state();
  for (const char* id : {"Calculate.SolveTable", "Tables.StoreParametric", "Tables.LinearRegression", "Plots.XY"})
    EXPECT_EQ(table.count(id), 1u) << id;
  DisposeAllTableWindows();

  // the Solution window active: Undo, Copy and Select All, no Cut, no searching
  window_->Solution()->BringToFront();
  ASSERT_EQ(window_->ActiveChildTag(), TagSolution);
  EXPECT_EQ(state(), (Set{"Edit.Undo", "Edit.Copy", "Edit.SelectAll", "Calculate.UpdateGuesses",
                          "Calculate.ResetGuesses", "Windows.Solution", "Windows.Residuals",
                          "Edit.InsertModifyArray"}));
}

TEST_F(MainMenuTest, UndoDeleteAndSelectAllWorkInTheEquationsWindow) {
  Memo().SetText("a = 1\r\nb = 2\r\n");
  Memo().document()->clearUndoRedoStacks();
  Choose("Edit.SelectAll");
  EXPECT_EQ(Memo().textCursor().selectedText().size(), Memo().toPlainText().size());
  Choose("Edit.Delete");
  EXPECT_TRUE(Memo().toPlainText().isEmpty());
  Refresh();
  EXPECT_TRUE(Item("Edit.Undo")->isEnabled());
  Choose("Edit.Undo");
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("a = 1\nb = 2\n"));
}

// Over a table window the Edit menu and its keys act on the grid: a cut value comes back by Undo (from
// the menu and by Ctrl+Z), the items follow the selection and the undo copy, and Ctrl+X cuts.
TEST_F(MainMenuTest, EditItemsAndKeysActOnTheActiveTableWindow) {
  Memo().SetText("w = 1\r\n");
  results::SetModalDialogRunner([](QDialog& d) {
    auto& dialog = dynamic_cast<table_windows::TNewTableDlg&>(d);
    const auto found = dialog.VarList()->findItems(QStringLiteral("w"), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1);
    if (!found.empty()) found.front()->setSelected(true);
    dialog.Include();
    dialog.Runs()->setValue(3);
    dialog.accept();
    return dialog.result();
  });
  EXPECT_TRUE(commands::Commands().Trigger("Tables.NewParametric"));
  results::SetModalDialogRunner({});
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(TableForm(TableParametric)->FirstColumn, nullptr);
  table->BringToFront();
  ASSERT_EQ(window_->ActiveChildTag(), TagParametric);
  QTableView* grid = table->Grid();
  const QModelIndex run2 = table->Model()->index(1, 0);
  TableForm(TableParametric)->FirstColumn->Values[2] = 7;
  TableForm(TableParametric)->FirstColumn->Status[2] = 1;
  table->Sync();
  const auto cell = [&] { return TableForm(TableParametric)->FirstColumn->Values[2]; };
  ASSERT_EQ(cell(), 7);
  const auto on = [&](const char* id) {
    Refresh();
    return Item(id)->isEnabled();
  };

  grid->clearSelection();
  EXPECT_FALSE(on("Edit.Cut"));
  EXPECT_FALSE(on("Edit.Copy"));
  grid->setCurrentIndex(run2);
  grid->selectionModel()->select(run2, QItemSelectionModel::ClearAndSelect);
  EXPECT_TRUE(on("Edit.Cut"));
  EXPECT_TRUE(on("Edit.Copy"));
  Choose("Edit.Cut");
  EXPECT_EQ(cell(), NoValue);
  EXPECT_TRUE(on("Edit.Undo"));
  Choose("Edit.Undo");
  EXPECT_EQ(cell(), 7);

  // the keys, as a user presses them over the grid
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  grid->setFocus();
  grid->setCurrentIndex(run2);
  grid->selectionModel()->select(run2, QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(cell(), NoValue);
  QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cell(), 7);
}

// Whole rows or whole columns of a Parametric table selected: Edit > Delete is on, names what it deletes
// and deletes it, and Undo brings it back; over a table Cut, Copy and Paste name the table, and the
// Equations window gets the plain captions back.
TEST_F(MainMenuTest, EditDeleteRemovesWholeRowsAndColumnsOfATableAndNamesThem) {
  Memo().SetText("v = 1\r\nw = 2\r\n");
  results::SetModalDialogRunner([](QDialog& d) {
    auto& dialog = dynamic_cast<table_windows::TNewTableDlg&>(d);
    for (const char* name : {"v", "w"}) {
      const auto found = dialog.VarList()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
      EXPECT_EQ(found.size(), 1);
      if (!found.empty()) found.front()->setSelected(true);
    }
    dialog.Include();
    dialog.Runs()->setValue(4);
    dialog.accept();
    return dialog.result();
  });
  EXPECT_TRUE(commands::Commands().Trigger("Tables.NewParametric"));
  results::SetModalDialogRunner({});
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(TableRows[TableParametric], 4);
  ASSERT_EQ(CountColumns(form->FirstColumn), 2);
  for (std::int32_t r = 1; r <= 4; ++r)
    for (std::int32_t c = 1; c <= 2; ++c) form->SetmyCell(0, 0, 10 * c + r, r, c, 0);
  table->Sync();
  table->BringToFront();
  ASSERT_EQ(window_->ActiveChildTag(), TagParametric);
  QTableView* grid = table->Grid();
  const auto runs = [] {
    std::vector<double> out;
    const TTableForm* f = TableForm(TableParametric);
    for (std::int32_t r = 1; f != nullptr && r <= TableRows[TableParametric]; ++r)
      out.push_back(static_cast<double>(f->FirstColumn->Values[static_cast<std::size_t>(r)]));
    return out;
  };
  const auto text = [&](const char* id) {
    Refresh();
    return Item(id)->text().toStdString();
  };
  const auto selectRows = [&](int from, int to) {
    grid->clearSelection();
    grid->selectionModel()->select(QItemSelection(table->Model()->index(from, 0), table->Model()->index(to, 1)),
                                   QItemSelectionModel::Select);
  };

  struct TCase {
    int From, To;
    const char* Caption;
  };
  for (const TCase& c : {TCase{1, 1, "&Delete Row"}, TCase{1, 2, "&Delete Rows"}}) {
    SCOPED_TRACE(c.Caption);
    selectRows(c.From, c.To);
    EXPECT_EQ(text("Edit.Delete"), c.Caption);
    EXPECT_TRUE(Item("Edit.Delete")->isEnabled());
    EXPECT_EQ(text("Edit.Copy"), "&Copy Table");
    EXPECT_EQ(text("Edit.Cut"), "C&ut Table");
    EXPECT_EQ(text("Edit.Paste"), "&Paste Table");
    Choose("Edit.Delete");
    EXPECT_EQ(TableRows[TableParametric], 4 - (c.To - c.From + 1));
    EXPECT_EQ(table->Model()->rowCount(), TableRows[TableParametric]);
    EXPECT_EQ(runs(), c.To == 1 ? (std::vector<double>{11, 13, 14}) : (std::vector<double>{11, 14}));
    Refresh();
    EXPECT_TRUE(Item("Edit.Undo")->isEnabled());
    Choose("Edit.Undo");
    EXPECT_EQ(runs(), (std::vector<double>{11, 12, 13, 14}));
  }

  // part of a row: no Delete; a whole column: "&Delete Column", and it goes
  grid->clearSelection();
  grid->selectionModel()->select(table->Model()->index(1, 0), QItemSelectionModel::Select);
  EXPECT_EQ(text("Edit.Delete"), "&Delete");
  EXPECT_FALSE(Item("Edit.Delete")->isEnabled());
  grid->clearSelection();
  grid->selectColumn(1);
  EXPECT_EQ(text("Edit.Delete"), "&Delete Column");
  Choose("Edit.Delete");
  EXPECT_EQ(CountColumns(TableForm(TableParametric)->FirstColumn), 1);
  EXPECT_EQ(runs(), (std::vector<double>{11, 12, 13, 14}));

  window_->Equations()->BringToFront();
  EXPECT_EQ(text("Edit.Copy"), "&Copy");
  EXPECT_EQ(text("Edit.Delete"), "&Delete");
}

// The tool buttons Cut, Copy and Paste read the rule of their Edit items: over a table window they follow
// the grid's selection at once (no menu opened), and while a cell is edited in place they act on the
// editor's text, not on the table's cells.
TEST_F(MainMenuTest, ToolButtonsFollowTheEditRulesAndActOnTheCellEditorThatHasTheFocus) {
  Memo().SetText("w = 1\r\n");
  // without a table the Parametric Table item is off, but its button stays on: it makes a new table
  ASSERT_EQ(TableForm(TableParametric), nullptr);
  window_->Idle();
  EXPECT_TRUE(window_->ToolButton(QStringLiteral("ParametricWindowButton1"))->isEnabled());
  results::SetModalDialogRunner([](QDialog& d) {
    auto& dialog = dynamic_cast<table_windows::TNewTableDlg&>(d);
    const auto found = dialog.VarList()->findItems(QStringLiteral("w"), Qt::MatchExactly);
    if (!found.empty()) found.front()->setSelected(true);
    dialog.Include();
    dialog.Runs()->setValue(3);
    dialog.accept();
    return dialog.result();
  });
  EXPECT_TRUE(commands::Commands().Trigger("Tables.NewParametric"));
  results::SetModalDialogRunner({});
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->FirstColumn, nullptr);
  form->FirstColumn->Values[2] = 7;
  form->FirstColumn->Status[2] = 1;
  table->Sync();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  table->BringToFront();
  QTableView* grid = table->Grid();
  grid->setFocus();
  ASSERT_EQ(window_->ActiveChildTag(), TagParametric);
  const QModelIndex run2 = table->Model()->index(1, 0);
  QApplication::clipboard()->setText(QStringLiteral("before"));

  const auto button = [&](const char* name) { return window_->ToolButton(QString::fromLatin1(name))->isEnabled(); };
  // each button shows what its menu item shows
  const auto sameAsMenu = [&] {
    Refresh();
    for (const auto& [id, name] : {std::pair{"Edit.Cut", "Cutbutton1"}, std::pair{"Edit.Copy", "CopyButton1"},
                                   std::pair{"Edit.Paste", "PasteButton1"}})
      EXPECT_EQ(button(name), Item(id)->isEnabled()) << id;
  };
  grid->clearSelection();
  QApplication::processEvents();
  EXPECT_FALSE(button("Cutbutton1"));
  EXPECT_FALSE(button("CopyButton1"));
  sameAsMenu();
  // a new selection turns them on without any menu opening
  grid->setCurrentIndex(run2);
  grid->selectionModel()->select(run2, QItemSelectionModel::ClearAndSelect);
  QApplication::processEvents();
  EXPECT_TRUE(button("Cutbutton1"));
  EXPECT_TRUE(button("CopyButton1"));
  EXPECT_TRUE(button("PasteButton1"));
  sameAsMenu();

  // the cell edited in place: Copy and Cut take its selected text; the table's cell keeps its value
  grid->edit(run2);
  QApplication::processEvents();
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(grid->isAncestorOf(editor));
  editor->setText(QStringLiteral("123"));
  editor->deselect();
  QApplication::processEvents();
  window_->Idle();
  EXPECT_FALSE(button("Cutbutton1"));
  EXPECT_FALSE(button("CopyButton1"));
  sameAsMenu();
  Refresh();
  EXPECT_EQ(Item("Edit.Copy")->text().toStdString(), "&Copy");
  editor->selectAll();
  QApplication::processEvents();
  window_->Idle();
  EXPECT_TRUE(button("CopyButton1"));
  sameAsMenu();
  window_->ToolButton(QStringLiteral("CopyButton1"))->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("123"));
  editor->setSelection(1, 2);
  window_->ToolButton(QStringLiteral("Cutbutton1"))->trigger();
  EXPECT_EQ(editor->text(), QStringLiteral("1"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("23"));
  EXPECT_EQ(form->FirstColumn->Values[2], 7);
  window_->ToolButton(QStringLiteral("PasteButton1"))->trigger();
  EXPECT_EQ(editor->text(), QStringLiteral("123"));
  // the editor closed, the grid has the focus again: the commands act on the cells
  QTest::keyClick(editor, Qt::Key_Escape);
  QApplication::processEvents();
  grid->setFocus();
  grid->selectionModel()->select(run2, QItemSelectionModel::ClearAndSelect);
  QApplication::processEvents();
  window_->Idle();
  EXPECT_TRUE(button("Cutbutton1"));
  window_->ToolButton(QStringLiteral("Cutbutton1"))->trigger();
  EXPECT_EQ(form->FirstColumn->Values[2], NoValue);
}

// Options > Tolerances opens the stop criteria of the solver (the menu once held a second item for the
// dialog, and Tolerances only said it was not built).
TEST_F(MainMenuTest, TolerancesOpensTheStopCriteriaDialog) {
  int stopCriteria = 0;
  int others = 0;
  SetModalRunner([&](QDialog& dialog) {
    ++(dynamic_cast<settings_dialogs::TStopCritDlg*>(&dialog) != nullptr ? stopCriteria : others);
    return static_cast<int>(QDialog::Rejected);
  });
  Choose("Options.Tolerances");
  SetModalRunner({});
  EXPECT_EQ(stopCriteria, 1);
  EXPECT_EQ(others, 0);
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(Item("Options.StopCriteria"), nullptr);
}

TEST_F(MainMenuTest, AboutShowsTheVersion) {
  QString shown;
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  Choose("Help.About");
  EXPECT_TRUE(shown.contains(QStringLiteral("Qorvant"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromStdString("Version " + ProgramVersion))) << shown.toStdString();
}

}  // namespace
}  // namespace qor::shell
