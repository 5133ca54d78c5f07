// The one list of user commands that the menus, the tool bar, macros and qor-solve share. A window folder
// registers its commands here (id, menu place and text, shortcut, tool button, the rule that enables them
// and the action); the windows library builds the menu bar and the tool bar from the list, in the order
// of registration within each menu.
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
  // The submenu of the top-level menu the item sits in ("&New Plot Window"); empty: the menu itself.
  std::string Submenu;
  // A separator goes before the item in its menu.
  bool SeparatorBefore = false;
  // Tool bar (when AddToolButton lists the command): the button's name, its hint, its short label and its
  // group (the tile colour: "file", "edit", "calc", "plot", "window").
  std::string ButtonName;
  std::string Hint;
  std::string ButtonLabel;
  std::string ButtonGroup;
  // Order within its menu (items of equal order keep the order they were registered in).
  int Order = 0;
  // Whether the command can run now (empty: always); the menu asks it as the menu opens. With
  // EnabledWhileMenuOpen the item answers its shortcut again once the menu closes (the command then
  // refuses by itself).
  std::function<bool()> Enabled;
  bool EnabledWhileMenuOpen = false;
  // Whether the item carries a check mark (empty: never); asked as the menu opens.
  std::function<bool()> Checked;
  // The item's text as the menu opens (empty function, or an empty answer: Text).
  std::function<std::string()> Caption;
  // Runs the command from a menu item or a button (the window's own request: it may ask for a file).
  std::function<void()> Trigger;
  // Runs the command from a request (a macro line, a qor-solve argument); empty when only the window
  // runs it. Returns false when the command could not run.
  std::function<bool(const TCommandRequest&)> Run;

  // The macro command word of the request kind ("" when no macro line carries the command).
  std::string MacroText() const;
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
  // The top-level menus: the declared order first, then the others in the order their first item was
  // registered.
  void DeclareMenus(std::vector<std::string> menus) { declaredMenus_ = std::move(menus); }
  std::vector<std::string> Menus() const;
  // The items of one menu in their order.
  std::vector<const TCommandRecord*> MenuItems(const std::string& menu) const;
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
  // Runs the command of a request (false when no registered command takes it).
  bool Run(const TCommandRequest& request) const;
  // Reads a macro line and runs its command; false with the reason when the line is not one of the
  // registered commands or cannot be read.
  bool RunMacroLine(const std::string& line, std::string* problem = nullptr) const;

 private:
  std::vector<TCommandRecord> records_;
  std::vector<std::string> declaredMenus_;
  std::vector<TToolButton> toolButtons_;
};

// The program's registry: the one the main window made current, else an empty one of its own.
TCommandRegistry& Commands();
// Makes a registry the program's (nullptr: back to the empty one); returns the previous one.
TCommandRegistry* SetCurrentCommands(TCommandRegistry* registry);

}  // namespace qor::commands
