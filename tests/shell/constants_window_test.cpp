/*
 * Drives the constants dialog and the new-constant dialog by calling their click handlers directly
 * and checking what they do to the global ConstantsList. The dialog sorts, extends and restores
 * that list itself rather than a copy, so the tests compare list, grid, memo and clipboard after
 * each step. Message boxes and clipboard text are read from the headless state the fixture obtains
 * when it starts the engine. Because the list, the unit settings, the program folder and the
 * environment are shared by the whole process, each test puts back what it changed.
 */
#include "shell/constants_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <cstdlib>
#include <fstream>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/constants_list.h"
#include "core/program_settings.h"
#include "driver/engine.h"
#include "shell_test_support.h"
#include "platform/headless.h"
#include "shell/main_window.h"
#include "shell/equation_form.h"

namespace fs = std::filesystem;

namespace qor::shell {
namespace {

class ConstantsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    // A fatal failure here skips the test body, which indexes entries 0 and 1 without checking the
    // size.
    ASSERT_GT(ConstantsList.size(), 3u);
    window_ = std::make_unique<TQOR_D>();
  }
  void TearDown() override { window_.reset(); }
  // Returns a copy, so the order taken before a sort stays comparable after the list has been
  // rearranged in place.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TConstantRecord& c : ConstantsList) names.push_back(c.Name);
    return names;
  }
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(ConstantsWindowTest, SortsPastesAndDoneRestoresTheOpeningOrder) {
  const std::vector<std::string> opening = Names();
  {
    TConstantDlg dialog(nullptr, window_->Equations()->Memo());
    EXPECT_EQ(dialog.Grid->rowCount(), static_cast<int>(ConstantsList.size()));
    // Sorting reorders ConstantsList itself; Value[0] is the SI number, and equal neighbours are
    // allowed.
    dialog.HeaderClick(2);  // by value, ascending
    for (std::size_t i = 1; i < ConstantsList.size(); ++i)
      EXPECT_LE(ConstantsList[i - 1].Value[0], ConstantsList[i].Value[0]);
    dialog.HeaderClick(2);  // the same column again: descending
    for (std::size_t i = 1; i < ConstantsList.size(); ++i)
      EXPECT_GE(ConstantsList[i - 1].Value[0], ConstantsList[i].Value[0]);
    // Grid rows must follow the list after a sort, since row n stands for entry n when a name is
    // pasted.
    EXPECT_EQ(dialog.Grid->item(0, 0)->text().toStdString(), ConstantsList[0].Name);
    dialog.DoneClick();
  }
  EXPECT_EQ(Names(), opening);

  TConstantDlg paste(nullptr, window_->Equations()->Memo());
  paste.Grid->selectRow(1);
  paste.PasteClick();
  EXPECT_EQ(window_->Equations()->Memo()->toPlainText().toStdString(), ConstantsList[1].Name);
  EXPECT_EQ(headless_->clipboard, ConstantsList[1].Name);
}

TEST_F(ConstantsWindowTest, AddThenCancelDropsTheAdditionAndStoreWritesTheFile) {
  const std::size_t count = ConstantsList.size();
  TConstantRecord g;
  g.Name = "gee#";
  g.Description = "Test constant";
  // Index 0 is SI and index 1 English in all three arrays, with ValueText holding the same numbers
  // as Value.
  g.ValueText = {"9.81", "32.2"};
  g.Value = {9.81L, 32.2L};
  g.Units = {"m/s^2", "ft/s^2"};
  {
    TConstantDlg dialog(nullptr, nullptr);
    dialog.AddConstant(g);
    EXPECT_EQ(ConstantsList.size(), count + 1);
    // The dialog is never shown, so isVisible would be false for both buttons; isVisibleTo tells
    // whether each would appear with its parent.
    EXPECT_FALSE(dialog.PasteBtn->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.StoreBtn->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.DoneBtn->text(), QStringLiteral("Cancel"));
    dialog.DoneClick();
  }
  EXPECT_EQ(ConstantsList.size(), count);

  const std::string saved = ProgramFolder;
  const fs::path folder = fs::temp_directory_path() / ("qor_constants_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  ProgramFolder = folder.string();
  // Store writes the user's own list, into the user's configuration folder (here one of the test's own)
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv, and nullopt keeps
  // an unset variable distinct from an empty one.
  const std::optional<std::string> savedConfig = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  {
    TConstantDlg dialog(nullptr, nullptr);
    dialog.AddConstant(g);
    dialog.StoreClick();
  }
  if (savedConfig) ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  ProgramFolder = saved;
  EXPECT_EQ(ConstantsList.size(), count + 1);
  EXPECT_FALSE(fs::exists(folder / "Constants.txt"));
  std::ifstream in(folder / "config" / "qorvant" / "Constants.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Searching backwards from position 0 can only match at the start, so this is a starts-with
  // test.
  EXPECT_EQ(text.rfind("//Name [tab] Description", 0), 0u);
  EXPECT_NE(text.find("gee#\tTest constant\t9.81\tm/s^2\t32.2\tft/s^2"), std::string::npos);
  // The stored constant outlives the dialog, so it is taken off the end of the global list again.
  ConstantsList.pop_back();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// At the size it first opens with, the Constants dialog shows every name, description, value and unit
// whole, in both unit systems: no value wraps after its first digit or ends in an ellipsis.
TEST_F(ConstantsWindowTest, EveryConstantShowsWholeAtTheFirstSize) {
  for (const std::int32_t system : {0, 1}) {
    UnitSettings.UnitSystem = system;
    // Without this reset the second pass could open at the size remembered from the first.
    ConstantsWindow = TConstantsWindowState{};
    TConstantDlg dialog(nullptr, nullptr);
    ExpectGridShownWhole(dialog, *dialog.Grid, system == 0 ? "Constants (SI)" : "Constants (English)");
    dialog.DoneBtn->click();
  }
  UnitSettings = TUnitSettings{};
  ConstantsWindow = TConstantsWindowState{};
}

TEST_F(ConstantsWindowTest, NewConstantDialogAppliesTheNameAndValueRules) {
  TNewConstDlg dialog(nullptr);
  EXPECT_FALSE(dialog.ConvertBtn->isEnabled());
  dialog.Name->setText(QStringLiteral("g#"));
  dialog.SIValue->setText(QStringLiteral("9.81"));
  dialog.SIUnits->setText(QStringLiteral("m/s^2"));
  dialog.EngUnits->setText(QStringLiteral("ft/s^2"));
  EXPECT_TRUE(dialog.ConvertBtn->isEnabled());  // one value given, the other empty
  dialog.ConvertClick();
  // One foot is 0.3048 m, so 9.81 m/s^2 becomes about 32.185 ft/s^2; the tolerance leaves room for
  // rounding in the displayed text.
  EXPECT_NEAR(dialog.EngValue->text().toDouble(), 9.81 / 0.3048, 1E-4);

  struct Case {
    QString name;
    QString engUnits;
    std::string message;
  } cases[] = {
      {QStringLiteral("1g#"), QStringLiteral("ft/s^2"), "Constant names must begin with a letter and end with the # character."},
      {QStringLiteral("g"), QStringLiteral("ft/s^2"), "Constant names must begin with a letter and end with the # character."},
      {QString::fromStdString(ConstantsList[0].Name), QStringLiteral("ft/s^2"), "This constant name is already in use.  Choose another."},
      {QStringLiteral("Zq#"), QString(), "Please enter the English units."},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that exactly one box, at index 0, belongs to this click.
    headless_->boxes.clear();
    dialog.Name->setText(c.name);
    dialog.EngUnits->setText(c.engUnits);
    dialog.EngValue->clear();
    dialog.OKClick();
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.message;
    EXPECT_EQ(headless_->boxes[0].text, c.message);
    EXPECT_EQ(dialog.result(), 0);  // still open
  }
  headless_->boxes.clear();
  dialog.Name->setText(QStringLiteral("gee#"));
  dialog.EngUnits->setText(QStringLiteral("ft/s^2"));
  dialog.OKClick();
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Result.Name, "gee#");
  // The loop left the English value cleared and Convert was not clicked again, so OK itself must
  // have derived 32.185 from the SI value.
  EXPECT_NEAR(static_cast<double>(dialog.Result.Value[1]), 9.81 / 0.3048, 1E-6);
}

}  // namespace
}  // namespace qor::shell
