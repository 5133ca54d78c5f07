// The whole menu bar and tool bar of a fresh main window, written out line by line and compared with the
// kept picture of them (tests/data/main_menu_bar.txt): every menu, submenu, item, text, shortcut,
// separator, check mark, the enabled state while the menu is open and after it closes, and every tool
// button. A change to any of them shows here as a changed line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <memory>

#include "shell/main_window.h"
#include "shell/equation_form.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

QString Flags(const QAction& item) {
  QString flags = item.isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
  if (item.isCheckable()) flags += item.isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
  if (!item.isVisible()) flags += QStringLiteral(" hidden");
  return flags;
}

// One line per entry of a menu: "-" for a separator, "> title" for a submenu (its entries indented below
// it), else "text | shortcut | id | state while open | state after closing".
void DumpEntries(QMenu& menu, const QString& indent, const QMap<QAction*, QString>& open,
                 const QMap<QAction*, QString>& closed, QStringList& out) {
  for (QAction* item : menu.actions()) {
    if (item->isSeparator()) {
      out << indent + QStringLiteral("-");
    } else if (item->menu() != nullptr) {
      out << indent + QStringLiteral("> ") + item->text() + QStringLiteral(" | ") + open.value(item);
      DumpEntries(*item->menu(), indent + QStringLiteral("  "), open, closed, out);
    } else if (!item->objectName().isEmpty()) {  // not the recent files the File menu lists
      out << indent + QStringLiteral("%1 | %2 | %3 | open: %4 | closed: %5")
                          .arg(item->text(), item->shortcut().toString(), item->objectName(), open.value(item),
                               closed.value(item));
    }
  }
}

void CollectStates(QMenu& menu, QMap<QAction*, QString>& states) {
  for (QAction* item : menu.actions()) {
    if (item->menu() != nullptr) CollectStates(*item->menu(), states);
    states[item] = Flags(*item);
  }
}

QString Dump(TQOR_D& window) {
  QStringList out;
  for (QAction* top : window.menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (menu == nullptr) continue;
    // as the user opens the menu and closes it again
    Q_EMIT menu->aboutToShow();
    QMap<QAction*, QString> open;
    CollectStates(*menu, open);
    Q_EMIT menu->aboutToHide();
    QMap<QAction*, QString> closed;
    CollectStates(*menu, closed);
    out << top->text();
    DumpEntries(*menu, QStringLiteral("  "), open, closed, out);
  }
  out << QStringLiteral("tool bar");
  for (QAction* button : window.Speedbar()->actions())
    out << (button->isSeparator() ? QStringLiteral("  -")
                                  : QStringLiteral("  %1 | %2").arg(button->objectName(), button->toolTip()));
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST(MenuBarDump, AFreshWindowShowsTheKeptMenuBarAndToolBar) {
  EnsureApplication();
  StartEngineWithData();
  // as a fresh program finds it: nothing to paste
  QApplication::clipboard()->clear();
  auto window = std::make_unique<TQOR_D>();
  window->show();
  window->Equations()->BringToFront();
  const QString dump = Dump(*window);
  window.reset();

  QFile kept(QStringLiteral(QOR_TEST_DATA_DIR "/main_menu_bar.txt"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "missing kept menu bar; this window shows:\n" << dump.toStdString();
  const QStringList expected = QString::fromUtf8(kept.readAll()).split(QLatin1Char('\n'));
  const QStringList actual = dump.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const QString want = i < expected.size() ? expected[i] : QStringLiteral("(nothing)");
    const QString got = i < actual.size() ? actual[i] : QStringLiteral("(nothing)");
    if (want != got) {
      ADD_FAILURE() << "line " << i + 1 << ": expected \"" << want.toStdString() << "\", shown \""
                    << got.toStdString() << "\"\nthis window shows:\n"
                    << dump.toStdString();
      break;
    }
  }
}

}  // namespace
}  // namespace qor::shell
