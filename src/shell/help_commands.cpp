/*
 * Registers the help and textbook commands and carries out the help ones: topics go to the help
 * window, About to a message box, and the manual to the desktop. The manual is looked up at each
 * use, first in ProgramFolder and then in one fallback folder, so nothing is checked at
 * registration. The commands keep plain pointers to the window and its textbook menus, so both
 * must live as long as the commands can be triggered.
 */
#include "shell/help_commands.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <filesystem>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_state.h"
#include "core/services.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/textbook_menus.h"

namespace qor::shell {

namespace fs = std::filesystem;

namespace {

// Looked up with FindFileNoCase, so the file on disk may be spelled in other letter case.
constexpr const char* ManualName = "QOR_MANUAL.PDF";

// Registers the command with its menu item (keeping the rest of a record registered before).
void Set(commands::TCommandRegistry& registry, const std::string& id, const char* menu, const char* group, int order,
         const char* text, std::function<void()> trigger) {
  // Starts from a copy of the existing record, so fields not set below, such as Enabled, keep
  // their values when the command is registered again.
  const commands::TCommandRecord* existing = registry.Find(id);
  commands::TCommandRecord r = existing != nullptr ? *existing : commands::TCommandRecord{};
  r.Id = id;
  r.Menu = menu;
  r.Group = group;
  r.Order = order;
  r.Text = text;
  r.Trigger = std::move(trigger);
  registry.Register(std::move(r));
}

void ShowAbout(QWidget* parent) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QStringLiteral(" "));
  box.setTextFormat(Qt::RichText);
  box.setText(QStringLiteral("<p align=center><font color=red size=+3><b><i>Qorvant</i></b></font></p>"
                             "<p align=center>%1</p>")
                  .arg(AboutVersionLine()));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace

QString AboutVersionLine() { return QStringLiteral("Version %1").arg(QString::fromStdString(ProgramVersion)); }

void ShowHelpIndex(TQOR_D& window) { HelpWindowOf(window).ShowTopic(QStringLiteral("index.html")); }

namespace {
// The local static is made at the first call, so the folder can be set early without depending on
// the order in which globals are built.
std::string& ManualProgramDirectory() {
  static std::string folder;
  return folder;
}
}  // namespace

// An empty folder brings back the default, the directory of the running application.
void SetManualProgramDirectory(const std::string& folder) { ManualProgramDirectory() = folder; }

// Returns an empty string when neither place has the manual. A folder that was set replaces the
// application's directory: if it lacks the manual, that directory is not tried.
std::string ManualFile() {
  std::string found = FindFileNoCase(ProgramFolder, ManualName);
  if (!found.empty()) return found;
  const std::string beside = !ManualProgramDirectory().empty()
                                 ? ManualProgramDirectory()
                                 : QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
  return beside.empty() ? std::string() : FindFileNoCase(beside, ManualName);
}

bool OpenManual() {
  const std::string manual = ManualFile();
  if (manual.empty()) {
    // The message names the expected place in ProgramFolder, even though the fallback folder was
    // searched too.
    MessageParams[1] = (fs::path(ProgramFolder) / ManualName).string().substr(0, MessageParamLength);
    ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
    return false;
  }
  // The desktop's program for PDF documents opens it; RunOrOpenFile reports a failure.
  return RunOrOpenFile(manual);
}

void RegisterHelpCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  auto* textbooks = TextbookMenusOf(window);
  // Reuses the window's textbook menus when they exist, so that a second set is not made for the
  // same window.
  if (textbooks == nullptr) textbooks = new TTextbookMenus(window);
  Set(registry, "Help.UsingHelp", "&Help", "Help.Help", 30, "Using &Help", [w] { HelpWindowOf(*w).ShowTopic(QStringLiteral("using_help.html")); });
  Set(registry, "Help.Manual", "&Help", "Help.Help", 40, "QOR Manual (Acrobat)", [] { OpenManual(); });
  Set(registry, "File.LoadTextbook", "&File", "File.Library", 20, "Load &Textbook", [textbooks] { textbooks->ChooseAndLoad(); });
  if (const commands::TCommandRecord* found = registry.Find("File.LoadTextbook")) {
    // Changed on a copy and registered again, since Set has no arguments for these two fields.
    commands::TCommandRecord r = *found;
    // a distributable program opens no problem but its own
    r.Enabled = [] { return !RecordingMacro && !DistributableMode; };
    r.EnabledWhileMenuOpen = true;
    registry.Register(std::move(r));
  }
  Set(registry, "Help.About", "&Help", "Help.About", 10, "&About QOR", [w] { ShowAbout(w); });
}

}  // namespace qor::shell
