// The Calculator window: one-line calculations with the variables of the problem. "?expression" and
// Enter insert the value on the next line; "name = expression" defines a variable for later lines,
// which belongs to the problem until the window closes. A stay-on-top window of its own (not a child
// of the frame's MDI area).
#pragma once

#include <QWidget>

#include <cstdint>

class QPlainTextEdit;

namespace qor::shell {

class TCalculator : public QWidget {
 public:
  explicit TCalculator(QWidget* parent);
  ~TCalculator() override;
  QPlainTextEdit* Memo() const { return memo_; }
  // Evaluates the line that holds the caret, as Enter does (the line break itself is left to the edit).
  void EvaluateCaretLine();
  // The variable count of the main program when the window was last activated.
  std::int32_t FirstOwnVariable() const { return firstOwn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* memo_;
  std::int32_t firstOwn_ = 0;
};

// How often the calculator window has been created in this run of the program.
inline int CalculatorOpenCount = 0;

// Windows > Calculator: the window, created when there is none, shown and activated.
TCalculator* ShowCalculator(QWidget* frame);
// The calculator window when it exists.
TCalculator* CalculatorWindow();
// The calculator's text while the window exists and is visible: the Edit commands then act on it.
QPlainTextEdit* ShownCalculatorMemo();
// Closes the calculator when it is open (its variables leave the problem); the calculations do this
// before they compile.
void CloseCalculator();

}  // namespace qor::shell
