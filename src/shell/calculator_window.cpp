/*
 * Evaluates one-line calculations typed into a floating text box and writes each value under its
 * line. Enter reaches the window's event filter before the edit, so the caret's line is evaluated
 * and its value inserted first; the key then goes on to the edit, which breaks the line. The
 * variable count taken at the last activation is handed back when the window closes.
 */
#include "shell/calculator_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "commands/calculator.h"
#include "platform/text_codec.h"

namespace qor::shell {

namespace {

// Turns null by itself once the closed window is deleted, so the functions below need only test
// it.
QPointer<TCalculator> calculator;

constexpr int CalculatorTag = 98;
constexpr int CalculatorLineLength = 255;

}  // namespace

TCalculator::TCalculator(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Calculator"));
  setWindowTitle(QStringLiteral("Calculator"));
  setProperty("Tag", CalculatorTag);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(616, 175);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo_);
  ++CalculatorOpenCount;
  if (CalculatorOpenCount == 1) {
    // the first time in a run the help text stays, with the caret after it
    memo_->setPlainText(platform::FromWindows1252(commands::CalculatorIntroText()));
    memo_->moveCursor(QTextCursor::End);
  }
  // Taken here as well, so that a count is there even if the window closes before it is ever
  // activated.
  firstOwn_ = commands::CalculatorActivated();
}

TCalculator::~TCalculator() = default;

bool TCalculator::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) firstOwn_ = commands::CalculatorActivated();
  return QWidget::event(event);
}

bool TCalculator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) EvaluateCaretLine();
  }
  return QWidget::eventFilter(watched, event);
}

void TCalculator::EvaluateCaretLine() {
  QTextCursor cursor = memo_->textCursor();
  const QTextBlock block = cursor.block();
  // Only the first 255 characters of a longer line are evaluated; the rest stays in the text
  // unread.
  const std::string line = platform::ToWindows1252(block.text().left(CalculatorLineLength));
  const std::optional<std::string> value = commands::CalculatorEnter(line);
  // A block's length counts its line end, so the last text position is one less: "?2+3" starting
  // at position 10 has length 5, and the value goes in at 14.
  if (value) {
    // the value goes on a line of its own after the evaluated one; the caret stays at the end of the
    // value, so that Enter then opens the next line below it
    cursor.setPosition(block.position() + block.length() - 1);
    cursor.insertText(QStringLiteral("\n") + platform::FromWindows1252(*value));
    memo_->setTextCursor(cursor);
  }
  setCursor(Qt::IBeamCursor);
}

void TCalculator::closeEvent(QCloseEvent* event) {
  hide();
  // Done here and not in the destructor, so the variables are handed back by the time close()
  // returns, while Qt deletes the window later.
  commands::CalculatorClosed(firstOwn_);
  memo_->clear();
  event->accept();
}

TCalculator* ShowCalculator(QWidget* frame) {
  if (calculator == nullptr) calculator = new TCalculator(frame);
  calculator->show();
  calculator->raise();
  calculator->activateWindow();
  return calculator;
}

TCalculator* CalculatorWindow() { return calculator; }

QPlainTextEdit* ShownCalculatorMemo() {
  return calculator != nullptr && calculator->isVisible() ? calculator->Memo() : nullptr;
}

void CloseCalculator() {
  if (calculator != nullptr) calculator->close();
}

}  // namespace qor::shell
