// The warnings list: warnings that compiling and calculating produce, collected for the Warnings window.
// The list lives in the window's text box; the engine reaches it through TWarningsView, whose headless
// form keeps the lines in memory. Lines are counted from 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The text that closes a full list.
inline constexpr const char* WarningsFullNotice = "Additional warnings are not displayed...";
// AddWarning appends while the list holds fewer lines than this.
inline constexpr std::int32_t MaxWarningLines = 125;

// The text box of the Warnings window (AddHelpDlg.HelpMemo).
class TWarningsView {
 public:
  virtual ~TWarningsView() = default;
  virtual std::int32_t LineCount() const = 0;
  // Line n (from 0); empty outside the list.
  virtual std::string Line(std::int32_t n) const = 0;
  virtual void AppendLine(const std::string& text) = 0;
  // Deletes the lines from n (from 0) to the end.
  virtual void DeleteLinesFrom(std::int32_t n) = 0;
  virtual void Clear() = 0;
  // Word wrapping on or off; switching it off takes the soft line breaks out of the text.
  virtual void SetWordWrap(bool on) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

class THeadlessWarningsView final : public TWarningsView {
 public:
  std::int32_t LineCount() const override { return static_cast<std::int32_t>(Lines.size()); }
  std::string Line(std::int32_t n) const override;
  void AppendLine(const std::string& text) override { Lines.push_back(text); }
  void DeleteLinesFrom(std::int32_t n) override;
  void Clear() override { Lines.clear(); }
  void SetWordWrap(bool on) override { WordWrap = on; }
  void SetCaption(const std::string& caption) override { Caption = caption; }

  std::vector<std::string> Lines;
  bool WordWrap = true;
  std::string Caption;
};

// The view in use (the headless one until another is installed).
TWarningsView& WarningsView();
// Installs a view (not owned; it must outlive its use); nullptr goes back to the headless view.
void SetWarningsView(TWarningsView* view);
// Installs an empty headless view and returns it.
THeadlessWarningsView& InstallHeadlessWarnings();

// Appends one warning (at most 255 characters). Nothing while the preference WarningsEnabled is clear.
// Sets WarningsIssued; prefixes "Run n: " while a TWarningsRun names run n; drops a warning equal to a
// line already listed; each warning is followed by an empty separator line; from 125 lines on warnings
// are dropped and the list ends with one line WarningsFullNotice.
void AddWarning(const std::string& text);

// The Parametric table run whose warnings are being added, named by the table run that owns this object
// as each of its runs starts (and before the compile that checks its equations): the warnings added
// meanwhile, by whatever routine adds them, are prefixed "Run n: ". Warnings added outside its life
// have no prefix; one table run holds one at a time.
class TWarningsRun {
 public:
  TWarningsRun() = default;
  explicit TWarningsRun(std::int32_t run) { Name(run); }
  ~TWarningsRun();
  TWarningsRun(const TWarningsRun&) = delete;
  TWarningsRun& operator=(const TWarningsRun&) = delete;
  void Name(std::int32_t run);
};

// Prepares the view for a new list: caption "Warnings", empty, word wrap on.
void SetupForWarnings();
// Removes the lines from line n (from 0) to the end: n = 0 empties the list and clears WarningsIssued,
// which is also cleared when the list is empty afterwards. The solvers pass the line count they
// remembered before an iteration.
void ClearWarningsAfter(std::int32_t n);
// The number of lines the list holds.
std::int32_t WarningLineCount();
// How many warnings have been given while warnings were on (listed, repeated or dropped from a full
// list), and the last of them as the list has it ("Run n: " in front during a table run).
std::uint32_t WarningsGiven();
const std::string& LastWarningGiven();

}  // namespace qor
