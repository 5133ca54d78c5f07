// Menus built from groups: the declared order of a menu's groups places the items whichever folder
// registered them first, a group's separator stands only between groups that show items, a group may be a
// submenu, and every item of the main window's menu bar sits in a group its menu declares.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "shell/command_actions.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

commands::TCommandRecord Item(const char* id, const char* menu, const char* group, int order, const char* text) {
  commands::TCommandRecord r;
  r.Id = id;
  r.Menu = menu;
  r.Group = group;
  r.Order = order;
  r.Text = text;
  r.Trigger = [] {};
  return r;
}

QStringList Entries(QMenu& menu) {
  QStringList out;
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) {
      out << QStringLiteral("-");
    } else if (a->menu() != nullptr) {
      out << QStringLiteral(">") + a->text() + QStringLiteral("(") + Entries(*a->menu()).join(QLatin1Char(',')) +
                 QStringLiteral(")");
    } else {
      out << a->text();
    }
  }
  return out;
}

TEST(MenuGroups, TheDeclaredGroupsOrderTheItemsAndPlaceSeparatorsAndSubmenus) {
  EnsureApplication();
  commands::TCommandRegistry registry;
  // registered in an order unlike the menu's, as window folders do
  registry.Register(Item("M.Exit", "&Menu", "M.Last", 10, "Exit"));
  registry.Register(Item("M.Later", "&Menu", "M.Top", 20, "Later"));
  registry.Register(Item("M.Stray", "&Menu", "M.Undeclared", 0, "Stray"));
  registry.Register(Item("M.Kind2", "&Menu", "M.Kinds", 20, "Kind 2"));
  registry.Register(Item("M.First", "&Menu", "M.Top", 10, "First"));
  registry.Register(Item("M.Kind1", "&Menu", "M.Kinds", 10, "Kind 1"));
  registry.Register(Item("O.Only", "&Other", "O.Top", 0, "Only"));
  registry.DeclareMenu("&Other", {{"O.Top"}});
  registry.DeclareMenu("&Menu", {{"M.Top"},
                                 {"M.Empty", true},
                                 {"M.Kinds", false, "&Kinds"},
                                 {"M.Last", true}});

  EXPECT_EQ(registry.Menus(), (std::vector<std::string>{"&Other", "&Menu"}));
  std::vector<std::string> ids;
  for (const commands::TCommandRecord* r : registry.MenuItems("&Menu")) ids.push_back(r->Id);
  EXPECT_EQ(ids, (std::vector<std::string>{"M.First", "M.Later", "M.Kind1", "M.Kind2", "M.Exit", "M.Stray"}));
  ASSERT_NE(registry.FindGroup("&Menu", "M.Kinds"), nullptr);
  EXPECT_EQ(registry.FindGroup("&Menu", "M.Kinds")->Submenu, "&Kinds");
  EXPECT_EQ(registry.FindGroup("&Other", "M.Kinds"), nullptr);

  QMenuBar bar;
  BuildMenuBar(bar, registry);
  QMenu* menu = TopMenu(bar, QStringLiteral("&Menu"));
  ASSERT_NE(menu, nullptr);
  // the empty group shows no separator of its own; the submenu group has none; the undeclared one comes last
  EXPECT_EQ(Entries(*menu),
            (QStringList{"First", "Later", ">&Kinds(Kind 1,Kind 2)", "-", "Exit", "Stray"}));

  // a group's first item never starts the menu with a separator
  commands::TCommandRegistry lone;
  lone.Register(Item("L.One", "&Lone", "L.Second", 0, "One"));
  lone.DeclareMenu("&Lone", {{"L.First"}, {"L.Second", true}});
  QMenuBar loneBar;
  BuildMenuBar(loneBar, lone);
  EXPECT_EQ(Entries(*TopMenu(loneBar, QStringLiteral("&Lone"))), QStringList{"One"});
}

// Every item of the program's menus sits in a group its menu declares: no command falls to the end of a
// menu for a group name the shell does not know.
TEST(MenuGroups, EveryItemOfTheMainMenuSitsInADeclaredGroup) {
  EnsureApplication();
  StartEngineWithData();
  auto window = std::make_unique<TQOR_D>();
  const commands::TCommandRegistry& registry = window->Registry();
  int items = 0;
  for (const commands::TCommandRecord& record : registry.Records()) {
    if (record.Menu.empty()) continue;
    ++items;
    EXPECT_NE(registry.FindGroup(record.Menu, record.Group), nullptr)
        << record.Id << " in group \"" << record.Group << "\" of " << record.Menu;
  }
  EXPECT_GT(items, 0);
}

}  // namespace
}  // namespace qor::shell
