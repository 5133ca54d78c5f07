#include "core/warnings.h"

#include "core/problem_state.h"
#include "core/program_settings.h"

namespace qor {

namespace {

THeadlessWarningsView& HeadlessView() {
  static THeadlessWarningsView view;
  return view;
}

TWarningsView*& InstalledView() {
  static TWarningsView* view = nullptr;
  return view;
}

// The run the live TWarningsRun names (0 when none does): the warnings list is one for the program, and
// the routines that add to it deep inside a solve have no context to carry the run.
std::int32_t g_namedRun = 0;
// Every warning given while warnings are on, listed or dropped, and the last of them as it would be listed.
std::uint32_t g_warningsGiven = 0;
std::string g_lastWarning;

}  // namespace

std::string THeadlessWarningsView::Line(std::int32_t n) const {
  if (n < 0 || n >= LineCount()) return {};
  return Lines[static_cast<std::size_t>(n)];
}

void THeadlessWarningsView::DeleteLinesFrom(std::int32_t n) {
  if (n < 0) n = 0;
  if (n < LineCount()) Lines.resize(static_cast<std::size_t>(n));
}

TWarningsView& WarningsView() {
  TWarningsView* view = InstalledView();
  return view != nullptr ? *view : HeadlessView();
}

void SetWarningsView(TWarningsView* view) { InstalledView() = view; }

THeadlessWarningsView& InstallHeadlessWarnings() {
  THeadlessWarningsView& view = HeadlessView();
  view = THeadlessWarningsView{};
  InstalledView() = nullptr;
  return view;
}

void AddWarning(const std::string& text) {
  if (!Preferences.WarningsEnabled()) return;
  WarningsIssued = true;
  std::string line = text.substr(0, 255);
  if (const std::int32_t run = g_namedRun; run > 0)
    line = ("Run " + std::to_string(run) + ": " + line).substr(0, 255);
  ++g_warningsGiven;
  g_lastWarning = line;
  TWarningsView& view = WarningsView();
  view.SetWordWrap(false);
  const std::int32_t count = view.LineCount();
  for (std::int32_t i = 0; i < count; ++i)
    if (view.Line(i) == line) return;
  if (count < MaxWarningLines) {
    view.AppendLine(line);
    view.AppendLine("");
  } else if (count == 0 || view.Line(count - 1) != WarningsFullNotice) {
    view.AppendLine(WarningsFullNotice);
  }
}

TWarningsRun::~TWarningsRun() { g_namedRun = 0; }

void TWarningsRun::Name(std::int32_t run) { g_namedRun = run; }

void SetupForWarnings() {
  TWarningsView& view = WarningsView();
  view.SetCaption("Warnings");
  view.Clear();
  view.SetWordWrap(true);
}

void ClearWarningsAfter(std::int32_t n) {
  TWarningsView& view = WarningsView();
  if (n <= 0) {
    view.Clear();
    WarningsIssued = false;
    return;
  }
  view.DeleteLinesFrom(n);
  if (view.LineCount() == 0) WarningsIssued = false;
}

std::int32_t WarningLineCount() { return WarningsView().LineCount(); }

std::uint32_t WarningsGiven() { return g_warningsGiven; }

const std::string& LastWarningGiven() { return g_lastWarning; }

}  // namespace qor
