// What the settings dialogs change in the windows that are already open, driven through the program's
// own window and its Options commands with real clicks: the Sum-row option adds and removes the open
// Parametric table's Sum row, the Arrays-window option closes the Arrays table, the spin buttons of the
// plot size and tab width step the sizes, the screen and printer fonts and the plot defaults reach the
// Equations window, the print job and new plots, and OK of Variable Information closes the Solution and
// Residuals windows and builds the Arrays table again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/settings_changes.h"
#include "core/error_state.h"
#include "core/file_dialogs.h"
#include "core/variable_lookup.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/plot_records.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "printing/printer_device.h"
#include "results/solution_form.h"
#include "settings_dialogs/preferences_dialog.h"
#include "settings_dialogs/variable_info_dialog.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "table_windows/table_item_model.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"
#include "window_kit/print_job.h"

namespace qor {
namespace {

namespace prefs = commands::prefs;
using settings_dialogs::TPreferencesDlg;
using settings_dialogs::TVarInfoDlg;

class PreferencesEffects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    saved_ = Preferences;
    window_ = std::make_unique<shell::TQOR_D>();
    window_->Equations()->Show();
  }
  void TearDown() override {
    shell::SetModalRunner(nullptr);
    window_.reset();
    Preferences = saved_;
    PlotList.clear();
    PlotCount = 0;
  }
  void Solve(const std::string& text) {
    window_->Equations()->Memo()->SetText(text);
    window_->RunCommand("Calculate.Solve");
  }
  // Runs an Options command whose dialog the step fills in with clicks; the dialog's result is returned.
  template <class TDialog>
  void RunDialog(const char* command, std::function<void(TDialog&)> step) {
    std::vector<shell::TStep> steps{[step](QDialog& d) {
      auto* dialog = dynamic_cast<TDialog*>(&d);
      EXPECT_NE(dialog, nullptr) << d.windowTitle().toStdString();
      // shown and laid out, as the user sees it
      d.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
      if (dialog != nullptr) step(*dialog);
      d.hide();
      return d.result();
    }};
    int shown = 0;
    shell::RunScriptedDialogs(steps, &shown);
    window_->RunCommand(command);
    shell::SetModalRunner(nullptr);
    EXPECT_EQ(shown, 1) << command;
  }
  static void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    // A check box is clicked on its box (its label may end well before the middle of a wide box).
    const QPoint at = qobject_cast<QCheckBox*>(button) != nullptr ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
  }
  platform::HeadlessState* headless_ = nullptr;
  TPreferences saved_;
  std::unique_ptr<shell::TQOR_D> window_;
};

TEST_F(PreferencesEffects, SumRowAndArraysWindowOptionsChangeTheOpenTables) {
  Preferences.SetByte(TPreferences::OffTableSumRow, 0);
  Preferences.SetByte(TPreferences::OffUseArraysWindow, 1);
  Solve("x[1] = 2\r\nx[2] = x[1] + 3\r\ny = 5\r\n");
  ASSERT_EQ(ErrorNumber, 0);
  ParametricColumnVars[0] = static_cast<std::int16_t>(1);
  TTableForm* parametric = NewTable(TableParametric, 3, 1);
  ASSERT_NE(parametric, nullptr);
  parametric->MultipleTableRefresh();
  for (std::int32_t row = 1; row <= 3; ++row) parametric->SetmyCell(1, 0, row, row, 1, 1);
  table_windows::SyncTableWindows();
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric);
  table_windows::TTableWindow* arrays = table_windows::TableWindow(TableArrays);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(arrays, nullptr);
  arrays->Show();
  EXPECT_EQ(table->Model()->rowCount(), 3);

  // On: the open table gets its Sum row at once, with the column's sum in it.
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    Click(d.TableSumRowB);
    Click(d.OKBtn);
  });
  EXPECT_EQ(Preferences.Byte(TPreferences::OffTableSumRow), 1);
  ASSERT_EQ(table->Model()->rowCount(), 4);
  EXPECT_EQ(table->Model()->headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), "Sum");
  EXPECT_EQ(table->Model()->data(table->Model()->index(3, 0), Qt::DisplayRole).toString().trimmed(), "6");

  // Off again, and the Arrays window option off: the Sum row goes, the Arrays table is released and its
  // window hidden.
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    Click(d.TableSumRowB);
    Click(d.UseArrayWindowB);
    EXPECT_FALSE(d.UseArrayWindowB->isChecked());
    Click(d.OKBtn);
  });
  EXPECT_FALSE(Preferences.UseArraysWindow());
  EXPECT_EQ(table->Model()->rowCount(), 3);
  EXPECT_EQ(TableForm(TableArrays), nullptr);
  EXPECT_FALSE(arrays->Shown());

  // On again over the current solution: the arrays are in the Arrays table at once.
  ASSERT_TRUE(SolutionCurrent);
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    Click(d.UseArrayWindowB);
    Click(d.OKBtn);
  });
  ASSERT_NE(TableForm(TableArrays), nullptr);
  EXPECT_EQ(TableForm(TableArrays)->FirstColumn->Header, "x[i]");

  // Cancel changes no table.
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    Click(d.TableSumRowB);
    Click(d.CancelBtn);
  });
  EXPECT_EQ(table->Model()->rowCount(), 3);
  DisposeAllTableWindows();
}

TEST_F(PreferencesEffects, AnOkThatChangesNothingLeavesTheProblemUnchanged) {
  Solve("x = 2\r\n");
  ASSERT_EQ(ErrorNumber, 0);
  ProblemUnchanged = true;
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) { Click(d.OKBtn); });
  EXPECT_TRUE(ProblemUnchanged);
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    Click(d.TableSumRowB);
    Click(d.OKBtn);
  });
  EXPECT_FALSE(ProblemUnchanged);
  ProblemUnchanged = true;
}

TEST_F(PreferencesEffects, SpinButtonsStepThePlotSizeAndTheTabWidth) {
  UnitSettings.UnitSystem = 1;  // inches
  Preferences.SetWord(prefs::PlotWidth, 252);
  Preferences.SetWord(prefs::PlotHeight, 50);
  Preferences.SetWord(prefs::TabWidth, 0);
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    d.PixelsPerInch = 96;
    // Shown again at the dialog's resolution, as opening does.
    d.PWidth->setText(QString::fromStdString(commands::PlotSizeText(252, 96, false)));
    ASSERT_EQ(d.PWidth->text(), "3.00");
    // Width: one pixel a click (the text shows it in inches with 2 decimals).
    Click(d.SpinWidthUp);
    Click(d.SpinWidthUp);
    EXPECT_EQ(d.PWidth->text(), QString::fromStdString(commands::PlotSizeText(254, 96, false)));
    // Height: never below 50 pixels.
    d.PHeight->setText(QString::fromStdString(commands::PlotSizeText(50, 96, false)));
    Click(d.SpinHeightDown);
    EXPECT_EQ(d.PHeight->text(), QString::fromStdString(commands::PlotSizeText(50, 96, false)));
    // Tab width: the shown value rounded to tenths, then 0.1 up; down never below 0.1.
    d.TabWidthEdit->setText("0.23");
    Click(d.TabWidthSpinUp);
    EXPECT_EQ(d.TabWidthEdit->text(), "0.30");
    d.TabWidthEdit->setText("0.12");
    Click(d.TabWidthSpinDown);
    EXPECT_EQ(d.TabWidthEdit->text(), "0.10");
    Click(d.TabWidthSpinDown);
    EXPECT_EQ(d.TabWidthEdit->text(), "0.10");
    Click(d.OKBtn);
  });
  EXPECT_EQ(Preferences.Word(prefs::PlotWidth), 254);  // the exact pixels the buttons set
  EXPECT_EQ(Preferences.Word(prefs::PlotHeight), 50);
  EXPECT_EQ(Preferences.Word(prefs::TabWidth), 960);  // 0.1 in at 96 pixels per inch, in hundredths
  UnitSettings = TUnitSettings{};
}

TEST(PreferencesSpinSteps, LimitsAndRefusals) {
  struct TCase {
    int Pixels, Direction;
    bool Height;
    int Expected;
  };
  for (const TCase& c : {TCase{300, 1, false, 301}, TCase{1, -1, false, 1}, TCase{51, -1, true, 50}, TCase{50, -1, true, 50},
                         TCase{32000, 1, false, 32000}, TCase{32000, 1, true, 32000}, TCase{2, -1, false, 1}})
    EXPECT_EQ(commands::SpunPlotSize(c.Pixels, c.Direction, c.Height), c.Expected) << c.Pixels << " " << c.Direction;
  std::string text = "kept";
  EXPECT_FALSE(commands::SpunTabWidth("abc", 1, text));
  EXPECT_EQ(text, "kept");
  ASSERT_TRUE(commands::SpunTabWidth("1.96", 1, text));
  EXPECT_EQ(text, "2.10");
  ASSERT_TRUE(commands::SpunTabWidth("0.04", -1, text));
  EXPECT_EQ(text, "0.10");
}

TEST_F(PreferencesEffects, FontsAndPlotDefaultsReachTheWindows) {
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    d.SFontBox->setCurrentIndex(3);   // Courier New
    d.SizeSBox->setCurrentIndex(5);   // 18
    d.PFontBox->setCurrentIndex(2);   // Times New Roman
    d.SizePBox->setCurrentIndex(5);
    d.PSpacingBox->setCurrentIndex(2);
    d.PlotFontBox->setCurrentIndex(2);
    d.SpinSize->setValue(14);
    d.PWidth->setText(QString::fromStdString(commands::PlotSizeText(310, d.PixelsPerInch, true)));
    d.PHeight->setText(QString::fromStdString(commands::PlotSizeText(210, d.PixelsPerInch, true)));
    d.BorderThick->setChecked(true);
    Click(d.OKBtn);
  });
  // The Equations window takes the screen font at once.
  const QFont font = window_->Equations()->Memo()->font();
  EXPECT_EQ(font.family(), "Courier New");
  EXPECT_EQ(font.pointSize(), 18);

  // A print job starts from the printer font, size and spacing.
  QPrinter printer(QPrinter::HighResolution);
  printing::TPrinterDevice device(printer);
  EXPECT_EQ(device.FontFace, "Times New Roman");
  results::TPrintJob job(device);
  EXPECT_EQ(job.PrinterFontSize, 5);
  EXPECT_EQ(job.PrintLineSpacing, 2);

  // A new plot takes the size, the label fonts and the border of the preferences.
  TPlotRecord& plot = CreatePlotRecord();
  const int w = plot.Settings.Frame.Right - plot.Settings.Frame.Left;
  const int h = plot.Settings.Frame.Bottom - plot.Settings.Frame.Top;
  EXPECT_EQ(w, Preferences.Word(prefs::PlotWidth));
  EXPECT_EQ(h, Preferences.Word(prefs::PlotHeight));
  EXPECT_NEAR(w, 310, 1);
  EXPECT_NEAR(h, 210, 1);
  EXPECT_EQ(plot.Settings.LabelFont[1], 2);
  EXPECT_EQ(plot.Settings.LabelSize[1], 14);
  EXPECT_EQ(plot.Settings.ThickBorder, 1);
}

// General > Font and Size reach the Solution window and the table windows as well as the editor, and
// the Bold style of calculated table values shows in the table's calculated cells only.
TEST_F(PreferencesEffects, TheScreenFontAndTableStylesReachTheSolutionAndTableWindows) {
  Solve("x = 2\r\ny = x + 3\r\n");
  ASSERT_EQ(ErrorNumber, 0);
  ParametricColumnVars[0] = static_cast<std::int16_t>(LookupVariable(*MainModule, "x"));
  ParametricColumnVars[1] = static_cast<std::int16_t>(LookupVariable(*MainModule, "y"));
  TTableForm* parametric = NewTable(TableParametric, 2, 2);
  ASSERT_NE(parametric, nullptr);
  parametric->MultipleTableRefresh();
  parametric->SetmyCell(1, 0, 2, 1, 1, 1);  // x entered in run 1
  parametric->SetmyCell(1, 0, 5, 1, 2, 0);  // y calculated in run 1
  table_windows::SyncTableWindows();
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric);
  ASSERT_NE(table, nullptr);
  auto* solution = window_->findChild<results::TSolutionForm*>();
  ASSERT_NE(solution, nullptr);
  const int lineHeightBefore = ScreenLineHeight;

  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    d.SFontBox->setCurrentIndex(3);  // Courier New
    d.SizeSBox->setCurrentIndex(5);  // 18 points on the screen, 16 in the tables
    d.EnteredTableStyleBox->setCurrentIndex(0);
    d.CalculatedTableStyleBox->setCurrentIndex(2);  // Bold
    Click(d.OKBtn);
  });
  const QFont windowFont = solution->font();
  EXPECT_EQ(solution->ScreenFont().family(), "Courier New");
  EXPECT_EQ(solution->ScreenFont().pointSize(), 18);
  EXPECT_GT(ScreenLineHeight, lineHeightBefore);  // the Solution window's lines are laid out in it
  EXPECT_EQ(table->Grid()->font().family(), "Courier New");
  EXPECT_EQ(table->Grid()->font().pointSize(), 16);
  const auto cellFont = [table](int row, int column) {
    return table->Model()->data(table->Model()->index(row, column), Qt::FontRole).value<QFont>();
  };
  const QFont entered = cellFont(0, 0), calculated = cellFont(0, 1);
  EXPECT_EQ(calculated.family(), "Courier New");
  EXPECT_EQ(calculated.pointSize(), 16);
  EXPECT_TRUE(calculated.bold());
  EXPECT_EQ(entered.family(), "Courier New");
  EXPECT_FALSE(entered.bold());

  // back to the defaults: each window shows its own font again
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    d.SFontBox->setCurrentIndex(0);
    d.SizeSBox->setCurrentIndex(0);
    d.CalculatedTableStyleBox->setCurrentIndex(0);
    Click(d.OKBtn);
  });
  EXPECT_EQ(solution->ScreenFont(), windowFont);
  EXPECT_FALSE(cellFont(0, 1).bold());
  DisposeAllTableWindows();
}

// Reading a problem makes the default preferences current (none are kept in a problem file): the editor
// then shows the default screen font, not the one chosen before.
TEST_F(PreferencesEffects, AProblemReadShowsTheDefaultScreenFontInTheEditor) {
  DefaultPreferences = TPreferences{};
  const QFont initial = window_->Equations()->Memo()->font();
  RunDialog<TPreferencesDlg>("Options.Preferences", [](TPreferencesDlg& d) {
    d.SizeSBox->setCurrentIndex(6);  // 24
    Click(d.OKBtn);
  });
  ASSERT_EQ(window_->Equations()->Memo()->font().pointSize(), 24);
  const std::string file = (std::filesystem::temp_directory_path() / ("qor_prefs_reset_" + std::to_string(::getpid()) + ".txt")).string();
  std::ofstream(file, std::ios::binary) << "a = 1\r\n";
  ProblemUnchanged = true;
  ASSERT_TRUE(window_->ProblemFile().OpenChosenFile(file));
  EXPECT_EQ(Preferences.Word(prefs::ScreenFontSize), DefaultPreferences.Word(prefs::ScreenFontSize));
  EXPECT_EQ(window_->Equations()->Memo()->font().pointSize(), initial.pointSize());
  EXPECT_EQ(window_->Equations()->Memo()->font().family(), initial.family());
  std::filesystem::remove(file);
}

// Directories > Default file folder is where Open and Save As of a problem without a file start, and
// Default macro folder where the macro-file dialog starts; a folder that cannot be entered is passed over.
TEST_F(PreferencesEffects, TheDefaultFoldersAreWhereTheFileDialogsStart) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("qor_default_folders_" + std::to_string(::getpid()));
  fs::create_directories(base / "problems");
  fs::create_directories(base / "macros");
  const std::vector<std::string> savedFolders = FolderList;
  RunDialog<TPreferencesDlg>("Options.Preferences", [&base](TPreferencesDlg& d) {
    d.FolderEdit1->setText(QString::fromStdString((base / "problems").string()));
    d.FolderEdit3->setText(QString::fromStdString((base / "macros").string()));
    Click(d.OKBtn);
  });
  ASSERT_GE(FolderList.size(), 3u);
  EXPECT_EQ(ProblemDialogFolder(), (base / "problems").string());
  EXPECT_EQ(MacroDialogFolder(), (base / "macros").string());

  // Save As of the untitled problem starts in the default file folder.
  QString saveFolder;
  shell::SetModalRunner([&saveFolder](QDialog& d) {
    if (auto* files = dynamic_cast<QFileDialog*>(&d)) saveFolder = files->directory().absolutePath();
    return static_cast<int>(QDialog::Rejected);
  });
  window_->RunCommand("File.SaveAs");
  shell::SetModalRunner(nullptr);
  EXPECT_EQ(saveFolder.toStdString(), (base / "problems").string());

  // The macro-file dialog starts in the default macro folder.
  QString macroFolder;
  results::SetModalDialogRunner([&macroFolder](QDialog& d) {
    if (auto* files = dynamic_cast<QFileDialog*>(&d)) macroFolder = files->directory().absolutePath();
    return static_cast<int>(QDialog::Rejected);
  });
  window_->RunCommand("File.MakeMacro");
  results::SetModalDialogRunner(nullptr);
  EXPECT_EQ(macroFolder.toStdString(), (base / "macros").string());

  // a folder that is gone is passed over
  fs::remove_all(base);
  EXPECT_EQ(ProblemDialogFolder(), DialogStartFolder(true));
  EXPECT_EQ(MacroDialogFolder(), DialogStartFolder());
  FolderList = savedFolders;
}

TEST(NewPlotDefaults, ABlockWithoutAPlotSizeKeepsTheBuiltInFrame) {
  const TPreferences saved = Preferences;
  Preferences = TPreferences{};
  PlotList.clear();
  const TPlotRecord& plot = CreatePlotRecord();
  EXPECT_EQ(plot.Settings.Frame.Left, NewPlotLeft);
  EXPECT_EQ(plot.Settings.Frame.Right - plot.Settings.Frame.Left, NewPlotWidth);
  EXPECT_EQ(plot.Settings.Frame.Bottom - plot.Settings.Frame.Top, NewPlotHeight);
  EXPECT_EQ(plot.Settings.LabelSize[1], 10);
  // A huge size stays within the record's coordinates.
  Preferences.SetWord(prefs::PlotWidth, 32000);
  Preferences.SetWord(prefs::PlotHeight, 32000);
  Preferences.SetWord(37, 2000);
  const TPlotRecord& big = CreatePlotRecord();
  EXPECT_GT(big.Settings.Frame.Right, big.Settings.Frame.Left);
  EXPECT_GT(big.Settings.Frame.Bottom, big.Settings.Frame.Top);
  PlotList.clear();
  PlotCount = 0;
  Preferences = saved;
}

// Units set in Variable Information show in full on the second line of the table's column header: the
// header grows to two lines as soon as the dialog closes.
TEST_F(PreferencesEffects, UnitsSetInVariableInformationShowWholeInTheTableHeader) {
  Solve("x = 2\r\ny = x + 1\r\n");
  ASSERT_EQ(ErrorNumber, 0);
  ParametricColumnVars[0] = static_cast<std::int16_t>(1);
  TTableForm* parametric = NewTable(TableParametric, 3, 1);
  ASSERT_NE(parametric, nullptr);
  parametric->MultipleTableRefresh();
  table_windows::SyncTableWindows();
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric);
  ASSERT_NE(table, nullptr);
  table->Show();
  QTest::qWait(20);
  QHeaderView* header = table->Grid()->horizontalHeader();
  const int oneLine = header->height();
  ASSERT_GT(oneLine, 0);

  RunDialog<TVarInfoDlg>("Options.VariableInfo", [](TVarInfoDlg& d) {
    EXPECT_TRUE(d.EnterCell(d.RowOf("x"), TVarInfoDlg::ColUnits, "kPa"));
    Click(d.OKBtn);
  });
  QTest::qWait(20);
  EXPECT_EQ(table->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "x\n[kPa]");
  // the header is never lower than it was (it keeps room for the corner's run range) and shows both lines
  EXPECT_GE(header->height(), oneLine);
  EXPECT_GE(header->height(), header->sizeHint().height());
  DisposeAllTableWindows();
}

TEST_F(PreferencesEffects, VariableInformationOkClosesTheResultWindowsAndRebuildsTheArraysTable) {
  Preferences.SetByte(TPreferences::OffUseArraysWindow, 1);
  Solve("x[1] = 2\r\nx[2] = x[1] + 3\r\ny = 5\r\n");
  ASSERT_EQ(ErrorNumber, 0);
  table_windows::SyncTableWindows();
  window_->RunCommand("Windows.Solution");
  window_->RunCommand("Windows.Residuals");
  ASSERT_TRUE(window_->Solution()->Shown());
  ASSERT_NE(debug::ResidualsWindow(), nullptr);
  ASSERT_TRUE(debug::ResidualsWindow()->Shown());
  ASSERT_NE(TableForm(TableArrays), nullptr);
  EXPECT_EQ(TableForm(TableArrays)->FirstColumn->Header, "x[i]");

  // Units on the array's row and a rename of y, then OK.
  headless_->scriptedAnswers = {MrYes};
  RunDialog<TVarInfoDlg>("Options.VariableInfo", [](TVarInfoDlg& d) {
    EXPECT_TRUE(d.EnterCell(d.RowOf("x[]"), TVarInfoDlg::ColUnits, "m"));
    EXPECT_TRUE(d.EnterCell(d.RowOf("y"), TVarInfoDlg::ColName, "Height"));
    Click(d.OKBtn);
  });
  EXPECT_NE(window_->Equations()->Memo()->Text().find("Height = 5"), std::string::npos);
  EXPECT_FALSE(window_->Solution()->Shown());
  EXPECT_FALSE(debug::ResidualsWindow()->Shown());
  // The Arrays table was built again: its column carries the new units.
  ASSERT_NE(TableForm(TableArrays), nullptr);
  EXPECT_EQ(TableForm(TableArrays)->FirstColumn->Header, "x[i]\r[m]");
  table_windows::TTableWindow* arrays = table_windows::TableWindow(TableArrays, false);
  ASSERT_NE(arrays, nullptr);
  EXPECT_EQ(arrays->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().contains("[m]"), true);

  // Cancel closes nothing.
  window_->RunCommand("Calculate.Solve");
  ASSERT_EQ(ErrorNumber, 0);
  window_->RunCommand("Windows.Solution");
  ASSERT_TRUE(window_->Solution()->Shown());
  RunDialog<TVarInfoDlg>("Options.VariableInfo", [](TVarInfoDlg& d) { Click(d.CancelBtn); });
  EXPECT_TRUE(window_->Solution()->Shown());
  DisposeAllTableWindows();
}

}  // namespace
}  // namespace qor
