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
};

// The editor of the Equations window. Offsets count characters of the text as the engine sees it (CR LF
// line ends); lines are numbered from 0 (line n of a statement count is index n - 1).
class TEquationEditor {
 public:
  virtual ~TEquationEditor() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual std::int32_t SelStart() const = 0;
  virtual std::int32_t SelLength() const = 0;
  virtual void SetSelection(std::int32_t start, std::int32_t length) = 0;
  virtual std::int32_t LineCount() const = 0;
  // The text of line n without its line end; empty outside 0..LineCount()-1.
  virtual std::string Line(std::int32_t n) const = 0;
  // Replaces the text of line n (nothing outside 0..LineCount()-1).
  virtual void ReplaceLine(std::int32_t n, const std::string& text) = 0;
  // The line (from 0) that holds the character at the offset.
  virtual std::int32_t LineFromChar(std::int32_t offset) const = 0;
  // The table of line start offsets, one per line, read and written by the statement reader.
  virtual std::vector<std::int32_t>& LineStarts() = 0;
  // Reapplies the editor's font settings (TEquationForm.SetFontInfo).
  virtual void SetFontInfo() = 0;
  // Lays the window out again (TEquationForm.FormResize).
  virtual void FormResize() = 0;
  // The window's view state field := 0.
  virtual void ResetViewState() = 0;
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
// Each records its calls in the shared log as "Service.Call" (arguments after a blank).

class THeadlessTables final : public TTableService {
 public:
  explicit THeadlessTables(std::vector<std::string>& log) : log_(log) {}
  void DisposeTables() override { log_.push_back("Tables.DisposeTables"); }
  void ClearTableLists() override { log_.push_back("Tables.ClearTableLists"); }
  void DisposeUnkeptLookupFiles() override { log_.push_back("Tables.DisposeUnkeptLookupFiles"); }
  void ResetSolveTableDialog() override { log_.push_back("Tables.ResetSolveTableDialog"); }

 private:
  std::vector<std::string>& log_;
};

class THeadlessSettings final : public TSettingsService {
 public:
  explicit THeadlessSettings(std::vector<std::string>& log) : log_(log) {}
  void ResetVarInfoDialogSize() override { log_.push_back("Settings.ResetVarInfoDialogSize"); }

 private:
  std::vector<std::string>& log_;
};

class THeadlessShell final : public TShellService {
 public:
  explicit THeadlessShell(std::vector<std::string>& log) : log_(log) {}
  void TrimHelpMenu(int keep) override;
  void SetCaption(const std::string& fileName) override;
  void SetSaveItemCaption(const std::string& caption) override;
  void ResetInsertArrayDialog() override { log_.push_back("Shell.ResetInsertArrayDialog"); }
  void ActivateEquationsWindow() override { log_.push_back("Shell.ActivateEquationsWindow"); }
  // The Help menu's entries (the first 8 are the menu's own) and the captions set.
  std::vector<std::string> HelpMenu;
  std::string Caption;
  std::string SaveItemCaption;

 private:
  std::vector<std::string>& log_;
};

// An editor over a text with CR LF (or LF) line ends.
class THeadlessEditor final : public TEquationEditor {
 public:
  explicit THeadlessEditor(std::vector<std::string>& log) : log_(log) {}
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override;
  std::int32_t SelStart() const override { return selStart_; }
  std::int32_t SelLength() const override { return selLength_; }
  void SetSelection(std::int32_t start, std::int32_t length) override;
  std::int32_t LineCount() const override { return static_cast<std::int32_t>(lineStarts_.size()); }
  std::string Line(std::int32_t n) const override;
  void ReplaceLine(std::int32_t n, const std::string& text) override;
  std::int32_t LineFromChar(std::int32_t offset) const override;
  std::vector<std::int32_t>& LineStarts() override { return lineStarts_; }
  void SetFontInfo() override { log_.push_back("Editor.SetFontInfo"); }
  void FormResize() override { log_.push_back("Editor.FormResize"); }
  void ResetViewState() override { log_.push_back("Editor.ResetViewState"); }

 private:
  void ComputeLineStarts();
  // Start and end (before the line end) of line n in the text.
  std::size_t LineEnd(std::size_t start) const;
  std::vector<std::string>& log_;
  std::string text_;
  std::int32_t selStart_ = 0, selLength_ = 0;
  std::vector<std::int32_t> lineStarts_{0};
};

class THeadlessResults final : public TResultWindows {
 public:
  explicit THeadlessResults(std::vector<std::string>& log) : log_(log) {}
  void ResetWindow(TResultWindow window) override;
  bool DebugWindowExists() const override { return DebugWindow; }
  void ReleaseDebugWindow() override;
  void ResetPrintSettings() override { log_.push_back("Results.ResetPrintSettings"); }
  bool DebugWindow = false;

 private:
  std::vector<std::string>& log_;
};

class THeadlessPlots final : public TPlotService {
 public:
  explicit THeadlessPlots(std::vector<std::string>& log) : log_(log) {}
  void DisposeAll() override { log_.push_back("Plots.DisposeAll"); }
  void ClearCurrentPlot() override { log_.push_back("Plots.ClearCurrentPlot"); }
  void CloseWindow() override { log_.push_back("Plots.CloseWindow"); }

 private:
  std::vector<std::string>& log_;
};

class THeadlessDiagram final : public TDiagramService {
 public:
  explicit THeadlessDiagram(std::vector<std::string>& log) : log_(log) {}
  bool IsShown() const override { return Shown; }
  std::int32_t InputItemCount() const override { return InputItems; }
  void ActivateCalculateButton() override { log_.push_back("Diagram.ActivateCalculateButton"); }
  void Hide() override;
  void DisposeDiagramText() override { log_.push_back("Diagram.DisposeDiagramText"); }
  void DisposeObjects() override { log_.push_back("Diagram.DisposeObjects"); }
  void DisposeButtons() override { log_.push_back("Diagram.DisposeButtons"); }
  void DisposeMetaFile() override { log_.push_back("Diagram.DisposeMetaFile"); }
  void DisposeHotAreas() override { log_.push_back("Diagram.DisposeHotAreas"); }
  // 8 pixels per character plus 16 for the glyph and 10 of margin.
  std::int32_t SizeButtonCaption(const std::string& caption, bool hasGlyph) override;
  void HideButton(TDiagramButton button) override;
  void PlaceButton(TDiagramButton button, const std::string& caption, std::int32_t left, std::int32_t top,
                   std::int32_t width, bool glyph) override;
  void ResetView() override { log_.push_back("Diagram.ResetView"); }
  bool Shown = false;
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
