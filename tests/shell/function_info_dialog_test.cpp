// The Function Information dialog in the program's frame: its five categories, example calls of math and
// property functions pasted into the Equations window at the caret (and compiling there), the library
// category enabled once a library is loaded, and the dialog reopening where it was left.
#include "shell/function_info_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_model.h"
#include "driver/equation_library.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

namespace fs = std::filesystem;

// Each test gets a freshly started engine and its own main window. The library lists are global to
// the process, so they are emptied both before and after a test; otherwise a library loaded by one
// test would still be listed in the next.
class FunctionInfoDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
    window_ = std::make_unique<TQOR_D>();
    window_->show();
  }
  // The modal runner goes first, so a script set by Open can't outlive its test. The window is
  // destroyed before the external routines are released and the library lists emptied.
  void TearDown() override {
    SetModalRunner({});
    window_.reset();
    ReleaseExternalRoutines();
    LibraryFileList.clear();
    LibraryRoutineOrigins.clear();
    LibraryUnitOrigins.clear();
  }
  // Opens the dialog with one scripted step.
  void Open(TStep step) {
    // The script is used up as dialogs run: a command that opens no dialog leaves its step in the
    // vector, and the check below fails.
    std::vector<TStep> steps = {std::move(step)};
    RunScriptedDialogs(steps);
    window_->RunCommand("Options.FunctionInfo");
    EXPECT_TRUE(steps.empty());
  }
  // The match is exact, so a property must be given with its units, as in "ENTHALPY [kJ/kg]". A
  // failed ASSERT returns only from this helper; the calling step carries on with the old
  // selection.
  static void Choose(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->setCurrentItem(found.front());
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(FunctionInfoDialogTest, TenExamplesArePastedAtTheCaretAndCompile) {
  TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->SetText("{examples}\r\n");
  // A null substance marks a math function, for which the second list is left alone.
  struct TChoice {
    int category;
    const char* function;
    const char* substance;
    const char* example;
  } choices[] = {
      {1, "ABS", nullptr, "abs(Value)"},
      {1, "MAX", nullptr, "max(Value1,Value2)"},
      {1, "SQRT", nullptr, "sqrt(Value)"},
      {1, "EXP", nullptr, "exp(Value)"},
      {1, "LN", nullptr, "ln(Value)"},
      {2, "ENTHALPY [kJ/kg]", "Air", "Enthalpy(Air,T=T1)"},
      {2, "ENTHALPY [kJ/kg]", "Steam", "Enthalpy(Steam,T=T1,P=P1)"},
      {2, "MOLARMASS [kg/kmol]", "Air", "MolarMass(Air)"},
      {2, "DENSITY [kg/m3]", "AirH2O", "Density(AirH2O,T=T1,P=P1,R=R1)"},
      {2, "TEMPERATURE [C]", "Air", "Temperature(Air,h=h1)"},
  };
  int n = 0;
  for (const TChoice& c : choices) {
    ++n;
    // the caret at the end of the text, after a new line "y<n> = "
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("y%1 = ").arg(n));
    // textCursor() returns a copy, so the new position reaches the editor only here. The dialog
    // then pastes after "y1 = ", giving "y1 = abs(Value)" for the first row.
    memo->setTextCursor(cursor);
    Open([&c](QDialog& d) -> int {
      // Casting to a reference throws std::bad_cast if the command opened some other dialog.
      auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
      for (int k = 1; k <= 5; ++k) EXPECT_NE(dialog.Radio[static_cast<std::size_t>(k)], nullptr);
      dialog.Radio[static_cast<std::size_t>(c.category)]->click();
      EXPECT_EQ(dialog.Category(), c.category);
      Choose(dialog.ListBox1, QString::fromLatin1(c.function));
      if (c.substance != nullptr) Choose(dialog.ListBox2, QString::fromLatin1(c.substance));
      EXPECT_EQ(dialog.Example->text().toStdString(), c.example);
      dialog.OKBtn->click();
      return dialog.result();
    });
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.example);
    // The caret is read again because the paste has moved it. The line end keeps the next equation
    // on a line of its own.
    QTextCursor end = memo->textCursor();
    end.insertText(QStringLiteral("\n"));
    memo->setTextCursor(end);
  }
  const std::string text = memo->Text();
  n = 0;
  for (const TChoice& c : choices)
    EXPECT_NE(text.find("y" + std::to_string(++n) + " = " + c.example), std::string::npos) << text;
  // every pasted example is an equation the compiler reads
  headless_->boxes.clear();
  window_->RunCommand("Calculate.Check");
  // An ASSERT, since the next line reads the first box and must not index an empty list.
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("No syntax errors were detected"), std::string::npos)
      << headless_->boxes[0].text;
}

TEST_F(FunctionInfoDialogTest, TheCategoriesAndWhatEachShows) {
  ReadExternals();
  Open([](QDialog& d) -> int {
    auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
    const char* captions[] = {"Math functions", "Fluid properties", "QOR library routines", "External routines",
                              "Solid/liquid properties"};
    // The radio buttons are numbered from 1, the captions from 0.
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(dialog.Radio[static_cast<std::size_t>(k)]->text().toStdString(), captions[k - 1]);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Function Information"));
    // no equation library loaded: its category cannot be chosen
    EXPECT_FALSE(dialog.Radio[3]->isEnabled());
    dialog.Radio[1]->click();
    // isVisibleTo asks whether the list would show if the dialog did, so the answer doesn't depend
    // on the dialog being on screen.
    EXPECT_TRUE(dialog.ListBox1->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.ListBox2->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.Outline1->isVisibleTo(&dialog));
    dialog.Radio[2]->click();
    EXPECT_TRUE(dialog.ListBox2->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.FluidInfo->isVisibleTo(&dialog));
    Choose(dialog.ListBox1, QStringLiteral("PRESSURE [kPa]"));
    Choose(dialog.ListBox2, QStringLiteral("AirH2O"));
    EXPECT_EQ(dialog.Example->text(), QStringLiteral("not applicable"));
    // the external routines: the program's own JANAF procedure gives its example
    EXPECT_TRUE(dialog.Radio[4]->isEnabled());
    dialog.Radio[4]->click();
    EXPECT_TRUE(dialog.Outline1->isVisibleTo(&dialog));
    // Without MatchRecursive only top-level items would be searched, and a routine listed under a
    // parent would be missed.
    const QList<QTreeWidgetItem*> found =
        dialog.Outline1->findItems(QStringLiteral("JANAF"), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1);
    // ASSERT macros return void and can't be used in a step that returns int, hence this guard
    // before front().
    if (!found.isEmpty()) {
      dialog.Outline1->setCurrentItem(found.front());
      EXPECT_TRUE(dialog.Example->text().startsWith(QStringLiteral("CALL JANAF"))) << dialog.Example->text().toStdString();
    }
    dialog.CancelBtn->click();
    return dialog.result();
  });
  // with a library loaded the category is there at the next opening, and the dialog reopens where it was
  const fs::path dir = fs::temp_directory_path() / ("qor_function_info_dialog_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Binary mode keeps the line ends exactly as written. The unnamed stream closes at the end of
  // the statement, so the file is complete before it is loaded.
  std::ofstream(dir / "Twice.lib", std::ios::binary)
      << "FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\n\r\nFUNCTION THRICE(x)\r\n  THRICE := 3*x\r\nEND\r\n";
  // Cleared first, so that a nonzero value afterwards comes from this load.
  ErrorNumber = 0;
  LoadLibraryFile((dir / "Twice.lib").string(), true);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  // The category is read from the dialog object that remains after Cancel. The fallback 0 lies
  // outside the categories 1 to 5.
  const int reopened = FunctionInfoDialog() != nullptr ? FunctionInfoDialog()->Category() : 0;
  Open([reopened](QDialog& d) -> int {
    auto& dialog = dynamic_cast<TFuncInfoDlg&>(d);
    EXPECT_EQ(dialog.Category(), reopened);
    EXPECT_TRUE(dialog.Radio[3]->isEnabled());
    dialog.Radio[3]->click();
    const QList<QTreeWidgetItem*> found =
        dialog.Outline1->findItems(QStringLiteral("THRICE"), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1);
    if (!found.isEmpty()) {
      // The routine sits under its library's file name, without the directory.
      EXPECT_EQ(found.front()->parent() != nullptr ? found.front()->parent()->text(0) : QString(), QStringLiteral("Twice.lib"));
      dialog.Outline1->setCurrentItem(found.front());
      // A library function's example is its name with the declared parameters, without the CALL
      // that begins the JANAF example.
      EXPECT_EQ(dialog.Example->text(), QStringLiteral("THRICE(x)"));
    }
    dialog.CancelBtn->click();
    return dialog.result();
  });
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qor::shell
