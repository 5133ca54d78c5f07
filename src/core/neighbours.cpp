#include "core/neighbours.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace qor {

namespace {

// Owns the forms that the installed pointers may refer to. They stay on the heap because each form
// holds a reference to the Log beside it, so the struct must keep its address.
std::unique_ptr<THeadlessNeighbours>& HeadlessForms() {
  static std::unique_ptr<THeadlessNeighbours> forms;
  return forms;
}

TNeighbours& Installed() {
  static TNeighbours neighbours;
  return neighbours;
}

const char* ButtonName(TDiagramButton button) {
  switch (button) {
    case TDiagramButton::Help: return "Help";
    case TDiagramButton::Calculate: return "Calculate";
    case TDiagramButton::Save: return "Save";
    case TDiagramButton::Load: return "Load";
  }
  return "?";
}

}  // namespace

TNeighbours& CurrentNeighbours() {
  TNeighbours& n = Installed();
  // Tables alone is tested and stands for the whole set: while it is null, pointers already put
  // into the others are overwritten by the headless ones.
  if (n.Tables == nullptr) InstallHeadlessNeighbours();
  return n;
}

THeadlessNeighbours& InstallHeadlessNeighbours() {
  auto& forms = HeadlessForms();
  // The previous forms are destroyed here, so references kept from an earlier install, including
  // those to its log, dangle from this point on.
  forms = std::make_unique<THeadlessNeighbours>();
  TNeighbours& n = Installed();
  n.Tables = &forms->Tables;
  n.Settings = &forms->Settings;
  n.Shell = &forms->Shell;
  n.Editor = &forms->Editor;
  n.Results = &forms->Results;
  n.Plots = &forms->Plots;
  n.Diagram = &forms->Diagram;
  return *forms;
}

void NoteHeadlessCall(std::vector<std::string>& log, std::string call) {
  // At 4096 entries the oldest 2048 go and the new one makes 2049. Dropping half at a time avoids
  // shifting the whole vector on every later call.
  if (log.size() >= MaxHeadlessCalls) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() / 2));
  log.push_back(std::move(call));
}

// ---- Tables ------------------------------------------------------------------------------------

void THeadlessTables::DisposeTables() {
  NoteHeadlessCall(log_, "Tables.DisposeTables");
  TableModelService().DisposeTables();
}

void THeadlessTables::ClearTableLists() {
  NoteHeadlessCall(log_, "Tables.ClearTableLists");
  TableModelService().ClearTableLists();
}

void THeadlessTables::DisposeUnkeptLookupFiles() {
  NoteHeadlessCall(log_, "Tables.DisposeUnkeptLookupFiles");
  TableModelService().DisposeUnkeptLookupFiles();
}

void THeadlessTables::ResetSolveTableDialog() {
  NoteHeadlessCall(log_, "Tables.ResetSolveTableDialog");
  TableModelService().ResetSolveTableDialog();
}

// ---- Shell -------------------------------------------------------------------------------------

void THeadlessShell::TrimHelpMenu(int keep) {
  NoteHeadlessCall(log_, "Shell.TrimHelpMenu " + std::to_string(keep));
  // The size test matters because resize would otherwise pad a shorter menu with empty entries. A
  // negative keep is logged but removes nothing.
  if (keep >= 0 && HelpMenu.size() > static_cast<std::size_t>(keep)) HelpMenu.resize(static_cast<std::size_t>(keep));
}

void THeadlessShell::SetCaption(const std::string& fileName) {
  NoteHeadlessCall(log_, "Shell.SetCaption " + fileName);
  Caption = fileName.empty() ? "Qorvant" : "Qorvant - " + fileName;
}

void THeadlessShell::SetSaveItemCaption(const std::string& caption) {
  NoteHeadlessCall(log_, "Shell.SetSaveItemCaption " + caption);
  SaveItemCaption = caption;
}

// ---- CR LF copies ------------------------------------------------------------------------------

TCrLfText::TCrLfText(std::string text) : original_(std::move(text)) {
  // The reserve is only a guess of one short line end per 16 characters; the string still grows
  // when there are more. Both offset lists are filled in ascending order, which the binary
  // searches of ToCrLf and ToOriginal need.
  crlf_.reserve(original_.size() + original_.size() / 16 + 2);
  const std::size_t n = original_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = original_[i];
    if (c == '\r') {
      if (i + 1 < n && original_[i + 1] == '\n') {
        crlf_ += "\r\n";
        ++i;
      } else {
        singleEnds_.push_back(static_cast<std::int32_t>(i));
        crlf_ += '\r';
        addedChars_.push_back(static_cast<std::int32_t>(crlf_.size()));
        crlf_ += '\n';
      }
    } else if (c == '\n') {
      singleEnds_.push_back(static_cast<std::int32_t>(i));
      addedChars_.push_back(static_cast<std::int32_t>(crlf_.size()));
      crlf_ += "\r\n";
    } else {
      // The run of characters up to the next line end, at once: the next line feed, or a carriage
      // return before it.
      const char* const base = original_.data();
      const void* feed = std::memchr(base + i + 1, '\n', n - i - 1);
      std::size_t end = feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - base) : n;
      if (const void* ret = std::memchr(base + i + 1, '\r', end - i - 1))
        end = static_cast<std::size_t>(static_cast<const char*>(ret) - base);
      crlf_.append(original_, i, end - i);
      // Stops one short of the line end, since the loop's own increment then lands on it.
      i = end - 1;
    }
  }
}

std::int32_t TCrLfText::ToCrLf(std::int32_t offset) const {
  if (offset < 0) offset = 0;
  const auto size = static_cast<std::int32_t>(original_.size());
  if (offset > size) offset = size;
  // Every one-character line end before the offset grew by one character.
  const auto before = std::lower_bound(singleEnds_.begin(), singleEnds_.end(), offset) - singleEnds_.begin();
  // For "a\nb" singleEnds_ is {1}: offset 2, the b, has one such end before it and becomes 3.
  // Offset 1 is the line end itself and stays 1, because lower_bound counts only strictly smaller
  // entries.
  return offset + static_cast<std::int32_t>(before);
}

std::int32_t TCrLfText::ToOriginal(std::int32_t offset) const {
  if (offset < 0) offset = 0;
  const auto size = static_cast<std::int32_t>(crlf_.size());
  if (offset > size) offset = size;
  const auto before = std::lower_bound(addedChars_.begin(), addedChars_.end(), offset) - addedChars_.begin();
  // The inverse, counted over the copy: for "a\nb" addedChars_ is {1}, so offset 3 becomes 2, and
  // offsets 1 and 2 both become 1.
  return offset - static_cast<std::int32_t>(before);
}

std::string ToCrLfText(const std::string& text) {
  if (text.find('\n') == std::string::npos && text.find('\r') == std::string::npos) return text;
  return TCrLfText(text).CrLf();
}

// ---- Editor ------------------------------------------------------------------------------------

void TEquationEditor::ReplaceSelection(const std::string& text) {
  const std::string old = Text();
  const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(SelStart(), 0)), old.size());
  // Start and length are both limited to the text, so a selection past the end turns into an
  // append. With "abcdef", start 2, length 3 and text "X", the result is "abXf" with the caret at
  // 3.
  const std::size_t end = std::min(old.size(), at + static_cast<std::size_t>(std::max(SelLength(), 0)));
  SetText(old.substr(0, at) + text + old.substr(end));
  SetSelection(static_cast<std::int32_t>(at + text.size()), 0);
}

std::int32_t TEquationEditor::LineOffset(std::int32_t n) const {
  const std::string text = Text();
  if (n <= 0) return 0;
  std::int32_t line = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && ++line == n) return static_cast<std::int32_t>(i + 1);
  return static_cast<std::int32_t>(text.size());
}

std::int32_t THeadlessEditor::LineOffset(std::int32_t n) const {
  if (n <= 0) return 0;
  // Same answers as the base version, but read from the line index instead of scanning a copy of
  // the text.
  if (n >= LineCount()) return static_cast<std::int32_t>(copy_.CrLf().size());
  return lineIndex_[static_cast<std::size_t>(n)];
}

void THeadlessEditor::Rebuild(std::string text) {
  copy_ = TCrLfText(std::move(text));
  const std::string& t = copy_.CrLf();
  lineIndex_.assign(1, 0);
  for (std::size_t i = t.find('\n'); i != std::string::npos; i = t.find('\n', i + 1))
    lineIndex_.push_back(static_cast<std::int32_t>(i + 1));
}

void THeadlessEditor::SetText(const std::string& text) {
  NoteHeadlessCall(log_, "Editor.SetText");
  Rebuild(text);
  CommentStyles.clear();
  // The stored original offsets are read through the new copy, which clamps them, and written back
  // so that they fit the new text.
  SetSelection(SelStart(), SelLength());
}

std::int32_t THeadlessEditor::SelStart() const { return copy_.ToCrLf(selStart_); }

std::int32_t THeadlessEditor::SelLength() const {
  // Both ends are converted and subtracted, because line ends inside the selection lengthen it: in
  // "a\nb" a stored length of 2 from 0 reads as 3.
  return copy_.ToCrLf(selStart_ + selLength_) - copy_.ToCrLf(selStart_);
}

void THeadlessEditor::SetSelection(std::int32_t start, std::int32_t length) {
  const std::int32_t size = static_cast<std::int32_t>(copy_.CrLf().size());
  if (start < 0) start = 0;
  if (start > size) start = size;
  if (length < 0) length = 0;
  // Comparing with size - start avoids the overflow that start + length could cause with a huge
  // length.
  if (length > size - start) length = size - start;
  selStart_ = copy_.ToOriginal(start);
  selLength_ = copy_.ToOriginal(start + length) - selStart_;
}

std::string THeadlessEditor::Line(std::int32_t n) const {
  if (n < 0 || n >= LineCount()) return {};
  const std::string& t = copy_.CrLf();
  const std::size_t start = static_cast<std::size_t>(lineIndex_[static_cast<std::size_t>(n)]);
  if (start > t.size()) return {};
  std::size_t end = t.find("\r\n", start);
  if (end == std::string::npos) end = t.size();
  return t.substr(start, end - start);
}

void THeadlessEditor::ReplaceLine(std::int32_t n, const std::string& text) {
  if (n < 0 || n >= LineCount()) return;
  const std::string& t = copy_.CrLf();
  const std::int32_t start = lineIndex_[static_cast<std::size_t>(n)];
  std::size_t end = t.find("\r\n", static_cast<std::size_t>(start));
  if (end == std::string::npos) end = t.size();
  NoteHeadlessCall(log_, "Editor.ReplaceLine " + std::to_string(n));
  const std::int32_t rawStart = copy_.ToOriginal(start);
  const std::int32_t rawEnd = copy_.ToOriginal(static_cast<std::int32_t>(end));
  std::string raw = copy_.Original();
  raw.replace(static_cast<std::size_t>(rawStart), static_cast<std::size_t>(rawEnd - rawStart), text);
  // Taken before Rebuild, as these getters convert through the copy that is about to be replaced.
  const std::int32_t selStart = SelStart(), selLength = SelLength();
  Rebuild(std::move(raw));
  SetSelection(selStart, selLength);
}

std::int32_t THeadlessEditor::LineFromChar(std::int32_t offset) const {
  const auto it = std::upper_bound(lineIndex_.begin(), lineIndex_.end(), offset);
  if (it == lineIndex_.begin()) return 0;
  return static_cast<std::int32_t>(it - lineIndex_.begin()) - 1;
}

TEditorView THeadlessEditor::SaveView() const {
  return TEditorView{FirstVisibleLine, SelStart(), SelLength(), FirstVisibleLine, 0};
}

void THeadlessEditor::RestoreView(const TEditorView& view) {
  SetSelection(0, 0);
  FirstVisibleLine = view.FirstVisibleLine;
  SetSelection(view.SelStart, view.SelLength);
}

void THeadlessEditor::ClearTextStyle(std::int32_t from, std::int32_t to) {
  if (to < 0) {
    CommentStyles.clear();
    return;
  }
  // Ranges are half-open and an overlapping one is dropped whole, not trimmed: clearing 8 to 12
  // removes 5 to 10, while clearing from 10 leaves it.
  std::erase_if(CommentStyles, [&](const TStyledRange& r) { return r.Start < to && r.End > from; });
}

void THeadlessEditor::StyleComment(std::int32_t start, std::int32_t end, int kind) {
  CommentStyles.push_back(TStyledRange{start, end, kind});
}

// ---- Result windows ----------------------------------------------------------------------------

void THeadlessResults::ResetWindow(TResultWindow window) {
  NoteHeadlessCall(log_, "Results.ResetWindow " + std::to_string(static_cast<int>(window)));
}

void THeadlessResults::ReleaseDebugWindow() {
  NoteHeadlessCall(log_, "Results.ReleaseDebugWindow");
  DebugWindow = false;
}

// ---- Diagram -----------------------------------------------------------------------------------

void THeadlessDiagram::Hide() {
  NoteHeadlessCall(log_, "Diagram.Hide");
  Shown = false;
}

std::int32_t THeadlessDiagram::SizeButtonCaption(const std::string& caption, bool hasGlyph) {
  // "Load" with a glyph gives 4 * 8 + 16 + 10 = 58.
  return static_cast<std::int32_t>(caption.size()) * 8 + (hasGlyph ? 16 : 0) + 10;
}

void THeadlessDiagram::HideButton(TDiagramButton button) {
  NoteHeadlessCall(log_, std::string("Diagram.HideButton ") + ButtonName(button));
}

void THeadlessDiagram::PlaceButton(TDiagramButton button, const std::string& caption, std::int32_t left,
                                   std::int32_t top, std::int32_t width, bool glyph) {
  NoteHeadlessCall(log_, std::string("Diagram.PlaceButton ") + ButtonName(button) + " " + caption + " " +
                 std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) +
                 (glyph ? " glyph" : ""));
}

}  // namespace qor
