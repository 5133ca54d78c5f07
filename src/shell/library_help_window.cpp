/*
 * Shows the help files that loaded libraries bring along. The registered command builds a popup
 * menu from the current list of files and hands the chosen one to ShowLibraryHelp. That function
 * decides by the file's suffix and by whether it opens: either a message box appears, or the
 * file's HTML is read whole and given to a modal TLibraryHelpDlg. The window gets text and a
 * folder rather than a file name, so it does no file checks itself.
 */
#include "shell/library_help_window.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "commands/library_help.h"
#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "platform/text_codec.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"

namespace qor::shell {

TLibraryHelpDlg::TLibraryHelpDlg(QWidget* parent, const QString& title, const QString& html, const QString& folder)
    : QDialog(parent) {
  setObjectName(QStringLiteral("LibraryHelpDlg"));
  setWindowTitle(QStringLiteral("Help for ") + title);
  resize(640, 480);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpText"));
  // The HTML is set as plain text with no location of its own; the help file's folder as search
  // path lets relative links and pictures be found.
  browser_->setSearchPaths({folder});
  browser_->setOpenExternalLinks(false);
  browser_->setHtml(html);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_);
  layout->addWidget(buttons);
}

void ShowLibraryHelp(QWidget* parent, const std::string& helpFile, const std::string& title) {
  const std::string name = commands::LibraryHelpFileName(helpFile);
  const QString path = platform::FromWindows1252(name);
  const QFileInfo info(path);
  const QString suffix = info.suffix().toUpper();
  if (suffix == QStringLiteral("HLP")) {
    // MessageParams is shared by the program's messages, so the entry is borrowed for this text
    // and put back afterwards.
    const std::string saved = MessageParams[1];
    MessageParams[1] = "Showing WinHelp (.HLP) help files";
    ShowMessageBox(MessageTextOf(msg::NotBuiltYet), MsgInfo, false);
    MessageParams[1] = saved;
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    MessageParams[1] = name;
    ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
    return;
  }
  // Each byte becomes the character with the same code; a character set named inside the HTML
  // plays no part.
  const QString html = QString::fromLatin1(file.readAll());
  TLibraryHelpDlg dialog(parent, platform::FromWindows1252(title.empty() ? commands::LibraryHelpCaption(name) : title), html,
                         info.absolutePath());
  // Blocks until the window is closed, which is why the dialog can live on the stack.
  RunModal(dialog);
}

void RegisterLibraryHelpCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  const commands::TCommandRecord* found = registry.Find("Help.ExternalLibraries");
  commands::TCommandRecord record = found != nullptr ? *found : commands::TCommandRecord{};
  record.Id = "Help.ExternalLibraries";
  record.Menu = "&Help";
  record.Group = "Help.Help";
  record.Order = 20;
  record.Text = "Help for External Libraries";
  record.Enabled = [] { return !commands::LibraryHelpFiles().empty(); };
  record.Trigger = [w] {
    // Fetched at each trigger, so libraries loaded since the registration are included. The menu
    // items refer to this copy by index.
    const std::vector<std::string> files = commands::LibraryHelpFiles();
    if (files.empty()) {
      ShowMessageBox("None of the libraries loaded has a help file.", MsgInfo, false);
      return;
    }
    QMenu menu(w);
    menu.setObjectName(QStringLiteral("HelpforLibraryRoutines1"));
    for (std::size_t i = 0; i < files.size(); ++i) {
      QString caption = platform::FromWindows1252(commands::LibraryHelpCaption(files[i]));
      // Qt takes a single ampersand in a menu text as a shortcut mark; doubled, "A&&B" is shown as
      // "A&B".
      caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
      QAction* item = menu.addAction(caption);
      // The index identifies the file, so equal captions and the doubled ampersands do no harm.
      item->setData(static_cast<int>(i));
    }
    // Stays null when the menu is closed without a choice. The lambda may hold it by reference
    // because exec returns before it goes out of scope.
    const QAction* chosen = nullptr;
    QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* item) { chosen = item; });
    menu.exec(QCursor::pos());
    if (chosen != nullptr) ShowLibraryHelp(w, files[static_cast<std::size_t>(chosen->data().toInt())]);
  };
  registry.Register(std::move(record));
}

}  // namespace qor::shell
