// The one list of user commands that the menus, the tool bar, macros and qor-solve share. A window folder
// registers its commands here (id, menu, menu group and text, shortcut, tool button, the rule that enables
// them and the action); the shell declares the menus and the order of each menu's groups, and the windows
// library builds the menu bar and the tool bar from the list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_requests.h"

namespace qor::commands {

struct TCommandRecord {
  // Unique name of the command ("File.Open", "Calculate.Solve", ...).
  std::string Id;
  // The request kind a macro line or a qor-solve argument reaches the command through (none for a command
  // that only a menu item or a button runs).
  std::optional<TCommandKind> Kind;
  // The top-level menu the item sits in ("&File") and its text ("&Open..."); an empty menu: tool bar only.
  std::string Menu;
  std::string Text;
  // Key sequence in the portable text form ("Ctrl+N", "F2"); empty for none.
  std::string Shortcut;
  // The group of the menu the item sits in ("File.Print"): the menu's declaration places the group, its
  // separator and its submenu. An item of a group its menu does not declare comes after the declared ones.
  std::string Group;
  // Tool bar (when AddToolButton lists the command): the button's name, its hint, its short label and its
  // group (the tile colour: "file", "edit", "calc", "plot", "window").
  std::string ButtonName;
  std::string Hint;
  std::string ButtonLabel;
  std::string ButtonGroup;
  // Order within its group (items of equal order keep the order they were registered in).
  int Order = 0;
  // Whether the command can run now (empty: always); the menu asks it as the menu opens and the idle
  // pass for the command's tool button. With
  // EnabledWhileMenuOpen the item answers its shortcut again once the menu closes (the command then
  // refuses by itself).
  std::function<bool()> Enabled;
  // The tool button's own rule where it differs from the item's (empty: the button follows Enabled).
  std::function<bool()> ButtonEnabled;
  bool EnabledWhileMenuOpen = false;
  // Whether the item carries a check mark (empty: never); asked as the menu opens.
  std::function<bool()> Checked;
  // The item's text as the menu opens (empty function, or an empty answer: Text).
  std::function<std::string()> Caption;
  // Runs the command from a menu item or a button (the window's own request: it may ask for a file).
  std::function<void()> Trigger;
  // Runs the command from a request (a macro line, a qor-solve argument); empty when only the window
  // runs it. The outcome carries the failure's record, or says the command refused without a message.
  std::function<TCommandOutcome(const TCommandRequest&)> Run;

  // The macro command word of the request kind ("" when no macro line carries the command).
  std::string MacroText() const;
};

// A group of a menu: the items that stand together between two separators or in one submenu.
struct TMenuGroup {
  std::string Id;
  // A separator goes before the group's first item when an item of the menu stands above it.
  bool SeparatorBefore = false;
  // The group's items sit in a submenu of this title ("&New Plot Window"); empty: in the menu itself.
  std::string Submenu{};
};

class TCommandRegistry {
 public:
  // Adds the record, or replaces the one with the same id (a window built again registers again).
  void Register(TCommandRecord record);
  // Removes every record whose id starts with the prefix (a window folder removes its own).
  void RemovePrefix(const std::string& prefix);
  const TCommandRecord* Find(const std::string& id) const;
  const TCommandRecord* FindKind(TCommandKind kind) const;
  const std::vector<TCommandRecord>& Records() const { return records_; }
  // Declares a top-level menu and its groups from top to bottom (again: replaces the groups). Menus stand
  // in the order they were first declared.
  void DeclareMenu(const std::string& title, std::vector<TMenuGroup> groups);
  // The top-level menus that have items: the declared ones in their order, then the others in the order
  // their first item was registered.
  std::vector<std::string> Menus() const;
  // The items of one menu from top to bottom: by the declared order of their groups (undeclared groups
  // after them, in the order their first item was registered), then by Order, then as registered.
  std::vector<const TCommandRecord*> MenuItems(const std::string& menu) const;
  // The declared group of a menu; nullptr when the menu does not declare it.
  const TMenuGroup* FindGroup(const std::string& menu, const std::string& group) const;
  // The tool bar: command ids in order, a separator before those marked.
  void AddToolButton(const std::string& id, bool separatorBefore = false);
  struct TToolButton {
    std::string Id;
    bool SeparatorBefore = false;
  };
  const std::vector<TToolButton>& ToolButtons() const { return toolButtons_; }
  // Runs a command by id (false when there is none or it is disabled; a command enabled outside its
  // open menu runs and refuses by itself).
  bool Trigger(const std::string& id) const;
  // Runs the command of a request (refused when no registered command takes it).
  TCommandOutcome Run(const TCommandRequest& request) const;
  // Reads a macro line and runs its command; a failure with the reason when the line is not one of the
  // registered commands or cannot be read (also in problem, when given, as the outcome's message).
  TCommandOutcome RunMacroLine(const std::string& line, std::string* problem = nullptr) const;

 private:
  std::vector<TCommandRecord> records_;
  struct TMenuDeclaration {
    std::string Title;
    std::vector<TMenuGroup> Groups;
  };
  std::vector<TMenuDeclaration> declaredMenus_;
  std::vector<TToolButton> toolButtons_;
};

// What a window that takes typed input (the Diagram's input box) does before a menu item, tool button or
// key runs a command: the text being typed is read back first, so that the command acts on it. False when
// the text was refused (its message shown): the command then does not run. Empty: nothing is typed anywhere.
std::function<bool()>& TypedInputReadBack();
// Reads back the typed input before the command id runs (the Edit menu's commands act on the typing
// itself and are left out); false when it was refused.
bool ReadBackTypedInputFor(const std::string& id);

// The program's registry: the one the main window made current, else an empty one of its own.
TCommandRegistry& Commands();
// Makes a registry the program's (nullptr: back to the empty one); returns the previous one.
TCommandRegistry* SetCurrentCommands(TCommandRegistry* registry);

}  // namespace qor::commands
