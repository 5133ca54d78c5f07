// The small windows of a running calculation: the Compiling window ("Compiling line N" with its Abort
// button), the Calculation Progress dialog and the Warnings window. Each is the windowed form of an
// engine interface whose logic lives in the engine (the compile driver's TCompiling, the calculation's
// TProgressDlg, the warnings list).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "driver/calculation_displays.h"
#include "shell/routine_help.h"
#include "core/warnings.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace qor::shell {

class TCompilingForm : public QDialog, public TCompilingDisplay {
  Q_OBJECT
 public:
  explicit TCompilingForm(QWidget* parent);
  void Show() override;
  void Hide() override;
  void ShowLine(std::int32_t line) override;
  bool AbortClicked() override;
  QLabel* LineL;
  QPushButton* OKBtn;

 private:
  bool abortClicked_ = false;
};

class TProgressForm : public QDialog, public TProgressDlg {
  Q_OBJECT
 public:
  explicit TProgressForm(QWidget* parent);
  QLabel* SubProgram;
  QLabel* BlockV;
  QLabel* Summary;
  QLabel* LabelRight;
  QLabel* Seconds;
  QLabel* ResidualV;
  QLabel* VarChangeV;
  QLabel* FuncCallsV;
  QLabel* MinMaxVar;
  QLabel* MinMaxVal;
  QPushButton* Abort;
  QPushButton* Continue;
  QTableWidget* Grid;
  // The windowed form of the solver's progress dialog (the maker handed to the engine).
  static std::unique_ptr<TProgressDlg> Make();
  // Shows the window (not in silent or hidden runs), centred on the screen, and starts the clock.
  void Show() override;

 protected:
  void BringToFront() override;
  void ProcessMessages() override;
  void RepaintLabels() override;
  void SetBusyCursor(bool busy) override;
  // Esc is the Abort button's key: it stops the calculation and never closes the window under it.
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  // Another window taking the focus lets the next redraw bring this one back to the front.
  void changeEvent(QEvent* event) override;

 private:
  void PlaceCentred();
  // where and how large PlaceCentred made the window
  QPoint placedPos_;
  QSize placedSize_;
  QList<QWidget*> iterationWidgets_;
  QList<QWidget*> minMaxWidgets_;
};

// The Warnings window (TAddHelpDlg): the warnings list in a text box, with Copy enabled only while text
// is selected.
class TWarningsForm : public QDialog, public TWarningsView {
  Q_OBJECT
 public:
  explicit TWarningsForm(QWidget* parent);
  std::int32_t LineCount() const override;
  std::string Line(std::int32_t n) const override;
  void AppendLine(const std::string& text) override;
  void DeleteLinesFrom(std::int32_t n) override;
  void Clear() override;
  void SetWordWrap(bool on) override;
  void SetCaption(const std::string& caption) override;
  QPlainTextEdit* HelpMemo;
  QPushButton* CopyBtn;
  // The help viewer: a routine's help or a library listing replaces the list; false when the help went
  // elsewhere (the desktop) or nothing is to be shown, so the caller does not show the window.
  bool SetupWindow(const THelpRequest& request, bool listing);

 private:
  bool appendedAny_ = false;  // the box holds lines (an empty box and one empty line look alike)
};

// The Compiling window as the engine's display, made when a compile first shows it: hiding it or asking
// for its Abort click before then needs no window.
class TCompilingOnDemand final : public TCompilingDisplay {
 public:
  explicit TCompilingOnDemand(QWidget* parent) : parent_(parent) {}
  TCompilingForm& Form();
  TCompilingForm* MadeForm() const { return form_; }
  void Show() override { Form().Show(); }
  void Hide() override {
    if (form_ != nullptr) form_->Hide();
  }
  void ShowLine(std::int32_t line) override { Form().ShowLine(line); }
  bool AbortClicked() override { return form_ != nullptr && form_->AbortClicked(); }

 private:
  QWidget* parent_;
  TCompilingForm* form_ = nullptr;  // a child of parent_, which deletes it
};

// The Warnings window as the engine's warnings list, made when the first line comes or the window is
// asked for: until then the list is empty, emptying it needs no window, and the caption and word wrap set
// are kept for the window.
class TWarningsOnDemand final : public TWarningsView {
 public:
  explicit TWarningsOnDemand(QWidget* parent) : parent_(parent) {}
  TWarningsForm& Form();
  TWarningsForm* MadeForm() const { return form_; }
  std::int32_t LineCount() const override { return form_ != nullptr ? form_->LineCount() : 0; }
  std::string Line(std::int32_t n) const override { return form_ != nullptr ? form_->Line(n) : std::string(); }
  void AppendLine(const std::string& text) override { Form().AppendLine(text); }
  void DeleteLinesFrom(std::int32_t n) override {
    if (form_ != nullptr) form_->DeleteLinesFrom(n);
  }
  void Clear() override {
    if (form_ != nullptr) form_->Clear();
  }
  void SetWordWrap(bool on) override;
  void SetCaption(const std::string& caption) override;

 private:
  QWidget* parent_;
  TWarningsForm* form_ = nullptr;  // a child of parent_, which deletes it
  std::optional<bool> wordWrap_;
  std::optional<std::string> caption_;
};

}  // namespace qor::shell
