#include <QCheckBox>
#include <QColorDialog>
#include <QImage>
#include <QFontMetrics>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QHeaderView>
#include <QTabBar>
#include <QTableView>
#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>
#include <vector>

#include "commands/command_requests.h"
#include "commands/request_commands.h"
#include "core/macro_recording.h"
#include "core/settings.h"
#include "driver/engine.h"
#include "driver/window_services.h"
#include "platform/services.h"
#include "table_windows/alter_dialogs.h"
#include "table_windows/shape_dialogs.h"
#include "table_windows/table_dialogs.h"
#include "core/messages.h"
#include <fstream>
#include <iterator>
#include "commands/settings_changes.h"
#include "table_windows_fixture.h"
#include "core/program_settings.h"
#include "../program_mode_for_tests.h"

namespace qor::table_windows {
namespace {

// Moves the named variables into the dialog's table list, in that order.
void ChooseVariables(TNewTableDlg& dialog, const std::vector<QString>& names) {
  for (const QString& name : names) {
    dialog.VarList()->clearSelection();
    const auto found = dialog.VarList()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    found.front()->setSelected(true);
    dialog.Include();
  }
}

class ParametricWindow : public TableWindowsTest {
 protected:
  // New Parametric Table through its dialog: the variables as columns, runs rows.
  void MakeTable(const std::vector<QString>& names, int runs) {
    AnswerDialogs([names, runs](QDialog& d) {
      auto& dialog = dynamic_cast<TNewTableDlg&>(d);
      EXPECT_FALSE(dialog.OkButton()->isEnabled());  // nothing chosen yet
      ChooseVariables(dialog, names);
      EXPECT_TRUE(dialog.OkButton()->isEnabled());
      dialog.Runs()->setValue(runs);
      dialog.accept();
      return dialog.result();
    });
    Trigger("Tables.NewParametric");
    ASSERT_NE(ModelOf(TableParametric), nullptr);
  }
  // Types text into a cell of the shown table as the grid's editor hands it over.
  bool Type(int row, int col, const QString& text) {
    TTableItemModel* model = ModelOf(TableParametric);
    return model->setData(model->index(row, col), text, Qt::EditRole);
  }
};

TEST_F(ParametricWindow, NewTableShowsTheChosenVariablesInOrderWithTheirRuns) {
  Equations("y = 2*x + 1\nz = x*x");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"z", "x"}, 10));
  const TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TableRows[TableParametric], 10);
  EXPECT_EQ(form->Tabs, std::vector<std::string>{"Table 1"});
  TTableWindow* window = TableWindow(TableParametric, false);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Shown());
  TTableItemModel* model = window->Model();
  EXPECT_EQ(model->rowCount(), 10);
  ASSERT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "z");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "x");
  EXPECT_EQ(model->headerData(9, Qt::Vertical, Qt::DisplayRole).toString(), "Run 10");
  EXPECT_EQ(window->TabBar()->count(), 1);

  // A second table of the same name in other letter case gets "(copy)"; the first keeps its cells.
  ASSERT_TRUE(Type(0, 1, "4"));
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TNewTableDlg&>(d);
    ChooseVariables(dialog, {"y"});
    dialog.TableName()->setText("TABLE 1");
    dialog.Runs()->setValue(3);
    dialog.accept();
    return dialog.result();
  });
  Trigger("Tables.NewParametric");
  EXPECT_EQ(form->Tabs, (std::vector<std::string>{"Table 1", "TABLE 1(copy)"}));
  EXPECT_EQ(window->TabBar()->count(), 2);
  EXPECT_EQ(model->rowCount(), 3);
  window->TabBar()->setCurrentIndex(0);
  EXPECT_EQ(model->rowCount(), 10);
  EXPECT_EQ(Shown(TableParametric, 0, 1), "4");
}

// After complex mode is turned off, New Parametric Table offers the problem's own variables only: none
// of the real and imaginary parts (a_r, a_i) that complex mode compiled.
TEST_F(ParametricWindow, AfterComplexModeIsTurnedOffOnlyTheProblemsVariablesAreOffered) {
  const TPreferences saved = Preferences;
  QStringList offered;
  const auto offer = [this, &offered] {
    offered.clear();
    AnswerDialogs([&offered](QDialog& d) {
      auto& dialog = dynamic_cast<TNewTableDlg&>(d);
      for (int i = 0; i < dialog.VarList()->count(); ++i) offered << dialog.VarList()->item(i)->text();
      dialog.reject();
      return dialog.result();
    });
    Trigger("Tables.NewParametric");
  };
  Preferences.SetComplexMode(true);
  commands::ApplyComplexPreferences(Preferences);
  Equations("a = 2\nc = a*2");
  offer();
  EXPECT_TRUE(offered.contains("a_r")) << offered.join(' ').toStdString();

  // the same equations, in real mode
  Preferences.SetComplexMode(false);
  commands::ApplyComplexPreferences(Preferences);
  offer();
  EXPECT_EQ(offered, (QStringList{"a", "c"}));
  Preferences = saved;
  commands::ApplyComplexPreferences(Preferences);
}

// A table made by a macro line opens its window in front, showing the table's grid: NEWTABLE and
// NEWLOOK alike.
TEST_F(ParametricWindow, ATableMadeByAMacroLineOpensItsWindow) {
  Equations("y = 2*x + 1");
  commands::RegisterRequestCommands(registry_);
  RegisterTableCommands(registry_, area_.get());
  area_->show();
  CheckEquationsForParametricTable(commands::ProgramRunMode());
  ASSERT_NE(MainModule, nullptr);
  const auto run = [&](const char* line) {
    const commands::TCommandRequest request = commands::ParseMacroLine(line).Request;
    const commands::TCommandRecord* record = registry_.FindKind(request.Kind);
    return record != nullptr && record->Run && record->Run(request).Ok;
  };
  ASSERT_TRUE(run("NEWTABLE 'Runs' 3 x y")) << MessageText;
  TTableWindow* window = TableWindow(TableParametric, false);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Shown());
  EXPECT_TRUE(window->Frame()->isVisible());
  EXPECT_EQ(area_->activeSubWindow(), window->Frame());
  EXPECT_EQ(window->Model()->rowCount(), 3);
  EXPECT_EQ(window->Model()->columnCount(), 2);

  ASSERT_TRUE(run("NEWLOOK 'Data' ROWS 4 COLS 2")) << MessageText;
  TTableWindow* lookup = TableWindow(TableLookup, false);
  ASSERT_NE(lookup, nullptr);
  EXPECT_TRUE(lookup->Frame()->isVisible());
  EXPECT_EQ(area_->activeSubWindow(), lookup->Frame());
  EXPECT_EQ(lookup->Model()->rowCount(), 4);
  EXPECT_EQ(lookup->Model()->columnCount(), 2);
}

TEST_F(ParametricWindow, WindowCommandWithoutATableOffersANewOne) {
  Equations("y = 2*x + 1");
  int offered = 0;
  AnswerDialogs([&offered](QDialog& d) {
    offered += dynamic_cast<TNewTableDlg*>(&d) != nullptr ? 1 : 0;
    d.reject();
    return d.result();
  });
  ASSERT_TRUE(Trigger("Windows.ParametricTables"));
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(TableForm(TableParametric), nullptr);  // Cancel makes none
  // With a table the command brings its window to the front instead.
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x"}, 2));
  TableWindow(TableParametric, false)->Hide();
  AnswerDialogs([&offered](QDialog& d) {
    ++offered;
    d.reject();
    return d.result();
  });
  ASSERT_TRUE(Trigger("Windows.ParametricTables"));
  EXPECT_EQ(offered, 1);
  EXPECT_TRUE(TableWindow(TableParametric, false)->Shown());
}

TEST_F(ParametricWindow, TypedValuesAndTheSolveTableDialogOverRunsThreeToSeven) {
  Equations("y = 2*x + 1\nz = x*x");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y", "z"}, 10));
  for (int run = 1; run <= 10; ++run) ASSERT_TRUE(Type(run - 1, 0, QString::number(run)));

  // Text that is not a number is refused: the cell keeps its value and the editor gets the text back.
  EXPECT_FALSE(Type(0, 0, "1.5x"));
  TTableItemModel* model = ModelOf(TableParametric);
  EXPECT_EQ(model->data(model->index(0, 0), Qt::EditRole).toString(), "1.5x");
  EXPECT_EQ(Cell(TableParametric, 1, 1), 1.0L);
  ASSERT_TRUE(Type(0, 0, "1"));

  Preferences.SetWord(128 + 2 * 4, 1);  // entered cells blue
  Preferences.SetWord(128 + 2 * 5, 2);  // calculated cells red
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TSolveTableDlg&>(d);
    EXPECT_EQ(dialog.TableBox()->count(), 2);  // All Parametric Tables and Table 1
    EXPECT_FALSE(dialog.TableBox()->isEnabled());
    EXPECT_EQ(dialog.TableBox()->currentIndex(), 1);
    EXPECT_EQ(dialog.LastRunBox()->maximum(), 10);
    dialog.FirstRunBox()->setValue(3);
    dialog.LastRunBox()->setValue(7);
    dialog.StopOnWarningBox()->setChecked(true);
    dialog.accept();
    return dialog.result();
  });
  ASSERT_TRUE(Trigger("Calculate.SolveTable"));
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(StopOnWarning);
  for (int run = 1; run <= 10; ++run) {
    SCOPED_TRACE(run);
    const bool solved = run >= 3 && run <= 7;
    EXPECT_EQ(Cell(TableParametric, run, 2), solved ? 2.0L * run + 1 : NoValue);
    EXPECT_EQ(Cell(TableParametric, run, 3), solved ? Extended(run) * run : NoValue);
    EXPECT_EQ(Shown(TableParametric, run - 1, 1).isEmpty(), !solved);
  }
  EXPECT_EQ(Shown(TableParametric, 4, 1), "11");
  // Entered and calculated cells in their colours.
  EXPECT_EQ(model->data(model->index(4, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
  EXPECT_EQ(model->data(model->index(4, 1), Qt::ForegroundRole).value<QColor>(), CellTextColor(false));
  EXPECT_NE(CellTextColor(false), CellTextColor(true));
  EXPECT_TRUE(TableWindow(TableParametric, false)->Shown());
}

// The corner cell holds the Solve Table triangle over the run range; a click on the triangle solves the
// runs shown, and the table's run range stays as it was.
TEST_F(ParametricWindow, TheCornerTriangleSolvesTheRunsShown) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 6));
  for (int run = 1; run <= 6; ++run) ASSERT_TRUE(Type(run - 1, 0, QString::number(run)));
  TTableWindow* window = TableWindow(TableParametric, false);
  ASSERT_NE(window, nullptr);
  QWidget* marker = window->RunMarker();
  ASSERT_NE(marker, nullptr);
  window->Frame()->show();
  window->window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
  QTest::qWait(50);
  EXPECT_TRUE(marker->isVisible());
  EXPECT_EQ(marker->width(), window->Grid()->verticalHeader()->width());
  EXPECT_GE(marker->height(), 40);
  FirstRun = 2;
  LastRun = 4;
  EXPECT_EQ(window->ShownRuns(), (std::pair<std::int32_t, std::int32_t>{2, 4}));
  QTest::mouseClick(marker, Qt::LeftButton, {}, TTableWindow::RunMarkerRect(marker->width()).center());
  EXPECT_EQ(ErrorNumber, 0);
  for (int run = 1; run <= 6; ++run)
    EXPECT_EQ(Cell(TableParametric, run, 2), run >= 2 && run <= 4 ? 2.0L * run + 1 : NoValue) << run;
  EXPECT_EQ(FirstRun, 2);
  EXPECT_EQ(LastRun, 4);
  // a click beside the triangle solves nothing
  FirstRun = 1;
  LastRun = 6;
  QTest::mouseClick(marker, Qt::LeftButton, {}, QPoint(1, marker->height() - 2));
  EXPECT_EQ(Cell(TableParametric, 6, 2), NoValue);
}

TEST_F(ParametricWindow, PastedBlocksFillTheTableAndNeverGrowIt) {
  Equations("y = 2*x + 1\nz = x*x");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y", "z"}, 10));
  TTableWindow* window = TableWindow(TableParametric, false);
  std::string block;
  for (int r = 1; r <= 10; ++r) {
    block += std::to_string(r) + "\t" + std::to_string(10 * r) + "\t" + std::to_string(100 * r);
    if (r < 10) block += "\r\n";
  }
  platform::CurrentServices().setClipboardText(block);
  window->Grid()->setCurrentIndex(window->Model()->index(0, 0));
  window->PasteCells();
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Cell(TableParametric, r, c), Extended(r) * (c == 1 ? 1 : c == 2 ? 10 : 100));
  EXPECT_EQ(Shown(TableParametric, 9, 2), "1000");

  // A block that reaches past the last run and column from run 9, column 2: only the cells inside.
  platform::CurrentServices().setClipboardText("-1\t-2\t-3\r\n-4\t-5\t-6\r\n-7\t-8\t-9");
  window->Grid()->setCurrentIndex(window->Model()->index(8, 1));
  window->PasteCells();
  EXPECT_EQ(TableRows[TableParametric], 10);
  EXPECT_EQ(CountColumns(TableForm(TableParametric)->FirstColumn), 3);
  EXPECT_EQ(Cell(TableParametric, 9, 2), -1.0L);
  EXPECT_EQ(Cell(TableParametric, 10, 3), -5.0L);
  EXPECT_EQ(Cell(TableParametric, 8, 2), 80.0L);
  EXPECT_EQ(Cell(TableParametric, 10, 1), 10.0L);
  // Undo gives the table before the paste back.
  window->UndoLast();
  EXPECT_EQ(Cell(TableParametric, 9, 2), 90.0L);
}

TEST_F(ParametricWindow, InsertedAndDeletedRunsComeBackWithUndo) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 10));
  for (int run = 1; run <= 10; ++run) ASSERT_TRUE(Type(run - 1, 0, QString::number(run)));
  TTableWindow* window = TableWindow(TableParametric, false);
  TTableItemModel* model = window->Model();
  QTableView* grid = window->Grid();

  // Two runs above runs 2 and 3: run 2 moves to run 4.
  grid->selectionModel()->select(QItemSelection(model->index(1, 0), model->index(2, 1)),
                                 QItemSelectionModel::ClearAndSelect);
  window->InsertRows(true);
  EXPECT_EQ(model->rowCount(), 12);
  EXPECT_EQ(Cell(TableParametric, 2, 1), NoValue);
  EXPECT_EQ(Cell(TableParametric, 4, 1), 2.0L);
  EXPECT_EQ(model->headerData(11, Qt::Vertical, Qt::DisplayRole).toString(), "Run 12");
  window->UndoLast();
  EXPECT_EQ(model->rowCount(), 10);
  EXPECT_EQ(Cell(TableParametric, 2, 1), 2.0L);

  // Below run 10: the new run is the last one.
  grid->selectionModel()->select(model->index(9, 0), QItemSelectionModel::ClearAndSelect);
  window->InsertRows(false);
  EXPECT_EQ(model->rowCount(), 11);
  EXPECT_EQ(Cell(TableParametric, 10, 1), 10.0L);
  EXPECT_EQ(Cell(TableParametric, 11, 1), NoValue);
  window->UndoLast();

  // Deleting runs 5 and 6 moves run 7 up; Undo brings them back.
  grid->selectionModel()->select(QItemSelection(model->index(4, 0), model->index(5, 0)),
                                 QItemSelectionModel::ClearAndSelect);
  window->DeleteRows();
  EXPECT_EQ(model->rowCount(), 8);
  EXPECT_EQ(Cell(TableParametric, 5, 1), 7.0L);
  window->UndoLast();
  EXPECT_EQ(model->rowCount(), 10);
  EXPECT_EQ(Cell(TableParametric, 5, 1), 5.0L);
  EXPECT_EQ(Shown(TableParametric, 5, 0), "6");

  // Deleting the y column and undoing it.
  grid->selectionModel()->select(model->index(0, 1), QItemSelectionModel::ClearAndSelect);
  window->DeleteColumns();
  EXPECT_EQ(model->columnCount(), 1);
  window->UndoLast();
  EXPECT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "y");
}

// Runs deleted and brought back by Undo are all offered again by Solve Table: the run range that the
// delete cut to the runs left goes back to the whole table.
TEST_F(ParametricWindow, UndoOfDeletedRunsOffersEveryRunToSolveTable) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 5));
  for (int run = 1; run <= 5; ++run) ASSERT_TRUE(Type(run - 1, 0, QString::number(run)));
  TTableWindow* window = TableWindow(TableParametric, false);
  TTableItemModel* model = window->Model();
  window->Grid()->selectionModel()->select(QItemSelection(model->index(2, 0), model->index(4, 1)),
                                           QItemSelectionModel::ClearAndSelect);
  window->DeleteRows();
  ASSERT_EQ(model->rowCount(), 2);
  window->UndoLast();
  ASSERT_EQ(model->rowCount(), 5);
  int offeredLast = 0, offeredMaximum = 0;
  AnswerDialogs([&](QDialog& d) {
    auto& dialog = dynamic_cast<TSolveTableDlg&>(d);
    offeredLast = dialog.LastRunBox()->value();
    offeredMaximum = dialog.LastRunBox()->maximum();
    dialog.accept();
    return dialog.result();
  });
  ASSERT_TRUE(Trigger("Calculate.SolveTable"));
  EXPECT_EQ(offeredLast, 5);
  EXPECT_EQ(offeredMaximum, 5);
  for (int run = 1; run <= 5; ++run) EXPECT_EQ(Cell(TableParametric, run, 2), 2.0L * run + 1) << run;
}

// The Insert/Delete Runs and Sort dialogs are wide enough for the title bar to show their captions whole
// (a bold caption beside the bar's icon and buttons).
TEST_F(ParametricWindow, TheRunsAndSortDialogsShowTheirWholeCaptions) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 5));
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  const auto check = [&bold](QDialog& dialog) {
    dialog.show();
    const int caption = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
    EXPECT_GE(dialog.width(), caption + 100) << dialog.windowTitle().toStdString();
    dialog.hide();
  };
  TInsertRunsDlg runs(TableParametric);
  check(runs);
  TSortForm sort(QStringLiteral("Sort x in Table 1"), 5);
  check(sort);
}

// A table's name is shown on its tab as typed: an "&" is not taken for the mark of a shortcut letter
// (which would show "Tab_1 & x" as "Tab_1 _x", the blank underlined).
TEST_F(ParametricWindow, ATabShowsAnAmpersandOfItsName) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 2));
  TTableWindow* window = TableWindow(TableParametric, false);
  AnswerDialogs([](QDialog& d) {
    dynamic_cast<TTabInfoDlg&>(d).TitleEdit()->setText("Tab_1 & x");
    return static_cast<int>(TTabInfoDlg::ResultOk);
  });
  window->TabInformation(0);
  ASSERT_EQ(TableForm(TableParametric)->Tabs, (std::vector<std::string>{"Tab_1 & x"}));
  // "&&" is how a tab writes one "&" (the text shown is "Tab_1 & x").
  EXPECT_EQ(window->TabBar()->tabText(0), "Tab_1 && x");
}

TEST_F(ParametricWindow, TabInformationRenamesMovesDuplicatesAndDeletes) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 4));
  ASSERT_TRUE(Type(1, 0, "3"));
  ASSERT_NO_FATAL_FAILURE(MakeTable({"y"}, 2));
  TTableWindow* window = TableWindow(TableParametric, false);
  const TTableForm* form = TableForm(TableParametric);
  ASSERT_EQ(form->Tabs, (std::vector<std::string>{"Table 1", "Table 2"}));

  // OK: the first table gets a new title and description and moves to position 2.
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TTabInfoDlg&>(d);
    EXPECT_EQ(dialog.windowTitle(), "Information for Parametric Table 1");
    EXPECT_EQ(dialog.TitleEdit()->text(), "Table 1");
    EXPECT_TRUE(dialog.Position()->isEnabled());
    EXPECT_EQ(dialog.Position()->maximum(), 2);
    dialog.TitleEdit()->setText("Pump");
    dialog.Description()->setPlainText("first runs");
    dialog.Position()->setValue(2);
    return static_cast<int>(TTabInfoDlg::ResultOk);
  });
  window->TabInformation(0);
  ASSERT_EQ(form->Tabs, (std::vector<std::string>{"Table 2", "Pump"}));
  EXPECT_EQ(window->TabBar()->tabText(1), "Pump");
  EXPECT_EQ(form->Record(2)->Description, "first runs");
  EXPECT_EQ(form->CurrentTable, 2);
  EXPECT_EQ(Cell(TableParametric, 2, 1), 3.0L);

  // Duplicate: a third table with the cells and " (copy)".
  AnswerDialogs([](QDialog&) { return static_cast<int>(TTabInfoDlg::ResultDuplicate); });
  window->TabInformation(1);
  ASSERT_EQ(form->Tabs, (std::vector<std::string>{"Table 2", "Pump", "Pump (copy)"}));
  EXPECT_EQ(window->TabBar()->count(), 3);
  EXPECT_EQ(Cell(TableParametric, 2, 1), 3.0L);

  // Delete each table: the window goes with the last one.
  for (int left = 2; left >= 0; --left) {
    AnswerDialogs([](QDialog&) { return static_cast<int>(TTabInfoDlg::ResultDelete); });
    window->TabInformation(0);
    EXPECT_EQ(TableCount(TableParametric), left);
    EXPECT_EQ(window->TabBar()->count(), left);
  }
  EXPECT_EQ(TableForm(TableParametric), nullptr);
  EXPECT_FALSE(window->Shown());
  EXPECT_EQ(window->Model()->rowCount(), 0);
}

// The tab colour of a table: chosen in the Tab Information dialog's colour box (the title's background
// follows), stored with the table on OK, drawn on its tab; Cancel of the colour dialog keeps it, and a
// copy of the table takes it.
TEST_F(ParametricWindow, TabInformationColoursTheTab) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 3));
  ASSERT_NO_FATAL_FAILURE(MakeTable({"y"}, 2));
  TTableWindow* window = TableWindow(TableParametric, false);
  const TTableForm* form = TableForm(TableParametric);
  QTabBar* tabs = window->TabBar();
  const auto share = [&](int index, const QColor& colour) {
    const QImage picture = tabs->grab().toImage();
    const QRect r = tabs->tabRect(index).adjusted(3, 3, -3, -3);
    int hits = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x, ++all)
        if (picture.pixelColor(x * picture.width() / tabs->width(), y * picture.height() / tabs->height()).rgb() == colour.rgb()) ++hits;
    return all == 0 ? 0.0 : static_cast<double>(hits) / all;
  };
  struct TCase {
    int tab;
    QColor chosen;
    bool accept;
    std::int32_t stored;
  };
  const QColor yellow(255, 255, 0), navy(0, 0, 128);
  for (const TCase& c : {TCase{0, yellow, true, 0x00FFFF}, TCase{1, navy, true, 0x800000}, TCase{0, navy, false, 0x00FFFF}}) {
    SCOPED_TRACE(c.tab);
    AnswerDialogs([&](QDialog& d) {
      if (auto* colours = qobject_cast<QColorDialog*>(&d)) {
        colours->setCurrentColor(c.chosen);
        return static_cast<int>(c.accept ? QDialog::Accepted : QDialog::Rejected);
      }
      auto& dialog = dynamic_cast<TTabInfoDlg&>(d);
      EXPECT_EQ(dialog.PrintDescription()->text(), "Print Description when printing table");
      dialog.show();
      EXPECT_FALSE(dialog.SaveButton()->isVisible());
      dialog.hide();
      dialog.FillColorBox()->click();
      const std::int32_t shown = c.accept ? window_kit::TabColorValue(c.chosen) : c.stored;
      EXPECT_EQ(dialog.TabColor(), shown);
      EXPECT_EQ(dialog.TitleEdit()->palette().color(QPalette::Base).rgb(),
                window_kit::TabColorOf(shown, dialog.palette()).rgb());
      return static_cast<int>(TTabInfoDlg::ResultOk);
    });
    window->TabInformation(c.tab);
    EXPECT_EQ(form->Record(c.tab + 1)->TabColor, c.stored);
    EXPECT_GT(share(c.tab, window_kit::TabColorOf(c.stored, tabs->palette())), 0.5);
  }
  EXPECT_LT(share(1, yellow), 0.1);
  AnswerDialogs([](QDialog&) { return static_cast<int>(TTabInfoDlg::ResultDuplicate); });
  window->TabInformation(1);
  ASSERT_EQ(TableCount(TableParametric), 3);
  EXPECT_EQ(form->Record(3)->TabColor, 0x800000);
  EXPECT_GT(share(2, navy), 0.5);
}

// The grid of a solved 20-run table as drawn: entered and calculated cells in their colours.
TEST_F(ParametricWindow, SolvedTwentyRunTableIsDrawnInTheCellColours) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 20));
  for (int run = 1; run <= 20; ++run) ASSERT_TRUE(Type(run - 1, 0, QString::number(run * 111)));
  Preferences.SetWord(128 + 2 * 4, 1);  // entered: blue
  Preferences.SetWord(128 + 2 * 5, 2);  // calculated: red
  AnswerDialogs([](QDialog& d) {
    d.accept();
    return d.result();
  });
  ASSERT_TRUE(Trigger("Calculate.SolveTable"));
  ASSERT_EQ(Cell(TableParametric, 20, 2), 2.0L * 2220 + 1);
  TTableWindow* window = TableWindow(TableParametric, false);
  area_->show();
  window->BringToFront();
  window->Frame()->resize(420, 680);
  QApplication::processEvents();
  const QImage image = window->Grid()->viewport()->grab().toImage();
  const auto colourIn = [&image](const QRect& cell, const QColor& colour) {
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  QTableView* grid = window->Grid();
  for (int row : {0, 9, 19}) {
    SCOPED_TRACE(row);
    const QRect entered = grid->visualRect(window->Model()->index(row, 0));
    const QRect calculated = grid->visualRect(window->Model()->index(row, 1));
    if (!image.rect().contains(calculated)) continue;  // below the visible rows
    EXPECT_TRUE(colourIn(entered, QColor(0, 0, 255)));
    EXPECT_FALSE(colourIn(entered, QColor(255, 0, 0)));
    EXPECT_TRUE(colourIn(calculated, CellTextColor(false)));
    EXPECT_FALSE(colourIn(calculated, QColor(0, 0, 255)));
  }
  EXPECT_TRUE(image.rect().contains(grid->visualRect(window->Model()->index(9, 1))));
}

TEST_F(ParametricWindow, SortAndFormatTableColumnFromTheColumnHeader) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 5));
  const char* xs[] = {"3", "1", "5", "2", "4"};
  for (int run = 1; run <= 5; ++run) ASSERT_TRUE(Type(run - 1, 0, xs[run - 1]));
  AnswerDialogs([](QDialog& d) { d.accept(); return d.result(); });
  ASSERT_TRUE(Trigger("Calculate.SolveTable"));
  TTableWindow* window = TableWindow(TableParametric, false);

  // Sort by x, descending, every column along: each run keeps its y.
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TSortForm&>(d);
    EXPECT_EQ(dialog.windowTitle(), "Sort x in Table 1");
    EXPECT_EQ(dialog.Bottom()->value(), 5);
    dialog.Descending()->setChecked(true);
    dialog.AllColumns()->setChecked(true);
    dialog.accept();
    return dialog.result();
  });
  window->SortColumn(1);
  for (int run = 1; run <= 5; ++run) {
    EXPECT_EQ(Cell(TableParametric, run, 1), 6 - run);
    EXPECT_EQ(Cell(TableParametric, run, 2), 2.0L * (6 - run) + 1);
  }

  // Format y: fixed with 2 digits, yellow, units; the variable takes the format and units; then moved
  // to column 1.
  window->Grid()->clearSelection();
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TFormatTableDlg&>(d);
    EXPECT_EQ(dialog.windowTitle(), "Format Parametric Table Column 2");
    EXPECT_FALSE(dialog.Title()->isEnabled());
    dialog.Style()->setCurrentIndex(TFormatTableDlg::EntryOfStyle(StyleFixed));
    dialog.Digits()->setValue(2);
    dialog.Color()->setCurrentIndex(3);
    dialog.Units()->setText("kPa");
    dialog.Position()->setValue(1);
    dialog.accept();
    return dialog.result();
  });
  window->FormatColumn(2);
  TTableItemModel* model = window->Model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "y\n[kPa]");
  EXPECT_EQ(Shown(TableParametric, 0, 0), "11.00");
  EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  const TVariableInfo* y = nullptr;
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
    if (MainModule->Variable(k)->Name == "y") y = MainModule->Variable(k);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Format, (TNumberFormat{StyleFixed, 2}));
  EXPECT_EQ(y->Units, "kPa");
  // Undo gives the table before the format back (the column order too).
  window->UndoLast();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "x");
}

TEST_F(ParametricWindow, AlterValuesFromTheWindowAndFromTheMenu) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 12));
  TTableWindow* window = TableWindow(TableParametric, false);
  TTableItemModel* model = window->Model();
  QTableView* grid = window->Grid();

  // Rows 4 to 8 of x selected: the dialog proposes them; a text that is not a number is refused with the
  // dialog kept open and nothing changed; then a linear series.
  grid->selectionModel()->select(QItemSelection(model->index(3, 0), model->index(7, 0)),
                                 QItemSelectionModel::ClearAndSelect);
  std::int32_t col = 0;
  ASSERT_TRUE(window->AlterableSelection(col));
  EXPECT_EQ(col, 1);
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TTableChgDlg&>(d);
    EXPECT_EQ(dialog.windowTitle(), "x:  Column 1");
    EXPECT_EQ(dialog.FirstRow()->value(), 4);
    EXPECT_EQ(dialog.LastRow()->value(), 8);
    dialog.FirstValue()->setText("1O");
    dialog.Second()->setText("5");
    dialog.Mode()->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);  // refused: still open
    EXPECT_EQ(TableForm(TableParametric)->FirstColumn->Cell(4), NoValue);
    dialog.FirstValue()->setText("10");
    dialog.accept();
    return dialog.result();
  });
  window->AlterValues(1);
  const Extended series[] = {10, 15, 20, 25, 30};
  for (std::int32_t row = 4; row <= 8; ++row) EXPECT_EQ(Cell(TableParametric, row, 1), series[row - 4]) << row;
  EXPECT_EQ(Cell(TableParametric, 3, 1), NoValue);
  EXPECT_EQ(Cell(TableParametric, 9, 1), NoValue);
  // the table window's Undo gives the column back
  window->UndoLast();
  EXPECT_EQ(Cell(TableParametric, 4, 1), NoValue);

  // A pattern over every row (a single selected row stands for all), remembered in the column and
  // shown again the next time.
  grid->selectionModel()->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TTableChgDlg&>(d);
    EXPECT_EQ(dialog.FirstRow()->value(), 1);
    EXPECT_EQ(dialog.LastRow()->value(), 12);
    dialog.Mode()->setCurrentIndex(0);
    dialog.FirstValue()->setText("0");
    dialog.Second()->setText("4");
    dialog.PatternBox()->setChecked(true);
    dialog.PatternKind()->setCurrentIndex(0);
    dialog.PatternRows()->setValue(5);
    dialog.accept();
    return dialog.result();
  });
  window->AlterValues(1);
  const Extended repeated[] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1};
  for (std::int32_t row = 1; row <= 12; ++row) EXPECT_EQ(Cell(TableParametric, row, 1), repeated[row - 1]) << row;
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TTableChgDlg&>(d);
    EXPECT_TRUE(dialog.PatternBox()->isChecked());
    EXPECT_EQ(dialog.PatternRows()->value(), 5);
    EXPECT_EQ(dialog.FirstValue()->text(), "0");
    EXPECT_EQ(dialog.Second()->text(), "4");
    dialog.reject();
    return dialog.result();
  });
  window->AlterValues(1);

  // The menu's dialog: Apply fills, Cancel gives the table back as it was when the dialog opened.
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TAlterValuesDlg&>(d);
    EXPECT_EQ(dialog.windowTitle(), "Alter Parametric Table Values");
    EXPECT_EQ(dialog.Columns()->count(), 2);
    EXPECT_EQ(dialog.FirstValue()->text(), "0");  // the first row of the chosen column
    dialog.FirstRunBox()->setValue(1);
    dialog.LastRunBox()->setValue(5);
    dialog.Mode()->setCurrentIndex(2);
    dialog.FirstValue()->setText("1");
    dialog.Second()->setText("2");
    EXPECT_TRUE(dialog.FillTable());
    EXPECT_EQ(TableForm(TableParametric)->FirstColumn->Cell(5), 16);
    dialog.reject();
    return dialog.result();
  });
  ASSERT_TRUE(Trigger("Tables.AlterValues"));
  for (std::int32_t row = 1; row <= 12; ++row) EXPECT_EQ(Cell(TableParametric, row, 1), repeated[row - 1]) << row;
  // and OK keeps the series
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TAlterValuesDlg&>(d);
    dialog.FirstRunBox()->setValue(1);
    dialog.LastRunBox()->setValue(11);
    dialog.Mode()->setCurrentIndex(0);
    dialog.FirstValue()->setText("0");
    dialog.Second()->setText("10");
    dialog.accept();
    return dialog.result();
  });
  ASSERT_TRUE(Trigger("Tables.AlterValues"));
  for (std::int32_t row = 1; row <= 11; ++row) EXPECT_EQ(Cell(TableParametric, row, 1), row - 1) << row;
}

// Tables > Alter Values records the ALTERVAL line of each fill the table keeps (Apply and OK; Cancel
// gives the table back and records nothing), and the recorded lines fill the table again when played.
TEST_F(ParametricWindow, AlterValuesFromTheMenuRecordsTheFillsTheTableKeeps) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 6));
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  const auto fill = [this](bool keep) {
    AnswerDialogs([keep](QDialog& d) {
      auto& dialog = dynamic_cast<TAlterValuesDlg&>(d);
      dialog.FirstRunBox()->setValue(2);
      dialog.LastRunBox()->setValue(4);
      dialog.Mode()->setCurrentIndex(1);
      dialog.FirstValue()->setText("3");
      dialog.Second()->setText("2");
      EXPECT_TRUE(dialog.FillTable());  // Apply
      dialog.FirstRunBox()->setValue(5);
      dialog.LastRunBox()->setValue(6);
      dialog.Mode()->setCurrentIndex(0);
      dialog.FirstValue()->setText("10");
      dialog.Second()->setText("20");
      if (keep)
        dialog.accept();
      else
        dialog.reject();
      return dialog.result();
    });
    return Trigger("Tables.AlterValues");
  };
  ASSERT_TRUE(fill(false));
  EXPECT_TRUE(recorder.Lines.empty());
  ASSERT_TRUE(fill(true));
  const std::vector<std::string> recorded = recorder.Lines;
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0], "AlterValues  'Table 1'  x  Rows=2..4  First=3 Inc=2");
  EXPECT_EQ(recorded[1], "AlterValues  'Table 1'  x  Rows=5..6  First=10 Last=20");
  const Extended filled[] = {NoValue, 3, 5, 7, 10, 20};
  for (std::int32_t row = 1; row <= 6; ++row) EXPECT_EQ(Cell(TableParametric, row, 1), filled[row - 1]) << row;
  RecordingMacro = false;
  SetMacroRecorder(nullptr);
}

TEST_F(ParametricWindow, InsertDeleteRunsVariablesAndTablesFromTheTablesMenu) {
  Equations("y = 2*x + 1\nz = x + y");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 10));
  for (int run = 1; run <= 10; ++run) ASSERT_TRUE(Type(run - 1, 0, QString::number(run)));
  TTableItemModel* model = ModelOf(TableParametric);

  // Two runs after run 4: 12 runs, 5 and 6 empty calculated cells, 7..12 the old 5..10.
  const auto runs = [this](bool insert, int position, int after, int count) {
    AnswerDialogs([=](QDialog& d) {
      auto& dialog = dynamic_cast<TInsertRunsDlg&>(d);
      EXPECT_EQ(dialog.windowTitle(), "Insert or Delete Parametric Table Runs");
      (insert ? dialog.InsertButton() : dialog.DeleteButton())->setChecked(true);
      (position == 0 ? dialog.AtTop() : position == 1 ? dialog.AtBottom() : dialog.AfterRow())->setChecked(true);
      dialog.AfterRowEdit()->setValue(after);
      dialog.RowsEdit()->setValue(count);
      dialog.accept();
      return dialog.result();
    });
    return Trigger("Tables.InsertDeleteRuns");
  };
  ASSERT_TRUE(runs(true, 2, 4, 2));
  ASSERT_EQ(model->rowCount(), 12);
  EXPECT_EQ(Cell(TableParametric, 4, 1), 4);
  EXPECT_EQ(Cell(TableParametric, 5, 1), NoValue);
  EXPECT_EQ(FindColumn(TableForm(TableParametric)->FirstColumn, 1)->Status[5], 0);
  EXPECT_EQ(Cell(TableParametric, 7, 1), 5);
  EXPECT_EQ(Cell(TableParametric, 12, 1), 10);
  EXPECT_EQ(LastRun, 12);
  // deleting them again; then five from the bottom of what is left
  ASSERT_TRUE(runs(false, 2, 4, 2));
  EXPECT_EQ(Cell(TableParametric, 5, 1), 5);
  ASSERT_TRUE(runs(false, 1, 0, 5));
  EXPECT_EQ(model->rowCount(), 5);
  EXPECT_EQ(Cell(TableParametric, 5, 1), 5);
  // deleting more runs than there are asks message 416; Cancel keeps the table
  headless_->boxes.clear();
  headless_->scriptedAnswers.push_back(MrCancel);
  ASSERT_TRUE(runs(false, 1, 0, 9));
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_NE(headless_->boxes.back().text.find("delete the table"), std::string::npos);
  EXPECT_EQ(model->rowCount(), 5);

  // Insert/Delete Variables: z added between x and y; the values of x and y stay.
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TNewTableDlg&>(d);
    EXPECT_EQ(dialog.windowTitle(), "Insert/Delete Variables");
    EXPECT_EQ(dialog.TableList()->count(), 2);
    dialog.TableList()->clearSelection();
    dialog.TableList()->item(1)->setSelected(true);  // y out
    dialog.Exclude();
    ChooseVariables(dialog, {"z", "y"});
    dialog.accept();
    return dialog.result();
  });
  ASSERT_TRUE(Trigger("Tables.InsertDeleteVars"));
  ASSERT_EQ(model->columnCount(), 3);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "z");
  EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "y");
  EXPECT_EQ(Cell(TableParametric, 3, 1), 3);

  // Delete tables 2 and 4 of five: 1, 3 and 5 remain with table 1 current.
  for (int i = 2; i <= 5; ++i) ASSERT_NO_FATAL_FAILURE(MakeTable({"x"}, 2));
  ASSERT_EQ(TableCount(TableParametric), 5);
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TDeleteTableDlg&>(d);
    EXPECT_EQ(dialog.TableList()->item(0)->text(), "1. Table 1");
    dialog.TableList()->clearSelection();
    dialog.TableList()->item(1)->setSelected(true);
    dialog.TableList()->item(3)->setSelected(true);
    EXPECT_EQ(dialog.windowTitle(), "Delete 2 Parametric tables");
    dialog.DeleteSelected();
    return dialog.result();
  });
  ASSERT_TRUE(Trigger("Tables.DeleteParametric"));
  EXPECT_EQ(TableForm(TableParametric)->Tabs, (std::vector<std::string>{"Table 1", "Table 3", "Table 5"}));
  EXPECT_EQ(TableForm(TableParametric)->CurrentTable, 1);
}

TEST_F(ParametricWindow, StoredParFileIsRetrievedAsANewTable) {
  Equations("y = 2*x + 1");
  ASSERT_NO_FATAL_FAILURE(MakeTable({"x", "y"}, 3));
  for (int run = 1; run <= 3; ++run) ASSERT_TRUE(Type(run - 1, 0, QString::number(run * 1.5)));
  const std::string path = ::testing::TempDir() + "stored_table.par";
  std::filesystem::remove(path);
  files_->Answers.push_back(path);
  ASSERT_TRUE(Trigger("Tables.StoreParametric"));
  ASSERT_EQ(files_->Requests.back().Title, "Store Parametric Table in File");
  EXPECT_EQ(files_->Requests.back().InitialName, "Table 1.par");
  ASSERT_TRUE(std::filesystem::exists(path));

  files_->Answers.push_back(path);
  ASSERT_TRUE(Trigger("Tables.RetrieveParametric"));
  ASSERT_EQ(TableCount(TableParametric), 2);
  for (int run = 1; run <= 3; ++run) EXPECT_EQ(Cell(TableParametric, run, 1), run * 1.5L) << run;
  // the retrieved table is named by its file: no two tabs share a name, and retrieving it again replaces it
  EXPECT_EQ(TableForm(TableParametric)->Tabs, (std::vector<std::string>{"Table 1", "stored_table"}));
  files_->Answers.push_back(path);
  ASSERT_TRUE(Trigger("Tables.RetrieveParametric"));
  EXPECT_EQ(TableForm(TableParametric)->Tabs, (std::vector<std::string>{"Table 1", "stored_table"}));

  // A file whose version text holds a letter: message 370 names its place, nothing changes.
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bytes[2] = 'x';
  const std::string bad = ::testing::TempDir() + "bad_version.par";
  std::ofstream(bad, std::ios::binary) << bytes;
  headless_->boxes.clear();
  files_->Answers.push_back(bad);
  Trigger("Tables.RetrieveParametric");
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_NE(headless_->boxes.back().text.find("position 2"), std::string::npos) << headless_->boxes.back().text;
  EXPECT_EQ(TableCount(TableParametric), 2);
}

class LookupWindow : public TableWindowsTest {};

TEST_F(LookupWindow, NewLookupTableTypedSavedAsCsvAndOpenedBackEqual) {
  // A title that names an existing table keeps the dialog open with message 641.
  AnswerDialogs([](QDialog& d) {
    auto& dialog = dynamic_cast<TNewLookupDlg&>(d);
    EXPECT_EQ(dialog.Title()->text(), "Lookup 1");
    dialog.Title()->setText("Steel");
    dialog.Columns()->setValue(3);
    dialog.Rows()->setValue(4);
    dialog.accept();
    return dialog.result();
  });
  Trigger("Tables.NewLookup");
  TTableForm* form = TableForm(TableLookup);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Tabs, std::vector<std::string>{"Steel"});
  TTableItemModel* model = ModelOf(TableLookup);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->rowCount(), 4);
  ASSERT_EQ(model->columnCount(), 3);
  EXPECT_EQ(model->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "Row 3");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      ASSERT_TRUE(model->setData(model->index(r, c), QString::number(r * 3 + c + 0.25), Qt::EditRole));

  bool refused = false;
  AnswerDialogs([&refused](QDialog& d) {
    auto& dialog = dynamic_cast<TNewLookupDlg&>(d);
    dialog.Title()->setText(" steel ");
    dialog.accept();
    refused = dialog.result() != QDialog::Accepted && dialog.isVisible() == false;
    dialog.reject();
    return dialog.result();
  });
  const std::size_t boxes = headless_->boxes.size();
  Trigger("Tables.NewLookup");
  EXPECT_TRUE(refused);
  ASSERT_EQ(headless_->boxes.size(), boxes + 1);
  EXPECT_NE(headless_->boxes.back().text.find("duplicates an existing Lookup Table name"), std::string::npos);
  EXPECT_EQ(TableCount(TableLookup), 1);

  const std::string path = ::testing::TempDir() + "steel_copy.csv";
  std::filesystem::remove(path);
  files_->Answers.push_back(path);
  ASSERT_TRUE(Trigger("Tables.SaveLookup"));
  ASSERT_TRUE(std::filesystem::exists(path));
  files_->Answers.push_back(path);
  ASSERT_TRUE(Trigger("Tables.OpenLookup"));
  ASSERT_EQ(form->Tabs, (std::vector<std::string>{"Steel", "steel_copy"}));
  EXPECT_EQ(TableWindow(TableLookup, false)->TabBar()->count(), 2);
  ASSERT_EQ(model->rowCount(), 4);
  ASSERT_EQ(model->columnCount(), 3);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Cell(TableLookup, r, c), (r - 1) * 3 + c - 1 + 0.25L) << r << "," << c;
}

}  // namespace
}  // namespace qor::table_windows

namespace qor::table_windows {
namespace {

class ArraysWindow : public TableWindowsTest {
 protected:
  void SolveText(const std::string& text) {
    Equations(text);
    test_support::SetProgramSilent(true);
    CompileAndSolve(false, commands::ProgramRunMode());
    test_support::SetProgramSilent(false);
    ASSERT_LE(ErrorNumber, 0);
    SyncTableWindows();
  }
};

TEST_F(ArraysWindow, ShowsTheArraysAfterEverySolve) {
  ASSERT_NO_FATAL_FAILURE(SolveText("$Arrays On\nx[1] = 1\nx[2] = 4\ny[1] = 7"));
  TTableWindow* window = TableWindow(TableArrays, false);
  ASSERT_NE(window, nullptr);
  TTableItemModel* model = window->Model();
  ASSERT_EQ(model->columnCount(), 2);
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "x[i]");
  EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "[2]");
  EXPECT_EQ(Shown(TableArrays, 1, 0), "4");
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

  // The next solve rebuilds it.
  ASSERT_NO_FATAL_FAILURE(SolveText("$Arrays On\nx[1] = 1\nx[2] = 5\nx[3] = 9"));
  ASSERT_EQ(model->columnCount(), 1);
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(Shown(TableArrays, 1, 0), "5");
  EXPECT_EQ(Shown(TableArrays, 2, 0), "9");
}

}  // namespace
}  // namespace qor::table_windows
