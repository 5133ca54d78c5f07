#include "shell/command_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace qor::shell {

namespace {

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Runs the command the registry holds under the id when the action fires.
void Connect(QAction* action, const commands::TCommandRegistry& registry, const std::string& id) {
  QObject::connect(action, &QAction::triggered, action, [&registry, id] {
    if (const commands::TCommandRecord* record = registry.Find(id); record != nullptr && record->Trigger)
      record->Trigger();
  });
}

}  // namespace

void BuildMenuBar(QMenuBar& bar, const commands::TCommandRegistry& registry) {
  for (const std::string& title : registry.Menus()) {
    QMenu* menu = bar.addMenu(Text(title));
    bool ruled = false;
    for (const commands::TCommandRecord* record : registry.MenuItems(title)) {
      if (record->SeparatorBefore) menu->addSeparator();
      QAction* item = menu->addAction(Text(record->Text));
      item->setObjectName(Text(record->Id));
      if (!record->Shortcut.empty()) item->setShortcut(QKeySequence(Text(record->Shortcut)));
      Connect(item, registry, record->Id);
      ruled = ruled || static_cast<bool>(record->Enabled);
    }
    if (!ruled) continue;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &registry] {
      for (QAction* item : menu->actions()) {
        const commands::TCommandRecord* record = registry.Find(item->objectName().toStdString());
        if (record != nullptr && record->Enabled) item->setEnabled(record->Enabled());
      }
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, &registry] {
      for (QAction* item : menu->actions()) {
        const commands::TCommandRecord* record = registry.Find(item->objectName().toStdString());
        if (record != nullptr && record->EnabledWhileMenuOpen) item->setEnabled(true);
      }
    });
  }
}

void BuildToolBar(QToolBar& bar, const commands::TCommandRegistry& registry,
                  const std::function<QIcon(const QString& label, const QString& group)>& icon) {
  for (const commands::TCommandRegistry::TToolButton& button : registry.ToolButtons()) {
    const commands::TCommandRecord* record = registry.Find(button.Id);
    if (record == nullptr) continue;
    if (button.SeparatorBefore) bar.addSeparator();
    const QString hint = Text(record->Hint);
    QAction* action = bar.addAction(icon(Text(record->ButtonLabel), Text(record->ButtonGroup)), hint);
    action->setObjectName(Text(record->ButtonName));
    action->setToolTip(hint);
    Connect(action, registry, record->Id);
  }
}

QMenu* TopMenu(QMenuBar& bar, const QString& title) {
  for (QAction* top : bar.actions())
    if (top->menu() != nullptr && top->text() == title) return top->menu();
  return nullptr;
}

QAction* MenuAction(QMenuBar& bar, const std::string& id) {
  const QString name = Text(id);
  for (QAction* top : bar.actions()) {
    if (top->menu() == nullptr) continue;
    for (QAction* item : top->menu()->actions())
      if (item->objectName() == name) return item;
  }
  return nullptr;
}

}  // namespace qor::shell
