/*
 * Holds the one macro recorder of the whole program and passes command lines on to it, dropping
 * them when recording is off or no recorder is set.
 */
#include "core/macro_recording.h"

#include "core/problem_state.h"

namespace qor {

namespace {
// Not owned: nothing here deletes the recorder, so whoever installs one must keep it alive until
// another recorder or nullptr is set.
TMacroRecorder* g_recorder = nullptr;
}

// Replaces the recorder without telling the earlier one. Passing nullptr detaches it, after which
// lines are dropped and UnsavedMacroLines answers false.
void SetMacroRecorder(TMacroRecorder* recorder) { g_recorder = recorder; }
TMacroRecorder* MacroRecorder() { return g_recorder; }

// Without a recorder there is nothing to lose, so the answer is false. A recorder that does not
// override UnsavedLines, such as the headless one, also gives false.
bool UnsavedMacroLines() { return g_recorder != nullptr && g_recorder->UnsavedLines(); }

// Callers need not test for recording themselves: the line is dropped unless RecordingMacro is set
// and a recorder is installed. Installing a recorder does not start recording by itself.
void RecordMacroLine(const std::string& line) {
  if (RecordingMacro && g_recorder != nullptr) g_recorder->AppendLine(line);
}

}  // namespace qor
