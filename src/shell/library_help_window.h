// Help for External Libraries: the Help menu item lists the help files of the loaded libraries and shows
// the one chosen (an HTML help file in a window of its own).
#pragma once

#include <QDialog>

#include <string>

#include "commands/command_registry.h"

class QTextBrowser;

namespace qor::shell {

class TQOR_D;

// The window that shows one library help file.
class TLibraryHelpDlg : public QDialog {
 public:
  TLibraryHelpDlg(QWidget* parent, const QString& title, const QString& html, const QString& folder);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

// Shows the help file (the name as the menu lists it, ampersands removed): an .HTM or .HTML file in the
// help window (modal), a missing file message 374, a WinHelp file (.HLP) the note that showing such files
// is not built. The window is titled "Help for " + title (empty: the library's name from the file).
void ShowLibraryHelp(QWidget* parent, const std::string& helpFile, const std::string& title = {});

// Gives "Help.ExternalLibraries" its state (enabled while a library brought a help file) and its action
// (a menu of the help files; the chosen one is shown).
void RegisterLibraryHelpCommands(commands::TCommandRegistry& registry, TQOR_D& window);

}  // namespace qor::shell
