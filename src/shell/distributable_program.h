// A distributable program at run time: the embedded problems offered in the File menu, the problem read
// from the program's own file and the windows arranged by its options, the menus that follow the options
// of the problem in use, the startup message and the help of an embedded problem; and File > Make
// Distributable Program, which opens the setup dialog.
#pragma once

#include <string>

#include "commands/command_registry.h"

namespace qor::shell {

class TQOR_D;

// Registers File > Make Distributable Program and, in a distributable program, the File menu's items of
// the embedded problems ("1. " + menu text), the Help menu's startup message and help items, and the
// rules by which the Tables, Plots, Options and Windows items follow the options of the problem in use.
// Commands a distributable program does not offer (New, Open, Merge, Save, Save As, the Options menu,
// and those its options leave off) refuse to run, also from a shortcut or a macro line.
// Call it after the main menu is arranged.
void RegisterDistributableCommands(commands::TCommandRegistry& registry, TQOR_D& window);

// The start of a distributable program once the libraries are loaded: the startup message (unless
// silent), then the embedded problem of the variant read and the windows arranged by its options.
void StartDistributableProgram(TQOR_D& window, int variant, bool silent);

// Switches to embedded problem m (1..FileCount): reads it, arranges the windows, compiles the equations
// in check-only mode and clears the editor's undo. False for a number beyond the problems.
bool SwitchEmbeddedProblem(TQOR_D& window, int m);

// The startup message in a box titled with the program file's name, when the record asks for it.
void ShowStartupMessage();

// The help file of the embedded problem in use: a path that begins with "..\" or "../" is taken in the
// program's folder. A missing file shows message 374 as a warning; false then.
bool ShowEmbeddedHelp();

}  // namespace qor::shell
