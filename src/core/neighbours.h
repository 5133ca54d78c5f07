// What the engine asks of the subsystems around it: the tables, the settings dialogs, the application
// shell with the Equations editor, the result windows, the plot window and the Diagram window. Each is a
// small abstract class holding only the calls the engine makes; the windows library installs its
// implementations at start, and until then (and in tests and tools) the headless forms answer and keep a
// log of the calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Tables: the Parametric, Lookup, Arrays and Integral table windows and the loaded lookup files.
class TTableService {
 public:
  virtual ~TTableService() = default;
  // Deletes every table of the Parametric and Lookup windows and closes them, frees the Arrays and
  // Integral table windows, frees the four table lists.
  virtual void DisposeTables() = 0;
  // TableLists[1..4] := nil (the table records stay with their windows).
  virtual void ClearTableLists() = 0;
  // Frees every lookup-file record of LookupFileList that does not carry its keep mark, with its columns,
  // and relinks the others in their order.
  virtual void DisposeUnkeptLookupFiles() = 0;
  // The Solve Table dialog's remembered setting := 1.
  virtual void ResetSolveTableDialog() = 0;
};

// Settings dialogs and problem files.
class TSettingsService {
 public:
  virtual ~TSettingsService() = default;
  // The Variable Information dialog's remembered width and height := -1 (default size).
  virtual void ResetVarInfoDialogSize() = 0;
};

// The application shell: main window, menus and dialogs of its own.
class TShellService {
 public:
  virtual ~TShellService() = default;
  // Removes the entries added to the Help menu (library help entries), keeping the first `keep`.
  virtual void TrimHelpMenu(int keep) = 0;
  // Sets the main window's caption for the file name (empty: the plain title).
  virtual void SetCaption(const std::string& fileName) = 0;
  virtual void SetSaveItemCaption(const std::string& caption) = 0;
  // The Insert Array dialog's remembered settings := 0.
  virtual void ResetInsertArrayDialog() = 0;
  // ActiveChildWindow := the Equations window.
  virtual void ActivateEquationsWindow() = 0;
  // Before a problem file is written: the places of the open child windows go into WindowPlacements.
  // Without windows there is nothing to record, and WindowPlacements keeps what it holds.
  virtual void RecordWindowPlaces() {}
};

// A copy of a text with every line end (CR LF, a lone LF or a lone CR) written as CR LF, with the offset
// mapping between the copy and the text it was made from. The compiler counts offsets in the CR LF form;
// an editor whose own text has one-character line ends maps them back with this.
class TCrLfText {
 public:
  TCrLfText() = default;
  explicit TCrLfText(std::string text);
  const std::string& Original() const { return original_; }
  const std::string& CrLf() const { return crlf_; }
  // The offset in the copy of an offset of the original (clamped to 0 .. size).
  std::int32_t ToCrLf(std::int32_t originalOffset) const;
  // The offset in the original of an offset of the copy (clamped to 0 .. size). An offset on the added
  // half of a line end maps to that line end.
  std::int32_t ToOriginal(std::int32_t crlfOffset) const;

 private:
  std::string original_;
  std::string crlf_;
  std::vector<std::int32_t> singleEnds_;  // offsets in the original of one-character line ends
  std::vector<std::int32_t> addedChars_;  // offsets in the copy of the characters added to them
};

// The text as CR LF (the compiler's form of any text).
std::string ToCrLfText(const std::string& text);

// The view of the Equations editor that a compile saves and restores.
struct TEditorView {
  std::int32_t FirstVisibleLine = 0;
  std::int32_t SelStart = 0;
  std::int32_t SelLength = 0;
  std::int32_t VerticalScroll = 0;
  std::int32_t HorizontalScroll = 0;
};

// The editor of the Equations window. Offsets count characters of the text as the engine sees it (CR LF
// line ends, whatever the editor keeps internally); lines are numbered from 0 (line n of a statement
// count is index n - 1).
class TEquationEditor {
 public:
  virtual ~TEquationEditor() = default;
  // The text with CR LF line ends; the compiler copies it once per compile.
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  // Puts text in place of the selection (at the caret when nothing is selected), as a paste does: a
  // windowed editor keeps it undoable; the caret ends after the text. The default rewrites the whole text.
  virtual void ReplaceSelection(const std::string& text);
  virtual std::int32_t SelStart() const = 0;
  virtual std::int32_t SelLength() const = 0;
  virtual void SetSelection(std::int32_t start, std::int32_t length) = 0;
  // Selects start .. end and, in an editor on the screen, scrolls so that the line of start stands in the
  // middle of the visible lines; nothing when flag < 0. An editor without a view only selects.
  virtual void SelectRange(std::int32_t start, std::int32_t end, std::int32_t flag) {
    if (flag >= 0) SetSelection(start, end - start);
  }
  virtual std::int32_t LineCount() const = 0;
  // The text of line n without its line end; empty outside 0..LineCount()-1.
  virtual std::string Line(std::int32_t n) const = 0;
  // Replaces the text of line n (nothing outside 0..LineCount()-1).
  virtual void ReplaceLine(std::int32_t n, const std::string& text) = 0;
  // The line (from 0) that holds the character at the offset.
  virtual std::int32_t LineFromChar(std::int32_t offset) const = 0;
  // The offset of the first character of line n (the text's length after the last line).
  virtual std::int32_t LineOffset(std::int32_t n) const;
  // The compiler's table of line offsets, read and written by the statement reader (it is not the
  // editor's own line index: the compiler zeroes and refills it on every compile).
  virtual std::vector<std::int32_t>& LineStarts() = 0;
  // Reapplies the editor's font settings (TEquationForm.SetFontInfo).
  virtual void SetFontInfo() = 0;
  // Lays the window out again (TEquationForm.FormResize).
  virtual void FormResize() = 0;
  // The window's view state field := 0.
  virtual void ResetViewState() = 0;

  // ---- Services of the compile (the defaults do what an editor without them can) ------------------
  // Freezes or releases the editor's drawing while a compile reads the text.
  virtual void SetDrawingFrozen(bool /*frozen*/) {}
  // Hides or shows the editor.
  virtual void SetEditorVisible(bool /*visible*/) {}
  // Hides or shows the selection.
  virtual void SetSelectionHidden(bool /*hidden*/) {}
  // The view: first visible line, selection and scroll positions; RestoreView puts the selection to the
  // start, scrolls to the first visible line and then selects the saved range.
  virtual TEditorView SaveView() const { return TEditorView{0, SelStart(), SelLength(), 0, 0}; }
  virtual void RestoreView(const TEditorView& view) { SetSelection(view.SelStart, view.SelLength); }
  // Gives the editor the keyboard focus.
  virtual void Focus() {}
  // True while the editor takes no text beyond the window editor's character limit (the problem-file
  // readers refuse a longer text with message 399); an editor of a program without the window (the
  // command line) may take longer texts.
  virtual bool KeepsCharacterLimit() const { return true; }
  // Resets the range from .. to (the whole text when to is negative) to black normal text.
  virtual void ClearTextStyle(std::int32_t /*from*/, std::int32_t /*to*/) {}
  // Shows the range start .. end as a comment (kind 1: a comment whose text begins with "!").
  virtual void StyleComment(std::int32_t /*start*/, std::int32_t /*end*/, int /*kind*/) {}
};

// The result windows and printing.
enum class TResultWindow { Solution = 2, Residuals = 3, Formatted = 5 };

class TResultWindows {
 public:
  virtual ~TResultWindows() = default;
  // Scrolls the window to its start (the Solution window vertically, the others both ways) and hides it.
  virtual void ResetWindow(TResultWindow window) = 0;
  virtual bool DebugWindowExists() const = 0;
  // Releases the Debug window and clears WindowTable[11].
  virtual void ReleaseDebugWindow() = 0;
  // The Print dialog's page-range mark := false, PrintAllPages and its companion flag := true,
  // PrintSelection[1..12] := -1.
  virtual void ResetPrintSettings() = 0;
};

// The plot window.
class TPlotService {
 public:
  virtual ~TPlotService() = default;
  // Disposes of every plot and clears the tabs and the plot list (TPlotForm.DisposeAll).
  virtual void DisposeAll() = 0;
  // Clears the plot window's current-plot references.
  virtual void ClearCurrentPlot() = 0;
  // Closes the plot window (tag 9).
  virtual void CloseWindow() = 0;
  // Plot n (1-based) of PlotList was made or changed: the window shows it and redraws it (bringToFront:
  // the window is shown and raised).
  virtual void ShowPlot(int plotNumber, bool bringToFront) = 0;
  // Plot n was taken out of PlotList: the window drops its tab.
  virtual void PlotDeleted(int plotNumber) = 0;
};

// The Diagram window.
enum class TDiagramButton { Help, Calculate, Save, Load };

class TDiagramService {
 public:
  virtual ~TDiagramService() = default;
  // The window is shown (TGForm shown flag).
  virtual bool IsShown() const = 0;
  // Items of TextItems whose kind byte is 1 (input variables).
  virtual std::int32_t InputItemCount() const = 0;
  // Reads the input open for editing back into its variable before a calculation: 0 when it was taken
  // (or none is open), else the id of the message shown (437 or 438); the calculation then stops.
  virtual std::int32_t UnloadHide() = 0;
  // Shows the Calculate button and makes it the active control.
  virtual void ActivateCalculateButton() = 0;
  virtual void Hide() = 0;
  virtual void DisposeDiagramText() = 0;
  virtual void DisposeObjects() = 0;
  virtual void DisposeButtons() = 0;
  virtual void DisposeMetaFile() = 0;
  virtual void DisposeHotAreas() = 0;
  // Width in pixels of a button for the caption (TDiagramForm.SizeButtonCaption).
  virtual std::int32_t SizeButtonCaption(const std::string& caption, bool hasGlyph) = 0;
  // Hides one of the standard buttons.
  virtual void HideButton(TDiagramButton button) = 0;
  // Puts a standard button back with its caption, position, width and the standard glyph when asked.
  virtual void PlaceButton(TDiagramButton button, const std::string& caption, std::int32_t left,
                           std::int32_t top, std::int32_t width, bool glyph) = 0;
  // Scroll positions := 0 and the six level flags := true.
  virtual void ResetView() = 0;
};

// The implementations in use. Every pointer is set (to the headless forms until the windows library
// installs its own).
struct TNeighbours {
  TTableService* Tables = nullptr;
  TSettingsService* Settings = nullptr;
  TShellService* Shell = nullptr;
  TEquationEditor* Editor = nullptr;
  TResultWindows* Results = nullptr;
  TPlotService* Plots = nullptr;
  TDiagramService* Diagram = nullptr;
};

TNeighbours& CurrentNeighbours();

// ---- Headless forms ----------------------------------------------------------------------------
// Each records its calls in the shared log as "Service.Call" (arguments after a blank). The log keeps the
// latest calls only: when it reaches MaxHeadlessCalls entries the older half goes, so that a long run (a
// macro of many OPEN lines, the windows forwarding to these forms) keeps no growing record.
inline constexpr std::size_t MaxHeadlessCalls = 4096;
void NoteHeadlessCall(std::vector<std::string>& log, std::string call);

// The engine's table model (tables/table_model.h): the tables and lookup files themselves. The table
// windows only observe it, so the headless form logs each call and then hands it to the model.
TTableService& TableModelService();

class THeadlessTables final : public TTableService {
 public:
  explicit THeadlessTables(std::vector<std::string>& log) : log_(log) {}
  void DisposeTables() override;
  void ClearTableLists() override;
  void DisposeUnkeptLookupFiles() override;
  void ResetSolveTableDialog() override;

 private:
  std::vector<std::string>& log_;
};

class THeadlessSettings final : public TSettingsService {
 public:
  explicit THeadlessSettings(std::vector<std::string>& log) : log_(log) {}
  void ResetVarInfoDialogSize() override { NoteHeadlessCall(log_, "Settings.ResetVarInfoDialogSize"); }

 private:
  std::vector<std::string>& log_;
};

class THeadlessShell final : public TShellService {
 public:
  explicit THeadlessShell(std::vector<std::string>& log) : log_(log) {}
  void TrimHelpMenu(int keep) override;
  void SetCaption(const std::string& fileName) override;
  void SetSaveItemCaption(const std::string& caption) override;
  void ResetInsertArrayDialog() override { NoteHeadlessCall(log_, "Shell.ResetInsertArrayDialog"); }
  void ActivateEquationsWindow() override { NoteHeadlessCall(log_, "Shell.ActivateEquationsWindow"); }
  // The Help menu's entries (the first 8 are the menu's own) and the captions set.
  std::vector<std::string> HelpMenu;
  std::string Caption;
  std::string SaveItemCaption;

 private:
  std::vector<std::string>& log_;
};

// An editor over a text with any line ends. It keeps the text as it was given and answers the interface
// in CR LF offsets through a TCrLfText, as a windowed editor with one-character line ends does.
class THeadlessEditor final : public TEquationEditor {
 public:
  explicit THeadlessEditor(std::vector<std::string>& log) : log_(log) {}
  std::string Text() const override { return copy_.CrLf(); }
  void SetText(const std::string& text) override;
  std::int32_t SelStart() const override;
  std::int32_t SelLength() const override;
  void SetSelection(std::int32_t start, std::int32_t length) override;
  std::int32_t LineCount() const override { return static_cast<std::int32_t>(lineIndex_.size()); }
  std::string Line(std::int32_t n) const override;
  void ReplaceLine(std::int32_t n, const std::string& text) override;
  std::int32_t LineFromChar(std::int32_t offset) const override;
  std::int32_t LineOffset(std::int32_t n) const override;
  std::vector<std::int32_t>& LineStarts() override { return lineTable_; }
  void SetFontInfo() override { NoteHeadlessCall(log_, "Editor.SetFontInfo"); }
  void FormResize() override { NoteHeadlessCall(log_, "Editor.FormResize"); }
  void ResetViewState() override { NoteHeadlessCall(log_, "Editor.ResetViewState"); }
  void SetDrawingFrozen(bool frozen) override { Frozen = frozen; }
  void SetEditorVisible(bool visible) override { Visible = visible; }
  void SetSelectionHidden(bool hidden) override { SelectionHidden = hidden; }
  TEditorView SaveView() const override;
  void RestoreView(const TEditorView& view) override;
  void Focus() override { ++FocusCount; }
  bool KeepsCharacterLimit() const override { return CharacterLimit; }
  void ClearTextStyle(std::int32_t from, std::int32_t to) override;
  void StyleComment(std::int32_t start, std::int32_t end, int kind) override;

  // The text as it was given, and the selection in its offsets.
  const std::string& RawText() const { return copy_.Original(); }
  std::int32_t RawSelStart() const { return selStart_; }
  std::int32_t RawSelLength() const { return selLength_; }
  // One styled comment range (CR LF offsets).
  struct TStyledRange {
    std::int32_t Start = 0, End = 0;
    int Kind = 0;
    friend bool operator==(const TStyledRange&, const TStyledRange&) = default;
  };
  std::vector<TStyledRange> CommentStyles;
  bool Frozen = false;
  bool Visible = true;
  bool SelectionHidden = false;
  bool CharacterLimit = true;
  std::int32_t FirstVisibleLine = 0;
  int FocusCount = 0;

 private:
  void Rebuild(std::string text);
  std::vector<std::string>& log_;
  TCrLfText copy_;
  std::int32_t selStart_ = 0, selLength_ = 0;  // in offsets of the original text
  std::vector<std::int32_t> lineIndex_{0};     // CR LF offset of each line's first character
  std::vector<std::int32_t> lineTable_;
};

class THeadlessResults final : public TResultWindows {
 public:
  explicit THeadlessResults(std::vector<std::string>& log) : log_(log) {}
  void ResetWindow(TResultWindow window) override;
  bool DebugWindowExists() const override { return DebugWindow; }
  void ReleaseDebugWindow() override;
  void ResetPrintSettings() override { NoteHeadlessCall(log_, "Results.ResetPrintSettings"); }
  bool DebugWindow = false;

 private:
  std::vector<std::string>& log_;
};

class THeadlessPlots final : public TPlotService {
 public:
  explicit THeadlessPlots(std::vector<std::string>& log) : log_(log) {}
  void DisposeAll() override { NoteHeadlessCall(log_, "Plots.DisposeAll"); }
  void ClearCurrentPlot() override { NoteHeadlessCall(log_, "Plots.ClearCurrentPlot"); }
  void CloseWindow() override { NoteHeadlessCall(log_, "Plots.CloseWindow"); }
  void ShowPlot(int plotNumber, bool bringToFront) override {
    NoteHeadlessCall(log_, "Plots.ShowPlot " + std::to_string(plotNumber) + (bringToFront ? " front" : ""));
  }
  void PlotDeleted(int plotNumber) override { NoteHeadlessCall(log_, "Plots.PlotDeleted " + std::to_string(plotNumber)); }

 private:
  std::vector<std::string>& log_;
};

class THeadlessDiagram final : public TDiagramService {
 public:
  explicit THeadlessDiagram(std::vector<std::string>& log) : log_(log) {}
  bool IsShown() const override { return Shown; }
  std::int32_t InputItemCount() const override { return InputItems; }
  std::int32_t UnloadHide() override { return UnloadResult; }
  void ActivateCalculateButton() override { NoteHeadlessCall(log_, "Diagram.ActivateCalculateButton"); }
  void Hide() override;
  void DisposeDiagramText() override { NoteHeadlessCall(log_, "Diagram.DisposeDiagramText"); }
  void DisposeObjects() override { NoteHeadlessCall(log_, "Diagram.DisposeObjects"); }
  void DisposeButtons() override { NoteHeadlessCall(log_, "Diagram.DisposeButtons"); }
  void DisposeMetaFile() override { NoteHeadlessCall(log_, "Diagram.DisposeMetaFile"); }
  void DisposeHotAreas() override { NoteHeadlessCall(log_, "Diagram.DisposeHotAreas"); }
  // 8 pixels per character plus 16 for the glyph and 10 of margin.
  std::int32_t SizeButtonCaption(const std::string& caption, bool hasGlyph) override;
  void HideButton(TDiagramButton button) override;
  void PlaceButton(TDiagramButton button, const std::string& caption, std::int32_t left, std::int32_t top,
                   std::int32_t width, bool glyph) override;
  void ResetView() override { NoteHeadlessCall(log_, "Diagram.ResetView"); }
  bool Shown = false;
  std::int32_t UnloadResult = 0;  // what UnloadHide answers
  std::int32_t InputItems = 0;

 private:
  std::vector<std::string>& log_;
};

// The headless forms together, with their shared call log.
struct THeadlessNeighbours {
  std::vector<std::string> Log;
  THeadlessTables Tables{Log};
  THeadlessSettings Settings{Log};
  THeadlessShell Shell{Log};
  THeadlessEditor Editor{Log};
  THeadlessResults Results{Log};
  THeadlessPlots Plots{Log};
  THeadlessDiagram Diagram{Log};
};

// Installs fresh headless forms of every service and returns them.
THeadlessNeighbours& InstallHeadlessNeighbours();

}  // namespace qor
