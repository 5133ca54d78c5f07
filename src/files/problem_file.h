// Problem files: the full binary form (.QOR), the library form (.LIB), the plain text form and the
// older 5.182 form; the writer and the reader, the state they share with the section routines, and the
// interface through which the plot and diagram sections are written and read.
//
// Saving never overwrites the old file in place: the bytes go to a temporary file in the same folder,
// which is renamed over the old file only after every section was written and flushed. A failed write
// leaves the old file as it was, reports the error once and removes the temporary file.
//
// Reading takes the whole file into memory and walks it with a bounds-checked cursor. Every count that
// sizes what follows is checked against the bytes left before anything is allocated; a file that ends
// early or holds counts that do not fit is refused with message 368 (397 for too many variables, 636
// for a bad uncertainty record), and the open reports failure: a problem read only in part is never
// presented as complete.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/types.h>

#include "core/diagnostics.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "files/byte_io.h"

namespace qor {

// ---- Message ids of the file routines ------------------------------------------------------------
inline constexpr std::int32_t MsgOutOfMemory = 75;
inline constexpr std::int32_t MsgReadError = 368;        // "Unexpected error %%1 occurred while reading %%2."
inline constexpr std::int32_t MsgIoError = 389;          // "Unexpected I/O error: number %%1"
inline constexpr std::int32_t MsgTooManyVariables = 397;
inline constexpr std::int32_t MsgEditorLimit = 399;
inline constexpr std::int32_t MsgSaveCaption = 501;
inline constexpr std::int32_t MsgNewerVersion = 561;
inline constexpr std::int32_t MsgUncertaintyRead = 636;
inline constexpr std::int32_t MsgOldFormWarning = 642;
// The largest Equations text the editor takes.
inline constexpr std::int32_t EditorCharacterLimit = 196608;
// Bytes of one stored routine-local record.
inline constexpr std::size_t LocalRecordBytes = 170;
// The I/O code that message 368 shows for a file that ends before its contents do ("read beyond end
// of file") and for counts that cannot fit the bytes left.
inline constexpr int IoReadPastEnd = 100;

// ---- Forms -------------------------------------------------------------------------------------
enum class TProblemFileForm { Full, Library, Text, Xpt };
// The form the extension of a file name chooses (first four characters of the upper-cased extension;
// .LIB only when the problem has program units besides the main program).
TProblemFileForm FileFormOf(const std::string& fileName);
// path/~name: the autosave target and backup of path/name.
std::string CompanionFileName(const std::string& fileName);

// ---- Writer ------------------------------------------------------------------------------------
// The state a save shares with its section routines. Sections append to Out; the writer flushes it to
// the temporary file after every section (and whenever it holds more than a megabyte); a failed write
// sets Aborted, and the sections after it are skipped.
struct TProblemFileWriter {
  TByteWriter Out;
  bool OldForm = false;    // the 5.182 form
  bool PurgeVars = false;  // drop the main program's unused variables
  int Fd = -1;
  std::string TempName;
  std::string FileName;
  // A write failed: the error was shown once and nothing more is written.
  bool Aborted = false;
  // Writes what Out holds; false (Aborted set, the error shown once) when the write fails.
  bool Flush();
  // Flushes when Out has grown large; the sections call it inside long loops.
  bool FlushIfLarge();
  // Writes an int16 count; a count beyond the field refuses the save (its message shown once, nothing
  // replaces the target) and returns false. What names the thing counted, unit the things ("points").
  bool Count16(std::size_t count, const std::string& what, const std::string& unit);
  // Refuses the save for a size the file cannot hold; false.
  bool RefuseSize(const std::string& what, std::size_t count, const std::string& unit, std::size_t most);
};

// The system write that saves go through: a test replaces it to simulate a full disk. It behaves as
// POSIX write() (bytes written, or -1 with errno set).
using TFileWriteHook = ssize_t (*)(int fd, const void* data, std::size_t size);
void SetFileWriteHook(TFileWriteHook hook);  // nullptr: the system call

// Writes the problem to the file. SaveAsOld writes the 5.182 form, PurgeVars drops unused variables of
// the main program, Autosave writes the companion file's way (no change of ProblemUnchanged, the
// companion file is not deleted). Returns true when the file was written whole; false after a failure,
// which was shown once and left any older file untouched.
bool SaveProblemFile(const std::string& fileName, bool saveAsOld, bool purgeVars, bool autosave);

// Autosave copies that another run left (the program ended without saving) and that were found when their
// problem was opened where no one could answer for them: while kept, no save deletes the copy and no
// autosave writes over it (SaveProblemFile then returns false). Release: the user has answered.
void KeepAutoSaveCopy(const std::string& path);
void ReleaseAutoSaveCopy(const std::string& path);
bool AutoSaveCopyKept(const std::string& path);
// The copy the user chose to open is the run's own from then on: its problem's save deletes it and autosave
// writes it, as for a copy this run wrote.
void AdoptAutoSaveCopy(const std::string& path);
// True for an autosave copy this program wrote (and has not deleted since).
bool AutoSaveCopyWrittenHere(const std::string& path);

// ---- Reader ------------------------------------------------------------------------------------
// The state a read shares with its section routines.
struct TProblemFileReader {
  TByteReader In;
  std::string FileName;
  double FileVersion = 0;  // the header's version + 0.0001; 0 for files without a version
  bool Typed = true;       // the header began with W, X or C
  bool FullForm = false;
  bool LibraryForm = false;
  bool Merge = false;
  bool LoadingLibrary = false;  // the file is read for an equation library's load
  bool Maximize = false;
  std::int32_t ActiveWindow = 1;
  std::array<std::int32_t, 12> Stacking{};  // by window tag 1..11
  bool TooBig = false;
  bool Reported = false;  // the failure's message has been shown
  std::size_t TextLength = 0;  // characters of the Equations text read
  // What ended the read: the failure of the section that could not be read (none while the read goes on,
  // and none when a section failed through a step that left its own failure pending). OpenProblemBytes
  // leaves it as the pending error for its callers.
  TDiagnostic Failure;
  // Keeps and shows message 368 (once) for a file that ended early or holds counts that do not fit; returns false.
  bool Truncated();
  // Keeps the failure of a section (its message shown by the section); returns false.
  bool Fail(TDiagnostic failure) {
    Failure = std::move(failure);
    return false;
  }
  bool From(double version) const { return FileVersion >= version; }
  bool Below(double version) const { return FileVersion < version; }
};

// Reads a problem file (Merge: only its Equations text, inserted at the caret). True when the file was
// read to its end; false for .XPT files (imported), the library extensions .DLF/.DLP/.FDL, and after a
// failure, which leaves its failure as the pending error and its message shown. The read of an equation library's load
// (loadingLibrary) neither resets the problem nor renames the window, takes a newer file's version
// without asking, and marks the units it makes as the library's.
bool OpenProblemFile(bool merge, const std::string& fileName, bool loadingLibrary = false);
// An Equations text of length characters for the editor: more than EditorCharacterLimit while the
// editor keeps that limit fails with message 399, its box shown (never a text cut to fit).
TResult CheckEditorLimit(std::int64_t length);
// The length of a text as the editor holds it: every line end counts as CR LF (two characters), so a
// lone LF or CR counts once more than it stands in the text.
std::int64_t EditorTextLength(std::string_view text);
// A save of the Equations text refused before anything is written when the text (as the editor holds it)
// is longer than the editor takes: the file could not be opened again. Message 399's text with the reason;
// its box is shown when show is set and the run keeps no error boxes.
TResult CheckSavedTextFits(const std::string& fileName, bool show);
// The same for a file already in memory (the fuzz target and the distributable program use it).
bool OpenProblemBytes(const std::string& fileName, const std::uint8_t* data, std::size_t size, bool merge,
                      bool loadingLibrary = false);

// ---- Plot and diagram sections ----------------------------------------------------------------
// The built-in form writes and reads the plot section of PlotList (files/plot_section.h) and the diagram
// sections of DiagramModel() (files/diagram_section.h).
class TPlotDiagramSections {
 public:
  virtual ~TPlotDiagramSections() = default;
  virtual void WritePlotSection(TProblemFileWriter& w);
  // False with the failure left as the pending error when the section cannot be read.
  virtual bool ReadPlotSection(TProblemFileReader& r);
  virtual void WriteDiagramSection(TProblemFileWriter& w);
  virtual bool ReadDiagramSection(TProblemFileReader& r);
  // The string-value list that the reader merges with the diagram (from 4.42).
  virtual bool ReadStringValueList(TProblemFileReader& r);
  virtual void WriteDiagramObjects(TProblemFileWriter& w);
  virtual bool ReadDiagramObjects(TProblemFileReader& r);
};
void SetPlotDiagramSections(TPlotDiagramSections* sections);  // nullptr: the built-in form
TPlotDiagramSections& PlotDiagramSections();

// ---- Settings sections (fixed-size images) --------------------------------------------------------
void WriteUnitSettings(TByteWriter& w, std::size_t bytes);  // 32, or 15 in the 5.182 form
void ReadUnitSettings(TByteReader& r, std::size_t bytes);
void WriteStopCriteria(TByteWriter& w);
void ReadStopCriteria(TByteReader& r);
void WriteDefaultVarInfoBlock(TByteWriter& w);
void ReadDefaultVarInfoSection(TProblemFileReader& r);
// The same blocks for a given record (the defaults file stores the default copies). The readers take a
// record image of 32 (or 15) unit-settings bytes, 28 stop-criteria bytes or 26 x 64 default-variable
// bytes that the caller has checked is there.
void WriteUnitSettingsRecord(TByteWriter& w, const TUnitSettings& settings, std::size_t bytes);
void ReadUnitSettingsRecord(const std::uint8_t* image, std::size_t bytes, TUnitSettings& settings);
void WriteStopCriteriaRecord(TByteWriter& w, const TStopCriteria& criteria);
void ReadStopCriteriaRecord(const std::uint8_t* image, TStopCriteria& criteria);
void WriteDefaultVarInfoRows(TByteWriter& w, const TDefaultVarInfoBlock& block);
void ReadDefaultVarInfoRows(const std::uint8_t* image, TDefaultVarInfoBlock& block);
void WriteMinMaxBlock(TByteWriter& w);
void ReadMinMaxBlock(TByteReader& r);

// The main program's variables a purging save drops: no unknown number and not the variable of a
// Parametric column.
std::int32_t CountUnusedVariables();

// ---- Section routines (their own files) --------------------------------------------------------
// The variable records of one unit (a nil unit: an empty list written; a read that fails).
void WriteVariableInfo(TProblemFileWriter& w, TModuleRecord* unit);
bool ReadVariableInfo(TProblemFileReader& r, TModuleRecord* unit);
void WriteModuleRecords(TProblemFileWriter& w);
bool ReadModuleRecords(TProblemFileReader& r);
void WriteLocalVariableInfo(TProblemFileWriter& w);
bool ReadLocalVariableInfo(TProblemFileReader& r);
void WriteWindowPositions(TProblemFileWriter& w);
bool ReadWindowPositions(TProblemFileReader& r);
void WriteUncertaintySection(TProblemFileWriter& w);
bool ReadUncertaintySection(TProblemFileReader& r);
void WriteCustomColors(TProblemFileWriter& w);
bool ReadCustomColors(TProblemFileReader& r);
void WriteStringValueStub(TProblemFileWriter& w);

// ---- Text helpers ------------------------------------------------------------------------------
// ConvertFileSeparators (the text of a file written with the other decimal separator) is in core/number_text.h.
// The lines of the equations with unit checking off, of the units the last compile defined.
std::vector<std::int32_t> NoUnitCheckEquationLines();
// The "{$NC$ n n }" directive listing the lines of equations with unit checking off ("" when none).
std::string NoUnitCheckDirective();
// Takes a trailing "{$NC$ ...}" directive off a text read from a file; its line numbers go to
// NoUnitCheckLines.
void RemoveNoUnitCheckDirective(std::string& text);
// A variable of this name holds a string: the name ends with "$", holds "$[", or (in a unit in complex
// mode) holds "$_r".
bool IsStringVariableName(const std::string& name, bool complexUnit);
// Marks a variable read from a file as a string variable (by its name) or not; a string variable takes
// its text again when its equation is solved, so its value is the first string's index until then.
void MarkStringVariable(TVariableInfo& v, bool complexUnit);

}  // namespace qor
