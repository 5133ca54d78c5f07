#include "core/neighbours.h"

#include <memory>

namespace qor {

namespace {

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
  if (n.Tables == nullptr) InstallHeadlessNeighbours();
  return n;
}

THeadlessNeighbours& InstallHeadlessNeighbours() {
  auto& forms = HeadlessForms();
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

// ---- Shell -------------------------------------------------------------------------------------

void THeadlessShell::TrimHelpMenu(int keep) {
  log_.push_back("Shell.TrimHelpMenu " + std::to_string(keep));
  if (keep >= 0 && HelpMenu.size() > static_cast<std::size_t>(keep)) HelpMenu.resize(static_cast<std::size_t>(keep));
}

void THeadlessShell::SetCaption(const std::string& fileName) {
  log_.push_back("Shell.SetCaption " + fileName);
  Caption = fileName.empty() ? "Qorvant" : "Qorvant - " + fileName;
}

void THeadlessShell::SetSaveItemCaption(const std::string& caption) {
  log_.push_back("Shell.SetSaveItemCaption " + caption);
  SaveItemCaption = caption;
}

// ---- Editor ------------------------------------------------------------------------------------

void THeadlessEditor::SetText(const std::string& text) {
  log_.push_back("Editor.SetText");
  text_ = text;
  ComputeLineStarts();
  SetSelection(selStart_, selLength_);
}

void THeadlessEditor::SetSelection(std::int32_t start, std::int32_t length) {
  const std::int32_t size = static_cast<std::int32_t>(text_.size());
  if (start < 0) start = 0;
  if (start > size) start = size;
  if (length < 0) length = 0;
  if (length > size - start) length = size - start;
  selStart_ = start;
  selLength_ = length;
}

void THeadlessEditor::ComputeLineStarts() {
  lineStarts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n') lineStarts_.push_back(static_cast<std::int32_t>(i + 1));
}

std::size_t THeadlessEditor::LineEnd(std::size_t start) const {
  std::size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  if (end > start && text_[end - 1] == '\r') --end;
  return end;
}

std::string THeadlessEditor::Line(std::int32_t n) const {
  if (n < 0 || n >= LineCount()) return {};
  const std::size_t start = static_cast<std::size_t>(lineStarts_[static_cast<std::size_t>(n)]);
  if (start > text_.size()) return {};
  return text_.substr(start, LineEnd(start) - start);
}

void THeadlessEditor::ReplaceLine(std::int32_t n, const std::string& text) {
  if (n < 0 || n >= LineCount()) return;
  const std::size_t start = static_cast<std::size_t>(lineStarts_[static_cast<std::size_t>(n)]);
  if (start > text_.size()) return;
  log_.push_back("Editor.ReplaceLine " + std::to_string(n));
  text_.replace(start, LineEnd(start) - start, text);
  ComputeLineStarts();
  SetSelection(selStart_, selLength_);
}

std::int32_t THeadlessEditor::LineFromChar(std::int32_t offset) const {
  std::int32_t line = 0;
  for (std::size_t i = 1; i < lineStarts_.size(); ++i)
    if (lineStarts_[i] <= offset) line = static_cast<std::int32_t>(i);
  return line;
}

// ---- Result windows ----------------------------------------------------------------------------

void THeadlessResults::ResetWindow(TResultWindow window) {
  log_.push_back("Results.ResetWindow " + std::to_string(static_cast<int>(window)));
}

void THeadlessResults::ReleaseDebugWindow() {
  log_.push_back("Results.ReleaseDebugWindow");
  DebugWindow = false;
}

// ---- Diagram -----------------------------------------------------------------------------------

void THeadlessDiagram::Hide() {
  log_.push_back("Diagram.Hide");
  Shown = false;
}

std::int32_t THeadlessDiagram::SizeButtonCaption(const std::string& caption, bool hasGlyph) {
  return static_cast<std::int32_t>(caption.size()) * 8 + (hasGlyph ? 16 : 0) + 10;
}

void THeadlessDiagram::HideButton(TDiagramButton button) {
  log_.push_back(std::string("Diagram.HideButton ") + ButtonName(button));
}

void THeadlessDiagram::PlaceButton(TDiagramButton button, const std::string& caption, std::int32_t left,
                                   std::int32_t top, std::int32_t width, bool glyph) {
  log_.push_back(std::string("Diagram.PlaceButton ") + ButtonName(button) + " " + caption + " " +
                 std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) +
                 (glyph ? " glyph" : ""));
}

}  // namespace qor
