// The buttons of the Diagram window and what they do in run mode: the fixed buttons of every window
// (Calculate, Help; Save and Load of the main window; Home and Up a Level of the child windows) and the
// added buttons of the model's button list (plot-access, file-link and print buttons), each shown on the
// window of its level. Calculate runs Solve, Solve Table, Min/Max or Min/Max Table (the table actions
// run the Parametric tables themselves when the button skips confirmations); Help opens the window's
// help file; Save and Load write and read the inputs as a variable-information file; a print button
// prints its window; a plot-access button shows its plot; a file link starts a program, opens a problem
// file, an embedded problem of a distributable program or a child window, or plays a macro with
// parameters.
#pragma once


class QPrinter;

#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/diagram_records.h"
#include "diagram/diagram_glyphs.h"

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::diagram {

class TDiagramForm;

// An added button of a window: Record is its index in the model's button list.
class TPlotButton : public QPushButton {
  Q_OBJECT
 public:
  TPlotButton(QWidget* parent, std::int32_t record);
  const std::int32_t Record;
};


// The buttons of the form's level follow the model (placed at their stored bounds, or for an unplaced
// Home or Up a Level button at the window's bottom-right corner).
void SyncButtons(TDiagramForm& form);

// What the actions call outside the diagram. The defaults use the program's windows and printer;
// tests replace single members.
struct TButtonServices {
  commands::TCommandRegistry* Registry = nullptr;
  // The current problem file ("" untitled).
  std::function<std::string()> ProblemFileName;
  // Prints the window of a level straight to the printer; false when no job could be opened (the
  // button then reports it). Without a printer set up, ChoosePrinter is asked first.
  std::function<bool(std::int32_t level, const std::string& title)> PrintWindow;
  // Chooses the printer or the PDF file when no printer is set up (the printer dialog, which offers
  // printing to a PDF file); false when the user cancels.
  std::function<bool(QPrinter& printer)> ChoosePrinter;
  // Shows plot n (1-based) in the Plot window with its button back to the diagram window returnTo;
  // false when there is no such plot.
  std::function<bool(std::int32_t plot, QWidget* returnTo)> ShowPlot;
  // Opens a document with its program, or starts a program.
  std::function<bool(const std::string& path)> OpenDocument;
  // Shows a help file that is text or HTML in the program's own help window, captioned "Help for " +
  // title; false when it was not shown (it has been reported).
  std::function<bool(const std::string& path, const std::string& title)> ShowHelpFile;
  // Plays a macro file with the parameters for "%%1", "%%2" ..., its log QORMacro.log beside it; false when
  // it did not run to its end or a command logged a message on the way (what went wrong in failure).
  std::function<bool(const std::string& file, const std::vector<std::string>& parameters, std::string& failure)>
      RunMacro;
};
TButtonServices& ButtonServices();
// The defaults for a registry (the program's commands).
void InstallButtonServices(commands::TCommandRegistry& registry);

// The actions (run mode).
void RunCalculateAction(TDiagramForm& form);
// Help: a text or HTML help file shows in the program's help window (ShowHelpFile), any other goes to
// its program (OpenDocument), which reports when no viewer showed it.
void RunHelpAction(TDiagramForm& form);
// Whether a help file is shown in the program's own help window: text and HTML files (by extension;
// a file without an extension is taken as text).
bool HelpFileShownInHelpWindow(const std::string& path);
// Save Inputs: the guesses take the current values and every variable of the main program goes into the
// chosen .VAR file. False when nothing was written (Cancel or an error, which is shown).
bool RunSaveInputsAction();
// Load Inputs: the chosen .VAR file sets the variables' guesses; the inputs and outputs show them.
bool RunLoadInputsAction();
void RunHomeAction(TDiagramForm& form);
void RunUpALevelAction(TDiagramForm& form);
void RunAddedButton(TDiagramForm& form, std::int32_t record);

// The inputs and outputs take the values of their variables' guesses (after a .VAR file was read).
void UpdateInputs();

// A macro link's target "FILE.QMF : P1, P2 ...": the file (up to and including ".QMF", upper case) and
// the parameters (split at blanks and at the argument separator outside square brackets; a parameter
// that names a variable of the main program becomes its value in its format). Returns 0, or the id of
// the message that refuses it: 625 no ".QMF", 374 the file is not found, 16 a parenthesis in a
// parameter (MessageParams filled).
struct TMacroCall {
  std::string File;
  std::vector<std::string> Parameters;
};
std::int32_t ParseMacroCall(const std::string& target, TMacroCall& call);

// The lines a Save Inputs file holds: the "//" line (the problem's upper-cased name, when it names a
// .QOR file), then one line per variable of the main program, sorted as text.
std::vector<std::string> SaveInputsLines(const std::string& problemFile);

}  // namespace qor::diagram
