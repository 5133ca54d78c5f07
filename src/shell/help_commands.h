// The Help menu's own commands (Help Index, Using Help, the PDF manual, the About box) and File > Load Textbook with the
// textbook menus it builds.
#pragma once

#include <QString>

#include <string>

#include "commands/command_registry.h"

namespace qor::shell {

class TQOR_D;

// Registers the help and textbook commands (Help > About QOR among them) and makes the window's textbook
// menus.
void RegisterHelpCommands(commands::TCommandRegistry& registry, TQOR_D& window);
// Help > Help Index (F1 and the tool button): the help window on its contents page.
void ShowHelpIndex(TQOR_D& window);
// The manual's file: QOR_MANUAL.PDF (any letter case) in the program folder (the data folder of an
// installed program), else beside the program itself (where a build makes it); empty when it is in
// neither.
std::string ManualFile();
// The folder the manual is looked for beside the program: the running program's own folder unless set
// (a test sets it; an empty text goes back to the program's folder).
void SetManualProgramDirectory(const std::string& folder);
// Help > QOR Manual: opens the manual with the desktop's PDF viewer; when there is none, says so
// (message 374 naming the file). False when it was not opened.
bool OpenManual();
// The About box's version line.
QString AboutVersionLine();

}  // namespace qor::shell
