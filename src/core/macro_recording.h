// Macro recording: while RecordingMacro is set, the commands that change the problem append their macro
// command lines to the macro window. The windows library installs a recorder that writes into the macro
// window; tests and tools install the headless recorder, which keeps the lines.
#pragma once

#include <string>
#include <vector>

namespace qor {

class TMacroRecorder {
 public:
  virtual ~TMacroRecorder() = default;
  virtual void AppendLine(const std::string& line) = 0;
  // The macro holds lines not written to its file.
  virtual bool UnsavedLines() const { return false; }
  // Asks the person whether to write those lines (the question of closing the macro), as the program ends.
  // False when the lines were to be written and could not be (the program then does not end).
  virtual bool AskToSaveLines() { return true; }
};

// Keeps the recorded lines in order.
class THeadlessMacroRecorder final : public TMacroRecorder {
 public:
  void AppendLine(const std::string& line) override { Lines.push_back(line); }
  std::vector<std::string> Lines;
};

// The recorder in use (nullptr: lines are dropped while no macro window exists).
void SetMacroRecorder(TMacroRecorder* recorder);
TMacroRecorder* MacroRecorder();
// Appends the line to the macro window when RecordingMacro is set.
void RecordMacroLine(const std::string& line);
// The recorder in use holds macro lines not written to their file.
bool UnsavedMacroLines();

}  // namespace qor
