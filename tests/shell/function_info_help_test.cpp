// The Function Information dialog's Function Info and View Code buttons and the solid/liquid category: a
// built-in function opens the functions page at its entry and a property function the property page at
// its own, a library routine without a help file shows its own help section of the library, one with a
// help file that file under its own name, View Code shows the library
// with the routine's header found, and the solid/liquid category lists the lookup files of a property.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTreeWidget>

#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/substance_table.h"
#include "driver/equation_library.h"
#include "files/lookup_writer.h"
#include "properties/janaf.h"
#include "shell/function_info_dialog.h"
#include "shell/help_window.h"
#include "shell/library_help_window.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "tables/table_model.h"

namespace qor::shell {
namespace {

namespace fs = std::filesystem;

class FunctionInfoHelpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    window_ = std::make_unique<TQOR_D>();
    window_->show();
    dir_ = fs::temp_directory_path() / ("qor_function_info_help_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    SetModalRunner({});
    window_.reset();
    ReleaseExternalRoutines();
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Opens the dialog; the steps answer it and the dialogs it opens, in turn.
  void Open(std::vector<TStep> steps) {
    RunScriptedDialogs(steps);
    window_->RunCommand("Options.FunctionInfo");
    EXPECT_TRUE(steps.empty());
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
  fs::path dir_;
};

TEST_F(FunctionInfoHelpTest, ABuiltInFunctionOpensTheFunctionsPageAtItsEntry) {
  Open({[](QDialog& d) -> int {
    auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
    // without the solid/liquid property folder its category is off and says why
    EXPECT_FALSE(dialog.Radio[5]->isEnabled());
    EXPECT_TRUE(dialog.Radio[5]->toolTip().contains(QStringLiteral("SOLID-LIQUID_PROPS does not exist")))
        << dialog.Radio[5]->toolTip().toStdString();
    dialog.Radio[1]->click();
    const QList<QListWidgetItem*> found = dialog.ListBox1->findItems(QStringLiteral("abs"), Qt::MatchFixedString);
    EXPECT_EQ(found.size(), 1);
    if (!found.isEmpty()) dialog.ListBox1->setCurrentItem(found.front());
    EXPECT_TRUE(dialog.HelpBtn->isEnabled());
    dialog.HelpBtn->click();
    THelpWindow& help = HelpWindowOf(dialog);
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.Browser()->source().fileName(), QStringLiteral("functions.html"));
    EXPECT_EQ(help.Browser()->source().fragment(), QStringLiteral("ABS"));
    EXPECT_TRUE(help.Browser()->toPlainText().contains(QStringLiteral("abs(")));
    help.close();
    dialog.CancelBtn->click();
    return dialog.result();
  }});
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(FunctionInfoHelpTest, FluidInfoOpensThePageOfTheChosenSubstance) {
  const struct {
    const char* substance;
    std::vector<const char*> shown;
  } cases[] = {
      {"R134a", {"Real fluid.", "Helmholtz energy", "$REFERENCE", "Critical temperature", "[C]",
                 "Enthalpy(R134a,T=T1,P=P1)"}},
      {"Air", {"Ideal gas.", "Molar mass", "28.9", "Enthalpy(Air,T=T1)"}},
      {"AirH2O", {"Moist air.", "no molar mass or critical constants", "Density(AirH2O,T=T1,P=P1,R=R1)"}},
  };
  for (const auto& c : cases) {
    Open({[&c](QDialog& d) -> int {
      auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
      dialog.Radio[2]->click();
      EXPECT_TRUE(dialog.FluidInfo->isVisibleTo(&dialog));
      const QList<QListWidgetItem*> found =
          dialog.ListBox2->findItems(QString::fromLatin1(c.substance), Qt::MatchExactly);
      EXPECT_EQ(found.size(), 1) << c.substance;
      if (!found.isEmpty()) dialog.ListBox2->setCurrentItem(found.front());
      dialog.FluidInfo->click();
      THelpWindow& help = HelpWindowOf(dialog);
      EXPECT_TRUE(help.isVisible());
      EXPECT_TRUE(help.Browser()->source().fileName().startsWith(QStringLiteral("fluid_")));
      EXPECT_TRUE(help.windowTitle().endsWith(QString::fromLatin1(c.substance))) << help.windowTitle().toStdString();
      const QString page = help.Browser()->toPlainText();
      for (const char* text : c.shown)
        EXPECT_TRUE(page.contains(QString::fromLatin1(text))) << c.substance << ": " << text << " in\n"
                                                              << page.toStdString();
      help.close();
      dialog.CancelBtn->click();
      return dialog.result();
    }});
  }
  // no box: neither a "not built" notice nor a message of a property routine
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
}

TEST_F(FunctionInfoHelpTest, APropertyFunctionOpensThePropertyPageAtItsEntry) {
  Open({[](QDialog& d) -> int {
    auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
    dialog.Radio[2]->click();
    const QList<QListWidgetItem*> found =
        dialog.ListBox1->findItems(QStringLiteral("ENTHALPY [kJ/kg]"), Qt::MatchFixedString);
    EXPECT_EQ(found.size(), 1);
    if (!found.isEmpty()) dialog.ListBox1->setCurrentItem(found.front());
    dialog.HelpBtn->click();
    THelpWindow& help = HelpWindowOf(dialog);
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.Browser()->source().fileName(), QStringLiteral("property_functions.html"));
    EXPECT_EQ(help.Browser()->source().fragment(), QStringLiteral("ENTHALPY"));
    const QString page = help.Browser()->toPlainText();
    // the example calls of each kind of substance and the units in use
    EXPECT_TRUE(page.contains(QStringLiteral("[kJ/kg]"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(",T=T1)"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(",T=T1,P=P1,R=R1)"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Moist air"))) << page.toStdString();
    help.close();
    dialog.CancelBtn->click();
    return dialog.result();
  }});
  EXPECT_TRUE(headless_->boxes.empty());
}

// The page follows the unit system, marks the properties a kind of substance lacks, and every call it
// shows is the one Function Information pastes for that substance.
TEST_F(FunctionInfoHelpTest, ThePropertyPageIsWrittenFromTheTables) {
  const TUnitSettings saved = UnitSettings;
  UnitSettings.UnitSystem = 1;
  const QString english = PropertyFunctionsPage();
  UnitSettings = saved;
  EXPECT_TRUE(english.contains(QStringLiteral("[Btu/lbm]")));
  EXPECT_FALSE(english.contains(QStringLiteral("[kJ/kg]")));
  const QString page = PropertyFunctionsPage();
  for (int position = 1; position <= PropertyFunctionCount; ++position) {
    const std::string name = PropertyFunctionTable[static_cast<std::size_t>(position)].Name;
    EXPECT_TRUE(page.contains(QStringLiteral("name=\"%1\"").arg(QString::fromStdString(name).toUpper()))) << name;
    for (int row = 1; row <= SubstanceCount; ++row) {
      const std::string call = commands::PropertyExample(position, row);
      if (call == commands::NotApplicableText || call.empty()) continue;
      // one substance of each kind is shown; any shown call is the pasted one
      const std::string shown = name + "(" + SubstanceTable[static_cast<std::size_t>(row)].Name;
      if (page.contains(QString::fromStdString(shown + ",")) || page.contains(QString::fromStdString(shown + ")"))) {
        EXPECT_TRUE(page.contains(QString::fromStdString(call).toHtmlEscaped())) << call;
      }
    }
  }
  EXPECT_TRUE(page.contains(QStringLiteral("<td>-</td>")));  // a property moist air or a gas lacks
}

// The solid/liquid category: the properties of the list file, the lookup files that hold the chosen one,
// and the call that Paste puts into the Equations window; without the list file the category says which
// file is missing, goes off and the fluid properties are shown.
TEST_F(FunctionInfoHelpTest, TheSolidLiquidCategoryListsThePropertyFiles) {
  struct TFolderBack {
    std::string Saved = ProgramFolder;
    ~TFolderBack() { ProgramFolder = Saved; }
  } folderBack;
  ProgramFolder = dir_.string();
  const fs::path folder = dir_ / "USERLIB" / "SOLID-LIQUID_PROPS";
  fs::create_directories(folder);
  const auto open = [this](const std::function<void(TFuncInfoDlg&)>& check) {
    window_.reset();  // the dialog is made again, with the folder in place
    window_ = std::make_unique<TQOR_D>();
    window_->show();
    Open({[&check](QDialog& d) -> int {
      auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
      check(dialog);
      if (dialog.isVisible() || dialog.result() == 0) dialog.CancelBtn->click();
      return dialog.result();
    }});
  };
  // without the list file
  open([](TFuncInfoDlg& dialog) {
    ASSERT_TRUE(dialog.Radio[5]->isEnabled());
    dialog.Radio[5]->click();
    EXPECT_FALSE(dialog.Radio[5]->isEnabled());
    EXPECT_EQ(dialog.Category(), 2);
    EXPECT_TRUE(dialog.Radio[2]->isChecked());
  });
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("SOLID-LIQUID_PROPS.TXT was not found"), std::string::npos)
      << headless_->boxes[0].text;
  headless_->boxes.clear();

  // with the list and one lookup file of the program's own form
  std::ofstream(folder / "SOLID-LIQUID_PROPS.TXT", std::ios::binary) << "Density [kg/m3]\r\nConductivity [W/m-K]\r\n";
  TTableForm* table = NewTable(TableLookup, 1, 2);
  ASSERT_NE(table, nullptr);
  table->FirstColumn->Header = "T\r[K]";
  table->FirstColumn->Next->Header = "Density\r[kg/m3]";
  table->SetmyCell(table->CurrentTable, 0, 300, 1, 1, 0);
  table->SetmyCell(table->CurrentTable, 0, 2700, 1, 2, 0);
  ASSERT_TRUE(SaveLookupFile((folder / "Aluminum.lkt").string(), MainModule));
  DisposeAllTableWindows();
  open([](TFuncInfoDlg& dialog) {
    dialog.Radio[5]->click();
    EXPECT_EQ(dialog.Category(), 5);
    EXPECT_TRUE(dialog.ListBox2->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.Outline1->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.FluidInfo->text(), QStringLiteral("Property Info"));
    const QList<QListWidgetItem*> density = dialog.ListBox1->findItems(QStringLiteral("Density [kg/m3]"), Qt::MatchExactly);
    ASSERT_EQ(density.size(), 1);
    dialog.ListBox1->setCurrentItem(density.front());
    ASSERT_EQ(dialog.ListBox2->count(), 1);
    EXPECT_EQ(dialog.ListBox2->item(0)->text(), QStringLiteral("Aluminum"));
    EXPECT_EQ(dialog.ExampleText(), QStringLiteral("Density('Aluminum', Temperature)"));
    // a property no file holds has no example
    dialog.ListBox1->setCurrentItem(dialog.ListBox1->findItems(QStringLiteral("Conductivity [W/m-K]"), Qt::MatchExactly).front());
    EXPECT_EQ(dialog.ListBox2->count(), 0);
    EXPECT_EQ(dialog.ExampleText(), QStringLiteral("no example available"));
    dialog.ListBox1->setCurrentItem(density.front());
    dialog.PasteClick();
  });
  const TOwnerDrawMemo* memo = window_->Equations()->Memo();
  EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("Density('Aluminum', Temperature)"))) << memo->toPlainText().toStdString();
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(FunctionInfoHelpTest, ALibraryRoutineShowsItsOwnHelpSectionAndViewCodeItsCode) {
  const fs::path library = dir_ / "Thrice.lib";
  std::ofstream(library, std::ios::binary)
      << "FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\n\r\n{$TWICE\r\nTwice the argument.\r\n}\r\n"
         "FUNCTION THRICE(x)\r\n  THRICE := 3*x\r\nEND\r\n{$THRICE\r\nThree times the argument,\r\nfor any x.\r\n}\r\n";
  ErrorNumber = 0;
  LoadLibraryFile(library.string(), true);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  const QString path = QString::fromStdString(library.string());
  Open({
      [](QDialog& d) -> int {
        auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
        dialog.Radio[3]->click();
        const QList<QTreeWidgetItem*> found =
            dialog.Outline1->findItems(QStringLiteral("THRICE"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1);
        if (found.isEmpty()) return QDialog::Rejected;
        dialog.Outline1->setCurrentItem(found.front());
        EXPECT_TRUE(dialog.HelpBtn->isEnabled());
        EXPECT_TRUE(dialog.View->isEnabled());
        dialog.HelpBtn->click();  // the library has no help file: the routine's own section of it
        dialog.View->click();
        dialog.CancelBtn->click();
        return dialog.result();
      },
      [](QDialog& d) -> int {
        auto& help = dynamic_cast<TLibraryHelpDlg&>(d);
        EXPECT_EQ(help.windowTitle(), QStringLiteral("Help for THRICE"));
        // the section alone, its lines joined, not the library's code or another routine's help
        const QString text = help.Browser()->toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Three times the argument, for any x."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Twice"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("3*x"))) << text.toStdString();
        return QDialog::Rejected;
      },
      [path](QDialog& d) -> int {
        auto& listing = dynamic_cast<TLibraryHelpDlg&>(d);
        EXPECT_EQ(listing.windowTitle(), QStringLiteral("Help for ") + path);
        // the routine's header is found and selected in the listing
        EXPECT_EQ(listing.Browser()->textCursor().selectedText(), QStringLiteral("THRICE(x)"));
        EXPECT_TRUE(listing.Browser()->toPlainText().contains(QStringLiteral("TWICE := 2*x")));
        return QDialog::Rejected;
      },
  });
  EXPECT_TRUE(headless_->boxes.empty());
}

// A library with a help file of its own (an HTML page beside it): the Help of one of its routines shows
// that page, titled with the routine's name, not the library's.
TEST_F(FunctionInfoHelpTest, TheHelpFileOfALibraryIsTitledWithTheRoutine) {
  const fs::path library = dir_ / "Multiples.lib";
  std::ofstream(library, std::ios::binary) << "FUNCTION THRICE(x)\r\n  THRICE := 3*x\r\nEND\r\n";
  std::ofstream(dir_ / "Multiples.htm", std::ios::binary) << "<html><body><p>Multiples of numbers.</p></body></html>\r\n";
  ErrorNumber = 0;
  LoadLibraryFile(library.string(), true);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  Open({
      [](QDialog& d) -> int {
        auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
        dialog.Radio[3]->click();
        const QList<QTreeWidgetItem*> found =
            dialog.Outline1->findItems(QStringLiteral("THRICE"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1);
        if (found.isEmpty()) return QDialog::Rejected;
        dialog.Outline1->setCurrentItem(found.front());
        dialog.HelpBtn->click();
        dialog.CancelBtn->click();
        return dialog.result();
      },
      [](QDialog& d) -> int {
        auto& help = dynamic_cast<TLibraryHelpDlg&>(d);
        EXPECT_EQ(help.windowTitle(), QStringLiteral("Help for THRICE"));
        EXPECT_TRUE(help.Browser()->toPlainText().contains(QStringLiteral("Multiples of numbers.")));
        return QDialog::Rejected;
      },
  });
}

// The program's own JANAF procedure has no help file: Function Info shows the page the program writes,
// with the call, the molar basis and units of its results, and every species of its data file.
TEST_F(FunctionInfoHelpTest, TheBuiltInJanafProcedureShowsItsOwnHelp) {
  ASSERT_NE(FindExternalProcedure(JanafProcedureName), 0);
  Open({
      [](QDialog& d) -> int {
        auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
        dialog.Radio[4]->click();
        const QList<QTreeWidgetItem*> found =
            dialog.Outline1->findItems(QStringLiteral("JANAF"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1);
        if (found.isEmpty()) return QDialog::Rejected;
        dialog.Outline1->setCurrentItem(found.front());
        EXPECT_TRUE(dialog.HelpBtn->isEnabled());
        dialog.HelpBtn->click();
        dialog.CancelBtn->click();
        return dialog.result();
      },
      [](QDialog& d) -> int {
        auto& page = dynamic_cast<TLibraryHelpDlg&>(d);
        EXPECT_EQ(page.windowTitle(), QStringLiteral("Help for JANAF"));
        const QString text = page.Browser()->toPlainText();
        for (const char* part : {"CALL JANAF", "molar", "kJ/kmol-K", "kJ/kmol", "K", "N2", "CO2", "H2O"})
          EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part << "\n" << text.toStdString();
        return QDialog::Rejected;
      },
  });
  EXPECT_TRUE(headless_->boxes.empty());
}

// Every species of the data file is listed on the page, with its temperature range.
TEST(JanafHelpPage, ListsEverySpeciesOfTheDataFileWithItsRange) {
  std::vector<TJanafRecord> species;
  ASSERT_TRUE(ReadJanafSpecies(QOR_SOURCE_DATA_DIR, species));
  const std::string page = JanafHelpHtml(QOR_SOURCE_DATA_DIR);
  std::ifstream csv(fs::path(QOR_SOURCE_DATA_DIR) / "nasa7_species.csv");
  std::string line;
  std::size_t listed = 0;
  while (std::getline(csv, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("name", 0) == 0) continue;
    const std::string name = line.substr(0, line.find(','));
    EXPECT_NE(page.find("<td>" + name + "</td>"), std::string::npos) << name;
    ++listed;
  }
  EXPECT_EQ(species.size(), listed);
  // without the file the page still explains the procedure and says why no species are listed
  const std::string bare = JanafHelpHtml(fs::temp_directory_path().string() + "/no_such_janaf_folder");
  EXPECT_NE(bare.find("molar"), std::string::npos);
  EXPECT_NE(bare.find("was not found or unreadable"), std::string::npos);
}

}  // namespace
}  // namespace qor::shell
