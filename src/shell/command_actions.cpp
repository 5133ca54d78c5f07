/*
 * Builds menus, tool bar buttons and key-only actions from the command registry and keeps their
 * state in step with the records' rules. An action carries just a command id: when it fires, the
 * id is looked up and the record found then is run. Menu items use the id as object name, which is
 * how the state update and MenuAction get from item to record; tool buttons keep it in a property.
 * The actions hold a reference to the registry, so it must outlive them.
 */
#include "shell/command_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <vector>

namespace qor::shell {

namespace {

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Runs the command the registry holds under the id when the action fires.
void Connect(QAction* action, const commands::TCommandRegistry& registry, const std::string& id) {
  // The id is copied and the registry captured by reference. The typed input is read back before
  // the command runs, and a false answer there drops the command; an id without a record, or a
  // record without a trigger, does nothing.
  QObject::connect(action, &QAction::triggered, action, [&registry, id] {
    if (const commands::TCommandRecord* record = registry.Find(id); record != nullptr && record->Trigger)
      if (commands::ReadBackTypedInputFor(id)) record->Trigger();
  });
}

}  // namespace

namespace {

// Every command item of a menu and of its submenus.
void CollectItems(QMenu& menu, std::vector<QAction*>& items) {
  // An entry that opens a submenu is replaced by the submenu's own items, at whatever depth, so
  // callers see one flat list in menu order.
  for (QAction* item : menu.actions()) {
    if (item->menu() != nullptr)
      CollectItems(*item->menu(), items);
    else if (!item->isSeparator())
      items.push_back(item);
  }
}

// Brings the enabled state and the check marks of a menu's items up to date from their rules.
void UpdateMenuState(QMenu& menu, const commands::TCommandRegistry& registry) {
  std::vector<QAction*> items;
  CollectItems(menu, items);
  for (QAction* item : items) {
    const commands::TCommandRecord* record = registry.Find(item->objectName().toStdString());
    // An item whose object name is no known id keeps the state it has.
    if (record == nullptr) continue;
    if (record->Enabled) item->setEnabled(record->Enabled());
    if (record->Caption) {
      const std::string caption = record->Caption();
      // An empty caption from the rule means the record's fixed text, so the item never goes blank
      // because of the rule.
      item->setText(Text(caption.empty() ? record->Text : caption));
    }
    if (record->Checked) {
      // A mark only when the state is on: an item that is off shows no empty box beside it (File >
      // Save is marked while the problem has no unsaved changes, and looks like any other item else).
      const bool on = record->Checked();
      item->setCheckable(on);
      item->setChecked(on);
    }
  }
}

}  // namespace

void BuildMenuBar(QMenuBar& bar, const commands::TCommandRegistry& registry) {
  for (const std::string& title : registry.Menus()) {
    QMenu* menu = bar.addMenu(Text(title));
    // Set once an item of the menu has a rule; a menu without one gets no open and close handlers.
    bool ruled = false;
    QMenu* place = menu;
    const std::string* group = nullptr;
    for (const commands::TCommandRecord* record : registry.MenuItems(title)) {
      // Only a change from the previous record starts a group, so the records of a group must
      // follow one another. Groups A, A, B open two groups, while A, B, A would open A twice, with
      // a second separator or submenu if it declares them.
      if (group == nullptr || *group != record->Group) {
        // the first item of a group: its separator and its submenu
        group = &record->Group;
        const commands::TMenuGroup* declared = registry.FindGroup(title, record->Group);
        if (declared != nullptr && declared->SeparatorBefore && !menu->actions().isEmpty()) menu->addSeparator();
        place = declared != nullptr && !declared->Submenu.empty() ? menu->addMenu(Text(declared->Submenu)) : menu;
      }
      QAction* item = place->addAction(Text(record->Text));
      item->setObjectName(Text(record->Id));
      if (!record->Shortcut.empty()) item->setShortcut(QKeySequence(Text(record->Shortcut)));
      Connect(item, registry, record->Id);
      ruled = ruled || static_cast<bool>(record->Enabled) || static_cast<bool>(record->Checked) ||
            static_cast<bool>(record->Caption);
    }
    if (!ruled) continue;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &registry] { UpdateMenuState(*menu, registry); });
    // Qt ignores the shortcut of a disabled action. Items marked EnabledWhileMenuOpen are
    // therefore enabled again as the menu hides, so their keys keep working; the rule greys them
    // only while the menu is open.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, &registry] {
      std::vector<QAction*> items;
      CollectItems(*menu, items);
      for (QAction* item : items) {
        const commands::TCommandRecord* record = registry.Find(item->objectName().toStdString());
        if (record != nullptr && record->EnabledWhileMenuOpen) item->setEnabled(true);
      }
    });
  }
}

void AddKeyOnlyCommands(QWidget& window, const commands::TCommandRegistry& registry) {
  for (const commands::TCommandRecord& record : registry.Records()) {
    // A command with a menu already answers its key through the menu item; a second action with
    // the same key would make the shortcut ambiguous in Qt.
    if (!record.Menu.empty() || record.Shortcut.empty() || !record.Trigger) continue;
    const QString name = Text(record.Id);
    // An action of this name from an earlier call is kept, so calling this again adds no
    // duplicates.
    if (window.findChild<QAction*>(name, Qt::FindDirectChildrenOnly) != nullptr) continue;
    auto* action = new QAction(Text(record.Text), &window);
    action->setObjectName(name);
    action->setShortcut(QKeySequence(Text(record.Shortcut)));
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    Connect(action, registry, record.Id);
  }
}

void RefreshMenuState(QMenuBar& bar, const commands::TCommandRegistry& registry) {
  for (QAction* top : bar.actions())
    if (top->menu() != nullptr) UpdateMenuState(*top->menu(), registry);
}

void BuildToolBar(QToolBar& bar, const commands::TCommandRegistry& registry,
                  const std::function<QIcon(const QString& name, const QString& label, const QString& group)>& icon) {
  for (const commands::TCommandRegistry::TToolButton& button : registry.ToolButtons()) {
    const commands::TCommandRecord* record = registry.Find(button.Id);
    // A button whose command is not registered is left out together with its separator.
    if (record == nullptr) continue;
    if (button.SeparatorBefore) bar.addSeparator();
    const QString hint = Text(record->Hint);
    const QString name = Text(record->ButtonName);
    QAction* action = bar.addAction(icon(name, Text(record->ButtonLabel), Text(record->ButtonGroup)), hint);
    // Named by the button and not by the command, so looking an action up by command id needs the
    // property set below.
    action->setObjectName(name);
    action->setToolTip(hint);
    // the button's state follows its command's rule (TQOR_D::UpdateToolButtons)
    action->setProperty("commandId", Text(record->Id));
    Connect(action, registry, record->Id);
  }
}

// The title is compared whole, with its ampersand: "File" does not find "&File".
QMenu* TopMenu(QMenuBar& bar, const QString& title) {
  for (QAction* top : bar.actions())
    if (top->menu() != nullptr && top->text() == title) return top->menu();
  return nullptr;
}

QAction* MenuAction(QMenuBar& bar, const std::string& id) {
  const QString name = Text(id);
  for (QAction* top : bar.actions()) {
    if (top->menu() == nullptr) continue;
    std::vector<QAction*> items;
    CollectItems(*top->menu(), items);
    // The first match in menu order is returned; separators and submenu entries cannot match,
    // since CollectItems leaves them out.
    for (QAction* item : items)
      if (item->objectName() == name) return item;
  }
  return nullptr;
}

}  // namespace qor::shell
